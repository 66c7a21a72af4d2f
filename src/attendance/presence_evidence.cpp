#include "attendance/presence_evidence.h"

QString presenceMethodName(PresenceMethod method)
{
    switch (method) {
    case PresenceMethod::geofence:
        return QStringLiteral("geofence");
    case PresenceMethod::bluetooth:
        return QStringLiteral("bluetooth");
    case PresenceMethod::depotDevice:
        return QStringLiteral("depotDevice");
    case PresenceMethod::manual:
        return QStringLiteral("manual");
    case PresenceMethod::combined:
        return QStringLiteral("combined");
    }
    return {};
}

PresenceMethod presenceMethodFromString(const std::optional<QString> &text)
{
    if (text) {
        for (auto method : {PresenceMethod::geofence, PresenceMethod::bluetooth,
                            PresenceMethod::depotDevice, PresenceMethod::combined}) {
            if (presenceMethodName(method) == *text)
                return method;
        }
    }
    return PresenceMethod::manual;
}

QString presenceConfidenceName(PresenceConfidence confidence)
{
    switch (confidence) {
    case PresenceConfidence::low:
        return QStringLiteral("low");
    case PresenceConfidence::medium:
        return QStringLiteral("medium");
    case PresenceConfidence::high:
        return QStringLiteral("high");
    }
    return {};
}

PresenceConfidence presenceConfidenceFromString(const std::optional<QString> &text)
{
    if (text) {
        for (auto confidence : {PresenceConfidence::low, PresenceConfidence::high}) {
            if (presenceConfidenceName(confidence) == *text)
                return confidence;
        }
    }
    return PresenceConfidence::medium;
}

PresenceEvidence PresenceEvidence::copyWith(const Changes &changes) const
{
    PresenceEvidence copy = *this;
    if (changes.shiftId)
        copy.shiftId = *changes.shiftId;
    if (changes.processed)
        copy.processed = *changes.processed;
    return copy;
}

QString PresenceEvidence::geofenceEnterId(const QString &companyId, const QString &depotId,
                                          const platform::DateTime &detectedAt,
                                          const QString &driverId)
{
    const QString minute = detectedAt.toUtcIsoString().left(16);
    return QStringLiteral("gf_") + companyId + QLatin1Char('_') + driverId + QLatin1Char('_')
        + depotId + QLatin1Char('_') + minute;
}
