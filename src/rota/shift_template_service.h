#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "rota/shift.h"
#include "rota/shift_service.h"
#include "rota/shift_template.h"
#include "rota/shift_template_assignment_result.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/app_user.h"

// The office's reusable shift patterns: checked before they are saved, and stamped onto chosen
// drivers for a day, skipping drivers who are inactive or already busy. The repository is
// built on every call.
class ShiftTemplateService
{
public:
    ShiftTemplateService(CompanyScope scope, CompanyClock clock,
                         ShiftMutationHook onShiftMutation = {});

    QCoro::Task<QList<ShiftTemplate>> getAllTemplates();
    QCoro::Task<QList<ShiftTemplate>> getActiveTemplates();
    // An ArgumentError with the sentence when the template cannot be saved; nothing is sent.
    QCoro::Task<ShiftTemplate> saveTemplate(ShiftTemplate shiftTemplate);
    QCoro::Task<> deactivateTemplate(QString templateId);
    QCoro::Task<> reactivateTemplate(QString templateId);

    // One driver after another; every user ends in exactly one of the result's lists. Only a
    // failure to search a driver's shifts ends the assignment early, and is raised.
    QCoro::Task<ShiftTemplateAssignmentResult>
    assignTemplateToDrivers(ShiftTemplate shiftTemplate, QList<AppUser> users, QDate date,
                            std::optional<QString> rotaWeekId, QHash<QString, Depot> depotsById);
    // The unsaved shift the template makes for the user on that company-local day.
    Shift buildShiftFromTemplate(const ShiftTemplate &shiftTemplate, const AppUser &user,
                                 const QDate &date, const std::optional<QString> &rotaWeekId,
                                 const std::optional<Depot> &depot) const;

    // The first reason the template cannot be saved, or none. Templates never cross midnight;
    // only their non-working window may.
    static std::optional<QString> validationProblem(const ShiftTemplate &shiftTemplate);

private:
    ShiftService _shifts() const;

    CompanyScope m_scope;
    CompanyClock m_clock;
    ShiftMutationHook m_onShiftMutation;
};
