/*
 * Drives the driver's profile page, its settings page and the pages reached from them through the
 * app's real route table, against an in-process backend and scripted device services. The fixture
 * fixes the clock, the connection and the signed-in driver. A test then changes the session,
 * backend rows or device answers, opens a location, pumps events until the screen settles, and
 * finds widgets by object name. Loading, saving and navigation finish asynchronously, so checks on
 * their results wait with pumpUntil, while checks made right after a click cover what must show at
 * once. Data a page reads must be in place before it is opened.
 */
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/push_notification_coordinator.h"
#include "app/ui/app_router.h"
#include "backend/connectivity_status_service.h"
#include "backend/supabase_storage_gateway.h"
#include "devices/device_profile.h"
#include "localbackend/functions/driver_notifications.h"
#include "platform/connectivity/connectivity_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/services/outward_services.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/driver/information/driver_announcements_screen.h"
#include "screens/driver/information/driver_compliance_screen.h"
#include "screens/driver/information/driver_documents_screen.h"
#include "screens/driver/information/driver_incidents_screen.h"
#include "screens/driver/information/driver_vehicle_documents_screen.h"
#include "screens/driver/profile/driver_notification_preferences_card.h"
#include "screens/driver/profile/driver_profile_account.h"
#include "screens/driver/profile/driver_profile_screen.h"
#include "screens/driver/profile/driver_profile_settings_screen.h"
#include "screens/driver/records/driver_hours_screen.h"
#include "screens/office/office_app_shell.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/phone_width.h"
#include "support/scripted_geolocation.h"
#include "tasks/driver_task_badge_store.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_page_frame.h"

namespace driver_profile_screens_test {

namespace {

using platform::DateTime;
using testsupport::kCompany;
using testsupport::pumpUntil;

// Takes a London wall-clock time in July 2026 and returns it in UTC. British Summer Time is one
// hour ahead, hence the 3600 seconds taken off: profileJuly(15, 10, 40) is 09:40 UTC, and
// profileJuly(13) is 23:00 UTC on the 12th. The fixed offset holds for summer dates, so the helper
// must not be reused for winter ones.
DateTime profileJuly(int day, int hour = 0, int minute = 0)
{
    return DateTime::utc(2026, 7, day, hour, minute).addSeconds(-3600);
}

// Company of the second membership in signInWithTwoWorkplaces, which stays inactive there.
const QString kSecondCompany = QStringLiteral("0c000000-0000-4000-8000-00000000000c");

// Reads the newest snack bar on a window. Bars are looked for among the window's direct children,
// so the window itself must be passed and not a page inside it. With no bar the result is empty,
// which lets a test poll until a message appears.
QString profileSnackText(QWidget *window)
{
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    // last() on an empty list is not allowed, and tests call this before a bar exists.
    if (bars.isEmpty())
        return {};
    // Children are listed in the order they were added, so the last bar is the latest one unless
    // the stacking order was changed.
    return bars.last()->findChild<QLabel *>()->text();
}

// Answers every photo request with a head and the first part of a body, then holds the
// connection open and sends nothing more: only a client that gives the photo up ends the
// download, and then the server sees the connection go.
class ProfilePartPhotoServer final
{
public:
    // announced becomes the Content-Length, or is left out when empty. sent is how many body bytes
    // are really written, whatever was announced.
    ProfilePartPhotoServer(std::optional<qint64> announced, qint64 sent)
    {
        // Port 0 lets the system pick a free port, which url() then reads back, so parallel runs
        // do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [=, this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::disconnected, &m_server,
                                 [this] { m_clientLeft = true; });
                // The request may arrive in several pieces. The buffer is shared because it must
                // outlive this handler and keep growing between readyRead signals.
                const auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [=] {
                    // Notes whether the blank line ending the request head had already arrived
                    // before this read. The answer is written on the one read that completes the
                    // head, so later bytes do not trigger a second one.
                    const bool started = request->contains("\r\n\r\n");
                    request->append(socket->readAll());
                    if (started || !request->contains("\r\n\r\n"))
                        return;
                    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n";
                    // Without a length, "Connection: close" means the body runs until the
                    // connection closes. The client then cannot know the size beforehand and has
                    // to count what it receives.
                    head += announced ? "Content-Length: " + QByteArray::number(*announced) + "\r\n"
                                      : QByteArray("Connection: close\r\n");
                    socket->write(head + "\r\n");
                    socket->write(QByteArray(sent, 'x'));
                });
            }
        });
    }

    QString url() const
    {
        return QStringLiteral("http://127.0.0.1:%1/profiles/amy.png").arg(m_server.serverPort());
    }
    // Turns true when an accepted connection closes and stays true, so a test needs a new server
    // for each download it watches.
    bool clientLeft() const { return m_clientLeft; }

private:
    QTcpServer m_server;
    bool m_clientLeft = false;
};

