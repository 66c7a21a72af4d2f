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
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "platform/routing/router.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/app_flow_fixture.h"
#include "screens/driver/home/driver_home_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/fleet/office_vehicle_detail_screen.h"
#include "support/await_task.h"
#include "support/backend/latency_proxy.h"
#include "time/company_clock.h"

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
        return report(figure, from, settledAfter(from));
    }

    // Waits until the app is at rest; the end of the last exchange started from the time given.
    qint64 settledAfter(qint64 from)
    {
        EXPECT_TRUE(testsupport::pumpUntilAtRest(std::chrono::seconds(30)));
        qint64 last = from;
        for (const auto &exchange : proxy->exchanges()) {
            if (exchange.startedMs >= from)
                last = std::max(last, exchange.endedMs);
        }
        return last;
    }

    // Signs the driver in and holds the home's drawing, timed from its route, to two round
    // trips; prints what follows the drawing (the reminders, the geofence's own reconcile, the
    // outstanding card's summaries, the task badge) without a bound.
    void signInTheDriver(const char *drawnFigure, const char *settledFigure)
    {
        // Driver accounts sign in on the phone build's terms.
        setBuildTargetPlatformForTests(TargetPlatform::phone);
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
                    && home->loadState() == DriverHomeScreen::LoadState::loaded
                    && !home->isLoading())
                    drawn = proxy->elapsedMs();
                return drawn >= 0;
            },
            std::chrono::seconds(30)));
        EXPECT_LE(report(drawnFigure, opened, drawn), 2);
        report(settledFigure, opened, settledAfter(opened));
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
    // What follows (the feed's first live moment, the checklist refresh) is printed, not bound.
    report("sign-in to dashboard settled", pressed, settledAfter(pressed));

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
    createMember(driverEmail, QStringLiteral("driver"));
    signInTheDriver("driver home drawn", "driver home settled");
    const DriverHomeScreen *home = app->findChild<DriverHomeScreen *>();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->data().has_value());
    EXPECT_TRUE(home->data()->todayShifts.isEmpty());
}

TEST_F(RoundTripBenchmark, ADriverWithAShiftTodaySeesTheDayWithinTwoRoundTripsOfItsRoute)
{
    const QString driver = createMember(driverEmail, QStringLiteral("driver"));
    // On shift since an hour ago at a depot, in a week the office has published.
    const platform::DateTime now = platform::Clock::nowUtc();
    const platform::DateTime start = now.addSeconds(-3'600);
    const platform::DateTime end = now.addSeconds(7 * 3'600);
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QString depot = platform::json::stringAt(
        seed(QStringLiteral("depots"), Json{{"company_id", company}, {"name", "North yard"}})
            .front(),
        "id");
    seed(QStringLiteral("rota_weeks"),
         Json{{"company_id", company},
              {"week_start_date", clock.dateKey(clock.mondayOfWeek(start))},
              {"published", true}});
    const QString shift
        = platform::json::stringAt(seed(QStringLiteral("shifts"),
                                        Json{{"company_id", company},
                                             {"driver_id", driver},
                                             {"driver_name_snapshot", "Robin Marsh"},
                                             {"depot_id", depot},
                                             {"depot_name_snapshot", "North yard"},
                                             {"scheduled_start", start.toUtcIsoString()},
                                             {"scheduled_end", end.toUtcIsoString()}})
                                       .front(),
                                   "id");
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", shift},
              {"company_id", company},
              {"driver_id", driver},
              {"depot_id", depot},
              {"scheduled_start", start.toUtcIsoString()},
              {"scheduled_end", end.toUtcIsoString()},
              {"actual_start", start.toUtcIsoString()},
              {"status", "onShift"}});

    signInTheDriver("driver home with a shift drawn", "driver home with a shift settled");
    const DriverHomeScreen *home = app->findChild<DriverHomeScreen *>();
    ASSERT_NE(home, nullptr);
    ASSERT_TRUE(home->data().has_value());
    ASSERT_EQ(home->data()->todayShifts.size(), 1);
    EXPECT_EQ(home->data()->todayShifts.front().id, shift);
    EXPECT_TRUE(home->data()->attendanceByShiftId.value(shift).actualStart.has_value())
        << "the shift's attendance is drawn with it";
}

TEST_F(RoundTripBenchmark, AVehiclePageWithFiveDocumentsSettlesWithinThreeRoundTripsOfItsRoute)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the desktop board is the desktop build's";
    const QString office = createMember(officeEmail, QStringLiteral("office"));
    const QString vehicle
        = platform::json::stringAt(seed(QStringLiteral("vehicles"),
                                        Json{{"company_id", company}, {"registration", "SF23 VAN"}})
                                       .front(),
                                   "id");
    const QString type = platform::json::stringAt(seed(QStringLiteral("vehicle_document_types"),
                                                       Json{{"company_id", company},
                                                            {"type_key", "insurance_certificate"},
                                                            {"name", "Insurance certificate"},
                                                            {"is_builtin", true}})
                                                      .front(),
                                                  "id");
    for (int index = 0; index < 5; ++index)
        seed(QStringLiteral("vehicle_documents"),
             Json{{"company_id", company},
                  {"vehicle_id", vehicle},
                  {"document_type_id", type},
                  {"title", QStringLiteral("Paper %1").arg(index + 1).toStdString()},
                  {"expiry_date", "2030-01-01"},
                  {"created_by", office}});
    startApp();
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    signIn(officeEmail);
    ASSERT_GE(dashboardDrawnAt(), 0);
    // Timed from its route to the page drawn from its reads; what the drawn page loads of its
    // own (the maintenance block) is printed with the settled figure, without a bound.
    ASSERT_TRUE(testsupport::pumpUntilAtRest(std::chrono::seconds(30)));
    const QString route = AppRoutes::officeVehicle(vehicle);
    const qint64 from = proxy->elapsedMs();
    app->router().go(route);
    qint64 drawn = -1;
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            auto *page = app->findChild<OfficeVehicleDetailScreen *>();
            if (location() == route && page != nullptr && page->data().has_value())
                drawn = proxy->elapsedMs();
            return drawn >= 0;
        },
        std::chrono::seconds(30)));
    EXPECT_EQ(app->findChild<OfficeVehicleDetailScreen *>()->data()->documents.size(), 5);
    EXPECT_LE(report("vehicle page, five documents, drawn", from, drawn), 3);
    report("vehicle page, five documents, settled", from, settledAfter(from));
}

TEST_F(RoundTripBenchmark, TheDriversDirectorySettlesWithinThreeRoundTripsOfItsRoute)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the desktop board is the desktop build's";
    createMember(officeEmail, QStringLiteral("office"));
    const QString driver = createMember(driverEmail, QStringLiteral("driver"));
    // On shift today, so the attendance read follows the shifts'.
    const platform::DateTime now = platform::Clock::nowUtc();
    seed(QStringLiteral("shifts"),
         Json{{"company_id", company},
              {"driver_id", driver},
              {"driver_name_snapshot", "Robin Marsh"},
              {"scheduled_start", now.toUtcIsoString()},
              {"scheduled_end", now.addSeconds(3'600).toUtcIsoString()}});
    startApp();
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    signIn(officeEmail);
    ASSERT_GE(dashboardDrawnAt(), 0);
    EXPECT_LE(openAndSettle(AppRoutes::officeDrivers, "drivers directory"), 3);
}

} // namespace round_trip_benchmark_test
