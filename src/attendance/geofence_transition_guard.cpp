#include "attendance/geofence_transition_guard.h"

#include "platform/registry/platform_services.h"

namespace {

const QString kTrue = QStringLiteral("1");

std::optional<platform::DateTime> storedTime(const platform::PreferencesStore &store,
                                             const QString &key)
{
    const std::optional<QString> text = store.getString(key);
    if (!text)
        return std::nullopt;
    return platform::DateTime::parseIso8601(*text);
}

// Whole minutes from the stored time to at, truncated toward zero. A stored time after at
// gives zero or less, which falls inside every window.
bool withinMinutes(const std::optional<platform::DateTime> &stored, const platform::DateTime &at,
                   qint64 minutes)
{
    if (!stored)
        return false;
    const qint64 elapsed = at.microsecondsSince(*stored) / (60LL * 1000 * 1000);
    return elapsed <= minutes;
}

} // namespace

QString GeofenceTransitionGuard::lastEnterKey(const QString &depotId)
{
    return keyPrefix + QStringLiteral("last_enter_") + depotId;
}

QString GeofenceTransitionGuard::lastExitKey(const QString &depotId)
{
    return keyPrefix + QStringLiteral("last_exit_") + depotId;
}

QString GeofenceTransitionGuard::arrivedShiftKey(const QString &shiftId)
{
    return keyPrefix + QStringLiteral("arrived_shift_") + shiftId;
}

QString GeofenceTransitionGuard::onSiteKey(const QString &depotId)
{
    return keyPrefix + QStringLiteral("on_site_") + depotId;
}

QCoro::Task<bool> GeofenceTransitionGuard::shouldProcessEnter(bool alreadyCheckedIn,
                                                              QString depotId,
                                                              platform::DateTime at,
                                                              std::optional<QString> shiftId)
{
    const auto store = platform::PlatformServices::preferences();
    if (alreadyCheckedIn)
        co_return false;
    if (shiftId && !store->getString(arrivedShiftKey(*shiftId)).value_or(QString()).isEmpty())
        co_return false;
    if (withinMinutes(storedTime(*store, lastExitKey(depotId)), at, exitWindowMinutes))
        co_return false;
    if (shiftId)
        co_return true;
    co_return !withinMinutes(storedTime(*store, lastEnterKey(depotId)), at,
                             shiftlessEnterWindowMinutes);
}

QCoro::Task<> GeofenceTransitionGuard::markEnterProcessed(QString depotId, platform::DateTime at,
                                                          QString shiftId)
{
    const auto store = platform::PlatformServices::preferences();
    store->setString(lastEnterKey(depotId), at.toUtcIsoString());
    store->setString(arrivedShiftKey(shiftId), kTrue);
    store->setBool(onSiteKey(depotId), true);
    co_return;
}

QCoro::Task<bool> GeofenceTransitionGuard::shouldProcessExit(QString depotId, platform::DateTime at)
{
    const auto store = platform::PlatformServices::preferences();
    if (!store->getBool(onSiteKey(depotId)).value_or(false))
        co_return false;
    co_return !withinMinutes(storedTime(*store, lastExitKey(depotId)), at, exitWindowMinutes);
}

QCoro::Task<> GeofenceTransitionGuard::markExitProcessed(QString depotId, platform::DateTime at)
{
    const auto store = platform::PlatformServices::preferences();
    store->setString(lastExitKey(depotId), at.toUtcIsoString());
    store->setBool(onSiteKey(depotId), false);
    co_return;
}

QCoro::Task<> GeofenceTransitionGuard::markOnSite(QString depotId)
{
    platform::PlatformServices::preferences()->setBool(onSiteKey(depotId), true);
    co_return;
}

QCoro::Task<bool> GeofenceTransitionGuard::isOnSite(QString depotId)
{
    co_return platform::PlatformServices::preferences()
        ->getBool(onSiteKey(depotId))
        .value_or(false);
}

QCoro::Task<bool> GeofenceTransitionGuard::hasProcessedShift(QString shiftId)
{
    co_return !platform::PlatformServices::preferences()
        ->getString(arrivedShiftKey(shiftId))
        .value_or(QString())
        .isEmpty();
}

QCoro::Task<> GeofenceTransitionGuard::clearShiftProcessed(QString shiftId)
{
    platform::PlatformServices::preferences()->remove(arrivedShiftKey(shiftId));
    co_return;
}

QCoro::Task<> GeofenceTransitionGuard::clearAll()
{
    const auto store = platform::PlatformServices::preferences();
    for (const QString &key : store->keys()) {
        if (key.startsWith(keyPrefix))
            store->remove(key);
    }
    co_return;
}
