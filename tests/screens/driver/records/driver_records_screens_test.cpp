/*
 * Drives the driver's record pages through a real router and view against an in-process backend,
 * then checks what is drawn, what was requested and where the router ended up. The fixture freezes
 * London time, scripts connectivity, seeds two vehicles and signs a driver in; a test adds its own
 * rows before it opens a location, because loading begins with the page. From there it waits by
 * pumping the event loop until the screen stops loading, finds widgets by object name and acts on
 * them as a user would. The request log shows both calls that were made and calls that must not
 * happen. The clock, session, connectivity and badge store are shared by the process, so setup and
 * teardown order matters.
 */
#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/ui/app_router.h"
#include "backend/connectivity_status_service.h"
#include "localbackend/functions/fleet.h"
#include "localbackend/local_backend.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/driver/records/driver_fleet_usage_screen.h"
#include "screens/driver/records/driver_history_screen.h"
#include "screens/driver/records/driver_hours_screen.h"
#include "screens/driver/records/driver_tasks_screen.h"
#include "screens/driver/records/driver_vehicle_history_screen.h"
#include "screens/driver/records/driver_vehicle_job_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/phone_width.h"
#include "support/window_clicks.h"
#include "tasks/driver_task_badge_store.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/mileage_override_prompt.h"

namespace driver_records_screens_test {

namespace {

using platform::DateTime;
using testsupport::kCompany;
using testsupport::pumpUntil;

// London wall clock in July 2026 (UTC+1); 13 July is a Monday.
DateTime recordsJuly(int day, int hour = 0, int minute = 0)
{
    // Takes the hour of British Summer Time off, so the result is the UTC instant of a London wall
    // time: recordsJuly(15, 10, 40) is 09:40 UTC, and recordsJuly(15) alone is 23:00 UTC on the
    // 14th. The fixed offset holds for July only.
    return DateTime::utc(2026, 7, day, hour, minute).addSeconds(-3600);
}

// Ids of the two vehicles SetUp seeds. They are fixed so that jobs, checks and defects can point
// at a vehicle without reading its row back.
const char *const kVan = "7a000000-0000-4000-8000-000000000001";
const char *const kLorry = "7a000000-0000-4000-8000-000000000002";

// Text of the last snack bar in the window's child order, or an empty string when there is none.
// Only direct children are searched, so the caller must pass the top-level window, and a bar must
// contain a QLabel.
QString recordsSnackText(QWidget *window)
{
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return {};
    return bars.last()->findChild<QLabel *>()->text();
}

// Owns the router and view under test and offers seeding, opening and lookup helpers. The lookup
// helpers return nullptr or a marker text instead of failing, so a test can use them both as a
// wait condition and as a check for absence.
class DriverRecordsScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base comes first because the steps below already use its backend, its session and
        // its user ids.
        SignedInBackendFixture::SetUp();
        // Expected labels such as 08:00–16:00 are London times, so the zone is pinned instead of
        // taken from the machine running the tests.
        platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
        // Wednesday 15 July, 10:40 in London.
        platform::Clock::setFixedNow(recordsJuly(15, 10, 40));
        // The lambda reads the platform clock on each call, so the backend and the screens agree
        // on the same frozen now, even if a test moves it later.
        backend().setClock([] { return platform::Clock::nowUtc().toQDateTime(); });
        monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
        monitor->answerChecks({platform::ConnectionKind::wifi});
        platform::PlatformServices::setConnectivity(monitor);
        // The service is a process-wide singleton. It is reset after the scripted monitor is in
        // place, so an instance left by an earlier test does not carry over into this one.
        ConnectivityStatusService::resetInstance();
        // The van has a nickname and counts miles, the lorry has no nickname and counts
        // kilometres. Titles expected further down name the van by its registration, AB12 CDE, and
        // not by its nickname.
        seed(QStringLiteral("vehicles"),
             Json::array({Json{{"id", kVan},
                               {"company_id", kCompany},
                               {"registration", "AB12 CDE"},
                               {"nickname", "Big Blue"},
                               {"odometer_unit", "miles"}},
                          Json{{"id", kLorry},
                               {"company_id", kCompany},
                               {"registration", "XY70 ZZZ"},
                               {"odometer_unit", "km"}}}));
        signInAs(UserRole::driver, amy);
        session.user->displayName = QStringLiteral("Amy Driver");
        // The AppSession singleton is touched before the fixture's own session is installed, which
        // leaves the fixture's session as the last one set as the SessionState instance.
        AppSession::instance();
        SessionState::setInstance(&session);
    }

    void TearDown() override
    {
        // The view was built on a reference to the router, so it has to go first.
        view.reset();
        router.reset();
        // The badge recount the driver frame asked for is the process's and outlives the
        // screen; it must not still be reading when the backend goes.
        EXPECT_TRUE(pumpUntil([] { return !DriverTaskBadgeStore::instance().isRefreshing(); }));
        testsupport::drainEvents();
        ConnectivityStatusService::resetInstance();
        // The zone and the fixed now belong to the process. Without this reset they would leak
        // into whichever test runs next.
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Adds a rota shift for the signed-in driver. Times are stored as UTC strings, so pass values
    // from recordsJuly. A shift alone counts as scheduled time; worked time needs a matching
    // seedAttendance row.
    void seedShift(const char *id, DateTime start, DateTime end, const char *status = "scheduled")
    {
        seed(QStringLiteral("shifts"),
             Json{{"id", id},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"scheduled_start", start.toUtcIsoString()},
                  {"scheduled_end", end.toUtcIsoString()},
                  {"status", status}});
    }

    // Records clocking in and out for a seeded shift; shiftId must be the id given to seedShift.
    // The scheduled times are repeated on this row, so keep them equal to the shift's.
    void seedAttendance(const char *shiftId, DateTime start, DateTime end,
                        std::optional<DateTime> actualStart, std::optional<DateTime> actualEnd)
    {
        Json row{{"shift_id", shiftId},
                 {"company_id", kCompany},
                 {"driver_id", amy},
                 {"scheduled_start", start.toUtcIsoString()},
                 {"scheduled_end", end.toUtcIsoString()}};
        // A missing time leaves its key out of the row altogether. Passing nullopt as the end
        // therefore describes a shift the driver has started but not finished.
        if (actualStart)
            row["actual_start"] = actualStart->toUtcIsoString().toStdString();
        if (actualEnd)
            row["actual_end"] = actualEnd->toUtcIsoString().toStdString();
        seed(QStringLiteral("attendance"), row);
    }

