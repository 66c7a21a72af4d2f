/*
 * Checks how driver notes are read back: the driver's timeline, the office's filtered list, the
 * categories, and who may ask for them. The fixture seeds two workplaces with notes of known dates
 * and states, and the tests compare the titles that come back, order included. Ordinary reads go
 * through the service, while parameters or error codes that need exact control go through direct
 * backend calls. Most tests depend on the seeded rows, so a note added to the seed can change
 * several expected lists at once.
 */
#include <QStringList>
#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "documents/driver_note_service.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/supabase/supabase_client.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace driver_note_local_functions_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

// A second workplace, there to show that its note about the same driver stays out of the results.
const QString kOtherCompany = QStringLiteral("5c1d2e3f-4a5b-4c6d-8e7f-0a1b2c3d4e5f");
const QString kWarning = QStringLiteral("7a000000-0000-4000-8000-000000000001");
const QString kCommendation = QStringLiteral("7a000000-0000-4000-8000-000000000002");
const QString kConduct = QStringLiteral("7b000000-0000-4000-8000-000000000001");
const QString kTimekeeping = QStringLiteral("7b000000-0000-4000-8000-000000000002");
const QString kRetired = QStringLiteral("7b000000-0000-4000-8000-000000000003");

// Keeps the order of the notes, so comparing titles also checks the sorting.
QStringList noteTitles(const QList<DriverNote> &notes)
{
    QStringList titles;
    for (const DriverNote &note : notes)
        titles.append(note.title);
    return titles;
}

// A workplace with two note types, three categories (one retired), and notes about Amy and
// Ben written on different days; another workplace holds a note about Amy too.
class DriverNoteLocalFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    // Rows are seeded out of their expected order on purpose: notes not by date and categories not
    // by display order. A result that only kept insertion order would then fail.
    void seedWorkplace() override
    {
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Tamar Haulage"}});
        // The commendation type's name differs from its key, so the timeline test can check the
        // displayed name and isCommendation() as separate things.
        seed(QStringLiteral("driver_note_types"),
             Json::array({{{"id", kWarning},
                           {"company_id", kCompany},
                           {"type_key", "warning"},
                           {"name", "Warning"}},
                          {{"id", kCommendation},
                           {"company_id", kCompany},
                           {"type_key", "commendation"},
                           {"name", "Driver Commendation"}}}));
        // Retired is inactive and has no display order. The category test expects it ahead of the
        // one with order 1.
        seed(QStringLiteral("driver_note_categories"),
             Json::array({{{"id", kTimekeeping},
                           {"company_id", kCompany},
                           {"category_key", "timekeeping"},
                           {"name", "Timekeeping"},
                           {"display_order", 2}},
                          {{"id", kConduct},
                           {"company_id", kCompany},
                           {"category_key", "conduct"},
                           {"name", "Conduct"},
                           {"display_order", 1}},
                          {{"id", kRetired},
                           {"company_id", kCompany},
                           {"category_key", "retired"},
                           {"name", "Retired"},
                           {"active", false}}}));
        addNote("Late twice", amy, kWarning, kTimekeeping, "2026-12-01T08:00:00Z");
        addNote("Helped a customer", amy, kCommendation, QString(), "2026-12-03T08:00:00Z");
        addNote("Yard speed", amy, kWarning, kConduct, "2026-12-02T08:00:00Z",
                Json{{"priority", "urgent"}});
        // Older than the other notes and archived, so it can only appear where archived notes are
        // asked for.
        addNote("Old warning", amy, kWarning, kConduct, "2026-11-01T08:00:00Z",
                Json{{"status", "archived"}, {"archived_at", "2026-11-20T08:00:00Z"}});
        addNote("Ben's review", ben, kWarning, kConduct, "2026-12-04T08:00:00Z",
                Json{{"status", "completed"}, {"body", "Spoke about the mirror."}});
        // Seeded directly because addNote ties each row to the main workplace. It concerns the
        // same driver as most notes above, so filtering by driver alone would let it through.
        seed(QStringLiteral("driver_notes"),
             Json{{"company_id", kOtherCompany},
                  {"driver_id", amy},
                  {"note_type_id", kWarning},
                  {"title", "Another workplace's note"},
                  {"created_by", office}});
    }

    // Adds one note to the main workplace. An empty category id is stored as JSON null, meaning no
    // category, and the creation time also serves as the update time unless extra says otherwise.
    void addNote(const char *title, const QString &driverId, const QString &typeId,
                 const QString &categoryId, const char *createdAt, Json extra = Json::object())
    {
        Json row{{"company_id", kCompany},
                 {"driver_id", driverId},
                 {"note_type_id", typeId},
                 {"category_id", categoryId.isEmpty() ? Json() : Json(categoryId)},
                 {"title", title},
                 {"created_by", office},
                 {"created_at", createdAt},
                 {"updated_at", createdAt}};
        // Keys in extra replace those already in the row and new ones are added, so a caller can
        // set a status or priority or override a default. This has to happen before the row is
        // seeded.
        row.update(extra);
        seed(QStringLiteral("driver_notes"), row);
    }

    DriverNoteService notes;
};

