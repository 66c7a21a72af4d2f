#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// Debug-log lines about region events, zone matches and server answers, and the rounding the
// diagnostics use. Release builds log nothing; nothing reads the lines back.
class LocationDiagnostics
{
public:
    LocationDiagnostics() = delete;

    // The nearest whole metre, halves away from zero; none for NaN and infinities.
    static std::optional<int> roundAccuracy(double metres);

    static QString backgroundEventLine(const QString &depotId, const platform::DateTime &at,
                                       const QString &transition,
                                       const std::optional<QString> &zoneId);
    static QString rpcResultLine(const QString &depotId, const QString &message,
                                 const QString &shiftId, const QString &status);
    static QString verificationZoneMatchLine(bool depotFallback,
                                             const std::optional<QString> &zoneId,
                                             const std::optional<QString> &zoneName,
                                             const std::optional<QString> &nearestZoneCategory);

    static void logBackgroundEvent(const QString &depotId, const platform::DateTime &at,
                                   const QString &transition, const std::optional<QString> &zoneId);
    static void logRpcResult(const QString &depotId, const QString &message, const QString &shiftId,
                             const QString &status);
    // Callers pass the nearest zone's name as its category.
    static void logVerificationZoneMatch(bool depotFallback, const std::optional<QString> &zoneId,
                                         const std::optional<QString> &zoneName,
                                         const std::optional<QString> &nearestZoneCategory);
};
