/*
 * Reads the event type of a document history entry from the backend's text; there is no conversion
 * back.
 */
#include "fleet/vehicle_document_history_entry.h"

#include "backend/wire_value_table.h"

namespace {

// created has no wire value of its own: it is what any other text reads as.
constexpr WireValue<VehicleDocumentHistoryEventType> kVehicleDocumentHistoryEventTypeWire[] = {
    {VehicleDocumentHistoryEventType::updated, "updated"},
    {VehicleDocumentHistoryEventType::uploaded, "uploaded"},
    {VehicleDocumentHistoryEventType::replaced, "replaced"},
    {VehicleDocumentHistoryEventType::expired, "expired"},
    {VehicleDocumentHistoryEventType::archived, "archived"},
    {VehicleDocumentHistoryEventType::restored, "restored"},
    {VehicleDocumentHistoryEventType::visibilityChanged, "visibility_changed"},
};

} // namespace

VehicleDocumentHistoryEventType
vehicleDocumentHistoryEventTypeFromString(const std::optional<QString> &text)
{
    // "visibility_changed" gives visibilityChanged; "created", no text and an unlisted event all
    // give created. A new event type therefore shows as created until it has a row in the table.
    return wireTableMatch(kVehicleDocumentHistoryEventTypeWire, text)
        .value_or(VehicleDocumentHistoryEventType::created);
}
