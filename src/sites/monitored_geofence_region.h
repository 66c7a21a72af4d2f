#pragma once

#include <QString>
#include <optional>

// One circle registered with the platform's region monitoring. The platform reports only the
// id back, so the id says what the circle stands for:
//   "z:" + verification zone id        a depot's verification zone
//   depot id, no prefix                a depot's own fence
//   "c:" + clock-out zone or job type  a job type's clock-out area
//   "r:" + run-out job id              a run-out job's clock-out area
struct MonitoredGeofenceRegion
{
    QString id;
    QString depotId;
    // The zone id for a "z:" region, the whole id for "c:" and "r:" regions, none for a depot.
    std::optional<QString> verificationZoneId;
    double latitude = 0;
    double longitude = 0;
    double radiusMetres = 0;
    QString displayName;

    bool operator==(const MonitoredGeofenceRegion &) const = default;

    static inline const QString zonePrefix = QStringLiteral("z:");
    static inline const QString jobClockOutPrefix = QStringLiteral("c:");
    static inline const QString runOutPrefix = QStringLiteral("r:");

    static QString nativeIdForZone(const QString &zoneId);
    // The zone id of a "z:" region; a "c:" or "r:" id whole (the clock-out regions stand in for
    // zones of their own); none for a depot's own region.
    static std::optional<QString> parseZoneId(const QString &regionId);
};
