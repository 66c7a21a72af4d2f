/*
 * Runs the incident service against the local backend, from a driver's draft to the office's
 * actions and the history both sides read. The fixture adds a second workplace and one near miss
 * type, then builds a service that each test keeps while signing in as different users. What a
 * call returns or refuses thus depends on who is signed in at that moment, so the order of
 * sign-ins matters.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "incidents/incident_service.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace incident_functions_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

const QString kOtherCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5c");

// The local backend's own incident functions, as the demo runs them.
class IncidentFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the seeding and the preferences used below belong to
        // it.
        SignedInBackendFixture::SetUp();
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Beta Freight"}});
        const Json type = seed(
            QStringLiteral("incident_types"),
            Json{{"company_id", kCompany}, {"type_key", "near_miss"}, {"name", "Near miss"}});
        // The type is seeded without an id, so the id it received is read back from the returned
        // row for form() to use.
        typeId = platform::json::stringAt(type.front(), "id");
        service = std::make_unique<IncidentService>(RepositoryFactory::incidents(), preferences);
    }

    // Carries no id, so each save of it creates a new report; one test saves it twice to get two
    // incidents.
    IncidentDraft form() const
    {
        IncidentDraft draft;
        draft.incidentTypeId = typeId;
        draft.occurredAt = platform::DateTime::utc(2026, 12, 14, 9, 30);
        draft.description = QStringLiteral("Pedestrian stepped out at the gate");
        return draft;
    }

    QString typeId;
    std::unique_ptr<IncidentService> service;
};

TEST_F(IncidentFunctionsTest, ASubmittedReportReachesTheOfficeOfItsOwnWorkplaceOnly)
{
    signInAs(UserRole::driver, amy);
    const Incident draft = awaitTask(service->upsertIncident(form()));
    EXPECT_EQ(draft.status, IncidentStatus::draft);
    // A report is saved as a draft first and submitted by the id that the save returned.
    const Incident submitted = awaitTask(service->submitIncident(draft.id));
    EXPECT_EQ(submitted.status, IncidentStatus::submitted);

    signInAs(UserRole::driver, ben);
    EXPECT_TRUE(awaitTask(service->listMyIncidents()).isEmpty()) << "another driver's report";

    signInAs(UserRole::office, office);
    const QList<Incident> listed = awaitTask(service->listIncidents());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].reportedBy, amy);
    EXPECT_EQ(awaitTask(service->getDashboardSummary()).openCount, 1);

    const QString outsider = member("omar@beta.example", "Omar Office", "office");
    // Empties the table for everybody, so the row seeded next is the only membership left. The
    // earlier users are not signed in again after this point.
    backend().clearTable(QStringLiteral("company_memberships"));
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", kOtherCompany}, {"user_id", outsider}, {"role", "office"}});
    signInAs(UserRole::office, outsider);
    // Naming this workplace is refused; in their own there is nothing of it.
    EXPECT_THROW(awaitTask(service->listIncidents()), platform::RestError);
    // Both the user and the membership in the session name a workplace, so both are moved to the
    // outsider's own; the list is then allowed, and empty.
    session.user->companyId = kOtherCompany;
    session.membership->companyId = kOtherCompany;
    EXPECT_TRUE(awaitTask(service->listIncidents()).isEmpty());
    // Knowing the report's id is not enough: archiving it from another workplace fails with the
    // general sentence for a failed save.
    testsupport::expectStateError([&] { awaitTask(service->archiveIncident(submitted.id)); },
                                  "Unable to save. Check the details and try again.");
}

TEST_F(IncidentFunctionsTest, AWorkplaceWithoutTypesIsGivenTheBuiltInOnes)
{
    // Removes the type seeded by the fixture, so the workplace starts with none.
    backend().clearTable(QStringLiteral("incident_types"));
    signInAs(UserRole::driver, amy);
    const QList<IncidentType> types = awaitTask(service->listIncidentTypes());
    ASSERT_EQ(types.size(), 5);
    EXPECT_EQ(types[1].typeKey, "near_miss");
    EXPECT_EQ(types[1].isBuiltin, true);
    // Listing again must find the types made by the first call; making them anew would give ten.
    EXPECT_EQ(awaitTask(service->listIncidentTypes()).size(), 5) << "made once";
}

TEST_F(IncidentFunctionsTest, OfficeActionsAreKeptInTheHistoryThatTheReportingDriverReads)
{
    signInAs(UserRole::driver, amy);
    const Incident draft = awaitTask(service->upsertIncident(form()));
    awaitTask(service->submitIncident(draft.id));

    signInAs(UserRole::office, office);
    awaitTask(service->updateIncidentStatus(draft.id, IncidentStatus::investigation));
    // The service takes the text first and the incident id second, the reverse of the repository's
    // addNote. Both are strings, so swapping them would still compile.
    awaitTask(service->addNote(QStringLiteral("Gate camera requested"), draft.id));
    awaitTask(service->archiveIncident(draft.id));

    struct Expected
    {
        IncidentHistoryEventType type;
        std::optional<QString> previous;
        std::optional<QString> next;
        std::optional<QString> notes;
    };
    // Three office actions give three entries, oldest first; the driver's own saving and
    // submitting add none. Archiving records investigation as the previous status, because the
    // status change came before it.
    const Expected expected[] = {
        {IncidentHistoryEventType::statusChanged, QStringLiteral("submitted"),
         QStringLiteral("investigation"), std::nullopt},
        {IncidentHistoryEventType::noteAdded, std::nullopt, std::nullopt,
         QStringLiteral("Gate camera requested")},
        {IncidentHistoryEventType::archived, QStringLiteral("investigation"),
         QStringLiteral("archived"), std::nullopt},
    };
    for (const UserRole role : {UserRole::office, UserRole::driver}) {
        signInAs(role, role == UserRole::office ? office : amy);
        const QList<IncidentHistoryEntry> history = awaitTask(service->listHistory(draft.id));
        // Has to stop the test on a mismatch: the loop runs to the history's size and would read
        // past the end of the expected array if there were more entries.
        ASSERT_EQ(history.size(), qsizetype(std::size(expected)));
        for (qsizetype i = 0; i < history.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(history[i].eventType, expected[i].type);
            EXPECT_EQ(history[i].previousStatus, expected[i].previous);
            EXPECT_EQ(history[i].newStatus, expected[i].next);
            EXPECT_EQ(history[i].notes, expected[i].notes);
        }
    }
    signInAs(UserRole::driver, ben);
    EXPECT_ANY_THROW(awaitTask(service->listHistory(draft.id))) << "another driver";
}

TEST_F(IncidentFunctionsTest, EvidenceWitnessesAndThirdPartiesAreReadForTheirIncidentOnly)
{
    signInAs(UserRole::driver, amy);
    const Incident mine = awaitTask(service->upsertIncident(form()));
    const Incident other = awaitTask(service->upsertIncident(form()));
    // Both incidents get one row of each kind, so a list that ignored the incident would return
    // two rows where one is expected.
    for (const Incident &incident : {mine, other}) {
        // The columns shared by the three tables; each row below starts as a copy of this and adds
        // its own.
        const Json owner{
            {"company_id", kCompany}, {"incident_id", incident.id}, {"driver_id", amy}};
        Json attachment = owner;
        attachment.update(Json{{"storage_path", "incidents/" + incident.id.toStdString()},
                               {"original_filename", "gate-" + incident.id.toStdString() + ".jpg"},
                               {"uploaded_by", amy}});
        seed(QStringLiteral("incident_attachments"), attachment);
        Json witness = owner;
        witness.update(Json{{"name", "Wendy"}, {"telephone", "07700 900123"}});
        seed(QStringLiteral("incident_witnesses"), witness);
        Json party = owner;
        party.update(Json{{"name", "Tom Third"}, {"vehicle_registration", "XY34 ZZZ"}});
        seed(QStringLiteral("incident_third_parties"), party);
    }
    signInAs(UserRole::office, office);
    const QList<IncidentAttachment> files = awaitTask(service->listAttachments(mine.id));
    ASSERT_EQ(files.size(), 1);
    // The file name holds the incident's id, so this proves that the right row came back; the
    // witnesses and third parties are alike for both incidents and are told apart by count alone.
    EXPECT_EQ(files[0].originalFilename, QStringLiteral("gate-%1.jpg").arg(mine.id));
    const QList<IncidentWitness> witnesses = awaitTask(service->listWitnesses(mine.id));
    ASSERT_EQ(witnesses.size(), 1);
    EXPECT_EQ(witnesses[0].telephone, QStringLiteral("07700 900123"));
    const QList<IncidentThirdParty> parties = awaitTask(service->listThirdParties(mine.id));
    ASSERT_EQ(parties.size(), 1);
    EXPECT_EQ(parties[0].vehicleRegistration, QStringLiteral("XY34 ZZZ"));
}

TEST_F(IncidentFunctionsTest, TheSummaryCountsNearMissesByTheirType)
{
    signInAs(UserRole::driver, amy);
    // The inner call saves the draft and the outer one submits it by its id. This single report
    // counts in both figures below: as a near miss through its type, and as open through its
    // status.
    awaitTask(service->submitIncident(awaitTask(service->upsertIncident(form())).id));
    signInAs(UserRole::office, office);
    const IncidentDashboardSummary summary = awaitTask(service->getDashboardSummary());
    EXPECT_EQ(summary.nearMissCount, 1);
    EXPECT_EQ(summary.openCount, 1);
}

} // namespace

} // namespace incident_functions_test
