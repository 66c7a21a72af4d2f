// What a user waits for against a distant backend: the app against the local backend behind a
// loopback proxy that holds each request and each answer for half the round-trip time. Each case
// prints its figure, the requests it made and the depth of their longest chain, and holds the
// depth to its bound. PLIMSORRA_BENCH_RTT_MS sets the round trip
// (scripts/bench: 50 ms); the default is longer, so that a loaded machine's slow turns of the loop
// cannot pass for a round trip and make two reads started together look like a chain.

#include <QPushButton>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_bootstrap.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "platform/routing/router.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/ui/router_view.h"
#include "screens/app_flow_fixture.h"
#include "screens/driver/home/driver_home_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "support/await_task.h"
#include "support/backend/latency_proxy.h"

namespace round_trip_benchmark_test {

std::chrono::milliseconds benchRoundTrip()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("PLIMSORRA_BENCH_RTT_MS", &ok);
    return std::chrono::milliseconds(ok && ms > 0 ? ms : 200);
}

class RoundTripBenchmark : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        AppFlowFixture::SetUp();
        setStoredDeviceMode(QStringLiteral("personal"));
        proxy = std::make_unique<testsupport::LatencyProxy>(baseUrl(), benchRoundTrip());
        clientUrl = proxy->url();
    }

    void TearDown() override
    {
        AppFlowFixture::TearDown();
        proxy.reset();
        setBuildTargetPlatformForTests(std::nullopt);
    }

    // Prints one figure the way scripts/bench collects them; answers the depth.
    int report(const char *figure, qint64 fromMs, qint64 toMs)
    {
        const int depth = proxy->depthBetween(fromMs, toMs);
        // PLIMSORRA_BENCH_VERBOSE lists the flow's requests with their times.
        if (qEnvironmentVariableIsSet("PLIMSORRA_BENCH_VERBOSE")) {
            for (const auto &exchange : proxy->exchanges()) {
                if (exchange.startedMs >= fromMs)
                    std::printf("    %6lld %6lld  %s %s\n",
                                static_cast<long long>(exchange.startedMs - fromMs),
                                static_cast<long long>(exchange.endedMs - fromMs),
                                exchange.method.constData(), qPrintable(exchange.path));
            }
        }
        std::printf("[round trips] %-36s %5lld ms  %3d requests  %d deep  (round trip %lld ms)\n",
                    figure, static_cast<long long>(toMs - fromMs),
                    proxy->countBetween(fromMs, toMs), depth,
                    static_cast<long long>(benchRoundTrip().count()));
        std::fflush(stdout);
        return depth;
    }

    void signIn(const QString &email)
    {
        type(QStringLiteral("login_identifier_field"), email);
        type(QStringLiteral("loginPasswordField"), password);
        click(find<QPushButton>(QStringLiteral("login_primary_button")));
    }

    // Waits for the first record drawn on the dashboard; the proxy's time of that moment.
    qint64 dashboardDrawnAt()
    {
        qint64 drawn = -1;
        testsupport::pumpUntil(
            [&] {
                auto *screen = app->findChild<OfficeDashboardScreen *>();
                if (screen != nullptr && screen->shownData() != nullptr)
                    drawn = proxy->elapsedMs();
                return drawn >= 0;
            },
            std::chrono::seconds(30));
        return drawn;
    }

    // Opens the route and answers when its loads have ended, timed from the opening.
    int openAndSettle(const QString &route, const char *figure)
    {
        EXPECT_TRUE(testsupport::pumpUntilAtRest(std::chrono::seconds(30)));
        const qint64 from = proxy->elapsedMs();
        app->router().go(route);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return location() == route; }));
        EXPECT_TRUE(testsupport::pumpUntilAtRest(std::chrono::seconds(30)));
        qint64 last = from;
        for (const auto &exchange : proxy->exchanges()) {
            if (exchange.startedMs >= from)
                last = std::max(last, exchange.endedMs);
        }
        return report(figure, from, last);
    }

    std::unique_ptr<testsupport::LatencyProxy> proxy;
};

TEST_F(RoundTripBenchmark, OfficeSignInDrawsTheDashboardWithinFourRoundTrips)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the desktop board is the desktop build's";
    createMember(officeEmail, QStringLiteral("office"));
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    const qint64 pressed = proxy->elapsedMs();
    signIn(officeEmail);
    const qint64 drawn = dashboardDrawnAt();
    ASSERT_GE(drawn, 0);
    EXPECT_LE(report("sign-in to dashboard figures", pressed, drawn), 4);

    // The office pages opened from there, each timed from its route.
    EXPECT_LE(openAndSettle(QStringLiteral("/office/checks/plimsorra"), "checks list"), 2);
    EXPECT_LE(openAndSettle(QStringLiteral("/office/reports/attendance"), "attendance report"), 2);
}

TEST_F(RoundTripBenchmark, ASavedSessionStartDrawsTheDashboardWithinThreeRoundTrips)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the desktop board is the desktop build's";
    createMember(officeEmail, QStringLiteral("office"));
    // An earlier run signed in on this device and kept its session.
    SupabaseConfigService::useInProcessBackend(clientUrl.toString(), anonKey());
    testsupport::awaitTask(SupabaseConfigService::initialize());
    testsupport::awaitTask(
        SupabaseClientProvider::client().auth().signInWithPassword(officeEmail, password));
    SupabaseConfigService::resetForTests();
    AppBootstrap::resetForTests();
    AppSession::resetForTests();

    const qint64 started = proxy->elapsedMs();
    startApp();
    const qint64 drawn = dashboardDrawnAt();
    ASSERT_GE(drawn, 0);
    EXPECT_EQ(location(), QStringLiteral("/office"));
    EXPECT_LE(report("saved session to dashboard figures", started, drawn), 3);
}

TEST_F(RoundTripBenchmark, TheDriverHomeIsDrawnWithinTwoRoundTripsOfItsRoute)
{
    // Driver accounts sign in on the phone build's terms.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    createMember(driverEmail, QStringLiteral("driver"));
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    signIn(driverEmail);
    qint64 opened = -1;
    qint64 drawn = -1;
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            if (opened < 0 && location() == QStringLiteral("/driver"))
                opened = proxy->elapsedMs();
            auto *home = app->findChild<DriverHomeScreen *>();
            if (opened >= 0 && home != nullptr
                && home->loadState() == DriverHomeScreen::LoadState::loaded && !home->isLoading())
                drawn = proxy->elapsedMs();
            return drawn >= 0;
        },
        std::chrono::seconds(30)));
    // What the driver waits for: the day drawn from the home's first load.
    EXPECT_LE(report("driver home drawn", opened, drawn), 2);

    // What follows the drawing (the reminders, the geofence's own reconcile, the outstanding
    // card's summaries, the task badge) is printed, not held to a bound.
    ASSERT_TRUE(testsupport::pumpUntilAtRest(std::chrono::seconds(30)));
    qint64 last = opened;
    for (const auto &exchange : proxy->exchanges()) {
        if (exchange.startedMs >= opened)
            last = std::max(last, exchange.endedMs);
    }
    report("driver home settled", opened, last);
}

} // namespace round_trip_benchmark_test
