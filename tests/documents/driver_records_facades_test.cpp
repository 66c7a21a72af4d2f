/*
 * Checks that the note and compliance services hand their arguments on to the right backend
 * parameters. A test registers an answer, calls the service, and compares what was sent under each
 * parameter name. The values in a call are chosen so that exchanged arguments show up in the
 * request, because many neighbouring arguments are texts that the compiler would accept in the
 * wrong place. The last test covers a compliance service built without storage.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/storage_gateway.h"
#include "documents/driver_compliance_repository.h"
#include "documents/driver_compliance_service.h"
#include "documents/driver_note_service.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace driver_records_facades_test {

namespace {

using testsupport::awaitTask;

// The tests here look only at the request; the answer just has to be readable as a note so that
// the save completes.
Json noteAnswer()
{
    return Json{{"id", "n1"},
                {"company_id", testsupport::kCompany},
                {"driver_id", "u2"},
                {"note_type_id", "t1"},
                {"title", "Yard speed"},
                {"created_by", "u1"},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}};
}

// Puts the services on top of the signed-in backend fixture. They are default-constructed, so they
// find their repositories themselves, and their calls still show up in the fixture's request log.
class DriverRecordsFacadesTest : public testsupport::SignedInBackendFixture
{
protected:
    // Only the named parameters of the one call of the function.
    Json sentParams(const char *function, std::initializer_list<const char *> names) const
    {
        // A parameter that was not sent is recorded as "absent", which keeps it distinct from one
        // sent as null. The result follows the order of the names asked for, so the comparison
        // does not depend on the order in the request, but the expected object must list its keys
        // in that same order.
        const Json sent = sentOnceTo(QString::fromLatin1(function));
        Json picked = Json::object();
        for (const char *name : names)
            picked[name] = sent.value(name, Json("absent"));
        return picked;
    }

    DriverNoteService notes;
    DriverComplianceService compliance;
};

} // namespace

// The service takes body, category, driver and type first and the title last, while the repository
// behind it starts with driver and type and ends the texts with title and body. A slip in that
// reordering would compile, and only the differing values reveal it.
TEST_F(DriverRecordsFacadesTest, ANoteIsSavedWithEachFieldInItsOwnParameter)
{
    answer(QStringLiteral("upsert_driver_note"), noteAnswer());
    awaitTask(notes.upsertNote(QStringLiteral("Seen speeding in the yard."), QStringLiteral("k1"),
                               QStringLiteral("u2"), QStringLiteral("t1"),
                               DriverNotePriority::urgent, false, QStringLiteral("Yard speed")));
    // p_confidential is true although the call has no argument for it; the false in the call is
    // the follow-up flag.
    EXPECT_EQ(sentParams("upsert_driver_note",
                         {"p_id", "p_driver_id", "p_note_type_id", "p_category_id", "p_title",
                          "p_body", "p_priority", "p_confidential", "p_requires_follow_up"})
                  .dump(),
              (Json{{"p_id", nullptr},
                    {"p_driver_id", "u2"},
                    {"p_note_type_id", "t1"},
                    {"p_category_id", "k1"},
                    {"p_title", "Yard speed"},
                    {"p_body", "Seen speeding in the yard."},
                    {"p_priority", "urgent"},
                    {"p_confidential", true},
                    {"p_requires_follow_up", false}})
                  .dump());
}

// The order changes here as well: the service takes category before driver and the search text
// before the status. The note type is not given and must go out as null, not be left out.
TEST_F(DriverRecordsFacadesTest, NoteFiltersReachTheirOwnParameters)
{
    answer(QStringLiteral("list_driver_notes"), Json::array());
    awaitTask(notes.listNotes(QStringLiteral("k1"), QStringLiteral("u2"), QStringLiteral("speed"),
                              DriverNoteStatus::inProgress));
    EXPECT_EQ(sentParams("list_driver_notes",
                         {"p_category_id", "p_driver_id", "p_search", "p_status", "p_type_id"})
                  .dump(),
              (Json{{"p_category_id", "k1"},
                    {"p_driver_id", "u2"},
                    {"p_search", "speed"},
                    {"p_status", "in_progress"},
                    {"p_type_id", nullptr}})
                  .dump());
}

// Among the arguments are two numbers and three flags that the compiler cannot tell apart. The 4
// has to arrive as the display order, the 45 as the reminder days and the single true as the
// evidence flag.
TEST_F(DriverRecordsFacadesTest, AComplianceTypeIsSavedWithEachFlagInItsOwnParameter)
{
    answer(QStringLiteral("upsert_compliance_type"),
           Json{{"id", "t1"},
                {"company_id", testsupport::kCompany},
                {"type_key", "cpc"},
                {"name", "Driver CPC"},
                {"created_at", "2026-12-01T08:00:00Z"},
                {"updated_at", "2026-12-01T08:00:00Z"}});
    awaitTask(compliance.upsertComplianceType(false, QStringLiteral("Periodic training"), 4,
                                              std::nullopt, QStringLiteral("Driver CPC"), 45, true,
                                              false));
    // Compares the whole request, so an extra parameter, a missing company id or a changed key
    // order fails too.
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_compliance_type")).dump(),
              (Json{{"p_id", nullptr},
                    {"p_name", "Driver CPC"},
                    {"p_description", "Periodic training"},
                    {"p_requires_expiry", false},
                    {"p_requires_evidence", true},
                    {"p_reminder_days", 45},
                    {"p_active", false},
                    {"p_display_order", 4},
                    {"p_company_id", testsupport::kCompany}})
                  .dump());
}

TEST_F(DriverRecordsFacadesTest, AFacadeWithoutStorageCannotUploadOrLinkEvidence)
{
    // Gets only a repository, unlike the fixture's default-constructed service, and so has no
    // storage gateway.
    DriverComplianceService withoutStorage(RepositoryFactory::driverCompliance());
    DriverComplianceRecord record;
    record.id = QStringLiteral("r1");
    // The file has content, a name and a type, so the refusal comes from the missing storage and
    // not from the file.
    const PickedDocumentFile file{QByteArray("%PDF"), QStringLiteral("licence.pdf"),
                                  QStringLiteral("application/pdf")};
    testsupport::expectStateError(
        [&] {
            awaitTask(withoutStorage.uploadEvidence(record, testsupport::kCompany,
                                                    QStringLiteral("u2"), file));
        },
        "Storage gateway is required for evidence uploads.");
    // Asking for a link does not throw as the upload does; the caller just gets no address. The
    // check below covers both calls, so the upload must be refused before a request goes out.
    EXPECT_EQ(awaitTask(withoutStorage.signedUrlForEvidence(ComplianceEvidence())), std::nullopt);
    EXPECT_TRUE(nothingSent());
}

} // namespace driver_records_facades_test
