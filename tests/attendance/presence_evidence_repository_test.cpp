/*
 * Runs the presence evidence repository against a local backend and checks what it sends, what it
 * returns and how it fails. The fixture seeds a company, a driver and a depot, signs the driver in
 * and gives the session a membership, which supplies the company for each record. A record call
 * submits the evidence through a server function and answers with the stored row, or with the
 * submitted evidence if there is none. Tests read the backend's request log to tell a refusal made
 * on the client from a failure after sending.
 */
#include <gtest/gtest.h>

#include "attendance/supabase_presence_evidence_repository.h"
#include "backend/repository_factory.h"
#include "backend/supabase_client_provider.h"
#include "localbackend/functions/attendance.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/fake_session_state.h"
#include "workplace/company_membership.h"

namespace presence_evidence_repository_test {

namespace {

using testsupport::awaitTask;
using testsupport::stateFailureOf;

const QString kCompanyA = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
// No company row is seeded for this id. It exists only to put a wrong company into the evidence.
const QString kCompanyB = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-000000000001");
const QString kPassword = QStringLiteral("correct horse battery");
// In milliseconds since the epoch this is 1709621880000, the number that ends the derived event
// ids below.
const platform::DateTime kDetected = platform::DateTime::utc(2024, 3, 5, 6, 58);

class PresenceEvidenceRepositoryTest : public testsupport::ConfiguredBackendFixture
{
protected:
    // The order matters. The server functions and rows must exist before they are used, and the
    // driver must be signed in before evidence is recorded. The log is cleared after signing in so
    // that tests see only their own requests.
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        localbackend::functions::registerAttendanceFunctions(backend());
        driverId = createUser(QStringLiteral("amy@drivers.example"), kPassword);
        seed(QStringLiteral("companies"), Json{{"id", kCompanyA}, {"name", "Alpha Haulage"}});
        seed(QStringLiteral("profiles"), Json{{"id", driverId}, {"display_name", "Amy Driver"}});
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", kCompanyA}, {"user_id", driverId}, {"role", "driver"}});
        seed(QStringLiteral("depots"),
             Json{{"id", kDepot}, {"company_id", kCompanyA}, {"name", "North yard"}});
        configureClient();
        awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
            QStringLiteral("amy@drivers.example"), kPassword));
        backend().clearRequestLog();
        CompanyMembership membership;
        membership.id = QStringLiteral("9d000000-0000-4000-8000-000000000001");
        membership.companyId = kCompanyA;
        membership.role = UserRole::driver;
        session.membership = membership;
    }

    // Returns the same evidence, with the same id, on each call, so tests can compare an answer
    // with a fresh copy. The source event id is left unset, which makes the repository derive one.
    PresenceEvidence arrival() const
    {
        PresenceEvidence evidence;
        evidence.id = PresenceEvidence::geofenceEnterId(kCompanyA, kDepot, kDetected, driverId);
        evidence.companyId = kCompanyB; // the workplace decides, not the record
        evidence.driverId = driverId;
        evidence.depotId = kDepot;
        evidence.method = PresenceMethod::geofence;
        evidence.detectedAt = kDetected;
        evidence.latitude = 51.5;
        evidence.longitude = -0.12;
        evidence.accuracyMetres = 9;
        evidence.devicePlatform = QStringLiteral("macOS");
        evidence.confidence = PresenceConfidence::high;
        return evidence;
    }

    // The parameters of every server function call logged since the last clear.
    QList<Json> sentParams()
    {
        QList<Json> params;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            // Requests on other paths are skipped, so they are neither counted as submissions nor
            // parsed as JSON.
            if (request.path.startsWith(QStringLiteral("/rest/v1/rpc/")))
                params.append(platform::json::parse(QString::fromUtf8(request.body)));
        }
        return params;
    }

    QString driverId;
    testsupport::FakeSessionState session;
    // This member is built before SetUp fills in the membership, and one test clears the
    // membership later. The repository therefore has to look up the workplace at each call and not
    // when it is constructed.
    SupabasePresenceEvidenceRepository repository{CompanyScope()};
};

