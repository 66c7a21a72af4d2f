/*
 * Formats location events as single lines of key=value pairs and sends them to a debug logging
 * category. Each log function passes its arguments to the matching line builder and hands the text
 * to debugLine, the one place that writes. The builders have no side effects, so their text can be
 * checked without logging. roundAccuracy stands apart and turns a measured accuracy into an int.
 */
#include "attendance/location_diagnostics.h"

#include <QLoggingCategory>
#include <climits>
#include <cmath>

namespace {

// Release builds write no diagnostics lines, so they have no category to write them under.
#ifndef NDEBUG
Q_LOGGING_CATEGORY(lcLocationDiagnostics, "plimsorra.attendance.geofence")
#endif

QString orNone(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("none");
}

// Callers build the text before calling, so the formatting is paid for even when nothing is
// written.
void debugLine(const QString &line)
{
#ifndef NDEBUG
    // Without noquote, QDebug would put the string in quotes and escape characters in it.
    qCDebug(lcLocationDiagnostics).noquote() << line;
#else
    Q_UNUSED(line);
#endif
}

} // namespace

std::optional<int> LocationDiagnostics::roundAccuracy(double metres)
{
    // This must come before the range test: NaN compares false with both bounds and would reach
    // the cast.
    if (!std::isfinite(metres))
        return std::nullopt;
    const double rounded = std::round(metres); // halves away from zero
    // Compared as doubles because casting a value outside the int range is undefined. 2147483647.4
    // rounds to 2147483647 and is kept; 2147483647.5 rounds to 2147483648 and gives none.
    if (rounded > INT_MAX || rounded < INT_MIN)
        return std::nullopt;
    return static_cast<int>(rounded);
}

QString LocationDiagnostics::backgroundEventLine(const QString &depotId,
                                                 const platform::DateTime &at,
                                                 const QString &transition,
                                                 const std::optional<QString> &zoneId)
{
    // A missing zone prints as "none", so the line has the same four fields with or without one.
    return QStringLiteral("depot=") + depotId + QStringLiteral(" transition=") + transition
        + QStringLiteral(" zone=") + orNone(zoneId) + QStringLiteral(" at=") + at.toUtcIsoString();
}

QString LocationDiagnostics::rpcResultLine(const QString &depotId, const QString &message,
                                           const QString &shiftId, const QString &status)
{
    // The message comes last, so spaces inside it cannot be mistaken for the start of a later
    // field.
    return QStringLiteral("status=") + status + QStringLiteral(" shift=") + shiftId
        + QStringLiteral(" depot=") + depotId + QStringLiteral(" message=") + message;
}

QString LocationDiagnostics::verificationZoneMatchLine(
    bool depotFallback, const std::optional<QString> &zoneId,
    const std::optional<QString> &zoneName, const std::optional<QString> &nearestZoneCategory)
{
    return QStringLiteral("zone_id=") + orNone(zoneId) + QStringLiteral(" zone_name=")
        + orNone(zoneName) + QStringLiteral(" fallback=")
        + (depotFallback ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(" nearest=") + orNone(nearestZoneCategory);
}

void LocationDiagnostics::logBackgroundEvent(const QString &depotId, const platform::DateTime &at,
                                             const QString &transition,
                                             const std::optional<QString> &zoneId)
{
    debugLine(backgroundEventLine(depotId, at, transition, zoneId));
}

void LocationDiagnostics::logRpcResult(const QString &depotId, const QString &message,
                                       const QString &shiftId, const QString &status)
{
    debugLine(rpcResultLine(depotId, message, shiftId, status));
}

void LocationDiagnostics::logVerificationZoneMatch(
    bool depotFallback, const std::optional<QString> &zoneId,
    const std::optional<QString> &zoneName, const std::optional<QString> &nearestZoneCategory)
{
    debugLine(verificationZoneMatchLine(depotFallback, zoneId, zoneName, nearestZoneCategory));
}
