/*
 * Runs the driver note repository against a scripted backend and checks both directions of the
 * traffic. A test registers a reply with answer or refuse, runs the repository's task to its end
 * with awaitTask, then reads the sent parameters back through sentOnceTo or nothingSent. Requests
 * are mostly compared as dumped text, so the order of the keys is checked along with their values.
 * The request log lasts for the whole test, which matters where one function is called twice. The
 * later tests cover the role guard on writes and the different treatment of failing writes and
 * reads.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "documents/driver_note_repository.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace driver_note_repository_test {

namespace {

using testsupport::awaitTask;

Json noteAnswer()
{
    // The priority is deliberately not the one a row without the key would get (normal), so the
    // listing test can tell that it was read from the answer.
    return Json{{"id", "n1"},
                {"company_id", testsupport::kCompany},
                {"driver_id", "u2"},
                {"note_type_id", "t1"},
                {"title", "Yard speed"},
                {"priority", "urgent"},
                {"created_by", "u1"},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}};
}

class DriverNoteRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    // Made anew for each test, because the framework builds a fresh fixture object per test. It is
    // initialised after the base fixture's constructor has run and before SetUp.
    std::unique_ptr<DriverNoteRepository> notes = RepositoryFactory::driverNotes();
};

TEST_F(DriverNoteRepositoryTest, ListingNotesSendsEveryFilterKeyNullWhenUnset)
{
    answer(QStringLiteral("list_driver_notes"), Json::array({noteAnswer()}));
    const QList<DriverNote> listed = awaitTask(notes->listNotes());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].priority, DriverNotePriority::urgent);
    // Json keeps keys in insertion order here, so this object has to be filled in the order the
    // repository sends them, with the company id last. Unset filters must be present as explicit
    // nulls; leaving a key out would change the dumped text and fail the comparison.
    Json allNull = Json::object();
    for (const char *key : {"p_driver_id", "p_type_id", "p_category_id", "p_status", "p_priority",
                            "p_follow_up_from", "p_follow_up_to", "p_meeting_from", "p_meeting_to",
                            "p_created_by", "p_depot_id", "p_search", "p_requires_follow_up"})
        allNull[key] = nullptr;
    allNull["p_company_id"] = testsupport::kCompany;
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_driver_notes")).dump(), allNull.dump());

    // The first listing is still in the log, and sentOnceTo deals with a single call per function,
    // so the log is emptied before the same function is called again. No new answer is registered
    // for the second call.
    backend().clearRequestLog();
    awaitTask(notes->listNotes(QStringLiteral("u2"), QStringLiteral("k1"),
                               DriverNoteStatus::inProgress, QStringLiteral("speed")));
    // Assigning to a key that already exists replaces its value but keeps its position, so the
    // copy still has the expected order and only the four given filters differ from null.
    Json filtered = allNull;
    filtered["p_driver_id"] = "u2";
    filtered["p_category_id"] = "k1";
    filtered["p_status"] = "in_progress";
    filtered["p_search"] = "speed";
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_driver_notes")).dump(), filtered.dump());
}

// The call passes no confidential flag, yet the request carries p_confidential as true. The
// trailing true of the call is the follow-up flag. A new note is marked by a null p_id, not by a
// missing key.
TEST_F(DriverNoteRepositoryTest, ANewNoteIsAlwaysConfidentialAndSendsNoId)
{
    answer(QStringLiteral("upsert_driver_note"), noteAnswer());
    const DriverNote note = awaitTask(notes->upsertNote(
        QStringLiteral("u2"), QStringLiteral("t1"), std::nullopt, QStringLiteral("Yard speed"),
        QString(), DriverNotePriority::urgent, true));
    EXPECT_EQ(note.id, "n1");
    const Json sent = sentOnceTo(QStringLiteral("upsert_driver_note"));
    // Pins the insertion order by itself: with sorted keys the first one would be p_body.
    EXPECT_EQ(sent.begin().key(), "p_id");
    // The empty body goes out as an empty text while the missing category goes out as null. The
    // meeting, follow-up and review parameters, which this call does not give, are still sent as
    // nulls.
    EXPECT_EQ(sent.dump(),
              (Json{{"p_id", nullptr},
                    {"p_driver_id", "u2"},
                    {"p_note_type_id", "t1"},
                    {"p_category_id", nullptr},
                    {"p_title", "Yard speed"},
                    {"p_body", ""},
                    {"p_priority", "urgent"},
                    {"p_status", nullptr},
                    {"p_meeting_date", nullptr},
                    {"p_meeting_time", nullptr},
                    {"p_meeting_location", nullptr},
                    {"p_meeting_attendees", nullptr},
                    {"p_meeting_outcome", nullptr},
                    {"p_meeting_next_action", nullptr},
                    {"p_follow_up_date", nullptr},
                    {"p_review_date", nullptr},
                    {"p_confidential", true},
                    {"p_requires_follow_up", true},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
}

TEST_F(DriverNoteRepositoryTest, NewCategoriesAndTypesGoOutWithTheirFixedLook)
{
    // One row does for both answers because it carries category_key as well as type_key; a type
    // row without its type_key cannot be read.
    const Json entry{{"id", "k1"},
                     {"company_id", testsupport::kCompany},
                     {"category_key", "conduct"},
                     {"type_key", "conduct"},
                     {"name", "Conduct"},
                     {"created_at", "2026-12-01T08:00:00Z"},
                     {"updated_at", "2026-12-01T08:00:00Z"}};
    answer(QStringLiteral("upsert_driver_note_category"), entry);
    answer(QStringLiteral("upsert_driver_note_type"), entry);
    awaitTask(notes->upsertCategory(QStringLiteral("Conduct")));
    awaitTask(notes->upsertNoteType(QStringLiteral("Conduct")));
    // The caller gives only a name. The colour, the active flag and the display order of 0 are
    // filled in below the call, and the icon is the one value that differs: "folder" for a
    // category, "note" for a type.
    const auto expected = [](const char *icon) {
        return Json{{"p_id", nullptr},          {"p_name", "Conduct"},
                    {"p_description", nullptr}, {"p_colour_hex", "#64748B"},
                    {"p_icon_key", icon},       {"p_active", true},
                    {"p_display_order", 0},     {"p_company_id", testsupport::kCompany}}
            .dump();
    };
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_driver_note_category")).dump(), expected("folder"));
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_driver_note_type")).dump(), expected("note"));
}

// Each write is wrapped in a callable taking the repository, so one loop can put the same
// expectation to operations with different parameters. A new write operation needs its own row
// here to be covered.
TEST_F(DriverNoteRepositoryTest, WritesAreRefusedToADriverBeforeAnythingIsSent)
{
    using Operation = std::function<void(DriverNoteRepository &)>;
    const struct
    {
        const char *name;
        Operation run;
    } writes[] = {
        {"new note",
         [](DriverNoteRepository &r) {
             awaitTask(r.upsertNote(QStringLiteral("u2"), QStringLiteral("t1"), std::nullopt,
                                    QStringLiteral("x"), QStringLiteral("y"),
                                    DriverNotePriority::normal, false));
         }},
        {"complete",
         [](DriverNoteRepository &r) { awaitTask(r.completeNote(QStringLiteral("n1"))); }},
        {"restore",
         [](DriverNoteRepository &r) { awaitTask(r.restoreNote(QStringLiteral("n1"))); }},
        {"archive",
         [](DriverNoteRepository &r) { awaitTask(r.archiveNote(QStringLiteral("n1"))); }},
        {"category",
         [](DriverNoteRepository &r) { awaitTask(r.upsertCategory(QStringLiteral("x"))); }},
        {"type", [](DriverNoteRepository &r) { awaitTask(r.upsertNoteType(QStringLiteral("x"))); }},
    };
    // The other tests write under the session the fixture starts with; from here on the session is
    // a driver's, which also applies to the read at the end.
    signInAs(UserRole::driver, amy);
    for (const auto &c : writes) {
        SCOPED_TRACE(c.name);
        testsupport::expectStateError([&] { c.run(*notes); },
                                      "Office access is required for this operation.");
    }
    // Checked once after the loop, so it covers all six writes. It has to stand before the listing
    // below, which does send a request.
    EXPECT_TRUE(nothingSent());

    answer(QStringLiteral("list_driver_notes"), Json::array());
    EXPECT_TRUE(awaitTask(notes->listNotes()).isEmpty()) << "reads have no role guard";
}

// The same refusal is used on both sides: a write turns it into a state error with a readable
// message, while a read lets the RestError through. Callers of reads must therefore handle the raw
// error types.
TEST_F(DriverNoteRepositoryTest, WriteFailuresAreMappedWhileReadFailuresPassOnRaw)
{
    refuse(QStringLiteral("archive_driver_note"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    testsupport::expectStateError([&] { awaitTask(notes->archiveNote(QStringLiteral("n1"))); },
                                  "You do not have permission for this action.");
    // The backend accepts this write but replies with a list where a single note is expected. An
    // unreadable reply to a write ends in the general save message.
    answer(QStringLiteral("complete_driver_note"), Json::array());
    testsupport::expectStateError([&] { awaitTask(notes->completeNote(QStringLiteral("n1"))); },
                                  "Unable to save. Check the details and try again.");

    // The opposite mismatch on a read, an object where a list is expected, surfaces as the
    // TypeError itself.
    answer(QStringLiteral("list_driver_note_history"), Json::object());
    EXPECT_THROW(awaitTask(notes->listHistory(QStringLiteral("n1"))), platform::TypeError);
    refuse(QStringLiteral("list_driver_note_categories"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    EXPECT_THROW(awaitTask(notes->listCategories(false)), platform::RestError);
}

TEST_F(DriverNoteRepositoryTest, FollowUpBoundsGoAsTheDaysTheyCarry)
{
    answer(QStringLiteral("list_driver_note_follow_up_calendar"), Json::array());
    // Late evening is chosen because converting to UTC can change the day: on a machine five hours
    // behind UTC, 23:30 on 1 March is 04:30 on 2 March. A bound must be sent as the date it
    // carries, without conversion.
    const platform::DateTime lateEvening = platform::DateTime::local(2024, 3, 1, 23, 30);
    awaitTask(notes->listFollowUpCalendar(std::nullopt, lateEvening, lateEvening.toUtc()));
    const Json sent = sentOnceTo(QStringLiteral("list_driver_note_follow_up_calendar"));
    EXPECT_EQ(sent["p_from"], "2024-03-01");
    // The expected day is taken from the UTC value's own text, since the day it falls on depends
    // on the zone of the machine running the test.
    EXPECT_EQ(sent["p_to"], Json(lateEvening.toUtc().toIso8601String().left(10)));
    EXPECT_EQ(sent["p_category_id"], nullptr);
}

} // namespace

} // namespace driver_note_repository_test