    // Adds a submitted walkaround. The start is put 960 seconds, or 16 minutes, before submission,
    // and the name is Amy's for her id and Ben's for any other id. The defect ids default to an
    // empty list, even with the status defectReported, so tests that filter on defects rely on the
    // status.
    void seedCheck(const char *vehicleId, const char *registration, const QString &driverId,
                   const char *status, DateTime submitted, Json defectIds = Json::array())
    {
        seed(QStringLiteral("walkaround_checks"),
             Json{{"company_id", kCompany},
                  {"vehicle_id", vehicleId},
                  {"registration_snapshot", registration},
                  {"driver_id", driverId},
                  {"driver_name_snapshot", driverId == amy ? "Amy Driver" : "Ben Driver"},
                  {"mileage", 48210},
                  {"started_at", submitted.addSeconds(-960).toUtcIsoString()},
                  {"submitted_at", submitted.toUtcIsoString()},
                  {"status", status},
                  {"defect_ids", defectIds}});
    }

    // Adds a job for the signed-in driver and returns its id for use in a job route. Without
    // extras it is a job on the van with no notes, no due time and not started.
    QString seedJob(const char *kind, Json extra = Json::object())
    {
        Json row{{"company_id", kCompany},
                 {"driver_id", amy},
                 {"vehicle_id", kVan},
                 {"kind", kind},
                 {"created_by", office}};
        // Extras are applied last and win over the defaults: passing vehicle_id with kLorry
        // replaces kVan instead of adding a second key.
        for (const auto &[key, value] : extra.items())
            row[key] = value;
        const Json rows = seed(QStringLiteral("driver_vehicle_jobs"), row);
        // The id is read from the first element when seed answers with an array and from the value
        // itself otherwise.
        return platform::json::stringAt(rows.is_array() ? rows[0] : rows, "id");
    }

    // Builds a new router and view with the location as the only page on the stack. It does not
    // wait for loading; use openLoaded for that. Screen pointers obtained from an earlier view are
    // invalid afterwards.
    void open(const QString &location)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(480, 1400);
        router->go(location);
        view->show();
    }

    // Finds the visible screen of the given type. Hidden matches are skipped, since a page can
    // stay alive beneath one pushed over it. Tests wait for a non-null result to see a page arrive
    // and for nullptr to see it close.
    template <typename Screen> Screen *shown()
    {
        for (Screen *screen : view->findChildren<Screen *>()) {
            if (screen->isVisible())
                return screen;
        }
        return nullptr;
    }

    // Opens a location and waits until its screen exists and is no longer loading. A failed load
    // ends the wait too, so error cards can be tested this way. EXPECT is used because ASSERT
    // cannot return from a function with a result; callers must check the pointer before using it.
    template <typename Screen> Screen *openLoaded(const QString &location)
    {
        open(location);
        EXPECT_TRUE(pumpUntil([&] { return shown<Screen>() && !shown<Screen>()->isLoading(); }));
        testsupport::drainEvents();
        return shown<Screen>();
    }

    // Named widgets of one type that would be visible if the parent were. Pending events are
    // handled first, so a change just triggered is already reflected. Because isVisibleTo looks no
    // higher than the parent, the result does not depend on the state of the window around it. A
    // null parent gives an empty list.
    template <typename W> QList<W *> visible(QWidget *parent, const char *name)
    {
        testsupport::drainEvents();
        QList<W *> found;
        if (!parent)
            return found;
        for (W *widget : parent->findChildren<W *>(QString::fromLatin1(name))) {
            if (widget->isVisibleTo(parent))
                found.append(widget);
        }
        return found;
    }

    // Returns the widget only when exactly one matches; none and several both give nullptr. Tests
    // that care how many there are should use visible() and its size.
    template <typename W> W *one(QWidget *parent, const char *name)
    {
        const QList<W *> found = visible<W>(parent, name);
        return found.size() == 1 ? found[0] : nullptr;
    }

    // Label text, with a marker in place of a missing label, so a comparison fails with a readable
    // message and does not dereference null.
    QString text(QWidget *parent, const char *name)
    {
        auto *label = one<QLabel>(parent, name);
        return label ? label->text() : QStringLiteral("<absent>");
    }

    // Reads the header widget directly, so the screen must contain a DriverListHeader. The tasks
    // tests read a label named headlineLabel through text() instead.
    QString headline(QWidget *screen)
    {
        return screen->findChild<DriverListHeader *>()->headline();
    }
    QString subtitle(QWidget *screen)
    {
        return screen->findChild<DriverListHeader *>()->subtitle();
    }

    void click(QWidget *widget)
    {
        // ASSERT leaves only this helper. The calling test is marked as failed but carries on
        // after a click on a null widget.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Counts logged requests whose path is exactly the table's REST path. The method is not looked
    // at, and calls to backend functions are not table reads. Tests compare the count before and
    // after an action, or expect it to be zero.
    qsizetype readsOf(const char *table)
    {
        qsizetype count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path == QStringLiteral("/rest/v1/") + QString::fromLatin1(table))
                ++count;
        }
        return count;
    }

    // The fleet usage dialog while it is on screen, otherwise nullptr. Checking visibility matters
    // because a closed dialog object may still exist until it is deleted.
    QDialog *openDialog() const
    {
        for (QDialog *dialog : view->findChildren<QDialog *>(QStringLiteral("fleetUsageDialog"))) {
            if (dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Shared with PlatformServices, which is handed the same pointer in SetUp.
    std::shared_ptr<platform::ScriptedConnectivityMonitor> monitor;
    std::unique_ptr<platform::Router> router;
    // Declared after the router, so even default destruction takes the view down before the router
    // it refers to.
    std::unique_ptr<platform::ui::RouterView> view;
};

} // namespace

TEST_F(DriverRecordsScreensTest, HoursPillsSwitchThePeriodWithoutReloading)
{
    // The weeks of 29 June and 13 July are published; next week's rota is not yet, so its
    // Monday shift is neither counted nor listed, as the rota does not show it.
    for (const char *monday : {"2026-06-29", "2026-07-13"})
        seed(QStringLiteral("rota_weeks"),
             Json{{"company_id", kCompany}, {"week_start_date", monday}, {"published", true}});
    seedShift("6b000000-0000-4000-8000-000000000005", recordsJuly(20, 7), recordsJuly(20, 15));
    // Monday 13 July 07:00–15:00, worked 07:02–15:10; today 08:00–16:00 clocked in at 08:05.
    seedShift("6b000000-0000-4000-8000-000000000001", recordsJuly(13, 7), recordsJuly(13, 15));
    seedAttendance("6b000000-0000-4000-8000-000000000001", recordsJuly(13, 7), recordsJuly(13, 15),
                   recordsJuly(13, 7, 2), recordsJuly(13, 15, 10));
    seedShift("6b000000-0000-4000-8000-000000000002", recordsJuly(15, 8), recordsJuly(15, 16));
    seedAttendance("6b000000-0000-4000-8000-000000000002", recordsJuly(15, 8), recordsJuly(15, 16),
                   recordsJuly(15, 8, 5), std::nullopt);
    // 1 July, this month but not this week; a cancelled shift counts nowhere.
    seedShift("6b000000-0000-4000-8000-000000000003", recordsJuly(1, 6), recordsJuly(1, 14));
    seedShift("6b000000-0000-4000-8000-000000000004", recordsJuly(14, 6), recordsJuly(14, 14),
              "cancelled");
    auto *hours = openLoaded<DriverHoursScreen>(AppRoutes::driverHours);
    ASSERT_NE(hours, nullptr);
    EXPECT_EQ(hours->period(), DriverHoursPeriod::week);
    // Only Monday has both clock times: 07:02 to 15:10 is 8h 8m. Today's shift is still open and
    // adds nothing to the net figure, while both shifts count in full as scheduled, 8h + 8h = 16h.
    EXPECT_EQ(headline(hours), QStringLiteral("8h 8m net this week"));
    EXPECT_EQ(subtitle(hours), QStringLiteral("2 shifts · 16h 0m scheduled"));
    EXPECT_EQ(visible<QWidget>(hours, "hoursShiftTile").size(), 2);
    // Baseline taken after the first load; the pills below must leave it unchanged.
    const qsizetype shiftReads = readsOf("shifts");

    struct Step
    {
        const char *pill;
        DriverHoursPeriod period;
        const char *headline;
        const char *subtitle;
        int tiles;
    };
    // The order makes each click a real change, starting from week and ending there again. The
    // month adds the shift of 1 July, so scheduled time grows from 16h to 24h, but the net stays
    // 8h 8m because that shift has no attendance.
    const Step steps[] = {
        {"todayPill", DriverHoursPeriod::today, "0m net today", "1 shift · 8h 0m scheduled", 1},
        {"thisMonthPill", DriverHoursPeriod::month, "8h 8m net this month",
         "3 shifts · 24h 0m scheduled", 3},
        {"thisWeekPill", DriverHoursPeriod::week, "8h 8m net this week",
         "2 shifts · 16h 0m scheduled", 2},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.pill);
        click(one<QPushButton>(hours, step.pill));
        testsupport::drainEvents();
        EXPECT_EQ(hours->period(), step.period);
        EXPECT_EQ(headline(hours), QString::fromUtf8(step.headline));
        EXPECT_EQ(subtitle(hours), QString::fromUtf8(step.subtitle));
        EXPECT_EQ(visible<QWidget>(hours, "hoursShiftTile").size(), step.tiles);
    }
    EXPECT_EQ(readsOf("shifts"), shiftReads) << "pills only redraw";

    click(one<QPushButton>(hours, "todayPill"));
    QWidget *today = one<QWidget>(hours, "hoursShiftTile");
    ASSERT_NE(today, nullptr);
    // Clocked in at 08:05 with now at 10:40, the tile still says 0m net: an unfinished shift is
    // not counted up to the present, and the missing end is drawn as an ellipsis.
    EXPECT_EQ(text(today, "actualLabel"), QStringLiteral("Actual 08:05–… · Net 0m"));
    EXPECT_EQ(text(today, "scheduledLabel"), QStringLiteral("Scheduled 08:00–16:00"));
}

