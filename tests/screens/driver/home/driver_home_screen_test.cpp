/*
 * Runs the driver's home page inside a router view, against the fixture's backend, a fixed clock
 * and scripted connectivity and location, and checks what the page shows and which requests reach
 * the backend. A case seeds rows and company settings first and then calls open(), which waits for
 * the first load. It then works the page through press(), pick() and choose(), and waits with
 * pumpUntil, because loads, dialogs and messages arrive on later turns of the event loop. Clock,
 * platform services, connectivity status, session and task badge belong to the process, so SetUp
 * and TearDown put them in place and let go of them in a set order.
 */
#include "screens/driver/home/driver_home_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/driver_geofence_controller.h"
#include "app/ui/app_router.h"
#include "attendance/arrival_verification_service.h"
#include "attendance/location_service.h"
#include "attendance/mock_geofence_service.h"
#include "backend/connectivity_status_service.h"
#include "comms/driver_notification_service.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/router_view.h"
#include "screens/driver/home/late_reason_dialog.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/scripted_geolocation.h"
#include "tasks/driver_task_badge_store.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_greeting_header.h"
#include "widgets/driver_home_views.h"
#include "widgets/pull_to_refresh.h"

namespace driver_home_screen_test {

using platform::DateTime;
using platform::ui::ActionDialog;
using testsupport::kCompany;
using testsupport::pumpUntil;

// SetUp seeds the rows with these two ids, so a case can hang attendance, notifications or vehicle
// use on them without making a depot or shift of its own.
const QString kDepot = QStringLiteral("5e000000-0000-4000-8000-0000000000d1");
const QString kShift = QStringLiteral("7a000000-0000-4000-8000-0000000000d1");
// Wednesday 16 December 2026, 06:00 to 14:00 in Paris (UTC+1): the company's zone, neither the
// device's (New York) nor UTC.
const DateTime kShiftStart = DateTime::utc(2026, 12, 16, 5);
// Cases about ending a shift set the clock relative to this: 16 minutes before it is 12:44 UTC,
// 13:44 in Paris.
const DateTime kShiftEnd = DateTime::utc(2026, 12, 16, 13);

// A readiness check that answers after the given time, or fails then. Its arguments are its
// own: the home keeps a check that runs over going after the case has replaced it.
QCoro::Task<BackgroundArrivalReadiness> scriptedArrivalCheck(std::shared_ptr<bool> started,
                                                             std::chrono::milliseconds takes,
                                                             bool fails,
                                                             BackgroundArrivalReadiness answer)
{
    *started = true;
    // The flag is set in the same turn as this sleep begins, so a case that sees it can advance
    // manual timers and be sure the sleep is there to be advanced.
    co_await platform::sleepFor(takes);
    if (fails)
        throw platform::StateError(QStringLiteral("The permission state is unavailable."));
    co_return answer;
}

// Region monitoring over the mock, counting what the home's load asks of it; registering the
// plans may be made to fail.
class CountingGeofenceService final : public GeofenceService
{
public:
    // The mock starts from a readiness with just the permission state filled in; the other fields
    // keep the defaults of GeofenceReadiness.
    explicit CountingGeofenceService(GeofencePermissionState state)
        : m_mock([state] {
            GeofenceReadiness readiness;
            readiness.permissionState = state;
            return readiness;
        }())
    { }

    // Read at the moment of registering, so it has to be set before the load that is meant to meet
    // the failure.
    bool failRegistering = false;
    // Counts the asking, not the outcome: it goes up before the mock has answered.
    int permissionRequests = 0;
    // Includes registrations that are then made to fail, so a case can show that the home tried.
    int registrations = 0;

