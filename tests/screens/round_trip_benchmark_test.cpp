// What a user waits for against a distant backend: the app against the local backend behind a
// loopback proxy that holds each request and each answer for half the round-trip time. Each case
// prints its figure, the requests it made and the depth of their longest chain, and holds the
// depth to its bound. PLIMSORRA_BENCH_RTT_MS sets the round trip
// (scripts/bench: 50 ms); the default is longer, so that a loaded machine's slow turns of the loop
// cannot pass for a round trip and make two reads started together look like a chain.

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

#include "account/driver_login_identity.h"
#include "app/app_bootstrap.h"
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/crash_reporting.h"
#include "app/driver_primary_navigation.h"
#include "app/target_platform.h"
#include "app/ui/app_launcher.h"
#include "app/ui/office_routes.h"
#include "backend/demo_mode.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "devices/device_profile.h"
#include "localbackend/demo_backend.h"
#include "localbackend/local_backend.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/app_flow_fixture.h"
#include "screens/driver/home/driver_home_screen.h"
#include "screens/office/dashboard/office_dashboard_screen.h"
#include "screens/office/fleet/office_vehicle_detail_screen.h"
#include "support/await_task.h"
#include "support/backend/latency_proxy.h"
#include "support/office_route_locations.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"
#include "widgets/checklist_views.h"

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

// Whether the page still shows that it is loading: a spinner, a loading card or skeleton, or a
// "Loading …" line, where the user can see it.
bool showsLoading(QWidget *page)
{
    if (page == nullptr)
        return true;
    QWidget *window = page->window();
    const auto seen = [window](const QWidget *widget) { return widget->isVisibleTo(window); };
    for (const ProgressSpinner *spinner : page->findChildren<ProgressSpinner *>()) {
        if (seen(spinner))
            return true;
    }
    for (const AsyncStateCard *card : page->findChildren<AsyncStateCard *>()) {
        if (card->isLoading() && seen(card))
            return true;
    }
    for (const ChecklistLoadingSkeleton *skeleton :
         page->findChildren<ChecklistLoadingSkeleton *>()) {
        if (seen(skeleton))
            return true;
    }
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        const QString text = label->text();
        if (text.startsWith(QLatin1String("Loading "))
            && (text.endsWith(QChar(0x2026)) || text.endsWith(QLatin1String("..."))) && seen(label))
            return true;
    }
    return false;
}

// How deep a page's requests went, timed from its route: to its content drawn (the last moment
// it showed that it was loading, or the route when it never did) and to the last answer of
// what it started.
struct RouteDepth
{
    QString route;
    int drawn = 0;
    int settled = 0;
    int requests = 0;
    qint64 settledMs = 0;
};