// The notes of 3, 2 and 1 December come back in that order. The archived note and the other
// workplace's note about the same driver are both absent.
TEST_F(DriverNoteLocalFunctionsTest, ADriversTimelineIsNewestFirstWithoutArchivedNotes)
{
    const QList<DriverNote> timeline = awaitTask(notes.listDriverTimeline(amy));
    EXPECT_EQ(noteTitles(timeline), (QStringList{"Helped a customer", "Yard speed", "Late twice"}));
    // Stops the test before the indexed checks below could read past the end.
    ASSERT_EQ(timeline.size(), 3);
    EXPECT_EQ(timeline[0].typeName, QStringLiteral("Driver Commendation"));
    EXPECT_TRUE(timeline[0].isCommendation());
    // The note seeded without a category reads back as an absent name, not as an empty string.
    EXPECT_EQ(timeline[0].categoryName, std::nullopt);
    EXPECT_EQ(timeline[1].categoryName, QStringLiteral("Conduct"));
    EXPECT_EQ(timeline[1].driverName, QStringLiteral("Amy Driver"));
    EXPECT_EQ(timeline[1].priority, DriverNotePriority::urgent);
}

// Calls the backend function directly so that the archive flag and the category can both be given.
// Two Conduct notes concern this driver, from 2 December and 1 November, and the archived one
// comes last because it is older, not because it is archived.
TEST_F(DriverNoteLocalFunctionsTest, TheTimelineCanIncludeArchivedNotesAndNarrowToACategory)
{
    const Json listed = awaitTask(SupabaseClientProvider::client().rpc(
        QStringLiteral("list_driver_note_timeline"),
        Json{{"p_driver_id", amy}, {"p_include_archived", true}, {"p_category_id", kConduct}}));
    QStringList titles;
    for (const Json &row : listed)
        titles.append(platform::json::stringAt(row, "title"));
    EXPECT_EQ(titles, (QStringList{"Yard speed", "Old warning"}));
}

// Filters combine, so each one given narrows the list further. Archived notes stay hidden unless
// that status is asked for by name. The search ignores letter case and looks beyond titles:
// "MIRROR" occurs only in a body, and "ben dri" is in neither title nor body but matches the
// driver's name.
TEST_F(DriverNoteLocalFunctionsTest, NotesAreFilteredByWhatTheOfficeAsksFor)
{
    const struct
    {
        const char *name;
        std::optional<QString> category;
        std::optional<QString> driver;
        std::optional<QString> search;
        std::optional<DriverNoteStatus> status;
        // In the expected order, newest first. An empty list means the search must find nothing,
        // which is an answer and not an error.
        QStringList titles;
    } cases[] = {
        {"no filter leaves archived notes out",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"Ben's review", "Helped a customer", "Yard speed", "Late twice"}},
        {"one driver",
         std::nullopt,
         amy,
         std::nullopt,
         std::nullopt,
         {"Helped a customer", "Yard speed", "Late twice"}},
        {"one category of one driver", kConduct, amy, std::nullopt, std::nullopt, {"Yard speed"}},
        {"archived notes by their status",
         std::nullopt,
         amy,
         std::nullopt,
         DriverNoteStatus::archived,
         {"Old warning"}},
        {"a status",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         DriverNoteStatus::completed,
         {"Ben's review"}},
        {"search in any letter case, the body included",
         std::nullopt,
         std::nullopt,
         QStringLiteral("MIRROR"),
         std::nullopt,
         {"Ben's review"}},
        {"search by the driver's name",
         std::nullopt,
         std::nullopt,
         QStringLiteral("ben dri"),
         std::nullopt,
         {"Ben's review"}},
        {"nothing matches",
         std::nullopt,
         std::nullopt,
         QStringLiteral("tachograph"),
         std::nullopt,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Category, driver and search have the same type, so swapping two of them would still
        // compile and just filter by the wrong field.
        EXPECT_EQ(noteTitles(awaitTask(notes.listNotes(c.category, c.driver, c.search, c.status))),
                  c.titles);
    }
}

// Inactive categories are left out by default and appear only when the argument is true.
TEST_F(DriverNoteLocalFunctionsTest, CategoriesComeInDisplayOrderWithRetiredOnesOnlyWhenAsked)
{
    QStringList names;
    for (const DriverNoteCategory &category : awaitTask(notes.listCategories()))
        names.append(category.name);
    EXPECT_EQ(names, (QStringList{"Conduct", "Timekeeping"}));

    // The list is reused, so without clearing it the two names from the first call would stay in
    // front of the second result.
    names.clear();
    for (const DriverNoteCategory &category : awaitTask(notes.listCategories(true)))
        names.append(category.name);
    EXPECT_EQ(names, (QStringList{"Retired", "Conduct", "Timekeeping"}));
}

