#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/json/json_fwd.h"
#include "platform/time/date_time.h"

class AttendanceService;
class GeofenceTransitionGuard;

// An automatic arrival whose server check failed or was inconclusive, kept until a later drain
// gets a final answer. It always resends the position captured at the arrival.
struct PendingGeofenceAttendance
{
    QString shiftId;
    QString depotId;
    double latitude = 0;
    double longitude = 0;
    double accuracyMetres = 0;
    platform::DateTime detectedAt; // UTC
    // The idempotency id every attempt for the shift carries ("geofence_auto_" + shift id).
    QString sourceEventId;
    std::optional<QString> verificationZoneId;
    // Whose arrival it is: the server acts for whoever is signed in, and another driver's
    // arrival sent under them would be refused for good. None for entries queued before
    // entries named their driver.
    std::optional<QString> driverId;

    // Keys in a fixed order; "verificationZoneId" and "driverId" only when there is one.
    Json toJson() const;
    // None for anything but an object with every required key of the right kind and a
    // parseable "detectedAt".
    static std::optional<PendingGeofenceAttendance> fromJson(const Json &json);

    bool operator==(const PendingGeofenceAttendance &) const = default;
};

// The retry queue of automatic arrivals: one preferences value, a list of JSON texts, oldest
// first, holding at most one entry per shift and per source event id. Departures are never
// queued. Every call opens the preferences store.
class GeofenceAttendanceOutbox
{
public:
    static inline const QString preferenceKey
        = QStringLiteral("plimsorra_geofence_attendance_outbox");

    // Nothing is written when an entry of the same source event id or shift is already held.
    QCoro::Task<> enqueue(PendingGeofenceAttendance record);
    // The readable entries; unreadable ones are left out here and dropped at the next write.
    QCoro::Task<QList<PendingGeofenceAttendance>> peekAll() const;
    QCoro::Task<> remove(QString sourceEventId);

    // Sends every held arrival of the driver signed in to the backend again, oldest first, and
    // returns how many the server confirmed; other drivers' arrivals stay queued for them, and
    // entries that name no driver count as the signed-in driver's, as they did when queued.
    // A confirmation also marks the arrival processed in the guard; a final refusal drops the
    // entry; anything else, a thrown failure included, keeps it for the next drain.
    static QCoro::Task<int> drain(AttendanceService attendance, GeofenceTransitionGuard guard);
};
