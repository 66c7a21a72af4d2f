#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "incidents/incident_service.h"
#include "platform/errors/errors.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace incident_service_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

const QString kOtherCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5b");

Json incidentRow(const std::string &id, const char *status)
{
    return Json{{"id", id},
                {"company_id", kCompany},
                {"reported_by", "u0"},
                {"incident_type_id", "t1"},
                {"status", status},
                {"occurred_at", "2026-12-14T09:30:00Z"},
                {"created_at", "2026-12-14T10:00:00Z"},
                {"updated_at", "2026-12-14T10:00:00Z"}};
}

IncidentDraft form(const char *description = "Reversed into a gate post")
{
    IncidentDraft draft;
    draft.incidentTypeId = QStringLiteral("t1");
    draft.occurredAt = platform::DateTime::utc(2026, 12, 14, 9, 30);
    draft.description = QString::fromLatin1(description);
    draft.passengersInvolved = false;
    return draft;
}

// A backend that keeps the reports it is sent: a save without an id creates one.
class IncidentServiceTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        signInAs(UserRole::driver, amy);
        service = std::make_unique<IncidentService>(RepositoryFactory::incidents(), preferences);
        backend().registerRpc(
            QStringLiteral("upsert_incident"), [this](const localbackend::RpcCall &call) {
                std::string id = call.params["p_id"].is_null()
                    ? "1c000000-0000-4000-8000-00000000000" + std::to_string(++created)
                    : call.params["p_id"].get<std::string>();
                return incidentRow(id, "draft");
            });
        backend().registerRpc(
            QStringLiteral("submit_incident"), [this](const localbackend::RpcCall &call) -> Json {
                if (refuseSubmit)
                    throw platform::RestError(QStringLiteral("offline"), QStringLiteral("08006"));
                return incidentRow(call.params["p_incident_id"].get<std::string>(), "submitted");
            });
    }

    QList<PendingIncidentSubmission> queued()
    {
        return awaitTask(IncidentSubmissionOutbox(preferences).pending());
    }

    std::unique_ptr<IncidentService> service;
    int created = 0;
    bool refuseSubmit = false;
};

TEST_F(IncidentServiceTest, AQueuedSubmissionKeepsTheFormAndReplacesAnEarlierPressOfTheSameReport)
{
    const platform::DateTime started = platform::DateTime::utc(2026, 12, 14, 9, 45);
    const QString operationId
        = PendingIncidentSubmission::operationIdFor(PendingIncidentAction::submit, {}, started);
    awaitTask(service->queueSubmit(operationId, kCompany, amy, QStringLiteral("pending"),
                                   form("first").toPayload()));
    awaitTask(service->queueSubmit(operationId, kCompany, amy, QStringLiteral("pending"),
                                   form("second").toPayload()));

    const QList<PendingIncidentSubmission> records = queued();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].action, PendingIncidentAction::submit);
    EXPECT_EQ(records[0].incidentId, QStringLiteral("pending"));
    EXPECT_EQ(IncidentDraft::fromPayload(records[0].payload), form("second"));
    EXPECT_TRUE(nothingSent());
}

TEST_F(IncidentServiceTest, DrainingCreatesAndSubmitsANeverSavedReportAndLeavesOthersQueued)
{
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kCompany, amy,
                                   QStringLiteral("pending"), form().toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705600000"), kCompany, ben,
                                   QStringLiteral("pending"), form().toPayload()));
    awaitTask(service->queueDraftSubmission(QStringLiteral("draft-1765705700000"), kOtherCompany,
                                            amy, std::nullopt, form().toPayload()));

    EXPECT_EQ(awaitTask(service->drainSubmissionOutbox()), 1);
    const Json saved = sentOnceTo(QStringLiteral("upsert_incident"));
    EXPECT_TRUE(saved["p_id"].is_null());
    EXPECT_EQ(saved["p_description"], "Reversed into a gate post");
    EXPECT_EQ(sentOnceTo(QStringLiteral("submit_incident"))["p_incident_id"],
              "1c000000-0000-4000-8000-000000000001");

    const QList<PendingIncidentSubmission> left = queued();
    ASSERT_EQ(left.size(), 2) << "another driver's and another workplace's reports stay";
    EXPECT_EQ(left[0].driverId, ben);
    EXPECT_EQ(left[1].companyId, kOtherCompany);
}

TEST_F(IncidentServiceTest, ARetriedDrainSavesOverTheReportItCreatedInsteadOfCreatingAnother)
{
    awaitTask(service->queueDraftSubmission(QStringLiteral("draft-1765705500000"), kCompany, amy,
                                            std::nullopt, form().toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kCompany, amy,
                                   QStringLiteral("pending"), form().toPayload()));
    refuseSubmit = true;

    EXPECT_THROW(awaitTask(service->drainSubmissionOutbox()), platform::StateError);
    QList<PendingIncidentSubmission> left = queued();
    ASSERT_EQ(left.size(), 1) << "the draft was sent; the failed submission stays";
    EXPECT_EQ(left[0].incidentId, QStringLiteral("1c000000-0000-4000-8000-000000000001"));

    refuseSubmit = false;
    EXPECT_EQ(awaitTask(service->drainSubmissionOutbox()), 1);
    EXPECT_EQ(created, 1) << "the draft and the submission are one report";
    const QList<Json> saves = sentTo(QStringLiteral("upsert_incident"));
    ASSERT_EQ(saves.size(), 3);
    EXPECT_EQ(saves[2]["p_id"], "1c000000-0000-4000-8000-000000000001");
    EXPECT_TRUE(queued().isEmpty());
}

TEST_F(IncidentServiceTest, NothingIsDrainedWithoutASignedInUser)
{
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kCompany, amy,
                                   QStringLiteral("pending"), form().toPayload()));
    session.user.reset();
    EXPECT_EQ(awaitTask(service->drainSubmissionOutbox()), 0);
    EXPECT_TRUE(nothingSent());
    EXPECT_EQ(queued().size(), 1);
}

TEST_F(IncidentServiceTest, TheFacadeFixesTheArgumentsItForwards)
{
    answer(QStringLiteral("list_incident_types"), Json::array());
    awaitTask(service->listIncidentTypes());
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_incident_types")),
              (Json{{"p_include_inactive", false}}));

    signInAs(UserRole::office, office);
    answer(QStringLiteral("add_incident_note"),
           Json{{"id", "n1"},
                {"company_id", kCompany},
                {"incident_id", "i1"},
                {"author_id", office},
                {"body", "Called the depot"},
                {"is_investigation_note", true},
                {"created_at", "2026-12-14T10:00:00Z"}});
    awaitTask(service->addNote(QStringLiteral("Called the depot"), QStringLiteral("i1")));
    EXPECT_EQ(sentOnceTo(QStringLiteral("add_incident_note")),
              (Json{{"p_incident_id", "i1"},
                    {"p_body", "Called the depot"},
                    {"p_is_investigation_note", true}}));
}

} // namespace

} // namespace incident_service_test
