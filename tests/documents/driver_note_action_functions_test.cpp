/*
 * Runs the driver note service against the test backend and checks what its actions return and
 * leave behind: dashboard counts, status moves with their history, new notes, the follow-up
 * calendar, and custom categories and types. The fixture seeds one small workplace, the tests call
 * the service, and awaitTask turns each asynchronous result into a plain value or an exception.
 * Two tests also call backend functions directly, to send a colour value or to act as a driver.
 * The seeded dates are relative to today, so the counts of upcoming events hold on whatever day
 * the tests run.
 */
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "documents/driver_note_service.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_client.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace driver_note_action_functions_test {

using testsupport::awaitTask;
using testsupport::kCompany;

// Fixed ids let the seeded rows refer to each other and let the tests name a certain note, type or
// category without looking it up first.
const QString kWarning = QStringLiteral("7f100000-0000-4000-8000-000000000001");
const QString kCommendation = QStringLiteral("7f100000-0000-4000-8000-000000000002");
const QString kConduct = QStringLiteral("7f200000-0000-4000-8000-000000000001");
const QString kWelfare = QStringLiteral("7f200000-0000-4000-8000-000000000002");
const QString kLate = QStringLiteral("7f300000-0000-4000-8000-000000000001");
const QString kThanks = QStringLiteral("7f300000-0000-4000-8000-000000000002");
const QString kOld = QStringLiteral("7f300000-0000-4000-8000-000000000003");

// A warning about Amy with an overdue follow-up and a meeting next week, a commendation for Ben
// with a review, and an archived note; dates are laid around the real today.
class DriverNoteActionFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    // Gives the UTC date that many days from today as ISO text, with negative offsets in the past.
    // On 10 June 2026, day(-3) is "2026-06-07". Using UTC keeps the result independent of the
    // machine's zone.
    static QString day(int offset)
    {
        return QDateTime::currentDateTimeUtc().date().addDays(offset).toString(Qt::ISODate);
    }

    // The tests rely on these rows without calling this function themselves. Changing a date,
    // status or category here changes the expected counts in several tests below.
    void seedWorkplace() override
    {
        seed(QStringLiteral("driver_note_types"),
             Json::array({Json{{"id", kWarning},
                               {"company_id", kCompany},
                               {"type_key", "warning"},
                               {"name", "Warning"}},
                          Json{{"id", kCommendation},
                               {"company_id", kCompany},
                               {"type_key", "commendation"},
                               {"name", "Commendation"}}}));
        // Welfare is seeded first but has the higher display order, so a list that merely kept
        // insertion order would fail the dashboard test.
        seed(QStringLiteral("driver_note_categories"),
             Json::array({Json{{"id", kWelfare},
                               {"company_id", kCompany},
                               {"category_key", "welfare"},
                               {"name", "Welfare"},
                               {"display_order", 2}},
                          Json{{"id", kConduct},
                               {"company_id", kCompany},
                               {"category_key", "conduct"},
                               {"name", "Conduct"},
                               {"display_order", 1}}}));
        // The first note has no status and is expected to count as open. The archived one has a
        // meeting in two days, well within the upcoming range, so it would show up in the meeting
        // count and the calendar if archived notes were not left out.
        seed(QStringLiteral("driver_notes"),
             Json::array({Json{{"id", kLate},
                               {"company_id", kCompany},
                               {"driver_id", amy},
                               {"note_type_id", kWarning},
                               {"category_id", kConduct},
                               {"title", "Late twice"},
                               {"requires_follow_up", true},
                               {"follow_up_date", day(-3).toStdString()},
                               {"meeting_date", day(5).toStdString()},
                               {"created_by", office}},
                          Json{{"id", kThanks},
                               {"company_id", kCompany},
                               {"driver_id", ben},
                               {"note_type_id", kCommendation},
                               {"category_id", kWelfare},
                               {"title", "Helped a customer"},
                               {"status", "in_progress"},
                               // A follow-up date without the flag is no follow-up.
                               {"follow_up_date", day(1).toStdString()},
                               {"review_date", day(0).toStdString()},
                               {"created_by", office}},
                          Json{{"id", kOld},
                               {"company_id", kCompany},
                               {"driver_id", amy},
                               {"note_type_id", kWarning},
                               {"title", "Old warning"},
                               {"status", "archived"},
                               {"archived_at", "2026-01-01T00:00:00Z"},
                               {"meeting_date", day(2).toStdString()},
                               {"created_by", office}}}));
    }

    // GoogleTest builds a new fixture object for each test, so no service object is shared between
    // them.
    DriverNoteService notes;
};

