#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "incidents/incident_service.h"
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
        SignedInBackendFixture::SetUp();
        seed(QStringLiteral("companies"), Json{{"id", kOtherCompany}, {"name", "Beta Freight"}});
        const Json type = seed(
            QStringLiteral("incident_types"),
            Json{{"company_id", kCompany}, {"type_key", "near_miss"}, {"name", "Near miss"}});
        typeId = platform::json::stringAt(type.front(), "id");
        service = std::make_unique<IncidentService>(RepositoryFactory::incidents(), preferences);
    }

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
    const Incident submitted = awaitTask(service->submitIncident(draft.id));
    EXPECT_EQ(submitted.status, IncidentStatus::submitted);

    signInAs(UserRole::driver, ben);
    EXPECT_TRUE(awaitTask(service->listMyIncidents()).isEmpty()) << "another driver's report";

    signInAs(UserRole::office, office);
    const QList<Incident> listed = awaitTask(service->listIncidents());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].reportedBy, amy);
    EXPECT_EQ(awaitTask(service->getDashboardSummary()).open, 1);

    const QString outsider = member("omar@beta.example", "Omar Office", "office");
    backend().clearTable(QStringLiteral("company_memberships"));
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", kOtherCompany}, {"user_id", outsider}, {"role", "office"}});
    signInAs(UserRole::office, outsider);
    EXPECT_TRUE(awaitTask(service->listIncidents()).isEmpty());
    testsupport::expectStateError([&] { awaitTask(service->archiveIncident(submitted.id)); },
                                  "Unable to save. Check the details and try again.");
}

TEST_F(IncidentFunctionsTest, AWorkplaceWithoutTypesIsGivenTheBuiltInOnes)
{
    backend().clearTable(QStringLiteral("incident_types"));
    signInAs(UserRole::driver, amy);
    const QList<IncidentType> types = awaitTask(service->listIncidentTypes());
    ASSERT_EQ(types.size(), 5);
    EXPECT_EQ(types[1].typeKey, "near_miss");
    EXPECT_EQ(types[1].isBuiltin, true);
    EXPECT_EQ(awaitTask(service->listIncidentTypes()).size(), 5) << "made once";
}

} // namespace

} // namespace incident_functions_test