// Each test starts with Amy signed in at one workplace, online, at a fixed moment in a published
// rota week. The session can still be adjusted in the test body, as long as that happens before
// open() builds the page.
class DriverProfileScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // The zone is set explicitly so that dates and times shown do not depend on the machine
        // running the tests.
        platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
        // Wednesday 15 July, 10:40 in London.
        platform::Clock::setFixedNow(profileJuly(15, 10, 40));
        // The backend reads the same fixed clock as the app, so both agree on which day and week
        // it is.
        backend().setClock([] { return platform::Clock::nowUtc().toQDateTime(); });
        monitor = std::make_shared<platform::ScriptedConnectivityMonitor>();
        monitor->answerChecks({platform::ConnectionKind::wifi});
        // Installed before the connectivity service is reset, so the service asked for next works
        // with the scripted monitor. The wait below keeps a test from opening a page while the
        // first check is still unanswered.
        platform::PlatformServices::setConnectivity(monitor);
        ConnectivityStatusService::resetInstance();
        EXPECT_TRUE(pumpUntil([] { return ConnectivityStatusService::instance().isOnline(); }));
        launcher = std::make_shared<platform::RecordingUrlLauncher>();
        platform::PlatformServices::setUrlLauncher(launcher);
        // 13 July 2026 is the Monday of the week holding the fixed moment, so this row publishes
        // the week the profile shows.
        seed(
            QStringLiteral("rota_weeks"),
            Json{{"company_id", kCompany}, {"week_start_date", "2026-07-13"}, {"published", true}});
        signInAs(UserRole::driver, amy);
        session.user->displayName = QStringLiteral("Amy Driver");
        // The surrounding spaces are deliberate: the badge is expected to read "Driver ID D-104",
        // which proves that the number is trimmed.
        session.user->employeeId = QStringLiteral("  D-104 ");
        session.user->createdAt = profileJuly(1, 9);
        AppSession::instance();
        // Comes after the process's own session has been touched, so that the fixture's session is
        // the one SessionState ends up holding.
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
        AppSession::resetForTests();
        ConnectivityStatusService::resetInstance();
        platform::Clock::reset();
        // The base fixture goes last because the steps above may still need its backend.
        SignedInBackendFixture::TearDown();
    }

    // The process's own session over two workplaces of Amy's, the first active.
    void signInWithTwoWorkplaces()
    {
        AppSession::resetForTests(TargetPlatform::phone);
        // Hooks that finish at once, so that activating a workplace or signing out starts no
        // further work in these tests.
        SessionSignInHooks quiet;
        quiet.workplaceActivated = []() -> QCoro::Task<> { co_return; };
        quiet.driverSessionReady = [](QString) -> QCoro::Task<> { co_return; };
        quiet.signedOut = []() -> QCoro::Task<> { co_return; };
        AppSession::instance().setSignInHooks(quiet);
        CompanyMembership first;
        first.id = QStringLiteral("m-first");
        first.companyId = kCompany;
        first.companyName = QStringLiteral("Alpha Haulage");
        first.role = UserRole::driver;
        first.joinedAt = profileJuly(1);
        // Copied so that the two memberships share role and joining date and differ only in their
        // ids and company.
        CompanyMembership second = first;
        second.id = QStringLiteral("m-second");
        second.companyId = kSecondCompany;
        second.companyName = QStringLiteral("Beta Freight");
        SessionProfile profile;
        profile.displayName = QStringLiteral("Amy Driver");
        testsupport::awaitTask(
            AppSession::instance().applyMembershipBootstrap(amy, profile, {first, second}));
        // With two memberships the bootstrap may leave the choice open. Picking the first here
        // gives the same starting point either way: Alpha Haulage is active.
        if (AppSession::instance().needsWorkplaceSelection())
            testsupport::awaitTask(AppSession::instance().selectWorkplace(first));
        // Replaces the fixture's session set in SetUp, so the screens now see the memberships
        // applied above.
        SessionState::setInstance(&AppSession::instance());
    }

    // Seeds one scheduled shift for Amy. Attendance is a separate row that refers to the same
    // shift id, so a shift seeded alone has no worked time.
    void seedShift(const char *id, DateTime start, DateTime end)
    {
        seed(QStringLiteral("shifts"),
             Json{{"id", id},
                  {"company_id", kCompany},
                  {"driver_id", amy},
                  {"driver_name_snapshot", "Amy Driver"},
                  {"scheduled_start", start.toUtcIsoString()},
                  {"scheduled_end", end.toUtcIsoString()}});
    }

    // Builds a fresh router and view, and sizes the view before navigating so that the page is
    // first laid out at the width under test. It returns without waiting for the page to load.
    void open(const QString &location, int width = 480)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(width, 1600);
        router->go(location);
        view->show();
    }

    // Finds the first screen of this type that is really on display. A page covered by another can
    // still exist as a hidden child, so finding the object alone would not prove that it is shown.
    // Returns null when there is none, and needs open() to have run.
    template <typename Screen> Screen *shown()
    {
        for (Screen *screen : view->findChildren<Screen *>()) {
            if (screen->isVisible())
                return screen;
        }
        return nullptr;
    }

    // Opens the profile and waits until it has loaded. The screen is looked up anew on each poll
    // instead of being held, as it may not exist yet. A timeout is recorded but does not stop the
    // test, and the result can then be null, so callers assert on it.
    DriverProfileScreen *openProfile(int width = 480)
    {
        open(AppRoutes::driverProfile, width);
        EXPECT_TRUE(pumpUntil([&] {
            return shown<DriverProfileScreen>() && !shown<DriverProfileScreen>()->isLoading();
        }));
        testsupport::drainEvents();
        return shown<DriverProfileScreen>();
    }

    // Collects named widgets that would show if the parent were shown. isVisibleTo ignores what
    // lies above the parent, so hiding an ancestor of the parent does not change the result. A
    // null parent gives an empty list, which lets one() and text() be chained on a lookup that
    // failed.
    template <typename W> QList<W *> visible(QWidget *parent, const char *name)
    {
        // Pending events run first, so the search sees the widgets after queued changes have taken
        // effect.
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

    // Null stands for both no match and several matches. A non-null result therefore also proves
    // that the widget is not duplicated, while a null one says only that there is not exactly one.
    template <typename W> W *one(QWidget *parent, const char *name)
    {
        const QList<W *> found = visible<W>(parent, name);
        return found.size() == 1 ? found[0] : nullptr;
    }

    QString text(QWidget *parent, const char *name)
    {
        auto *label = one<QLabel>(parent, name);
        // The marker keeps a missing label apart from one that is present but empty, and reads
        // clearly in a failed comparison.
        return label ? label->text() : QStringLiteral("<absent>");
    }

    // Titles come in the order the tiles are found, which the test of the work links relies on
    // when it checks a position.
    QStringList linkTitles(QWidget *screen)
    {
        QStringList titles;
        for (auto *tile : visible<DriverProfileLinkTile>(screen, "workLinkTile"))
            titles.append(tile->title());
        return titles;
    }

    // A null widget fails the test, but the assertion returns from this helper only and the caller
    // carries on. Callers that use the widget afterwards need their own check.
    void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Finds a tile by the route it stores as a property, so tests do not depend on its wording.
    // Null when no visible tile leads there.
    DriverProfileLinkTile *linkTo(QWidget *screen, const QString &route)
    {
        for (auto *tile : visible<DriverProfileLinkTile>(screen, "workLinkTile")) {
            if (tile->property("route").toString() == route)
                return tile;
        }
        return nullptr;
    }

    QString snack() { return profileSnackText(view->window()); }

    // Also held by the platform services, so a test can report a change of connection while a page
    // is open.
    std::shared_ptr<platform::ScriptedConnectivityMonitor> monitor;
    // Records each address it is asked to open, including those it refuses. A scheme has to be
    // allowed first for the opening to succeed.
    std::shared_ptr<platform::RecordingUrlLauncher> launcher;
    // Declared before the view so that the view, which refers to it, is destroyed first.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

} // namespace