// Without a category the summary covers the whole workplace. The archived note adds to the
// archived count and to nothing else, which is why warnings is 1 although two warning notes are
// seeded.
TEST_F(DriverNoteActionFunctionsTest, TheDashboardCountsLiveNotesAndArchivedApart)
{
    const DriverNotesDashboardSummary summary = awaitTask(notes.getDashboardSummary(std::nullopt));
    EXPECT_EQ(summary.open, 1);
    EXPECT_EQ(summary.inProgress, 1);
    EXPECT_EQ(summary.archived, 1);
    // Only the note with the flag counts. The commendation has a follow-up date but no flag, and
    // would otherwise make this 2.
    EXPECT_EQ(summary.requiresFollowUp, 1);
    EXPECT_EQ(summary.meetingsUpcoming, 1);
    // The review is dated today, so the current day still counts as upcoming.
    EXPECT_EQ(summary.reviewsUpcoming, 1);
    EXPECT_EQ(summary.warnings, 1);
    EXPECT_EQ(summary.commendations, 1);
    // An assertion that stops the test, because the indexing below must not run on a shorter list.
    ASSERT_EQ(summary.byCategory.size(), 2);
    // In the categories' display order.
    EXPECT_EQ(summary.byCategory[0], std::pair(QStringLiteral("Conduct"), 1));
    EXPECT_EQ(summary.byCategory[1], std::pair(QStringLiteral("Welfare"), 1));
    // Narrowed to Welfare, only the commendation note remains. It is in progress, so the open
    // count drops to 0.
    const DriverNotesDashboardSummary welfare = awaitTask(notes.getDashboardSummary(kWelfare));
    EXPECT_EQ(welfare.open, 0);
    EXPECT_EQ(welfare.inProgress, 1);
}

// Takes one note through archive, restore and complete, in that order. Each step needs the state
// left by the one before, so the calls cannot be reordered.
TEST_F(DriverNoteActionFunctionsTest, StatusMovesAreRecordedInTheHistory)
{
    EXPECT_EQ(awaitTask(notes.archiveNote(kLate)).status, DriverNoteStatus::archived);
    // A note that is already archived cannot be archived again. The refused call leaves no trace:
    // the history below holds one archived event, not two.
    EXPECT_THROW(awaitTask(notes.archiveNote(kLate)), platform::StateError);
    const DriverNote restored = awaitTask(notes.restoreNote(kLate));
    EXPECT_EQ(restored.status, DriverNoteStatus::open);
    // Restoring has to clear the archive time as well as the status, or the note would be open and
    // still carry an archive date.
    EXPECT_FALSE(restored.archivedAt.has_value());
    EXPECT_EQ(awaitTask(notes.completeNote(kLate)).status, DriverNoteStatus::completed);
    QStringList events;
    for (const DriverNoteHistoryEntry &entry : awaitTask(notes.listHistory(kLate))) {
        events.append(driverNoteHistoryEventTypeName(entry.eventType));
        EXPECT_EQ(entry.actorName, QStringLiteral("Olive Office"));
    }
    // The history is expected oldest first, with one entry for each move that succeeded.
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("archived"), QStringLiteral("restored"),
                           QStringLiteral("completed")}));
}

TEST_F(DriverNoteActionFunctionsTest, ANoteIsWrittenForADriverOfTheWorkplaceWithATitle)
{
    // The title and type are valid here, so the unknown driver id is the only ground for refusal.
    EXPECT_THROW(
        awaitTask(notes.upsertNote(QString(), std::nullopt, QStringLiteral("nobody"), kWarning,
                                   DriverNotePriority::high, false, QStringLiteral("Late"))),
        platform::StateError);
    // A title of nothing but spaces counts as no title, even for a real driver.
    EXPECT_THROW(awaitTask(notes.upsertNote(QString(), std::nullopt, amy, kWarning,
                                            DriverNotePriority::high, false, QStringLiteral("  "))),
                 platform::StateError);
    // No note id is passed, so this creates a note. The returned value already carries the type
    // and category names beside the ids that were sent.
    const DriverNote note
        = awaitTask(notes.upsertNote(QStringLiteral("Body"), kConduct, amy, kWarning,
                                     DriverNotePriority::high, true, QStringLiteral("Yard speed")));
    EXPECT_EQ(note.status, DriverNoteStatus::open);
    EXPECT_EQ(note.typeName, QStringLiteral("Warning"));
    EXPECT_EQ(note.categoryName, QStringLiteral("Conduct"));
    EXPECT_TRUE(note.requiresFollowUp);
    EXPECT_EQ(note.createdBy, office);
    // Reads the note back by its new id, to show that it was stored and not just echoed in the
    // reply.
    const DriverNoteDetail detail = awaitTask(notes.getNote(note.id));
    EXPECT_EQ(detail.note.title, QStringLiteral("Yard speed"));
    EXPECT_TRUE(detail.attachments.isEmpty());
    // A note without a review has no scores at all, as opposed to scores of zero.
    EXPECT_FALSE(detail.reviewScores.has_value());
    // Creating a note writes the first history entry itself.
    ASSERT_EQ(awaitTask(notes.listHistory(note.id)).size(), 1);
}

