/*
 * Checks how IncidentService queues a driver's reports and drains them to the backend: what is
 * sent, what is stored and what stays queued. IncidentServiceTest answers with its own RPC
 * handlers, which lets it look at the exact parameters; IncidentDrainFaultTest uses the local
 * backend's incident functions and puts FaultedIncidentRepository in between to lose one call. The
 * test arms the shared IncidentCallFault before a drain, and the repository disarms it when it
 * strikes. The queue lives in preferences, not in the service, so a rebuilt service carries on
 * from what was stored.
 */
#include <functional>
#include <gtest/gtest.h>
#include <utility>

#include "backend/repository_factory.h"
#include "backend/supabase_write_error_mapper.h"
#include "incidents/incident_service.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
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

// No id is set, so saving this draft as it stands creates a report. The other values are fixed, so
// two forms with the same description are equal, which the payload comparison below relies on.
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
                // A null p_id makes a new report, numbered by created: the first gets an id ending
                // in 0001. A given id is returned unchanged and created stays put, so it counts
                // reports and not saves. The prefix leaves room for one digit, so the ids keep
                // their length up to nine reports per test.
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

    // Reads through a fresh outbox over the same preferences, so it shows what is stored for all
    // drivers and workplaces, not what the service holds in memory.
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
    // Both presses carry this one operation id, worked out from the action and the start time. The
    // id is the key: queueing under it again replaces the record, so one is left and it holds the
    // second form.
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
    // Of the three records, the first belongs to the signed-in driver and workplace, the second to
    // another driver and the third to another workplace, so one condition at a time keeps a record
    // back.
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kCompany, amy,
                                   QStringLiteral("pending"), form().toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705600000"), kCompany, ben,
                                   QStringLiteral("pending"), form().toPayload()));
    awaitTask(service->queueDraftSubmission(QStringLiteral("draft-1765705700000"), kOtherCompany,
                                            amy, std::nullopt, form().toPayload()));

    // The result counts records sent, here 1. The stored "pending" is not an id and must not reach
    // the backend: the report is saved with a null p_id, and the id in the answer is then used for
    // the submission.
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
    // The draft and the submission share the number in their operation ids, as they are the same
    // report; the "pending" in the second is replaced once the first has been created.
    awaitTask(service->queueDraftSubmission(QStringLiteral("draft-1765705500000"), kCompany, amy,
                                            std::nullopt, form().toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kCompany, amy,
                                   QStringLiteral("pending"), form().toPayload()));
    refuseSubmit = true;

    // The handler's RestError reaches the caller as a StateError. The drain reports the failure,
    // yet what it achieved stays: the draft's record is gone and the submission's record now holds
    // the created id.
    EXPECT_THROW(awaitTask(service->drainSubmissionOutbox()), platform::StateError);
    QList<PendingIncidentSubmission> left = queued();
    ASSERT_EQ(left.size(), 1) << "the draft was sent; the failed submission stays";
    EXPECT_EQ(left[0].incidentId, QStringLiteral("1c000000-0000-4000-8000-000000000001"));

    refuseSubmit = false;
    EXPECT_EQ(awaitTask(service->drainSubmissionOutbox()), 1);
    EXPECT_EQ(created, 1) << "the draft and the submission are one report";
    const QList<Json> saves = sentTo(QStringLiteral("upsert_incident"));
    // Three saves, one report: the draft creates it, the first attempt at the submission saves
    // over it before being refused, and the retry saves over it again.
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
    // The whole object is compared, so an extra or missing parameter fails. The test passes no
    // arguments: the false and the company id are added on the way.
    EXPECT_EQ(sentOnceTo(QStringLiteral("list_incident_types")),
              (Json{{"p_include_inactive", false}, {"p_company_id", testsupport::kCompany}}));

    signInAs(UserRole::office, office);
    answer(QStringLiteral("add_incident_note"),
           Json{{"id", "n1"},
                {"company_id", kCompany},
                {"incident_id", "i1"},
                {"author_id", office},
                {"body", "Called the depot"},
                {"is_investigation_note", true},
                {"created_at", "2026-12-14T10:00:00Z"}});
    // The service takes the body first and the incident id second, while the repository takes them
    // the other way round. Both are strings, so a mix-up would compile; the comparison below
    // catches it. The investigation flag is set without the caller asking.
    awaitTask(service->addNote(QStringLiteral("Called the depot"), QStringLiteral("i1")));
    EXPECT_EQ(sentOnceTo(QStringLiteral("add_incident_note")),
              (Json{{"p_incident_id", "i1"},
                    {"p_body", "Called the depot"},
                    {"p_is_investigation_note", true},
                    {"p_company_id", testsupport::kCompany}}));
}