TEST_F(DriverRecordsScreensTest, HoursWithoutASignedInDriverFailAsNotSignedIn)
{
    // SetUp has already signed the driver in, so both the user and the membership are removed
    // before the page opens.
    session.user.reset();
    session.membership.reset();
    auto *hours = openLoaded<DriverHoursScreen>(AppRoutes::driverHours);
    ASSERT_NE(hours, nullptr);
    ASSERT_NE(one<AsyncStateCard>(hours, "errorCard"), nullptr);
    EXPECT_EQ(one<AsyncStateCard>(hours, "errorCard")->message(),
              QStringLiteral("Unable to load your hours."));
    // The header falls back to zero totals beside the error card, and the read count below shows
    // that no shift query was sent without a driver id.
    EXPECT_EQ(headline(hours), QStringLiteral("0m net this week"));
    EXPECT_EQ(subtitle(hours), QStringLiteral("0 shifts · 0m scheduled"));
    EXPECT_EQ(readsOf("shifts"), 0) << "no driver is made up";
}

TEST_F(DriverRecordsScreensTest, HistorySearchesAndFiltersTheLoadedChecks)
{
    // Two of the three checks are Amy's and one, Ben's, reports defects. Each filter therefore
    // gives a different count: 3 for all, 1 for defects and 2 for her own.
    seedCheck(kVan, "AB12 CDE", amy, "pass", recordsJuly(15, 7));
    seedCheck(kLorry, "XY70 ZZZ", ben, "defectReported", recordsJuly(14, 7));
    seedCheck(kLorry, "XY70 ZZZ", amy, "pass", recordsJuly(13, 7));
    auto *history = openLoaded<DriverHistoryScreen>(AppRoutes::driverHistory);
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(headline(history), QStringLiteral("3 walkarounds"));
    EXPECT_EQ(visible<QWidget>(history, "historyCard").size(), 3);
    const qsizetype checkReads = readsOf("walkaround_checks");

    auto *search = one<QLineEdit>(history, "searchEdit");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(one<QWidget>(history, "clearSearchButton"), nullptr);
    // The leading space and lower case are deliberate parts of the input: the search still matches
    // AB12 CDE, so it ignores both.
    QTest::keyClicks(search, QStringLiteral(" ab12"));
    EXPECT_EQ(headline(history), QStringLiteral("1 walkaround"));
    ASSERT_NE(one<QWidget>(history, "clearSearchButton"), nullptr);
    search->setText(QStringLiteral("nothing"));
    EXPECT_EQ(one<AsyncStateCard>(history, "emptyCard")->message(),
              QStringLiteral("No walkarounds match your search."));
    EXPECT_EQ(subtitle(history),
              QStringLiteral("Try a different registration or clear the search."));
    // Clearing also has to bring the full list back, since the filter counts below would come out
    // wrong with a search still in force.
    click(one<QWidget>(history, "clearSearchButton"));
    EXPECT_TRUE(search->text().isEmpty());

    // The filters are one segmented control, its chosen segment marked.
    auto *filters = one<DriverSegmentedControl>(history, "segmentedControl");
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(one<QWidget>(history, "filterPillCard"), nullptr);
    QStringList labels;
    for (QPushButton *segment : filters->segments())
        labels << segment->text();
    EXPECT_EQ(labels,
              (QStringList{QStringLiteral("All"), QStringLiteral("Defects"),
                           QStringLiteral("My checks")}));
    EXPECT_TRUE(one<QPushButton>(history, "allSegment")->isChecked());
    click(one<QPushButton>(history, "defectsSegment"));
    EXPECT_EQ(headline(history), QStringLiteral("1 walkaround with defects"));
    EXPECT_TRUE(one<QPushButton>(history, "defectsSegment")->isChecked());
    // Choosing one segment must release the previous one, so both are checked.
    EXPECT_FALSE(one<QPushButton>(history, "allSegment")->isChecked());
    click(one<QPushButton>(history, "myChecksSegment"));
    EXPECT_EQ(headline(history), QStringLiteral("2 checks of yours"));
    // Compared with the count taken after the first load, so the search, the clear button and both
    // filter clicks are all covered.
    EXPECT_EQ(readsOf("walkaround_checks"), checkReads) << "filters and search never reload";

    // A vehicle name opens that vehicle's history on top.
    QList<QPushButton *> links = visible<QPushButton>(history, "vehicleLink");
    ASSERT_FALSE(links.isEmpty());
    click(links.first());
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverVehicleHistoryScreen>() != nullptr; }));
    // Only the start of the location is compared, as the rest depends on which vehicle's link came
    // first.
    EXPECT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/history/vehicle/")));
}