TEST_F(DriverProfileScreensTest, TheProfileShowsWhoTheDriverIsAndTheirWeek)
{
    // Monday: 52 minutes worked snap to 45m.
    seedShift("6b000000-0000-4000-8000-000000000001", profileJuly(13, 7), profileJuly(13, 15));
    // The shift was scheduled for eight hours, 07:00 to 15:00, but worked from 07:00 to 07:52.
    // Seeing 45m proves that the total comes from the actual times. 52 lies 7 minutes from 45 and
    // 8 from 60, so this case does not tell rounding down from rounding to the nearest quarter.
    seed(QStringLiteral("attendance"),
         Json{{"shift_id", "6b000000-0000-4000-8000-000000000001"},
              {"company_id", kCompany},
              {"driver_id", amy},
              {"scheduled_start", profileJuly(13, 7).toUtcIsoString()},
              {"scheduled_end", profileJuly(13, 15).toUtcIsoString()},
              {"actual_start", profileJuly(13, 7).toUtcIsoString()},
              {"actual_end", profileJuly(13, 7, 52).toUtcIsoString()}});
    auto *profile = openProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(text(profile, "nameLabel"), QStringLiteral("Amy Driver"));
    EXPECT_EQ(text(profile, "avatarLabel"), QStringLiteral("AD"));
    EXPECT_EQ(text(profile, "driverIdBadge"), QStringLiteral("Driver ID D-104"));
    EXPECT_EQ(one<QLabel>(profile, "verifiedBadge"), nullptr) << "no compliance records";
    QWidget *since = one<QWidget>(profile, "memberSinceColumn");
    ASSERT_NE(since, nullptr);
    EXPECT_EQ(text(since, "valueLabel"), QStringLiteral("1 Jul 2026"));
    // The account dates from 1 July and the clock stands at 15 July, which is 14 days.
    EXPECT_EQ(text(since, "secondLabel"), QStringLiteral("Less than a month"));
    EXPECT_EQ(text(profile, "shiftCountLabel"), QStringLiteral("1 Shift"));
    EXPECT_EQ(text(profile, "workedHoursLabel"), QStringLiteral("45m"));
    EXPECT_EQ(text(profile, "plimSorraLabel"), QStringLiteral("0 Plimsorras"));
    EXPECT_EQ(one<QPushButton>(profile, "switchWorkplaceButton"), nullptr) << "one workplace";
    EXPECT_EQ(one<QWidget>(profile, "switchWorkplaceTile"), nullptr);
    EXPECT_EQ(one<QWidget>(profile, "appSwitchTile"), nullptr);
    // Seven is the count without the extra link that a zero-hours driver gets.
    EXPECT_EQ(linkTitles(profile).size(), 7);

    click(one<QPushButton>(profile, "viewMoreButton"));
    EXPECT_TRUE(pumpUntil([&] { return shown<DriverHoursScreen>() != nullptr; }));
}