// The demo workplace, as the demo program lays it, behind the proxy: every office page the app
// routes to, opened one after the other as the office user, then the driver's tabs as the
// demo's driver on the phone build. One table of their depths is printed, and each is held to
// three round trips to its content and six to its last answer.
class RoundTripBenchmarkOnTheDemo : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        resetApp();
        DemoMode::resetForTests();
        localbackend::DemoBackend::setPasswordHashIterations(1000);
        // A Wednesday morning of the demo's published week.
        platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 16, 10, 0));
        demo = localbackend::DemoBackend::start(home.filePath(QStringLiteral("demo")),
                                                QDate(2026, 12, 16), 0,
                                                DriverLoginIdentity::loginDomain());
        proxy = std::make_unique<testsupport::LatencyProxy>(demo->backend().baseUrl(),
                                                            benchRoundTrip());
        DemoMode::activate({demo->signIn().email, demo->signIn().password,
                            demo->driverSignIn().email, demo->driverSignIn().password,
                            demo->inviteCode(), demo->setupCode()});
    }

    void TearDown() override
    {
        resetApp();
        DemoMode::resetForTests();
        proxy.reset();
        demo.reset();
        localbackend::DemoBackend::setPasswordHashIterations(std::nullopt);
        setBuildTargetPlatformForTests(std::nullopt);
        platform::Clock::reset();
    }

    // Puts the program back to before its start: no window, no session, no stored sign-in, a
    // personal device.
    void resetApp()
    {
        AppLauncher::resetForTests();
        app = nullptr;
        if (DeviceProfile::instance().mode())
            testsupport::awaitTask(DeviceProfile::instance().clearMode());
        AppSession::resetForTests();
        AppBootstrap::resetForTests();
        CrashReporting::resetForTests();
        SupabaseConfigService::resetForTests();
        auto preferences = std::make_shared<platform::InMemoryPreferencesStore>();
        preferences->setString(QStringLiteral("plimsorra_device_usage_mode"),
                               QStringLiteral("personal"));
        platform::PlatformServices::setPreferences(preferences);
        platform::PlatformServices::setSecureStore(
            std::make_shared<platform::InMemorySecureStore>());
    }

    QString location() const { return app->router().currentLocation(); }
    QWidget *currentPage() const { return app->view().currentPage(); }

    void startAndSignIn(TargetPlatform target, const QString &email, const QString &password)
    {
        setBuildTargetPlatformForTests(target);
        SupabaseConfigService::useInProcessBackend(proxy->url().toString(),
                                                   demo->backend().anonKey());
        testsupport::awaitTask(AppLauncher::startApp());
        app = qobject_cast<PlimSorraApp *>(AppLauncher::content());
        ASSERT_NE(app, nullptr);
        if (target == TargetPlatform::desktop)
            app->resize(1280, 800);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app));
        ASSERT_TRUE(testsupport::pumpUntil([this] { return location() == AppRoutes::login; }));
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        QWidget *login = currentPage();
        QTest::keyClicks(login->findChild<QLineEdit *>("login_identifier_field"), email);
        QTest::keyClicks(login->findChild<QLineEdit *>("loginPasswordField"), password);
        auto *button = login->findChild<QPushButton *>("login_primary_button");
        ASSERT_NE(button, nullptr);
        pressedMs = proxy->elapsedMs();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // Signs in as the user gives it and takes the first workplace when asked to choose; answers
    // the proxy's time of the press.
    qint64 signInToTheFirstWorkplace(TargetPlatform target, const localbackend::DemoSignIn &user)
    {
        startAndSignIn(target, user.email, user.password);
        const qint64 pressed = pressedMs;
        const QString home = target == TargetPlatform::desktop ? QStringLiteral("/office")
                                                               : QStringLiteral("/driver");
        EXPECT_TRUE(testsupport::pumpUntil(
            [&] { return location() == AppRoutes::workplace || location().startsWith(home); },
            std::chrono::seconds(30)))
            << location().toStdString();
        if (location() == AppRoutes::workplace) {
            QWidget *tile = nullptr;
            EXPECT_TRUE(testsupport::pumpUntil(
                [&] { return (tile = currentPage()->findChild<QWidget *>("workplaceTile")); }));
            if (tile != nullptr)
                QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        }
        EXPECT_TRUE(testsupport::pumpUntil([&] { return location().startsWith(home); },
                                           std::chrono::seconds(30)))
            << location().toStdString();
        return pressed;
    }

    // Answers how deep the page went once the app is at rest, timed from `from`.
    RouteDepth measureUntilSettled(const QString &route, qint64 from)
    {
        qint64 drawn = -1;
        const auto watch = [&] {
            if (showsLoading(currentPage()))
                drawn = -1;
            else if (drawn < 0)
                drawn = proxy->elapsedMs();
            return false;
        };
        // At rest means no request is in flight and nothing is ready on the loop: the page's
        // last read has been answered and drawn.
        for (int calm = 0; calm < 2; ++calm) {
            testsupport::pumpUntilOrAtRest(watch, std::chrono::seconds(30));
            watch();
        }
        qint64 settled = from;
        for (const auto &exchange : proxy->exchanges()) {
            if (exchange.startedMs >= from)
                settled = std::max(settled, exchange.endedMs);
        }
        if (drawn < 0)
            drawn = settled;
        // PLIMSORRA_BENCH_VERBOSE lists each page's requests with their times.
        if (qEnvironmentVariableIsSet("PLIMSORRA_BENCH_VERBOSE")) {
            std::printf("  %s\n", qPrintable(route));
            for (const auto &exchange : proxy->exchanges()) {
                if (exchange.startedMs >= from)
                    std::printf("    %6lld %6lld  %s %s\n",
                                static_cast<long long>(exchange.startedMs - from),
                                static_cast<long long>(exchange.endedMs - from),
                                exchange.method.constData(), qPrintable(exchange.path));
            }
        }
        RouteDepth depth;
        depth.route = route;
        depth.drawn = proxy->depthBetween(from, std::max(from, drawn));
        depth.settled = proxy->depthBetween(from, settled);
        depth.requests = proxy->countBetween(from, settled);
        depth.settledMs = settled - from;
        return depth;
    }

    RouteDepth open(const QString &route, const QString &shownAs)
    {
        EXPECT_TRUE(testsupport::pumpUntilAtRest(std::chrono::seconds(30)));
        const qint64 from = proxy->elapsedMs();
        app->router().go(route);
        return measureUntilSettled(shownAs, from);
    }

    QTemporaryDir home;
    qint64 pressedMs = -1;
    std::unique_ptr<localbackend::DemoBackend> demo;
    std::unique_ptr<testsupport::LatencyProxy> proxy;
    PlimSorraApp *app = nullptr;
};