// Fault injection above the real repository: one chosen call reaches the backend (or not) and
// then fails as a lost connection fails, the way the repository raises it.
struct IncidentCallFault
{
    enum class Call { none, create, saveOver, submit };
    enum class Kind {
        neverArrives, // the request is lost on its way: nothing is applied
        answerLost, // the backend applies the call; its answer never comes back
        appStops, // the backend applies the call; the app stops before doing anything more
        goesThrough, // nothing is lost: only whileSent runs, once the backend applied the call
    };
    // Doubles as the armed flag: the repository sets it back to none as it strikes, so a fault
    // hits one call, and a test can read it afterwards to see that the fault was reached.
    Call call = Call::none;
    Kind kind = Kind::answerLost;
    // For appStops: the queue as stored at the moment the backend applied the call.
    std::optional<QString> queueAtStop;
    // What the driver does while the call is out.
    std::function<void()> whileSent;
};

// Owns the real repository, borrows the fault and shares the preferences. The fault must outlive
// this object, and because it is held by reference a test can arm it again between passes without
// rebuilding anything. Saves and submissions go through before() and after(); the other methods
// are handed on unchanged.
class FaultedIncidentRepository final : public IncidentRepository
{
public:
    FaultedIncidentRepository(std::unique_ptr<IncidentRepository> inner, IncidentCallFault &fault,
                              std::shared_ptr<platform::PreferencesStore> preferences)
        : m_inner(std::move(inner))
        , m_fault(fault)
        , m_preferences(std::move(preferences))
    { }

    QCoro::Task<QList<Incident>> listIncidents(IncidentFilter filter) override
    {
        return m_inner->listIncidents(std::move(filter));
    }
    QCoro::Task<QList<Incident>> listMyIncidents() override { return m_inner->listMyIncidents(); }
    QCoro::Task<QList<IncidentType>> listIncidentTypes(bool includeInactive) override
    {
        return m_inner->listIncidentTypes(includeInactive);
    }
    QCoro::Task<Incident> upsertIncident(IncidentDraft draft) override
    {
        // Worked out before the draft is moved into the inner call, since its id cannot be relied
        // on afterwards. An empty id counts as none.
        const bool creating = !draft.id || draft.id->isEmpty();
        const IncidentCallFault::Call call
            = creating ? IncidentCallFault::Call::create : IncidentCallFault::Call::saveOver;
        co_await before(call);
        // before() may throw, in which case this line is not reached and the backend sees nothing.
        // after() runs with the change already applied, so a throw there discards an answer the
        // backend did give.
        const Incident saved = co_await m_inner->upsertIncident(std::move(draft));
        after(call);
        co_return saved;
    }
    QCoro::Task<Incident> submitIncident(QString incidentId) override
    {
        co_await before(IncidentCallFault::Call::submit);
        const Incident submitted = co_await m_inner->submitIncident(std::move(incidentId));
        after(IncidentCallFault::Call::submit);
        co_return submitted;
    }
    QCoro::Task<Incident> updateIncidentStatus(QString incidentId, std::optional<QString> notes,
                                               IncidentStatus status) override
    {
        return m_inner->updateIncidentStatus(std::move(incidentId), std::move(notes), status);
    }
    QCoro::Task<Incident> archiveIncident(QString incidentId) override
    {
        return m_inner->archiveIncident(std::move(incidentId));
    }
    QCoro::Task<IncidentNote> addNote(QString incidentId, QString body,
                                      bool investigationNote) override
    {
        return m_inner->addNote(std::move(incidentId), std::move(body), investigationNote);
    }
    QCoro::Task<QList<IncidentNote>> listNotes(QString incidentId) override
    {
        return m_inner->listNotes(std::move(incidentId));
    }
    QCoro::Task<QList<IncidentHistoryEntry>> listHistory(QString incidentId) override
    {
        return m_inner->listHistory(std::move(incidentId));
    }
    QCoro::Task<QList<IncidentThirdParty>> listThirdParties(QString incidentId) override
    {
        return m_inner->listThirdParties(std::move(incidentId));
    }
    QCoro::Task<QList<IncidentWitness>> listWitnesses(QString incidentId) override
    {
        return m_inner->listWitnesses(std::move(incidentId));
    }
    QCoro::Task<QList<IncidentAttachment>> listAttachments(QString incidentId) override
    {
        return m_inner->listAttachments(std::move(incidentId));
    }
    QCoro::Task<IncidentDashboardSummary>
    getDashboardSummary(std::optional<platform::DateTime> from,
                        std::optional<platform::DateTime> to) override
    {
        return m_inner->getDashboardSummary(from, to);
    }

private:
    bool strikes(IncidentCallFault::Call call) const { return m_fault.call == call; }