TEST_F(DriverRecordsScreensTest, TheFilterQueryPicksMyChecksOnArrival)
{
    // One check exists, but it is Ben's. That separates the message for an empty filter from the
    // one for a company with no walkarounds.
    seedCheck(kVan, "AB12 CDE", ben, "pass", recordsJuly(15, 7));
    auto *history
        = openLoaded<DriverHistoryScreen>(AppRoutes::driverHistory + QStringLiteral("?filter=my"));
    ASSERT_NE(history, nullptr);
    EXPECT_EQ(history->filter(), DriverHistoryFilter::myChecks);
    EXPECT_EQ(headline(history), QStringLiteral("No checks of yours yet"));
    EXPECT_EQ(one<AsyncStateCard>(history, "emptyCard")->message(),
              QStringLiteral("Only walkarounds you completed appear in this filter."));
    // An unknown filter value falls back to showing all checks. This call replaces the view, so
    // the earlier history pointer must not be used from here on.
    auto *other = openLoaded<DriverHistoryScreen>(AppRoutes::driverHistory
                                                  + QStringLiteral("?filter=everything"));
    EXPECT_EQ(other->filter(), DriverHistoryFilter::all);
}

TEST_F(DriverRecordsScreensTest, VehicleHistoryListsOutstandingDefectsAboveItsChecks)
{
    // Three defects cover the cases: one open with full text, one in progress with blank text, and
    // one repaired. The first two count as outstanding; the third must not appear.
    seed(QStringLiteral("defects"),
         Json::array({Json{{"company_id", kCompany},
                           {"vehicle_id", kLorry},
                           {"category", "Lights"},
                           {"description", "Nearside indicator out"},
                           {"severity", "minor"},
                           {"status", "open"},
                           {"reported_at", recordsJuly(14, 7).toUtcIsoString()}},
                      Json{{"company_id", kCompany},
                           {"vehicle_id", kLorry},
                           {"category", "  "},
                           {"description", " "},
                           {"severity", "minor"},
                           {"status", "inProgress"},
                           {"reported_at", recordsJuly(13, 7).toUtcIsoString()}},
                      Json{{"company_id", kCompany},
                           {"vehicle_id", kLorry},
                           {"category", "Mirrors"},
                           {"severity", "minor"},
                           {"status", "repaired"},
                           {"reported_at", recordsJuly(12, 7).toUtcIsoString()}}}));
    seedCheck(kLorry, "XY70 ZZZ", ben, "defectReported", recordsJuly(14, 7));
    seedCheck(kVan, "AB12 CDE", amy, "pass", recordsJuly(15, 7));
    auto *page = openLoaded<DriverVehicleHistoryScreen>(AppRoutes::driverVehicleHistoryFor(
        QString::fromLatin1(kLorry), QStringLiteral("XY70 ZZZ")));
    ASSERT_NE(page, nullptr);
    QWidget *defects = one<QWidget>(page, "outstandingDefectsCard");
    ASSERT_NE(defects, nullptr);
    QStringList titles;
    for (QWidget *row : visible<QWidget>(defects, "defectRow"))
        titles.append(row->findChild<QLabel *>(QStringLiteral("titleLabel"))->text());
    // A category of only spaces is shown as the plain word Defect, so the row still has a title.
    EXPECT_EQ(titles, (QStringList{"Lights", "Defect"})) << "repaired defects are not open";
    // Two rows but one description: a blank description gets no visible label.
    EXPECT_EQ(visible<QLabel>(defects, "descriptionLabel").size(), 1);
    EXPECT_EQ(visible<QWidget>(page, "historyCard").size(), 1) << "only this vehicle's checks";
    // The page is already about a single vehicle, so its cards do not link to that vehicle again.
    EXPECT_TRUE(visible<QPushButton>(page, "vehicleLink").isEmpty());

    // The van has a check but no defects, so the defects card is left out entirely while the
    // walkarounds heading stays.
    auto *clean = openLoaded<DriverVehicleHistoryScreen>(
        AppRoutes::driverVehicleHistoryFor(QString::fromLatin1(kVan), QStringLiteral("AB12 CDE")));
    EXPECT_EQ(one<QWidget>(clean, "outstandingDefectsCard"), nullptr);
    EXPECT_NE(one<QLabel>(clean, "walkaroundsHeading"), nullptr);
    // The page was opened directly and has nothing beneath it, so its leading action must go to
    // the history list rather than pop.
    click(clean->findChild<DriverHubLeadingAction *>());
    EXPECT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::driverHistory; }));
}

