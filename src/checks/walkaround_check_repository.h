#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "checks/walkaround_check.h"
#include "fleet/level_readings.h"
#include "platform/time/date_time.h"

// Submitted vehicle checks of the active workplace. Reads let the backend's own failure
// through; writes fail with a StateError carrying the sentence shown.
class WalkaroundCheckRepository
{
public:
    virtual ~WalkaroundCheckRepository() = default;

    // Sends the check once under the client operation id (a fresh one when none is given), so
    // a repeated submission is recognised by the backend; answers the check as stored.
    virtual QCoro::Task<WalkaroundCheck> submitCheck(WalkaroundCheck check,
                                                     std::optional<QString> clientOperationId,
                                                     QHash<QString, DefectSeverity> severityByItem)
        = 0;
    // Newest submission first; never drafts nor merged records. An empty id does not filter.
    virtual QCoro::Task<QList<WalkaroundCheck>>
    getSubmittedChecks(std::optional<QString> driverId = std::nullopt,
                       std::optional<QString> vehicleId = std::nullopt, int limit = 100)
        = 0;
    // Submitted in [start, end), newest first, without a row limit.
    virtual QCoro::Task<QList<WalkaroundCheck>> getChecksInRange(platform::DateTime start,
                                                                 platform::DateTime end)
        = 0;
    // None for the empty id (without traffic) and for a check of another workplace.
    virtual QCoro::Task<std::optional<WalkaroundCheck>> getSubmittedCheckById(QString checkId) = 0;
    // A null note clears it.
    virtual QCoro::Task<> updateOfficeNote(QString checkId, std::optional<QString> note) = 0;
    // The check that now carries the readings, or none when the backend names none.
    virtual QCoro::Task<std::optional<WalkaroundCheck>>
    attachEndOfUseReadings(QString usageId, double endMileage,
                           std::optional<FuelLevelReading> endFuelLevel,
                           std::optional<AdBlueLevelReading> endAdblueLevel)
        = 0;
};
