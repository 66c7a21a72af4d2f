/*
 * Checks the text, grouping and choices behind the office notes screens by calling the functions
 * of OfficeNotesPresentation on notes, entries and summaries built in place. Nothing is loaded or
 * stored, so each test is input and expected output. Most expectations are exact strings, and a
 * change of wording, separator or date format fails here. Tests that set a device time zone do so
 * through Clock, which keeps the setting beyond the call, so they run on a fixture that resets it
 * afterwards.
 */
#include "documents/office_notes_presentation.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace office_notes_presentation_test {

using platform::Clock;
using platform::DateTime;
namespace Notes = OfficeNotesPresentation;

namespace {

// The title doubles as the id, so notes in a grouped result can be told apart by title alone.
// Status, type, priority and driver name keep their defaults, and the facts test relies on that
// when it expects Open, Note, Normal and the bare driver id.
DriverNote notesNote(const char *title, const DateTime &createdAt)
{
    DriverNote note;
    note.id = QString::fromLatin1(title);
    note.title = QString::fromLatin1(title);
    note.driverId = QStringLiteral("d-1");
    note.createdAt = createdAt;
    return note;
}

// The day is stored as given, local or UTC. The calendar test mixes both kinds to show that each
// entry counts under its own written date.
DriverNoteFollowUpEntry notesEntry(const char *title, const DateTime &day)
{
    DriverNoteFollowUpEntry entry;
    entry.title = QString::fromLatin1(title);
    entry.eventDate = day;
    return entry;
}

// The reset sits in TearDown because googletest runs it even after a failed ASSERT has left the
// test body early. Without it the zone set by one test would carry over into the next.
class OfficeNotesZoneTest : public ::testing::Test
{
protected:
    void TearDown() override { Clock::reset(); }
};

} // namespace

TEST(OfficeNotesPresentation, ColourTextReadsEitherCaseAndFallsBackForAnythingElse)
{
    // The six digits fill the low three bytes and the top byte is always FF, so #64748B becomes
    // 0xFF64748B.
    EXPECT_EQ(Notes::colourFromHex(QStringLiteral("#64748B")), 0xFF64748Bu);
    EXPECT_EQ(Notes::colourFromHex(QStringLiteral("#64748b")), 0xFF64748Bu);
    EXPECT_EQ(Notes::colourFromHex(QStringLiteral("#dc2626")), 0xFFDC2626u);
    // Each text breaks the form of a hash and six hex digits in one way: empty, no hash, five
    // digits, eight digits, letters beyond F, a colour name, a trailing space. The last one shows
    // that the input is not trimmed first.
    for (const char *text : {"", "64748B", "#64748", "#64748BFF", "#GGGGGG", "red", "#64748B "})
        EXPECT_FALSE(Notes::colourFromHex(QString::fromLatin1(text)).has_value()) << text;
}

TEST(OfficeNotesPresentation, ActionsFollowTheStatus)
{
    using Action = OfficeNoteAction;
    // The lists are compared in order, so the table fixes the sequence of the actions as well as
    // their presence. A completed note cannot be completed again, and an archived one offers
    // restore in place of archive.
    const struct
    {
        DriverNoteStatus status;
        QList<Action> actions;
    } cases[] = {
        {DriverNoteStatus::open, {Action::complete, Action::archive}},
        {DriverNoteStatus::inProgress, {Action::complete, Action::archive}},
        {DriverNoteStatus::cancelled, {Action::complete, Action::archive}},
        {DriverNoteStatus::completed, {Action::archive}},
        {DriverNoteStatus::archived, {Action::complete, Action::restore}},
    };
    for (const auto &c : cases) {
        // Names the failing row by its status label, since all rows share one expectation.
        SCOPED_TRACE(Notes::statusLabel(c.status).toStdString());
        EXPECT_EQ(Notes::actionsFor(c.status), c.actions);
    }
    EXPECT_EQ(Notes::actionLabel(Action::complete), QStringLiteral("Mark completed"));
}