    QCoro::Task<GeofenceReadiness> getReadiness() override { return m_mock.getReadiness(); }
    QCoro::Task<GeofenceReadiness> requestPermissions() override
    {
        ++permissionRequests;
        return m_mock.requestPermissions();
    }
    // A plain function and not a coroutine: the count goes up and the error is thrown during the
    // call itself, before there is a task to await.
    QCoro::Task<> registerMonitoringPlans(QList<MonitoredDepotPlan> plans) override
    {
        ++registrations;
        if (failRegistering)
            throw platform::StateError(QStringLiteral("Region monitoring is unavailable."));
        return m_mock.registerMonitoringPlans(std::move(plans));
    }
    QCoro::Task<GeofenceEventSource *> startMonitoring() override
    {
        return m_mock.startMonitoring();
    }
    QCoro::Task<> stopMonitoring() override { return m_mock.stopMonitoring(); }

private:
    // Holds the permission state that the home reads back, including the one that follows a
    // permission request; the wrapper keeps none of its own.
    MockGeofenceService m_mock;
};

// The starting point of each case: it is 06:20 in Paris, 20 minutes into a published shift at a
// depot with 5 minutes of grace. The driver is signed in, has no attendance row yet, and the
// device is on wifi. Cases describe their situation as changes to this.
class DriverHomeScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base comes first, because the backend, the session and the driver's id used below
        // are its.
        SignedInBackendFixture::SetUp();
        // With the device in another zone, a time formatted in the wrong one shows up at once: the
        // 05:00 UTC start would read 00:00 here where the company's zone gives 06:00.
        platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("America/New_York")));
        // 05:20 UTC, 06:20 in Paris. With the depot's 5 minutes of grace, a check-in now counts as
        // 15 minutes late, which several cases build on.
        at(kShiftStart.addSeconds(20 * 60));
        // The backend stamps check-ins with the test's time; its session outlives the hours a
        // case moves the clock by.
        backend().setClock([] { return platform::Clock::nowUtc().toQDateTime(); });
        backend().setAccessTokenLifetime(7 * 24 * 3600);
        monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
        monitor->answerChecks({platform::ConnectionKind::wifi});
        platform::PlatformServices::setConnectivity(monitor);
        platform::PlatformServices::setGeolocation(geolocation);
        // Dropped once the scripted monitor is installed, so that the connectivity status a test
        // works with starts from this monitor and not from an earlier test's.
        ConnectivityStatusService::resetInstance();
        // With both switches off, a plain check-in needs no location fix and there is no arrival
        // to confirm. Cases about location or geofencing turn on what they need.
        setCompany({{"timezone", "Europe/Paris"},
                    {"require_location_for_manual_check_in", false},
                    {"geofence_enabled", false}});
        seed(QStringLiteral("depots"),
             Json{{"id", kDepot},
                  {"company_id", kCompany},
                  {"name", "North yard"},
                  {"latitude", 53.8008},
                  {"longitude", -1.5491},
                  {"attendance_grace_minutes", 5}});
        // 14 December 2026 is the Monday of the shift's Wednesday, so this published week is the
        // one the shift falls in.
        seed(
            QStringLiteral("rota_weeks"),
            Json{{"company_id", kCompany}, {"week_start_date", "2026-12-14"}, {"published", true}});
        seed(QStringLiteral("shifts"),
             Json{{"id", kShift},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"depot_id", kDepot},
                  {"depot_name_snapshot", "North yard"},
                  {"scheduled_start", kShiftStart.toUtcIsoString()},
                  {"scheduled_end", kShiftEnd.toUtcIsoString()}});
        signInAs(UserRole::driver, amy);
        session.user->displayName = QStringLiteral("Amy Driver");
        // The home's app switch makes the app's session, which registers itself as the
        // process's; the test's session must stay the one that answers.
        AppSession::instance();
        SessionState::setInstance(&session);
    }

    void TearDown() override
    {
        // The view was built on a reference to the router, so it has to go before the router does.
        view.reset();
        router.reset();
        geofence.reset();
        // The badge recount a load asked for is the process's and outlives the home; it must
        // not still be reading when the backend goes.
        EXPECT_TRUE(pumpUntil([] { return !DriverTaskBadgeStore::instance().isRefreshing(); }));
        // Lets queued events and deferred deletions run while the services and the backend they
        // may touch are still there.
        testsupport::drainEvents();
        ConnectivityStatusService::resetInstance();
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Time stands still at this instant until the next call. The backend stamps rows from the same
    // clock, so page and server agree on the time to the second.
    static void at(const DateTime &now) { platform::Clock::setFixedNow(now); }

    // The depot records arrivals by itself, inside a 150 m fence.
    void watchArrivalsAutomatically()
    {
        // The rows are edited in a copy of the backend's data; nothing has changed for the home
        // until restore puts the copy back.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["depots"]) {
            row["automatic_attendance_enabled"] = true;
            row["geofence_radius_metres"] = 150;
        }
        backend().restore(snapshot);
    }

    // Sessions and rows stay; only the company's settings change.
    void setCompany(const Json &changes)
    {
        // The changes are merged into the company's row, so settings they don't name keep their
        // values and successive calls add up: turning on geofence_enabled later leaves the Paris
        // timezone from SetUp in place.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            if (platform::json::stringAt(row, "id") == kCompany)
                row.update(changes);
        }
        backend().restore(snapshot);
    }

    // Takes minutes and has to come before open() to count in the first load. At 06:20 a grace of
    // 25 makes the check-in on time, where the 5 from SetUp makes it late.
    void setDepotGrace(int minutes)
    {
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["depots"])
            row["attendance_grace_minutes"] = minutes;
        backend().restore(snapshot);
    }

    // Writes the attendance row straight into the table, so no check-in request is logged and no
    // dialog is involved. The row has a start and no end, which puts the driver on shift.
    void seedClockedIn(const DateTime &start, const Json &extra = Json::object())
    {
        Json row{{"shift_id", kShift},
                 {"company_id", kCompany},
                 {"driver_id", amy},
                 {"depot_id", kDepot},
                 {"scheduled_start", kShiftStart.toUtcIsoString()},
                 {"scheduled_end", kShiftEnd.toUtcIsoString()},
                 {"actual_start", start.toUtcIsoString()},
                 {"status", "onShift"}};
        // Merged last, so a case can replace one of the values above as well as add a field such
        // as the check-in method.
        row.update(extra);
        seed(QStringLiteral("attendance"), row);
    }

    // Seed first and open afterwards, since the first load reads what is there. A case that opens
    // more than once resets the view in between, because the router replaced here is the one the
    // earlier view refers to. A failed assertion in here leaves this helper but not the case that
    // called it.
    void open(const QString &location = AppRoutes::driver)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 900);
        // The location is set before the view is shown, so the wanted page is the first one to
        // appear.
        router->go(location);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        // settled() looks for a home page, so for another location it could wait for something
        // that isn't there.
        if (location == AppRoutes::driver) {
            ASSERT_TRUE(settled());
        }
    }

    // Looked up anew on each call, so no pointer is kept across a view.reset(). Null without a
    // view or when the home is not in it; the other helpers use the result unchecked and so need a
    // successful open().
    DriverHomeScreen *home() const
    {
        return view ? view->findChild<DriverHomeScreen *>() : nullptr;
    }

    // True once a home exists, no load is running and the first load has an outcome. A failed load
    // settles as well, so a case that cares which it was has to check loadState() itself. False
    // means the wait ran out.
    bool settled() const
    {
        return pumpUntil([&] {
            return home() != nullptr && !home()->isLoading()
                && home()->loadState() != DriverHomeScreen::LoadState::loading;
        });
    }

    QString text(const char *name) const
    {
        const auto labels = home()->findChildren<QLabel *>(QString::fromLatin1(name));
        for (const QLabel *label : labels) {
            if (!label->text().isEmpty())
                return label->text();
        }
        return QStringLiteral("<none>");
    }

    // Null when the home does not offer the action in its present state.
    DriverActionBar *button(const char *name) const
    {
        return home()->findChild<DriverActionBar *>(QString::fromLatin1(name));
    }

    // Waits for the action to be there and enabled before clicking, since a load or a flow still
    // under way can hold it back. The bar is looked up on each turn, so the one clicked belongs to
    // the page as it stands then. If the wait runs out, nothing is clicked and the message gives
    // the load count and what the page was busy with.
    void press(const char *name)
    {
        DriverActionBar *bar = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            bar = button(name);
            return bar != nullptr && bar->isEnabled();
        })) << name
            << " loads " << home()->loadsStarted() << " loading " << home()->isLoading() << " busy "
            << home()->isBusy() << " bar " << (bar ? bar->text().toStdString() : "-");
        QTest::mouseClick(bar, Qt::LeftButton);
    }

    // Waits for a visible dialog of the given type and returns null if none comes. Hidden ones are
    // passed over, because a dialog that has been closed may stay among the children until its
    // deferred deletion. If several are visible, the last one found is returned.
    template <typename T> T *dialog() const
    {
        T *found = nullptr;
        pumpUntil([&] {
            found = nullptr;
            for (T *candidate : home()->findChildren<T *>()) {
                if (candidate->isVisible())
                    found = candidate;
            }
            return found != nullptr;
        });
        return found;
    }

    // Empty when the dialog has no text label; the dialog itself must not be null.
    static QString dialogText(QWidget *dialog)
    {
        const auto *label = dialog->findChild<QLabel *>(QStringLiteral("dialogText"));
        return label ? label->text() : QString();
    }

    // Clicks the first action whose text matches exactly. A missing dialog or label is reported as
    // a failure, but the case carries on, so later checks may fail as a result of it.
    static void pick(ActionDialog *dialog, const QString &label)
    {
        ASSERT_NE(dialog, nullptr);
        for (QPushButton *action : dialog->actionButtons()) {
            if (action->text() == label) {
                QTest::mouseClick(action, Qt::LeftButton);
                // The click may close the dialog, so the loop does not go on over its buttons.
                return;
            }
        }
        ADD_FAILURE() << "no action " << label.toStdString();
    }

    // Selects a reason by the name stored on the option, not by its visible text. This only marks
    // the option; the case still has to click the continue button.
    static void choose(QWidget *dialog, const QString &reason)
    {
        for (QRadioButton *option :
             dialog->findChildren<QRadioButton *>(QStringLiteral("lateReasonOption"))) {
            if (option->property("reasonName").toString() == reason) {
                QTest::mouseClick(option, Qt::LeftButton);
                return;
            }
        }
        ADD_FAILURE() << "no reason " << reason.toStdString();
    }

    // Waits for a transient message with text and returns it, or an empty string if none appears
    // in time. It is searched for from the window, as it need not be a child of the home.
    QString snackBar() const
    {
        QString shown;
        pumpUntil([&] {
            const auto *bar = view->window()->findChild<QWidget *>(QStringLiteral("snackBar"));
            const auto *label = bar ? bar->findChild<QLabel *>() : nullptr;
            shown = label ? label->text() : QString();
            return !shown.isEmpty();
        });
        return shown;
    }

    // Also held by the platform services; a case keeps it to report the connection going and
    // coming back.
    std::shared_ptr<platform::ScriptedConnectivityMonitor> monitor;
    // googletest makes a new fixture for each test, so answers and counters start fresh there.
    // Within a test that loops over rows they carry over, and the loop has to reset the ones it
    // depends on.
    std::shared_ptr<testsupport::ScriptedGeolocation> geolocation
        = std::make_shared<testsupport::ScriptedGeolocation>();
    // Declared before the view, so that even without TearDown the view, destroyed in reverse
    // order, would go first.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
    // A case's own region monitoring; gone before the home's backend.
    std::unique_ptr<DriverGeofenceController> geofence;
};

// The shift runs from 05:00 to 13:00 UTC, so the label proves the company's zone is used: the
// device's zone would give 00:00 – 08:00. No attendance row and a clock inside the shift lead to
// the offer to start it.
TEST_F(DriverHomeScreenTest, TheCardShowsTheShiftInCompanyTimeWithItsStateAndStartShift)
{
    open();
    EXPECT_EQ(home()->loadState(), DriverHomeScreen::LoadState::loaded);
    EXPECT_EQ(text("scheduleLabel"), QStringLiteral("06:00 – 14:00"));
    EXPECT_EQ(text("depotLabel"), QStringLiteral("North yard"));
    EXPECT_EQ(text("statusPillLabel"), QStringLiteral("Ready to begin"));
    EXPECT_EQ(text("eyebrowLabel"), QStringLiteral("TODAY'S SHIFT"));
    EXPECT_EQ(text("driverNameLabel"), QStringLiteral("Amy Driver 👋"));
    EXPECT_EQ(text("greetingLabel"), QStringLiteral("Good morning"));
    ASSERT_NE(button("driver_home_primary_action"), nullptr);
    EXPECT_EQ(button("driver_home_primary_action")->text(), QStringLiteral("Start shift"));
    EXPECT_EQ(home()->findChild<QWidget *>("offlineCard"), nullptr);
}

TEST_F(DriverHomeScreenTest, ThePageStaysWhereItWasWhenStartShiftAsks)
{
    open();
    // Low enough that the page no longer fits and has something to scroll.
    view->resize(420, 360);
    auto *scroll = home()->findChild<QScrollArea *>(QStringLiteral("homeScrollArea"));
    ASSERT_NE(scroll, nullptr);
    // The scroll range follows the new size when the layout has run, which takes a few turns of
    // the loop.
    ASSERT_TRUE(pumpUntil([&] { return scroll->verticalScrollBar()->maximum() > 0; }));
    DriverActionBar *start = button("driver_home_primary_action");
    ASSERT_NE(start, nullptr);
    // The button at the foot of the view, the controls after it out of sight below.
    scroll->ensureWidgetVisible(start, 0, 0);
    // Read after the page has been moved to the button, so that the later comparison covers
    // nothing but the click and the opening of the dialog.
    const int kept = scroll->verticalScrollBar()->value();
    QTest::mouseClick(start, Qt::LeftButton);
    ActionDialog *confirm = dialog<ActionDialog>();
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), kept);
    // Dismissing the confirmation ends the flow. The home has to be idle again before the log can
    // show that nothing was sent.
    confirm->reject();
    ASSERT_TRUE(pumpUntil([&] { return !home()->isBusy(); }));
    EXPECT_TRUE(sentTo(QStringLiteral("manual_check_in")).isEmpty());
}