TEST_F(DriverProfileScreensTest, AStoredPhotoTakesTheAvatarsPlaceOfTheInitials)
{
    // Painted at 40 by 40 so that the 64 by 64 checked at the end must come from the avatar and
    // not from the picture.
    QImage photo(40, 40, QImage::Format_RGB32);
    photo.fill(Qt::darkGreen);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    const QString path = kCompany + QStringLiteral("/profiles/amy.png");
    // The gateway below is given the path alone, so the object has to be stored in the bucket that
    // the gateway reads from.
    backend().putObject(QStringLiteral("defect-evidence"), path, png, QStringLiteral("image/png"));
    session.user->photoUrl = testsupport::awaitTask(SupabaseStorageGateway().getReadableUrl(path));
    auto *profile = openProfile();
    ASSERT_NE(profile, nullptr);
    QLabel *avatar = nullptr;
    // The profile counts as loaded before its photo has arrived, so the avatar is polled until it
    // says that it shows one.
    ASSERT_TRUE(pumpUntil([&] {
        avatar = one<QLabel>(profile, "avatarLabel");
        return avatar != nullptr && avatar->property("showsPhoto").toBool();
    }));
    EXPECT_FALSE(avatar->pixmap().isNull());
    EXPECT_EQ(avatar->size(), QSize(64, 64));
}

TEST_F(DriverProfileScreensTest, APhotoOverItsBoundIsRefusedUnreadAndTheInitialsStay)
{
    // Taken from the screen's own constant, so the two cases stay just past the limit if it
    // changes.
    const qint64 bound = DriverProfileScreen::maxPhotoBytes;
    const struct
    {
        const char *name;
        std::optional<qint64> announced;
        qint64 sent;
    } cases[] = {
        {"a size announced over the bound, refused before its body", bound + 1, 16 * 1024},
        {"no size announced, given up once the bound is passed", std::nullopt, bound + 64 * 1024},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // The previous page is removed before a new server and address are set up, so one case's
        // download cannot affect the next.
        view.reset();
        router.reset();
        ProfilePartPhotoServer server(row.announced, row.sent);
        session.user->photoUrl = server.url();
        auto *profile = openProfile();
        ASSERT_NE(profile, nullptr);
        // The rest of the body never comes: a download that waited to read it whole would
        // never end.
        ASSERT_TRUE(pumpUntil([&] { return server.clientLeft(); }));
        // Waits for remaining work after the connection closed. A photo that was still going to
        // replace the initials would have done so by the checks below.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        auto *avatar = one<QLabel>(profile, "avatarLabel");
        ASSERT_NE(avatar, nullptr);
        EXPECT_EQ(avatar->text(), QStringLiteral("AD"));
        EXPECT_FALSE(avatar->property("showsPhoto").toBool());
    }
}

TEST_F(DriverProfileScreensTest, TheCompactBodyFillsANarrowPageAndKeepsTo720OnAWideOne)
{
    const struct
    {
        const char *name;
        int width;
    } cases[] = {
        {"a phone", testsupport::kPhoneWidth},
        {"just below the wide form", DriverProfileScreen::wideMinWidth - 1},
        {"the wide form", DriverProfileScreen::wideMinWidth},
        {"the wide form just below the legacy body", DriverProfileScreen::legacyMinWidth - 1},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        view.reset();
        router.reset();
        auto *profile = openProfile(row.width);
        ASSERT_NE(profile, nullptr);
        auto *card = one<QWidget>(profile, "identityCard");
        ASSERT_NE(card, nullptr) << "the compact body";
        auto *column = view->findChild<QWidget *>(QStringLiteral("pageColumn"));
        ASSERT_NE(column, nullptr);
        const QMargins margins = column->parentWidget()->layout()->contentsMargins();
        // The space the column may fill: its parent's width less the side margins of the layout.
        // Measuring it here keeps the test independent of the margins in use.
        const int room = column->parentWidget()->width() - margins.left() - margins.right();
        const bool wide = row.width >= DriverProfileScreen::wideMinWidth;
        // In the wide form a room of 900 gives a card of 720 and a room of 600 gives one of 600.
        // Below that form the card takes the whole room without a cap.
        EXPECT_EQ(card->width(), wide ? std::min(room, 720) : room);
    }
}

