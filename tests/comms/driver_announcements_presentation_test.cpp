/*
 * Checks the texts a driver sees above and inside the announcements list, by calling the static
 * functions of the presentation class on announcements built in memory, with no backend. Each test
 * is a table of cases run through one loop: the first covers headline and subtitle, the second the
 * fixed texts and value of each filter, the third the title and meta lines of a single
 * announcement. The expected strings are the exact wording, so a change of text in the
 * presentation class has to be repeated here.
 */
#include <gtest/gtest.h>

#include "comms/driver_announcements_presentation.h"

namespace driver_announcements_presentation_test {

namespace {

using Filter = DriverAnnouncementListFilter;
using Texts = DriverAnnouncementsPresentation;
using State = DriverAnnouncementReadState;

// Sets only the two fields that decide whether an announcement is pending; the rest keep their
// defaults. A state of nullopt stands for an announcement that carries no read state.
Announcement notice(bool requiresAck, std::optional<State> state)
{
    Announcement announcement;
    announcement.requiresAcknowledgement = requiresAck;
    announcement.driverReadState = state;
    return announcement;
}

// One row of the headline and subtitle table. The name is used only in the failure trace.
struct ListCase
{
    const char *name;
    Filter filter;
    bool loading;
    QList<Announcement> announcements;
    const char *headline;
    const char *subtitle;
};

} // namespace

TEST(DriverAnnouncementsPresentation, HeadlineAndSubtitleFollowTheFilterAndThePendingCount)
{
    const Announcement readInfo = notice(false, State::read);
    const Announcement unreadAsking = notice(true, State::unread);
    const Announcement askingWithoutState = notice(true, std::nullopt);
    const Announcement acknowledged = notice(true, State::acknowledged);
    // Under the current filter the pending count takes over the headline as soon as it is above
    // zero: {unreadAsking, readInfo} holds two announcements but reads "1 announcement needs
    // acknowledgement". With {readInfo, acknowledged, readInfo} nothing is pending, so the total
    // of 3 is shown. Under the unread filter the count is simply the size of the list: the single
    // entry there is readInfo, already read, and still gives "1 unread announcement". Cases with
    // one and with two entries pin the singular and plural wording.
    const ListCase cases[] = {
        {"loading", Filter::current, true, {}, "Announcements", "Loading announcements…"},
        {"current empty",
         Filter::current,
         false,
         {},
         "You're all caught up.",
         "Office notices assigned to you will appear here."},
        {"current none pending",
         Filter::current,
         false,
         {readInfo, acknowledged, readInfo},
         "3 current announcements",
         "Tap an announcement below to open it."},
        {"current one of one",
         Filter::current,
         false,
         {readInfo},
         "1 current announcement",
         "Tap an announcement below to open it."},
        {"current one pending",
         Filter::current,
         false,
         {unreadAsking, readInfo},
         "1 announcement needs acknowledgement",
         "1 announcement requires acknowledgement."},
        {"current missing state counts as pending",
         Filter::current,
         false,
         {askingWithoutState, unreadAsking},
         "2 announcements need acknowledgement",
         "2 announcements require acknowledgement."},
        {"unread none", Filter::unread, false, {}, "No unread announcements", "You're up to date."},
        {"unread one",
         Filter::unread,
         false,
         {readInfo},
         "1 unread announcement",
         "These announcements have not been opened yet."},
        {"ack none",
         Filter::ackRequired,
         false,
         {},
         "No acknowledgements needed",
         "Nothing is waiting for your acknowledgement."},
        {"ack two",
         Filter::ackRequired,
         false,
         {unreadAsking, unreadAsking},
         "2 announcements to acknowledge",
         "These announcements still need your acknowledgement."},
    };
    for (const ListCase &c : cases) {
        // Names the failing row, as all rows share the same two assertions.
        SCOPED_TRACE(c.name);
        // The expected texts are decoded as UTF-8 because some hold characters outside ASCII, such
        // as the ellipsis in the loading subtitle.
        EXPECT_EQ(Texts::overviewHeadline(c.filter, c.loading, c.announcements),
                  QString::fromUtf8(c.headline));
        EXPECT_EQ(Texts::overviewSubtitle(c.filter, c.loading, c.announcements),
                  QString::fromUtf8(c.subtitle));
    }
}

TEST(DriverAnnouncementsPresentation, FiltersHaveTheirLabelsValuesAndEmptyTexts)
{
    const struct
    {
        Filter filter;
        const char *label;
        // The current filter has no value at all, which is different from an empty string; the
        // comparison below tells the two apart.
        std::optional<QString> value;
        const char *empty;
    } cases[] = {
        {Filter::current, "Current", std::nullopt, "No announcements assigned to you."},
        {Filter::unread, "Unread", QStringLiteral("unread"), "No unread announcements."},
        {Filter::ackRequired, "Ack required", QStringLiteral("ack_required"),
         "No announcements need acknowledgement."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Texts::filterLabel(c.filter), QString::fromUtf8(c.label));
        EXPECT_EQ(Texts::filterValue(c.filter), c.value);
        EXPECT_EQ(Texts::emptyText(c.filter), QString::fromUtf8(c.empty));
    }
}

TEST(DriverAnnouncementsPresentation, MetaLinesAndTitlesFallBackForBlankValues)
{
    // The list and the detail view fall back differently, so each row gives both meta lines. A
    // blank category becomes "Notice" in the list but "Announcement" on the detail, and a missing
    // state reads "Unread" in the list but "Read" on the detail. Severity appears only in the list
    // line, and is left out there when it is info or missing: General, info and acknowledged give
    // "General · Acknowledged". Titles are trimmed, so " Yard closed " loses its outer spaces and
    // one of spaces alone counts as blank.
    const struct
    {
        const char *name;
        std::optional<QString> title;
        std::optional<QString> category;
        std::optional<AnnouncementSeverity> severity;
        std::optional<State> state;
        const char *tileTitle;
        const char *meta;
        const char *detailMeta;
    } cases[] = {
        {"read important safety", QStringLiteral(" Yard closed "), QStringLiteral("Safety"),
         AnnouncementSeverity::important, State::read, "Yard closed", "Safety · Read · Important",
         "Safety · Read"},
        {"info has two parts", QStringLiteral("Rota"), QStringLiteral("General"),
         AnnouncementSeverity::info, State::acknowledged, "Rota", "General · Acknowledged",
         "General · Acknowledged"},
        {"blank title and category", QStringLiteral("   "), QStringLiteral("  "),
         AnnouncementSeverity::critical, State::expired, "Announcement",
         "Notice · Expired · Critical", "Announcement · Expired"},
        {"no state reads unread in the list and read on the detail", std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, "Announcement", "Notice · Unread", "Announcement · Read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Announcement announcement;
        announcement.title = c.title;
        announcement.categoryName = c.category;
        announcement.severity = c.severity;
        announcement.driverReadState = c.state;
        EXPECT_EQ(Texts::tileTitle(announcement), QString::fromUtf8(c.tileTitle));
        EXPECT_EQ(Texts::announcementMeta(announcement), QString::fromUtf8(c.meta));
        EXPECT_EQ(Texts::detailMeta(announcement), QString::fromUtf8(c.detailMeta));
    }
}

} // namespace driver_announcements_presentation_test
