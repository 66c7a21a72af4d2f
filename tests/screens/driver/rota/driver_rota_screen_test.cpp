/*
 * Drives a driver's rota page through a router and view against a local test backend, with the
 * clock held at 10:40 on Wednesday 15 July 2026. A test seeds its rows first and then calls
 * open(), which builds the router and view and pumps events until the page stops loading. After
 * that it reads labels, buttons and cards by object name and clicks them as a user would. The
 * clock, the connectivity monitor and the session are shared by the whole process, so SetUp()
 * installs them and TearDown() takes the page down before the clock and the backend are reset.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/ui/app_router.h"
#include "backend/connectivity_status_service.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/driver/rota/driver_rota_screen.h"
#include "screens/driver/rota/driver_rota_week_schedule.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/phone_width.h"
#include "tasks/driver_task_badge_store.h"
#include "widgets/async_state_card.h"

namespace driver_rota_screen_test {

namespace {

using platform::DateTime;
using testsupport::kCompany;
using testsupport::pumpUntil;

// London wall clock in July 2026 (UTC+1); 13 July is a Monday.
DateTime londonJuly(int day, int hour = 0, int minute = 0)
{
    // The arguments are London wall time, and taking off one hour gives the UTC instant:
    // londonJuly(15, 10, 40) is 09:40 UTC, and londonJuly(13) is 23:00 UTC on 12 July. The fixed
    // 3600 seconds hold only while London is on summer time, so the helper does not suit winter
    // dates.
    return DateTime::utc(2026, 7, day, hour, minute).addSeconds(-3600);
}

// Signs Amy in as a driver and gives each test the same now and the same three published weeks. A
// test can still change the session or add rows before open(), as the page takes its data when it
// loads.
class DriverRotaScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
        // Wednesday 15 July, 10:40 in London.
        platform::Clock::setFixedNow(londonJuly(15, 10, 40));
        backend().setClock([] { return platform::Clock::nowUtc().toQDateTime(); });
        // The monitor is registered before the status service is reset, so that a service created
        // from then on meets the scripted monitor and not one left by an earlier test. The
        // scripted answer is wifi, so pages start online.
        monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
        monitor->answerChecks({platform::ConnectionKind::wifi});
        platform::PlatformServices::setConnectivity(monitor);
        ConnectivityStatusService::resetInstance();
        // Mondays of the three weeks the page can reach. Fourteen days from 15 July is 29 July,
        // which lies in the week of 27 July, so a walk to the cutoff needs all three.
        for (const char *week : {"2026-07-13", "2026-07-20", "2026-07-27"})
            seed(QStringLiteral("rota_weeks"),
                 Json{{"company_id", kCompany}, {"week_start_date", week}, {"published", true}});
        signInAs(UserRole::driver, amy);
        session.user->displayName = QStringLiteral("Amy Driver");
        // The result is dropped, so the call counts only for its side effects. The fixture's
        // session is installed after it and has the last word; it is passed by address, which is
        // why a test can still clear or alter session.user before open().
        AppSession::instance();
        SessionState::setInstance(&session);
    }

    void TearDown() override
    {
        view.reset();
        router.reset();
        // The badge recount the driver frame asked for is the process's and outlives the
        // screen; it must not still be reading when the backend goes.
        EXPECT_TRUE(pumpUntil([] { return !DriverTaskBadgeStore::instance().isRefreshing(); }));
        // Whatever the page left queued runs while the backend and the fixed clock are still
        // there; only then are the service, the clock and finally the base fixture reset.
        testsupport::drainEvents();
        ConnectivityStatusService::resetInstance();
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    void seedShift(const char *id, DateTime start, DateTime end)
    {
        seed(QStringLiteral("shifts"),
             Json{{"id", id},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"depot_name_snapshot", "North yard"},
                  {"scheduled_start", start.toUtcIsoString()},
                  {"scheduled_end", end.toUtcIsoString()}});
    }

    // Builds a new router and view and returns once the page has stopped loading, whether it
    // loaded or failed. EXPECT is used because ASSERT macros need a function that returns void;
    // after a timeout the test runs on, and the returned pointer may be null. A test that opens
    // twice resets the view and then the router beforehand, since assigning a new router here
    // would destroy the old one under a living view.
    DriverRotaScreen *open()
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(480, 1400);
        router->go(AppRoutes::driverRota);
        view->show();
        EXPECT_TRUE(pumpUntil([&] { return screen() && !screen()->isLoading(); }));
        return screen();
    }

    DriverRotaScreen *screen() const { return view->findChild<DriverRotaScreen *>(); }
    // A missing label yields a marker text, so a comparison fails with a readable message and not
    // on a null pointer. The marker covers the label only: the page itself must exist.
    QString text(const char *name) const
    {
        auto *label = screen()->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<absent>");
    }
    QPushButton *button(const char *name) const
    {
        return screen()->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // The label of each rest-day card of the shown week, by date.
    QMap<QString, QString> restDays()
    {
        // Cards of a newly shown week appear on the next turn of the event loop.
        testsupport::drainEvents();
        // QMap keeps its keys sorted, and dates written year first sort by day, so keys() can be
        // compared with a list in calendar order.
        QMap<QString, QString> days;
        for (QWidget *card : screen()->findChildren<QWidget *>(QStringLiteral("restDayCard"))) {
            // Cards of a week no longer shown may still be children of the page, so hidden ones
            // are left out. isVisibleTo() asks about visibility inside the page and does not
            // depend on the window being on screen.
            if (card->isVisibleTo(screen()))
                days.insert(card->property("dateKey").toString(),
                            card->property("label").toString());
        }
        return days;
    }

    std::shared_ptr<platform::ScriptedConnectivityMonitor> monitor;
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

} // namespace

// The seven days split into two shifts, one day of leave and four rest days. The two shifts last
// eight hours each, which gives 16h 0m; the leave day counts neither as hours nor as rest.
TEST_F(DriverRotaScreenTest, TheWeekSummaryCountsShiftsHoursAndRestDaysBesideALeaveDay)
{
    seedShift("6b000000-0000-4000-8000-000000000001", londonJuly(15, 8), londonJuly(15, 16));
    seedShift("6b000000-0000-4000-8000-000000000002", londonJuly(17, 6), londonJuly(17, 14));
    // One picked date, stored as its UTC day: in London summer it must still fill one day.
    seed(QStringLiteral("availability_types"),
         Json{{"id", "a1000000-0000-4000-8000-000000000001"},
              {"company_id", kCompany},
              {"type_key", "holiday"},
              {"name", "Holiday"}});
    // The end, 23:59:59 UTC on 18 July, is already 00:59:59 on 19 July in London. Read as a plain
    // local time the leave would spill into Sunday, and Sunday would drop out of the rest days
    // expected below.
    seed(QStringLiteral("driver_availability_requests"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"requested_by", amy},
              {"availability_type_id", "a1000000-0000-4000-8000-000000000001"},
              {"start_at", "2026-07-18T00:00:00Z"},
              {"end_at", "2026-07-18T23:59:59Z"},
              {"all_day", true},
              {"status", "approved"}});
    open();
    EXPECT_EQ(text("weekRangeLabel"), QStringLiteral("13 Jul – 19 Jul"));
    EXPECT_EQ(text("shiftCountLabel"), QStringLiteral("2 Shifts"));
    EXPECT_EQ(text("totalHoursLabel"), QStringLiteral("16h 0m Total hours"));
    EXPECT_EQ(text("restDaysLabel"), QStringLiteral("4 Rest days"));
    EXPECT_EQ(text("weekCenterLabel"), QStringLiteral("This Week"));
    EXPECT_EQ(text("todayTimesLabel"), QStringLiteral("08:00 — 16:00"));
    EXPECT_EQ(restDays().keys(),
              (QStringList{QStringLiteral("2026-07-13"), QStringLiteral("2026-07-14"),
                           QStringLiteral("2026-07-16"), QStringLiteral("2026-07-19")}));
    const QList<QLabel *> entries
        = screen()->findChildren<QLabel *>(QStringLiteral("availabilityTitleLabel"));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("Approved leave"));
    EXPECT_EQ(screen()->findChild<AsyncStateCard *>(QStringLiteral("noShiftsCard")), nullptr);
}

TEST_F(DriverRotaScreenTest, WeeksRunFromThisWeekToTheCutoffAndLaterDaysAreNotYetVisible)
{
    open();
    EXPECT_FALSE(button("previousWeekButton")->isEnabled());
    ASSERT_TRUE(button("nextWeekButton")->isEnabled());
    EXPECT_NE(screen()->findChild<AsyncStateCard *>(QStringLiteral("noShiftsCard")), nullptr);
    EXPECT_EQ(text("shiftCountLabel"), QStringLiteral("0 Shifts"));
    // The label is checked right after the click without pumping events, so the week has to change
    // within the click itself. The day cards follow one turn later, which restDays() allows for.
    QTest::mouseClick(button("nextWeekButton"), Qt::LeftButton);
    EXPECT_EQ(text("weekCenterLabel"), QStringLiteral("20 Jul – 26 Jul"));
    EXPECT_TRUE(button("previousWeekButton")->isEnabled());
    QTest::mouseClick(button("nextWeekButton"), Qt::LeftButton);
    // Fourteen days from Wednesday 15 July: the last visible day is Wednesday 29 July.
    EXPECT_EQ(text("weekCenterLabel"), QStringLiteral("27 Jul – 2 Aug"));
    EXPECT_FALSE(button("nextWeekButton")->isEnabled());
    const QMap<QString, QString> days = restDays();
    EXPECT_EQ(days.value(QStringLiteral("2026-07-29")), QStringLiteral("Rest day"));
    for (const char *day : {"2026-07-30", "2026-07-31", "2026-08-01", "2026-08-02"})
        EXPECT_EQ(days.value(QString::fromLatin1(day)), QStringLiteral("Not yet visible")) << day;
    // Of this week only 27, 28 and 29 July count as rest; the four days past the cutoff have cards
    // but are left out of the number.
    EXPECT_EQ(text("restDaysLabel"), QStringLiteral("3 Rest days"));
    QTest::mouseClick(button("previousWeekButton"), Qt::LeftButton);
    EXPECT_EQ(text("weekCenterLabel"), QStringLiteral("20 Jul – 26 Jul"));
}

TEST_F(DriverRotaScreenTest, AZeroHoursDriversEmptyDaysFollowTheirOffers)
{
    // Set before open(), so that the page loads with it. An empty day is then labelled from the
    // work offers: a day without one reads Not set, and a day with one reads as its kind.
    session.user->employmentType = EmploymentType::zeroHours;
    seed(QStringLiteral("work_availability_offers"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"start_at", "2026-07-18T00:00:00Z"},
              {"end_at", "2026-07-18T23:59:59Z"},
              {"all_day", true},
              {"kind", "available"}});
    seed(QStringLiteral("work_availability_offers"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"start_at", "2026-07-14T00:00:00Z"},
              {"end_at", "2026-07-14T23:59:59Z"},
              {"all_day", true},
              {"kind", "unavailable"}});
    open();
    const QMap<QString, QString> days = restDays();
    EXPECT_EQ(days.value(QStringLiteral("2026-07-13")), QStringLiteral("Not set"));
    EXPECT_EQ(days.value(QStringLiteral("2026-07-14")), QStringLiteral("Unavailable"));
    EXPECT_EQ(days.value(QStringLiteral("2026-07-18")), QStringLiteral("Available"));
    // Sunday without an offer and the unavailable Tuesday.
    EXPECT_EQ(text("restDaysLabel"), QStringLiteral("2 Rest days"));
}

TEST_F(DriverRotaScreenTest, GoingOfflineShowsTheNoticeWithoutReloading)
{
    open();
    auto *banner = screen()->findChild<QWidget *>(QStringLiteral("offlineBanner"));
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisibleTo(screen()));
    // The requests of the first load are dropped here, so the log checked at the end holds only
    // what the loss and return of the connection caused.
    backend().clearRequestLog();
    monitor->report({platform::ConnectionKind::none});
    ASSERT_TRUE(pumpUntil([&] { return banner->isVisibleTo(screen()); }));
    monitor->report({platform::ConnectionKind::wifi});
    ASSERT_TRUE(pumpUntil([&] { return !banner->isVisibleTo(screen()); }));
    EXPECT_TRUE(backend().requestLog().isEmpty());
    EXPECT_EQ(text("weekCenterLabel"), QStringLiteral("This Week"));
}

TEST_F(DriverRotaScreenTest, TwoQuickTapsOnTodaysPlimsorraRowOpenTheCheckOnce)
{
    const char *shift = "6b000000-0000-4000-8000-000000000009";
    seedShift(shift, londonJuly(15, 8), londonJuly(15, 16));
    // Checked in, so today's card offers the check.
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", shift},
              {"company_id", kCompany},
              {"driver_id", amy},
              {"scheduled_start", londonJuly(15, 8).toUtcIsoString()},
              {"scheduled_end", londonJuly(15, 16).toUtcIsoString()},
              {"actual_start", londonJuly(15, 8, 2).toUtcIsoString()},
              {"status", "onShift"}});
    open();
    QPushButton *row = button("plimSorraButton");
    ASSERT_NE(row, nullptr);
    const QString label = row->text();
    QTest::mouseClick(row, Qt::LeftButton);
    // Checked before events are pumped, so the row has to be disabled inside the first click. That
    // is what makes the second click fall on a disabled button.
    EXPECT_FALSE(row->isEnabled()) << "busy while the check is being opened";
    EXPECT_EQ(row->text(), label + QStringLiteral("…"));
    QTest::mouseClick(row, Qt::LeftButton);
    // The wait ends at two or more pages, so a check opened twice also ends it. Draining then lets
    // a late second push happen before the size is compared with exactly 2: the rota and the
    // check.
    ASSERT_TRUE(pumpUntil([&] { return router->stack().size() >= 2; }));
    testsupport::drainEvents();
    EXPECT_EQ(router->stack().size(), 2);
    // Only the start is compared, since the location may carry parameters. The seeded shift has no
    // vehicle assigned, and the check begins with choosing one.
    EXPECT_TRUE(router->currentLocation().startsWith(AppRoutes::driverSelectVehicle))
        << router->currentLocation().toStdString();

    // Back on the rota, the row opens the check again. The rota reads again on its return, so
    // the row is the one it shows now.
    router->pop();
    QPushButton *again = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        again = button("plimSorraButton");
        return again != nullptr && again->isVisible() && again->isEnabled();
    }));
    EXPECT_EQ(again->text(), label);
    QTest::mouseClick(again, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return router->stack().size() == 2; }));
}

// A line runs up from an entry that has another before it on the same day, and down from one that
// has another after it. Friday's three entries therefore give a first without a line above, a
// middle with both and a last without one below; Wednesday's single entry has neither.
TEST_F(DriverRotaScreenTest, EachDaysTimelineLineStopsAtItsFirstAndLastEntry)
{
    // Friday: two shifts and a pending request of part of the day.
    seed(QStringLiteral("availability_types"),
         Json{{"id", "a1000000-0000-4000-8000-000000000021"},
              {"company_id", kCompany},
              {"type_key", "appointment"},
              {"name", "Appointment"}});
    seedShift("6b000000-0000-4000-8000-000000000021", londonJuly(17, 6), londonJuly(17, 10));
    seedShift("6b000000-0000-4000-8000-000000000022", londonJuly(17, 12), londonJuly(17, 16));
    seed(QStringLiteral("driver_availability_requests"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"requested_by", amy},
              {"availability_type_id", "a1000000-0000-4000-8000-000000000021"},
              {"start_at", londonJuly(17, 17).toUtcIsoString()},
              {"end_at", londonJuly(17, 19).toUtcIsoString()},
              {"all_day", false},
              {"status", "submitted"}});
    // Wednesday: one shift alone.
    seedShift("6b000000-0000-4000-8000-000000000023", londonJuly(15, 8), londonJuly(15, 16));
    open();
    testsupport::drainEvents();
    // Collects the line flags of one day's nodes in the order findChildren() returns them. A day
    // without a card gives an empty list, which fails the comparison below.
    const auto nodesOf = [&](const char *dateKey) {
        QList<std::pair<bool, bool>> lines;
        for (QWidget *card : screen()->findChildren<QWidget *>(QStringLiteral("dayCard"))) {
            if (card->property("dateKey").toString() != QLatin1String(dateKey))
                continue;
            for (QWidget *node : card->findChildren<QWidget *>(QStringLiteral("timelineNode")))
                lines.append(
                    {node->property("lineAbove").toBool(), node->property("lineBelow").toBool()});
        }
        return lines;
    };
    const struct
    {
        const char *day;
        QList<std::pair<bool, bool>> lines; // above, below
    } cases[] = {
        {"2026-07-17", {{false, true}, {true, true}, {true, false}}},
        {"2026-07-15", {{false, false}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(nodesOf(c.day), c.lines);
    }
}

TEST_F(DriverRotaScreenTest, TodaysCardShowsTheDepotPinThePlateTheTimeLeftRingAndTheChevron)
{
    const char *shift = "6b000000-0000-4000-8000-000000000031";
    const char *bus = "6c000000-0000-4000-8000-000000000031";
    // The nickname differs from the registration by letter case alone, so the card has to ignore
    // case to see that it only repeats the plate.
    seed(QStringLiteral("vehicles"),
         Json{{"id", bus},
              {"company_id", kCompany},
              {"registration", "SF21 BUS"},
              {"nickname", "sf21 bus"},
              {"vehicle_type", "doubleDeckerBus"}});
    seed(QStringLiteral("shifts"),
         Json{{"id", shift},
              {"company_id", kCompany},
              {"driver_id", amy},
              {"driver_name_snapshot", "Amy Driver"},
              {"depot_name_snapshot", "North yard"},
              {"scheduled_start", londonJuly(15, 6).toUtcIsoString()},
              {"scheduled_end", londonJuly(15, 14).toUtcIsoString()},
              {"vehicle_assignment_mode", "fixed"},
              {"assigned_vehicle_ids", Json::array({bus})}});
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", shift},
              {"company_id", kCompany},
              {"driver_id", amy},
              {"scheduled_start", londonJuly(15, 6).toUtcIsoString()},
              {"scheduled_end", londonJuly(15, 14).toUtcIsoString()},
              {"actual_start", londonJuly(15, 6, 2).toUtcIsoString()},
              {"status", "onShift"}});
    open();
    auto *card = screen()->findChild<QWidget *>(QStringLiteral("todayShiftCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(text("todayDepotLabel"), QStringLiteral("North yard"));
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("vehicleChip")), nullptr);
    EXPECT_EQ(text("plateBadge"), QStringLiteral("SF21 BUS"));
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("vehicleChipNameLabel")), nullptr)
        << "a nickname that only repeats the plate is not shown twice";
    // At 10:40 a shift from 06:00 to 14:00 has 3h 20m left and 280 of its 480 minutes behind it.
    // The ring is expected to show the part that has passed, about 0.583, not the part that
    // remains.
    EXPECT_EQ(text("remainingLabel"), QStringLiteral("3h 20m"));
    auto *ring = card->findChild<QWidget *>(QStringLiteral("remainingRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_NEAR(ring->property("progress").toDouble(), 280.0 / 480.0, 0.01);
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("plimSorraChevron")), nullptr);
    EXPECT_NE(screen()->findChild<QLabel *>(QStringLiteral("weekSummaryIconTile")), nullptr);

    // While the shift runs the page still fits a phone: nothing scrolls sideways or is cut.
    view->resize(testsupport::kPhoneWidth, 844);
    testsupport::drainEvents();
    EXPECT_EQ(testsupport::sidewaysOverflow(view->currentPage()), "");
    EXPECT_EQ(testsupport::cutOnTheRight(view->currentPage(), true), "");
}

// A driver's full week as a phone shows it: days already worked with their finished badges,
// today's shift with its vehicle and a check still to do, and the week's hours in the summary.
TEST_F(DriverRotaScreenTest, AFullWeekFitsThePhonesWidthWithoutScrollingSideways)
{
    const char *bus = "6c000000-0000-4000-8000-000000000041";
    seed(QStringLiteral("vehicles"),
         Json{{"id", bus},
              {"company_id", kCompany},
              {"registration", "SF71 HGV"},
              {"nickname", "DAF XF 480"},
              {"vehicle_type", "tractorUnit"}});
    for (int day = 13; day <= 19; ++day) {
        // Days 13 to 19 become the endings 53 to 59, so each shift has its own id. The bytes are
        // held in a named variable because constData() points into them and is used again for the
        // attendance row.
        const QByteArray id
            = QStringLiteral("6b000000-0000-4000-8000-0000000000%1").arg(day + 40).toLatin1();
        seed(QStringLiteral("shifts"),
             Json{{"id", id.constData()},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"depot_name_snapshot", "Portsmouth Depot"},
                  {"scheduled_start", londonJuly(day, 6).toUtcIsoString()},
                  {"scheduled_end", londonJuly(day, 15).toUtcIsoString()},
                  {"vehicle_assignment_mode", "fixed"},
                  {"assigned_vehicle_ids", Json::array({bus})}});
        // Only 13 and 14 July are finished. Today, the 15th, has no attendance, so its check is
        // still to do, and the later days are plain shifts.
        if (day < 15)
            seed(QStringLiteral("attendance"),
                 Json{{"shift_id", id.constData()},
                      {"company_id", kCompany},
                      {"driver_id", amy},
                      {"scheduled_start", londonJuly(day, 6).toUtcIsoString()},
                      {"scheduled_end", londonJuly(day, 15).toUtcIsoString()},
                      {"actual_start", londonJuly(day, 6).toUtcIsoString()},
                      {"actual_end", londonJuly(day, 15).toUtcIsoString()},
                      {"status", "completed"}});
    }
    open();
    for (const int width : {testsupport::kPhoneWidth, 412}) {
        SCOPED_TRACE(width);
        view->resize(width, 915);
        testsupport::drainEvents();
        EXPECT_EQ(testsupport::sidewaysOverflow(view->currentPage()), "");
        EXPECT_EQ(testsupport::cutOnTheRight(view->currentPage(), true), "");
        // A shift's times stay on one line; the badge makes way for them.
        for (const QLabel *title :
             screen()->findChildren<QLabel *>(QStringLiteral("shiftTitleLabel")))
            EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing())
                << title->text().toStdString();
    }
    // Where there is room the badges stand beside the shifts' lines again.
    view->resize(720, 915);
    testsupport::drainEvents();
    const QList<DriverRotaShiftTile *> tiles = screen()->findChildren<DriverRotaShiftTile *>();
    ASSERT_EQ(tiles.size(), 7);
    for (const DriverRotaShiftTile *tile : tiles)
        EXPECT_FALSE(tile->badgeBelow());
}

// Now is 10:40 and the shift is planned to run to 14:00, so it is the recorded end at 10:30 that
// turns the badge to Completed, not the planned end.
TEST_F(DriverRotaScreenTest, TodaysCardSaysCheckedInOnlyUntilTheShiftEnds)
{
    const char *shift = "6b000000-0000-4000-8000-000000000032";
    seed(QStringLiteral("shifts"),
         Json{{"id", shift},
              {"company_id", kCompany},
              {"driver_id", amy},
              {"driver_name_snapshot", "Amy Driver"},
              {"scheduled_start", londonJuly(15, 6).toUtcIsoString()},
              {"scheduled_end", londonJuly(15, 14).toUtcIsoString()}});
    Json record{{"shift_id", shift},
                {"company_id", kCompany},
                {"driver_id", amy},
                {"scheduled_start", londonJuly(15, 6).toUtcIsoString()},
                {"scheduled_end", londonJuly(15, 14).toUtcIsoString()},
                {"actual_start", londonJuly(15, 6, 2).toUtcIsoString()},
                {"status", "onShift"}};
    seed(QStringLiteral("attendance"), record);
    open();
    auto *card = screen()->findChild<QWidget *>(QStringLiteral("todayShiftCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->findChild<QLabel *>(QStringLiteral("checkedInBadge")), nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("completedBadge")), nullptr);

    // The driver ends the shift early.
    view.reset();
    router.reset();
    // The old row is removed first, so the shift has one attendance record and not an open one
    // beside a finished one.
    backend().clearTable(QStringLiteral("attendance"));
    record["actual_end"] = londonJuly(15, 10, 30).toUtcIsoString();
    record["status"] = "completed";
    seed(QStringLiteral("attendance"), record);
    open();
    card = screen()->findChild<QWidget *>(QStringLiteral("todayShiftCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->findChild<QLabel *>(QStringLiteral("checkedInBadge")), nullptr);
    auto *done = card->findChild<QLabel *>(QStringLiteral("completedBadge"));
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->text(), QStringLiteral("Completed"));
}

TEST_F(DriverRotaScreenTest, WithoutASignedInDriverTheRotaFailsToLoad)
{
    // SessionState was given the address of this session, so the page finds the user gone. open()
    // still returns, because a failed load ends the loading state too.
    session.user.reset();
    open();
    auto *card = screen()->findChild<AsyncStateCard *>(QStringLiteral("errorCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), QStringLiteral("Unable to load your rota."));
    EXPECT_NE(button("retryButton"), nullptr);
}

} // namespace driver_rota_screen_test
