#pragma once

#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"

// What a report hide names. Wire values "walkaround_check", "shift_vehicle_usage", "shift";
// no report hides shifts, but the server functions know the type.
enum class ReportHideEntityType { walkaroundCheck, shiftVehicleUsage, shift };

namespace ReportHideEntityTypeX {
QString wireValue(ReportHideEntityType type);
} // namespace ReportHideEntityTypeX

// The client of the server functions that take entries out of reports without touching the
// records: hidden walkaround checks and vehicle uses, and shifts whose attendance the office
// deleted, in the active workplace, which every call names. Every failure reaches the caller as
// a StateError carrying the sentence to show.
class ReportHideService
{
public:
    explicit ReportHideService(CompanyScope scope = CompanyScope())
        : m_scope(std::move(scope))
    { }

    QCoro::Task<QSet<QString>> hiddenIds(ReportHideEntityType type) const;
    QCoro::Task<QSet<QString>> deletedAttendanceShiftIds() const;
    // The id is trimmed; an empty one fails before any call: "Nothing to remove from reports."
    QCoro::Task<> hide(QString entityId, ReportHideEntityType type) const;
    // The id is trimmed; an empty one fails before any call: "Nothing to delete."
    QCoro::Task<> deleteAttendance(QString shiftId) const;

private:
    CompanyScope m_scope;
};