// One note can give several entries, one for each kind of date, and they are ordered by date
// across notes: the follow-up three days ago, the review today, the meeting in five days. The
// commendation's unflagged follow-up and the archived note's meeting fall inside the window but
// are left out.
TEST_F(DriverNoteActionFunctionsTest, TheCalendarListsDatesInTheWindowOfLiveNotes)
{
    const platform::DateTime now = platform::DateTime::nowUtc();
    const QList<DriverNoteFollowUpEntry> entries
        = awaitTask(notes.listFollowUpCalendar(std::nullopt, now.addDays(-30), now.addDays(90)));
    QStringList seen;
    // Title and kind are joined, so a single list comparison checks the order, the note and the
    // type of event together.
    for (const DriverNoteFollowUpEntry &entry : entries)
        seen.append(entry.title + QLatin1Char('/') + entry.eventKind);
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("Late twice/follow_up"),
                           QStringLiteral("Helped a customer/review"),
                           QStringLiteral("Late twice/meeting")}));
    // Narrowed to a day either side of now, the window keeps only today's review.
    EXPECT_TRUE(
        awaitTask(notes.listFollowUpCalendar(std::nullopt, now.addDays(-1), now.addDays(1))).size()
        == 1);
    const QList<DriverNoteFollowUpEntry> welfare
        = awaitTask(notes.listFollowUpCalendar(kWelfare, now.addDays(-30), now.addDays(90)));
    // Stops the test on an empty list, since front() below needs at least one entry.
    ASSERT_EQ(welfare.size(), 1);
    EXPECT_EQ(welfare.front().categoryName, QStringLiteral("Welfare"));
}

TEST_F(DriverNoteActionFunctionsTest, CategoriesAndTypesAreAddedCustomInTheNeutralColour)
{
    // The seeded category already holds the key "welfare", so the new one of the same name gets
    // "welfare_2" and does not replace it.
    const DriverNoteCategory category = awaitTask(notes.upsertCategory(QStringLiteral("Welfare")));
    EXPECT_EQ(category.categoryKey, QStringLiteral("welfare_2"));
    EXPECT_EQ(category.colourHex, QStringLiteral("#64748B"));
    EXPECT_FALSE(category.isBuiltin);
    const DriverNoteType type = awaitTask(notes.upsertNoteType(QStringLiteral("Coaching call")));
    // The key comes from the name, in lower case and with the space turned into an underscore.
    EXPECT_EQ(type.typeKey, QStringLiteral("coaching_call"));
    // The two seeded types plus the one just added.
    EXPECT_EQ(awaitTask(notes.listNoteTypes(true)).size(), 3);
    // Sent straight to the backend function because the service call above passes only a name. A
    // colour word, unlike the hash form returned above, is refused.
    EXPECT_THROW(awaitTask(SupabaseClientProvider::client().rpc(
                     QStringLiteral("upsert_driver_note_category"),
                     Json{{"p_name", "Odd"}, {"p_colour_hex", "red"}})),
                 platform::RestError);
}

// Being the subject of a note gives a driver no access to it: the note asked for here is about the
// same driver who signs in.
TEST_F(DriverNoteActionFunctionsTest, DriversReachNoneOfTheNotesFunctions)
{
    signInAs(UserRole::driver, amy);
    for (const char *function :
         {"get_driver_notes_dashboard", "get_driver_note", "list_driver_note_history",
          "upsert_driver_note", "complete_driver_note", "list_driver_note_follow_up_calendar",
          "list_driver_note_types", "upsert_driver_note_type"}) {
        SCOPED_TRACE(function);
        // All functions get the same set of parameters, which covers the note, name and driver
        // values that different ones among them work with.
        EXPECT_THROW(awaitTask(SupabaseClientProvider::client().rpc(
                         QString::fromLatin1(function),
                         Json{{"p_note_id", kLate}, {"p_name", "X"}, {"p_driver_id", amy}})),
                     platform::RestError);
    }
}

} // namespace driver_note_action_functions_test
