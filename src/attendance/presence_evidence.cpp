/*
 * Converts presence methods and confidences to and from their wire names, copies evidence with
 * changes and builds the id of a geofence entry. Each enum has one table that serves both
 * directions, so the text written is the text recognised on reading.
 */
#include "attendance/presence_evidence.h"

#include "backend/wire_value_table.h"

namespace {

// A new enumerator needs a row here, or its name will not be recognised on reading and falls back
// to manual.
constexpr WireValue<PresenceMethod> kPresenceMethodWire[] = {
    {PresenceMethod::geofence, "geofence"},       {PresenceMethod::bluetooth, "bluetooth"},
    {PresenceMethod::depotDevice, "depotDevice"}, {PresenceMethod::manual, "manual"},
    {PresenceMethod::combined, "combined"},
};

constexpr WireValue<PresenceConfidence> kPresenceConfidenceWire[] = {
    {PresenceConfidence::low, "low"},
    {PresenceConfidence::medium, "medium"},
    {PresenceConfidence::high, "high"},
};

} // namespace

QString presenceMethodName(PresenceMethod method)
{
    return wireTableText(kPresenceMethodWire, method);
}

PresenceMethod presenceMethodFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kPresenceMethodWire, text).value_or(PresenceMethod::manual);
}

QString presenceConfidenceName(PresenceConfidence confidence)
{
    return wireTableText(kPresenceConfidenceWire, confidence);
}

PresenceConfidence presenceConfidenceFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kPresenceConfidenceWire, text).value_or(PresenceConfidence::medium);
}

PresenceEvidence PresenceEvidence::copyWith(const Changes &changes) const
{
    PresenceEvidence copy = *this;
    // An absent change keeps the current value, so a shift id can be replaced here but not
    // cleared.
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
    // Sixteen characters hold the date (10), the T (1) and HH:MM (5). Entries at 08:30:05 and
    // 08:30:50 share an id; one at 08:31:00 gets another.
    const QString minute = detectedAt.toUtcIsoString().left(16);
    return QStringLiteral("gf_") + companyId + QLatin1Char('_') + driverId + QLatin1Char('_')
        + depotId + QLatin1Char('_') + minute;
}