    [[noreturn]] static void failAsLostConnection()
    {
        SupabaseWriteErrorMapper::throwAsStateError(std::make_exception_ptr(
            platform::NetworkError(platform::NetworkError::Cause::TimedOut)));
    }

    QCoro::Task<> before(IncidentCallFault::Call call)
    {
        if (strikes(call) && m_fault.kind == IncidentCallFault::Kind::neverArrives) {
            m_fault.call = IncidentCallFault::Call::none;
            failAsLostConnection();
        }
        co_return;
    }

    // The order matters: disarm, run the driver's action, then fail. Calls made by the action
    // through this repository must not strike the fault again, and goesThrough leaves before the
    // failure while answerLost and appStops end in it.
    void after(IncidentCallFault::Call call)
    {
        if (!strikes(call))
            return;
        m_fault.call = IncidentCallFault::Call::none;
        // std::exchange empties the field before the call, so the action runs once and stays alive
        // in the temporary while it runs, even if the fault is assigned anew meanwhile.
        if (m_fault.whileSent)
            std::exchange(m_fault.whileSent, nullptr)();
        if (m_fault.kind == IncidentCallFault::Kind::goesThrough)
            return;
        // The snapshot must precede the throw: the service may still write to the queue as it
        // handles the error, which a stopped app could not. The test later puts this snapshot
        // back.
        if (m_fault.kind == IncidentCallFault::Kind::appStops)
            m_fault.queueAtStop
                = m_preferences->getString(IncidentSubmissionOutbox::preferenceKeyName);
        failAsLostConnection();
    }

    std::unique_ptr<IncidentRepository> m_inner;
    IncidentCallFault &m_fault;
    std::shared_ptr<platform::PreferencesStore> m_preferences;
};

const char *const kIncidentType = "1d000000-0000-4000-8000-000000000001";

// The local backend's own incident functions, which keep what they are sent, behind a
// repository that can lose one call.
class IncidentDrainFaultTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        seed(QStringLiteral("incident_types"),
             Json{{"id", kIncidentType},
                  {"company_id", kCompany},
                  {"type_key", "collision"},
                  {"name", "Collision"}});
        signInAs(UserRole::driver, amy);
        restartApp();
    }

    // A new service over what the device has stored, as after the app is started again.
    void restartApp()
    {
        // The fault and the preferences are handed over again, so an armed fault and the stored
        // queue outlast the change; what the old service kept in memory is lost.
        service = std::make_unique<IncidentService>(
            std::make_unique<FaultedIncidentRepository>(RepositoryFactory::incidents(), fault,
                                                        preferences),
            preferences);
    }

    static IncidentDraft report(const char *description)
    {
        IncidentDraft draft = form(description);
        draft.incidentTypeId = QString::fromLatin1(kIncidentType);
        return draft;
    }

    // The stored incidents as "description status", in the order created.
    std::string stored()
    {
        QStringList rows;
        for (const Json &row : backend().rows(QStringLiteral("incidents")))
            rows.append(row["description"].get<QString>() + QLatin1Char(' ')
                        + row["status"].get<QString>());
        return rows.join(QStringLiteral(", ")).toStdString();
    }

    QList<PendingIncidentSubmission> queued()
    {
        return awaitTask(IncidentSubmissionOutbox(preferences).pending());
    }

    IncidentCallFault fault;
    std::unique_ptr<IncidentService> service;
};

