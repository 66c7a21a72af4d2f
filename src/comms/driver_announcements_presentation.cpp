/*
 * Turns announcements, read states and the chosen filter into the texts a driver reads. The
 * functions keep no state and work from their arguments alone. Headline and subtitle look at
 * loading first, then at the filter, and only under the current filter count pending
 * acknowledgements, both by the same isPendingAcknowledgement rule. The meta lines are put
 * together from the label functions.
 */
#include "comms/driver_announcements_presentation.h"

#include <QStringList>
#include <algorithm>

#include "comms/announcement_repository.h"

// The singular and plural come without a number, which is added here: with the unread texts, 1
// gives "1 unread announcement" and 3 gives "3 unread announcements".
QString DriverAnnouncementsPresentation::countHeadline(int count, const QString &zeroText,
                                                       const QString &singular,
                                                       const QString &plural)
{
    if (count == 0)
        return zeroText;
    if (count == 1)
        return QStringLiteral("1 ") + singular;
    return QString::number(count) + QLatin1Char(' ') + plural;
}

QString DriverAnnouncementsPresentation::filterLabel(DriverAnnouncementListFilter filter)
{
    // The switch names each enumerator and has no default, so a compiler that checks switches can
    // point out a newly added one. The remaining case breaks out to the return below, which also
    // ends the function for a value outside the enum. The other switches here follow the same
    // pattern.
    switch (filter) {
    case DriverAnnouncementListFilter::unread:
        return QStringLiteral("Unread");
    case DriverAnnouncementListFilter::ackRequired:
        return QStringLiteral("Ack required");
    case DriverAnnouncementListFilter::current:
        break;
    }
    return QStringLiteral("Current");
}

// The values sent come from the DriverAnnouncementFilter constants, not from the labels, so a
// label can be reworded without changing the request.
std::optional<QString>
DriverAnnouncementsPresentation::filterValue(DriverAnnouncementListFilter filter)
{
    switch (filter) {
    case DriverAnnouncementListFilter::unread:
        return DriverAnnouncementFilter::unread;
    case DriverAnnouncementListFilter::ackRequired:
        return DriverAnnouncementFilter::acknowledgementRequired;
    case DriverAnnouncementListFilter::current:
        break;
    }
    return std::nullopt;
}

bool DriverAnnouncementsPresentation::isPendingAcknowledgement(
    bool requiresAcknowledgement, std::optional<DriverAnnouncementReadState> readState)
{
    // Comparing an empty optional with a value gives unequal, so a missing state counts as pending
    // without a separate check. Read, unread and expired count as pending too; only acknowledged
    // ends it.
    return requiresAcknowledgement && readState != DriverAnnouncementReadState::acknowledged;
}

bool DriverAnnouncementsPresentation::isPendingAcknowledgement(const Announcement &announcement)
{
    return isPendingAcknowledgement(announcement.requiresAcknowledgement,
                                    announcement.driverReadState);
}

QString DriverAnnouncementsPresentation::overviewHeadline(DriverAnnouncementListFilter filter,
                                                          bool loading,
                                                          const QList<Announcement> &announcements)
{
    // Loading must be tested before the list, since an empty list would otherwise read "No unread
    // announcements" before the answer is in.
    if (loading)
        return QStringLiteral("Announcements");
    const int count = int(announcements.size());
    // The filter is not applied again: for ackRequired and unread the list is taken as already
    // filtered, and its size is the number shown.
    switch (filter) {
    case DriverAnnouncementListFilter::ackRequired:
        return countHeadline(count, QStringLiteral("No acknowledgements needed"),
                             QStringLiteral("announcement to acknowledge"),
                             QStringLiteral("announcements to acknowledge"));
    case DriverAnnouncementListFilter::unread:
        return countHeadline(count, QStringLiteral("No unread announcements"),
                             QStringLiteral("unread announcement"),
                             QStringLiteral("unread announcements"));
    case DriverAnnouncementListFilter::current:
        break;
    }
    // Emptiness is settled before the pending count, as an empty list has nothing pending and
    // would end up as "0 current announcements".
    if (count == 0)
        return QStringLiteral("You're all caught up.");
    // The current list can mix pending and settled announcements, and pending ones take over the
    // headline. Five with two pending give "2 announcements need acknowledgement"; five with none
    // pending give "5 current announcements".
    const auto pending = int(std::count_if(
        announcements.cbegin(), announcements.cend(),
        [](const Announcement &announcement) { return isPendingAcknowledgement(announcement); }));
    if (pending == 1)
        return QStringLiteral("1 announcement needs acknowledgement");
    if (pending > 1)
        return QString::number(pending) + QStringLiteral(" announcements need acknowledgement");
    return count == 1 ? QStringLiteral("1 current announcement")
                      : QString::number(count) + QStringLiteral(" current announcements");
}

