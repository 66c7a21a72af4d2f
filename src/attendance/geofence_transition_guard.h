#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/geofence_event.h"
#include "platform/time/date_time.h"

// Keeps repeated, late and doubly delivered region transitions from being acted on twice. The
// platform reports the same enter or exit more than once and from both the UI and the
// background context, so every marker lives in the preferences store, read and written whole:
// any number of guards in any context see the same state. Every call opens the store.
class GeofenceTransitionGuard
{
public:
    static inline const QString keyPrefix = QStringLiteral("plimsorra_geofence_guard_");
    static inline const QString pendingEventsKey
        = QStringLiteral("plimsorra_geofence_guard_pending_events");

    // An exit is followed by a spurious re-enter or a second exit within this many whole
    // minutes; a shiftless enter repeats within the enter window of an arrival.
    static constexpr qint64 exitWindowMinutes = 1;
    static constexpr qint64 shiftlessEnterWindowMinutes = 4;

    static QString lastEnterKey(const QString &depotId);
    static QString lastExitKey(const QString &depotId);
    static QString arrivedShiftKey(const QString &shiftId);
    static QString onSiteKey(const QString &depotId);

    QCoro::Task<bool> shouldProcessEnter(bool alreadyCheckedIn, QString depotId,
                                         platform::DateTime at, std::optional<QString> shiftId);
    // Writes the arrival time, then the shift's marker, then the on-site flag.
    QCoro::Task<> markEnterProcessed(QString depotId, platform::DateTime at, QString shiftId);
    QCoro::Task<bool> shouldProcessExit(QString depotId, platform::DateTime at);
    // Writes the departure time, then clears the on-site flag.
    QCoro::Task<> markExitProcessed(QString depotId, platform::DateTime at);
    QCoro::Task<> markOnSite(QString depotId);
    QCoro::Task<bool> isOnSite(QString depotId);
    QCoro::Task<bool> hasProcessedShift(QString shiftId);
    QCoro::Task<> clearShiftProcessed(QString shiftId);
    // Every key of the guard, the unreplayed pending events included; other keys stay.
    QCoro::Task<> clearAll();

    static constexpr int maxPendingEvents = 50;
    // The depot, the transition and the minute of detection: the same event reported twice
    // within one UTC minute is queued once.
    static QString pendingEventKey(const GeofenceEvent &event);
    // Queues a raw event the background context received, for the UI side to replay.
    QCoro::Task<> enqueuePendingEvent(GeofenceEvent event);
    // Takes every queued event, oldest first; unreadable entries are dropped.
    QCoro::Task<QList<GeofenceEvent>> drainPendingEvents();
    // The queued events, oldest first, left queued: a replay takes each off only once it is
    // handled, so a failure part-way loses none of the events after it.
    QCoro::Task<QList<GeofenceEvent>> pendingEvents();
    // Takes off the entries of the event's de-duplication key, and unreadable ones; entries
    // queued meanwhile by the other context stay.
    QCoro::Task<> removePendingEvent(GeofenceEvent event);
};