TEST(OfficeNotesPresentation, FactsShowTheMeetingAndFollowUpAsReceived)
{
    DriverNote note = notesNote("Review", DateTime::utc(2025, 3, 1));
    // Meeting and follow-up dates are local midnights and must come out as the same calendar day,
    // with the time text added after one space.
    note.meetingDate = DateTime::local(2025, 3, 4);
    note.meetingTime = QStringLiteral("10:30");
    note.followUpDate = DateTime::local(2025, 3, 10);
    EXPECT_EQ(Notes::meetingText(note), QStringLiteral("2025-03-04 10:30"));
    // A follow-up date without the flag is not a follow-up.
    EXPECT_FALSE(Notes::followUpText(note).has_value());
    note.requiresFollowUp = true;
    EXPECT_EQ(Notes::followUpText(note), QStringLiteral("2025-03-10"));
    // Without a time the date stands alone, with no trailing space.
    note.meetingTime.reset();
    EXPECT_EQ(Notes::meetingText(note), QStringLiteral("2025-03-04"));

    // Flattening each pair to label=value lets one comparison cover labels, values, row order and
    // the absence of extra rows. Driver shows d-1 because the note carries no driver name.
    QStringList labels;
    for (const auto &[label, value] : Notes::facts(note))
        labels.append(label + QLatin1Char('=') + value);
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("Driver=d-1"), QStringLiteral("Priority=Normal"),
                           QStringLiteral("Status=Open"), QStringLiteral("Type=Note"),
                           QStringLiteral("Follow-up=2025-03-10"),
                           QStringLiteral("Meeting=2025-03-04")}));
}

TEST(OfficeNotesPresentation, ScoresShowThoseGivenOutOfFive)
{
    // Only two scores are set. The others must give no row at all rather than 0/5, and a review
    // without scores gives an empty list.
    DriverReviewScores scores;
    scores.attendance = 4;
    scores.overallRating = 5;
    const QList<std::pair<QString, QString>> rows = Notes::scoreRows(scores);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], std::pair(QStringLiteral("Attendance"), QStringLiteral("4/5")));
    EXPECT_EQ(rows[1], std::pair(QStringLiteral("Overall"), QStringLiteral("5/5")));
    EXPECT_TRUE(Notes::scoreRows(DriverReviewScores()).isEmpty());
}

TEST_F(OfficeNotesZoneTest, HistoryTimesAreUtcIsoTextWhateverTheDeviceZone)
{
    // Tokyo is nine hours ahead of UTC, so a conversion to device time would show 18:15 instead of
    // 09:15 and fail.
    Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo"));
    EXPECT_EQ(Notes::historyWhen(DateTime::utc(2025, 3, 4, 9, 15)),
              QStringLiteral("2025-03-04T09:15:00.000Z"));
    // The same instant held as local time has to be turned back to UTC before it is written.
    EXPECT_EQ(Notes::historyWhen(DateTime::utc(2025, 3, 4, 9, 15).toLocal()),
              QStringLiteral("2025-03-04T09:15:00.000Z"));
    // The last argument is 250 microseconds. A time with whole milliseconds is written with three
    // decimals, and one with microseconds with six, here .000250.
    EXPECT_EQ(Notes::historyWhen(DateTime::utc(2025, 3, 4, 9, 15, 0, 0, 250)),
              QStringLiteral("2025-03-04T09:15:00.000250Z"));
    // An entry without an actor id counts as done by the system; with an id and no name, the id
    // itself is shown.
    DriverNoteHistoryEntry entry;
    EXPECT_EQ(Notes::historyActor(entry), QStringLiteral("System"));
    entry.actorId = QStringLiteral("u-1");
    EXPECT_EQ(Notes::historyActor(entry), QStringLiteral("u-1"));
}

TEST_F(OfficeNotesZoneTest, TimelineGroupsByTheUtcDayInOrderOfFirstAppearance)
{
    Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    DriverNote late = notesNote("late", DateTime::utc(2025, 6, 3, 23, 30));
    // Left without a name on purpose, for the title checks at the end of this test.
    late.driverName = std::nullopt;
    const DriverNote early = notesNote("early", DateTime::utc(2025, 6, 4, 0, 30));
    DriverNote same = notesNote("same", DateTime::utc(2025, 6, 3, 8));
    same.driverName = QStringLiteral("Amy");
    // The two notes of 3 June are not adjacent, so grouping must look back past the note between
    // them. Nothing is sorted either: late (23:30) stays ahead of same (08:00) because it came
    // first in the input.
    const auto groups = Notes::timelineGroups({late, early, same});
    ASSERT_EQ(groups.size(), 2);
    // 23:30 UTC is 00:30 in London the next day; it stays under its UTC date.
    EXPECT_EQ(groups[0].first, QStringLiteral("2025-06-03"));
    ASSERT_EQ(groups[0].second.size(), 2);
    EXPECT_EQ(groups[0].second[0].title, QStringLiteral("late"));
    EXPECT_EQ(groups[0].second[1].title, QStringLiteral("same"));
    EXPECT_EQ(groups[1].first, QStringLiteral("2025-06-04"));
    // The first note has no name: the title stays generic even when a later one has one.
    EXPECT_EQ(Notes::timelineTitle({late, same}), QStringLiteral("Driver notes timeline"));
    EXPECT_EQ(Notes::timelineTitle({same, late}), QStringLiteral("Amy"));
    // An empty list has no first note to take a name from and must still give the generic title.
    EXPECT_EQ(Notes::timelineTitle({}), QStringLiteral("Driver notes timeline"));
}