QString DriverAnnouncementsPresentation::overviewSubtitle(DriverAnnouncementListFilter filter,
                                                          bool loading,
                                                          const QList<Announcement> &announcements)
{
    if (loading)
        return QStringLiteral("Loading announcements…");
    const bool empty = announcements.isEmpty();
    switch (filter) {
    case DriverAnnouncementListFilter::ackRequired:
        return empty ? QStringLiteral("Nothing is waiting for your acknowledgement.")
                     : QStringLiteral("These announcements still need your acknowledgement.");
    case DriverAnnouncementListFilter::unread:
        return empty ? QStringLiteral("You're up to date.")
                     : QStringLiteral("These announcements have not been opened yet.");
    case DriverAnnouncementListFilter::current:
        break;
    }
    // Must precede the count below: an empty list also has zero pending and would invite the
    // driver to tap an announcement that is not there.
    if (empty)
        return QStringLiteral("Office notices assigned to you will appear here.");
    // Counted by the same rule as the headline, so given the same list the two lines agree. Three
    // announcements with one pending give "1 announcement requires acknowledgement."
    const auto pending = int(std::count_if(
        announcements.cbegin(), announcements.cend(),
        [](const Announcement &announcement) { return isPendingAcknowledgement(announcement); }));
    if (pending == 0)
        return QStringLiteral("Tap an announcement below to open it.");
    if (pending == 1)
        return QStringLiteral("1 announcement requires acknowledgement.");
    return QString::number(pending) + QStringLiteral(" announcements require acknowledgement.");
}

// Takes neither the loading flag nor the list, so the caller decides when this text is due.
QString DriverAnnouncementsPresentation::emptyText(DriverAnnouncementListFilter filter)
{
    switch (filter) {
    case DriverAnnouncementListFilter::ackRequired:
        return QStringLiteral("No announcements need acknowledgement.");
    case DriverAnnouncementListFilter::unread:
        return QStringLiteral("No unread announcements.");
    case DriverAnnouncementListFilter::current:
        break;
    }
    return QStringLiteral("No announcements assigned to you.");
}

QString DriverAnnouncementsPresentation::readStateLabel(DriverAnnouncementReadState state)
{
    switch (state) {
    case DriverAnnouncementReadState::read:
        return QStringLiteral("Read");
    case DriverAnnouncementReadState::acknowledged:
        return QStringLiteral("Acknowledged");
    case DriverAnnouncementReadState::expired:
        return QStringLiteral("Expired");
    case DriverAnnouncementReadState::unread:
        break;
    }
    return QStringLiteral("Unread");
}

// Info is the text after the switch, so it also stands in for a value outside the enum.
QString DriverAnnouncementsPresentation::severityLabel(AnnouncementSeverity severity)
{
    switch (severity) {
    case AnnouncementSeverity::important:
        return QStringLiteral("Important");
    case AnnouncementSeverity::urgent:
        return QStringLiteral("Urgent");
    case AnnouncementSeverity::critical:
        return QStringLiteral("Critical");
    case AnnouncementSeverity::info:
        break;
    }
    return QStringLiteral("Info");
}

QString DriverAnnouncementsPresentation::tileTitle(const Announcement &announcement)
{
    // An absent title and one made only of spaces both end up empty here and get the fallback; "
    // Rota  " becomes "Rota".
    const QString title = announcement.title.value_or(QString()).trimmed();
    return title.isEmpty() ? QStringLiteral("Announcement") : title;
}

// Category "Safety", state read and severity urgent give "Safety · Read · Urgent". With none of
// the three set the result is "Notice · Unread".
QString DriverAnnouncementsPresentation::announcementMeta(const Announcement &announcement)
{
    const QString category = announcement.categoryName.value_or(QString()).trimmed();
    QStringList parts{
        category.isEmpty() ? QStringLiteral("Notice") : category,
        readStateLabel(announcement.driverReadState.value_or(DriverAnnouncementReadState::unread))};
    // Presence is tested before the value is read. A missing severity adds nothing, just like
    // info.
    if (announcement.severity && *announcement.severity != AnnouncementSeverity::info)
        parts.append(severityLabel(*announcement.severity));
    return parts.join(QStringLiteral(" · "));
}

// Severity is left out here, unlike in announcementMeta. Only a missing state defaults to read: an
// announcement still marked unread shows "Unread", and one without category or state gives
// "Announcement · Read".
QString DriverAnnouncementsPresentation::detailMeta(const Announcement &announcement)
{
    const QString category = announcement.categoryName.value_or(QString()).trimmed();
    return (category.isEmpty() ? QStringLiteral("Announcement") : category) + QStringLiteral(" · ")
        + readStateLabel(announcement.driverReadState.value_or(DriverAnnouncementReadState::read));
}