// Both rows check in at 06:20, 20 minutes after the start. A grace of 5 leaves 20 - 5 = 15 minutes
// late and calls for a reason; a grace of 25 covers the 20 minutes, so no reason is asked and null
// is sent.
TEST_F(DriverHomeScreenTest, StartShiftAsksALateReasonBeyondTheGraceOrChecksInOnTime)
{
    const struct
    {
        const char *name;
        int grace;
        // Null means that no reason dialog is expected.
        const char *lateText;
        const char *message;
        Json reason;
    } cases[] = {
        {"grace 5, 20 minutes after the start", 5, "15 minutes",
         "Checked in at 06:20 — 15 minutes late", "Other: Roadworks"},
        {"grace 25", 25, nullptr, "Checked in at 06:20 — on time", nullptr},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The row before has checked in, and with its attendance still there the home would not
        // offer to start the shift.
        backend().clearTable(QStringLiteral("attendance"));
        setDepotGrace(row.grace);
        open();
        // Cleared after the load, so the log holds just what the flow itself sends.
        backend().clearRequestLog();
        press("driver_home_primary_action");
        ActionDialog *confirm = dialog<ActionDialog>();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(dialogText(confirm),
                  QStringLiteral("The current time will be recorded as your shift start."));
        pick(confirm, QStringLiteral("Start shift"));
        if (row.lateText) {
            auto *late = dialog<LateReasonDialog>();
            ASSERT_NE(late, nullptr);
            EXPECT_TRUE(dialogText(late).contains(QString::fromUtf8(row.lateText)));
            EXPECT_TRUE(sentTo(QStringLiteral("manual_check_in")).isEmpty())
                << "nothing is recorded before the reason";
            // "Other" takes typed details, and the two are sent as one text: "Other: Roadworks".
            choose(late, QStringLiteral("Other"));
            QTest::keyClicks(late->findChild<QPlainTextEdit *>("lateReasonDetailsEdit"),
                             "Roadworks");
            QTest::mouseClick(late->findChild<QPushButton *>("lateReasonContinueButton"),
                              Qt::LeftButton);
        }
        EXPECT_EQ(snackBar(), QString::fromUtf8(row.message));
        EXPECT_EQ(sentOnceTo(QStringLiteral("manual_check_in"))["p_manual_reason"], row.reason);
        // The message can appear before the card shows the new state, so the label is waited for.
        ASSERT_TRUE(pumpUntil([&] { return text("checkInLabel") != QStringLiteral("<none>"); }));
        EXPECT_EQ(text("checkInLabel"), QStringLiteral("Checked in at 06:20"));
        view.reset();
    }
}