// The requests the backend answered, in order, each with how many changes to the backend's rows
// it followed, so that a read made again with nothing changed since can be told from a reload.
// A channel joining the change feed counts as a change: what was read before it may have missed
// one, and the page reads again once its feed is live.
class BackendReads final
{
public:
    explicit BackendReads(localbackend::LocalBackend &backend)
        : m_backend(backend)
    {
        keepRows();
        QObject::connect(&backend, &localbackend::LocalBackend::requestHandled, &m_context,
                         [this](const localbackend::LoggedRequest &request) { handled(request); });
    }

    void clear()
    {
        m_seen.clear();
        m_repeats.clear();
    }

    // Each request sent again, answered and all, before anything changed: "GET /rest/v1/x?…".
    const QStringList &repeats() const { return m_repeats; }

private:
    void keepRows()
    {
        for (const localbackend::TableSchema &table : m_backend.schema().tables())
            m_rows.insert(table.name, m_backend.rows(table.name));
    }

    // Whether any table's rows differ from those kept (held copies: a write detaches the
    // backend's own, so an untouched table compares by its pointer alone).
    bool rowsChanged()
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (m_backend.rows(it.key()) != it.value())
                return true;
        }
        return false;
    }

    void handled(const localbackend::LoggedRequest &request)
    {
        const int channels = m_backend.realtime().channelCount();
        if (channels > m_channels)
            ++m_changes;
        m_channels = channels;
        const QString sent = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path
            + (request.query.isEmpty() ? QString() : QLatin1Char('?') + request.query)
            + (request.body.isEmpty() ? QString()
                                      : QLatin1Char(' ') + QString::fromUtf8(request.body));
        if (m_seen.value(sent, -1) == m_changes && !m_repeats.contains(sent))
            m_repeats.append(sent);
        m_seen.insert(sent, m_changes);
        if (rowsChanged()) {
            ++m_changes;
            keepRows();
        }
    }

    localbackend::LocalBackend &m_backend;
    QObject m_context;
    QHash<QString, QList<Json>> m_rows;
    QHash<QString, int> m_seen;
    QStringList m_repeats;
    int m_changes = 0;
    int m_channels = 0;
};

void printDepths(const QList<RouteDepth> &depths)
{
    std::printf("[route depths] %-52s %5s %7s %8s %7s  (round trip %lld ms)\n", "route", "drawn",
                "settled", "requests", "ms", static_cast<long long>(benchRoundTrip().count()));
    for (const RouteDepth &depth : depths)
        std::printf("[route depths] %-52s %5d %7d %8d %7lld\n", qPrintable(depth.route),
                    depth.drawn, depth.settled, depth.requests,
                    static_cast<long long>(depth.settledMs));
    std::fflush(stdout);
}

