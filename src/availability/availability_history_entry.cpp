/*
 * Translates history event types through two tables, one with the backend's spelling and one with
 * the enumerators' own names. Text is read through the first and shown through the second, so
 * "office_recorded" comes in as officeRecorded and goes out as "officeRecorded". A new event type
 * needs a row in both.
 */
#include "availability/availability_history_entry.h"

#include "backend/wire_value_table.h"

namespace {

// Holds all 14 enumerators, draftCreated included, one more than the wire table below.
constexpr WireValue<AvailabilityHistoryEventType> kAvailabilityHistoryEventTypeNames[] = {
    {AvailabilityHistoryEventType::draftCreated, "draftCreated"},
    {AvailabilityHistoryEventType::submitted, "submitted"},
    {AvailabilityHistoryEventType::edited, "edited"},
    {AvailabilityHistoryEventType::approved, "approved"},
    {AvailabilityHistoryEventType::rejected, "rejected"},
    {AvailabilityHistoryEventType::moreInformationRequested, "moreInformationRequested"},
    {AvailabilityHistoryEventType::cancelled, "cancelled"},
    {AvailabilityHistoryEventType::officeRecorded, "officeRecorded"},
    {AvailabilityHistoryEventType::conflictOverride, "conflictOverride"},
    {AvailabilityHistoryEventType::attachmentAdded, "attachmentAdded"},
    {AvailabilityHistoryEventType::attachmentReplaced, "attachmentReplaced"},
    {AvailabilityHistoryEventType::returnToWorkLinked, "returnToWorkLinked"},
    {AvailabilityHistoryEventType::archived, "archived"},
    {AvailabilityHistoryEventType::restored, "restored"},
};

// draftCreated has no wire text: it is what anything unlisted reads as.
constexpr WireValue<AvailabilityHistoryEventType> kAvailabilityHistoryEventTypeWire[] = {
    {AvailabilityHistoryEventType::submitted, "submitted"},
    {AvailabilityHistoryEventType::edited, "edited"},
    {AvailabilityHistoryEventType::approved, "approved"},
    {AvailabilityHistoryEventType::rejected, "rejected"},
    {AvailabilityHistoryEventType::moreInformationRequested, "more_information_requested"},
    {AvailabilityHistoryEventType::cancelled, "cancelled"},
    {AvailabilityHistoryEventType::officeRecorded, "office_recorded"},
    {AvailabilityHistoryEventType::conflictOverride, "conflict_override"},
    {AvailabilityHistoryEventType::attachmentAdded, "attachment_added"},
    {AvailabilityHistoryEventType::attachmentReplaced, "attachment_replaced"},
    {AvailabilityHistoryEventType::returnToWorkLinked, "return_to_work_linked"},
    {AvailabilityHistoryEventType::archived, "archived"},
    {AvailabilityHistoryEventType::restored, "restored"},
};

} // namespace

AvailabilityHistoryEventType
availabilityHistoryEventTypeFromString(const std::optional<QString> &text)
{
    // Null text and unlisted text both end in the fallback, so an event kind the table lacks
    // doesn't fail the read.
    return wireTableMatch(kAvailabilityHistoryEventTypeWire, text)
        .value_or(AvailabilityHistoryEventType::draftCreated);
}

QString availabilityHistoryEventTypeName(AvailabilityHistoryEventType type)
{
    // The name is for display and doesn't read back: "officeRecorded" isn't a wire value, so
    // availabilityHistoryEventTypeFromString would turn it into draftCreated.
    return wireTableText(kAvailabilityHistoryEventTypeNames, type);
}