TEST_F(DriverRecordsScreensTest, TheFleetDialogSavesOnlyAChosenVehicleAndKeepsAFailureOpen)
{
    auto *page = openLoaded<DriverFleetUsageScreen>(AppRoutes::driverFleetUsage);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(one<AsyncStateCard>(page, "emptyCard")->message(),
              QStringLiteral("No fleet usage events recorded yet."));
    click(one<QPushButton>(page, "fuelPurchaseButton"));
    ASSERT_TRUE(pumpUntil([&] { return openDialog() != nullptr; }));
    QDialog *dialog = openDialog();
    // These pointers are kept for the whole test. They stay valid across the refused save because
    // the dialog is expected to remain the same object.
    auto *save = dialog->findChild<QPushButton *>(QStringLiteral("saveButton"));
    auto *vehicle = dialog->findChild<QComboBox *>(QStringLiteral("vehicleCombo"));
    auto *odometer = dialog->findChild<QLineEdit *>(QStringLiteral("odometerEdit"));
    ASSERT_TRUE(save && vehicle && odometer);
    EXPECT_TRUE(vehicle->currentData().toString().isEmpty()) << "no vehicle is assumed";
    EXPECT_FALSE(save->isEnabled());
    odometer->setText(QStringLiteral("84210.3"));
    EXPECT_FALSE(save->isEnabled()) << "the vehicle is required";
    // The item is looked up by the vehicle id stored as its data, so the test does not depend on
    // how the vehicle is worded or where it sits in the list.
    ASSERT_TRUE(testsupport::chooseInDropDown(
        vehicle, vehicle->itemText(vehicle->findData(QString::fromLatin1(kVan)))));
    EXPECT_TRUE(save->isEnabled());
    // A second decimal makes the reading unacceptable: 84210.3 enables Save and 84210.35 disables
    // it, with the vehicle chosen in both cases.
    odometer->setText(QStringLiteral("84210.35"));
    EXPECT_FALSE(save->isEnabled()) << "Save waits for a readable odometer";
    odometer->setText(QStringLiteral("84210.3"));
    // The comma makes this value unreadable as a number. Litres are optional, so it does not block
    // Save and is sent as null, unlike a bad odometer.
    dialog->findChild<QLineEdit *>(QStringLiteral("litresEdit"))->setText(QStringLiteral("12,50"));
    dialog->findChild<QLineEdit *>(QStringLiteral("costEdit"))->setText(QStringLiteral("64.20"));

    // The refusal has to be in place before the click, so that the first save reaches the backend
    // and comes back as an error.
    refuse(QStringLiteral("upsert_fleet_usage_event"), QStringLiteral("Vehicle not found"),
           QStringLiteral("P0001"));
    click(save);
    ASSERT_TRUE(
        pumpUntil([&] { return sentTo(QStringLiteral("upsert_fleet_usage_event")).size() == 1; }));
    auto *error = dialog->findChild<QLabel *>(QStringLiteral("errorLabel"));
    ASSERT_TRUE(pumpUntil([&] { return error->isVisible(); }));
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_EQ(openDialog(), dialog) << "a failed save keeps the dialog and what was typed";
    EXPECT_EQ(odometer->text(), QStringLiteral("84210.3"));

    // Registering the real fleet functions puts a working handler back in place of the refusal, so
    // the second click can succeed with the values already typed.
    localbackend::functions::registerFleetFunctions(backend());
    click(save);
    ASSERT_TRUE(pumpUntil([&] { return openDialog() == nullptr; }));
    // The list holds the refused attempt as well, so index 1 is the save that went through.
    const QList<Json> sent = sentTo(QStringLiteral("upsert_fleet_usage_event"));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1]["p_vehicle_id"], kVan);
    EXPECT_EQ(sent[1]["p_event_type"], "fuel_purchase");
    EXPECT_DOUBLE_EQ(sent[1]["p_odometer"].get<double>(), 84210.3);
    EXPECT_TRUE(sent[1]["p_fuel_litres"].is_null()) << "12,50 is not a number";
    EXPECT_DOUBLE_EQ(sent[1]["p_fuel_total_cost"].get<double>(), 64.2);
    EXPECT_TRUE(QString::fromStdString(sent[1]["p_client_operation_id"].get<std::string>())
                    .startsWith(QStringLiteral("fleet-")));
    EXPECT_TRUE(pumpUntil([&] {
        return recordsSnackText(view->window()) == QStringLiteral("Fleet usage event recorded.");
    }));
    // The page reloads after a save. Waiting for both the end of loading and a tile avoids reading
    // the list as it was before.
    ASSERT_TRUE(pumpUntil(
        [&] { return !page->isLoading() && !visible<QWidget>(page, "fleetEventTile").isEmpty(); }));
    QWidget *tile = one<QWidget>(page, "fleetEventTile");
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("titleLabel"))->text(),
              QStringLiteral("Fuel purchase · AB12 CDE"));
    // The unit comes from the van's row, and the time is 10:40 as in London, not 09:40 UTC.
    EXPECT_TRUE(tile->findChild<QLabel *>(QStringLiteral("metaLabel"))
                    ->text()
                    .startsWith(QStringLiteral("84210.3 mi · 2026-07-15 10:40:00.000")))
        << "the van's unit, the device's time";
}

