/*
 * Maps the driver-note enumerations to and from text, and answers three small questions about a
 * note or a calendar entry. Constant tables pair each enumerator with its text, and the functions
 * search them in either direction, so a new enumerator needs a row in its table. Reading goes from
 * optional text to an enumerator with a fixed fallback; writing goes from an enumerator to its
 * text. Nothing here keeps state.
 */
#include "documents/driver_note.h"

#include "backend/wire_value_table.h"
#include "time/company_clock.h"

namespace {

constexpr WireValue<DriverNotePriority> kDriverNotePriorityWire[] = {
    {DriverNotePriority::low, "low"},
    {DriverNotePriority::normal, "normal"},
    {DriverNotePriority::high, "high"},
    {DriverNotePriority::urgent, "urgent"},
};

constexpr WireValue<DriverNoteStatus> kDriverNoteStatusWire[] = {
    {DriverNoteStatus::open, "open"},           {DriverNoteStatus::inProgress, "in_progress"},
    {DriverNoteStatus::completed, "completed"}, {DriverNoteStatus::archived, "archived"},
    {DriverNoteStatus::cancelled, "cancelled"},
};

constexpr WireValue<DriverNoteHistoryEventType> kDriverNoteHistoryEventTypeWire[] = {
    {DriverNoteHistoryEventType::created, "created"},
    {DriverNoteHistoryEventType::edited, "edited"},
    {DriverNoteHistoryEventType::archived, "archived"},
    {DriverNoteHistoryEventType::restored, "restored"},
    {DriverNoteHistoryEventType::completed, "completed"},
    {DriverNoteHistoryEventType::attachmentAdded, "attachment_added"},
    {DriverNoteHistoryEventType::attachmentReplaced, "attachment_replaced"},
    {DriverNoteHistoryEventType::meetingUpdated, "meeting_updated"},
    {DriverNoteHistoryEventType::followUpUpdated, "follow_up_updated"},
    {DriverNoteHistoryEventType::statusChanged, "status_changed"},
};

// Differs from the wire table only where a name has several words: attachmentAdded is
// "attachment_added" on the wire but "attachmentAdded" here. Keep both tables in step with the
// enumeration.
constexpr WireValue<DriverNoteHistoryEventType> kDriverNoteHistoryEventTypeNames[] = {
    {DriverNoteHistoryEventType::created, "created"},
    {DriverNoteHistoryEventType::edited, "edited"},
    {DriverNoteHistoryEventType::archived, "archived"},
    {DriverNoteHistoryEventType::restored, "restored"},
    {DriverNoteHistoryEventType::completed, "completed"},
    {DriverNoteHistoryEventType::attachmentAdded, "attachmentAdded"},
    {DriverNoteHistoryEventType::attachmentReplaced, "attachmentReplaced"},
    {DriverNoteHistoryEventType::meetingUpdated, "meetingUpdated"},
    {DriverNoteHistoryEventType::followUpUpdated, "followUpUpdated"},
    {DriverNoteHistoryEventType::statusChanged, "statusChanged"},
};

} // namespace

DriverNotePriority driverNotePriorityFromString(const std::optional<QString> &text)
{
    // The fallback hides what was read: "critical" becomes normal, and turning that back into wire
    // text gives "normal", not "critical".
    return wireTableMatch(kDriverNotePriorityWire, text).value_or(DriverNotePriority::normal);
}

QString driverNotePriorityWireValue(DriverNotePriority priority)
{
    return wireTableText(kDriverNotePriorityWire, priority);
}

DriverNoteStatus driverNoteStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDriverNoteStatusWire, text).value_or(DriverNoteStatus::open);
}

QString driverNoteStatusWireValue(DriverNoteStatus status)
{
    return wireTableText(kDriverNoteStatusWire, status);
}

DriverNoteHistoryEventType driverNoteHistoryEventTypeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDriverNoteHistoryEventTypeWire, text)
        .value_or(DriverNoteHistoryEventType::created);
}

QString driverNoteHistoryEventTypeWireValue(DriverNoteHistoryEventType type)
{
    return wireTableText(kDriverNoteHistoryEventTypeWire, type);
}

QString driverNoteHistoryEventTypeName(DriverNoteHistoryEventType type)
{
    return wireTableText(kDriverNoteHistoryEventTypeNames, type);
}

bool DriverNote::isCommendation() const
{
    // A note without a type name is no commendation. The text is lowered before the search, so the
    // literal must stay in lower case.
    return typeName && typeName->toLower().contains(QLatin1String("commendation"));
}

bool DriverNoteFollowUpEntry::isToday(const platform::DateTime &day) const
{
    // No company clock is applied, unlike in isOverdue, so the caller must pass a day already
    // expressed in the zone it means.
    return eventDate.date() == day.date();
}

bool DriverNoteFollowUpEntry::isOverdue(const platform::DateTime &day,
                                        const CompanyClock &clock) const
{
    // Only the reference instant is converted; the event's date is already a calendar day, and
    // converting it could move it to a neighbouring one. An event on 10 March is not overdue at
    // 23:30 company time that day, but is from 00:00 on 11 March.
    return eventDate.date() < clock.toLocal(day).date();
}
