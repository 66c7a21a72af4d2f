#pragma once

#include <QString>
#include <QStringList>

// The rules of a driver's defect report outside a check.
namespace DefectReportRules {

// The categories a report may carry: the legacy checklist's section titles, in their order.
const QStringList &categories();
// "defect_<driver>_<vehicle>_<hash of the trimmed description>_<milliseconds>". The caller
// keeps the milliseconds of its first attempt, so an unchanged report retries under one id.
QString clientOperationId(const QString &driverId, const QString &vehicleId,
                          const QString &description, qint64 firstAttemptMilliseconds);
// "Defect reported." or "Defect reported with 2 photo(s).".
QString reportedMessage(int photoCount);

} // namespace DefectReportRules
