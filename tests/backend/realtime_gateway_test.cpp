/*
 * Checks the realtime gateway at two levels. Plain tests cover channel names and feed status
 * sequences through applyStatus(), with no connection made. The RealtimeFeed cases subscribe
 * against the fixture's backend as a member of two companies, wait until the status is live, then
 * add rows and watch which tables the callback names. Network steps are awaited with pumpUntil(),
 * because subscribing returns before the channel has joined.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "backend/supabase_realtime_gateway.h"
#include "support/await_task.h"
#include "support/backend/configured_backend_fixture.h"

using testsupport::awaitTask;
using testsupport::pumpUntil;

namespace {

// Short waits, so that a dropped connection is retried after 20 and then 50 ms and the cases stay
// quick.
platform::supabase::RealtimeTiming quickTiming()
{
    platform::supabase::RealtimeTiming timing;
    timing.heartbeatMs = 200;
    timing.joinTimeoutMs = 3'000;
    timing.reconnectBackoffMs = {20, 50};
    return timing;
}

class RealtimeFeed : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        companyA
            = seed(QStringLiteral("companies"), Json{{"name", "Alpha"}})[0]["id"].get<QString>();
        companyB
            = seed(QStringLiteral("companies"), Json{{"name", "Bravo"}})[0]["id"].get<QString>();
        // The client has to be configured before the sign-in that follows can use it.
        configureClient();
        // In the office of both: the channel's own filter is what keeps Bravo's changes out.
        signInAsMember({companyA, companyB});
    }

    // Inserts through the backend, not through the gateway, so the gateway hears of the row only
    // by its feed.
    void addAlert(const QString &companyId)
    {
        seed(QStringLiteral("alerts"),
             Json{{"company_id", companyId}, {"type", "missed_clock_in"}, {"title", "Late"}});
    }

    QString companyA;
    QString companyB;
    SupabaseRealtimeGateway gateway{quickTiming()};
    QList<RealtimeTable> changes;
};

} // namespace

TEST(SupabaseRealtimeGateway, ChannelNamesListTheMembersInTheOrderGiven)
{
    using T = RealtimeTable;
    // Order is the caller's and is not sorted, so the same tables in another order give another
    // name. A repeated table counts once, at its first place: alerts, attendance, alerts ends in
    // alerts_attendance.
    const std::pair<QList<T>, const char *> cases[] = {
        {{T::attendance, T::alerts}, "plimsorra_live_c1_attendance_alerts"},
        {{T::attendance, T::alerts, T::shiftVehicleUsage},
         "plimsorra_live_c1_attendance_alerts_shiftVehicleUsage"},
        {{T::driverNotifications}, "plimsorra_live_c1_driverNotifications"},
        {{T::alerts, T::attendance, T::alerts}, "plimsorra_live_c1_alerts_attendance"},
    };
    for (const auto &[tables, name] : cases)
        EXPECT_EQ(SupabaseRealtimeGateway::channelName(QStringLiteral("c1"), tables), name);
}

TEST(SupabaseRealtimeGateway, AsksForOneRefetchPerReturnToLive)
{
    using S = RealtimeConnectionStatus;
    // The first live is no return and asks for nothing. After that, each way back to live asks
    // once however many steps lie between: reconnecting, reconnecting, offline, live, live makes
    // one.
    const std::pair<QList<S>, int> cases[] = {
        {{S::reconnecting, S::live}, 0},
        {{S::live, S::offline, S::live}, 1},
        {{S::live, S::reconnecting, S::live}, 1},
        {{S::live, S::reconnecting, S::reconnecting, S::offline, S::live, S::live}, 1},
        {{S::live, S::disconnected, S::live, S::reconnecting, S::live}, 2},
    };
    for (const auto &[statuses, refetches] : cases) {
        // A gateway remembers whether it has been live, so each row needs its own.
        SupabaseRealtimeGateway gateway;
        QSignalSpy spy(&gateway, &RealtimeGateway::refetchNeeded);
        for (const S status : statuses)
            gateway.applyStatus(status);
        EXPECT_EQ(spy.count(), refetches);
    }
}

TEST(SupabaseRealtimeGateway, SaysOnceWhenTheFeedFirstTurnsLive)
{
    using S = RealtimeConnectionStatus;
    // Unlike the refetch, this signal comes once in a gateway's life: three times live still gives
    // 1.
    const std::pair<QList<S>, int> cases[] = {
        {{S::reconnecting}, 0},
        {{S::reconnecting, S::live}, 1},
        {{S::live, S::reconnecting, S::live, S::offline, S::live}, 1},
    };
    for (const auto &[statuses, firsts] : cases) {
        SupabaseRealtimeGateway gateway;
        QSignalSpy spy(&gateway, &RealtimeGateway::firstLive);
        for (const S status : statuses)
            gateway.applyStatus(status);
        EXPECT_EQ(spy.count(), firsts);
    }
}

TEST_F(RealtimeFeed, NoTablesOrNoCompanyGiveAnInertSubscription)
{
    const auto none = gateway.subscribeCompanyChanges(companyA, {}, {});
    const auto nobody = gateway.subscribeCompanyChanges(QString(), {}, {RealtimeTable::alerts});
    // Both calls return the very same object, so no channel state can hang on it, and cancelling
    // it has to do nothing.
    EXPECT_EQ(none, nobody);
    EXPECT_EQ(gateway.status(), RealtimeConnectionStatus::disconnected);
    EXPECT_TRUE(gateway.subscriptions().isEmpty());
    awaitTask(none->cancel());
    EXPECT_EQ(backend().realtime().connectionCount(), 0);
}

TEST_F(RealtimeFeed, ReportsChangesOfTheCompanysRowsOfTheSubscribedTables)
{
    const auto subscription = gateway.subscribeCompanyChanges(
        companyA, [this](RealtimeTable table) { changes.append(table); }, {RealtimeTable::alerts});
    // Already set when subscribe returns, before the event loop has run.
    EXPECT_EQ(gateway.status(), RealtimeConnectionStatus::reconnecting);
    // Rows are added only after this point, so a missing change cannot be put down to a join still
    // under way.
    ASSERT_TRUE(pumpUntil([&] { return gateway.status() == RealtimeConnectionStatus::live; }));

    addAlert(companyB); // another company's: sent first if it were sent at all
    addAlert(companyA);
    ASSERT_TRUE(pumpUntil([&] { return !changes.isEmpty(); }));
    // Exactly one entry: Bravo's alert went in first, so if it got through, the list would hold it
    // as well.
    EXPECT_EQ(changes, QList<RealtimeTable>{RealtimeTable::alerts});

    const QString alertId = backend().rows(QStringLiteral("alerts")).last()["id"].get<QString>();
    backend().tables().clear(QStringLiteral("alerts"));
    // The alert comes back under its old id with a new status. The callback names just the table,
    // so the sign of this change is a second entry in the list.
    backend().insertRows(QStringLiteral("alerts"),
                         Json{{"id", alertId}, {"company_id", companyA}, {"status", "resolved"}});
    ASSERT_TRUE(pumpUntil([&] { return changes.size() == 2; }));

    awaitTask(subscription->cancel());
    // A second cancel has to be harmless, since an owner may cancel on more than one path.
    awaitTask(subscription->cancel());
    EXPECT_TRUE(gateway.subscriptions().isEmpty());
    // Cancelling the only channel also closes the connection, but the backend sees that later,
    // hence the pumping.
    EXPECT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 0; }));
}

TEST_F(RealtimeFeed, ADroppedConnectionReconnectsAndAsksForOneRefetch)
{
    QSignalSpy refetches(&gateway, &RealtimeGateway::refetchNeeded);
    const auto subscription = gateway.subscribeCompanyChanges(
        companyA, [this](RealtimeTable table) { changes.append(table); }, {RealtimeTable::alerts});
    ASSERT_TRUE(pumpUntil([&] { return gateway.status() == RealtimeConnectionStatus::live; }));
    EXPECT_EQ(refetches.count(), 0);

    backend().realtime().dropConnections();
    // The refetch belongs to the return, not to the drop: the status below is live again when it
    // has been asked for.
    ASSERT_TRUE(pumpUntil([&] { return refetches.count() == 1; }));
    EXPECT_EQ(gateway.status(), RealtimeConnectionStatus::live);

    // The rejoined channel delivers again.
    addAlert(companyA);
    ASSERT_TRUE(pumpUntil([&] { return changes.size() == 1; }));

    // Disposes with the subscription still open: the gateway must drop it itself, and going to
    // disconnected must not ask for another refetch.
    awaitTask(gateway.dispose());
    EXPECT_TRUE(gateway.subscriptions().isEmpty());
    EXPECT_EQ(gateway.status(), RealtimeConnectionStatus::disconnected);
    EXPECT_EQ(refetches.count(), 1);
}

TEST_F(RealtimeFeed, AChannelOpenedBesideALiveOneHearsTheNextChangeAtOnce)
{
    // The timing the app runs with: a join left unanswered would only be retried after seconds.
    SupabaseRealtimeGateway first;
    QList<RealtimeTable> firstChanges;
    const auto firstSubscription = first.subscribeCompanyChanges(
        companyA, [&](RealtimeTable table) { firstChanges.append(table); },
        {RealtimeTable::attendance, RealtimeTable::alerts});
    ASSERT_TRUE(pumpUntil([&] { return first.status() == RealtimeConnectionStatus::live; }));

    SupabaseRealtimeGateway second;
    const auto secondSubscription = second.subscribeCompanyChanges(
        companyA, [this](RealtimeTable table) { changes.append(table); }, {RealtimeTable::alerts});
    // The limit of 500 ms is the point of the case: with the default wait, a join that succeeded
    // only on a retry could pass too.
    ASSERT_TRUE(pumpUntil([&] { return second.status() == RealtimeConnectionStatus::live; },
                          std::chrono::milliseconds(500)));
    // The two table lists differ, so the channels have different names and the backend counts
    // both.
    EXPECT_EQ(backend().realtime().channelCount(), 2);

    addAlert(companyA);
    EXPECT_TRUE(pumpUntil([&] { return !changes.isEmpty() && !firstChanges.isEmpty(); },
                          std::chrono::milliseconds(500)));
    EXPECT_EQ(changes, QList<RealtimeTable>{RealtimeTable::alerts});

    // Cancelled before the locals go: the first callback writes to firstChanges by reference, and
    // that list is destroyed ahead of the gateway declared before it.
    awaitTask(secondSubscription->cancel());
    awaitTask(firstSubscription->cancel());
}
