/*
 * Pins down how driver note data is read from backend rows and how the resulting values answer
 * questions about themselves. The first tests work on the values alone: wire texts to
 * enumerations, the commendation check, and the overdue and today rules for follow-ups. The rest
 * pass JSON rows to the row mappers, mostly starting from a minimal valid row that is changed one
 * key at a time. Together they mark the line between input that is tolerated with a default and
 * input that makes the read throw.
 */
#include <gtest/gtest.h>

#include "documents/driver_note.h"
#include "documents/driver_note_rows.h"
#include "platform/errors/errors.h"
#include "support/json_rows.h"
#include "time/company_clock.h"

namespace {

using testsupport::with;
using testsupport::without;

// Holds just the keys a note cannot be read without. Tests add or remove keys through with and
// without, so a key added here would hide the default that the first row test checks.
Json noteRow()
{
    return Json{{"id", "n1"},
                {"company_id", "c1"},
                {"driver_id", "u2"},
                {"note_type_id", "t1"},
                {"title", "Yard speed"},
                {"created_by", "u1"},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}};
}

// Sets only the event date, as local midnight; the day is what the overdue and today checks below
// are about.
DriverNoteFollowUpEntry followUpOn(int year, int month, int day)
{
    DriverNoteFollowUpEntry entry;
    entry.eventDate = platform::DateTime::local(year, month, day);
    return entry;
}

// Matching is exact: "HIGH" and " low" are not normalised but fall back to normal, and
// "in-progress" with a hyphen falls back to open. An unknown text never throws here, so a new wire
// value would quietly read as the fallback.
TEST(DriverNote, EnumerationsReadOnlyTheirExactWireTexts)
{
    EXPECT_EQ(driverNotePriorityFromString(QStringLiteral("urgent")), DriverNotePriority::urgent);
    EXPECT_EQ(driverNotePriorityFromString(QStringLiteral("HIGH")), DriverNotePriority::normal);
    EXPECT_EQ(driverNotePriorityFromString(QStringLiteral(" low")), DriverNotePriority::normal);
    EXPECT_EQ(driverNotePriorityFromString(std::nullopt), DriverNotePriority::normal);
    EXPECT_EQ(driverNoteStatusFromString(QStringLiteral("in_progress")),
              DriverNoteStatus::inProgress);
    EXPECT_EQ(driverNoteStatusFromString(QStringLiteral("in-progress")), DriverNoteStatus::open);
    EXPECT_EQ(driverNoteHistoryEventTypeFromString(QStringLiteral("attachment_added")),
              DriverNoteHistoryEventType::attachmentAdded);
    // "created" is a real match, while the empty text and "deleted" reach the same value as the
    // fallback. The text is streamed so that a failure shows which one it was.
    for (const char *other : {"created", "", "deleted"})
        EXPECT_EQ(driverNoteHistoryEventTypeFromString(QString::fromLatin1(other)),
                  DriverNoteHistoryEventType::created)
            << other;
    // The name function gives the camel-case name, not the underscored form used on the wire.
    EXPECT_EQ(driverNoteHistoryEventTypeName(DriverNoteHistoryEventType::followUpUpdated),
              "followUpUpdated");
}

// The type name is searched for the word regardless of case and position. A note without a type
// name is not a commendation.
TEST(DriverNote, ACommendationIsNamedSoAnywhereInItsTypeName)
{
    DriverNote note;
    EXPECT_FALSE(note.isCommendation());
    note.typeName = QStringLiteral("Customer COMMENDATION (written)");
    EXPECT_TRUE(note.isCommendation());
    note.typeName = QStringLiteral("Warning");
    EXPECT_FALSE(note.isCommendation());
}

// The day is judged on the company's clock, not in UTC. London is an hour ahead in July, so the
// 14th ends at 23:00 UTC: 22:59 is still in time and 23:00 is overdue. Tokyo is nine hours ahead,
// so its 14th runs from 15:00 UTC on the 13th to 15:00 UTC on the 14th.
TEST(DriverNoteFollowUpEntry, IsOverdueOnlyFromTheCompanyDayAfterItsDate)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const CompanyClock tokyo = CompanyClock::forTimezone(QStringLiteral("Asia/Tokyo"));
    const DriverNoteFollowUpEntry entry = followUpOn(2026, 7, 14);
    const struct
    {
        const char *name;
        // A reference, so the two clocks above have to outlive the table.
        const CompanyClock &clock;
        platform::DateTime now;
        bool overdue;
    } cases[] = {
        // 00:30 in London on the 14th in summer is still the 13th in UTC.
        {"London summer, just after midnight", london, platform::DateTime::utc(2026, 7, 13, 23, 30),
         false},
        {"London, late on the day", london, platform::DateTime::utc(2026, 7, 14, 22, 59), false},
        {"London, the next day", london, platform::DateTime::utc(2026, 7, 14, 23, 0), true},
        {"Tokyo, morning of the day", tokyo, platform::DateTime::utc(2026, 7, 13, 22), false},
        {"Tokyo, the next morning", tokyo, platform::DateTime::utc(2026, 7, 14, 15), true},
        {"London, the day before", london, platform::DateTime::utc(2026, 7, 12, 12), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(entry.isOverdue(c.now, c.clock), c.overdue);
    }
}

