/*
 * Tests a driver's vehicle tab, the pages it leads to and the shift detail page against a local
 * test backend, with the clock held at 10:00 on 16 December 2026. A test prepares backend rows,
 * calls open() with a location and then waits for the load itself, since open() returns once the
 * window is exposed. Existing rows are changed by taking a snapshot, editing it and restoring it
 * whole. Several tests keep a pointer to the tab's page while another page lies on top, and expect
 * the same widget back. One test calls the presentation functions directly and needs no fixture.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/ui/app_router.h"
#include "checks/check_formatters.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/driver/rota/driver_shift_detail_screen.h"
#include "screens/driver/vehicle/driver_vehicle_hub_screen.h"
#include "screens/driver/vehicle/driver_vehicle_status_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "tasks/driver_task_badge_store.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_action_row.h"
#include "widgets/driver_home_views.h"
#include "widgets/pull_to_refresh.h"

namespace driver_vehicle_screens_test {

using platform::DateTime;
using testsupport::kCompany;
using testsupport::pumpUntil;

// Ids shared by the fixture and the tests. kBus is assigned to today's shift, kSpareBus is
// assigned only where a test does so, and kPortDepot gets no shift from the fixture.
const QString kBus = QStringLiteral("5b000000-0000-4000-8000-0000000000b1");
const QString kSpareBus = QStringLiteral("5b000000-0000-4000-8000-0000000000b2");
const QString kTodayShift = QStringLiteral("7b000000-0000-4000-8000-0000000000b1");
const QString kPortDepot = QStringLiteral("5e000000-0000-4000-8000-0000000000b1");
// Wednesday 16 December 2026, 10:00 in London.
const DateTime kNow = DateTime::utc(2026, 12, 16, 10);

// Leaves Amy signed in with one shift today, from 09:00 to 17:00 on kBus, in a published week. In
// December London time equals UTC, so the hours seeded here are also the hours the pages show.
class DriverVehicleScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        platform::Clock::setFixedNow(kNow);
        backend().setClock([] { return platform::Clock::nowUtc().toQDateTime(); });
        // The company rows already exist, so they are edited through a snapshot. This happens
        // before the seeding below: a row added between snapshot() and restore() would be missing
        // from the copy that is put back.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            row["timezone"] = "Europe/London";
            row["require_walkaround_for_shift"] = true;
            row["enable_tyre_tread_depth_checks"] = true;
        }
        backend().restore(snapshot);
        seed(QStringLiteral("vehicles"),
             Json{{"id", kBus},
                  {"company_id", kCompany},
                  {"registration", "SF21 BUS"},
                  {"make", "Volvo"},
                  {"model", "B8RLE"},
                  {"vehicle_type", "doubleDeckerBus"},
                  {"latest_mileage", 48210}});
        seed(QStringLiteral("vehicles"),
             Json{{"id", kSpareBus}, {"company_id", kCompany}, {"registration", "SF19 SPR"}});
        seed(QStringLiteral("depots"),
             Json{{"id", kPortDepot}, {"company_id", kCompany}, {"name", "Marrowcombe"}});
        seed(
            QStringLiteral("rota_weeks"),
            Json{{"company_id", kCompany}, {"week_start_date", "2026-12-14"}, {"published", true}});
        seedShift(kTodayShift, amy, "North yard", kNow.addSeconds(-3600), {kBus});
        signInAs(UserRole::driver, amy);
        session.user->displayName = QStringLiteral("Amy Driver");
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
        testsupport::drainEvents();
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Adds an eight-hour shift with a 30-minute break. The status is stored as scheduled unless
    // extra says otherwise, and one test relies on that for a shift already worked.
    void seedShift(const QString &id, const QString &driver, const char *depotName,
                   const DateTime &start, const QStringList &vehicles,
                   const Json &extra = Json::object())
    {
        Json row{{"id", id},
                 {"company_id", kCompany},
                 {"driver_id", driver},
                 {"driver_name_snapshot", "Driver"},
                 {"depot_name_snapshot", depotName},
                 {"scheduled_start", start.toUtcIsoString()},
                 {"scheduled_end", start.addSeconds(8 * 3600).toUtcIsoString()},
                 {"break_minutes", 30},
                 {"status", "scheduled"}};
        if (!vehicles.isEmpty()) {
            row["vehicle_assignment_mode"] = "fixed";
            Json ids = Json::array();
            for (const QString &vehicle : vehicles)
                ids.push_back(vehicle.toStdString());
            row["assigned_vehicle_ids"] = ids;
        }
        // update() overwrites keys that are already there, so extra has to come last: the standby
        // test passes break_minutes 15 and gets 15, not the 30 set above.
        row.update(extra);
        seed(QStringLiteral("shifts"), row);
    }

    // Can be called several times in a test, each time with a fresh stack of pages. The old view
    // goes before the old router it refers to, and draining lets work queued by the old page run
    // before new widgets exist. It waits for the window only, not for data. ASSERT leaves just
    // this function, so the test itself runs on if the window fails to appear.
    void open(const QString &location, int width = 420)
    {
        view.reset();
        router.reset();
        testsupport::drainEvents();
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(width, 1400);
        router->go(location);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    DriverVehicleHubScreen *hub() const
    {
        return view ? view->findChild<DriverVehicleHubScreen *>() : nullptr;
    }

    // Waits until the tab has loaded or failed, so a test that needs data checks loadState()
    // afterwards. False means the wait ran out.
    bool hubSettled() const
    {
        return pumpUntil([&] {
            return hub() != nullptr
                && hub()->loadState() != DriverVehicleHubScreen::LoadState::loading;
        });
    }

    // Collects the labels of this name in the whole view, hidden ones included. An empty list
    // therefore means that no such label exists, and comparing with a list of one also proves that
    // there is no second.
    QStringList texts(const char *name) const
    {
        QStringList found;
        for (const QLabel *label : view->findChildren<QLabel *>(QString::fromLatin1(name)))
            found.append(label->text());
        return found;
    }

    // Counts logged requests whose path contains the given part, since the log was last cleared. A
    // test compares with an earlier count or clears the log first.
    qsizetype requestsTo(const char *pathPart)
    {
        qsizetype count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog())
            count += request.path.contains(QLatin1String(pathPart)) ? 1 : 0;
        return count;
    }

    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(DriverVehicleScreensTest, TheTabShowsTheAssignedVehicleItsStatsAndWhatIsDue)
{
    // A notice of 90 minutes ago names the sync time; a major defect is open.
    seed(QStringLiteral("driver_vehicle_notices"),
         Json{{"company_id", kCompany},
              {"vehicle_id", kBus},
              {"availability_kind", "vehicle_cleared"},
              {"message", "Cleared after its brake check."},
              {"occurred_at", kNow.addSeconds(-90 * 60).toUtcIsoString()}});
    seed(QStringLiteral("defects"),
         Json{{"company_id", kCompany},
              {"vehicle_id", kBus},
              {"category", "Body"},
              {"description", "Scuffed panel"},
              {"severity", "major"},
              {"status", "open"},
              {"reported_at", kNow.addSeconds(-7200).toUtcIsoString()}});
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    ASSERT_EQ(hub()->loadState(), DriverVehicleHubScreen::LoadState::loaded);
    EXPECT_EQ(texts("heroTitle"), QStringList{"Volvo B8RLE"});
    EXPECT_EQ(texts("heroFleet"), QStringList{"· Double decker bus"});
    EXPECT_EQ(texts("heroReadiness"), QStringList{"Cleared after its brake check."});
    // Ninety minutes are told as 1 hour: the age is cut down to whole hours.
    EXPECT_EQ(texts("heroSynced"), QStringList{"Last synced 1 hour ago"});
    // The stats are computed from the loaded data by the card's static function, so this checks
    // the values and not the widgets. The expected mileage comes from CheckFormatters, which
    // spares the test from repeating the number format. With no fuel reading seeded, the level is
    // a dash.
    QStringList stats;
    for (const DriverVehicleAssignedHeroCard::Stat &stat :
         DriverVehicleAssignedHeroCard::stats(*hub()->data()))
        stats.append(stat.label + QStringLiteral("=") + stat.value);
    EXPECT_EQ(stats,
              (QStringList{"Mileage=" + *CheckFormatters::historyMileage(48210, OdometerUnit::km),
                           "Today's check=Required", "Open defects=1", "Fuel level=—"}));
    EXPECT_EQ(texts("healthHeadline"), QStringList{"1 active defect"});
    EXPECT_TRUE(view->findChild<QLabel *>("healthHeadline")
                    ->styleSheet()
                    .contains(OfficePalette::css(OfficePalette::amber)))
        << "an open defect is no green count, even on a roadworthy vehicle";
    EXPECT_EQ(texts("healthVerdict"), QStringList{"Roadworthy"});
    EXPECT_NE(view->findChild<QWidget *>("vehicleOutstandingCard"), nullptr);
    EXPECT_NE(view->findChild<QWidget *>("vehicleTreadCheckCard"), nullptr);
    EXPECT_NE(view->findChild<QWidget *>("emergencyCard"), nullptr);
    auto *defects = view->findChild<QWidget *>("activeDefectsCard");
    ASSERT_NE(defects, nullptr);
    auto *row = defects->findChild<DriverActionRow *>();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->detail(), QStringLiteral("1 open defect need attention."));
    EXPECT_TRUE(row->isTappable());
    QTest::mouseClick(row, Qt::LeftButton);
    // The location is read straight after the click, so the navigation must happen within it. The
    // link carries the registration and the vehicle id.
    EXPECT_EQ(router->currentLocation(),
              AppRoutes::driverReportDefectFor(QStringLiteral("SF21 BUS"), kBus, false));
}

TEST_F(DriverVehicleScreensTest, TheDetailsRowsAreFactsWithoutAChevronThatWouldPromiseATap)
{
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    auto *details = view->findChild<QWidget *>("vehicleDetailsCard");
    ASSERT_NE(details, nullptr);
    const QList<QWidget *> rows = details->findChildren<QWidget *>("detailRow");
    ASSERT_FALSE(rows.isEmpty());
    for (QWidget *row : rows) {
        for (const QLabel *label : row->findChildren<QLabel *>())
            EXPECT_NE(label->text(), QStringLiteral("chevron_right"));
    }
    EXPECT_TRUE(details->findChildren<QAbstractButton *>().isEmpty());
}

TEST_F(DriverVehicleScreensTest, HealthStandsBesideTheDetailsFrom520Wide)
{
    open(AppRoutes::driverVehicle, 700);
    ASSERT_TRUE(hubSettled());
    auto *row = view->findChild<DriverVehicleHealthDetailsRow *>();
    ASSERT_NE(row, nullptr);
    // 520 is the smallest width that puts the cards side by side and 519 the largest that stacks
    // them, so the pair pins the limit.
    for (const int width : {520, 519}) {
        SCOPED_TRACE(width);
        // The window is widened or narrowed by what the row still lacks, until the page around
        // the row (margins, a scroll bar that comes or goes) has settled.
        for (int attempt = 0; attempt < 6 && row->width() != width; ++attempt) {
            // The window changes by the row's own shortfall. A window of 700 with a row of 660
            // becomes 560 for a target of 520; if a scroll bar then goes and the row ends up
            // wider, the next round corrects the rest. Six rounds are the limit, and the ASSERT
            // below catches a row that does not settle.
            view->resize(view->width() + width - row->width(), view->height());
            testsupport::drainEvents();
        }
        ASSERT_EQ(row->width(), width);
        EXPECT_EQ(row->isSideBySide(), width >= 520);
        const QWidget *health = row->findChild<QWidget *>("vehicleHealthCard");
        const QWidget *details = row->findChild<QWidget *>("vehicleDetailsCard");
        ASSERT_NE(health, nullptr);
        ASSERT_NE(details, nullptr);
        row->layout()->activate();
        if (width >= 520) {
            EXPECT_EQ(health->y(), details->y());
            EXPECT_LT(health->x(), details->x());
        } else {
            EXPECT_LT(health->y(), details->y());
        }
    }
}

TEST_F(DriverVehicleScreensTest, ContinuePlimsorraOpensTheStoredDraftsStepForTheVehicleInUse)
{
    // The active usage makes kBus the vehicle in use, and the draft below names the same vehicle
    // and shift. Both are stored before open(), so the tab finds them on its first load.
    seed(QStringLiteral("shift_vehicle_usage"),
         Json{{"id", "5c000000-0000-4000-8000-0000000000b1"},
              {"company_id", kCompany},
              {"shift_id", kTodayShift},
              {"driver_id", amy},
              {"vehicle_id", kBus},
              {"vehicle_registration_snapshot", "SF21 BUS"},
              {"started_at", kNow.addSeconds(-1800).toUtcIsoString()},
              {"start_mileage", 48250},
              {"status", "active"}});
    WalkaroundDraft draft;
    draft.vehicleId = kBus;
    draft.registration = QStringLiteral("SF21 BUS");
    draft.mileage = QStringLiteral("48250");
    draft.resumeStep = WalkaroundResumeStep::checklist;
    draft.shiftId = kTodayShift;
    PendingOperationsStore store;
    // Saving is asynchronous and must be finished before the tab loads. The tab is not handed this
    // store object, so it has to find the draft in what was saved.
    testsupport::awaitTask(store.saveWalkaroundDraft(draft.toJson()));
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    auto *primary = view->findChild<DriverHomePrimaryActionButton *>("vehiclePrimaryButton");
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->text(), QStringLiteral("Continue Plimsorra"));
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return router->stack().size() == 2; }));
    EXPECT_EQ(AppRoutes::Location::parse(router->currentLocation()).path,
              AppRoutes::driverChecklist);
}

TEST_F(DriverVehicleScreensTest, TwoQuickTapsOnThePlimsorraButtonOpenTheCheckOnce)
{
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    auto *primary = view->findChild<DriverHomePrimaryActionButton *>("vehiclePrimaryButton");
    ASSERT_NE(primary, nullptr);
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_TRUE(primary->showsSpinner()) << "a spinner stands for the icon while it opens";
    QTest::mouseClick(primary, Qt::LeftButton);
    // A second opening would give three pages. The wait accepts two or more and the drain lets a
    // late push arrive, so that case fails on the exact size and does not slip through.
    ASSERT_TRUE(pumpUntil([&] { return router->stack().size() >= 2; }));
    testsupport::drainEvents();
    EXPECT_EQ(router->stack().size(), 2);
    EXPECT_FALSE(primary->isEnabled()) << "the tab's button waits while the check is open";

    // Back on the tab, the button opens the check again.
    router->pop();
    // The tab's page stays alive under the check, so the same button pointer still holds after
    // pop(). Its release may come through the event loop, hence the wait.
    ASSERT_TRUE(pumpUntil([&] { return primary->isEnabled(); }));
    EXPECT_FALSE(primary->showsSpinner());
    QTest::mouseClick(primary, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return router->stack().size() == 2; }));
}

TEST_F(DriverVehicleScreensTest, APullDownAtTheTopShowsTheLoadingCardAndReadsTheTabAgain)
{
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    auto *scroll = view->findChild<QScrollArea *>("vehicleScrollArea");
    ASSERT_NE(scroll, nullptr);
    // Taken after the first load, so the comparison at the end counts only the reads of the pull.
    const qsizetype reads = requestsTo("/rest/v1/vehicles");
    // The gesture is a press near the top and a release exactly pullDistance lower, with no move
    // events between, so a pull of just that length must be enough. The page was only just opened
    // and so stands at its top.
    QTest::mousePress(scroll->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    QTest::mouseRelease(scroll->viewport(), Qt::LeftButton, {},
                        QPoint(100, 10 + PullToRefreshGesture::pullDistance));
    // Read before events run: the state has to change on the release itself. This also makes
    // hubSettled() below wait for the new load and not return on the old one.
    EXPECT_EQ(hub()->loadState(), DriverVehicleHubScreen::LoadState::loading);
    auto *loading = view->findChild<AsyncStateCard *>("vehicleLoadingCard");
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isLoading()) << "a spinner in place of the icon";
    ASSERT_TRUE(hubSettled());
    EXPECT_EQ(hub()->loadState(), DriverVehicleHubScreen::LoadState::loaded);
    EXPECT_EQ(requestsTo("/rest/v1/vehicles"), reads + 1);
}

TEST_F(DriverVehicleScreensTest, WithoutASignedInDriverTheTabFailsWithRetry)
{
    session.user.reset();
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    EXPECT_EQ(hub()->loadState(), DriverVehicleHubScreen::LoadState::failed);
    EXPECT_NE(view->findChild<QPushButton *>("retryButton"), nullptr);
}

TEST_F(DriverVehicleScreensTest, TheStatusPageShowsFiveOfSevenNotices)
{
    // Even numbers go to kBus and odd ones to kSpareBus, each a minute older than the one before.
    // The page shows numbers 0 to 4, newest first, and leaves out 5 and 6. Number 0 has no message
    // and still takes a place, as the registration followed by a colon and a space.
    for (int i = 0; i < 7; ++i) {
        seed(QStringLiteral("driver_vehicle_notices"),
             Json{{"company_id", kCompany},
                  {"vehicle_id", i % 2 == 0 ? kBus : kSpareBus},
                  {"message", i == 0 ? "" : QStringLiteral("Notice %1").arg(i).toStdString()},
                  {"occurred_at", kNow.addSeconds(-60 * i).toUtcIsoString()}});
    }
    open(AppRoutes::driverVehicleStatus);
    auto *banner = view->findChild<DriverVehicleAvailabilityBanner *>();
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return banner->isLoaded(); }));
    EXPECT_EQ(banner->shownLines(),
              (QStringList{"SF21 BUS: ", "SF19 SPR: Notice 1", "SF21 BUS: Notice 2",
                           "SF19 SPR: Notice 3", "SF21 BUS: Notice 4"}));
    DriverVehicleAvailability checked;
    checked.registration = QStringLiteral("AB12 CDE");
    checked.message = QStringLiteral("Cleared");
    // The seeded notices have no check time and their lines end after the message; here the time
    // is set, and its date is added in brackets.
    checked.checkedAt = DateTime::utc(2026, 12, 15, 23, 30);
    EXPECT_EQ(DriverVehicleAvailabilityBanner::lineFor(checked),
              QStringLiteral("AB12 CDE: Cleared (checked 2026-12-15)"));
}

TEST_F(DriverVehicleScreensTest, TheShiftDetailListsTheScheduleAndCoShiftsOnlyAtTheCustomerDepot)
{
    // The page is expected to take this for the customer depot although the name has spaces around
    // it and other capitals, and yet to show the name as stored, spaces included.
    const QString portShift = QStringLiteral("7b000000-0000-4000-8000-0000000000b2");
    seedShift(portShift, amy, "  MARROWCOMBE international port ", kNow.addSeconds(3600),
              {kSpareBus}, Json{{"depot_id", kPortDepot}, {"notes", "Gate 4"}});
    // Ben's shift, 12:00 to 20:00, overlaps Amy's from 11:00 to 19:00 at the same depot. It is the
    // only shift of another driver in the test, so one co-shift line is expected.
    seedShift(QStringLiteral("7b000000-0000-4000-8000-0000000000b3"), ben,
              "Marrowcombe International Port", kNow.addSeconds(7200), {},
              Json{{"depot_id", kPortDepot}});
    const QString standby = QStringLiteral("7b000000-0000-4000-8000-0000000000b4");
    seedShift(standby, amy, "Marrowcombe International Port", kNow.addSeconds(2 * 3600), {},
              Json{{"depot_id", kPortDepot},
                   {"kind", "standby"},
                   {"standby_period", "afternoon"},
                   {"standby_confirmed_at", kNow.toUtcIsoString()},
                   {"break_minutes", 15}});
    // Values are in page order, with the note text last because the loop appends it. A standby
    // shows its period and confirmation in place of times and depot, and an empty list stands for
    // a shift that was not found.
    const struct
    {
        const char *name;
        QString shiftId;
        QStringList values;
        bool coShifts;
    } cases[] = {
        {"a confirmed standby, even at the customer depot",
         standby,
         {"Afternoon", "Confirmed", "15 min break"},
         false},
        {"a shift at another depot",
         kTodayShift,
         {"09:00", "17:00", "North yard", "30 min break", "SF21 BUS"},
         false},
        {"the customer depot in other letters",
         portShift,
         {"11:00", "19:00", "  MARROWCOMBE international port ", "30 min break", "SF19 SPR",
          "Gate 4"},
         true},
        {"an unknown id", QStringLiteral("7b000000-0000-4000-8000-0000000000ff"), {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a co-shift request from an earlier case cannot count in
        // this one. Where co-shifts are not due, the request itself must be absent, not just its
        // card.
        backend().clearRequestLog();
        open(AppRoutes::driverShift(c.shiftId));
        DriverShiftDetailScreen *screen = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            screen = view->findChild<DriverShiftDetailScreen *>();
            return screen != nullptr && !screen->isLoading();
        }));
        QStringList values = texts("shiftInfoValue");
        values.append(texts("notesText"));
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(view->findChild<QWidget *>("coShiftsCard") != nullptr, c.coShifts);
        EXPECT_EQ(requestsTo("list_depot_co_shifts") > 0, c.coShifts);
        EXPECT_EQ(view->findChild<QWidget *>("shiftNotFoundCard") != nullptr, c.values.isEmpty());
        if (c.coShifts) {
            EXPECT_EQ(texts("coShiftText").size(), 1)
                << texts("noCoShiftsText").join(',').toStdString();
        }
    }
}

TEST_F(DriverVehicleScreensTest, AShiftWorkedThroughToItsCheckOutReadsCompletedOnItsDetail)
{
    // Yesterday's shift, checked into and out of; its stored status was never moved on.
    const QString worked = QStringLiteral("7b000000-0000-4000-8000-0000000000b7");
    // 26 hours back is 08:00 on 15 December, so the shift ended at 16:00 that day.
    const DateTime start = kNow.addSeconds(-26 * 3600);
    seedShift(worked, amy, "North yard", start, {kBus});
    // Opens the page anew at each call, so the second reading sees the attendance row seeded in
    // between. EXPECT stands in for ASSERT because the lambda returns a value.
    const auto badge = [&](const QString &shiftId) {
        open(AppRoutes::driverShift(shiftId));
        DriverShiftDetailScreen *screen = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            screen = view->findChild<DriverShiftDetailScreen *>();
            return screen != nullptr && !screen->isLoading();
        }));
        const QStringList shown = texts("shiftStatusBadge");
        return shown.isEmpty() ? QStringLiteral("<none>") : shown.first();
    };
    EXPECT_EQ(badge(worked), QStringLiteral("Scheduled")) << "not checked into";
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", worked},
              {"company_id", kCompany},
              {"driver_id", amy},
              {"scheduled_start", start.toUtcIsoString()},
              {"scheduled_end", start.addSeconds(8 * 3600).toUtcIsoString()},
              {"actual_start", start.toUtcIsoString()},
              {"actual_end", start.addSeconds(8 * 3600).toUtcIsoString()},
              {"status", "completed"}});
    EXPECT_EQ(badge(worked), QStringLiteral("Completed"));
}

TEST_F(DriverVehicleScreensTest, AVehicleWhoseMotHasRunOutIsNeitherRoadworthyNorReadyForService)
{
    Json snapshot = backend().snapshot();
    // Two days back gives 2026-12-14: the UTC text is cut to its first ten characters, the date.
    // Only kBus is changed.
    for (Json &row : snapshot["tables"]["vehicles"]) {
        if (platform::json::stringAt(row, "id") == kBus)
            row["mot_expiry"] = kNow.addDays(-2).toUtcIsoString().left(10).toStdString();
    }
    backend().restore(snapshot);
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    EXPECT_EQ(texts("healthVerdict"), QStringList{"Review required"});
    EXPECT_EQ(texts("heroReadiness"), QStringList{"Not ready for service"});
    EXPECT_EQ(texts("motLine"), QStringList{"MOT: overdue"});
}

TEST_F(DriverVehicleScreensTest, AnotherVehicleOnAReloadFadesInTheSameOneDoesNot)
{
    // Put in place before open(), so that the fade runs on time the test moves by hand and cannot
    // end by itself between two checks.
    testsupport::ManualTimers timers;
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    const auto hero = [&] { return view->findChild<DriverVehicleAssignedHeroCard *>(); };
    ASSERT_NE(hero(), nullptr);
    EXPECT_FALSE(hero()->isFading()) << "the first hero has nothing to fade from";
    hub()->refresh();
    ASSERT_TRUE(hubSettled());
    EXPECT_FALSE(hero()->isFading()) << "the same vehicle again";

    Json snapshot = backend().snapshot();
    for (Json &row : snapshot["tables"]["shifts"])
        row["assigned_vehicle_ids"] = Json::array({kSpareBus.toStdString()});
    backend().restore(snapshot);
    hub()->refresh();
    ASSERT_TRUE(hubSettled());
    ASSERT_EQ(hub()->data()->vehicle->id, kSpareBus);
    EXPECT_TRUE(hero()->isFading());
    // Advancing by exactly the fade's length must finish it, and the graphics effect is expected
    // to be taken off the card as well.
    timers.advance(DriverVehicleAssignedHeroCard::fadeDuration);
    EXPECT_FALSE(hero()->isFading());
    EXPECT_EQ(hero()->graphicsEffect(), nullptr);
}

// Calls the text functions directly, with no page or backend. While the loading flag is true the
// loading texts win even if a shift is given; without a company clock the subtitle falls back to a
// general text, as the date and times need a time zone.
TEST(DriverShiftDetailPresentation, HeadlineSubtitleAndVehicleFollowTheLoad)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    Shift timed;
    timed.scheduledStart = DateTime::utc(2025, 3, 4, 6);
    timed.scheduledEnd = DateTime::utc(2025, 3, 4, 14);
    Shift standby = timed;
    standby.kind = ShiftKind::standby;
    namespace P = DriverShiftDetailPresentation;
    EXPECT_EQ(P::overviewHeadline(london, true, timed), QStringLiteral("Shift detail"));
    EXPECT_EQ(P::overviewHeadline(london, false, std::nullopt), QStringLiteral("Shift detail"));
    EXPECT_EQ(P::overviewHeadline(london, false, timed), QStringLiteral("Tuesday"));
    EXPECT_EQ(P::overviewSubtitle(london, true, timed), QStringLiteral("Loading shift…"));
    EXPECT_EQ(P::overviewSubtitle(std::nullopt, false, timed), QStringLiteral("Shift information"));
    EXPECT_EQ(P::overviewSubtitle(london, false, timed),
              QStringLiteral("04/03/2025 · 06:00–14:00"));
    EXPECT_EQ(P::overviewSubtitle(london, false, standby), QStringLiteral("04/03/2025"));
    EXPECT_EQ(P::vehicleLabel(timed, {}), QStringLiteral("Any"));
    // The shift is changed only after the checks that need it without a vehicle. When the map has
    // no registration for the id, the label falls back to the id itself.
    timed.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
    timed.assignedVehicleIds = {QStringLiteral("v1")};
    EXPECT_EQ(P::vehicleLabel(timed, {}), QStringLiteral("v1"));
    EXPECT_EQ(P::vehicleLabel(timed, {{QStringLiteral("v1"), QStringLiteral("AB12 CDE")}}),
              QStringLiteral("AB12 CDE"));
}

namespace {

// One way of leaving a page: a key with its modifiers, or a tap on the arrow.
struct DriverBackWay
{
    const char *name;
    // Key_unknown: the page's back arrow is tapped.
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const DriverBackWay kDriverBackWays[] = {
    {"back arrow", Qt::Key_unknown, Qt::NoModifier},
    {"escape", Qt::Key_Escape, Qt::NoModifier},
    {"alt left", Qt::Key_Left, Qt::AltModifier},
};

} // namespace

TEST_F(DriverVehicleScreensTest, TheFuelAndTreadChoosersGoBackToTheTabByArrowEscapeOrAltLeft)
{
    // The fixture turns on tread checks only, so the fuel card needs this setting as well.
    Json snapshot = backend().snapshot();
    for (Json &row : snapshot["tables"]["companies"])
        row["enable_driver_fuel_checks"] = true;
    backend().restore(snapshot);
    const std::pair<const char *, QString> choosers[] = {
        {"vehicleFuelCheckCard", AppRoutes::driverPortReadings},
        {"vehicleTreadCheckCard", AppRoutes::driverPortTread},
    };
    for (const auto &[card, location] : choosers) {
        for (const DriverBackWay &way : kDriverBackWays) {
            SCOPED_TRACE(std::string(card) + " by " + way.name);
            open(AppRoutes::driverVehicle);
            ASSERT_TRUE(hubSettled());
            // The pointer is kept to prove that going back shows the same page widget and not a
            // rebuilt tab.
            QWidget *hubPage = view->currentPage();
            auto *holder = view->findChild<QWidget *>(QString::fromLatin1(card));
            ASSERT_NE(holder, nullptr);
            QTest::mouseClick(holder->findChild<DriverActionRow *>(), Qt::LeftButton);
            ASSERT_EQ(router->currentLocation(), location);
            QWidget *chooser = view->currentPage();
            ASSERT_NE(chooser, hubPage);
            auto *arrow = chooser->findChild<DriverHubLeadingAction *>();
            ASSERT_NE(arrow, nullptr) << "the chooser shows a back arrow";
            ASSERT_TRUE(pumpUntil([&] { return arrow->isVisible(); }));
            if (way.key == Qt::Key_unknown)
                QTest::mouseClick(arrow, Qt::LeftButton);
            else
                QTest::keyClick(chooser, way.key, way.modifiers);
            EXPECT_EQ(router->currentLocation(), AppRoutes::driverVehicle);
            EXPECT_EQ(view->currentPage(), hubPage) << "the tab as it was left";
            // The tab reads again on its return; that read ends with the case.
            ASSERT_TRUE(testsupport::pumpUntilAtRest());
        }
    }
}

TEST_F(DriverVehicleScreensTest, TheTabLeadsToVehicleStatusFleetUsageAndThePlimsorraHistoryAndBack)
{
    struct Case
    {
        const char *card;
        const char *title;
        QString location;
    };
    const Case cases[] = {
        {"vehicleStatusCard", "Vehicle status", AppRoutes::driverVehicleStatus},
        {"fleetUsageCard", "Fleet usage", AppRoutes::driverFleetUsage},
        {"checkHistoryCard", "Plimsorra history", AppRoutes::driverHistory},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.card);
        open(AppRoutes::driverVehicle);
        ASSERT_TRUE(hubSettled());
        QWidget *hubPage = view->currentPage();
        auto *holder = view->findChild<QWidget *>(QString::fromLatin1(c.card));
        ASSERT_NE(holder, nullptr);
        auto *row = holder->findChild<DriverActionRow *>();
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->title(), QString::fromUtf8(c.title));
        QTest::mouseClick(row, Qt::LeftButton);
        ASSERT_EQ(router->currentLocation(), c.location);
        ASSERT_NE(view->currentPage(), hubPage);
        // The opened page finishes its own reads before Escape closes it, and the tab finishes its
        // second read before the next round tears it down.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        QTest::keyClick(view->currentPage(), Qt::Key_Escape);
        EXPECT_EQ(router->currentLocation(), AppRoutes::driverVehicle);
        EXPECT_EQ(view->currentPage(), hubPage);
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
    }
}

TEST_F(DriverVehicleScreensTest, ADefectClosedWhileAnotherPageWasOpenIsGoneWhenTheTabIsComeBackTo)
{
    seed(QStringLiteral("defects"),
         Json{{"company_id", kCompany},
              {"vehicle_id", kBus},
              {"category", "Body"},
              {"description", "Scuffed panel"},
              {"severity", "major"},
              {"status", "open"},
              {"reported_at", kNow.addSeconds(-7200).toUtcIsoString()}});
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    // Looks the row up at each use, because the reload may replace it. It returns null while the
    // card is absent, which the wait below tolerates.
    const auto activeDefects = [&]() -> DriverActionRow * {
        auto *card = view->findChild<QWidget *>("activeDefectsCard");
        return card ? card->findChild<DriverActionRow *>() : nullptr;
    };
    ASSERT_NE(activeDefects(), nullptr);
    ASSERT_EQ(activeDefects()->detail(), QStringLiteral("1 open defect need attention."));
    QTest::mouseClick(activeDefects(), Qt::LeftButton);
    ASSERT_EQ(router->stack().size(), 2);

    // While the report page is open, the office closes the defect.
    Json snapshot = backend().snapshot();
    for (Json &row : snapshot["tables"]["defects"])
        row["status"] = "closed";
    backend().restore(snapshot);
    QTest::keyClick(view->currentPage(), Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::driverVehicle; }));
    // The tab reads again by itself on the return; the test calls no refresh. The wait is on the
    // text, since the old count may still show at first.
    ASSERT_TRUE(pumpUntil([&] {
        return activeDefects() != nullptr
            && activeDefects()->detail()
            == QStringLiteral("No active defects. Vehicle is safe to operate.");
    }));
    EXPECT_EQ(hub()->loadState(), DriverVehicleHubScreen::LoadState::loaded);
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

TEST_F(DriverVehicleScreensTest,
       ACheckGoesBackToTheHistoryAndTheHistoryBackToThePageItWasOpenedFrom)
{
    open(AppRoutes::driverVehicle);
    ASSERT_TRUE(hubSettled());
    QWidget *hubPage = view->currentPage();
    // The check is pushed directly on the tab, with no history between. Its back button still
    // leads to the history, and from there the tab is one step back, so the history stands in the
    // check's place above the tab. The id belongs to no check; the back button has to be there
    // regardless.
    router->push(AppRoutes::driverCheck(QStringLiteral("no-such-check")));
    auto *back = view->currentPage()->findChild<QToolButton *>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    ASSERT_EQ(router->currentLocation(), AppRoutes::driverHistory);
    QWidget *history = view->currentPage();
    auto *arrow = history->findChild<DriverHubLeadingAction *>();
    ASSERT_NE(arrow, nullptr) << "the history has a page to go back to";
    QTest::keyClick(history, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverVehicle);
    EXPECT_EQ(view->currentPage(), hubPage);
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

} // namespace driver_vehicle_screens_test