// Each function is called three times with the same parameters: as the office, as the driver and
// signed out. Only who is asking changes, so a different outcome must come from the access rules.
TEST_F(DriverNoteLocalFunctionsTest, OnlyTheWorkplacesOfficeReadsItsNotes)
{
    // The null category means no narrowing, so the timeline call asks for everything about the
    // driver.
    const Json timelineParams{
        {"p_driver_id", amy}, {"p_include_archived", true}, {"p_category_id", nullptr}};
    const struct
    {
        const char *function;
        Json params;
    } functions[] = {
        {"list_driver_note_timeline", timelineParams},
        {"list_driver_notes", Json{{"p_driver_id", amy}}},
        {"list_driver_note_categories", Json{{"p_include_inactive", true}}},
    };
    // Turns a call into one comparable string: the error code if the backend refuses, or
    // "answered" if it replies. Other kinds of exception are not caught here and make the test
    // fail.
    const auto refusal = [](const char *function, const Json &params) -> QString {
        try {
            awaitTask(SupabaseClientProvider::client().rpc(QString::fromLatin1(function), params));
        } catch (const platform::RestError &error) {
            return error.code();
        }
        return QStringLiteral("answered");
    };
    for (const auto &f : functions) {
        SCOPED_TRACE(f.function);
        // Needed in each round, because the round before ends signed out.
        signInAs(UserRole::office, office);
        EXPECT_EQ(refusal(f.function, f.params), QStringLiteral("answered"));
        // The driver asks for notes about herself and is still refused. 42501 is PostgreSQL's code
        // for insufficient privilege.
        signInAs(UserRole::driver, amy);
        EXPECT_EQ(refusal(f.function, f.params), QStringLiteral("42501")) << "the driver";
        // Signing out first makes the last call an anonymous one. Any refusal will do there, so no
        // particular code is expected.
        awaitTask(SupabaseClientProvider::client().auth().signOut());
        EXPECT_NE(refusal(f.function, f.params), QStringLiteral("answered")) << "nobody";
    }
}

// Bad parameters have to give an error and not an empty list. The codes are PostgreSQL's own:
// 22P02 for text that does not fit the type, such as an unknown status, and 22007 for an invalid
// date format.
TEST_F(DriverNoteLocalFunctionsTest, AnUnknownStatusOrDateIsRefusedAsTheDatabaseWould)
{
    const struct
    {
        const char *name;
        Json params;
        const char *code;
    } cases[] = {
        {"status", Json{{"p_status", "closed"}}, "22P02"},
        {"priority", Json{{"p_priority", 3}}, "22P02"},
        {"follow-up date", Json{{"p_follow_up_from", "next week"}}, "22007"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            awaitTask(SupabaseClientProvider::client().rpc(QStringLiteral("list_driver_notes"),
                                                           c.params));
            // If the call returned normally, the catch block and its check would be skipped, and
            // without this line the test would pass.
            ADD_FAILURE() << "answered";
        } catch (const platform::RestError &error) {
            EXPECT_EQ(error.code(), QLatin1String(c.code));
        }
    }
}

// Adds a note with a follow-up day, an attachment and a rating, then checks that a single list
// call finds the note by its day and brings back what the other two tables hold about it.
TEST_F(DriverNoteLocalFunctionsTest, NotesFilterByFollowUpDaysAndJoinTheirAttachmentAndRating)
{
    addNote("Follow up on mirror", ben, kWarning, kConduct, "2026-12-05T08:00:00Z",
            Json{{"follow_up_date", "2026-12-20"}, {"requires_follow_up", true}});
    // The row was added without an id of its own, so it is read from the stored rows. This relies
    // on the new note being the last one and must come before any further note is added.
    const QString noteId
        = platform::json::stringAt(backend().rows(QStringLiteral("driver_notes")).last(), "id");
    seed(QStringLiteral("driver_note_attachments"),
         Json{{"company_id", kCompany},
              {"note_id", noteId},
              {"storage_path", "a/b"},
              {"original_filename", "photo.jpg"},
              {"mime_type", "image/jpeg"},
              {"file_size_bytes", 10},
              {"uploaded_by", office}});
    seed(QStringLiteral("driver_review_scores"),
         Json{{"company_id", kCompany}, {"note_id", noteId}, {"overall_rating", 4}});
    // Both ends of the range are the follow-up day itself, so the note is found only if the first
    // and the last day are both included.
    const Json listed
        = awaitTask(SupabaseClientProvider::client().rpc(QStringLiteral("list_driver_notes"),
                                                         Json{{"p_follow_up_from", "2026-12-20"},
                                                              {"p_follow_up_to", "2026-12-20"},
                                                              {"p_requires_follow_up", true}}));
    // The whole reply is printed on failure, which shows which notes came back instead.
    ASSERT_EQ(listed.size(), 1u) << listed.dump();
    EXPECT_EQ(platform::json::stringAt(listed[0], "title"), QStringLiteral("Follow up on mirror"));
    // The fallback values are chosen to fail the check: a reply without these keys reads as false
    // and 0, not as true and 4.
    EXPECT_EQ(listed[0].value("has_attachment", false), true);
    EXPECT_EQ(listed[0].value("overall_rating", 0), 4);
}

} // namespace

} // namespace driver_note_local_functions_test
