#include "availability/availability_history_entry.h"

#include <array>

namespace {

using Type = AvailabilityHistoryEventType;

struct TypeTexts
{
    Type type;
    const char *wire; // null: no wire text
    const char *name;
};

constexpr std::array<TypeTexts, 14> typeTexts{{
    {Type::draftCreated, nullptr, "draftCreated"},
    {Type::submitted, "submitted", "submitted"},
    {Type::edited, "edited", "edited"},
    {Type::approved, "approved", "approved"},
    {Type::rejected, "rejected", "rejected"},
    {Type::moreInformationRequested, "more_information_requested", "moreInformationRequested"},
    {Type::cancelled, "cancelled", "cancelled"},
    {Type::officeRecorded, "office_recorded", "officeRecorded"},
    {Type::conflictOverride, "conflict_override", "conflictOverride"},
    {Type::attachmentAdded, "attachment_added", "attachmentAdded"},
    {Type::attachmentReplaced, "attachment_replaced", "attachmentReplaced"},
    {Type::returnToWorkLinked, "return_to_work_linked", "returnToWorkLinked"},
    {Type::archived, "archived", "archived"},
    {Type::restored, "restored", "restored"},
}};

} // namespace

AvailabilityHistoryEventType
availabilityHistoryEventTypeFromString(const std::optional<QString> &text)
{
    if (!text)
        return Type::draftCreated;
    for (const TypeTexts &entry : typeTexts) {
        if (entry.wire && *text == QLatin1String(entry.wire))
            return entry.type;
    }
    return Type::draftCreated;
}

QString availabilityHistoryEventTypeName(AvailabilityHistoryEventType type)
{
    for (const TypeTexts &entry : typeTexts) {
        if (entry.type == type)
            return QString::fromLatin1(entry.name);
    }
    return QStringLiteral("draftCreated");
}
