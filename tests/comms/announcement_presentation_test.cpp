/*
 * Checks the labels, colours, icons, permitted actions and summary tiles that announcements are
 * shown with. Most tests walk a table of inputs and expected results, and the optional inputs
 * include a missing value to pin down its fallback. Nothing here needs a backend: plain records
 * are filled in and passed to the presentation functions.
 */
#include "comms/announcement_presentation.h"

#include <gtest/gtest.h>

namespace announcement_presentation_test {

namespace presentation = AnnouncementPresentation;
using Status = AnnouncementPublicationStatus;
using Severity = AnnouncementSeverity;
using Tap = presentation::KpiTile::Tap;

TEST(AnnouncementPresentation, EveryStatusHasItsLabelAndColour)
{
    const struct
    {
        Status status;
        const char *label;
        quint32 color;
    } cases[] = {
        {Status::draft, "Draft", 0xFF6B7280},         {Status::scheduled, "Scheduled", 0xFF1E88C7},
        {Status::published, "Published", 0xFF16A34A}, {Status::expired, "Expired", 0xFFF59E0B},
        {Status::archived, "Archived", 0xFF9CA3AF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const presentation::Look look = presentation::statusLook(c.status);
        EXPECT_EQ(look.label, QString::fromLatin1(c.label));
        EXPECT_EQ(look.color, c.color);
    }
}

TEST(AnnouncementPresentation, EverySeverityHasItsLabelIconAndColourAndNoneIsInfo)
{
    // A missing severity must look exactly like info, so the last row repeats the first.
    const struct
    {
        std::optional<Severity> severity;
        const char *label;
        const char *icon;
        quint32 color;
    } cases[] = {
        {Severity::info, "Info", "campaign", 0xFF6B7280},
        {Severity::important, "Important", "info_outline", 0xFF1E88C7},
        {Severity::urgent, "Urgent", "priority_high", 0xFFF59E0B},
        {Severity::critical, "Critical", "error", 0xFFDC2626},
        {std::nullopt, "Info", "campaign", 0xFF6B7280},
    };
    for (const auto &c : cases) {
        // Two rows share the label Info, so the one without a severity is given its own name in
        // failure output.
        SCOPED_TRACE(c.severity ? c.label : "no severity");
        EXPECT_EQ(presentation::severityLook(c.severity),
                  (presentation::Look{QString::fromLatin1(c.label), c.color,
                                      QString::fromLatin1(c.icon)}));
    }
}

TEST(AnnouncementPresentation, MissingWordingReadsUntitledAnnouncementForAllActiveDrivers)
{
    EXPECT_EQ(presentation::titleOf(std::nullopt), "Untitled");
    EXPECT_EQ(presentation::titleOf(QStringLiteral("Yard closed")), "Yard closed");
    EXPECT_EQ(presentation::categoryNameOf(std::nullopt), "Announcement");
    EXPECT_EQ(presentation::categoryNameOf(QStringLiteral("Safety")), "Safety");
    // An announcement with no scope reads the same as one addressed to all active drivers.
    const struct
    {
        std::optional<AnnouncementRecipientScopeType> scope;
        const char *label;
    } audiences[] = {
        {std::nullopt, "All active drivers"},
        {AnnouncementRecipientScopeType::allActiveDrivers, "All active drivers"},
        {AnnouncementRecipientScopeType::selectedDrivers, "Selected drivers"},
        {AnnouncementRecipientScopeType::selectedDepots, "Selected depots"},
        {AnnouncementRecipientScopeType::selectedShifts, "Selected shifts"},
    };
    for (const auto &c : audiences) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(presentation::audienceLabel(c.scope), QString::fromLatin1(c.label));
    }
    EXPECT_EQ(presentation::acknowledgementLabel(true), "Ack required");
    EXPECT_EQ(presentation::acknowledgementLabel(false), "No ack");
}

TEST(AnnouncementPresentation, ActionsFollowTheStatusAndTheArchivedTime)
{
    // The first action is offered for drafts and scheduled announcements alone, and the second for
    // each status except archived, which offers neither.
    const struct
    {
        Status status;
        bool archived;
        presentation::Actions actions;
    } cases[] = {
        {Status::draft, false, {true, true}},      {Status::scheduled, false, {true, true}},
        {Status::published, false, {false, true}}, {Status::expired, false, {false, true}},
        {Status::archived, true, {false, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(presentation::statusLook(c.status).label.toStdString());
        Announcement announcement;
        announcement.status = c.status;
        // An archived announcement carries a time as well as its status, so the record is given
        // both.
        if (c.archived)
            announcement.archivedAt = platform::DateTime::utc(2026, 12, 1, 9, 0);
        EXPECT_EQ(presentation::actionsFor(announcement), c.actions);
    }
}

TEST(AnnouncementPresentation, VersionAndRecipientLinesReadAsTheListsShowThem)
{
    AnnouncementVersion version;
    version.versionNumber = 2;
    version.title = QStringLiteral("Yard closed");
    version.isCurrent = true;
    // Comparing a QString with a plain literal decodes the literal as UTF-8, which the middle dot
    // needs.
    EXPECT_EQ(presentation::versionLine(version), "v2 · Yard closed");
    EXPECT_EQ(presentation::versionMark(version), "Current");
    version.isCurrent = false;
    EXPECT_EQ(presentation::versionMark(version), "Superseded");

    const struct
    {
        bool viewed;
        bool acknowledged;
        const char *line;
    } rows[] = {
        {false, false, "Not viewed · Outstanding"},
        {true, false, "Viewed · Outstanding"},
        {true, true, "Viewed · Acknowledged"},
    };
    for (const auto &c : rows) {
        SCOPED_TRACE(c.line);
        AnnouncementRecipientStatusRow row;
        row.viewed = c.viewed;
        row.acknowledged = c.acknowledged;
        // The middle dot takes two bytes in UTF-8, so fromLatin1, used for the plain labels
        // elsewhere, would turn it into two characters.
        EXPECT_EQ(presentation::recipientStatusLine(row), QString::fromUtf8(c.line));
    }
}

TEST(AnnouncementPresentation, OnlyTheTileOfTheFilteredStatusIsSelected)
{
    AnnouncementDashboardSummary summary;
    // The six counts all differ, so a tile that took its number from the wrong field would show
    // up.
    summary.published = 4;
    summary.scheduled = 1;
    summary.drafts = 2;
    summary.acknowledgementsOutstanding = 7;
    summary.urgentActive = 3;
    summary.criticalActive = 5;
    // The list is filtered to drafts here, which makes Drafts the one tile expected to be
    // selected.
    const QList<presentation::KpiTile> tiles = presentation::kpiTiles(summary, Status::draft);
    // The loop below reads six tiles by index, so a different size has to end the test first.
    ASSERT_EQ(tiles.size(), 6);
    const struct
    {
        const char *label;
        int count;
        Tap tap;
        std::optional<Status> status;
        bool selected;
    } expected[] = {
        {"Published", 4, Tap::setStatus, Status::published, false},
        {"Scheduled", 1, Tap::setStatus, Status::scheduled, false},
        {"Drafts", 2, Tap::setStatus, Status::draft, true},
        {"Ack outstanding", 7, Tap::clearFilter, std::nullopt, false},
        {"Urgent active", 3, Tap::nothing, std::nullopt, false},
        {"Critical active", 5, Tap::nothing, std::nullopt, false},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(tiles.at(i).label, QString::fromLatin1(expected[i].label));
        EXPECT_EQ(tiles.at(i).count, expected[i].count);
        EXPECT_EQ(tiles.at(i).tap, expected[i].tap);
        EXPECT_EQ(tiles.at(i).status, expected[i].status);
        EXPECT_EQ(tiles.at(i).selected, expected[i].selected);
    }
    // With no filter, the tiles without a status hold the same empty value as the filter. They
    // must still not be selected, so comparing the two optionals is not enough.
    for (const presentation::KpiTile &tile : presentation::kpiTiles(summary, std::nullopt))
        EXPECT_FALSE(tile.selected) << tile.label.toStdString();
}

} // namespace announcement_presentation_test