// Whatever call of a report is lost, and however, the next pass neither makes a second report
// nor stops at it, and the report queued behind it is sent.
TEST_F(IncidentDrainFaultTest, ALostCallNeitherDuplicatesNorBlocksAReport)
{
    using Call = IncidentCallFault::Call;
    using Kind = IncidentCallFault::Kind;
    // Two reports are queued in each case: "Gate post", which the fault hits, and "Mirror" behind
    // it. With draftFirst the draft creates the report, so the submission's save becomes a
    // saveOver.
    const struct
    {
        const char *name;
        bool draftFirst; // the report's draft is queued before its submission
        Call call;
        Kind kind;
    } cases[] = {
        {"the creating save never arrives", false, Call::create, Kind::neverArrives},
        {"the answer to the creating save is lost", false, Call::create, Kind::answerLost},
        {"the app stops once the creating save is applied", false, Call::create, Kind::appStops},
        {"the answer to the save over the draft is lost", true, Call::saveOver, Kind::answerLost},
        {"the answer to the submission is lost", false, Call::submit, Kind::answerLost},
        {"the app stops once the submission is applied", false, Call::submit, Kind::appStops},
        {"the app stops once the draft's submission is applied", true, Call::submit,
         Kind::appStops},
    };
    // Raised before each use, so the reports get distinct operation ids: the first case uses
    // 1765705500001 and 1765705500002. A draft and its submission share one number because they
    // are one report.
    qint64 started = 1765705500000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        backend().clearTable(QStringLiteral("incidents"));
        preferences->remove(IncidentSubmissionOutbox::preferenceKeyName);
        restartApp();
        const QString first = QString::number(++started);
        if (c.draftFirst)
            awaitTask(service->queueDraftSubmission(QStringLiteral("draft-") + first, kCompany, amy,
                                                    std::nullopt, report("Gate post").toPayload()));
        awaitTask(service->queueSubmit(QStringLiteral("submit-") + first, kCompany, amy,
                                       QStringLiteral("pending"), report("Gate post").toPayload()));
        awaitTask(service->queueSubmit(QStringLiteral("submit-") + QString::number(++started),
                                       kCompany, amy, QStringLiteral("pending"),
                                       report("Mirror").toPayload()));
        fault = IncidentCallFault{c.call, c.kind, std::nullopt, {}};

        EXPECT_ANY_THROW(awaitTask(service->drainSubmissionOutbox()));
        // If the drain never made the chosen call, the fault would still be armed and the case
        // would have shown nothing.
        EXPECT_EQ(fault.call, Call::none) << "the fault struck";
        if (c.kind == Kind::appStops) {
            ASSERT_TRUE(fault.queueAtStop);
            // Rolls the queue back to the moment the backend applied the call. It cannot hold
            // anything learned from the answer, so the next pass has to cope with a call that was
            // applied without the device knowing. The restart then drops what the service
            // remembers.
            preferences->setString(IncidentSubmissionOutbox::preferenceKeyName, *fault.queueAtStop);
            restartApp();
        }

        awaitTask(service->drainSubmissionOutbox());
        EXPECT_EQ(stored(), "Gate post submitted, Mirror submitted");
        EXPECT_TRUE(queued().isEmpty());
    }
}

// Online and offline by turns: a pass that finds the backend unreachable keeps everything, and
// the pass after it sends each report once.
TEST_F(IncidentDrainFaultTest, PassesWhileTheConnectionComesAndGoesSendEachReportOnce)
{
    using Call = IncidentCallFault::Call;
    awaitTask(service->queueDraftSubmission(QStringLiteral("draft-1765705500000"), kCompany, amy,
                                            std::nullopt, report("Gate post").toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kCompany, amy,
                                   QStringLiteral("pending"), report("Gate post").toPayload()));
    // Each pass gets one call further: the first creates the report and loses the answer, the
    // second has to save over it, the third gets as far as submitting. The saveOver fault strikes
    // a save with an id, so a pass that created again would not meet it.
    for (const Call call : {Call::create, Call::saveOver, Call::submit}) {
        fault = IncidentCallFault{call, IncidentCallFault::Kind::answerLost, std::nullopt, {}};
        EXPECT_ANY_THROW(awaitTask(service->drainSubmissionOutbox()));
    }
    awaitTask(service->drainSubmissionOutbox());
    EXPECT_EQ(stored(), "Gate post submitted");
    EXPECT_TRUE(queued().isEmpty());
}