TEST_F(DriverRecordsScreensTest, AFailedFleetLoadShowsItsSentenceWithRetry)
{
    // Set before the page opens, because the list is requested as part of opening it.
    refuse(QStringLiteral("list_fleet_usage_events"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    auto *page = openLoaded<DriverFleetUsageScreen>(AppRoutes::driverFleetUsage);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(one<AsyncStateCard>(page, "errorCard"), nullptr);
    // With a working handler restored, the retry loads an empty list. The empty card therefore
    // shows that the error card has been replaced by a real result.
    localbackend::functions::registerFleetFunctions(backend());
    click(one<QPushButton>(page, "retryButton"));
    ASSERT_TRUE(
        pumpUntil([&] { return !page->isLoading() && one<AsyncStateCard>(page, "emptyCard"); }));
}

TEST_F(DriverRecordsScreensTest, ARunOutIsCompletedOnlyOnceTheReasonIsTicked)
{
    // Having started_at and start readings puts the job in its second stage, so the screen shows
    // the end form. The spaces around the notes are there to check that the reason is trimmed.
    const QString job = seedJob("run_out",
                                Json{{"notes", "  Tyre fitting at Hedge End "},
                                     {"due_at", "2026-07-15T14:30:00Z"},
                                     {"started_at", recordsJuly(15, 9).toUtcIsoString()},
                                     {"start_mileage", 45210},
                                     {"start_fuel_level", "half"},
                                     {"start_adblue_level", "full"}});
    router = std::make_unique<platform::Router>(appRouteTable());
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(480, 1600);
    router->go(AppRoutes::driverTasks);
    view->show();
    // The job is pushed over the tasks page instead of being opened alone, so that closing it has
    // a page to return to. openLoaded would build a stack holding just the job.
    router->push(AppRoutes::driverJob(job));
    ASSERT_TRUE(pumpUntil([&] {
        return shown<DriverVehicleJobScreen>() && !shown<DriverVehicleJobScreen>()->isLoading();
    }));
    auto *screen = shown<DriverVehicleJobScreen>();
    EXPECT_EQ(text(screen, "titleLabel"), QStringLiteral("Run out · AB12 CDE"));
    // The due time of 14:30 UTC is reduced to its date.
    EXPECT_EQ(text(screen, "dueLabel"), QStringLiteral("Due 2026-07-15"));
    QWidget *start = one<QWidget>(screen, "startReadingsCard");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(text(start, "readingsLabel"), QStringLiteral("45210.0 mi · Fuel 1/2 · AdBlue Full"));
    EXPECT_EQ(text(screen, "reasonLabel"), QStringLiteral("Tyre fitting at Hedge End"));

    auto *odometer = one<QLineEdit>(screen, "run-out-end-mileage");
    ASSERT_NE(odometer, nullptr);
    QTest::keyClicks(odometer, QStringLiteral("45290"));
    // The level is chosen by calling levelChosen directly, which bypasses hitting a particular bar
    // with the mouse.
    one<FuelLevelBarSelector>(screen, "run-out-end-fuel")->levelChosen(FuelLevelReading::quarter);
    one<AdBlueLevelBarSelector>(screen, "run-out-end-adblue")
        ->levelChosen(AdBlueLevelReading::half);
    auto *complete = one<DriverPremiumCtaButton>(screen, "runOutSubmitButton");
    ASSERT_NE(complete, nullptr);
    EXPECT_FALSE(complete->isActive()) << "valid readings alone do not complete";
    // The click is made although the button is inactive, to show that the state blocks the action
    // and is not merely a look.
    click(complete);
    testsupport::drainEvents();
    EXPECT_TRUE(sentTo(QStringLiteral("complete_driver_vehicle_job")).isEmpty());

    QTest::keyClicks(one<QPlainTextEdit>(screen, "runOutNotesEdit"),
                     QStringLiteral(" Left at bay 4 "));
    click(one<QWidget>(screen, "run-out-complete-confirm"));
    EXPECT_TRUE(screen->isConfirmed());
    EXPECT_TRUE(complete->isActive());
    click(complete);
    // Once this wait succeeds the job screen is gone, so screen and the widgets taken from it must
    // not be used below.
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverVehicleJobScreen>() == nullptr; }))
        << "a completed job closes the screen";
    const Json sent = sentOnceTo(QStringLiteral("complete_driver_vehicle_job"));
    // The ticked reason becomes the first line and the typed notes the second, both trimmed: the
    // spaces around "Left at bay 4" do not reach the backend.
    EXPECT_EQ(sent["p_completed_notes"],
              "Confirmed complete: Tyre fitting at Hedge End\nLeft at bay 4");
    EXPECT_DOUBLE_EQ(sent["p_end_mileage"].get<double>(), 45290);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverTasks);
}

TEST_F(DriverRecordsScreensTest, AnEndOfRunBelowItsStartAsksTheOverrideAndSendsTheReason)
{
    // The start reading is 48211 and the test enters 48190, which is 21 lower, so completion has
    // to stop and ask.
    const QString job = seedJob("run_out",
                                Json{{"notes", "Tyre fitting at Hedge End"},
                                     {"started_at", recordsJuly(15, 9).toUtcIsoString()},
                                     {"start_mileage", 48211},
                                     {"start_fuel_level", "half"},
                                     {"start_adblue_level", "full"}});
    router = std::make_unique<platform::Router>(appRouteTable());
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(480, 1600);
    router->go(AppRoutes::driverTasks);
    view->show();
    router->push(AppRoutes::driverJob(job));
    ASSERT_TRUE(pumpUntil([&] {
        return shown<DriverVehicleJobScreen>() && !shown<DriverVehicleJobScreen>()->isLoading();
    }));
    auto *screen = shown<DriverVehicleJobScreen>();
    QTest::keyClicks(one<QLineEdit>(screen, "run-out-end-mileage"), QStringLiteral("48190"));
    one<FuelLevelBarSelector>(screen, "run-out-end-fuel")->levelChosen(FuelLevelReading::quarter);
    one<AdBlueLevelBarSelector>(screen, "run-out-end-adblue")
        ->levelChosen(AdBlueLevelReading::half);
    click(one<QWidget>(screen, "run-out-complete-confirm"));
    auto *complete = one<DriverPremiumCtaButton>(screen, "runOutSubmitButton");
    // Waits for either the prompt or a completion request. If the screen sent without asking, the
    // wait ends at once and nullptr is returned, instead of running until the timeout. The result
    // of pumpUntil is ignored because the visibility check afterwards decides.
    const auto prompted = [&]() -> MileageOverridePrompt * {
        MileageOverridePrompt *prompt = nullptr;
        pumpUntil([&] {
            prompt = screen->findChild<MileageOverridePrompt *>();
            return (prompt && prompt->isVisible())
                || !sentTo(QStringLiteral("complete_driver_vehicle_job")).isEmpty();
        });
        return prompt && prompt->isVisible() ? prompt : nullptr;
    };

    // Cancelled: nothing is sent and the form stays as it was.
    click(complete);
    MileageOverridePrompt *prompt = prompted();
    ASSERT_NE(prompt, nullptr) << "an end below the start went to the office unasked";
    EXPECT_EQ(text(prompt, "overridePreviousLabel"), QStringLiteral("Start of run: 48,211 miles"));
    click(prompt->findChild<QPushButton *>(QStringLiteral("overrideCancelButton")));
    // The submit stays busy while the prompt is open. The second click below has to wait until
    // cancelling has released it.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isBusy(); }));
    EXPECT_TRUE(sentTo(QStringLiteral("complete_driver_vehicle_job")).isEmpty());
    EXPECT_EQ(one<QLineEdit>(screen, "run-out-end-mileage")->text(), QStringLiteral("48190"));

    // Confirmed with a reason: the reason goes with the completion notes.
    click(complete);
    prompt = prompted();
    ASSERT_NE(prompt, nullptr);
    QTest::keyClicks(prompt->findChild<QPlainTextEdit *>(QStringLiteral("overrideReasonEdit")),
                     QStringLiteral("Start typed wrong"));
    click(prompt->findChild<QPushButton *>(QStringLiteral("overrideConfirmButton")));
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverVehicleJobScreen>() == nullptr; }));
    const Json sent = sentOnceTo(QStringLiteral("complete_driver_vehicle_job"));
    // No completion notes were typed, so the line after the confirmed reason is the override
    // alone.
    EXPECT_EQ(sent["p_completed_notes"],
              "Confirmed complete: Tyre fitting at Hedge End\nMileage override: Start typed wrong");
    // The lower figure is sent exactly as typed; the override explains it and does not correct it.
    EXPECT_DOUBLE_EQ(sent["p_end_mileage"].get<double>(), 48190);
}