TEST_F(DriverProfileScreensTest, EveryWorkLinkOpensItsPageOverTheProfileInTheDriverFrame)
{
    // Adds the eighth link, "Work availability", at index 4, where the list of routes below has it
    // too.
    session.user->employmentType = EmploymentType::zeroHours;
    auto *profile = openProfile(testsupport::kPhoneWidth);
    EXPECT_EQ(testsupport::sidewaysOverflow(view->currentPage()), "");
    ASSERT_NE(profile, nullptr);
    const QStringList titles = linkTitles(profile);
    ASSERT_EQ(titles.size(), 8);
    EXPECT_EQ(titles.at(4), QStringLiteral("Work availability"));
    const QStringList routes{AppRoutes::driverCompliance,       AppRoutes::driverHours,
                             AppRoutes::driverDocuments,        AppRoutes::driverAvailability,
                             AppRoutes::driverWorkAvailability, AppRoutes::driverIncidents,
                             AppRoutes::driverVehicleDocuments, AppRoutes::driverAnnouncements};
    for (const QString &route : routes) {
        SCOPED_TRACE(route.toStdString());
        // Shown again, the profile reloads and lays its tiles anew: wait for this one.
        DriverProfileLinkTile *tile = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            tile = linkTo(profile, route);
            return tile != nullptr;
        }));
        click(tile);
        ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == route; }));
        // The location can change before the new page covers the old one, so the checks on the
        // current page wait for the profile to be hidden as well.
        ASSERT_TRUE(pumpUntil([&] { return !profile->isVisible(); })) << "opened over the profile";
        // A driver never sees the office's sidebar or bottom bar.
        EXPECT_EQ(view->findChild<OfficeAppShell *>(), nullptr);
        EXPECT_NE(view->currentPage()->findChild<DriverPageFrame *>(), nullptr);
        EXPECT_EQ(testsupport::sidewaysOverflow(view->currentPage()), "");
        // The page was put on top of the profile and did not replace it, which is why the same
        // profile pointer is good for the next round.
        ASSERT_TRUE(router->pop()) << "back returns to the profile";
        ASSERT_TRUE(pumpUntil([&] {
            return router->currentLocation() == AppRoutes::driverProfile && profile->isVisible();
        }));
    }
}

TEST_F(DriverProfileScreensTest, TheDriverVehicleDocumentsPageIsReachedFromTheProfile)
{
    auto *profile = openProfile();
    ASSERT_NE(profile, nullptr);
    click(linkTo(profile, AppRoutes::driverVehicleDocuments));
    // The loop over all links checks location and frame; this one checks that the route really
    // builds the vehicle documents screen.
    ASSERT_TRUE(pumpUntil([&] { return shown<DriverVehicleDocumentsScreen>() != nullptr; }));
}

TEST_F(DriverProfileScreensTest, SigningOutGoesToTheDevicesSignInPage)
{
    // The personal case runs first, while no mode has been set. Once set, the shared mode lasts
    // beyond the page.
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "a shared device" : "a personal device");
        if (shared)
            testsupport::awaitTask(DeviceProfile::instance().setMode(DeviceUsageMode::shared));
        auto *profile = openProfile();
        ASSERT_NE(profile, nullptr);
        click(one<DriverProfileLinkTile>(profile, "signOutTile"));
        EXPECT_TRUE(pumpUntil([&] {
            return router->currentLocation()
                == (shared ? AppRoutes::sharedDriverSelect : AppRoutes::login);
        })) << router->currentLocation().toStdString();
    }
    // The mode belongs to a process-wide object, so it is cleared for the tests that follow.
    testsupport::awaitTask(DeviceProfile::instance().clearMode());
}

TEST_F(DriverProfileScreensTest, SwitchingWorkplaceDropsTheActiveOneAndGoesToTheChoice)
{
    signInWithTwoWorkplaces();
    ASSERT_EQ(AppSession::instance().availableMemberships().size(), 2);
    auto *profile = openProfile();
    ASSERT_NE(profile, nullptr);
    auto *tile = one<DriverProfileLinkTile>(profile, "switchWorkplaceTile");
    ASSERT_NE(tile, nullptr);
    // The tile names the workplace that is active now, not the one to switch to.
    EXPECT_EQ(text(tile, "subtitleLabel"), QStringLiteral("Alpha Haulage"));
    ASSERT_NE(one<QPushButton>(profile, "switchWorkplaceButton"), nullptr);
    click(tile);
    EXPECT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::workplace; }));
    // Reaching the choice is not enough: the old membership must be gone too, or the app would
    // still act for Alpha Haulage while the driver chooses.
    EXPECT_FALSE(AppSession::instance().activeMembership().has_value());
    EXPECT_TRUE(AppSession::instance().needsWorkplaceSelection());
}

