#include "documents/driver_note.h"

#include "time/company_clock.h"

DriverNotePriority driverNotePriorityFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("low"))
        return DriverNotePriority::low;
    if (text == QLatin1String("high"))
        return DriverNotePriority::high;
    if (text == QLatin1String("urgent"))
        return DriverNotePriority::urgent;
    return DriverNotePriority::normal;
}

QString driverNotePriorityWireValue(DriverNotePriority priority)
{
    switch (priority) {
    case DriverNotePriority::low:
        return QStringLiteral("low");
    case DriverNotePriority::high:
        return QStringLiteral("high");
    case DriverNotePriority::urgent:
        return QStringLiteral("urgent");
    case DriverNotePriority::normal:
        break;
    }
    return QStringLiteral("normal");
}

namespace {

constexpr DriverNoteStatus kDriverNoteStatuses[] = {
    DriverNoteStatus::open,     DriverNoteStatus::inProgress, DriverNoteStatus::completed,
    DriverNoteStatus::archived, DriverNoteStatus::cancelled,
};

constexpr DriverNoteHistoryEventType kDriverNoteEventTypes[] = {
    DriverNoteHistoryEventType::created,
    DriverNoteHistoryEventType::edited,
    DriverNoteHistoryEventType::archived,
    DriverNoteHistoryEventType::restored,
    DriverNoteHistoryEventType::completed,
    DriverNoteHistoryEventType::attachmentAdded,
    DriverNoteHistoryEventType::attachmentReplaced,
    DriverNoteHistoryEventType::meetingUpdated,
    DriverNoteHistoryEventType::followUpUpdated,
    DriverNoteHistoryEventType::statusChanged,
};

} // namespace

DriverNoteStatus driverNoteStatusFromString(const std::optional<QString> &text)
{
    for (const DriverNoteStatus status : kDriverNoteStatuses) {
        if (text == driverNoteStatusWireValue(status))
            return status;
    }
    return DriverNoteStatus::open;
}

QString driverNoteStatusWireValue(DriverNoteStatus status)
{
    switch (status) {
    case DriverNoteStatus::inProgress:
        return QStringLiteral("in_progress");
    case DriverNoteStatus::completed:
        return QStringLiteral("completed");
    case DriverNoteStatus::archived:
        return QStringLiteral("archived");
    case DriverNoteStatus::cancelled:
        return QStringLiteral("cancelled");
    case DriverNoteStatus::open:
        break;
    }
    return QStringLiteral("open");
}

DriverNoteHistoryEventType driverNoteHistoryEventTypeFromString(const std::optional<QString> &text)
{
    for (const DriverNoteHistoryEventType type : kDriverNoteEventTypes) {
        if (text == driverNoteHistoryEventTypeWireValue(type))
            return type;
    }
    return DriverNoteHistoryEventType::created;
}

QString driverNoteHistoryEventTypeWireValue(DriverNoteHistoryEventType type)
{
    switch (type) {
    case DriverNoteHistoryEventType::edited:
        return QStringLiteral("edited");
    case DriverNoteHistoryEventType::archived:
        return QStringLiteral("archived");
    case DriverNoteHistoryEventType::restored:
        return QStringLiteral("restored");
    case DriverNoteHistoryEventType::completed:
        return QStringLiteral("completed");
    case DriverNoteHistoryEventType::attachmentAdded:
        return QStringLiteral("attachment_added");
    case DriverNoteHistoryEventType::attachmentReplaced:
        return QStringLiteral("attachment_replaced");
    case DriverNoteHistoryEventType::meetingUpdated:
        return QStringLiteral("meeting_updated");
    case DriverNoteHistoryEventType::followUpUpdated:
        return QStringLiteral("follow_up_updated");
    case DriverNoteHistoryEventType::statusChanged:
        return QStringLiteral("status_changed");
    case DriverNoteHistoryEventType::created:
        break;
    }
    return QStringLiteral("created");
}

QString driverNoteHistoryEventTypeName(DriverNoteHistoryEventType type)
{
    switch (type) {
    case DriverNoteHistoryEventType::edited:
        return QStringLiteral("edited");
    case DriverNoteHistoryEventType::archived:
        return QStringLiteral("archived");
    case DriverNoteHistoryEventType::restored:
        return QStringLiteral("restored");
    case DriverNoteHistoryEventType::completed:
        return QStringLiteral("completed");
    case DriverNoteHistoryEventType::attachmentAdded:
        return QStringLiteral("attachmentAdded");
    case DriverNoteHistoryEventType::attachmentReplaced:
        return QStringLiteral("attachmentReplaced");
    case DriverNoteHistoryEventType::meetingUpdated:
        return QStringLiteral("meetingUpdated");
    case DriverNoteHistoryEventType::followUpUpdated:
        return QStringLiteral("followUpUpdated");
    case DriverNoteHistoryEventType::statusChanged:
        return QStringLiteral("statusChanged");
    case DriverNoteHistoryEventType::created:
        break;
    }
    return QStringLiteral("created");
}

bool DriverNote::isCommendation() const
{
    return typeName && typeName->toLower().contains(QLatin1String("commendation"));
}

bool DriverNoteFollowUpEntry::isToday(const platform::DateTime &day) const
{
    return eventDate.date() == day.date();
}

bool DriverNoteFollowUpEntry::isOverdue(const platform::DateTime &day,
                                        const CompanyClock &clock) const
{
    return eventDate.date() < clock.toLocal(day).date();
}