TEST_F(DriverRecordsScreensTest, BothRunOutFormsFitAPhoneWithoutScrollingSideways)
{
    // A job without started_at shows the start form and one with it shows the end form, so the
    // loop covers both layouts. The second has a long reason, which must wrap within the narrow
    // page.
    const QString fresh = seedJob("run_out", Json{{"notes", "Tyre fitting at Hedge End"}});
    const QString started = seedJob("run_out",
                                    Json{{"notes",
                                          "Take it to Hedge End for the tyre fitting and bring "
                                          "it back before the evening shift"},
                                         {"started_at", recordsJuly(15, 9).toUtcIsoString()},
                                         {"start_mileage", 45210},
                                         {"start_fuel_level", "half"},
                                         {"start_adblue_level", "full"}});
    for (const QString &job : {fresh, started}) {
        SCOPED_TRACE(job.toStdString());
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(testsupport::kPhoneWidth, 700);
        router->go(AppRoutes::driverJob(job));
        view->show();
        ASSERT_TRUE(pumpUntil([&] {
            return shown<DriverVehicleJobScreen>() && !shown<DriverVehicleJobScreen>()->isLoading();
        }));
        ASSERT_NE(one<QWidget>(shown<DriverVehicleJobScreen>(), "runOutFormCard"), nullptr);
        // An empty result means that nothing sticks out sideways; otherwise the text ends up in
        // the failure message.
        EXPECT_EQ(testsupport::sidewaysOverflow(view->currentPage()), "");
        // Taken down in this order on each pass, view before router, so the next job starts with
        // neither left over.
        view.reset();
        router.reset();
    }
}

TEST_F(DriverRecordsScreensTest, AnOpenRunOutStartsWithItsReadingsThenOffersTheEnd)
{
    // No notes and no start time: the screen opens on the start form, and its wording has to do
    // without a reason.
    const QString job = seedJob("run_out");
    auto *screen = openLoaded<DriverVehicleJobScreen>(AppRoutes::driverJob(job));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(text(screen, "subtitleLabel"), QStringLiteral("Run out"));
    auto *odometer = one<QLineEdit>(screen, "run-out-start-mileage");
    ASSERT_NE(odometer, nullptr);
    QTest::keyClicks(odometer, QStringLiteral("45210"));
    one<FuelLevelBarSelector>(screen, "run-out-start-fuel")->levelChosen(FuelLevelReading::full);
    one<AdBlueLevelBarSelector>(screen, "run-out-start-adblue")
        ->levelChosen(AdBlueLevelReading::full);
    auto *start = one<DriverPremiumCtaButton>(screen, "runOutSubmitButton");
    ASSERT_NE(start, nullptr);
    EXPECT_TRUE(start->isActive()) << "starting needs no confirmation";
    click(start);
    // The same screen stays open and reloads into the end form, so the pointer remains usable.
    // Waiting for the end mileage field as well avoids stopping before the reload has begun.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && one<QLineEdit>(screen, "run-out-end-mileage") != nullptr;
    }));
    EXPECT_DOUBLE_EQ(
        sentOnceTo(QStringLiteral("start_driver_vehicle_job"))["p_start_mileage"].get<double>(),
        45210);
    EXPECT_NE(one<QWidget>(screen, "startReadingsCard"), nullptr);
    // With no notes on the job the confirmation uses a general sentence in place of a reason.
    EXPECT_EQ(text(screen, "confirmLabel"), QStringLiteral("I confirm this run out is complete"));
}

TEST_F(DriverRecordsScreensTest, ACleaningJobSendsNoNotesWhenNoneWereTyped)
{
    // These notes belong to the job itself. They must not be echoed back as completion notes, and
    // leaving the field untouched sends null rather than an empty string.
    const QString job = seedJob("cleaning", Json{{"notes", "Interior valet"}});
    auto *screen = openLoaded<DriverVehicleJobScreen>(AppRoutes::driverJob(job));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(text(screen, "titleLabel"), QStringLiteral("Clean AB12 CDE"));
    click(one<DriverPremiumCtaButton>(screen, "markCompleteButton"));
    ASSERT_TRUE(pumpUntil(
        [&] { return sentTo(QStringLiteral("complete_driver_vehicle_job")).size() == 1; }));
    EXPECT_TRUE(
        sentTo(QStringLiteral("complete_driver_vehicle_job"))[0]["p_completed_notes"].is_null());
}

TEST_F(DriverRecordsScreensTest, AnUnknownJobSaysItCouldNotBeFound)
{
    // The id is well formed but no job was seeded with it, so the screen must report a missing job
    // and fall back to the bare title Job.
    auto *screen = openLoaded<DriverVehicleJobScreen>(
        AppRoutes::driverJob(QStringLiteral("7f000000-0000-4000-8000-000000000009")));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(text(screen, "subtitleLabel"), QStringLiteral("This job could not be found."));
    EXPECT_EQ(text(screen, "titleLabel"), QStringLiteral("Job"));
    EXPECT_NE(one<AsyncStateCard>(screen, "errorCard"), nullptr);
}

TEST_F(DriverRecordsScreensTest, TasksComeInOrderAndTheBadgeCountsThem)
{
    // Two high run-outs, one due and one without a due time, and a normal cleaning job.
    seedJob("cleaning", Json{{"due_at", "2026-07-20T09:00:00Z"}});
    // The seeding order is the reverse of the expected one, so the list must sort. The run-out due
    // on 16 July comes first, the one without a due time second, and the cleaning job last
    // although it has a due date.
    seedJob("run_out");
    seedJob("run_out", Json{{"due_at", "2026-07-16T09:00:00Z"}, {"vehicle_id", kLorry}});
    // Starting from zero means a count of 3 can only come from the tasks being loaded, not from an
    // earlier test.
    DriverTaskBadgeStore::instance().setCount(0);
    auto *tasks = openLoaded<DriverTasksScreen>(AppRoutes::driverTasks);
    ASSERT_NE(tasks, nullptr);
    QStringList titles;
    for (QWidget *tile : visible<QWidget>(tasks, "taskTile"))
        titles.append(tile->findChild<QLabel *>(QStringLiteral("titleLabel"))->text());
    EXPECT_EQ(titles, (QStringList{"Run out · XY70 ZZZ", "Run out · AB12 CDE", "Clean AB12 CDE"}));
    EXPECT_EQ(DriverTaskBadgeStore::instance().count(), titles.size());
    EXPECT_EQ(text(tasks, "headlineLabel"), QStringLiteral("3 actions need attention"));
    // The first tile carries priority, kind and due date. The priority word is not part of the
    // seeded row, and the due time is again shown as a date only.
    EXPECT_EQ(visible<QWidget>(tasks, "taskTile")
                  .first()
                  ->findChild<QLabel *>(QStringLiteral("metaLabel"))
                  ->text(),
              QStringLiteral("High · Run out · Due 2026-07-16"));

    click(visible<QWidget>(tasks, "taskTile").first());
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverVehicleJobScreen>() != nullptr; }));
    EXPECT_TRUE(router->currentLocation().startsWith(QStringLiteral("/driver/job/")));
}

