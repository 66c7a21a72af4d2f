#include <QSignalSpy>
#include <gtest/gtest.h>

#include "backend/supabase_realtime_gateway.h"
#include "support/await_task.h"
#include "support/backend/configured_backend_fixture.h"

using testsupport::awaitTask;
using testsupport::pumpUntil;

namespace {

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
        configureClient();
    }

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
    const std::pair<QList<S>, int> cases[] = {
        {{S::reconnecting, S::live}, 0},
        {{S::live, S::offline, S::live}, 1},
        {{S::live, S::reconnecting, S::live}, 1},
        {{S::live, S::reconnecting, S::reconnecting, S::offline, S::live, S::live}, 1},
        {{S::live, S::disconnected, S::live, S::reconnecting, S::live}, 2},
    };
    for (const auto &[statuses, refetches] : cases) {
        SupabaseRealtimeGateway gateway;
        QSignalSpy spy(&gateway, &RealtimeGateway::refetchNeeded);
        for (const S status : statuses)
            gateway.applyStatus(status);
        EXPECT_EQ(spy.count(), refetches);
    }
}

TEST_F(RealtimeFeed, NoTablesOrNoCompanyGiveAnInertSubscription)
{
    const auto none = gateway.subscribeCompanyChanges(companyA, {}, {});
    const auto nobody = gateway.subscribeCompanyChanges(QString(), {}, {RealtimeTable::alerts});
    EXPECT_EQ(none, nobody);
    EXPECT_EQ(gateway.status(), RealtimeConnectionStatus::disconnected);
    EXPECT_TRUE(gateway.subscriptions().isEmpty());
    awaitTask(none->cancel());
    EXPECT_EQ(backend().realtime().connectionCount(), 0);
}
