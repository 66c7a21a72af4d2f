/*
 * Exercises the driver's live notification stream, and the office's delivery diagnostics and test
 * sends, against a local backend. A stream loads the list when listening starts, again once its
 * realtime channel is live, and then after row changes, reconnects and refresh requests, until it
 * is cancelled. The stream cases count its signals with QSignalSpy and use pumpUntil to wait for
 * each expected count before causing the next event. The delivery cases compare the parameters
 * sent, feed in odd answers and check that a driver is refused both in the app and by the server
 * function.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "comms/driver_notification_service.h"
#include "comms/notification_delivery_service.h"
#include "comms_backend_fixture.h"
#include "support/await_task.h"
#include "support/expect_error.h"
#include "support/manual_time.h"

using testsupport::awaitTask;
using testsupport::pumpUntil;

namespace {

class DriverInbox : public testsupport::CommsBackendFixture
{
protected:
    void SetUp() override
    {
        CommsBackendFixture::SetUp();
        signInAs(driver);
    }

    // Type and creation time are left out, since the cases using these rows look at how many there
    // are and whose they are, not at their order.
    void notify(const Member &to, const char *title = "Shift changed")
    {
        seed(QStringLiteral("driver_notifications"),
             Json{{"company_id", to.companyId}, {"user_id", to.id}, {"title", title}});
    }

    // The index is the number of the emission, starting at 0, and the list is the signal's first
    // argument. Callers check the spy's count first, because an index past the end is not allowed.
    static QList<DriverNotification> listAt(const QSignalSpy &spy, qsizetype index)
    {
        return spy.at(index).at(0).value<QList<DriverNotification>>();
    }

    DriverNotificationService service{CompanyScope(session)};
};

} // namespace

TEST_F(DriverInbox, TheStreamYieldsAtOnceAndAgainOnTheWorkplacesChangesReturnsAndRefreshes)
{
    // The feed's reconnect wait passes when the case moves time on.
    testsupport::ManualTimers manual;
    notify(driver);
    const std::unique_ptr<DriverNotificationStream> stream
        = service.streamNotifications(companyA, driver.id);
    // The spy has to be attached before listen(), because the first load has already been
    // signalled when that task completes.
    QSignalSpy loaded(stream.get(), &DriverNotificationStream::notificationsLoaded);
    awaitTask(stream->listen());
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(listAt(loaded, 0).size(), 1);
    // The load that follows going live matters because a row written between the first load and
    // the subscription would otherwise stay unseen until the next event.
    ASSERT_TRUE(pumpUntil([&] { return backend().realtime().channelCount() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 2; })); // and again once live

    notify(otherDriver); // another workplace's row: no reload
    notify(driver, "Shift cancelled");
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 3; }));
    // The third list holds the row from the start and the cancelled shift. The row from the other
    // workplace is in the table too but must not appear.
    EXPECT_EQ(listAt(loaded, 2).size(), 2);
    EXPECT_EQ(listAt(loaded, 2).front().companyId, companyA);

    backend().realtime().dropConnections();
    // Time may only be moved once the reconnect timer has been set. Advancing earlier would pass
    // no timer, and the stream would then keep waiting for its one second.
    ASSERT_TRUE(pumpUntil([&] { return manual.untilNextTimer() == std::chrono::seconds(1); }));
    manual.advance(std::chrono::seconds(1));
    // Changes made while the connection was down bring no event, so the return itself has to cause
    // a load.
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 4; }));

    // The signal object is reached through the class and not through this service instance, so the
    // request needs no reference to the stream.
    DriverNotificationService::inboxRefreshSignals().requestRefresh();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 5; }));

    // Both triggers are fired after cancelling, a refresh request and a row change. The direct
    // read still sees all three rows, while the count of loads has to stay at 5.
    awaitTask(stream->cancel());
    DriverNotificationService::inboxRefreshSignals().requestRefresh();
    notify(driver, "Rota published");
    EXPECT_EQ(awaitTask(service.getNotifications(driver.id)).size(), 3); // a full round trip later
    EXPECT_EQ(loaded.count(), 5);
    EXPECT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 0; }));
}

TEST_F(DriverInbox, AFailedLoadIsReportedAndTheStreamGoesOn)
{
    const std::unique_ptr<DriverNotificationStream> stream
        = service.streamNotifications(companyA, driver.id);
    QSignalSpy loaded(stream.get(), &DriverNotificationStream::notificationsLoaded);
    QSignalSpy failed(stream.get(), &DriverNotificationStream::loadFailed);
    awaitTask(stream->listen());
    ASSERT_TRUE(pumpUntil([&] { return backend().realtime().channelCount() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 2; })); // and again once live

    // Without a workplace the next load cannot run. The refresh request is what starts that load,
    // since clearing the session here raises no failure by itself until something is read.
    session.membership.reset();
    session.user.reset();
    DriverNotificationService::inboxRefreshSignals().requestRefresh();
    ASSERT_TRUE(pumpUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(failed.at(0).at(0).toString(), "No active workplace selected.");

    // The stream is not restarted. The new row reaches it through the subscription it kept across
    // the failed load.
    signInAs(driver);
    notify(driver);
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 3; }));
    EXPECT_EQ(listAt(loaded, 2).size(), 1);
    awaitTask(stream->cancel());
}

TEST_F(DriverInbox, TheShiftHookCompletesAtOnceWithoutCallingTheBackend)
{
    Shift shift;
    shift.id = QStringLiteral("s1");
    bool loaded = false;
    // The loader has the coroutine type the hook expects and records whether its body ran. The
    // hook must complete without running it.
    DriverNotificationService::ShiftLoader loader
        = [&loaded](QString) -> QCoro::Task<QList<Shift>> {
        loaded = true;
        co_return QList<Shift>{};
    };
    awaitTask(DriverNotificationService::handleShiftMutation(shift, loader));
    // The second argument may also be a shift in place of a loader, and this form must not call
    // the backend either.
    awaitTask(DriverNotificationService::handleShiftMutation(shift, shift));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(DriverInbox, DeliveryDiagnosticsReadOnlyAListOfObjects)
{
    signInAs(office);
    seed(QStringLiteral("notification_outbox"),
         Json{{"company_id", companyA},
              {"recipient_user_id", driver.id},
              {"channel", "push"},
              {"status", "failed"}});
    const NotificationDeliveryService delivery;
    const QList<NotificationDeliveryDiagnostic> listed = awaitTask(delivery.listDiagnostics());
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front().status, "failed");
    EXPECT_EQ(lastParams(QStringLiteral("list_notification_delivery_diagnostics")),
              (Json{{"p_limit", 50}, {"p_company_id", companyA}}));

    // A single object is not wrapped into a list, and the text "[]" is not parsed as one. These
    // answers and null all give an empty list instead of an error.
    for (const Json &answer :
         {Json{{"channel", "push"}, {"status", "failed"}}, Json(nullptr), Json("[]")}) {
        SCOPED_TRACE(answer.dump());
        // The answer is captured by value because the handler stays registered after the loop's
        // list of answers is gone.
        backend().registerRpc(QStringLiteral("list_notification_delivery_diagnostics"),
                              [answer](const localbackend::RpcCall &) { return answer; });
        EXPECT_TRUE(awaitTask(delivery.listDiagnostics()).isEmpty());
    }
}

TEST_F(DriverInbox, TestSendsNameTheirTargetOnlyWhenGivenAndReadOtherAnswersAsFailed)
{
    signInAs(office);
    const NotificationDeliveryService delivery;
    EXPECT_TRUE(awaitTask(delivery.requestTestPushForUser(driver.id)).accepted);
    EXPECT_EQ(lastParams(QStringLiteral("request_test_push_for_user")),
              (Json{{"p_target_user_id", driver.id}, {"p_company_id", companyA}}));

    // Without a target the parameter is left out altogether and not sent as null. With one, the
    // same function gets both ids, as the next call shows.
    EXPECT_TRUE(awaitTask(delivery.requestTestEvaluateShiftReminders()).accepted);
    EXPECT_EQ(lastParams(QStringLiteral("request_test_evaluate_shift_reminders")),
              (Json{{"p_company_id", companyA}}));
    awaitTask(delivery.requestTestEvaluateShiftReminders(driver.id));
    EXPECT_EQ(lastParams(QStringLiteral("request_test_evaluate_shift_reminders")),
              (Json{{"p_target_user_id", driver.id}, {"p_company_id", companyA}}));

    // The accepted object is inside a list, and the reader does not look into it. The result is
    // therefore refused, with push as the channel and the general failure sentence.
    backend().registerRpc(QStringLiteral("request_test_in_app_notification"),
                          [](const localbackend::RpcCall &) {
                              return Json::array({Json{{"accepted", true}}});
                          });
    const NotificationTestResult refused = awaitTask(delivery.requestTestInAppNotification());
    EXPECT_FALSE(refused.accepted);
    EXPECT_EQ(refused.channel, NotificationChannel::push);
    EXPECT_EQ(refused.message, "Test notification failed.");
}

TEST_F(DriverInbox, DeliveryDiagnosticsAndTestSendsRefuseADriverBeforeAnyRequest)
{
    signInAs(driver);
    // The log is emptied after signing in, so requests from the setup cannot be mistaken for
    // requests made by the calls below.
    backend().clearRequestLog();
    const NotificationDeliveryService delivery;
    // The calls cover the shift reminder test with and without a target, because each form has to
    // pass the same office check.
    const std::function<void()> calls[] = {
        [&] { awaitTask(delivery.listDiagnostics()); },
        [&] { awaitTask(delivery.requestTestPushForUser(secondDriver.id)); },
        [&] { awaitTask(delivery.requestTestInAppNotification()); },
        [&] { awaitTask(delivery.requestTestEvaluateShiftReminders()); },
        [&] { awaitTask(delivery.requestTestEvaluateShiftReminders(secondDriver.id)); },
    };
    for (const std::function<void()> &call : calls) {
        EXPECT_EQ(testsupport::stateFailureText(call),
                  "Office access is required for this operation.");
    }
    EXPECT_EQ(dataRequests(), 0);
}

TEST_F(DriverInbox, TheBackendCreatesTheInAppTestForTheOfficeOnlyAndRefusesADriver)
{
    signInAs(office);
    const NotificationDeliveryService delivery;
    const NotificationTestResult created = awaitTask(delivery.requestTestInAppNotification());
    EXPECT_TRUE(created.accepted);
    EXPECT_EQ(created.message, "Test in-app notification created.");
    // The office user who asks for the test is also its recipient, so exactly one row must carry
    // that user's id.
    int ownRows = 0;
    for (const Json &row : backend().rows(QStringLiteral("driver_notifications")))
        ownRows += platform::json::stringAt(row, "user_id") == office.id ? 1 : 0;
    EXPECT_EQ(ownRows, 1);

    // Past the app's own guard, straight to the server function.
    signInAs(driver);
    // The client is called directly, so this refusal comes from the server function. 42501 is
    // PostgreSQL's code for insufficient privilege.
    const QString refusal = testsupport::stateFailureText([] {
        awaitTask(SupabaseClientProvider::client().rpc(
            QStringLiteral("request_test_in_app_notification"), Json::object()));
    });
    EXPECT_TRUE(refusal.contains(QLatin1String("42501"))) << refusal.toStdString();
}