TEST_F(OfficeNotesZoneTest, TodayIsTheAnchorsUtcDateAndTheWindowRunsThirtyDaysBackNinetyOn)
{
    // 00:30 on 5 June in Tokyo is still 4 June in UTC.
    Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo"));
    const DateTime anchor = DateTime::utc(2025, 6, 4, 15, 30);
    const auto [from, to] = Notes::calendarWindow(anchor);
    // The window moves by whole days and keeps the anchor's time of day: 4 June less 30 days is 5
    // May, and plus 90 days is 2 September, both at 15:30 UTC.
    EXPECT_EQ(from, DateTime::utc(2025, 5, 5, 15, 30));
    EXPECT_EQ(to, DateTime::utc(2025, 9, 2, 15, 30));

    // Each entry is placed by its date as written, not by its instant. Local midnight of 4 June in
    // Tokyo is 15:00 UTC on 3 June, yet utc-today belongs to Today; with-time is already 5 June in
    // Tokyo and belongs there too.
    const QList<DriverNoteFollowUpEntry> entries{
        notesEntry("tokyo-today", DateTime::local(2025, 6, 5)),
        notesEntry("utc-today", DateTime::local(2025, 6, 4)),
        notesEntry("with-time", DateTime::utc(2025, 6, 4, 23, 59)),
        notesEntry("yesterday", DateTime::local(2025, 6, 3)),
        notesEntry("much-later", DateTime::local(2025, 8, 30)),
    };
    const auto groups = Notes::calendarGroups(entries, anchor);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(Notes::calendarGroupTitle(groups[0].first), QStringLiteral("Overdue"));
    EXPECT_EQ(groups[0].second.size(), 1);
    EXPECT_EQ(Notes::calendarGroupTitle(groups[1].first), QStringLiteral("Today"));
    ASSERT_EQ(groups[1].second.size(), 2);
    EXPECT_EQ(groups[1].second[0].title, QStringLiteral("utc-today"));
    EXPECT_EQ(groups[1].second[1].title, QStringLiteral("with-time"));
    // The last group has no upper end at seven days: it holds tokyo-today, one day ahead, and
    // much-later, 87 days ahead.
    EXPECT_EQ(Notes::calendarGroupTitle(groups[2].first), QStringLiteral("Next 7+ days"));
    ASSERT_EQ(groups[2].second.size(), 2);
    EXPECT_EQ(groups[2].second[0].title, QStringLiteral("tokyo-today"));
    EXPECT_EQ(Notes::entryIcon(QStringLiteral("meeting")), QStringLiteral("groups"));
    EXPECT_EQ(Notes::entryIcon(QStringLiteral("review")), QStringLiteral("assessment"));
    EXPECT_EQ(Notes::entryIcon(QStringLiteral("follow_up")), QStringLiteral("event"));
}

TEST(OfficeNotesPresentation, ClassificationsNameTheCategoryWhenThereIsOne)
{
    // No type name is set, so the text falls back to Note. The empty creation time plays no part
    // in these texts.
    DriverNote note = notesNote("n", DateTime());
    EXPECT_EQ(Notes::classification(note), QStringLiteral("Type: Note"));
    note.typeName = QStringLiteral("Warning");
    note.categoryName = QStringLiteral("Conduct");
    EXPECT_EQ(Notes::classification(note), QStringLiteral("Category: Conduct · Type: Warning"));
    note.status = DriverNoteStatus::inProgress;
    EXPECT_EQ(Notes::timelineSubtitle(note), QStringLiteral("Conduct · Warning · In progress"));
    // Dropping the category must also drop its separator, so the line starts with the type.
    note.categoryName.reset();
    EXPECT_EQ(Notes::timelineSubtitle(note), QStringLiteral("Warning · In progress"));
    DriverNoteFollowUpEntry entry;
    entry.noteTypeName = QStringLiteral("Meeting");
    EXPECT_EQ(Notes::calendarClassification(entry), QStringLiteral("Meeting"));
    entry.categoryName = QStringLiteral("Welfare");
    EXPECT_EQ(Notes::calendarClassification(entry), QStringLiteral("Welfare · Meeting"));
}

