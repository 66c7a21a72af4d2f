/*
 * Shows the office calendar page in a router view, over a backend that tests fill with rows, while
 * the clock stands still and timers wait for advance(). SetUp fixes the time and the session
 * before it builds the router and the view. open() goes to the page and starts counting its
 * settled loads in loads, the running total that settledAfter() compares against. The seeding
 * helpers return the new row's id and belong before open() when the first load is to see the rows.
 */
#include "calendar_screen_fixture.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>

#include "app/app_session.h"
#include "app/ui/office_shell_route.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/office/calendar/office_operations_calendar_screen.h"
#include "support/await_task.h"
#include "support/manual_time.h"

namespace testsupport {

CalendarScreenFixture::CalendarScreenFixture() = default;
CalendarScreenFixture::~CalendarScreenFixture() = default;

void CalendarScreenFixture::SetUp()
{
    SignedInBackendFixture::SetUp();
    timers = std::make_unique<ManualTimers>();
    platform::Clock::setDeviceTimeZone(QTimeZone("America/New_York"));
    // A Wednesday, so the week on show is 14–20 December; London is on GMT then, and its times
    // read the same as UTC.
    setNow(platform::DateTime::utc(2026, 12, 16, 9, 0));
    // The shell's account controls make the app's session, which registers itself as the
    // process's; the test's session must stay the one that answers.
    AppSession::instance();
    SessionState::setInstance(&session);
    router
        = std::make_unique<platform::Router>(QList<platform::RouteNode>{OfficeShellRoute::node()});
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(1400, 900);
    view->show();
}

void CalendarScreenFixture::TearDown()
{
    // The view was built on a reference to the router, so it goes first; the timers outlast both.
    view.reset();
    router.reset();
    timers.reset();
    platform::Clock::reset();
    SignedInBackendFixture::TearDown();
}

void CalendarScreenFixture::setNow(const platform::DateTime &now)
{
    platform::Clock::setFixedNow(now);
    // Copied into the callback, which the backend keeps after the parameter is gone.
    const QDateTime at = now.toQDateTime();
    backend().setClock([at] { return at; });
}

void CalendarScreenFixture::open()
{
    router->go(QStringLiteral("/office/calendar"));
    ASSERT_TRUE(pumpUntil([this] { return screen() != nullptr; }));
    // Connected before the first load has settled; a load that settled earlier would be missed,
    // and settledAfter(1) would time out.
    QObject::connect(screen(), &OfficeOperationsCalendarScreen::loadSettled, screen(),
                     [this] { ++loads; });
    ASSERT_TRUE(settledAfter(1));
}

OfficeOperationsCalendarScreen *CalendarScreenFixture::screen() const
{
    return qobject_cast<OfficeOperationsCalendarScreen *>(view->currentPage());
}

bool CalendarScreenFixture::settledAfter(int count)
{
    // The count is a total since open(), not a number of further loads, so callers read loads
    // before acting and pass that plus one. The isLoading() check also waits out a newer load that
    // is still running.
    return pumpUntil(
        [this, count] { return loads >= count && screen() != nullptr && !screen()->isLoading(); });
}

void CalendarScreenFixture::click(QWidget *widget)
{
    // A failed ASSERT leaves this helper only; the calling test goes on.
    ASSERT_NE(widget, nullptr);
    const std::string name = widget->objectName().toStdString();
    ASSERT_TRUE(testsupport::pumpUntilShown(widget)) << name;
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    QApplication::processEvents();
}

void CalendarScreenFixture::clickButton(const char *name)
{
    ASSERT_NE(screen(), nullptr);
    click(screen()->findChild<QPushButton *>(QString::fromLatin1(name)));
}

void CalendarScreenFixture::advance(int milliseconds)
{
    timers->advance(std::chrono::milliseconds(milliseconds));
}

QString CalendarScreenFixture::vehicle(const char *registration)
{
    return platform::json::stringAt(
        seed(
            QStringLiteral("vehicles"),
            Json{{"company_id", kCompany}, {"registration", registration}, {"odometer_unit", "mi"}})
            .front(),
        "id");
}

QString CalendarScreenFixture::maintenanceItem(const QString &vehicleId, const char *type,
                                               const char *title, const char *due)
{
    // With 14 reminder days, an item due on 17 December is already inside its reminder period on
    // the 16th.
    return platform::json::stringAt(seed(QStringLiteral("vehicle_maintenance_items"),
                                         Json{{"company_id", kCompany},
                                              {"vehicle_id", vehicleId},
                                              {"schedule_type", type},
                                              {"title", title},
                                              {"next_due_date", due},
                                              {"reminder_days", 14},
                                              {"created_by", office}})
                                        .front(),
                                    "id");
}

QString CalendarScreenFixture::shift(const QString &driverId, const char *driverName,
                                     const char *start, const char *end, const char *notes)
{
    Json row{
        {"company_id", kCompany},   {"driver_id", driverId}, {"driver_name_snapshot", driverName},
        {"scheduled_start", start}, {"scheduled_end", end},  {"status", "scheduled"}};
    // Without notes the key is left out of the row altogether.
    if (notes != nullptr)
        row["notes"] = notes;
    return platform::json::stringAt(seed(QStringLiteral("shifts"), row).front(), "id");
}

} // namespace testsupport