TEST_F(DriverProfileScreensTest, ALegalLinkTheDeviceRefusesSaysSo)
{
    auto *profile = openProfile();
    ASSERT_NE(profile, nullptr);
    click(one<DriverProfileLinkTile>(profile, "supportTile"));
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
    EXPECT_EQ(snack(), QStringLiteral("Unable to open Support."));
    // The attempt is recorded although it was refused, which shows that the message follows a real
    // try. No scheme has been allowed in this test.
    ASSERT_EQ(launcher->launched().size(), 1);
    click(one<DriverProfileLinkTile>(profile, "privacyTile"));
    ASSERT_TRUE(
        pumpUntil([&] { return snack() == QStringLiteral("Unable to open the Privacy Policy."); }));
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverProfile);
}

TEST_F(DriverProfileScreensTest, PreferencesAreSavedAtOnceAndRevertedWhenTheSaveFails)
{
    open(AppRoutes::driverProfileSettings);
    DriverNotificationPreferencesCard *card = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        card = view->findChild<DriverNotificationPreferencesCard *>();
        return card && !card->isLoading();
    }));
    auto *reminders = one<QCheckBox>(card, "shiftRemindersSwitch");
    ASSERT_NE(reminders, nullptr);
    EXPECT_FALSE(reminders->isChecked()) << "a driver without stored preferences";
    // The lead time has no meaning while reminders are off, so its box is absent until the switch
    // is turned on.
    EXPECT_EQ(one<QComboBox>(card, "reminderTimingCombo"), nullptr);
    reminders->click();
    ASSERT_NE(card->shown(), std::nullopt);
    // Checked before any events are pumped, so this value cannot have come from the backend's
    // reply.
    EXPECT_TRUE(card->shown()->notifyShiftReminders) << "shown at once";
    ASSERT_TRUE(pumpUntil([&] { return !card->isSaving(); }));
    EXPECT_EQ(sentOnceTo(QStringLiteral(
                  "update_driver_notification_preferences"))["p_notify_shift_reminders"],
              true);
    auto *timing = one<QComboBox>(card, "reminderTimingCombo");
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(timing->currentText(), QStringLiteral("2 hours before"));

    // From here on the backend answers this call with an error, so the next change is shown first
    // and then has to be undone.
    refuse(QStringLiteral("update_driver_notification_preferences"),
           QStringLiteral("Server unavailable"), QStringLiteral("XX000"));
    one<QCheckBox>(card, "shiftChangesSwitch")->click();
    EXPECT_FALSE(card->shown()->notifyShiftChanges) << "the switch flips at once";
    // Waits for loading as well as saving, because a failed save can be followed by a fresh read
    // of the stored preferences.
    ASSERT_TRUE(pumpUntil([&] { return !card->isSaving() && !card->isLoading(); }));
    ASSERT_TRUE(pumpUntil([&] { return !snack().isEmpty(); }));
    EXPECT_TRUE(card->shown()->notifyShiftChanges) << "back to what the backend holds";
    EXPECT_TRUE(one<QCheckBox>(card, "shiftChangesSwitch")->isChecked());
    // Puts the working functions back in place of the refusal.
    localbackend::functions::registerDriverNotificationFunctions(backend());
}

TEST_F(DriverProfileScreensTest, AStoredLeadTimeOutsideTheChoicesShowsNoneAndIsKept)
{
    // Reminders are on, so the box is shown, but 30 minutes is not one of its choices.
    seed(QStringLiteral("driver_notification_preferences"),
         Json{{"user_id", amy},
              {"company_id", kCompany},
              {"notify_shift_reminders", true},
              {"reminder_lead_minutes", 30}});
    open(AppRoutes::driverProfileSettings);
    DriverNotificationPreferencesCard *card = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        card = view->findChild<DriverNotificationPreferencesCard *>();
        return card && !card->isLoading();
    }));
    auto *timing = one<QComboBox>(card, "reminderTimingCombo");
    ASSERT_NE(timing, nullptr);
    // An index of -1 means that nothing is selected. Falling back to the first choice would
    // misreport what is stored.
    EXPECT_EQ(timing->currentIndex(), -1);
    // Changes an unrelated switch. The save sends the lead time along with it, so the 30 must come
    // from the stored value and not from the empty box.
    one<QCheckBox>(card, "shiftChangesSwitch")->click();
    ASSERT_TRUE(pumpUntil([&] { return !card->isSaving(); }));
    EXPECT_EQ(sentOnceTo(QStringLiteral(
                  "update_driver_notification_preferences"))["p_reminder_lead_minutes"],
              30);
}

TEST_F(DriverProfileScreensTest, TheConnectivityCardFollowsTheConnection)
{
    open(AppRoutes::driverProfileSettings);
    DriverProfileConnectivityCard *card = nullptr;
    ASSERT_TRUE(
        pumpUntil([&] { return (card = view->findChild<DriverProfileConnectivityCard *>()); }));
    EXPECT_TRUE(card->showsOnline());
    EXPECT_EQ(text(card, "connectivityTitle"), QStringLiteral("Online"));
    // An empty list of connection kinds means that there is no connection.
    monitor->report({});
    ASSERT_TRUE(pumpUntil([&] { return !card->showsOnline(); }));
    EXPECT_EQ(text(card, "connectivityTitle"), QStringLiteral("Offline / poor connection"));
    EXPECT_EQ(text(card, "connectivityText"), QStringLiteral("Submissions wait for a connection."));
    monitor->report({platform::ConnectionKind::wifi});
    EXPECT_TRUE(pumpUntil([&] { return card->showsOnline(); }));
}