TEST(OfficeNotesPresentation, TilesCountOpenWithInProgressAndChipsMatchTheFirstCategoryByName)
{
    DriverNotesDashboardSummary summary;
    summary.open = 3;
    summary.inProgress = 2;
    // Gone has a count but no category of that name in the list passed below, as for a category
    // that can no longer be looked up.
    summary.byCategory = {{QStringLiteral("Conduct"), 4}, {QStringLiteral("Gone"), 1}};
    const QList<OfficeNotesTile> tiles = Notes::tiles(summary);
    ASSERT_EQ(tiles.size(), 8);
    EXPECT_EQ(tiles[0].label, QStringLiteral("Open"));
    // The Open tile adds both counts, 3 open and 2 in progress.
    EXPECT_EQ(tiles[0].count, 5);
    EXPECT_EQ(tiles[0].action, OfficeNotesTileAction::filterOpen);
    EXPECT_EQ(tiles[1].action, OfficeNotesTileAction::openCalendar);
    EXPECT_EQ(tiles[7].label, QStringLiteral("Commendations"));
    EXPECT_EQ(tiles[7].action, OfficeNotesTileAction::none);

    DriverNoteCategory first;
    first.id = QStringLiteral("c1");
    first.name = QStringLiteral("Conduct");
    // Same name, different id. The counts carry names only, so the chip must settle on one id, and
    // the first match, c1, wins.
    DriverNoteCategory twin = first;
    twin.id = QStringLiteral("c2");
    const auto chips = Notes::categoryChips(summary, {first, twin}, QStringLiteral("c1"));
    ASSERT_EQ(chips.size(), 2);
    EXPECT_EQ(chips[0].label, QStringLiteral("Conduct: 4"));
    EXPECT_EQ(chips[0].categoryId, QStringLiteral("c1"));
    EXPECT_TRUE(chips[0].selected);
    // The chip for Gone is still shown, but without an id it cannot filter and is not selected.
    EXPECT_FALSE(chips[1].categoryId.has_value());
    EXPECT_FALSE(chips[1].selected);
    // Blank text means no search at all, not a search for spaces; other text is trimmed.
    EXPECT_FALSE(Notes::searchTerm(QStringLiteral("   ")).has_value());
    EXPECT_EQ(Notes::searchTerm(QStringLiteral(" late ")), QStringLiteral("late"));
}

TEST(OfficeNotesPresentation, CategorySuggestionsAndTheSelectionAfterAnEdit)
{
    DriverNoteCategory conduct;
    conduct.id = QStringLiteral("c1");
    conduct.name = QStringLiteral("Conduct");
    DriverNoteCategory welfare;
    welfare.id = QStringLiteral("c2");
    welfare.name = QStringLiteral("Welfare");
    // A blank query suggests everything. Otherwise the query is trimmed and matched anywhere in
    // the name without regard to case, so FAR finds Welfare.
    EXPECT_EQ(Notes::categorySuggestions({conduct, welfare}, QStringLiteral("  ")).size(), 2);
    const auto matches = Notes::categorySuggestions({conduct, welfare}, QStringLiteral(" FAR"));
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.front().id, QStringLiteral("c2"));
    // The picked id is kept while the text is a listed category's full name, even Welfare while c1
    // is Conduct. One letter short, Conduc, clears it, and typing a full name with nothing picked
    // does not pick anything.
    const std::optional<QString> picked = QStringLiteral("c1");
    EXPECT_EQ(Notes::categoryAfterEdit(picked, QStringLiteral("Welfare"), {conduct, welfare}),
              picked);
    EXPECT_FALSE(Notes::categoryAfterEdit(picked, QStringLiteral("Conduc"), {conduct, welfare}));
    EXPECT_FALSE(Notes::categoryAfterEdit(std::nullopt, QStringLiteral("Conduct"), {conduct}));
}

} // namespace office_notes_presentation_test
