/*
 * Checks a service that boils connectivity reports down to one online flag and an onlineChanged
 * signal. Most cases hand it a scripted monitor; by the time the service is built it has already
 * asked that monitor for a first check. A case then answers or fails that check, or pushes a
 * report, and compares the flag and the signals. Answers to a check come through the event loop
 * and need pumping, while a report takes effect before report() returns.
 */
#include "backend/connectivity_status_service.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

#include "platform/connectivity/system_connectivity_monitor.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"

using platform::ConnectionKind;
using platform::ScriptedConnectivityMonitor;

namespace {

// The monitor is declared first because the service's initializer uses it; swapping the two
// members would pass an unbuilt pointer.
struct Started
{
    std::shared_ptr<ScriptedConnectivityMonitor> monitor
        = std::make_shared<ScriptedConnectivityMonitor>();
    std::unique_ptr<ConnectivityStatusService> service
        = std::make_unique<ConnectivityStatusService>(monitor);
};

void pumpBriefly()
{
    // A failed ASSERT_TRUE leaves only this helper, so the calling case is marked failed but still
    // runs on.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

} // namespace

TEST(ConnectivityStatusService, StartsOnlineAndPublishesTheFirstCheckEvenWhenUnchanged)
{
    Started s;
    QSignalSpy spy(s.service.get(), &ConnectivityStatusService::onlineChanged);
    EXPECT_TRUE(s.service->isOnline());
    EXPECT_EQ(s.monitor->checkCount(), 1);

    s.monitor->answerChecks({ConnectionKind::wifi});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toBool(), true);
    EXPECT_TRUE(s.service->isOnline());
}

TEST(ConnectivityStatusService, FirstCheckAnsweringNoConnectionGoesOffline)
{
    Started s;
    QSignalSpy spy(s.service.get(), &ConnectivityStatusService::onlineChanged);
    s.monitor->answerChecks({ConnectionKind::none});
    ASSERT_TRUE(testsupport::pumpUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(spy.at(0).at(0).toBool(), false);
    EXPECT_FALSE(s.service->isOnline());
}

TEST(ConnectivityStatusService, AFailingCheckChangesNothingAndPublishesNothing)
{
    Started s;
    QSignalSpy spy(s.service.get(), &ConnectivityStatusService::onlineChanged);
    s.monitor->failChecks(QStringLiteral("no monitor"));
    // No signal is expected, so there is nothing to wait for; the loop is run until at rest before
    // zero is counted.
    pumpBriefly();
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(s.service->isOnline());
}

TEST(ConnectivityStatusService, ReportsCountAsOnlineWhenAnyKindIsAConnection)
{
    struct Case
    {
        const char *name;
        QList<ConnectionKind> report;
        bool online;
    };
    // An empty list counts as offline just like a lone none, and one real kind outweighs none
    // beside it.
    const Case cases[] = {
        {"only none", {ConnectionKind::none}, false},
        {"empty", {}, false},
        {"none and wifi", {ConnectionKind::none, ConnectionKind::wifi}, true},
        {"ethernet", {ConnectionKind::ethernet}, true},
        {"vpn", {ConnectionKind::vpn}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new pair for each row, so that each starts online instead of with the last row's
        // state.
        Started s;
        s.monitor->report(c.report);
        EXPECT_EQ(s.service->isOnline(), c.online);
    }
}

TEST(ConnectivityStatusService, PublishesAReportOnlyWhenTheStateChanges)
{
    Started s;
    QSignalSpy spy(s.service.get(), &ConnectivityStatusService::onlineChanged);
    s.monitor->report({ConnectionKind::none});
    s.monitor->report({ConnectionKind::none});
    // A different report with the same outcome publishes nothing either.
    s.monitor->report({});
    s.monitor->report({ConnectionKind::mobile});
    s.monitor->report({ConnectionKind::wifi});
    // Five reports give two signals: the first none turns online to false, mobile turns it back to
    // true, and the other three leave the flag as it was.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toBool(), false);
    EXPECT_EQ(spy.at(1).at(0).toBool(), true);
}

TEST(ConnectivityStatusService, ProcessServiceFollowsTheRegisteredMonitor)
{
    auto monitor = std::make_shared<ScriptedConnectivityMonitor>();
    platform::PlatformServices::setConnectivity(monitor);
    ConnectivityStatusService &service = ConnectivityStatusService::instance();
    EXPECT_EQ(&ConnectivityStatusService::instance(), &service);
    monitor->report({ConnectionKind::none});
    EXPECT_FALSE(service.isOnline());

    // Service and registration are process-wide, so both are cleared for later cases. The local
    // pointer keeps the monitor alive for the count below, which shows that calling instance()
    // twice led to one check.
    ConnectivityStatusService::resetInstance();
    platform::PlatformServices::reset();
    EXPECT_EQ(monitor->checkCount(), 1);
}

TEST(SystemConnectivityMonitor, AlwaysAnswersWithAtLeastOneKind)
{
    platform::SystemConnectivityMonitor monitor;
    // The real monitor's answer depends on the machine, so only its not being empty can be
    // checked.
    const QList<ConnectionKind> kinds = testsupport::awaitTask(monitor.checkConnectivity());
    EXPECT_FALSE(kinds.isEmpty());
    EXPECT_FALSE(platform::SystemConnectivityMonitor::interfaceKinds().isEmpty());
}
