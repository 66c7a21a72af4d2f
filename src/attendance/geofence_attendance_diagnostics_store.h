#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/geofence_attendance_diagnostic.h"

// The device's record of how automatic attendance last went: the newest snapshot and a sliding
// window of the last snapshots, for the office diagnostics page. The values belong to the
// device, not to a user, so they survive sign-out. Every call opens the preferences store.
class GeofenceAttendanceDiagnosticsStore
{
public:
    static inline const QString latestKey
        = QStringLiteral("plimsorra_geofence_attendance_diagnostic_latest");
    static inline const QString historyKey
        = QStringLiteral("plimsorra_geofence_attendance_diagnostic_history");
    static constexpr int maxHistory = 20;

    QCoro::Task<> record(GeofenceAttendanceDiagnostic diagnostic);
    // None when nothing is stored or the stored text does not decode.
    QCoro::Task<std::optional<GeofenceAttendanceDiagnostic>> latest() const;
    // Newest first; entries that do not decode are left out.
    QCoro::Task<QList<GeofenceAttendanceDiagnostic>> history() const;

    // A snapshot for one server arrival check. The device-level fields (permission, monitoring,
    // counts, depot name) are carried over from the latest snapshot, which only the controller
    // refreshes; status is the ArrivalVerificationStatus name.
    QCoro::Task<> recordRpcResult(std::optional<int> accuracyMetresRounded, QString depotId,
                                  QString lastEventSummary, QString message, QString shiftId,
                                  QString status, QString zoneMatchSummary);
};