// Unlike isOverdue this takes no clock and converts nothing: only year, month and day as carried
// by the value count. One minute past midnight UTC on the 14th therefore matches, even on a
// machine whose local date is still the 13th at that moment.
TEST(DriverNoteFollowUpEntry, IsTodayComparesTheDaysTheValuesCarry)
{
    const DriverNoteFollowUpEntry entry = followUpOn(2026, 7, 14);
    EXPECT_TRUE(entry.isToday(platform::DateTime::local(2026, 7, 14, 23, 59)));
    EXPECT_FALSE(entry.isToday(platform::DateTime::local(2026, 7, 15)));
    EXPECT_TRUE(entry.isToday(platform::DateTime::utc(2026, 7, 14, 0, 1)));
}

TEST(DriverNoteRows, ANoteWithOnlyItsRequiredKeysReadsTheDefaults)
{
    const DriverNote note = SupabaseRowMappers::driverNoteFromRow(noteRow());
    EXPECT_EQ(note.body, "");
    EXPECT_EQ(note.priority, DriverNotePriority::normal);
    EXPECT_EQ(note.status, DriverNoteStatus::open);
    EXPECT_FALSE(note.meetingDate || note.meetingTime || note.followUpDate || note.reviewDate);
    EXPECT_TRUE(note.meetingAttendees.isEmpty());
    // A missing flag reads as confidential; a row has to say false explicitly to open a note up.
    EXPECT_TRUE(note.confidential);
    EXPECT_FALSE(note.requiresFollowUp);
    EXPECT_FALSE(note.hasAttachment);
    EXPECT_FALSE(note.typeName || note.categoryName || note.driverName);

    // These values are odd but tolerated. The number 930 becomes the text "930", attendees that
    // are not text are written out (3 as "3", null as "null"), a null confidential counts as
    // missing, and an unreadable archived_at reads as no time at all.
    Json loose = with(noteRow(), "meeting_time", 930);
    loose["meeting_attendees"] = Json::array({"a", 3, nullptr});
    loose["confidential"] = nullptr;
    loose["follow_up_date"] = "2026-12-20";
    loose["archived_at"] = "not a time";
    // The note does not keep this rating, but its kind is still checked; as a number it passes,
    // while the next test shows a text failing.
    loose["overall_rating"] = 4.0;
    const DriverNote read = SupabaseRowMappers::driverNoteFromRow(loose);
    EXPECT_EQ(read.meetingTime, "930");
    EXPECT_EQ(read.meetingAttendees, (QStringList{"a", "3", "null"}));
    EXPECT_TRUE(read.confidential);
    // A text with a date only is read as local midnight, not as midnight UTC.
    EXPECT_EQ(read.followUpDate, platform::DateTime::local(2026, 12, 20));
    EXPECT_FALSE(read.archivedAt.has_value());
}