// A record the backend refuses for good (its report is gone) is dropped, and the reports
// behind it, of this driver and workplace, are still sent.
TEST_F(IncidentDrainFaultTest, AReportRefusedForGoodDoesNotHoldBackTheOnesBehindIt)
{
    // No incident with this id is ever stored, so the save over it has nothing to find. The record
    // is queued first, so a pass that stopped at the refusal would not reach "Mirror".
    const QString gone = QStringLiteral("1c000000-0000-4000-8000-0000000000aa");
    IncidentDraft goneReport = report("Gone");
    goneReport.id = gone;
    awaitTask(service->queueSubmit(QStringLiteral("submit-") + gone, kCompany, amy, gone,
                                   goneReport.toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kOtherCompany, amy,
                                   QStringLiteral("pending"), report("Elsewhere").toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705600000"), kCompany, amy,
                                   QStringLiteral("pending"), report("Mirror").toPayload()));

    // The refused record is dropped without an error and without being counted: the 1 stands for
    // "Mirror" alone.
    EXPECT_EQ(awaitTask(service->drainSubmissionOutbox()), 1);
    EXPECT_EQ(stored(), "Mirror submitted");
    const QList<PendingIncidentSubmission> left = queued();
    ASSERT_EQ(left.size(), 1) << "another workplace's report waits for it";
    EXPECT_EQ(left[0].companyId, kOtherCompany);
}

// The driver presses again while the earlier press of the same report is out: the later press
// is neither removed with the one sent nor made into a second report.
TEST_F(IncidentDrainFaultTest, APressQueuedWhileTheEarlierOneIsSentIsKeptForTheNextPass)
{
    const QString key = QStringLiteral("draft-1765705500000");
    // The clock is pinned so that the second press comes exactly 60000 ms after the first
    // (1765705560000 less 1765705500000), however fast the test runs.
    platform::Clock::setFixedNow(platform::DateTime::fromMillisecondsSinceEpoch(1765705500000));
    awaitTask(service->queueDraftSubmission(key, kCompany, amy, std::nullopt,
                                            report("Gate post").toPayload()));
    // The action runs inside the first drain below, after the backend has created the report and
    // before the pass sees the answer. It captures locals by reference, which holds because the
    // drain finishes before the test returns.
    fault = IncidentCallFault{
        IncidentCallFault::Call::create, IncidentCallFault::Kind::goesThrough, std::nullopt, [&] {
            platform::Clock::setFixedNow(
                platform::DateTime::fromMillisecondsSinceEpoch(1765705560000));
            awaitTask(service->queueDraftSubmission(key, kCompany, amy, std::nullopt,
                                                    report("Gate post, left side").toPayload()));
        }};

    awaitTask(service->drainSubmissionOutbox());
    // The first pass sent the text it had picked up, "Gate post". The record queued meanwhile
    // under the same key is a different press and must not be removed with it.
    EXPECT_EQ(stored(), "Gate post draft");
    ASSERT_EQ(queued().size(), 1) << "the later press still waits";

    awaitTask(service->drainSubmissionOutbox());
    // Still one row, now with the new text, so the kept press went out as a save over the created
    // report.
    EXPECT_EQ(stored(), "Gate post, left side draft");
    EXPECT_TRUE(queued().isEmpty());
}

// Another driver signs in on the device while a pass is out: what is left of the first
// driver's reports waits for them instead of going out under the newcomer.
TEST_F(IncidentDrainFaultTest, ADriverChangeDuringAPassLeavesTheRestForTheirOwner)
{
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705500000"), kCompany, amy,
                                   QStringLiteral("pending"), report("Gate post").toPayload()));
    awaitTask(service->queueSubmit(QStringLiteral("submit-1765705600000"), kCompany, amy,
                                   QStringLiteral("pending"), report("Mirror").toPayload()));
    // The switch happens once "Gate post" is submitted, with "Mirror" still to come, so the pass
    // has to look at the signed-in user again between records and not just at its start.
    fault = IncidentCallFault{IncidentCallFault::Call::submit, IncidentCallFault::Kind::goesThrough,
                              std::nullopt, [&] { signInAs(UserRole::driver, ben); }};

    awaitTask(service->drainSubmissionOutbox());
    EXPECT_EQ(stored(), "Gate post submitted");
    const QList<PendingIncidentSubmission> left = queued();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].driverId, amy);
}

} // namespace

} // namespace incident_service_test
