/*
 * Converts offer status and kind between enums and wire text, and gives an offer its display word.
 * One table per enum serves both directions, so a new enumerator needs one new entry and the two
 * directions cannot drift apart.
 */
#include "availability/work_availability_offer.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<WorkAvailabilityOfferStatus> kWorkAvailabilityOfferStatusWire[] = {
    {WorkAvailabilityOfferStatus::submitted, "submitted"},
    {WorkAvailabilityOfferStatus::withdrawn, "withdrawn"},
};

constexpr WireValue<WorkAvailabilityKind> kWorkAvailabilityKindWire[] = {
    {WorkAvailabilityKind::available, "available"},
    {WorkAvailabilityKind::unavailable, "unavailable"},
};

} // namespace

// A missing or unknown text does not fail the row: "cancelled", for example, has no entry, so the
// offer counts as submitted and remains in force.
WorkAvailabilityOfferStatus
workAvailabilityOfferStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kWorkAvailabilityOfferStatusWire, text)
        .value_or(WorkAvailabilityOfferStatus::submitted);
}

WorkAvailabilityKind workAvailabilityKindFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kWorkAvailabilityKindWire, text)
        .value_or(WorkAvailabilityKind::available);
}

QString workAvailabilityOfferStatusWireValue(WorkAvailabilityOfferStatus status)
{
    return wireTableText(kWorkAvailabilityOfferStatusWire, status);
}

QString workAvailabilityKindWireValue(WorkAvailabilityKind kind)
{
    return wireTableText(kWorkAvailabilityKindWire, kind);
}

// Status is tested before kind because a withdrawn offer keeps its kind, which no longer applies.
QString workAvailabilityOfferDisplayLabel(const WorkAvailabilityOffer &offer)
{
    if (offer.status == WorkAvailabilityOfferStatus::withdrawn)
        return QStringLiteral("Withdrawn");
    return offer.kind == WorkAvailabilityKind::unavailable ? QStringLiteral("Unavailable")
                                                           : QStringLiteral("Available");
}