// Only the method differs from evidence that is accepted. The empty log shows that the refusal
// happens before anything reaches the backend.
TEST_F(PresenceEvidenceRepositoryTest, DepotDeviceEvidenceIsRefusedWithoutARequest)
{
    PresenceEvidence forged = arrival();
    forged.method = PresenceMethod::depotDevice;
    EXPECT_EQ(stateFailureOf(repository.record(forged)),
              "Depot-device presence evidence cannot be forged by the client.");
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

// The derived id joins the depot id, an underscore and the detection time in milliseconds, so the
// same depot and moment give the same id again.
TEST_F(PresenceEvidenceRepositoryTest, EvidenceWithoutAnEventIdIsSentWithTheDerivedOne)
{
    const PresenceEvidence stored = awaitTask(repository.record(arrival()));

    const QList<Json> params = sentParams();
    ASSERT_EQ(params.size(), 1);
    // Comparing the whole text fixes the order of the parameters as well as their values. The
    // company and the driver are not among them, and the accuracy set as 9 is written as 9.0
    // because it is a floating-point number.
    EXPECT_EQ(params.first().dump(),
              R"({"p_depot_id":")" + kDepot.toStdString()
                  + R"(","p_method":"geofence","p_detected_at":"2024-03-05T06:58:00.000Z",)"
                    R"("p_latitude":51.5,"p_longitude":-0.12,"p_accuracy_metres":9.0,)"
                    R"("p_platform":"macOS","p_confidence":"high","p_source_event_id":")"
                  + kDepot.toStdString() + R"(_1709621880000"})");
    EXPECT_EQ(stored.sourceEventId, kDepot + QStringLiteral("_1709621880000"));
    EXPECT_EQ(stored.companyId, kCompanyA);
    EXPECT_EQ(stored.driverId, driverId);
    EXPECT_EQ(stored.method, PresenceMethod::geofence);
    EXPECT_EQ(stored.detectedAt, kDetected);
    EXPECT_FALSE(stored.processed);
    EXPECT_NE(stored.id, arrival().id) << "the backend's own id, as stored";
}

// An event id that is already set is sent unchanged. Both calls reach the server, so the client
// does not filter the repeat; the backend recognises the event id, keeps one row and returns the
// same stored id twice.
TEST_F(PresenceEvidenceRepositoryTest, RecordingTheSameArrivalTwiceNamesOneStoredEvent)
{
    PresenceEvidence evidence = arrival();
    evidence.sourceEventId = QStringLiteral("geofence_auto_shift-1");
    const PresenceEvidence first = awaitTask(repository.record(evidence));
    const PresenceEvidence second = awaitTask(repository.record(evidence));

    const QList<Json> params = sentParams();
    ASSERT_EQ(params.size(), 2);
    EXPECT_EQ(params[0]["p_source_event_id"], "geofence_auto_shift-1");
    EXPECT_EQ(params[1]["p_source_event_id"], "geofence_auto_shift-1");
    EXPECT_EQ(first.id, second.id);
    EXPECT_EQ(backend().rows(QStringLiteral("presence_evidence")).size(), 1);
}

TEST_F(PresenceEvidenceRepositoryTest, WithoutAStoredRowTheAnswerIsTheSubmittedEvidence)
{
    // The answer's creation time is taken from this clock when no row comes back, so it is fixed
    // at 07:00, two minutes after the detection.
    platform::Clock::setFixedNow(platform::DateTime::utc(2024, 3, 5, 7));
    // Replaces the server function with one that answers JSON null, which stands for no stored
    // row. The answer keeps the submitted id and readings but carries the workplace's company and
    // the derived event id.
    backend().registerRpc(QStringLiteral("submit_presence_evidence"),
                          [](const localbackend::RpcCall &) { return Json(); });
    const PresenceEvidence answered = awaitTask(repository.record(arrival()));
    EXPECT_EQ(answered.id, arrival().id);
    EXPECT_EQ(answered.companyId, kCompanyA);
    EXPECT_EQ(answered.sourceEventId, kDepot + QStringLiteral("_1709621880000"));
    EXPECT_FALSE(answered.processed);
    EXPECT_EQ(answered.createdAt, platform::DateTime::utc(2024, 3, 5, 7));
    EXPECT_EQ(answered.latitude, 51.5);
    EXPECT_EQ(answered.confidence, PresenceConfidence::high);
}

TEST_F(PresenceEvidenceRepositoryTest, LaterFailuresCarryTheMappersSentence)
{
    backend().registerRpc(QStringLiteral("submit_presence_evidence"),
                          [](const localbackend::RpcCall &) -> Json {
                              // The raw error text must not reach the caller, who gets the mapped
                              // sentence instead.
                              throw platform::RestError(QStringLiteral("network unreachable"));
                          });
    EXPECT_EQ(stateFailureOf(repository.record(arrival())),
              "Network error. Check your connection and try again.");

    // Without a membership there is no company to record for, so the call fails before sending.
    // The log has to be cleared first, because the failed call above left its own request there.
    session.membership.reset();
    backend().clearRequestLog();
    EXPECT_EQ(stateFailureOf(repository.record(arrival())), "No active workplace selected.");
    EXPECT_TRUE(backend().requestLog().isEmpty()) << "nothing is sent that cannot be read back";
}

// The cast gives null for any other implementation, so this checks the concrete type behind the
// interface the factory returns.
TEST_F(PresenceEvidenceRepositoryTest, TheFactoryBuildsTheRepository)
{
    const auto built = RepositoryFactory::presenceEvidence(CompanyScope(session));
    EXPECT_NE(dynamic_cast<SupabasePresenceEvidenceRepository *>(built.get()), nullptr);
}

} // namespace

} // namespace presence_evidence_repository_test