TEST_F(DriverProfileScreensTest, TheAutomaticArrivalCardSaysWhatIsMissingAndEnableAsksForIt)
{
    auto device = std::make_shared<testsupport::ScriptedGeolocation>();
    platform::PlatformServices::setGeolocation(device);
    struct Case
    {
        const char *name;
        platform::LocationPermission permission;
        bool servicesOn;
        bool precise;
        const char *message;
    };
    // Each row after the first differs from "ready" in one respect, either the permission or the
    // precision, so its message can be tied to that one cause.
    const Case cases[] = {
        {"ready", platform::LocationPermission::always, true, true,
         "PlimSorra can record depot arrival when the app is closed."},
        {"denied", platform::LocationPermission::denied, true, true,
         "Allow location access so PlimSorra can record arrival when the app is fully closed."},
        {"while in use", platform::LocationPermission::whileInUse, true, true,
         "Allow Location → Always so PlimSorra can record arrival when the app is fully closed."},
        {"imprecise", platform::LocationPermission::always, true, false,
         "Turn on Precise Location for PlimSorra so automatic arrival can confirm you are on "
         "site."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The old page goes before the device's answers change, so it cannot react to the next
        // case's values.
        view.reset();
        device->permission = c.permission;
        device->servicesEnabled = c.servicesOn;
        device->precise = c.precise;
        open(AppRoutes::driverProfileSettings);
        DriverProfileAutomaticArrivalCard *card = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            card = view->findChild<DriverProfileAutomaticArrivalCard *>();
            return card && !card->isLoading();
        }));
        EXPECT_TRUE(card->isVisibleTo(view.get()));
        // Decoded as UTF-8 because one of the messages contains an arrow.
        EXPECT_EQ(card->message(), QString::fromUtf8(c.message));
        const bool ready = QLatin1String(c.name) == QLatin1String("ready");
        EXPECT_EQ(one<QPushButton>(card, "enableArrivalButton") != nullptr, !ready);
    }

    // Enable asks for what is missing and then shows what the device now allows.
    view.reset();
    device->permission = platform::LocationPermission::whileInUse;
    device->servicesEnabled = true;
    device->precise = true;
    // The answer that the next permission request will get, taking the device from "while in use"
    // to "always".
    device->requestAnswers = {platform::LocationPermission::always};
    open(AppRoutes::driverProfileSettings);
    DriverProfileAutomaticArrivalCard *card = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        card = view->findChild<DriverProfileAutomaticArrivalCard *>();
        return card && !card->isLoading();
    }));
    QPushButton *enable = one<QPushButton>(card, "enableArrivalButton");
    ASSERT_NE(enable, nullptr);
    click(enable);
    // No events have run since the click, so this shows that the button locks at once and a second
    // press cannot start another request.
    EXPECT_FALSE(enable->isEnabled());
    EXPECT_EQ(enable->text(), QStringLiteral("…"));
    ASSERT_TRUE(pumpUntil([&] {
        return card->message()
            == QStringLiteral("PlimSorra can record depot arrival when the app is closed.");
    }));
    // A lower bound is enough: the test needs to know that the device was asked, not in how many
    // steps.
    EXPECT_GE(device->permissionRequests, 1);
    EXPECT_EQ(one<QPushButton>(card, "enableArrivalButton"), nullptr);

    // A workplace without geofencing shows no card once it knows.
    view.reset();
    // Edits a copy of the whole backend state and puts it back before the page opens, since the
    // card reads the setting while loading.
    Json snapshot = backend().snapshot();
    for (Json &row : snapshot["tables"]["companies"])
        row["geofence_enabled"] = false;
    backend().restore(snapshot);
    open(AppRoutes::driverProfileSettings);
    ASSERT_TRUE(pumpUntil([&] {
        card = view->findChild<DriverProfileAutomaticArrivalCard *>();
        return card && !card->isLoading();
    }));
    // The card still exists and can be found. It is hidden only once loading has told it that
    // geofencing is off.
    EXPECT_FALSE(card->isVisibleTo(view.get()));
    // Lets work still running finish before the teardown takes the backend away.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

namespace {

// Answers the status it holds; a request answers what the test set for it.
class ScriptedPushGateway final : public PushMessagingGateway
{
public:
    // What the device reports now. Tests set it before the card is built.
    PushPermissionStatus status = PushPermissionStatus::notDetermined;
    PushPermissionStatus afterRequest = PushPermissionStatus::granted;
    int requests = 0;
    QCoro::Task<bool> initialize() override { co_return false; }
    QCoro::Task<PushPermissionStatus> getPermissionStatus() override { co_return status; }
    QCoro::Task<PushPermissionStatus> requestPermission() override
    {
        ++requests;
        // The answer is kept, so a later status query agrees with what the request returned.
        status = afterRequest;
        co_return status;
    }
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
};

} // namespace

