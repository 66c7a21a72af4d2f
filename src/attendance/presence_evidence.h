#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// How presence at a depot was observed. Wire value = the name.
enum class PresenceMethod {
    geofence,
    bluetooth,
    depotDevice,
    manual,
    combined,
};

// Wire value = the name.
enum class PresenceConfidence {
    low,
    medium,
    high,
};

QString presenceMethodName(PresenceMethod method);
// Exact, case-sensitive name match; anything else and no value give manual.
PresenceMethod presenceMethodFromString(const std::optional<QString> &text);
QString presenceConfidenceName(PresenceConfidence confidence);
// Exact name match; anything else gives medium.
PresenceConfidence presenceConfidenceFromString(const std::optional<QString> &text);

// One observation that a driver was at a depot. The backend links it to attendance records and
// marks it processed once used.
struct PresenceEvidence
{
    QString id; // made on the device (geofenceEnterId)
    QString companyId;
    QString driverId;
    std::optional<QString> shiftId; // when the observation was matched to a shift
    QString depotId;
    PresenceMethod method = PresenceMethod::manual;
    platform::DateTime detectedAt; // UTC
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> accuracyMetres;
    std::optional<QString> devicePlatform;
    PresenceConfidence confidence = PresenceConfidence::medium;
    // The stored evidence is looked up by workplace and this id.
    std::optional<QString> sourceEventId;
    bool processed = false;
    std::optional<platform::DateTime> createdAt;

    struct Changes
    {
        std::optional<QString> shiftId{};
        std::optional<bool> processed{};
    };
    PresenceEvidence copyWith(const Changes &changes) const;

    // "gf_<company>_<driver>_<depot>_<UTC YYYY-MM-DDTHH:MM>": every entry of one driver into
    // one depot within the same UTC minute shares the id. The departure side uses "gx_".
    static QString geofenceEnterId(const QString &companyId, const QString &depotId,
                                   const platform::DateTime &detectedAt, const QString &driverId);
};
