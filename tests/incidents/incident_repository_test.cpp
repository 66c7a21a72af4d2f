/*
 * Checks what the incident repository sends to the backend's functions and what it makes of the
 * answers. A test prepares an answer or a refusal for a function by name, calls the repository,
 * and then looks at the recorded request or at the error that came out. The user signed in at the
 * start passes the office check but not the driver check, so tests of driver behaviour sign in as
 * one first.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "incidents/incident_repository.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace incident_repository_test {

namespace {

using testsupport::awaitTask;

const char *const kIncidentId = "1c000000-0000-4000-8000-000000000001";

// A row as the backend returns it, with the status as the one column that tests vary.
Json incidentRow(const char *status = "draft")
{
    return Json{{"id", kIncidentId},
                {"company_id", testsupport::kCompany},
                {"reported_by", "u0"},
                {"incident_type_id", "t1"},
                {"status", status},
                {"occurred_at", "2026-12-14T09:30:00Z"},
                {"created_at", "2026-12-14T10:00:00Z"},
                {"updated_at", "2026-12-14T10:00:00Z"}};
}

class IncidentRepositoryTest : public testsupport::SignedInBackendFixture
{
protected:
    // Made together with the test object, before SetUp runs, and kept when a test signs in as
    // someone else, so the role check has to look at the user of the moment on each call.
    std::unique_ptr<IncidentRepository> repository = RepositoryFactory::incidents();
};

TEST_F(IncidentRepositoryTest, AnUnfilteredListSendsEveryFilterAsNullAndLeavesArchivedOut)
{
    answer(QStringLiteral("list_incidents"), Json::array({incidentRow(), incidentRow("closed")}));
    const QList<Incident> incidents = awaitTask(repository->listIncidents(IncidentFilter()));
    ASSERT_EQ(incidents.size(), 2);
    EXPECT_EQ(incidents[1].status, IncidentStatus::closed);
    // The whole request is compared, so a filter that was dropped would fail just like one with a
    // wrong value: unset filters are sent as null, and only the archived flag has a value of its
    // own.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_incidents")),
              (Json{{"p_driver_id", nullptr},
                    {"p_vehicle_id", nullptr},
                    {"p_status", nullptr},
                    {"p_incident_type_id", nullptr},
                    {"p_from", nullptr},
                    {"p_to", nullptr},
                    {"p_depot_id", nullptr},
                    {"p_include_archived", false},
                    {"p_company_id", testsupport::kCompany}}));
}

TEST_F(IncidentRepositoryTest, ADriversOwnListNamesThemAndAnOfficeUserIsRefusedBeforeAnyCall)
{
    // An answer is ready, so the refusal can only come from the repository's own role check; the
    // next check confirms that no request went out.
    answer(QStringLiteral("list_incidents"), Json::array());
    testsupport::expectStateError([&] { awaitTask(repository->listMyIncidents()); },
                                  "Driver access is required for this operation.");
    EXPECT_TRUE(nothingSent());

    signInAs(UserRole::driver, amy);
    awaitTask(repository->listMyIncidents());
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_incidents"))["p_driver_id"], amy.toStdString());
}

TEST_F(IncidentRepositoryTest,
       SavingAReportSendsAllTwentyParametersAndTheWorkplaceAsADraftWithTheTimeInUtc)
{
    answer(QStringLiteral("upsert_incident"), incidentRow());
    IncidentDraft draft;
    draft.incidentTypeId = QStringLiteral("t1");
    // The same moment expressed in the device's zone. Whatever that zone is, the request must
    // carry 09:30 UTC again.
    draft.occurredAt = platform::DateTime::utc(2026, 12, 14, 9, 30).toLocal();
    draft.description = QStringLiteral("Clipped a bollard");
    draft.emergencyServicesAttended = false;
    awaitTask(repository->upsertIncident(draft));

    const Json sent = sentOnceTo(QStringLiteral("upsert_incident"));
    // Twenty parameters for the report and one for the workplace.
    EXPECT_EQ(sent.size(), 21u);
    EXPECT_EQ(sent["p_company_id"], testsupport::kCompany.toStdString());
    EXPECT_TRUE(sent["p_id"].is_null()) << "no id: the backend creates the report";
    EXPECT_EQ(sent["p_occurred_at"], "2026-12-14T09:30:00.000Z");
    // The draft above sets no status; the repository supplies this one.
    EXPECT_EQ(sent["p_status"], "draft");
    EXPECT_EQ(sent["p_description"], "Clipped a bollard");
    // An answer of "no" is sent as false, while a question left open, like the passengers one
    // below, is sent as null.
    EXPECT_EQ(sent["p_emergency_services_attended"], false);
    EXPECT_TRUE(sent["p_passengers_involved"].is_null());
    EXPECT_TRUE(sent["p_office_notes"].is_null());
}

TEST_F(IncidentRepositoryTest, StatusChangesSendTheWireValueWithoutNotes)
{
    answer(QStringLiteral("update_incident_status"), incidentRow("awaiting_information"));
    const Incident incident = awaitTask(repository->updateIncidentStatus(
        QString::fromLatin1(kIncidentId), std::nullopt, IncidentStatus::awaitingInformation));
    // The status is translated both ways: the value awaiting_information is read from the answer
    // here and written to the request below.
    EXPECT_EQ(incident.status, IncidentStatus::awaitingInformation);
    EXPECT_EQ(sentOnceTo(QStringLiteral("update_incident_status")),
              (Json{{"p_incident_id", kIncidentId},
                    {"p_status", "awaiting_information"},
                    {"p_notes", nullptr},
                    {"p_company_id", testsupport::kCompany}}));
}

// Writes turn every failure into the sentence to show; reads let the backend's error through.
TEST_F(IncidentRepositoryTest, WritesGiveTheMappedSentenceAndReadsTheBackendsOwnError)
{
    using Operation = std::function<void(IncidentRepository &)>;
    const QString id = QString::fromLatin1(kIncidentId);
    const struct
    {
        // The backend function to refuse, which must be the one that the operation in the same row
        // calls; otherwise the refusal would not reach it.
        const char *function;
        bool mapped;
        Operation run;
    } cases[] = {
        {"archive_incident", true,
         [&](IncidentRepository &r) { awaitTask(r.archiveIncident(id)); }},
        {"add_incident_note", true,
         [&](IncidentRepository &r) { awaitTask(r.addNote(id, QStringLiteral("Called"), true)); }},
        {"list_incident_notes", false, [&](IncidentRepository &r) { awaitTask(r.listNotes(id)); }},
        {"list_incident_history", false,
         [&](IncidentRepository &r) { awaitTask(r.listHistory(id)); }},
        {"get_incident_dashboard_summary", false,
         [&](IncidentRepository &r) { awaitTask(r.getDashboardSummary({}, {})); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.function);
        // 42501 is PostgreSQL's code for insufficient privilege. For a write it becomes the
        // permission sentence; for a read it must still be found on the error.
        refuse(QString::fromLatin1(c.function), QStringLiteral("permission denied"),
               QStringLiteral("42501"));
        if (c.mapped) {
            testsupport::expectStateError([&] { c.run(*repository); },
                                          "You do not have permission for this action.");
        } else {
            try {
                c.run(*repository);
                // Without this, a read that swallowed the refusal would pass, as the check on the
                // code runs only when something is thrown.
                ADD_FAILURE() << "no error";
            } catch (const platform::RestError &error) {
                EXPECT_EQ(error.code(), "42501");
            }
        }
    }
}

TEST_F(IncidentRepositoryTest, AWriteAnsweredWithAListGivesTheGenericSentence)
{
    // Archiving expects a single row. The same valid row wrapped in a list is treated as a failed
    // save, and its first element is not used.
    answer(QStringLiteral("archive_incident"), Json::array({incidentRow()}));
    testsupport::expectStateError(
        [&] { awaitTask(repository->archiveIncident(QString::fromLatin1(kIncidentId))); },
        "Unable to save. Check the details and try again.");
}

TEST_F(IncidentRepositoryTest, OfficeOperationsRefuseADriverBeforeAnyCall)
{
    signInAs(UserRole::driver, amy);
    testsupport::expectStateError(
        [&] { awaitTask(repository->archiveIncident(QString::fromLatin1(kIncidentId))); },
        "Office access is required for this operation.");
    // The summary is a read, yet a driver gets a sentence here and not a backend error, because
    // the role is checked before anything is sent.
    testsupport::expectStateError([&] { awaitTask(repository->getDashboardSummary({}, {})); },
                                  "Office access is required for this operation.");
    EXPECT_TRUE(nothingSent());
}

} // namespace

} // namespace incident_repository_test