TEST_F(DriverProfileScreensTest, TheDeviceNotificationsCardAsksOrOpensSettingsByTheDevicesAnswer)
{
    // Without this the launcher would refuse the settings address used by the denied case.
    launcher->allowScheme(QStringLiteral("app-settings"));
    struct Case
    {
        const char *name;
        PushPermissionStatus status;
        // None: the card stays hidden.
        const char *button;
    };
    const Case cases[] = {
        {"unsupported", PushPermissionStatus::unsupported, nullptr},
        {"granted", PushPermissionStatus::granted, nullptr},
        {"provisional", PushPermissionStatus::provisional, nullptr},
        {"denied", PushPermissionStatus::denied, "Settings"},
        {"not asked yet", PushPermissionStatus::notDetermined, "Enable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto gateway = std::make_shared<ScriptedPushGateway>();
        gateway->status = c.status;
        // Declared before the window so that the card, which receives it by reference and is owned
        // by the window, is destroyed first.
        PushNotificationCoordinator coordinator(gateway, AppSession::instance());
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *card = new DriverDeviceNotificationsCard(coordinator);
        layout->addWidget(card);
        window.resize(480, 400);
        window.show();
        // The status stays empty until the device has answered. Before that, a hidden card would
        // prove nothing.
        ASSERT_TRUE(pumpUntil([&] { return card->status().has_value(); }));
        testsupport::drainEvents();
        EXPECT_EQ(card->isVisible(), c.button != nullptr);
        if (!c.button)
            continue;
        QPushButton *button = one<QPushButton>(card, "deviceNotificationsButton");
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.button));
        click(button);
        if (c.status == PushPermissionStatus::denied) {
            ASSERT_TRUE(pumpUntil([&] { return !launcher->launched().isEmpty(); }));
            EXPECT_EQ(launcher->launched().last(), QUrl(QStringLiteral("app-settings:")));
            // Once denied, the driver is sent to the settings and no permission request is made.
            EXPECT_EQ(gateway->requests, 0);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return !card->isRequesting(); }));
            EXPECT_EQ(gateway->requests, 1);
            EXPECT_EQ(card->status(), PushPermissionStatus::granted);
            EXPECT_FALSE(card->isVisible()) << "allowed, nothing is left to ask";
        }
    }
}

TEST_F(DriverProfileScreensTest,
       ASessionNotificationKeepsTheCardsAndTheirSaveOnlyRefreshRemakesThem)
{
    open(AppRoutes::driverProfileSettings);
    DriverNotificationPreferencesCard *card = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        card = view->findChild<DriverNotificationPreferencesCard *>();
        return card && !card->isLoading();
    }));
    // Guarded pointers become null when their object is destroyed, so they reveal whether a card
    // was replaced without touching freed memory.
    QPointer<DriverNotificationPreferencesCard> kept(card);
    QPointer<DriverProfileConnectivityCard> connection
        = view->findChild<DriverProfileConnectivityCard *>();
    one<QCheckBox>(card, "shiftRemindersSwitch")->click();
    ASSERT_TRUE(card->isSaving());
    // Sent while the save is still under way. Rebuilding the page now would destroy the card that
    // is waiting for the reply.
    emit AppSession::instance().changed();
    testsupport::drainEvents();
    ASSERT_TRUE(kept) << "the card saving is the card shown";
    EXPECT_TRUE(kept->isVisibleTo(view.get()));
    EXPECT_TRUE(connection && connection->isVisibleTo(view.get())) << "nor the other cards";
    ASSERT_TRUE(pumpUntil([&] { return !kept->isSaving(); }));
    EXPECT_TRUE(kept->shown()->notifyShiftReminders);
    EXPECT_TRUE(one<QCheckBox>(kept, "shiftRemindersSwitch")->isChecked());
    // One call in all: the notification neither dropped the save nor caused it to be sent again.
    EXPECT_EQ(sentTo(QStringLiteral("update_driver_notification_preferences")).size(), 1);

    auto *screen = view->findChild<DriverProfileSettingsScreen *>();
    click(one<QPushButton>(screen, "refreshButton"));
    testsupport::drainEvents();
    DriverNotificationPreferencesCard *remade = nullptr;
    // The replaced card may still exist after a refresh, so the visible one is picked and not just
    // the first found.
    for (auto *found : view->findChildren<DriverNotificationPreferencesCard *>()) {
        if (found->isVisibleTo(view.get()))
            remade = found;
    }
    ASSERT_NE(remade, nullptr);
    EXPECT_NE(remade, kept.data()) << "refresh makes every card anew";
    ASSERT_TRUE(pumpUntil([&] { return !remade->isLoading(); }));
    // A driver without stored preferences starts with reminders off, so seeing them on in a new
    // card proves that the earlier save reached the backend.
    EXPECT_TRUE(remade->shown()->notifyShiftReminders) << "read back from the backend";
}

} // namespace driver_profile_screens_test