// With 5 minutes of grace, 06:20 is late, so confirming leads on to the reason dialog. Cancelling
// there has to abandon the whole check-in and leave Start shift ready for another try.
TEST_F(DriverHomeScreenTest, CancellingTheLateReasonAtStartShiftRecordsNothing)
{
    open();
    backend().clearRequestLog();
    press("driver_home_primary_action");
    pick(dialog<ActionDialog>(), QStringLiteral("Start shift"));
    auto *late = dialog<LateReasonDialog>();
    ASSERT_NE(late, nullptr);
    QTest::mouseClick(late->findChild<QPushButton *>("lateReasonCancelButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !home()->isBusy(); }));
    EXPECT_TRUE(sentTo(QStringLiteral("manual_check_in")).isEmpty());
    ASSERT_NE(button("driver_home_primary_action"), nullptr);
    EXPECT_TRUE(button("driver_home_primary_action")->isEnabled());
}

TEST_F(DriverHomeScreenTest, WithoutAFixTheLocationNeededDialogShowsAndNothingIsSent)
{
    setCompany({{"require_location_for_manual_check_in", true}});
    // The grace covers the 20 minutes, which keeps the late reason dialog out of this flow.
    setDepotGrace(25);
    geolocation->servicesEnabled = false;
    open();
    // The service is handed to the home itself, so this has to come after open(). With location
    // services scripted as off, it cannot produce a fix.
    home()->setLocationService(std::make_shared<MobileLocationService>());
    backend().clearRequestLog();
    press("driver_home_primary_action");
    ActionDialog *confirm = dialog<ActionDialog>();
    EXPECT_EQ(dialogText(confirm),
              QStringLiteral("Your current location and time will be "
                             "recorded to verify your attendance for this "
                             "shift."));
    pick(confirm, QStringLiteral("Start shift"));
    ActionDialog *needed = nullptr;
    // The confirmation is an ActionDialog too and may still be visible on the first look, so the
    // title decides which one has been found.
    ASSERT_TRUE(pumpUntil([&] {
        needed = dialog<ActionDialog>();
        return needed != nullptr && needed->windowTitle() == QStringLiteral("Location needed");
    }));
    QStringList labels;
    for (const QPushButton *action : needed->actionButtons())
        labels.append(action->text());
    EXPECT_EQ(labels, (QStringList{"Open Location Settings", "OK"}));
    pick(needed, QStringLiteral("Open Location Settings"));
    // The flow is over once the home is no longer busy; until then a check-in could still be sent.
    ASSERT_TRUE(pumpUntil([&] { return !home()->isBusy(); }));
    // The progress dialog is closed with the flow and deleted on the next turn of the loop.
    testsupport::drainEvents();
    EXPECT_EQ(geolocation->locationSettingsOpened, 1);
    EXPECT_TRUE(sentTo(QStringLiteral("manual_check_in")).isEmpty());
    EXPECT_EQ(home()->findChild<QDialog *>("homeProgressDialog"), nullptr);
}

// The limits are checked on both sides. Ending 16 minutes early asks for confirmation and 15
// minutes early does not; ending exactly on time asks nothing, and one minute late already asks
// for a reason.
TEST_F(DriverHomeScreenTest, EndingEarlyAsksFromSixteenMinutesAndEndingLateAsksAReason)
{
    // The company's own list feeds the late clock-out dialog; the last row of the table picks
    // "Ferry delay" from it.
    seed(QStringLiteral("late_clock_out_reasons"),
         Json::array({Json{{"company_id", kCompany},
                           {"reason_key", "ferry_delay"},
                           {"name", "Ferry delay"},
                           {"counts_as_overtime", true},
                           {"display_order", 1}},
                      Json{{"company_id", kCompany},
                           {"reason_key", "other"},
                           {"name", "Other"},
                           {"counts_as_overtime", false},
                           {"display_order", 2}}}));
    const struct
    {
        const char *name;
        // Added to the scheduled end, so a negative value is early: -16 * 60 puts the clock at
        // 13:44 in Paris.
        qint64 offsetFromEnd; // seconds
        const char *question; // a dialog title, or none
    } cases[] = {
        {"16 minutes early", -16 * 60, "End shift early?"},
        {"15 minutes early", -15 * 60, nullptr},
        {"at the scheduled end", 0, nullptr},
        {"1 minute late", 60, "Late clock-out"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The previous row's check-out completed its attendance, so each row starts again with an
        // open one that began on time.
        backend().clearTable(QStringLiteral("attendance"));
        seedClockedIn(kShiftStart);
        at(kShiftEnd.addSeconds(row.offsetFromEnd));
        open();
        backend().clearRequestLog();
        press("driver_home_clock_out_action");
        // Compared as a QByteArray, which compares the characters; two plain const char pointers
        // would be compared by address.
        if (row.question && QByteArray(row.question) == "End shift early?") {
            ActionDialog *early = dialog<ActionDialog>();
            ASSERT_NE(early, nullptr);
            EXPECT_EQ(early->windowTitle(), QString::fromLatin1(row.question));
            EXPECT_TRUE(dialogText(early).contains("Ending now is 16 minutes early."))
                << dialogText(early).toStdString();
            pick(early, QStringLiteral("End shift"));
        } else if (row.question) {
            auto *late = dialog<LateReasonDialog>();
            ASSERT_NE(late, nullptr);
            EXPECT_TRUE(dialogText(late).contains("1 minute after your scheduled finish"));
            choose(late, QStringLiteral("Ferry delay"));
            QTest::mouseClick(late->findChild<QPushButton *>("lateReasonContinueButton"),
                              Qt::LeftButton);
        }
        // The rows without a question have no dialog to wait on, so the request itself marks the
        // point where the flow has got through.
        ASSERT_TRUE(
            pumpUntil([&] { return !sentTo(QStringLiteral("manual_check_out")).isEmpty(); }));
        const Json sent = sentOnceTo(QStringLiteral("manual_check_out"));
        if (row.question && QByteArray(row.question) == "Late clock-out") {
            // A listed reason goes out twice, as the key it is filed under and as the name the
            // driver saw.
            EXPECT_EQ(sent["p_reason_key"], "ferry_delay");
            EXPECT_EQ(sent["p_manual_reason"], "Ferry delay");
        } else {
            // Confirming an early end is not a reason: the early row, like the ones without a
            // question, sends a null key.
            EXPECT_TRUE(sent["p_reason_key"].is_null());
        }
        const QString shown = snackBar();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Shift completed"))) << shown.toStdString();
        view.reset();
    }
}

// The arrival was recorded by the geofence at 06:12 and the home opens at 06:30. The dialog comes
// up by itself after the load and speaks of 12 minutes, so lateness is measured from the recorded
// arrival and not from the time of opening.
TEST_F(DriverHomeScreenTest, ALateAutomaticArrivalAsksItsReasonOnceWhileTheHomeLives)
{
    setDepotGrace(0);
    seedClockedIn(kShiftStart.addSeconds(12 * 60), Json{{"check_in_method", "geofence"}});
    at(kShiftStart.addSeconds(30 * 60));
    open();
    auto *late = dialog<LateReasonDialog>();
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(dialogText(late).contains("12 minutes after your scheduled start"));
    QTest::mouseClick(late->findChild<QPushButton *>("lateReasonCancelButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return late == nullptr || !late->isVisible(); }));
    // Waits for the whole reload, since a second question would follow from the load and could not
    // be ruled out earlier.
    testsupport::awaitTask(home()->pullToRefresh());
    testsupport::drainEvents();
    for (const LateReasonDialog *open : home()->findChildren<LateReasonDialog *>())
        EXPECT_FALSE(open->isVisible()) << "a pull to refresh does not ask again";
    EXPECT_TRUE(sentTo(QStringLiteral("set_late_clock_in_reason")).isEmpty());
}

// Without the company row the load fails as a whole, so the error card replaces the shift card.
// Compare the failed zone load further down, which leaves the shift showing.
TEST_F(DriverHomeScreenTest, AFailedCompanyLoadShowsOnlyTheErrorCard)
{
    backend().clearTable(QStringLiteral("companies"));
    open();
    EXPECT_EQ(home()->loadState(), DriverHomeScreen::LoadState::failed);
    const auto *error = home()->findChild<AsyncStateCard *>("homeErrorCard");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message(), QStringLiteral("Unable to load your shift."));
    EXPECT_EQ(home()->findChild<QWidget *>("todayShiftCard"), nullptr);
}

TEST_F(DriverHomeScreenTest, TheFirstLoadRecountsTheTasksOnceWhetherItLoadsOrFails)
{
    // The frame opened on the home leaves the recount to the home's first load.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "loaded");
        view.reset();
        // A recount still running from an earlier page could otherwise put its request into the
        // log of this round.
        ASSERT_TRUE(pumpUntil([] { return !DriverTaskBadgeStore::instance().isRefreshing(); }));
        if (fails)
            backend().clearTable(QStringLiteral("companies"));
        // Cleared before opening, unlike in most cases, because the requests made by opening are
        // the ones being counted.
        backend().clearRequestLog();
        open();
        ASSERT_TRUE(pumpUntil([] { return !DriverTaskBadgeStore::instance().isRefreshing(); }));
        EXPECT_EQ(sentTo(QStringLiteral("list_driver_compliance_records")).size(), 1);
    }
}

// The card follows the connection reports alone: the case neither reloads nor reopens the page
// between losing the connection and getting it back.
TEST_F(DriverHomeScreenTest, OfflineTheHomeSaysItShowsRecentlyLoadedData)
{
    open();
    monitor->report({platform::ConnectionKind::none});
    ASSERT_TRUE(pumpUntil([&] { return home()->findChild<QWidget *>("offlineCard") != nullptr; }));
    const auto *offline = home()->findChild<AsyncStateCard *>("offlineCard");
    EXPECT_TRUE(offline->message().contains(QStringLiteral(
        "Showing recently loaded data. Check-in and submissions wait for server confirmation.")));
    monitor->report({platform::ConnectionKind::wifi});
    ASSERT_TRUE(pumpUntil([&] { return home()->findChild<QWidget *>("offlineCard") == nullptr; }));
}

TEST_F(DriverHomeScreenTest, ReturningToTheTabAndResumingOnItReloadOtherMovesDoNot)
{
    open();
    const int first = home()->loadsStarted();
    // Emits the signal directly, so the home sees the app go to the background and return without
    // the platform's real state changing.
    const auto resume = [] {
        emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    };
    // The home stays in the view while other tabs show, so its load counter goes on and can be
    // compared throughout.
    router->go(AppRoutes::driverRota);
    router->go(AppRoutes::driverProfile);
    resume();
    EXPECT_EQ(home()->loadsStarted(), first) << "resumed while another tab shows";
    router->go(AppRoutes::driver);
    // Checked without pumping the loop: the reload has to begin during the change of route.
    EXPECT_EQ(home()->loadsStarted(), first + 1) << "back on the home tab";
    // The load is finished before the next trigger, so that the count can be put down to one
    // trigger at a time.
    ASSERT_TRUE(settled());
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(home()->loadsStarted(), first + 1) << "only inactive for a moment";
    // Only now does the app come back from suspended with the home in front, which adds the second
    // reload; F5 below adds the third.
    resume();
    EXPECT_EQ(home()->loadsStarted(), first + 2) << "resumed on the home";
    ASSERT_TRUE(settled());
    QTest::keyClick(home(), Qt::Key_F5);
    EXPECT_EQ(home()->loadsStarted(), first + 3) << "F5";
}

// The threshold is inclusive: 10 short of pullDistance does nothing, and exactly pullDistance
// starts a load.
TEST_F(DriverHomeScreenTest, APullDownAtTheTopReloadsOnceAndItsIndicatorStaysUntilTheLoadEnds)
{
    open();
    ASSERT_TRUE(settled());
    auto *scroll = home()->findChild<QScrollArea *>("homeScrollArea");
    ASSERT_NE(scroll, nullptr);
    auto *indicator = home()->findChild<QLabel *>("refreshIndicatorLabel");
    ASSERT_NE(indicator, nullptr);
    // A press near the top and a release further down, with no move events between, so the
    // distance counts from press to release.
    const auto pull = [&](int distance) {
        QTest::mousePress(scroll->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
        QTest::mouseRelease(scroll->viewport(), Qt::LeftButton, {}, QPoint(100, 10 + distance));
    };
    const int loads = home()->loadsStarted();
    pull(PullToRefreshGesture::pullDistance - 10);
    EXPECT_EQ(home()->loadsStarted(), loads) << "a short pull does nothing";
    EXPECT_FALSE(indicator->isVisible());

    pull(PullToRefreshGesture::pullDistance);
    EXPECT_EQ(home()->loadsStarted(), loads + 1);
    EXPECT_TRUE(home()->isPulling());
    EXPECT_TRUE(indicator->isVisible());
    // The first pull's load is still running, as nothing has pumped the loop since, so this one
    // has to be ignored.
    pull(PullToRefreshGesture::pullDistance);
    EXPECT_EQ(home()->loadsStarted(), loads + 1) << "one pull at a time";
    ASSERT_TRUE(pumpUntil([&] { return !home()->isPulling(); }));
    EXPECT_FALSE(home()->isLoading()) << "the indicator waited for the load";
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_EQ(home()->loadState(), DriverHomeScreen::LoadState::loaded);
}

TEST_F(DriverHomeScreenTest, EachTickEvaluatesBothRemindersAndReloadsOnlyOnAChange)
{
    // Made before the home, so that the poll timer the home starts runs on manual time and ticks
    // just when the case advances it.
    testsupport::ManualTimers timers;
    open();
    const auto evaluations = [&] {
        return std::make_pair(sentTo(QStringLiteral("evaluate_my_shift_reminders")).size(),
                              sentTo(QStringLiteral("evaluate_my_check_out_reminders")).size());
    };
    // The home polls once on opening. That poll has to be over before the log is cleared, or it
    // would be counted with the first tick.
    ASSERT_TRUE(pumpUntil([&] { return evaluations().second == 1; })) << "the poll at start";
    const int loads = home()->loadsStarted();
    backend().clearRequestLog();
    timers.advance(DriverHomeScreen::reminderPollInterval);
    ASSERT_TRUE(
        pumpUntil([&] { return evaluations() == std::make_pair(qsizetype(1), qsizetype(1)); }));
    EXPECT_EQ(home()->loadsStarted(), loads) << "nothing changed";

    // Written straight into the table, so nothing the home did itself tells it of the change; the
    // next tick has to find it.
    seedClockedIn(kShiftStart.addSeconds(60));
    backend().clearRequestLog();
    timers.advance(DriverHomeScreen::reminderPollInterval);
    ASSERT_TRUE(pumpUntil([&] { return evaluations().second == 1; }));
    EXPECT_EQ(home()->loadsStarted(), loads + 1) << "today's attendance changed";
}

// Guards the cost of a tick. One read each of the company, the weeks and the shifts is allowed,
// with the attendance embedded in the shifts; a second read or a separate attendance read would
// add an entry to the list and fail the comparison.
TEST_F(DriverHomeScreenTest, ATickReadsTheCompanyThenTheDayWithItsAttendanceAndWeeksOnce)
{
    seedClockedIn(kShiftStart);
    testsupport::ManualTimers timers;
    open();
    ASSERT_TRUE(pumpUntil(
        [&] { return sentTo(QStringLiteral("evaluate_my_check_out_reminders")).size() == 1; }));
    // The first poll and the load read the same tables, so both have to be done before the log is
    // cleared.
    ASSERT_TRUE(settled());
    const int loads = home()->loadsStarted();
    backend().clearRequestLog();
    timers.advance(DriverHomeScreen::reminderPollInterval);
    ASSERT_TRUE(pumpUntil([&] {
        return sentTo(QStringLiteral("evaluate_my_shift_reminders")).size() == 1
            && sentTo(QStringLiteral("evaluate_my_check_out_reminders")).size() == 1;
    }));
    // The poll's reads (the notification stream reads on its own).
    const QStringList polled{"companies", "shifts", "rota_weeks", "attendance"};
    QStringList reads;
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        // The last part of the path is the table's name. Calls of server functions are left out by
        // the GET filter and the list of tables.
        const QString table = request.path.section(QLatin1Char('/'), -1);
        if (request.method != "GET" || !polled.contains(table))
            continue;
        // The query is decoded first, as the parenthesis of an embedded table may be sent as %28.
        const bool embedsAttendance = QUrl::fromPercentEncoding(request.query.toUtf8())
                                          .contains(QStringLiteral("attendance("));
        reads.append(table + (embedsAttendance ? QStringLiteral("+attendance") : QString()));
    }
    // The reads run beside each other and may arrive in a different order, so they are compared
    // sorted. Sorting keeps duplicates, so a repeated read still shows.
    reads.sort();
    EXPECT_EQ(reads.join(", ").toStdString(), "companies, rota_weeks, shifts+attendance")
        << "the shifts bring their attendance, and the weeks are read beside them";
    EXPECT_EQ(home()->loadsStarted(), loads) << "nothing changed";
}

// It is 08:00 in Paris, two hours into a shift whose company requires a walkaround, so the main
// action has become the walkaround and ending the shift asks about the early finish. While that
// question is open, both actions are disabled, so a second flow cannot start.
TEST_F(DriverHomeScreenTest, OneFlowAtATimeAndStartPlimsorraLeadsToVehicleSelection)
{
    setCompany({{"require_walkaround_for_shift", true}});
    seedClockedIn(kShiftStart);
    at(kShiftStart.addSeconds(2 * 3600));
    open();
    ASSERT_NE(button("driver_home_primary_action"), nullptr);
    EXPECT_EQ(button("driver_home_primary_action")->text(), QStringLiteral("Start Plimsorra"));
    EXPECT_EQ(text("statusPillLabel"), QStringLiteral("Plimsorra required"));
    press("driver_home_clock_out_action");
    ActionDialog *early = dialog<ActionDialog>();
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(early->windowTitle(), QStringLiteral("End shift early?"));
    EXPECT_FALSE(button("driver_home_primary_action")->isEnabled());
    EXPECT_FALSE(button("driver_home_clock_out_action")->isEnabled());
    pick(early, QStringLiteral("Cancel"));
    // press() waits until cancelling has given the button back, so this doubles as a check that
    // the first flow has let go.
    press("driver_home_primary_action");
    ASSERT_TRUE(pumpUntil(
        [&] { return router->currentLocation().startsWith(AppRoutes::driverSelectVehicle); }));
    // Vehicle selection learns which shift it serves from the address, so the id has to come
    // along.
    EXPECT_EQ(router->current().match->queryValue(QStringLiteral("shiftId")), kShift);
    EXPECT_TRUE(sentTo(QStringLiteral("manual_check_out")).isEmpty());
}

// Ending the shift first ends the running vehicle use and then checks out. When the check-out is
// refused, the first step has already taken effect, so the home has to reload or it would go on
// from a use that is over.
TEST_F(DriverHomeScreenTest, ARefusedCheckOutAfterTheVehicleUseEndedReloadsTheHome)
{
    seedClockedIn(kShiftStart);
    // Exactly at the scheduled end neither the early question nor the late reason comes up, so the
    // flow runs straight through to the check-out.
    at(kShiftEnd);
    open();
    // At the scheduled end the first poll raises a check-out reminder, whose arrival reloads
    // the home once; that reload has to be over before the one this case is about.
    ASSERT_TRUE(pumpUntil([&] { return !home()->notifications().isEmpty(); }));
    ASSERT_TRUE(settled());
    // The use began after the home loaded, so the home offers End shift and the flow ends it.
    seed(QStringLiteral("vehicles"),
         Json{{"id", "5a000000-0000-4000-8000-0000000000d1"},
              {"company_id", kCompany},
              {"registration", "AB12 CDE"}});
    seed(QStringLiteral("shift_vehicle_usage"),
         Json{{"company_id", kCompany},
              {"shift_id", kShift},
              {"driver_id", amy},
              {"vehicle_id", "5a000000-0000-4000-8000-0000000000d1"},
              {"vehicle_registration_snapshot", "AB12 CDE"},
              {"status", "active"},
              {"started_at", kShiftStart.addSeconds(600).toUtcIsoString()}});
    refuse(QStringLiteral("manual_check_out"), QStringLiteral("Check-out is closed."),
           QStringLiteral("P0001"));
    const int loads = home()->loadsStarted();
    press("driver_home_clock_out_action");
    const QString shown = snackBar();
    EXPECT_FALSE(shown.isEmpty() || shown.startsWith(QStringLiteral("Shift completed")))
        << shown.toStdString();
    ASSERT_TRUE(settled());
    EXPECT_EQ(home()->loadsStarted(), loads + 1) << "the ended use is shown at once";
    // The reloaded data has no active use left, which shows that the vehicle step went through
    // although the check-out did not.
    EXPECT_FALSE(home()->data()->activeUsage.has_value());
}

// Follows Confirm arrival through each way it can end. Verdicts from the server become transient
// messages, and obstacles on the device become dialogs. The home reloads when something may have
// changed, that is after a check-in or a newly granted permission, and otherwise stays as it is.
TEST_F(DriverHomeScreenTest, ConfirmingAnArrivalTurnsEachVerdictIntoAMessageOrADialog)
{
    using Permission = platform::LocationPermission;
    setCompany({{"geofence_enabled", true}});
    Json snapshot = backend().snapshot();
    // The same settings that watchArrivalsAutomatically() makes.
    for (Json &row : snapshot["tables"]["depots"]) {
        row["automatic_attendance_enabled"] = true;
        row["geofence_radius_metres"] = 150;
    }
    backend().restore(snapshot);
    const struct
    {
        const char *name;
        Json server; // the verdict, when the fix gets that far
        bool servicesOn;
        Permission permission;
        // What the permission request after the dialog answers.
        QList<Permission> laterAnswers;
        double accuracy;
        // A row has either this or dialogTitle, and the one that is set decides which branch the
        // loop takes.
        const char *message; // a transient message, or none
        const char *dialogTitle; // else a dialog's title
        QString dialogAnswer;
        bool reloads;
    } cases[] = {
        {"checked in",
         Json{{"status", "checked_in"}, {"message", "Arrival confirmed."}},
         true,
         Permission::always,
         {},
         8,
         "Arrival confirmed.",
         nullptr,
         {},
         true},
        {"outside the fence",
         Json{{"status", "outside_geofence"}, {"message", "You are 900 m from North yard."}},
         true,
         Permission::always,
         {},
         8,
         "You are 900 m from North yard.",
         nullptr,
         {},
         false},
        {"services off",
         nullptr,
         false,
         Permission::always,
         {},
         8,
         nullptr,
         "Location Services are off",
         "Open Location Settings",
         false},
        {"denied once, then granted",
         nullptr,
         true,
         Permission::denied,
         {Permission::whileInUse},
         8,
         nullptr,
         "Location permission required",
         "OK",
         true},
        {"denied for good",
         nullptr,
         true,
         Permission::deniedForever,
         {},
         8,
         nullptr,
         "Location permission required",
         "Cancel",
         false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // Rows with a null verdict stop at the device, so no server answer is set up for them.
        if (!row.server.is_null())
            answer(QStringLiteral("verify_arrival"), row.server);
        geolocation->servicesEnabled = row.servicesOn;
        geolocation->permission = row.permission;
        // The scripted location is shared by the rows, so answers and counters left by the one
        // before are cleared here.
        geolocation->requestAnswers.clear();
        geolocation->position.accuracyMetres = row.accuracy;
        geolocation->permissionRequests = 0;
        open();
        home()->setLocationService(std::make_shared<MobileLocationService>());
        auto *confirm = home()->findChild<QPushButton *>("confirmArrivalButton");
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(confirm->text(), QStringLiteral("Confirm arrival"));
        const int loads = home()->loadsStarted();
        QTest::mouseClick(confirm, Qt::LeftButton);
        if (row.message) {
            EXPECT_EQ(snackBar(), QString::fromUtf8(row.message));
        } else {
            ActionDialog *shown = nullptr;
            ASSERT_TRUE(pumpUntil([&] {
                shown = dialog<ActionDialog>();
                return shown && shown->windowTitle() == QString::fromLatin1(row.dialogTitle);
            }));
            // Set once the dialog is up, so that these answers go to the request that follows the
            // driver's choice and not to one made before the dialog.
            geolocation->requestAnswers = row.laterAnswers;
            geolocation->permissionRequests = 0;
            pick(shown, row.dialogAnswer);
        }
        // A recorded arrival can take the button away, so its absence counts as finished just as
        // much as its being enabled again.
        ASSERT_TRUE(pumpUntil([&] {
            const auto *button = home()->findChild<QPushButton *>("confirmArrivalButton");
            return button == nullptr || button->isEnabled();
        }));
        testsupport::drainEvents();
        EXPECT_EQ(home()->loadsStarted(), loads + (row.reloads ? 1 : 0));
        if (row.permission == Permission::deniedForever) {
            EXPECT_EQ(geolocation->permissionRequests, 0) << "no request after Cancel";
        }
        view.reset();
    }
}

// The unread attendanceManualRequired notification brings up a banner whose button confirms the
// arrival. The second click follows with no turn of the loop between, as a double tap would, and
// must find the button already disabled.
TEST_F(DriverHomeScreenTest, ADoubleTapOnTheBannersConfirmArrivalVerifiesTheArrivalOnce)
{
    setCompany({{"geofence_enabled", true}});
    watchArrivalsAutomatically();
    seed(QStringLiteral("driver_notifications"),
         Json{{"id", "9d000000-0000-4000-8000-0000000000a1"},
              {"company_id", kCompany},
              {"user_id", amy},
              {"type", "attendanceManualRequired"},
              {"shift_id", kShift},
              {"title", "We could not see you arrive"},
              {"message", "Confirm your arrival at North yard."},
              {"created_at", kShiftStart.toUtcIsoString()}});
    answer(QStringLiteral("verify_arrival"),
           Json{{"status", "outside_geofence"}, {"message", "You are 900 m from North yard."}});
    open();
    home()->setLocationService(std::make_shared<MobileLocationService>());
    // Looks up the banner each time, since the page may have put a new one in its place.
    const auto confirmButton = [&]() -> QPushButton * {
        auto *banner = home()->findChild<DriverNotificationBanner *>();
        return banner ? banner->findChild<QPushButton *>("bannerActionButton") : nullptr;
    };
    ASSERT_TRUE(pumpUntil([&] { return confirmButton() != nullptr; }));
    ASSERT_EQ(confirmButton()->text(), QStringLiteral("Confirm arrival"));
    QTest::mouseClick(confirmButton(), Qt::LeftButton);
    // Fetched again after the click, because the state that matters is that of the button now on
    // the page.
    QPushButton *again = confirmButton();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isEnabled()) << "the button waits while the arrival is confirmed";
    QTest::mouseClick(again, Qt::LeftButton);
    EXPECT_EQ(snackBar(), QStringLiteral("You are 900 m from North yard."));
    ASSERT_TRUE(pumpUntil([&] {
        const QPushButton *button = confirmButton();
        return button == nullptr || button->isEnabled();
    }));
    testsupport::drainEvents();
    EXPECT_EQ(sentTo(QStringLiteral("verify_arrival")).size(), 1);
}

// The same outside_geofence verdict from the arrival card leaves the home as it was, but from the
// banner it reloads the home.
TEST_F(DriverHomeScreenTest, AnArrivalConfirmedFromTheBannerReloadsTheHomeWhateverTheVerdict)
{
    setCompany({{"geofence_enabled", true}});
    watchArrivalsAutomatically();
    seed(QStringLiteral("driver_notifications"),
         Json{{"id", "9d000000-0000-4000-8000-0000000000a2"},
              {"company_id", kCompany},
              {"user_id", amy},
              {"type", "attendanceManualRequired"},
              {"shift_id", kShift},
              {"title", "We could not see you arrive"},
              {"message", "Confirm your arrival at North yard."},
              {"created_at", kShiftStart.toUtcIsoString()}});
    answer(QStringLiteral("verify_arrival"),
           Json{{"status", "outside_geofence"}, {"message", "You are 900 m from North yard."}});
    // The notification stays unread, so no changed list reloads the home in its stead.
    refuse(QStringLiteral("mark_driver_notification_read"), QStringLiteral("Not now."),
           QStringLiteral("P0001"));
    open();
    home()->setLocationService(std::make_shared<MobileLocationService>());
    QPushButton *confirm = nullptr;
    // Waits for the load to end as well, so that the count taken next cannot be raised by a load
    // that was already on its way.
    ASSERT_TRUE(pumpUntil([&] {
        auto *banner = home()->findChild<DriverNotificationBanner *>();
        confirm = banner ? banner->findChild<QPushButton *>("bannerActionButton") : nullptr;
        return confirm != nullptr && confirm->isEnabled() && !home()->isLoading();
    }));
    const int loads = home()->loadsStarted();
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_EQ(snackBar(), QStringLiteral("You are 900 m from North yard."));
    ASSERT_TRUE(pumpUntil([&] { return home()->loadsStarted() > loads; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(sentTo(QStringLiteral("verify_arrival")).size(), 1);
}

// A failure in the attendance settings costs the home only that part. The load still counts as
// loaded and the shift's times stay visible, but checking in is withheld until a retry has brought
// the settings.
TEST_F(DriverHomeScreenTest, AFailedZoneLoadShowsAttendanceUnavailableAndRetryReloads)
{
    // A zone row the app cannot read (it names no depot) fails the zone load.
    const Json clean = backend().snapshot();
    // The unchanged copy is kept, so that restoring it later takes the unreadable row out again.
    Json broken = clean;
    broken["tables"]["depot_verification_zones"].push_back(
        Json{{"id", "5f000000-0000-4000-8000-0000000000d1"},
             {"company_id", kCompany},
             {"active", true}});
    backend().restore(broken);
    open();
    EXPECT_EQ(home()->loadState(), DriverHomeScreen::LoadState::loaded);
    EXPECT_EQ(text("attendanceNoticeLabel"), QStringLiteral("Attendance status unavailable"));
    EXPECT_EQ(text("scheduleLabel"), QStringLiteral("06:00 – 14:00"));
    EXPECT_EQ(button("driver_home_primary_action")->text(), QStringLiteral("View today's shift"))
        << "no check-in while the attendance settings are unknown";
    auto *retry = home()->findChild<QPushButton *>("retryButton");
    ASSERT_NE(retry, nullptr);
    // The data is mended before the click, so the retry's load can succeed.
    backend().restore(clean);
    const int loads = home()->loadsStarted();
    QTest::mouseClick(retry, Qt::LeftButton);
    EXPECT_EQ(home()->loadsStarted(), loads + 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(text("attendanceNoticeLabel"), QStringLiteral("<none>"));
    EXPECT_EQ(button("driver_home_primary_action")->text(), QStringLiteral("Start shift"));
}

// The inbox list arrives apart from the home's own load. The first list is just taken in; a later
// one causes a reload if it differs from the one before.
TEST_F(DriverHomeScreenTest, TheFirstNotificationListDoesNotReloadAChangedOneDoes)
{
    const auto notify = [&](const char *message) {
        seed(QStringLiteral("driver_notifications"),
             Json{{"company_id", kCompany},
                  {"user_id", amy},
                  {"type", "shiftChanged"},
                  {"title", "Shift changed"},
                  {"message", message}});
    };
    notify("Your Thursday shift starts at 07:00.");
    open();
    ASSERT_TRUE(pumpUntil([&] { return home()->notifications().size() == 1; }));
    testsupport::drainEvents();
    const int loads = home()->loadsStarted();
    EXPECT_EQ(loads, 1) << "the first list arrives without a reload";
    // Has the inbox read again with nothing changed. The absence of a reload cannot be waited for,
    // so the loop is drained before the count is checked.
    DriverNotificationService::inboxRefreshSignals().requestRefresh();
    testsupport::drainEvents();
    EXPECT_EQ(home()->loadsStarted(), loads) << "the same list again";
    notify("Your Friday shift was cancelled.");
    DriverNotificationService::inboxRefreshSignals().requestRefresh();
    ASSERT_TRUE(pumpUntil([&] { return home()->notifications().size() == 2; }));
    EXPECT_EQ(home()->loadsStarted(), loads + 1);
}

// Time is manual, so the limit is tested exactly: an answer after 1900 ms is used, while one due
// after 2100 ms is too late. A late or failing check leaves the home loaded, with a readiness
// worked out from the permission state it already knows.
TEST_F(DriverHomeScreenTest, TheArrivalReadinessCheckHasTwoSecondsElseThePermissionStateStands)
{
    using namespace std::chrono_literals;
    testsupport::ManualTimers timers;
    open();
    // The tests' region monitoring is allowed at all times: a fallback readiness says so.
    ASSERT_EQ(home()->data()->geofenceReadiness.permissionState,
              GeofencePermissionState::backgroundAllowed);
    // The last field is false here but true in the first row's expected result: the home sets that
    // one itself and does not take it from the check.
    const BackgroundArrivalReadiness imprecise{false, false,
                                               GeofencePermissionState::foregroundOnly, false};
    const BackgroundArrivalReadiness fromPermission{
        true, true, GeofencePermissionState::backgroundAllowed, true};
    const struct
    {
        const char *name;
        std::chrono::milliseconds takes;
        bool fails;
        BackgroundArrivalReadiness expected;
    } cases[] = {
        {"answers within the limit, precision set",
         1900ms,
         false,
         {false, false, GeofencePermissionState::foregroundOnly, true}},
        {"runs over the limit", 2100ms, false, fromPermission},
        {"fails", 10ms, true, fromPermission},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        auto started = std::make_shared<bool>(false);
        // Row and flag are captured by value, because a check that overruns can still be going
        // after this round of the loop.
        home()->setArrivalReadinessCheck([started, row, imprecise] {
            return scriptedArrivalCheck(started, row.takes, row.fails, imprecise);
        });
        home()->refresh();
        // Advancing before the check has begun would move time past a sleep that does not exist
        // yet.
        ASSERT_TRUE(pumpUntil([&] { return *started; }));
        // Stops at the limit itself. The 1900 ms sleep has ended by then, and the 2100 ms one is
        // still waiting when the home gives up on it.
        timers.advance(DriverHomeScreen::arrivalReadinessLimit);
        ASSERT_TRUE(settled());
        EXPECT_EQ(home()->loadState(), DriverHomeScreen::LoadState::loaded);
        EXPECT_EQ(home()->data()->arrivalReadiness, row.expected);
        // What ran over ends before the next case.
        timers.advance(1s);
    }
}

// A fix accurate to 250 m is too vague for a fence of 150 m. The service pauses and tries once
// more; when the second fix is as poor, the driver gets a dialog, and nothing goes to the server.
TEST_F(DriverHomeScreenTest, APoorFixAfterItsOneRetryOffersTryAgainAndLeavesTheHomeAsItWas)
{
    testsupport::ManualTimers timers;
    setCompany({{"geofence_enabled", true}});
    watchArrivalsAutomatically();
    geolocation->position.accuracyMetres = 250;
    open();
    home()->setLocationService(std::make_shared<MobileLocationService>());
    auto *confirm = home()->findChild<QPushButton *>("confirmArrivalButton");
    ASSERT_NE(confirm, nullptr);
    const int loads = home()->loadsStarted();
    QTest::mouseClick(confirm, Qt::LeftButton);
    // The pause follows the first fix, so time is advanced only after that fix has been asked for.
    ASSERT_TRUE(pumpUntil([&] { return geolocation->positionRequests == 1; }));
    timers.advance(ArrivalVerificationService::inaccurateRetryPause);
    ActionDialog *shown = dialog<ActionDialog>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(geolocation->positionRequests, 2) << "one retry";
    EXPECT_FALSE(dialogText(shown).isEmpty());
    ASSERT_EQ(shown->actionButtons().size(), 1);
    pick(shown, QStringLiteral("Try again"));
    // The button has to be there again, not just gone: the arrival is still unconfirmed, so the
    // home must go on offering it.
    ASSERT_TRUE(pumpUntil([&] {
        const auto *button = home()->findChild<QPushButton *>("confirmArrivalButton");
        return button != nullptr && button->isEnabled();
    }));
    testsupport::drainEvents();
    EXPECT_EQ(home()->loadsStarted(), loads);
    EXPECT_EQ(geolocation->positionRequests, 2) << "Try again only closes";
    EXPECT_TRUE(sentTo(QStringLiteral("verify_arrival")).isEmpty());
}

// The notice names the first thing in the way: background permission, then precise location. With
// both granted there is nothing to say, and with attendance switched off it stays away even though
// permission is lacking.
TEST_F(DriverHomeScreenTest, TheGeofenceNoticeNamesWhatStopsArrivalWithTheAppClosed)
{
    using Permission = platform::LocationPermission;
    watchArrivalsAutomatically();
    // The tests' region monitoring is allowed at all times, so the notice speaks from its own
    // check of what the platform allows.
    const struct
    {
        const char *name;
        bool attendance;
        Permission permission;
        bool precise;
        const char *message; // none: no notice
    } cases[] = {
        {"in use only", true, Permission::whileInUse, true,
         "Allow Location → Always so PlimSorra can record arrival when the app is fully closed."},
        {"always, all granted", true, Permission::always, true, nullptr},
        {"always, imprecise", true, Permission::always, false,
         "Turn on Precise Location for PlimSorra so automatic arrival can confirm you are on "
         "site."},
        {"attendance off", false, Permission::whileInUse, true, nullptr},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        setCompany({{"geofence_enabled", true}, {"attendance_enabled", row.attendance}});
        geolocation->permission = row.permission;
        geolocation->precise = row.precise;
        open();
        // Gives an empty text when the notice or its label is missing, so one comparison covers
        // both the wording and the absence.
        const auto noticeText = [&] {
            const auto *notice = home()->findChild<QWidget *>("geofenceActionNotice");
            const auto *label
                = notice ? notice->findChild<QLabel *>("geofenceNoticeText") : nullptr;
            return label ? label->text() : QString();
        };
        if (row.message) {
            ASSERT_TRUE(pumpUntil([&] { return !noticeText().isEmpty(); }));
            EXPECT_EQ(noticeText(), QString::fromUtf8(row.message));
            const auto *enable = home()->findChild<QPushButton *>("geofenceEnableButton");
            ASSERT_NE(enable, nullptr);
            EXPECT_EQ(enable->text(), QStringLiteral("Enable"));
        } else {
            // A notice that should not come cannot be waited for, so pending work is run first and
            // the absence is checked after it.
            testsupport::drainEvents();
            EXPECT_EQ(noticeText(), QString());
        }
        view.reset();
    }
}

// The permission starts as in use only, which brings the notice up. Enable asks for more, the
// scripted answer grants it, and the reload that follows has to clear the notice without sending
// the driver to the app's settings.
TEST_F(DriverHomeScreenTest, EnableAsksForLocationAlwaysAndTheNoticeGoesOnceGranted)
{
    setCompany({{"geofence_enabled", true}});
    watchArrivalsAutomatically();
    geolocation->permission = platform::LocationPermission::whileInUse;
    open();
    auto *enable = home()->findChild<QPushButton *>("geofenceEnableButton");
    ASSERT_NE(enable, nullptr);
    geolocation->requestAnswers = {platform::LocationPermission::always};
    const int loads = home()->loadsStarted();
    QTest::mouseClick(enable, Qt::LeftButton);
    // Both conditions are needed: before the reload has begun, the home is not loading either.
    ASSERT_TRUE(pumpUntil([&] { return home()->loadsStarted() > loads && !home()->isLoading(); }));
    // At least one, since the flow may ask in more than one step on its way to the full
    // permission.
    EXPECT_GE(geolocation->permissionRequests, 1);
    EXPECT_EQ(geolocation->appSettingsOpened, 0) << "nothing left to fix in settings";
    ASSERT_TRUE(
        pumpUntil([&] { return home()->findChild<QWidget *>("geofenceActionNotice") == nullptr; }));
    EXPECT_EQ(home()->data()->geofenceReadiness.permissionState,
              GeofencePermissionState::backgroundAllowed);
}

// A load with a shift to watch asks for permission if it falls short and then registers the plans.
// The rows show that the prompt is skipped when permission is complete, that a failing
// registration does not fail the load, and that without geofencing neither step happens.
TEST_F(DriverHomeScreenTest, WithAShiftToWatchTheLoadAsksForPermissionAndReconcilesMonitoring)
{
    using State = GeofencePermissionState;
    watchArrivalsAutomatically();
    // Far from the depot: the arrival check after the load finds nothing to record.
    geolocation->position = platform::GeoPosition{51.5007, -0.1246, 8, std::nullopt};
    const struct
    {
        const char *name;
        bool geofencing;
        State state;
        bool failRegistering;
        // Permission requests expected from the service over the whole row.
        int prompts;
        bool registers;
        State loaded;
    } cases[] = {
        {"in use only: asked, then watched", true, State::foregroundOnly, false, 1, true,
         State::backgroundAllowed},
        {"at all times: watched without asking", true, State::backgroundAllowed, false, 0, true,
         State::backgroundAllowed},
        {"registering fails: the home still loads", true, State::backgroundAllowed, true, 0, true,
         State::backgroundAllowed},
        {"nothing to watch: neither", false, State::foregroundOnly, false, 0, false,
         State::foregroundOnly},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        setCompany({{"geofence_enabled", row.geofencing}});
        // Shared with the controller, so the case can read the counters while the controller does
        // the calling.
        auto service = std::make_shared<CountingGeofenceService>(row.state);
        service->failRegistering = row.failRegistering;
        DriverGeofenceController::Dependencies dependencies;
        dependencies.service = service;
        const std::optional<AppUser> driver = session.user;
        // Shared with the session callback, so the case can sign the controller out later. The
        // callback holds its own share, which matters because the controller outlives this round.
        auto signedIn = std::make_shared<bool>(true);
        dependencies.session = [driver, signedIn] {
            return GeofenceSessionView{*signedIn, driver, false};
        };
        dependencies.ensureBackgroundPermission
            = [] { return BackgroundArrivalPermissionService::check(); };
        geofence = std::make_unique<DriverGeofenceController>(dependencies);
        open();
        // The controller can be given to the home only once the page exists, so the load that is
        // examined is the refresh below and not the first one.
        home()->setGeofenceController(*geofence);
        // Opening and handing over the controller may already have registered plans, so the
        // refresh is judged by the increase from here.
        const int registrations = service->registrations;
        testsupport::awaitTask(home()->pullToRefresh());
        EXPECT_EQ(home()->loadState(), DriverHomeScreen::LoadState::loaded);
        EXPECT_EQ(service->permissionRequests, row.prompts);
        EXPECT_EQ(service->registrations > registrations, row.registers)
            << "the reconcile inside the load";
        EXPECT_EQ(home()->data()->geofenceReadiness.permissionState, row.loaded);
        view.reset();
        // The controller's work in flight cannot be called off and holds on to it, as the
        // process's own controller is held for the app's life: signed out it stops its timers
        // and monitoring, and it is let go of without being destroyed.
        *signedIn = false;
        testsupport::awaitTask(geofence->reconcile(QStringLiteral("signed_out")));
        testsupport::drainEvents();
        [[maybe_unused]] DriverGeofenceController *kept = geofence.release();
    }
}

// Three notices are listed and the banner is moved to the second. Dismissing it must leave the
// banner at the same position, now showing the former third, and must mark just that one as read.
TEST_F(DriverHomeScreenTest, TheBannerKeepsItsPlaceAsOneIsDismissedAndDismissAllEmptiesIt)
{
    // The letters end the ids as hexadecimal digits and also space the notices a minute apart
    // through their character codes: a, b and c are 97, 98 and 99 minutes after the start of the
    // shift.
    for (const char *id : {"a", "b", "c"}) {
        seed(QStringLiteral("driver_notifications"),
             Json{{"id",
                   QStringLiteral("9d000000-0000-4000-8000-00000000000%1")
                       .arg(QLatin1Char(id[0]))
                       .toStdString()},
                  {"company_id", kCompany},
                  {"user_id", amy},
                  {"type", "officeBroadcast"},
                  {"title", std::string("Notice ") + id},
                  {"message", "From the office."},
                  {"created_at", kShiftStart.addSeconds(id[0] * 60).toUtcIsoString()}});
    }
    open();
    ASSERT_TRUE(pumpUntil([&] { return home()->findChild<DriverNotificationBanner *>(); }));
    const auto banner = [&] { return home()->findChild<DriverNotificationBanner *>(); };
    // Kept from before the dismissal, so that the case can name the successor without assuming
    // which way the list is sorted.
    const QList<DriverNotification> listed = home()->notifications();
    ASSERT_EQ(listed.size(), 3);
    banner()->goNext();
    QTest::mouseClick(banner()->findChild<QPushButton *>("dismissButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return home()->notifications().size() == 2; }));
    EXPECT_EQ(banner()->shown().id, listed.at(2).id)
        << "the dismissed one's successor takes its place";
    QStringList read;
    for (const Json &row : backend().rows(QStringLiteral("driver_notifications"))) {
        // A row without a read_at field counts as unread, just like one where it is null.
        if (!row.value("read_at", Json()).is_null())
            read.append(platform::json::stringAt(row, "id"));
    }
    EXPECT_EQ(read, QStringList{listed.at(1).id});
    QTest::mouseClick(banner()->findChild<QPushButton *>("dismissAllButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return home()->notifications().isEmpty(); }));
    testsupport::drainEvents();
    EXPECT_EQ(banner(), nullptr);
    for (const Json &row : backend().rows(QStringLiteral("driver_notifications")))
        EXPECT_FALSE(row.value("read_at", Json()).is_null());
}

TEST_F(DriverHomeScreenTest, TheBannerStandsUnderTheOfflineCardAboveTheErrorCardOrTheGreeting)
{
    // The failing round empties the companies table for good, so it has to be the second one.
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed load" : "loaded");
        view.reset();
        backend().clearTable(QStringLiteral("driver_notifications"));
        seed(QStringLiteral("driver_notifications"),
             Json{{"company_id", kCompany},
                  {"user_id", amy},
                  {"type", "officeBroadcast"},
                  {"title", "Depot closed"},
                  {"message", "From the office."},
                  {"created_at", kShiftStart.toUtcIsoString()}});
        if (fails)
            backend().clearTable(QStringLiteral("companies"));
        // The round before ended offline, so the connection is restored before the page opens.
        monitor->report({platform::ConnectionKind::wifi});
        open();
        ASSERT_TRUE(pumpUntil([&] { return home()->findChild<DriverNotificationBanner *>(); }));
        monitor->report({platform::ConnectionKind::none});
        ASSERT_TRUE(
            pumpUntil([&] { return home()->findChild<QWidget *>("offlineCard") != nullptr; }));
        ASSERT_TRUE(pumpUntil([&] { return home()->findChild<DriverNotificationBanner *>(); }));
        // Positions are taken in the home's coordinates, so widgets with different parents can be
        // compared. -1 marks a missing widget.
        const auto top
            = [&](QWidget *widget) { return widget ? widget->mapTo(home(), QPoint()).y() : -1; };
        const auto order = [&] {
            // One branch is cast because the two pointer types have no common type of their own
            // for the conditional operator.
            QWidget *after = fails
                ? static_cast<QWidget *>(home()->findChild<AsyncStateCard *>("homeErrorCard"))
                : home()->findChild<DriverHomeGreetingHeader *>();
            return QList<int>{top(home()->findChild<QWidget *>("offlineCard")),
                              top(home()->findChild<DriverNotificationBanner *>()), top(after)};
        };
        // Once the page is laid out.
        ASSERT_TRUE(pumpUntil([&] {
            const QList<int> tops = order();
            return tops[0] >= 0 && tops[0] < tops[1] && tops[1] < tops[2];
        })) << order()[0]
            << " " << order()[1] << " " << order()[2];
    }
}

// The driver arrived at 06:02 and has no vehicle in use. The company's switches bring the fuel and
// tread cards, while the card for reporting a defect needs a vehicle and stays away.
TEST_F(DriverHomeScreenTest, TheHomeCardsFollowTheDaysShiftAttendanceAndCompanySwitches)
{
    seedClockedIn(kShiftStart.addSeconds(120));
    setCompany({{"timezone", "Europe/Paris"},
                {"require_walkaround_for_shift", true},
                {"enable_tyre_tread_depth_checks", true},
                {"geofence_enabled", false}});
    open();
    const auto rowTitles = [&] {
        QStringList titles;
        if (auto *card = home()->findChild<DriverHomeOutstandingActionsCard *>()) {
            for (const DriverHomeOutstandingItem &item : card->shownItems())
                titles.append(item.title);
        }
        return titles;
    };
    // rowTitles() is empty without the card, and the check below would then pass for the wrong
    // reason, so the card is waited for first.
    ASSERT_TRUE(pumpUntil([&] { return home()->findChild<DriverHomeOutstandingActionsCard *>(); }));
    EXPECT_FALSE(rowTitles().contains(QStringLiteral("Plimsorra due")))
        << "the home's own button starts the check";
    EXPECT_NE(home()->findChild<QWidget *>("fuelCheckCard"), nullptr);
    EXPECT_NE(home()->findChild<QWidget *>("treadCheckCard"), nullptr);
    EXPECT_EQ(home()->findChild<QWidget *>("reportDefectCard"), nullptr) << "no vehicle in use";
    auto *activity = home()->findChild<DriverHomeRecentActivity *>();
    ASSERT_NE(activity, nullptr);
    ASSERT_EQ(activity->shownEvents().size(), 1);
    EXPECT_EQ(activity->shownEvents().first().text, QStringLiteral("Arrival recorded"));
}

// Of four defects two count: the open and the acknowledged one on the assigned vehicle. The
// repaired one is no longer active, and the last belongs to another vehicle.
TEST_F(DriverHomeScreenTest, TheAssignedVehicleNamesItsOpenDefectsOnceTheyAreRead)
{
    const QString lorry = QStringLiteral("9b000000-0000-4000-8000-0000000000d1");
    const QString other = QStringLiteral("9b000000-0000-4000-8000-0000000000d2");
    seed(QStringLiteral("vehicles"),
         Json::array({Json{{"id", lorry},
                           {"company_id", kCompany},
                           {"registration", "SF22 KTR"},
                           {"operational_status", "available"}},
                      Json{{"id", other},
                           {"company_id", kCompany},
                           {"registration", "SF71 HGV"},
                           {"operational_status", "available"}}}));
    // SetUp has already written the shift, so the fixed assignment is added to the existing row.
    Json snapshot = backend().snapshot();
    for (Json &row : snapshot["tables"]["shifts"]) {
        if (platform::json::stringAt(row, "id") == kShift) {
            row["vehicle_assignment_mode"] = "fixed";
            row["assigned_vehicle_ids"] = Json::array({lorry});
        }
    }
    backend().restore(snapshot);
    const auto defect = [&](const QString &vehicle, const char *status) {
        return Json{{"company_id", kCompany},
                    {"vehicle_id", vehicle},
                    {"category", "Lights"},
                    {"description", "Marker lamp out."},
                    {"severity", "minor"},
                    {"status", status},
                    {"reported_at", kShiftStart.toUtcIsoString()}};
    };
    seed(QStringLiteral("defects"),
         Json::array({defect(lorry, "open"), defect(lorry, "acknowledged"),
                      defect(lorry, "repaired"), defect(other, "open")}));
    open();
    // The defects are read apart from the load that open() waits for, so the text comes later.
    EXPECT_TRUE(pumpUntil([&] { return text("defectStatusText") == "2 active defects"; }))
        << text("defectStatusText").toStdString();
}

// The outstanding card takes in the availability and announcement summaries together. The pending
// request shows when both have answered; if the announcements fail, the availability answer is
// held back too, though it did arrive.
TEST_F(DriverHomeScreenTest, APendingRequestJoinsTheOutstandingCardOnlyWhenBothSummariesAnswer)
{
    const QString type = QStringLiteral("8c000000-0000-4000-8000-0000000000d1");
    seed(
        QStringLiteral("availability_types"),
        Json{{"id", type}, {"company_id", kCompany}, {"type_key", "holiday"}, {"name", "Holiday"}});
    seed(QStringLiteral("driver_availability_requests"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"availability_type_id", type},
              {"start_at", kShiftStart.addDays(7).toUtcIsoString()},
              {"end_at", kShiftStart.addDays(8).toUtcIsoString()},
              {"status", "submitted"},
              {"requested_by", amy}});
    const auto outstandingIds = [&] {
        QStringList ids;
        if (auto *card = home()->findChild<DriverHomeOutstandingActionsCard *>()) {
            for (const DriverHomeOutstandingItem &item : card->shownItems())
                ids.append(item.id);
        }
        return ids;
    };
    // The failing round is last, since the replaced server function stays registered for the rest
    // of the test.
    for (const bool announcementsFail : {false, true}) {
        SCOPED_TRACE(announcementsFail ? "the announcements fail" : "both answer");
        if (announcementsFail) {
            backend().registerRpc(QStringLiteral("list_driver_announcements"),
                                  [](const localbackend::RpcCall &) -> Json {
                                      throw platform::RestError(
                                          QStringLiteral("Announcements are unavailable."),
                                          QStringLiteral("XX000"));
                                  });
        }
        open();
        ASSERT_TRUE(
            pumpUntil([&] { return home()->findChild<DriverHomeOutstandingActionsCard *>(); }));
        // Both summaries must have ended, in success or failure, before the absence of the request
        // means anything.
        ASSERT_TRUE(pumpUntil([&] { return !home()->summariesPending(); }));
        testsupport::drainEvents();
        // The availability answer alone never shows.
        EXPECT_EQ(outstandingIds().join(u',').startsWith(QStringLiteral("availability:")),
                  !announcementsFail)
            << outstandingIds().join(u',').toStdString();
        view.reset();
        router.reset();
        // Lets what is left of the closed page finish before the next round opens a new one.
        testsupport::drainEvents();
    }
}

} // namespace driver_home_screen_test