TEST_F(DriverRecordsScreensTest, NoTasksMeansAllCaughtUpAndABadgeOfZero)
{
    // A stale count of 5 shows that an empty list writes zero to the badge and does not just leave
    // it alone.
    DriverTaskBadgeStore::instance().setCount(5);
    auto *tasks = openLoaded<DriverTasksScreen>(AppRoutes::driverTasks);
    ASSERT_NE(tasks, nullptr);
    EXPECT_EQ(text(tasks, "headlineLabel"), QStringLiteral("You're all caught up."));
    EXPECT_EQ(text(tasks, "lineLabel"), QStringLiteral("No actions waiting on you right now."));
    EXPECT_EQ(DriverTaskBadgeStore::instance().count(), 0);
}

TEST_F(DriverRecordsScreensTest, AJobCompletedFromTasksLeavesTheListAndItsCountOnTheWayBack)
{
    seedJob("cleaning");
    seedJob("run_out", Json{{"vehicle_id", kLorry}});
    auto *tasks = openLoaded<DriverTasksScreen>(AppRoutes::driverTasks);
    ASSERT_NE(tasks, nullptr);
    // Reads the tiles afresh on each call, so the same lambda serves the first check and the wait
    // after the job is done. The local list named shown hides the fixture's shown() inside it.
    const auto titles = [&] {
        QStringList shown;
        for (QWidget *tile : visible<QWidget>(tasks, "taskTile"))
            shown.append(tile->findChild<QLabel *>(QStringLiteral("titleLabel"))->text());
        return shown;
    };
    ASSERT_EQ(titles(), (QStringList{"Run out · XY70 ZZZ", "Clean AB12 CDE"}));
    ASSERT_EQ(DriverTaskBadgeStore::instance().count(), 2);

    // Run-outs sort above cleaning, so the last tile is the cleaning job, which can be completed
    // with one button and no readings.
    click(visible<QWidget>(tasks, "taskTile").last());
    ASSERT_TRUE(pumpUntil([&] {
        return shown<DriverVehicleJobScreen>() != nullptr
            && !shown<DriverVehicleJobScreen>()->isLoading();
    }));
    click(one<DriverPremiumCtaButton>(shown<DriverVehicleJobScreen>(), "markCompleteButton"));
    // The job page closes itself once the job is done; the list under it reads again.
    ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::driverTasks; }));
    // The tasks page stayed alive under the job page, so the original pointer is still good. The
    // router returns before the list has been read again, hence a second wait for the titles.
    ASSERT_TRUE(pumpUntil([&] { return titles() == QStringList{"Run out · XY70 ZZZ"}; }))
        << titles().join('|').toStdString();
    EXPECT_EQ(DriverTaskBadgeStore::instance().count(), 1);
    EXPECT_EQ(text(tasks, "headlineLabel"), QStringLiteral("1 action needs attention"));
    // Lets the remaining background reads finish before teardown removes the backend.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

} // namespace driver_records_screens_test

namespace driver_records_screens_test {

namespace {

// The route's location with every path parameter filled with an id that names no record.
QString locationOf(const QString &pattern)
{
    // Works segment by segment: one that starts with a colon is replaced by the id and the others
    // are kept, so /driver/job/:x would become /driver/job/ followed by the id. The id is well
    // formed, which takes the page past parsing to its not-found state.
    QStringList parts = pattern.split(QLatin1Char('/'));
    for (QString &part : parts) {
        if (part.startsWith(QLatin1Char(':')))
            part = QStringLiteral("5b000000-0000-4000-8000-0000000000ff");
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace

// A driver page may be the only one on the stack: opened from a notification, or after the
// page under it was replaced. Each one outside the tabs still shows a way out that leads
// somewhere: its back control, or the walkaround's close.
TEST_F(DriverRecordsScreensTest, EveryDriverPageOpenedOnItsOwnShowsAWayBackThatLeavesIt)
{
    // Pages without a working way out are collected instead of failing on the spot, so one run
    // reports them all.
    QStringList deadEnds;
    for (const platform::RouteNode &node : appRouteTable()) {
        // Only page routes under /driver/ are visited, straight from the app's route table, so a
        // driver page added there is covered without changing this test.
        if (node.kind != platform::RouteNode::Kind::page
            || !node.pattern.startsWith(QLatin1String("/driver/")))
            continue;
        const QString location = locationOf(node.pattern);
        SCOPED_TRACE(location.toStdString());
        // The previous page is removed and its pending events handled before the next opens, so
        // leftovers of one route cannot affect another.
        view.reset();
        router.reset();
        testsupport::drainEvents();
        open(location);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // The screen type differs from route to route, so there is no isLoading to ask. Waiting
        // for rest gives the page time to settle into its final state, where its way back must be
        // visible.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        QWidget *page = view->currentPage();
        ASSERT_NE(page, nullptr);
        QAbstractButton *way = nullptr;
        // The first visible match is taken. Hidden buttons are skipped, since a control the driver
        // cannot see is no way out.
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            if (button->isVisible()
                && (platform::ui::isBackControl(button)
                    || button->objectName() == QLatin1String("walkaroundCancelButton"))) {
                way = button;
                break;
            }
        }
        if (way == nullptr) {
            deadEnds.append(node.pattern + QStringLiteral(": no way back shown"));
            continue;
        }
        testsupport::clickInWindow(way);
        // Any change of location counts as leaving; which page it leads to is not compared here.
        if (!pumpUntil([&] { return router->currentLocation() != location; }))
            deadEnds.append(node.pattern + QStringLiteral(": its way back stays on the page"));
        // The page arrived at may start its own loading, which has to finish before the next pass
        // tears it down.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
    }
    // Joined into one string so that a failure prints each route with its reason on a line of its
    // own.
    EXPECT_EQ(deadEnds.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace driver_records_screens_test