TEST_F(RoundTripBenchmarkOnTheDemo,
       EveryOfficeRouteAndDriverTabIsDrawnWithinThreeRoundTripsAndSettledWithinSix)
{
    QList<RouteDepth> depths;
    const testsupport::RowsOfTable rowsOf
        = [this](const char *table) { return demo->backend().rows(QString::fromLatin1(table)); };

    // The demo's office user works in two workplaces: the first, as a user picks it.
    startAndSignIn(TargetPlatform::desktop, demo->signIn().email, demo->signIn().password);
    ASSERT_TRUE(testsupport::pumpUntil(
        [this] {
            return location() == AppRoutes::workplace
                || location().startsWith(QStringLiteral("/office"));
        },
        std::chrono::seconds(30)))
        << location().toStdString();
    if (location() == AppRoutes::workplace) {
        QWidget *tile = nullptr;
        ASSERT_TRUE(testsupport::pumpUntil(
            [&] { return (tile = currentPage()->findChild<QWidget *>("workplaceTile")); }));
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    }
    ASSERT_TRUE(
        testsupport::pumpUntil([this] { return location().startsWith(QStringLiteral("/office")); },
                               std::chrono::seconds(30)));
    for (const OfficeRoute &route : OfficeRoutes::routes()) {
        const QString shown = testsupport::officeRouteLocation(route.pattern, rowsOf);
        // The dashboard is where sign-in lands: it is opened again from another page.
        if (shown == QStringLiteral("/office") && location() == shown)
            open(QStringLiteral("/office/more"), "");
        depths.append(open(shown, route.pattern));
    }

    // The driver's tabs on the phone build: the home timed from its route at sign-in, the others
    // opened from it.
    resetApp();
    startAndSignIn(TargetPlatform::phone, demo->driverSignIn().email,
                   demo->driverSignIn().password);
    qint64 opened = -1;
    ASSERT_TRUE(testsupport::pumpUntil(
        [&] {
            if (location() == QStringLiteral("/driver"))
                opened = proxy->elapsedMs();
            return opened >= 0;
        },
        std::chrono::seconds(30)))
        << location().toStdString();
    depths.append(measureUntilSettled(QStringLiteral("/driver (from sign-in)"), opened));
    for (const DriverPrimaryNavDestination &tab : DriverPrimaryNavigation::destinations()) {
        if (tab.path != QStringLiteral("/driver"))
            depths.append(open(tab.path, tab.path));
    }

    printDepths(depths);
    EXPECT_EQ(depths.size(),
              OfficeRoutes::routes().size() + DriverPrimaryNavigation::destinations().size());
    for (const RouteDepth &depth : depths) {
        EXPECT_LE(depth.drawn, 3) << depth.route.toStdString() << " drawn";
        EXPECT_LE(depth.settled, 6) << depth.route.toStdString() << " settled";
    }
}

// Sign-in's session signals (the account, its workplace, its profile) and the page's own show
// must not each load the first page: every read of the way to the dashboard settled, and of the
// way to the driver's home settled, is sent once unless the backend changed in between.
TEST_F(RoundTripBenchmarkOnTheDemo, SigningInReadsNothingTwiceUntilTheFirstPageHasSettled)
{
    BackendReads reads(demo->backend());
    const qint64 officePressed = signInToTheFirstWorkplace(TargetPlatform::desktop, demo->signIn());
    RouteDepth office
        = measureUntilSettled(QStringLiteral("office sign-in to dashboard"), officePressed);
    ASSERT_NE(app->findChild<OfficeDashboardScreen *>(), nullptr);
    EXPECT_NE(app->findChild<OfficeDashboardScreen *>()->shownData(), nullptr);
    EXPECT_TRUE(reads.repeats().isEmpty()) << "read again at the office's sign-in:\n"
                                           << reads.repeats().join(QLatin1Char('\n')).toStdString();

    resetApp();
    reads.clear();
    const qint64 driverPressed
        = signInToTheFirstWorkplace(TargetPlatform::phone, demo->driverSignIn());
    RouteDepth driver
        = measureUntilSettled(QStringLiteral("driver sign-in to home"), driverPressed);
    ASSERT_NE(app->findChild<DriverHomeScreen *>(), nullptr);
    EXPECT_EQ(app->findChild<DriverHomeScreen *>()->loadState(),
              DriverHomeScreen::LoadState::loaded);
    EXPECT_TRUE(reads.repeats().isEmpty()) << "read again at the driver's sign-in:\n"
                                           << reads.repeats().join(QLatin1Char('\n')).toStdString();
    printDepths({office, driver});
}

} // namespace round_trip_benchmark_test
