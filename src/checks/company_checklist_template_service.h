#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "checks/company_checklist_template.h"
#include "fleet/vehicle_type.h"

// The office's checklist templates of the active workplace, and which vehicle runs which. With
// no backend configured the templates live in a store shared by the whole process, seeded with
// the built-in template of every type; vehicles still need the backend.
class CompanyChecklistTemplateService
{
public:
    CompanyChecklistTemplateService() = default;
    explicit CompanyChecklistTemplateService(CompanyScope scope);

    // The eleven types that have a built-in template, in the order they are seeded.
    static const QList<VehicleType> &builtinTypes();
    // The template built in for a type, stamped for the company at the instant.
    static CompanyChecklistTemplate builtinTemplate(VehicleType type, const QString &id,
                                                    const QString &companyId,
                                                    const platform::DateTime &now);

    // Templates with no items that came from the catalog are returned with the catalog's items.
    QCoro::Task<std::optional<CompanyChecklistTemplate>> getTemplateById(QString templateId);
    QCoro::Task<QList<CompanyChecklistTemplate>> listTemplates(bool includeArchived = false);
    // Creates the built-in templates the workplace lacks and gives every vehicle without a
    // template its type's published default; returns what it created. `listed` is told the
    // workplace's templates, archived ones included, once the defaults are in and before the
    // vehicles are given theirs.
    QCoro::Task<QList<CompanyChecklistTemplate>> ensureDefaultsAndAssignVehicles(
        std::function<void(const QList<CompanyChecklistTemplate> &)> listed = {});
    // An empty or absent id removes the vehicle's assignment.
    QCoro::Task<> assignTemplateToVehicle(std::optional<QString> templateId, QString vehicleId);
    QCoro::Task<CompanyChecklistTemplate> saveTemplate(CompanyChecklistTemplate checklist);
    // Saves every template as saveTemplate does, all in one write; answers the stored ones in
    // the order given.
    QCoro::Task<QList<CompanyChecklistTemplate>>
    saveTemplates(QList<CompanyChecklistTemplate> checklists);
    QCoro::Task<CompanyChecklistTemplate> resetToDefault(QString templateId);
    QCoro::Task<CompanyChecklistTemplate> archiveTemplate(QString templateId);
    QCoro::Task<CompanyChecklistTemplate> renameTemplate(QString templateId, QString name);
    QCoro::Task<CompanyChecklistTemplate> duplicateTemplate(QString templateId);
    QCoro::Task<CompanyChecklistTemplate> createTemplate(QString name, VehicleType type);

    // Tests only: forgets every workplace's in-memory templates.
    static void resetMemoryStoreForTests();

private:
    QCoro::Task<CompanyChecklistTemplate> requireTemplate(QString templateId);
    static QString newId(const QString &prefix);

    CompanyScope m_scope;
};
