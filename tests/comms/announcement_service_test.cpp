/*
 * Tests AnnouncementService: how the office saves drafts, and what becomes of a driver's views and
 * acknowledgements when they can't be sent. A receipt that fails still raises its error to the
 * caller, but it can also be stored in an outbox kept in the preferences. A drain trigger later
 * sends what is stored, and the tests start it by signing in, coming back online, switching
 * workplace or calling it directly. To make sending fail they register other handlers on the
 * backend, and restoreReceipts() has to put the usual ones back before anything can get through.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/outbox_drains.h"
#include "backend/repository_factory.h"
#include "comms/announcement_repository.h"
#include "comms/announcement_service.h"
#include "comms_backend_fixture.h"
#include "localbackend/functions/comms.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;
using Action = PendingAnnouncementReceiptAction;

// What the caller gets to see in place of the backend's own permission denied text.
const char *const kRefused = "You do not have permission for this action.";

// Lets a test go offline and back by hand. It starts online, so a return has to be preceded by
// going offline.
class TestOnlineSource final : public OnlineStatusSource
{
public:
    bool isOnline() const override { return online; }
    void set(bool value)
    {
        // Set before the signal goes out, so that a slot which asks isOnline() already gets the
        // new answer.
        online = value;
        Q_EMIT onlineChanged(value);
    }
    bool online = true;
};

// Starts every test with the driver signed in, because receipts are the driver's; the draft tests
// switch to the office themselves.
class AnnouncementServiceTest : public testsupport::CommsBackendFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so its setup is in place for as
        // long as this class needs it.
        CommsBackendFixture::SetUp();
        signInAs(driver);
    }

    void TearDown() override
    {
        // The clock is shared by the whole process. A time fixed by one test would otherwise still
        // hold in the next.
        platform::Clock::reset();
        CommsBackendFixture::TearDown();
    }

    // Every view and acknowledgement the backend is asked for fails.
    void refuseReceipts()
    {
        // These handlers take the place of the usual ones and stay until restoreReceipts() is
        // called.
        for (const char *function : {"record_announcement_view", "acknowledge_announcement"})
            backend().registerRpc(QString::fromLatin1(function),
                                  [](const localbackend::RpcCall &) -> Json {
                                      throw platform::RestError(QStringLiteral("permission denied"),
                                                                QStringLiteral("42501"));
                                  });
    }

    // Registers the whole set of comms functions again, so it also undoes a test's own handler for
    // another of them, such as the one for the recipient scope.
    void restoreReceipts() { localbackend::functions::registerCommsFunctions(backend()); }

    // A published announcement's id and current version, made by the office.
    std::pair<QString, QString> publish(const char *title)
    {
        signInAs(office);
        const QList<AnnouncementCategory> categories = awaitTask(service().listCategories());
        // The draft asks for acknowledgement, because the backend refuses to record one for an
        // announcement that does not.
        const AnnouncementDetail draft = awaitTask(
            service().upsertDraft(QStringLiteral("Details follow."), categories.front().id, true,
                                  QString::fromLatin1(title)));
        awaitTask(service().publishAnnouncement(draft.announcement.id));
        const AnnouncementDetail published
            = awaitTask(service().getOfficeAnnouncement(draft.announcement.id));
        // Unlike the helper in the repository tests, this one hands back to the driver, so
        // receipts can be sent straight after it.
        signInAs(driver);
        return {published.announcement.id, published.currentVersion.id};
    }

    // Returns whatever is stored, including receipts of other drivers and workplaces, which the
    // drain tests need in order to see what was left alone.
    QList<PendingAnnouncementReceipt> queued()
    {
        return awaitTask(service().receiptOutbox().pending());
    }

    // Made once the fixture has registered its preferences store.
    AnnouncementService &service()
    {
        // Later calls get the same service, also after another member has signed in.
        if (!m_service)
            m_service = std::make_unique<AnnouncementService>(RepositoryFactory::announcements(),
                                                              preferences);
        return *m_service;
    }

private:
    std::unique_ptr<AnnouncementService> m_service;
};

} // namespace

// The same text saved twice without a draft id makes two announcements, since each save sends a
// null p_id. Severity and audience are not arguments of the call and come out as info and all
// active drivers.
TEST_F(AnnouncementServiceTest, ADraftIsAlwaysNewWithSeverityInfoForAllActiveDrivers)
{
    signInAs(office);
    const QString category = awaitTask(service().listCategories()).front().id;
    const AnnouncementDetail first
        = awaitTask(service().upsertDraft("Body", category, true, "Title"));
    const AnnouncementDetail second
        = awaitTask(service().upsertDraft("Body", category, true, "Title"));
    EXPECT_NE(first.announcement.id, second.announcement.id);
    const Json draft = lastParams(QStringLiteral("upsert_announcement_draft"));
    EXPECT_EQ(draft["p_id"], nullptr);
    EXPECT_EQ(draft["p_severity"], "info");
    EXPECT_EQ(draft["p_requires_acknowledgement"], true);
    EXPECT_EQ(lastParams(QStringLiteral("set_announcement_recipient_scope"))["p_scope_type"],
              "all_active_drivers");
    EXPECT_EQ(second.recipientScope.scopeType, AnnouncementRecipientScopeType::allActiveDrivers);
}

TEST_F(AnnouncementServiceTest, AFailedAudienceCarriesTheStoredDraftWhichASecondSaveCompletes)
{
    signInAs(office);
    const QString category = awaitTask(service().listCategories()).front().id;
    // Only the second step of the save fails. By then the draft itself is stored, and a plain
    // retry without its id would leave a duplicate behind.
    backend().registerRpc(QStringLiteral("set_announcement_recipient_scope"),
                          [](const localbackend::RpcCall &) -> Json {
                              throw platform::RestError(QStringLiteral("connection reset"),
                                                        QStringLiteral("08006"));
                          });
    QString storedId;
    // Caught by hand because the test needs the draft's id from the error. If nothing is thrown,
    // ADD_FAILURE records that and the empty id then ends the test.
    try {
        awaitTask(service().upsertDraft("Body", category, false, "Title"));
        ADD_FAILURE() << "the audience failure was not raised";
    } catch (const AnnouncementAudienceError &error) {
        storedId = error.draftId();
    }
    ASSERT_FALSE(storedId.isEmpty());
    restoreReceipts();

    // Passing the stored id makes this an edit of that draft, and the audience is set on it in the
    // same call.
    const AnnouncementDetail saved
        = awaitTask(service().upsertDraft("Body, edited", category, false, "Title", storedId));
    EXPECT_EQ(saved.announcement.id, storedId);
    EXPECT_EQ(saved.currentVersion.body, "Body, edited");
    EXPECT_EQ(lastParams(QStringLiteral("upsert_announcement_draft"))["p_id"],
              storedId.toStdString());
    EXPECT_EQ(lastParams(QStringLiteral("set_announcement_recipient_scope"))["p_announcement_id"],
              storedId.toStdString());
    // One entry in the office's list shows that the second save added no further draft.
    EXPECT_EQ(awaitTask(service().listOfficeAnnouncements(std::nullopt)).size(), 1);
}

TEST_F(AnnouncementServiceTest, AFailedViewIsQueuedOnlyWithQueueingOnAndBothIdsGiven)
{
    refuseReceipts();
    // The outbox is not emptied between the rows, so the row that queues has to stay last. Each of
    // the others lacks just one condition, and an empty driver id counts as none.
    const struct
    {
        const char *name;
        std::optional<QString> companyId;
        std::optional<QString> driverId;
        bool queueOnFailure;
        bool queues;
    } cases[] = {
        {"queueing off", companyA, driver.id, false, false},
        {"no driver", companyA, std::nullopt, true, false},
        {"no workplace", std::nullopt, driver.id, true, false},
        {"an empty driver id", companyA, QString(), true, false},
        {"queueing on with both ids", companyA, driver.id, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Queueing does not hide the failure: the last row raises the same sentence as the rest.
        testsupport::expectStateError(
            [&] {
                awaitTask(
                    service().recordView("a-1", c.companyId, c.driverId, "v-1", c.queueOnFailure));
            },
            kRefused);
        EXPECT_EQ(queued().size(), c.queues ? 1 : 0);
    }
    const PendingAnnouncementReceipt receipt = queued().front();
    // The id is made of the action, the announcement and the version, so the same view of the same
    // version always gets the same one.
    EXPECT_EQ(receipt.clientOperationId, "view_a-1_v-1");
    EXPECT_EQ(receipt.action, Action::view);
    EXPECT_EQ(receipt.companyId, companyA);
    EXPECT_EQ(receipt.driverId, driver.id);
    // A view confirms no wording; only an acknowledgement stores the sentence.
    EXPECT_FALSE(receipt.wordingSnapshot);
}

TEST_F(AnnouncementServiceTest, RepeatedFailuresKeepOneRecordPerActionWithTheLatestTime)
{
    refuseReceipts();
    // Fixes the clock at the given minute after nine, so the stored time shows which of the
    // attempts was kept.
    const auto acknowledgeAt = [&](int minute) {
        platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 9, minute));
        testsupport::expectStateError(
            [&] { awaitTask(service().acknowledge("a-1", companyA, driver.id, "v-1")); }, kRefused);
    };
    acknowledgeAt(0);
    acknowledgeAt(5);
    testsupport::expectStateError(
        [&] { awaitTask(service().recordView("a-1", companyA, driver.id, "v-1")); }, kRefused);
    // Without a driver id this failure is not queued, so it must not add to the two records
    // expected below.
    testsupport::expectStateError(
        [&] { awaitTask(service().acknowledge("a-1", companyA, std::nullopt, "v-2")); }, kRefused);

    // Four failures leave two records. The acknowledgements of 9:00 and 9:05 share the id
    // ack_a-1_v-1 and leave one record with the later time, the view has an id of its own, and the
    // one without a driver is missing.
    const QList<PendingAnnouncementReceipt> pending = queued();
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].clientOperationId, "ack_a-1_v-1");
    EXPECT_EQ(pending[0].enqueuedAt, platform::DateTime::utc(2026, 12, 15, 9, 5));
    EXPECT_EQ(pending[0].wordingSnapshot, AnnouncementRepository::acknowledgementWording);
    EXPECT_EQ(pending[1].clientOperationId, "view_a-1_v-1");
}

TEST_F(AnnouncementServiceTest, QueuedReceiptsAreSentInOrderOnSignInAndOnReturnOnline)
{
    const auto [first, firstVersion] = publish("Yard closed");
    const auto [second, secondVersion] = publish("New rota");
    refuseReceipts();
    EXPECT_ANY_THROW(awaitTask(service().acknowledge(first, companyA, driver.id, firstVersion)));
    EXPECT_ANY_THROW(awaitTask(service().recordView(second, companyA, driver.id, secondVersion)));
    // Stored for the driver and workplace passed in, not for the driver signed in. It stands for a
    // receipt that someone else left on the same device.
    EXPECT_ANY_THROW(
        awaitTask(service().recordView(first, companyB, otherDriver.id, firstVersion)));
    ASSERT_EQ(queued().size(), 3);

    TestOnlineSource online;
    const std::unique_ptr<OutboxDrainTrigger> trigger = OutboxDrains::makeTrigger(&online, session);
    QSignalSpy passes(trigger.get(), &OutboxDrainTrigger::passFinished);
    QSignalSpy failures(trigger.get(), &OutboxDrainTrigger::drainFailed);

    // Still refused: the first receipt stops the drain and everything stays queued.
    trigger->setSignedInUser(OutboxDrains::senderOf(session));
    // The pass runs through the event loop, so the test has to pump events until its signal
    // arrives.
    ASSERT_TRUE(pumpUntil([&] { return passes.count() == 1; }));
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(queued().size(), 3);

    restoreReceipts();
    // Drops the refused attempt from the log, so that the list built below holds only what this
    // second pass sent.
    backend().clearRequestLog();
    // It is the change back to online that starts the pass; the signed-in user is not set again.
    online.set(false);
    online.set(true);
    ASSERT_TRUE(pumpUntil([&] { return passes.count() == 2; }));
    // The signal's first argument is the number of receipts sent: two of the three, as the last
    // belongs to the other driver.
    EXPECT_EQ(passes.at(1).at(0).toInt(), 2);
    const QList<PendingAnnouncementReceipt> left = queued();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.front().driverId, otherDriver.id);

    QStringList sent;
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        // The prefix is 13 characters long, so mid(13) leaves the bare function name.
        if (request.path.startsWith(QStringLiteral("/rest/v1/rpc/")))
            sent.append(request.path.mid(13) + QLatin1Char(' ')
                        + platform::json::parse(request.body)["p_announcement_id"].get<QString>());
    }
    // The order is that of queueing: the acknowledgement was stored first, so it goes first.
    EXPECT_EQ(
        sent,
        (QStringList{"acknowledge_announcement " + first, "record_announcement_view " + second}));
}

// The driver moves to their other workplace while the first receipt is on its way: the pass
// stops there, the rest wait unsent for their own workplace, and the switch starts a pass for the
// new one.
TEST_F(AnnouncementServiceTest, ASwitchOfWorkplaceDuringADrainStopsItAndDrainsTheNewWorkplace)
{
    const auto [yard, yardVersion] = publish("Yard closed");
    const auto [rota, rotaVersion] = publish("New rota");
    // No announcement with this id is made here. The test checks that its receipt is sent after
    // the switch, not what the backend makes of it.
    const QString elsewhere = QStringLiteral("a0000000-0000-4000-8000-0000000000bb");
    struct Queued
    {
        QString announcementId;
        QString versionId;
        QString companyId;
    };
    const Queued records[] = {
        {yard, yardVersion, companyA}, {rota, rotaVersion, companyA}, {elsewhere, "v-b", companyB}};
    // The records go straight into the outbox, so no failing request is needed to get them there.
    // All three belong to the same driver and differ in workplace.
    for (const Queued &record : records) {
        PendingAnnouncementReceipt receipt;
        receipt.clientOperationId = PendingAnnouncementReceipt::operationIdFor(
            Action::view, record.announcementId, record.versionId);
        receipt.companyId = record.companyId;
        receipt.driverId = driver.id;
        receipt.announcementId = record.announcementId;
        receipt.versionId = record.versionId;
        receipt.action = Action::view;
        receipt.enqueuedAt = platform::DateTime::utc(2026, 12, 15, 9);
        awaitTask(service().receiptOutbox().enqueue(receipt));
    }
    TestOnlineSource online;
    const std::unique_ptr<OutboxDrainTrigger> trigger = OutboxDrains::makeTrigger(&online, session);
    QSignalSpy passes(trigger.get(), &OutboxDrainTrigger::passFinished);
    // The connection lasts as long as this object. The backend outlives the test body, and without
    // a context it could later call the lambda with references to locals that are gone.
    QObject switchContext;
    bool switched = false;
    QObject::connect(&backend(), &localbackend::LocalBackend::requestHandled, &switchContext,
                     [&](const localbackend::LoggedRequest &request) {
                         // Without the flag the view sent for the new workplace would match as
                         // well and set off the switch a second time.
                         if (switched
                             || !request.path.endsWith(QLatin1String("/record_"
                                                                     "announcement_view")))
                             return;
                         switched = true;
                         // The session has to change before the trigger is told, because the
                         // sender and the workplace passed on are read from it.
                         session.user->companyId = companyB;
                         session.membership->companyId = companyB;
                         // As the session's change tells the trigger.
                         trigger->setSignedInUser(OutboxDrains::senderOf(session),
                                                  OutboxDrains::workplaceOf(session));
                     });
    backend().clearRequestLog();

    trigger->setSignedInUser(OutboxDrains::senderOf(session), OutboxDrains::workplaceOf(session));
    // The first pass is the one cut short by the switch, the second is the one the switch started.
    ASSERT_TRUE(pumpUntil([&] { return passes.count() == 2; }));
    // Waits until nothing is running any more, so that a late request would still reach the log
    // before it is read.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());

    QStringList sent;
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        if (request.path.endsWith(QLatin1String("/record_announcement_view")))
            sent.append(platform::json::parse(request.body)["p_announcement_id"].get<QString>());
    }
    // The receipt for rota was queued between these two, yet it is not sent, as its workplace is
    // no longer the current one.
    EXPECT_EQ(sent, (QStringList{yard, elsewhere}));
    QStringList left;
    for (const PendingAnnouncementReceipt &receipt : queued())
        left.append(receipt.announcementId);
    EXPECT_TRUE(left.contains(rota)) << "the first workplace's receipt waits for it";
    EXPECT_FALSE(left.contains(yard));
}

// Each queued receipt is judged on its own: whose it is, and what the backend answered for it.
TEST_F(AnnouncementServiceTest, ADrainSkipsOtherWorkplacesDropsRefusalsAndStopsWhenUnanswered)
{
    const auto [yard, yardVersion] = publish("Yard closed");
    const auto [rota, rotaVersion] = publish("New rota");
    const QString gone = QStringLiteral("a0000000-0000-4000-8000-0000000000aa");
    struct Queued
    {
        QString announcementId;
        QString versionId;
        QString companyId;
    };
    // Of the two receipts in a row the first is the one under test and the second is sound. In the
    // first three rows the second must still be sent, which gives 1, whether the first is kept or
    // dropped. A dropped receipt is not counted as sent.
    const struct
    {
        const char *name;
        QList<Queued> records;
        bool unanswered; // the backend answers every view with a server error
        int sent; // -1: the pass reports a failure
        QStringList left;
    } cases[] = {
        {"a receipt queued in another workplace waits for it",
         {{yard, yardVersion, companyB}, {rota, rotaVersion, companyA}},
         false,
         1,
         {yard}},
        {"a receipt of a version that was replaced is dropped",
         {{yard, QStringLiteral("v-replaced"), companyA}, {rota, rotaVersion, companyA}},
         false,
         1,
         {}},
        {"a receipt of an announcement that is gone is dropped",
         {{gone, yardVersion, companyA}, {rota, rotaVersion, companyA}},
         false,
         1,
         {}},
        {"an unanswered receipt stops the drain and keeps the rest",
         {{yard, yardVersion, companyA}, {rota, rotaVersion, companyA}},
         true,
         -1,
         {yard, rota}},
    };
    TestOnlineSource online;
    const std::unique_ptr<OutboxDrainTrigger> trigger = OutboxDrains::makeTrigger(&online, session);
    QSignalSpy passes(trigger.get(), &OutboxDrainTrigger::passFinished);
    QSignalSpy failures(trigger.get(), &OutboxDrainTrigger::drainFailed);
    trigger->setSignedInUser(OutboxDrains::senderOf(session));
    // Signing in starts a pass of its own on an empty outbox. It is waited for here, so that it
    // can't be mistaken for the pass of the first row.
    ASSERT_TRUE(pumpUntil([&] { return passes.count() == 1; }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole queue is stored under this one key, so removing it clears what the previous
        // row left behind.
        preferences->remove(AnnouncementReceiptOutbox::preferenceKeyName);
        restoreReceipts();
        // A server error says nothing about the receipt itself, so the drain must not drop it as
        // it does a refused one.
        if (c.unanswered)
            backend().registerRpc(QStringLiteral("record_announcement_view"),
                                  [](const localbackend::RpcCall &) -> Json {
                                      throw platform::RestError(
                                          QStringLiteral("upstream unavailable"), QString(),
                                          QString(), QString(), 503);
                                  });
        for (const Queued &record : c.records) {
            PendingAnnouncementReceipt receipt;
            receipt.clientOperationId = PendingAnnouncementReceipt::operationIdFor(
                Action::view, record.announcementId, record.versionId);
            receipt.companyId = record.companyId;
            receipt.driverId = driver.id;
            receipt.announcementId = record.announcementId;
            receipt.versionId = record.versionId;
            receipt.action = Action::view;
            receipt.enqueuedAt = platform::DateTime::utc(2026, 12, 15, 9);
            awaitTask(service().receiptOutbox().enqueue(receipt));
        }
        // Cleared after the queue is filled and just before the drain, so the log and both signal
        // counts belong to this row alone.
        backend().clearRequestLog();
        passes.clear();
        failures.clear();

        awaitTask(trigger->drainNow());
        // A pass that fails is reported as finished too, so one signal is expected in every row.
        ASSERT_EQ(passes.count(), 1);
        EXPECT_EQ(failures.count(), c.sent < 0 ? 1 : 0);
        if (c.sent >= 0) {
            EXPECT_EQ(passes.at(0).at(0).toInt(), c.sent);
        }
        QStringList left;
        for (const PendingAnnouncementReceipt &receipt : queued())
            left.append(receipt.announcementId);
        // Joined into text so that a failure prints readable ids; the order of the receipts left
        // counts as well.
        EXPECT_EQ(left.join(QStringLiteral(", ")).toStdString(),
                  c.left.join(QStringLiteral(", ")).toStdString());
        // Only the first row begins with a receipt of the other workplace. Its announcement id
        // must not turn up in any request, as it would then have been sent under the wrong one.
        if (c.records.front().companyId == companyB) {
            for (const localbackend::LoggedRequest &request : backend().requestLog())
                EXPECT_FALSE(request.body.contains(yard.toUtf8()))
                    << "sent under another workplace";
        }
    }
}
