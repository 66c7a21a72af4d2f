/*
 * Checks how alert rows are read, how acknowledge and resolve reach the server, and how the live
 * alert stream reloads. The row tests call the mappers directly. The feed tests share a fixture
 * with a local backend and a signed-in office user: they seed alerts, listen to a stream and count
 * its alertsLoaded signals with a QSignalSpy. Loads arrive through the event loop, so the tests
 * pump it until the expected count or content appears before taking the next step.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "comms/alert_rows.h"
#include "comms/alert_service.h"
#include "comms_backend_fixture.h"
#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/manual_time.h"

using testsupport::awaitTask;
using testsupport::pumpUntil;

TEST(AlertRows, ReadsTheRowWithFallbacksAndTheDeliveryReport)
{
    // The row mixes usable and odd values: a numeric company, a null type beside a filled
    // alert_type, a severity in the wrong case, an empty channel and a delivery that is not an
    // object.
    const Json row{
        {"id", "a1"},
        {"company_id", 7},
        {"type", nullptr},
        {"alert_type", "driverLate"},
        {"severity", "CRITICAL"},
        {"status", "acknowledged"},
        {"title", nullptr},
        {"detected_at", "2025-03-05T09:05:00Z"},
        {"delivery_channels", Json::array({"email", "", "push"})},
        {"delivery_status",
         Json::array({Json{{"channel", "email"}, {"attempted_at", "2025-03-05T09:06:00Z"}}, 3,
                      Json{{"channel", "push"}, {"attemptedAt", 12}}})},
    };
    const Alert alert = SupabaseRowMappers::alertFromRow(row);
    EXPECT_EQ(alert.companyId, "7");
    // The null type is passed over and alert_type is used in its place.
    EXPECT_EQ(alert.type, AlertType::driverLate);
    // Severity is matched by exact case, so "CRITICAL" falls back to info.
    EXPECT_EQ(alert.severity, AlertSeverity::info);
    EXPECT_EQ(alert.status, AlertStatus::acknowledged);
    EXPECT_EQ(alert.title, "");
    EXPECT_EQ(alert.detectedAt, platform::DateTime::utc(2025, 3, 5, 9, 5));
    EXPECT_EQ(alert.deliveryChannels, QStringList({"email", "push"}));
    // The bare 3 in the delivery list is skipped, leaving the email and push entries in their
    // order.
    ASSERT_EQ(alert.deliveries.size(), 2);
    EXPECT_EQ(alert.deliveries[0].attemptedAt, platform::DateTime::utc(2025, 3, 5, 9, 6));
    // The number 12 is not a readable time, so the delivery is kept without one.
    EXPECT_FALSE(alert.deliveries[1].attemptedAt);

    // Unknown or missing text falls back instead of throwing: a type becomes system and a status
    // becomes open.
    EXPECT_EQ(alertTypeFromString(QStringLiteral("driver_late")), AlertType::system);
    EXPECT_EQ(alertTypeFromString(std::nullopt), AlertType::system);
    EXPECT_EQ(alertStatusFromString(QStringLiteral("closed")), AlertStatus::open);
    // The mapper skips entries that are not objects, but an object whose channel is not text is an
    // error.
    EXPECT_THROW(AlertDelivery::fromMap(Json{{"channel", 3}}), platform::TypeError);
    try {
        SupabaseRowMappers::alertFromRow(Json{{"id", "a1"}});
        // Reached only if nothing was thrown, which would otherwise let the test pass without
        // checking the message.
        ADD_FAILURE() << "a row without company was read";
    } catch (const platform::StateError &e) {
        EXPECT_EQ(e.message(), "Alert id/company_id is missing.");
    }
}

namespace {

// Each test gets its own fixture object and therefore its own service. The service is built before
// SetUp() signs in, so it has to find the user when it is called, not when it is constructed.
class AlertFeed : public testsupport::CommsBackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the sign-in that builds on it.
        CommsBackendFixture::SetUp();
        signInAs(office);
    }

    void addAlert(const QString &companyId, const char *status = "open")
    {
        seed(QStringLiteral("alerts"),
             Json{{"company_id", companyId}, {"type", "shiftMissed"}, {"status", status}});
    }

    AlertService service;
};

} // namespace

TEST_F(AlertFeed, WithoutAWorkplaceTheStreamReportsTheFailureAndSubscribesToNothing)
{
    // With both membership and user gone there is no company to load alerts for. The stream must
    // report that once and open no connection.
    session.membership.reset();
    session.user.reset();
    const std::unique_ptr<AlertStream> stream = service.streamAlerts(AlertStatus::open);
    QSignalSpy failed(stream.get(), &AlertStream::loadFailed);
    awaitTask(stream->listen());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(backend().realtime().connectionCount(), 0);
}

TEST_F(AlertFeed, AcknowledgeAndResolveCallTheirFunctionsWithTheAlertsId)
{
    // Both functions have to be registered before the service calls them. Their null result is
    // enough, as the test looks at the parameters sent.
    for (const char *function : {"acknowledge_alert", "resolve_alert"})
        backend().registerRpc(QString::fromLatin1(function),
                              [](const localbackend::RpcCall &) { return Json(nullptr); });
    Alert alert;
    alert.id = QStringLiteral("a9");
    awaitTask(service.acknowledge(alert));
    EXPECT_EQ(lastParams(QStringLiteral("acknowledge_alert")), (Json{{"p_alert_id", "a9"}}));
    awaitTask(service.resolve(alert, QStringLiteral("Driver called in")));
    EXPECT_EQ(lastParams(QStringLiteral("resolve_alert")),
              (Json{{"p_alert_id", "a9"}, {"p_note", "Driver called in"}}));
}

TEST_F(AlertFeed, ABlankResolutionNoteIsSentAsNoNote)
{
    backend().registerRpc(QStringLiteral("resolve_alert"),
                          [](const localbackend::RpcCall &) { return Json(nullptr); });
    Alert alert;
    alert.id = QStringLiteral("a9");
    // A null string and one of spaces and a line break are both sent as a null p_note. The key
    // itself stays in the parameters.
    for (const QString &blank : {QString(), QStringLiteral("   \n ")}) {
        awaitTask(service.resolve(alert, blank));
        EXPECT_EQ(lastParams(QStringLiteral("resolve_alert")),
                  (Json{{"p_alert_id", "a9"}, {"p_note", nullptr}}));
    }
}

TEST_F(AlertFeed, AnAlertRaisedBeforeTheFeedIsLiveIsShownOnceItIs)
{
    // The server sends no change for what was written between the first read and the join.
    addAlert(companyA);
    const std::unique_ptr<AlertStream> stream = service.streamAlerts(AlertStatus::open);
    QSignalSpy loaded(stream.get(), &AlertStream::alertsLoaded);
    // Holding incoming messages keeps the channel from being joined while the first read
    // completes, which opens the gap this test is about.
    backend().realtime().holdIncoming();
    awaitTask(stream->listen());
    ASSERT_EQ(loaded.count(), 1);
    ASSERT_EQ(backend().realtime().channelCount(), 0);
    // Written after the first read and before the join, this alert can only appear if the stream
    // reads again once it is live.
    addAlert(companyA);
    backend().realtime().releaseIncoming();
    EXPECT_TRUE(pumpUntil([&] {
        return !loaded.isEmpty() && loaded.last().at(0).value<QList<Alert>>().size() == 2;
    }));
    awaitTask(stream->cancel());
}

TEST_F(AlertFeed, TheStreamYieldsAtOnceAndAgainOnEveryChangeReturnAndRefresh)
{
    // The feed's reconnect wait passes when the case moves time on.
    testsupport::ManualTimers manual;
    // Of these three alerts only the first is open and in the user's company, so the first load
    // holds one.
    addAlert(companyA);
    addAlert(companyA, "resolved");
    addAlert(companyB);
    const std::unique_ptr<AlertStream> stream = service.streamAlerts(AlertStatus::open);
    QSignalSpy loaded(stream.get(), &AlertStream::alertsLoaded);
    awaitTask(stream->listen());
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_EQ(loaded.at(0).at(0).value<QList<Alert>>().size(), 1);
    ASSERT_TRUE(pumpUntil([&] { return backend().realtime().channelCount() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 2; })); // and again once live

    addAlert(companyA);
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 3; }));
    EXPECT_EQ(loaded.at(2).at(0).value<QList<Alert>>().size(), 2);

    backend().realtime().dropConnections();
    // The reconnect timer must be set before time is moved on, or the advance would pass with
    // nothing to fire.
    ASSERT_TRUE(pumpUntil([&] { return manual.untilNextTimer() == std::chrono::seconds(1); }));
    manual.advance(std::chrono::seconds(1));
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 4; }));

    AlertService::inboxRefreshSignals().requestRefresh();
    ASSERT_TRUE(pumpUntil([&] { return loaded.count() == 5; }));

    awaitTask(stream->cancel());
    // After cancel neither a refresh request nor a new alert may cause another load, so the count
    // checked below stays at 5.
    AlertService::inboxRefreshSignals().requestRefresh();
    addAlert(companyA);
    // The three are the open alerts added for this company at the start, while live and after the
    // cancel.
    EXPECT_EQ(awaitTask(service.getOpenAlerts()).size(), 3); // a full round trip later
    EXPECT_EQ(loaded.count(), 5);
    EXPECT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 0; }));
}