// Being present with the wrong kind is treated differently from being absent or null: "false" as
// text is not converted, and an unreadable meeting date throws although an unreadable archived_at
// above does not. Columns that the note drops are checked too, so a backend change in them can
// still break the read.
TEST(DriverNoteRows, PresentValuesOfTheWrongKindFailTheRead)
{
    const struct
    {
        const char *name;
        Json row;
    } cases[] = {
        {"confidential as text", with(noteRow(), "confidential", "false")},
        {"rating as text, though not kept", with(noteRow(), "overall_rating", "4")},
        {"category key as a number, though not kept", with(noteRow(), "category_key", 7)},
        {"attendees as text", with(noteRow(), "meeting_attendees", "a, b")},
        {"meeting date that is no date", with(noteRow(), "meeting_date", "soon")},
        {"no title", without(noteRow(), "title")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(SupabaseRowMappers::driverNoteFromRow(c.row), platform::Error);
    }
}

TEST(DriverNoteRows, DetailSkipsNonObjectAttachmentsAndEmptyScores)
{
    const Json attachment{{"id", "a1"},
                          {"company_id", "c1"},
                          {"note_id", "n1"},
                          {"storage_path", "c1/n1/a.pdf"},
                          {"original_filename", "a.pdf"},
                          {"mime_type", "application/pdf"},
                          {"file_size_bytes", 10},
                          {"uploaded_by", "u1"},
                          {"uploaded_at", "2026-12-01T08:00:00Z"}};
    // The list holds one proper attachment and a bare text, and the text is skipped without an
    // error. The attachment has no is-current key and reads as current. An empty score object
    // means that there are no scores, not scores without values.
    const DriverNoteDetail detail = SupabaseRowMappers::driverNoteDetailFromRow(
        Json{{"note", noteRow()},
             {"attachments", Json::array({attachment, "x"})},
             {"review_scores", Json::object()}});
    ASSERT_EQ(detail.attachments.size(), 1);
    EXPECT_TRUE(detail.attachments[0].isCurrent);
    EXPECT_FALSE(detail.reviewScores.has_value());

    // Leaves the attachments key out altogether, which is allowed. The conduct score of 4.9 is cut
    // to 4, not rounded to 5, and a score that is not given stays empty instead of becoming 0.
    const DriverNoteDetail scored = SupabaseRowMappers::driverNoteDetailFromRow(
        Json{{"note", noteRow()},
             {"review_scores",
              Json{{"id", "s1"},
                   {"company_id", "c1"},
                   {"note_id", "n1"},
                   {"conduct", 4.9},
                   {"created_at", "2026-12-01T08:00:00Z"},
                   {"updated_at", "2026-12-01T08:00:00Z"}}}});
    ASSERT_TRUE(scored.reviewScores.has_value());
    EXPECT_EQ(scored.reviewScores->conduct, 4);
    EXPECT_FALSE(scored.reviewScores->attendance.has_value());
    // The note itself must be an object; here its id stands in its place and the whole read fails.
    EXPECT_THROW(SupabaseRowMappers::driverNoteDetailFromRow(Json{{"note", "n1"}}),
                 platform::Error);
}

TEST(DriverNoteRows, CategoriesAndTypesFallBackToTheNeutralColour)
{
    // Has neither a colour nor the active and built-in flags, so those come out as defaults. The
    // display order 2.9 is cut to 2. The same row is used again for the type, which fails because
    // it carries category_key but no type_key.
    const Json row{{"id", "k1"},
                   {"company_id", "c1"},
                   {"category_key", "conduct"},
                   {"name", "Conduct"},
                   {"display_order", 2.9},
                   {"created_at", "2026-12-01T08:00:00Z"},
                   {"updated_at", "2026-12-01T08:00:00Z"}};
    const DriverNoteCategory category = SupabaseRowMappers::driverNoteCategoryFromRow(row);
    EXPECT_EQ(category.colourHex, "#64748B");
    EXPECT_EQ(category.displayOrder, 2);
    EXPECT_TRUE(category.active);
    EXPECT_FALSE(category.isBuiltin);
    EXPECT_THROW(SupabaseRowMappers::driverNoteTypeFromRow(row), platform::Error)
        << "a type needs its type_key";
}

TEST(DriverNoteRows, DashboardCountsDefaultToZeroAndKeepTheCategoryOrder)
{
    const DriverNotesDashboardSummary empty
        = SupabaseRowMappers::driverNotesDashboardFromJson(Json::object());
    // Adding up the nine counters lets one comparison check that an empty answer leaves them at
    // zero.
    EXPECT_EQ(empty.open + empty.inProgress + empty.completed + empty.archived
                  + empty.requiresFollowUp + empty.meetingsUpcoming + empty.reviewsUpcoming
                  + empty.warnings + empty.commendations,
              0);
    EXPECT_TRUE(empty.byCategory.isEmpty());

    // The categories are neither in alphabetical order nor ordered by count (2, 1, 5), so the
    // result can only match if the order of the answer is kept. The fractional 1.7 is cut to 1.
    const DriverNotesDashboardSummary summary = SupabaseRowMappers::driverNotesDashboardFromJson(
        Json{{"open", 3},
             {"warnings", 1.7},
             {"by_category", Json{{"Safety", 2}, {"Conduct", 1}, {"Attendance", 5}}}});
    EXPECT_EQ(summary.open, 3);
    EXPECT_EQ(summary.warnings, 1);
    EXPECT_EQ(summary.byCategory,
              (QList<std::pair<QString, int>>{{"Safety", 2}, {"Conduct", 1}, {"Attendance", 5}}));

    // A list in place of the category object is tolerated and gives no categories, whereas a count
    // sent as text, as below, makes the read throw.
    EXPECT_TRUE(
        SupabaseRowMappers::driverNotesDashboardFromJson(Json{{"by_category", Json::array({1, 2})}})
            .byCategory.isEmpty());
    EXPECT_THROW(SupabaseRowMappers::driverNotesDashboardFromJson(
                     Json{{"by_priority", Json{{"high", "2"}}}}),
                 platform::Error);
}

} // namespace
