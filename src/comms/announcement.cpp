/*
 * Translates announcement enums to and from the backend's words and counts what a driver still has
 * to read or acknowledge. Each wire table serves its enum's parser, and for severity, publication
 * status and recipient scope the writer too, so both directions agree. Parsers do not fail on
 * unknown text but use a fallback. The summary works on the parsed values, so those fallbacks
 * affect its counts.
 */
#include "comms/announcement.h"

#include "backend/wire_value_table.h"

namespace {

// Severity has two levels between info and critical; the driver summary treats urgent and critical
// alike in one count and apart in another.
constexpr WireValue<AnnouncementSeverity> kAnnouncementSeverityWire[] = {
    {AnnouncementSeverity::info, "info"},
    {AnnouncementSeverity::important, "important"},
    {AnnouncementSeverity::urgent, "urgent"},
    {AnnouncementSeverity::critical, "critical"},
};

constexpr WireValue<AnnouncementPublicationStatus> kAnnouncementPublicationStatusWire[] = {
    {AnnouncementPublicationStatus::draft, "draft"},
    {AnnouncementPublicationStatus::scheduled, "scheduled"},
    {AnnouncementPublicationStatus::published, "published"},
    {AnnouncementPublicationStatus::expired, "expired"},
    {AnnouncementPublicationStatus::archived, "archived"},
};

// These words are in snake case, unlike the enumerators, so they cannot be derived from the names.
constexpr WireValue<AnnouncementRecipientScopeType> kAnnouncementRecipientScopeTypeWire[] = {
    {AnnouncementRecipientScopeType::allActiveDrivers, "all_active_drivers"},
    {AnnouncementRecipientScopeType::selectedDrivers, "selected_drivers"},
    {AnnouncementRecipientScopeType::selectedDepots, "selected_depots"},
    {AnnouncementRecipientScopeType::selectedShifts, "selected_shifts"},
};

// Read only; unread is any text not listed.
constexpr WireValue<DriverAnnouncementReadState> kDriverAnnouncementReadStateWire[] = {
    {DriverAnnouncementReadState::read, "read"},
    {DriverAnnouncementReadState::acknowledged, "acknowledged"},
    {DriverAnnouncementReadState::expired, "expired"},
};

} // namespace

namespace AnnouncementSeverityX {

QString wireValue(AnnouncementSeverity severity)
{
    return wireTableText(kAnnouncementSeverityWire, severity);
}

} // namespace AnnouncementSeverityX

namespace AnnouncementPublicationStatusX {

QString wireValue(AnnouncementPublicationStatus status)
{
    return wireTableText(kAnnouncementPublicationStatusWire, status);
}

} // namespace AnnouncementPublicationStatusX

namespace AnnouncementRecipientScopeTypeX {

QString wireValue(AnnouncementRecipientScopeType type)
{
    return wireTableText(kAnnouncementRecipientScopeTypeWire, type);
}

} // namespace AnnouncementRecipientScopeTypeX

AnnouncementSeverity announcementSeverityFromString(const QString &text)
{
    // An unknown severity becomes info and so never enters the urgent count or the critical ids.
    return wireTableMatch(kAnnouncementSeverityWire, text).value_or(AnnouncementSeverity::info);
}

AnnouncementPublicationStatus announcementPublicationStatusFromString(const QString &text)
{
    // Unknown text falls back to draft, so a status this build does not know is not taken for
    // published.
    return wireTableMatch(kAnnouncementPublicationStatusWire, text)
        .value_or(AnnouncementPublicationStatus::draft);
}

AnnouncementRecipientScopeType announcementRecipientScopeTypeFromString(const QString &text)
{
    // The fallback is the widest scope: unknown text reads as all active drivers, not as an empty
    // selection.
    return wireTableMatch(kAnnouncementRecipientScopeTypeWire, text)
        .value_or(AnnouncementRecipientScopeType::allActiveDrivers);
}

DriverAnnouncementReadState driverAnnouncementReadStateFromString(const QString &text)
{
    // Unknown text counts as unread, so the announcement raises the driver's unread count instead
    // of dropping out of it.
    return wireTableMatch(kDriverAnnouncementReadStateWire, text)
        .value_or(DriverAnnouncementReadState::unread);
}

// Goes through the list once and adds to four separate results, which can overlap. A critical,
// unread announcement that requires acknowledgement raises all three counts by one and adds its
// id. Nothing is deduplicated, so an announcement listed twice counts twice, and an empty list
// gives the default summary.
DriverAnnouncementSummary
DriverAnnouncementSummary::fromAnnouncements(const QList<Announcement> &announcements)
{
    DriverAnnouncementSummary summary;
    for (const Announcement &announcement : announcements) {
        const bool unread = announcement.driverReadState == DriverAnnouncementReadState::unread;
        if (unread) {
            ++summary.unreadCount;
            // A subset of unreadCount: with one info, one urgent and one critical unread,
            // unreadCount is 3 and this count 2.
            if (announcement.severity == AnnouncementSeverity::urgent
                || announcement.severity == AnnouncementSeverity::critical)
                ++summary.urgentUnreadCount;
            // Only critical ones are kept by id, in the order of the list; an urgent one is
            // counted but not named.
            if (announcement.severity == AnnouncementSeverity::critical)
                summary.criticalUnreadIds.append(announcement.id);
        }
        // Stands outside the unread branch because reading is not acknowledging: an announcement
        // in state read still counts here until it is acknowledged, and so does one in state
        // expired.
        if (announcement.requiresAcknowledgement
            && announcement.driverReadState != DriverAnnouncementReadState::acknowledged)
            ++summary.acknowledgementOutstandingCount;
    }
    return summary;
}
