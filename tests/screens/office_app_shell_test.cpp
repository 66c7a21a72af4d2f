/*
 * Tests the office shell through its sidebar, header and account buttons, and the table of routes
 * that supplies its pages. The fixture signs in with chosen memberships, opens a shell and records
 * the locations it asks for, passing them back as its current path the way a router would. Further
 * down, the route table is checked on its own for titles, builders and patterns that clash, and
 * the last tests run the shell under a real router. The session, the navigation handler and the
 * build platform are global, so a test that changes one has to see it put back.
 */
#include "screens/office/office_app_shell.h"
#include "screens/office/office_scaffold.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string_view>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "app/ui/office_route_pages.h"
#include "app/ui/office_routes.h"
#include "platform/registry/platform_services.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/jobs/office_driver_jobs_screen.h"
#include "screens/office/more/office_more_screen.h"
#include "screens/office/reports/office_module_report_screen.h"
#include "support/await_task.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/gated_secure_store.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "widgets/elided_label.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

const QString kUser = QStringLiteral("5a000000-0000-4000-8000-000000000001");
// The two ids end in different characters, and officeMembership builds its membership ids from
// that last character.
const QString kCompanyA = QStringLiteral("0a000000-0000-4000-8000-00000000000a");
const QString kCompanyB = QStringLiteral("0b000000-0000-4000-8000-00000000000b");

// Builds an active membership with the office role and office access, so that signing in with it
// leads to the office pages.
CompanyMembership officeMembership(const QString &companyId, const QString &name)
{
    CompanyMembership result;
    // Company A, whose id ends in "a", gets "m-a", and company B gets "m-b". Another company id
    // ending in the same character would produce a duplicate.
    result.id = QStringLiteral("m-") + companyId.right(1);
    result.companyId = companyId;
    result.companyName = name;
    result.role = UserRole::office;
    result.officeAccess = true;
    result.isActive = true;
    result.joinedAt = platform::DateTime::utc(2025, 1, 2);
    return result;
}

class OfficeAppShellTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        // The skip returns from SetUp but TearDown still runs, so TearDown has to cope with a
        // shell that was never opened.
        if (buildTargetPlatform() != TargetPlatform::desktop)
            GTEST_SKIP() << "the desktop build always shows desktop chrome";
        // The session is a singleton, so whatever an earlier test signed in with is cleared before
        // the client is set up.
        AppSession::resetForTests();
        configureClient();
        // Kept by the fixture as well as by the platform services, so a test can hold the store's
        // answers back and release them later.
        gatedStore = std::make_shared<testsupport::GatedSecureStore>();
        platform::PlatformServices::setSecureStore(gatedStore);
        // Plays the part of the router: it notes the location, then tells the shell where it is.
        // The shell can be gone by the time a late request arrives, hence the null check.
        OfficeNavigation::setGoHandler([this](const QString &location) {
            locations.append(location);
            if (shell)
                shell->setCurrentPath(location);
        });
    }

    void TearDown() override
    {
        // The shell is closed while its handler and session are still in place. The handler
        // captures this fixture and must be cleared before the fixture goes.
        shell.reset();
        OfficeNavigation::setGoHandler({});
        AppSession::resetForTests();
        ConfiguredBackendFixture::TearDown();
    }

    // Runs the bootstrap to its end before returning, so the session can be read at once. Calling
    // it again while a shell is open replaces the memberships, and the switching test uses that.
    void signInWith(QList<CompanyMembership> memberships)
    {
        SessionProfile profile;
        profile.displayName = QStringLiteral("Dee Office");
        profile.email = QStringLiteral("dee@example.com");
        awaitTask(AppSession::instance().applyMembershipBootstrap(kUser, profile,
                                                                  std::move(memberships)));
    }

    // The path is set before the page and before the window is shown. The assignment builds the
    // new shell first and only then deletes the previous one, so a second call in the same test
    // replaces the shell and leaves earlier button pointers invalid.
    void openShell(const QString &path)
    {
        shell = std::make_unique<OfficeAppShell>();
        shell->resize(1200, 800);
        shell->setCurrentPath(path);
        shell->setPage(new QLabel(QStringLiteral("page")));
        shell->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
    }

    // Finds tool buttons only, and returns null when the shell has none of that name.
    QToolButton *button(const QString &objectName) const
    {
        return shell->findChild<QToolButton *>(objectName);
    }

    // Comes back in sidebar order, so tests pick a destination by its position: 0 is Dashboard, 1
    // Calendar, 2 Checks and 3 Fleet.
    QList<QToolButton *> destinationButtons() const
    {
        return shell->findChildren<QToolButton *>(QStringLiteral("officeDestinationButton"));
    }

    std::shared_ptr<testsupport::GatedSecureStore> gatedStore;
    // Every location asked for since the test began, or since it last cleared the list, in order.
    QStringList locations;
    std::unique_ptr<OfficeAppShell> shell;
};

TEST_F(OfficeAppShellTest,
       AfterOfficeSignInTheSidebarListsTheDestinationsAndTheHeaderNamesTheSection)
{
    // The spaces around the name are deliberate: the sidebar must show it trimmed.
    signInWith({officeMembership(kCompanyA, QStringLiteral(" Harbour Coaches "))});
    openShell(QStringLiteral("/office"));

    QStringList labels;
    for (const QToolButton *destination : destinationButtons())
        labels.append(destination->text());
    EXPECT_EQ(labels,
              (QStringList{"Dashboard", "Calendar", "Checks", "Fleet", "Drivers", "Templates",
                           "Rota", "Announcements", "Notify", "Compliance", "Reports", "Alerts",
                           "Devices", "Settings"}));
    EXPECT_EQ(shell->findChild<QLabel *>(QStringLiteral("companyNameLabel"))->text(),
              QStringLiteral("Harbour Coaches"));

    // Each case gives a path, the header's text, the position of the destination that must be
    // selected and whether the back button shows. The header can be more precise than the sidebar:
    // the tread page reads "Tread depth checks" while destination 2, Checks, is selected. A single
    // check such as c-1 has no back button, and a path outside the office falls back to Dashboard
    // at 0.
    const struct
    {
        const char *path;
        const char *label;
        int selected;
        bool back;
    } cases[] = {
        {"/office", "Dashboard", 0, false},
        {"/office/checks", "Checks", 2, false},
        {"/office/checks/plimsorra", "Plimsorras", 2, true},
        {"/office/checks/tread", "Tread depth checks", 2, true},
        {"/office/defects", "Defects", 2, true},
        {"/office/check/c-1", "Checks", 2, false},
        {"/office/checklist-templates", "Checklist Templates", 5, false},
        {"/office/vehicle-documents/calendar", "Fleet", 3, false},
        {"/office/settings/notifications/delivery", "Settings", 13, false},
        {"/office/driver-jobs", "Fleet", 3, false},
        {"/office/driver-job/j-1", "Fleet", 3, false},
        {"/driver/announcements", "Dashboard", 0, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        shell->setCurrentPath(QString::fromLatin1(c.path));
        EXPECT_EQ(shell->sectionLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(shell->selectedIndex(), c.selected);
        // Asks the button itself as well as the shell's index, so the two cannot drift apart
        // unnoticed.
        EXPECT_TRUE(destinationButtons().at(c.selected)->isChecked());
        // The button is shown or hidden and not created or removed, and its visibility reads true
        // only because openShell has shown the window.
        EXPECT_EQ(button(QStringLiteral("checksBackButton"))->isVisible(), c.back);
    }
    EXPECT_TRUE(OfficeShellScope::useDesktopChrome(shell->page()));
}

TEST_F(OfficeAppShellTest, ACompanyNameLongerThanTheSidebarEndsInAnEllipsisAndShowsWholeAsItsTip)
{
    const QString name = QStringLiteral("Solent Freight Haulage and Distribution Services Ltd");
    signInWith({officeMembership(kCompanyA, name)});
    openShell(QStringLiteral("/office"));
    shell->resize(1280, 800);

    auto *label = shell->findChild<ElidedLabel *>(QStringLiteral("companyNameLabel"));
    ASSERT_NE(label, nullptr);
    // Elision depends on the width the layout gives the label, so the test waits for it rather
    // than reading straight after the resize.
    ASSERT_TRUE(pumpUntil([&] { return label->fullText() == name && label->isElided(); }));
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    // Drops the ellipsis, then any space left before it. What remains must be the beginning of the
    // full name.
    EXPECT_TRUE(name.startsWith(label->text().chopped(1).trimmed()));
    // Measures the text as drawn: an ellipsis is no help if the shortened text is still wider than
    // the label.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    EXPECT_EQ(label->toolTip(), name);
    testsupport::saveShotIfAsked(shell.get(), QStringLiteral("shell_long_company_name"));
}

TEST_F(OfficeAppShellTest, OnAPhoneTheCompanyNameStaysCentredAndClearOfTheAccountControls)
{
    // The phone's top bar centres the name over the whole bar; a long name ran under the
    // account controls.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    // Its destructor clears the override when the test is left, also when a failed assertion
    // returns early, so later tests get the real build platform again.
    struct PlatformReset
    {
        ~PlatformReset() { setBuildTargetPlatformForTests(std::nullopt); }
    } reset;
    const QString name = QStringLiteral("Solent Freight Haulage and Distribution Ltd");
    signInWith({officeMembership(kCompanyA, name)});
    openShell(QStringLiteral("/office"));
    // The shell opens 1200 wide, where a phone gets the desktop frame. Narrowing it to 412 brings
    // up the compact bar looked for next.
    shell->resize(412, 800);
    auto *bar = shell->findChild<QWidget *>(QStringLiteral("officeCompactTopBar"));
    ASSERT_NE(bar, nullptr);
    auto *label = bar->findChild<ElidedLabel *>(QStringLiteral("companyNameLabel"));
    auto *actions = bar->findChild<OfficeAccountActions *>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return label->fullText() == name; }));
    testsupport::drainEvents();
    // The label's content area is moved into the bar's coordinates, so that it can be compared
    // with the controls and with the middle of the bar.
    const QRect textRoom = label->contentsRect().translated(label->mapTo(bar, QPoint(0, 0)));
    // Uses the text on display, which may be shortened, and not the full name.
    const int textWidth = label->fontMetrics().horizontalAdvance(label->text());
    EXPECT_LE(textWidth, textRoom.width());
    // Centred text starts and ends inside its room, so it ends before the controls start.
    EXPECT_LE(textRoom.center().x() + textWidth / 2, actions->mapTo(bar, QPoint(0, 0)).x());
    // In a bar 412 wide the middle is 206, so a centre from 204 to 208 passes.
    EXPECT_NEAR(textRoom.center().x(), bar->width() / 2, 2);
    testsupport::saveShotIfAsked(shell.get(), QStringLiteral("shell_compact_company_name"));
}

// Both clicks must go through the go handler, which replaces the location. The handler returns
// each location to the shell, so by the second click the shell is already on the checks hub, and
// at the end only Fleet may be selected.
TEST_F(OfficeAppShellTest, ADestinationAndTheBackButtonReplaceTheLocation)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office/checks/fuel"));

    QTest::mouseClick(button(QStringLiteral("checksBackButton")), Qt::LeftButton);
    QTest::mouseClick(destinationButtons().at(3), Qt::LeftButton);

    EXPECT_EQ(locations, (QStringList{"/office/checks", "/office/fleet"}));
    EXPECT_EQ(shell->sectionLabel(), QStringLiteral("Fleet"));
    EXPECT_TRUE(destinationButtons().at(3)->isChecked());
    EXPECT_FALSE(destinationButtons().at(2)->isChecked());
}

TEST_F(OfficeAppShellTest, SwitchingWorkplaceIsOfferedOnlyWithTwoOrMoreMemberships)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office"));
    // The button is not built at all for a single membership, rather than built and hidden.
    EXPECT_EQ(button(QStringLiteral("switchWorkplaceButton")), nullptr);

    // Signs in again under the open shell. The button is looked up straight after, so the shell
    // has to follow the session without any further event being pumped.
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches")),
                officeMembership(kCompanyB, QStringLiteral("Valley Buses"))});
    QToolButton *switchWorkplace = button(QStringLiteral("switchWorkplaceButton"));
    ASSERT_NE(switchWorkplace, nullptr);
    EXPECT_EQ(switchWorkplace->toolTip(), QStringLiteral("Switch workplace"));

    QTest::mouseClick(switchWorkplace, Qt::LeftButton);

    EXPECT_EQ(locations, QStringList{"/workplace"});
    // The click must also leave the active company, or the workplace page would open with a
    // company still chosen.
    EXPECT_FALSE(AppSession::instance().activeMembership().has_value());
}

// The session changes inside these buttons' own clicks and the row is rebuilt from it: the
// pressed button must outlive the click it is handling, and goes once it is over.
TEST_F(OfficeAppShellTest, AnAccountButtonThatChangesTheSessionOutlivesItsOwnClick)
{
    // The two buttons that change the session in different ways: one drops the active company, the
    // other ends the session.
    const struct
    {
        const char *button;
        QList<CompanyMembership> memberships;
    } cases[] = {
        {"switchWorkplaceButton",
         {officeMembership(kCompanyA, QStringLiteral("Harbour Coaches")),
          officeMembership(kCompanyB, QStringLiteral("Valley Buses"))}},
        {"signOutButton", {officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        signInWith(c.memberships);
        openShell(QStringLiteral("/office"));
        // Becomes null by itself when the button is deleted, so the test can watch for that
        // without touching a dead object.
        const QPointer<QToolButton> pressed = button(QString::fromLatin1(c.button));
        ASSERT_NE(pressed, nullptr);
        // True exactly while the click is being delivered. The destroyed handler copies it, so
        // goneDuringClick ends up true only if the button was deleted inside its own click.
        bool clicking = true;
        bool goneDuringClick = false;
        QObject::connect(pressed, &QObject::destroyed, shell.get(),
                         [&] { goneDuringClick = clicking; });

        QTest::mouseClick(pressed, Qt::LeftButton);
        clicking = false;

        EXPECT_FALSE(goneDuringClick);
        // The button must go in the end, or the rebuilt row would leave old buttons behind.
        // Waiting here also keeps the flags captured by the handler alive until it has run.
        ASSERT_TRUE(pumpUntil([&] { return pressed.isNull(); }));
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        // The rebuilt row still offers the sign-out button, after a switch of workplace as well as
        // after a sign-out.
        EXPECT_NE(button(QStringLiteral("signOutButton")), nullptr);
        // Starts the next case with an empty record.
        locations.clear();
    }
}

TEST_F(OfficeAppShellTest, SigningOutLeadsToThePostSignOutRoute)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office/rota"));

    QToolButton *signOut = button(QStringLiteral("signOutButton"));
    ASSERT_NE(signOut, nullptr);
    EXPECT_EQ(signOut->toolTip(), QStringLiteral("Sign out"));
    QTest::mouseClick(signOut, Qt::LeftButton);

    // Signing out is not finished when the click returns, so the navigation is awaited before the
    // route and the session state are compared.
    ASSERT_TRUE(pumpUntil([&] { return !locations.isEmpty(); }));
    EXPECT_EQ(locations, QStringList{"/login"});
    EXPECT_EQ(AppSession::instance().authState(), SessionAuthState::signedOut);
}

TEST_F(OfficeAppShellTest, ASignOutFinishingAfterTheShellClosedNavigatesNowhere)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office"));

    // The stored driver login is forgotten first: the sign-out waits for the keychain.
    gatedStore->hold();
    QTest::mouseClick(button(QStringLiteral("signOutButton")), Qt::LeftButton);
    shell.reset();
    gatedStore->releaseAll();

    // The sign-out must still complete with no shell left to show it.
    ASSERT_TRUE(pumpUntil(
        [] { return AppSession::instance().authState() == SessionAuthState::signedOut; }));
    // Whatever the sign-out had left to do has run once the app has come to rest.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    // The go handler still records without a shell, so a late request to navigate would appear
    // here.
    EXPECT_TRUE(locations.isEmpty());
}

TEST_F(OfficeAppShellTest, TheSidebarStaysClosedWhileMovingBetweenOfficePages)
{
    // The slide's time passes when the case moves it on.
    testsupport::ManualTimers manual;
    // The time after which the panel has reached its final width. Advancing by all of it lands
    // exactly on 0 or 248, with no real waiting.
    const std::chrono::milliseconds slide(220);
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office"));
    QWidget *panel = shell->findChild<QWidget *>(QStringLiteral("officeSidebarPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->width(), 248);

    QToolButton *toggle = button(QStringLiteral("officeSidebarToggle"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    manual.advance(slide);
    ASSERT_EQ(panel->width(), 0);
    // The tip names what the next click will do, so a closed sidebar reads "Show sidebar".
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show sidebar"));

    QTest::mouseClick(destinationButtons().at(1), Qt::LeftButton);
    shell->setPage(new QLabel(QStringLiteral("calendar")));
    // Long enough for a slide to have begun if the change of page had started one: the panel would
    // then be wider than 0.
    manual.advance(std::chrono::milliseconds(50));

    EXPECT_FALSE(shell->isSidebarOpen());
    // The same object as before, so the page was swapped inside the standing frame and the sidebar
    // was not rebuilt around it.
    EXPECT_EQ(panel, shell->findChild<QWidget *>(QStringLiteral("officeSidebarPanel")));
    EXPECT_EQ(panel->width(), 0);
    EXPECT_EQ(shell->sectionLabel(), QStringLiteral("Calendar"));

    QTest::mouseClick(toggle, Qt::LeftButton);
    manual.advance(slide);
    ASSERT_EQ(panel->width(), 248);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide sidebar"));
}

TEST_F(OfficeAppShellTest, AfterACompactSpellTheRebuiltHeadersToggleShowsTheClosedSidebar)
{
    // On a phone a window crossing 900 wide rebuilds the frame in the other form.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    struct PlatformReset
    {
        ~PlatformReset() { setBuildTargetPlatformForTests(std::nullopt); }
    } reset;
    testsupport::ManualTimers manual;
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office"));
    // At 1200 wide the phone gets the desktop frame, which is what gives it a sidebar to close.
    ASSERT_TRUE(shell->isDesktopChrome());
    QTest::mouseClick(button(QStringLiteral("officeSidebarToggle")), Qt::LeftButton);
    manual.advance(std::chrono::milliseconds(220));

    // Narrowed and widened again, the shell builds its frame twice. The closed state therefore has
    // to be kept by the shell and not by the panel, which does not survive.
    shell->resize(412, 800);
    ASSERT_FALSE(shell->isDesktopChrome());
    shell->resize(1200, 800);
    ASSERT_TRUE(shell->isDesktopChrome());

    // Looked up again because the earlier button went with the old frame.
    QToolButton *toggle = button(QStringLiteral("officeSidebarToggle"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_FALSE(shell->isSidebarOpen());
    EXPECT_EQ(shell->findChild<QWidget *>(QStringLiteral("officeSidebarPanel"))->width(), 0);
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show sidebar"));
    // Icons have no comparison of their own, so both are drawn at 22 by 22 and the images are
    // compared.
    const auto drawn = [](const QIcon &icon) { return icon.pixmap(22, 22).toImage(); };
    EXPECT_EQ(drawn(toggle->icon()),
              drawn(MaterialIcons::icon(QStringLiteral("menu"), 22, OfficePalette::ink)));

    // One more click has to open the sidebar. If the new toggle believed that it was already open,
    // this click would close it instead and the tip would stay at "Show sidebar".
    QTest::mouseClick(toggle, Qt::LeftButton);
    manual.advance(std::chrono::milliseconds(220));
    EXPECT_EQ(toggle->toolTip(), QStringLiteral("Hide sidebar"));
    EXPECT_EQ(drawn(toggle->icon()),
              drawn(MaterialIcons::icon(QStringLiteral("menu_open"), 22, OfficePalette::ink)));
}

TEST_F(OfficeAppShellTest, CompactOfficePagesLieOnTheBrandBandWithWhiteHeadings)
{
    // The second case separates the form of the window from the kind of build: a phone at 1200
    // wide must look like the desktop and must not lie on the band.
    const struct
    {
        const char *name;
        TargetPlatform platform;
        int width;
        bool onBrand;
    } cases[] = {
        {"a phone", TargetPlatform::phone, 412, true},
        {"a phone's window wide enough for desktop chrome", TargetPlatform::phone, 1200, false},
        {"the desktop build", TargetPlatform::desktop, 1200, false},
    };
    struct PlatformReset
    {
        ~PlatformReset() { setBuildTargetPlatformForTests(std::nullopt); }
    } reset;
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The platform is set before the shell and the page are made, since each case depends on
        // both being built for it.
        setBuildTargetPlatformForTests(c.platform);
        // Built here and not through openShell, which would put in a plain label and use a height
        // of 800.
        shell = std::make_unique<OfficeAppShell>();
        // Tall enough for every section to be on screen.
        shell->resize(c.width, 2400);
        shell->setCurrentPath(QStringLiteral("/office/more"));
        shell->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shell.get()));
        // Made before it is placed, as the router makes its pages.
        auto *page = new OfficeMoreScreen;
        shell->setPage(page);
        testsupport::drainEvents();

        EXPECT_EQ(OfficeShellScope::useOnBrandChrome(page), c.onBrand);
        // The two answers must be exact opposites, so that a page never styles itself for both
        // grounds or for neither.
        EXPECT_EQ(OfficeShellScope::useOnBrandChrome(page),
                  !OfficeShellScope::useDesktopChrome(page));
        auto *host = shell->findChild<QWidget *>(QStringLiteral("officeContentHost"));
        ASSERT_NE(host, nullptr);
        // Grabs the host and not the page, because the ground beside and below the page's cards is
        // part of what is tested.
        const QImage shot = host->grab().toImage();
        // Beside the cards, at the page's bottom edge.
        const QColor ground = shot.pixelColor(2, shot.height() - 3);
        EXPECT_EQ(ground.rgb(),
                  (c.onBrand ? OfficePalette::lightBrandBlue : OfficePalette::workspace).rgb());
        const QList<QLabel *> titles
            = page->findChildren<QLabel *>(QStringLiteral("sectionTitleLabel"));
        ASSERT_FALSE(titles.isEmpty());
        // A heading counts as white when at least one of its pixels has red, green and blue all at
        // 250 or more. The few steps below 255 leave room for smoothed edges. Off the band no
        // pixel may reach that, neither in the letters nor in the ground behind them.
        for (QLabel *title : titles) {
            const QImage text = title->grab().toImage();
            bool white = false;
            for (int y = 0; y < text.height() && !white; ++y) {
                for (int x = 0; x < text.width() && !white; ++x) {
                    const QColor pixel = text.pixelColor(x, y);
                    white = std::min({pixel.red(), pixel.green(), pixel.blue()}) >= 250;
                }
            }
            EXPECT_EQ(white, c.onBrand) << title->text().toStdString();
        }
        // An empty list means that no heading was found too faint against what lies behind it.
        EXPECT_EQ(testsupport::faintHeadings(shell.get()), QStringList());
        testsupport::saveShotIfAsked(shell.get(),
                                     QStringLiteral("more_") + targetPlatformName(c.platform));
        if (c.platform == TargetPlatform::phone) {
            // Turned across 900: the page made for the other form keeps the ground it was
            // drawn for.
            shell->resize(c.onBrand ? 1200 : 412, 2400);
            testsupport::drainEvents();
            // The form has just flipped, so the expected value is onBrand itself: the page that
            // began on the band is now in the desktop frame, and the other one is in the compact
            // frame.
            EXPECT_EQ(shell->isDesktopChrome(), c.onBrand);
            // The page was not rebuilt for the new form, so its headings can stay readable only if
            // the ground under them stays too.
            EXPECT_EQ(testsupport::faintHeadings(shell.get()), QStringList());
        }
        // Closed before the next case changes the build platform under it.
        shell.reset();
    }
}

TEST_F(OfficeAppShellTest, AnOfficeScaffoldShownOutsideTheShellBuildsItsOwnFrame)
{
    // Each case names the two parts that make up its frame: sidebar and header on the desktop, top
    // bar and bottom bar on the phone.
    const struct
    {
        const char *name;
        TargetPlatform platform;
        int width;
        const char *frameParts[2];
    } cases[] = {
        {"desktop chrome",
         TargetPlatform::desktop,
         1200,
         {"officeSidebarPanel", "officeDesktopHeader"}},
        {"a phone", TargetPlatform::phone, 412, {"officeCompactTopBar", "officeBottomBar"}},
    };
    struct PlatformReset
    {
        ~PlatformReset() { setBuildTargetPlatformForTests(std::nullopt); }
    } reset;
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    for (const auto &c : cases) {
        // As a window of its own, laid inside a plain view, and laid inside another office page
        // that is itself outside the shell: each time one frame, around the whole page.
        for (const char *placement :
             {"as its own window", "inside another view", "inside another scaffold"}) {
            // Six combinations run through this body, so the trace names both the case and the
            // placement.
            SCOPED_TRACE(std::string(c.name) + ", " + placement);
            setBuildTargetPlatformForTests(c.platform);
            OfficeScaffold::Options options;
            options.title = QStringLiteral("Reports");
            // Kept as a plain pointer to find the content again later. The scaffold takes the
            // widget over through its options.
            auto *body = new QLabel(QStringLiteral("body"));
            options.children = {body};
            auto *add = new QPushButton(QStringLiteral("Add"));
            options.floatingAction = add;
            auto *alone = new OfficeScaffold(std::move(options));
            // Owns whichever widget is outermost. The scaffold under test is either that widget or
            // somewhere inside it.
            std::unique_ptr<QWidget> window;
            if (std::string_view(placement) == "as its own window") {
                window.reset(alone);
            } else if (std::string_view(placement) == "inside another view") {
                window = std::make_unique<QWidget>();
                auto *layout = new QVBoxLayout(window.get());
                // Without margins the scaffold fills the plain view, so its width is that of the
                // window.
                layout->setContentsMargins(0, 0, 0, 0);
                layout->addWidget(alone);
            } else {
                OfficeScaffold::Options outer;
                outer.children = {alone};
                // Makes the outer scaffold give its whole height to the inner one, as to a page
                // that fills the view.
                outer.fillHeight = true;
                window = std::make_unique<OfficeScaffold>(std::move(outer));
            }
            window->resize(c.width, 800);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            testsupport::drainEvents();

            // Exactly one of each: none would mean that the scaffold relied on a shell that is not
            // there, and two would mean that the inner and the outer scaffold each drew a frame.
            for (const char *part : c.frameParts)
                EXPECT_EQ(window->findChildren<QWidget *>(QLatin1String(part)).size(), 1) << part;
            auto *host = window->findChild<QWidget *>(QStringLiteral("officeContentHost"));
            ASSERT_NE(host, nullptr);
            // The frame has to enclose the innermost content, whichever scaffold drew it.
            EXPECT_TRUE(host->isAncestorOf(body));
            EXPECT_EQ(OfficeShellScope::useDesktopChrome(body),
                      c.platform == TargetPlatform::desktop);
            // Both rectangles are expressed in window coordinates, since the button and the host
            // may have different parents.
            const QRect area(host->mapTo(window.get(), QPoint(0, 0)), host->size());
            const QRect action(add->mapTo(window.get(), QPoint(0, 0)), add->size());
            EXPECT_TRUE(area.contains(action)) << "the floating action is off the page";
            EXPECT_TRUE(add->isVisible());
            // The page is as wide as the host up to 1180: a host 412 wide gives 412, and one wider
            // than 1180 gives 1180. In the nested placement the inner page gets its room from the
            // outer scaffold and not from the host, so the rule is not checked there.
            if (std::string_view(placement) != "inside another scaffold") {
                EXPECT_EQ(alone->findChild<QWidget *>(QStringLiteral("scaffoldPage"))->width(),
                          std::min(host->width(), 1180));
            }
        }
    }

    // Inside the shell the scaffold draws only its content.
    setBuildTargetPlatformForTests(std::nullopt);
    OfficeScaffold::Options options;
    options.title = QStringLiteral("Reports");
    openShell(QStringLiteral("/office/reports"));
    shell->setPage(new OfficeScaffold(std::move(options)));
    testsupport::drainEvents();
    // The one sidebar is the shell's own; a second would have come from the scaffold.
    EXPECT_EQ(shell->findChildren<QWidget *>(QStringLiteral("officeSidebarPanel")).size(), 1);
}

// The key property is separate from the object name that the other tests search by, and the scroll
// area's key is written with hyphens where the other two use underscores. Each has to stay exactly
// as spelled.
TEST_F(OfficeAppShellTest, TheSidebarToggleAndPanelCarryTheirKeys)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office"));

    EXPECT_EQ(button(QStringLiteral("officeSidebarToggle"))->property("key").toString(),
              QStringLiteral("office_sidebar_toggle"));
    EXPECT_EQ(shell->findChild<QWidget *>(QStringLiteral("officeSidebarPanel"))
                  ->property("key")
                  .toString(),
              QStringLiteral("office_sidebar_panel"));
    EXPECT_EQ(shell->findChild<QWidget *>(QStringLiteral("officeSidebarScroll"))
                  ->property("key")
                  .toString(),
              QStringLiteral("office-sidebar-scroll"));
}

TEST_F(OfficeAppShellTest, ASectionLabelWiderThanTheHeaderEndsInAnEllipsis)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    // A page with a back button, so the header has the most controls to keep clear of and one of
    // the longer labels to fit.
    openShell(QStringLiteral("/office/checks/tread"));
    shell->resize(560, 600);

    auto *label = shell->findChild<ElidedLabel *>(QStringLiteral("officeSectionLabel"));
    ASSERT_NE(label, nullptr);
    QToolButton *back = button(QStringLiteral("checksBackButton"));
    // The back button is awaited as well, because it takes room in the header and the label's
    // final text depends on it.
    ASSERT_TRUE(pumpUntil([&] { return label->isElided() && back->isVisible(); }));
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    EXPECT_EQ(label->toolTip(), QStringLiteral("Tread depth checks"));
    // The shell goes on reporting the whole label; only the text drawn on the widget is shortened.
    EXPECT_EQ(shell->sectionLabel(), QStringLiteral("Tread depth checks"));
    // The cut text stays centred on the bar and clear of the controls at both sides.
    const int shown = label->fontMetrics().horizontalAdvance(label->text());
    EXPECT_LE(shown, label->contentsRect().width());
    QWidget *header = label->parentWidget();
    // Works out where the letters are, since the label itself may be wider than its text. With a
    // label at x 100, 200 wide and 160 of text, half of the 40 left over gives a start at 120 and
    // an end at 280.
    const QRect text(label->x() + (label->width() - shown) / 2, label->y(), shown, label->height());
    for (const QWidget *control : header->findChildren<QToolButton *>()) {
        // Hidden buttons take no room on screen, so their positions say nothing about an overlap.
        if (!control->isVisible())
            continue;
        const QRect place(control->mapTo(header, QPoint()), control->size());
        EXPECT_FALSE(text.intersects(place)) << control->objectName().toStdString();
    }
    testsupport::saveShotIfAsked(shell.get(), QStringLiteral("shell_elided_section_label"));
}

// A window too short for the rail scrolls it; growing the window and shrinking it again
// brings the rail back where the user left it.
TEST_F(OfficeAppShellTest, TheSidebarKeepsItsScrollOffsetWhenTheWindowGrowsAndShrinks)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office"));
    shell->resize(1200, 360);
    auto *scroll = shell->findChild<QScrollArea *>(QStringLiteral("officeSidebarScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    // Waits for the shorter window to be laid out and asks for a range of more than 100, so there
    // is a real distance to scroll.
    ASSERT_TRUE(pumpUntil([&] { return bar->maximum() > 100; }));

    // Wheel down over the rail until it reaches its end.
    const QPoint inside = scroll->viewport()->rect().center();
    // Each event is one notch down. The loop stops at the end of the range and gives up after 20
    // notches, so a rail that ignores the wheel fails below and does not hang the test.
    for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i) {
        QWheelEvent wheel(inside, scroll->viewport()->mapToGlobal(inside), QPoint(),
                          QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(scroll->viewport(), &wheel);
    }
    const int offset = bar->value();
    ASSERT_EQ(offset, bar->maximum());
    ASSERT_GT(offset, 0);

    // With room for the whole rail the range shrinks to 0, and a scroll bar cannot hold a value
    // outside its range. The offset is therefore lost from the bar itself and has to be remembered
    // elsewhere to come back.
    shell->resize(1200, 1400);
    ASSERT_TRUE(pumpUntil([&] { return bar->maximum() == 0; }));
    shell->resize(1200, 360);
    // Only the range is awaited. The offset is then compared straight away, so it must have been
    // put back together with the range.
    ASSERT_TRUE(pumpUntil([&] { return bar->maximum() >= offset; }));
    EXPECT_EQ(bar->value(), offset);
}

} // namespace

namespace {

// Today's office pages: where each is, the title it goes by and the screen it builds.
struct OfficePageCase
{
    // Segments that begin with a colon are parameters. Patterns are the key of this table; titles
    // are not, since "Driver compliance" and "Expiry calendar" each appear more than once.
    const char *pattern;
    const char *title;
    // Compared with the name in the page's meta object, so it is the class name exactly as written
    // in the code. Several routes can share one screen.
    const char *screen;
};

// clang-format off
const OfficePageCase kOfficePages[] = {
    {"/office", "Dashboard", "OfficeDashboardScreen"},
    {"/office/rota", "Rota", "OfficeRotaScreen"},
    {"/office/drivers", "Drivers hub", "OfficeDriversHubScreen"},
    {"/office/drivers/list", "Driver list", "OfficeDriversScreen"},
    {"/office/driver/:driverId", "Driver profile", "OfficeDriverProfileScreen"},
    {"/office/settings", "Settings", "OfficeSettingsScreen"},
    {"/office/settings/notifications", "Notification settings", "OfficeNotificationSettingsScreen"},
    {"/office/settings/geofence-diagnostics", "Geofence diagnostics", "OfficeGeofenceDiagnosticsScreen"},
    {"/office/settings/notifications/delivery", "Notification delivery", "OfficeNotificationDeliveryScreen"},
    {"/office/send-notification", "Send notification", "OfficeSendNotificationScreen"},
    {"/office/driver-jobs/allocate", "Allocate job", "OfficeDriverJobAllocateScreen"},
    {"/office/driver-jobs", "Driver jobs", "OfficeDriverJobsScreen"},
    {"/office/driver-job/:jobId", "Job", "OfficeDriverJobDetailScreen"},
    {"/office/vehicles", "Vehicles", "OfficeVehiclesScreen"},
    {"/office/depots", "Depots", "OfficeDepotsScreen"},
    {"/office/documents", "Documents", "OfficeDocumentsScreen"},
    {"/office/devices", "Devices", "OfficeDevicesScreen"},
    {"/office/checks", "Checks hub", "OfficeChecksHubScreen"},
    {"/office/checks/plimsorra", "Plimsorras", "OfficeChecksScreen"},
    {"/office/checks/fuel", "Fuel checks", "OfficeChecksScreen"},
    {"/office/checks/tread", "Tread depth checks", "OfficeChecksScreen"},
    {"/office/checklist-templates", "Checklist templates", "OfficeChecklistTemplatesScreen"},
    {"/office/checklist-templates/:templateId", "Checklist template", "OfficeChecklistTemplateEditorScreen"},
    {"/office/fleet", "Fleet", "OfficeFleetHubScreen"},
    {"/office/calendar", "Operations calendar", "OfficeOperationsCalendarScreen"},
    {"/office/more", "More", "OfficeMoreScreen"},
    {"/office/defects", "Defects", "OfficeDefectsScreen"},
    {"/office/maintenance", "Maintenance", "OfficeMaintenanceDashboardScreen"},
    {"/office/maintenance/settings", "Maintenance settings", "OfficeMaintenanceSettingsScreen"},
    {"/office/maintenance/providers", "Repair providers", "OfficeMaintenanceProvidersScreen"},
    {"/office/maintenance/schedules", "Maintenance schedules", "OfficeMaintenanceSchedulesScreen"},
    {"/office/maintenance/repairs", "Repairs", "OfficeMaintenanceRepairsScreen"},
    {"/office/maintenance/pmi", "PMI", "OfficeMaintenancePmiScreen"},
    {"/office/driver-compliance", "Driver compliance", "OfficeDriverComplianceDashboardScreen"},
    {"/office/compliance", "Compliance", "OfficeComplianceDashboardScreen"},
    {"/office/compliance/settings", "Compliance settings", "OfficeComplianceDashboardSettingsScreen"},
    {"/office/driver-compliance/types", "Compliance types", "OfficeDriverComplianceTypesScreen"},
    {"/office/driver-compliance/calendar", "Expiry calendar", "OfficeDriverComplianceCalendarScreen"},
    {"/office/driver-compliance/driver/:driverId", "Driver compliance", "OfficeDriverComplianceDriverScreen"},
    {"/office/driver-compliance/evidence/:recordId", "Evidence viewer", "OfficeDriverComplianceEvidenceScreen"},
    {"/office/incidents", "Incidents", "OfficeIncidentsDashboardScreen"},
    {"/office/incident/:incidentId", "Incident detail", "OfficeIncidentDetailScreen"},
    {"/office/vehicle-documents", "Vehicle documents", "OfficeVehicleDocumentsDashboardScreen"},
    {"/office/vehicle-documents/types", "Document types", "OfficeVehicleDocumentTypesScreen"},
    {"/office/vehicle-documents/calendar", "Expiry calendar", "OfficeVehicleDocumentCalendarScreen"},
    {"/office/vehicle-document/:documentId", "Document detail", "OfficeVehicleDocumentDetailScreen"},
    {"/office/announcements", "Announcements", "OfficeAnnouncementsDashboardScreen"},
    {"/office/announcements/categories", "Announcement categories", "OfficeAnnouncementCategoriesScreen"},
    {"/office/announcements/create", "Create announcement", "OfficeAnnouncementCreateScreen"},
    {"/office/announcement/:announcementId", "Announcement detail", "OfficeAnnouncementDetailScreen"},
    {"/office/driver-notes", "Driver notes", "OfficeDriverNotesDashboardScreen"},
    {"/office/driver-notes/types", "Note types", "OfficeDriverNoteTypesScreen"},
    {"/office/driver-notes/categories", "Note categories", "OfficeDriverNoteCategoriesScreen"},
    {"/office/driver-notes/calendar", "Follow-up calendar", "OfficeDriverNoteCalendarScreen"},
    {"/office/driver-notes/create", "Create driver note", "OfficeDriverNoteCreateScreen"},
    {"/office/driver-note/:noteId", "Note detail", "OfficeDriverNoteDetailScreen"},
    {"/office/driver-notes/driver/:driverId", "Driver notes timeline", "OfficeDriverNoteTimelineScreen"},
    {"/office/driver-availability", "Driver availability", "OfficeDriverAvailabilityDashboardScreen"},
    {"/office/driver-availability/types", "Availability types", "OfficeDriverAvailabilityTypesScreen"},
    {"/office/driver-availability/settings", "Availability settings", "OfficeDriverAvailabilitySettingsScreen"},
    {"/office/driver-availability/calendar", "Availability calendar", "OfficeDriverAvailabilityCalendarScreen"},
    {"/office/driver-availability/request/:requestId", "Availability request", "OfficeDriverAvailabilityRequestScreen"},
    {"/office/work-availability", "Zero-hours availability", "OfficeWorkAvailabilityScreen"},
    {"/office/fleet-usage", "Fleet usage", "OfficeFleetUsageDashboardScreen"},
    {"/office/fleet-usage/alerts/:alertId", "Fleet usage", "OfficeFleetUsageDashboardScreen"},
    {"/office/defect/:defectId", "Defect detail", "OfficeDefectDetailScreen"},
    {"/office/alerts", "Alerts", "OfficeAlertsScreen"},
    {"/office/live", "Live operations", "OfficeLiveOpsScreen"},
    {"/office/reports", "Reports", "OfficeReportsScreen"},
    {"/office/reports/attendance", "Attendance report", "OfficeAttendanceReportScreen"},
    {"/office/reports/overtime", "Overtime requests", "OfficeOvertimeReportScreen"},
    {"/office/reports/hours", "Driver hours report", "OfficeHoursReportScreen"},
    {"/office/reports/walkaround", "Walkaround compliance", "OfficeWalkaroundReportScreen"},
    {"/office/reports/defects", "Defect report", "OfficeDefectReportScreen"},
    {"/office/reports/vehicle-usage", "Vehicle usage report", "OfficeVehicleUsageReportScreen"},
    {"/office/reports/mileage", "Vehicle mileage report", "OfficeMileageReportScreen"},
    {"/office/reports/holidays", "Holidays & availability", "OfficeModuleReportScreen"},
    {"/office/reports/jobs", "Driver jobs", "OfficeModuleReportScreen"},
    {"/office/reports/fuel-logs", "Fuel logs", "OfficeModuleReportScreen"},
    {"/office/reports/tyre-tread", "Tyre tread depth", "OfficeModuleReportScreen"},
    {"/office/reports/incidents", "Incidents", "OfficeModuleReportScreen"},
    {"/office/reports/compliance", "Driver compliance", "OfficeModuleReportScreen"},
    {"/office/check/:checkId", "Check detail", "OfficeCheckDetailScreen"},
    {"/office/vehicle/:vehicleId", "Vehicle detail", "OfficeVehicleDetailScreen"},
};
// clang-format on

QString sampleLocation(const QString &pattern)
{
    // Turns a pattern into a location that can be opened: "/office/driver/:driverId" becomes
    // "/office/driver/id-driverId". The slash at the front yields an empty first segment, which
    // the join turns back into a slash.
    QStringList segments = pattern.split(QLatin1Char('/'));
    for (QString &segment : segments) {
        if (segment.startsWith(QLatin1Char(':')))
            segment = QStringLiteral("id-") + segment.mid(1);
    }
    return segments.join(QLatin1Char('/'));
}

TEST_F(OfficeAppShellTest, EveryOfficeRouteOpensItsPageInsideTheShell)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    openShell(QStringLiteral("/office"));
    QWidget *sidebar = shell->findChild<QWidget *>(QStringLiteral("officeSidebarPanel"));

    // Today's pages are all there; a page added since is checked as well.
    ASSERT_GE(OfficeRoutes::routes().size(), qsizetype(std::size(kOfficePages)));
    for (const OfficeRoute &route : OfficeRoutes::routes()) {
        const QString location = sampleLocation(route.pattern);
        SCOPED_TRACE(location.toStdString());
        const std::optional<OfficeRouteMatch> match = OfficeRoutes::match(location);
        ASSERT_TRUE(match.has_value());
        // The location made from a pattern must lead back to that same pattern. If another entry
        // took it first, the wrong page would open.
        EXPECT_EQ(match->route->pattern, route.pattern);
        shell->setCurrentPath(location);
        // Built from the match, so the page receives the sample parameters as it would from a real
        // location.
        QWidget *page = OfficeRoutePages::build(*match);
        ASSERT_NE(page, nullptr);
        shell->setPage(page);
        EXPECT_EQ(shell->page(), page);
        const auto known = std::find_if(
            std::cbegin(kOfficePages), std::cend(kOfficePages),
            [&](const OfficePageCase &c) { return route.pattern == QLatin1String(c.pattern); });
        // A route that is not in the table above still has to build and fit into the shell; only
        // its class name goes unchecked.
        if (known != std::cend(kOfficePages)) {
            EXPECT_STREQ(shell->page()->metaObject()->className(), known->screen);
        }
        // A page that is the bare scaffold is headed with its route's title.
        if (qobject_cast<OfficeScaffold *>(shell->page()) == nullptr)
            continue;
        // Screens of their own class choose their own headings. Only a page that casts to the
        // scaffold is held to the route's title here.
        const QLabel *title = shell->page()->findChild<QLabel *>(QStringLiteral("pageTitleLabel"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), route.title);
    }
    // The same sidebar object after every page has been opened, so no route caused the frame to be
    // rebuilt.
    EXPECT_EQ(sidebar, shell->findChild<QWidget *>(QStringLiteral("officeSidebarPanel")));
}

// Routes that share one screen hand it what tells them apart.
TEST_F(OfficeAppShellTest, RoutesSharingAScreenEachHandItTheirOwnKind)
{
    signInWith({officeMembership(kCompanyA, QStringLiteral("Harbour Coaches"))});
    // Hands the page over to the caller, who deletes it at the end of each round. The check inside
    // is not a fatal one because a fatal assertion cannot be used in a function that returns a
    // value.
    const auto build = [](const QString &location) {
        SCOPED_TRACE(location.toStdString());
        std::unique_ptr<QWidget> page(OfficeRoutePages::buildFor(location));
        EXPECT_NE(page, nullptr);
        return page;
    };
    const std::pair<QString, SubmittedCheckKind> checks[] = {
        {AppRoutes::officeChecksPlimsorra, SubmittedCheckKind::plimsorra},
        {AppRoutes::officeChecksFuel, SubmittedCheckKind::fuel},
        {AppRoutes::officeChecksTread, SubmittedCheckKind::tread},
    };
    for (const auto &[location, kind] : checks) {
        const std::unique_ptr<QWidget> page = build(location);
        // A null page also casts to null, so the assertion below covers both a route that built
        // nothing and one that built another screen.
        auto *list = qobject_cast<OfficeChecksScreen *>(page.get());
        ASSERT_NE(list, nullptr) << location.toStdString();
        EXPECT_EQ(list->kind(), kind) << location.toStdString();
    }
    const std::pair<QString, OfficeModuleReportKind> reports[] = {
        {AppRoutes::officeReportsHolidays, OfficeModuleReportKind::holidays},
        {AppRoutes::officeReportsJobs, OfficeModuleReportKind::jobs},
        {AppRoutes::officeReportsFuelLogs, OfficeModuleReportKind::fuelLogs},
        {AppRoutes::officeReportsTyreTread, OfficeModuleReportKind::tyreTread},
        {AppRoutes::officeReportsIncidents, OfficeModuleReportKind::incidents},
        {AppRoutes::officeReportsCompliance, OfficeModuleReportKind::compliance},
    };
    for (const auto &[location, kind] : reports) {
        const std::unique_ptr<QWidget> page = build(location);
        auto *report = qobject_cast<OfficeModuleReportScreen *>(page.get());
        ASSERT_NE(report, nullptr) << location.toStdString();
        EXPECT_EQ(report->kind(), kind) << location.toStdString();
    }
    // The kind travels in the query here and not in the path. "run_out" is understood, while
    // "runOut", the spelling of the enumerator, gives no kind, just as a location without a query
    // does.
    const std::pair<QString, std::optional<DriverVehicleJobKind>> jobs[] = {
        {AppRoutes::officeDriverJobsFor(QStringLiteral("cleaning")),
         DriverVehicleJobKind::cleaning},
        {AppRoutes::officeDriverJobsFor(QStringLiteral("run_out")), DriverVehicleJobKind::runOut},
        {AppRoutes::officeDriverJobsFor(QStringLiteral("runOut")), std::nullopt},
        {AppRoutes::officeDriverJobs, std::nullopt},
    };
    for (const auto &[location, kind] : jobs) {
        const std::unique_ptr<QWidget> page = build(location);
        auto *list = qobject_cast<OfficeDriverJobsScreen *>(page.get());
        ASSERT_NE(list, nullptr) << location.toStdString();
        EXPECT_EQ(list->kind(), kind) << location.toStdString();
    }
}

TEST(OfficeRoutes, ParametersAndTheQueryAreReadFromTheLocation)
{
    // The query is split off before matching, so the pattern is the plain jobs route and the kind
    // is read separately.
    const auto job = OfficeRoutes::match(QStringLiteral("/office/driver-jobs?kind=run_out"));
    ASSERT_TRUE(job.has_value());
    EXPECT_EQ(job->route->pattern, AppRoutes::officeDriverJobs);
    EXPECT_EQ(job->query.value(QStringLiteral("kind")), QStringLiteral("run_out"));

    // The "%201" at the end is an encoded space followed by a 1, so the parameter has to arrive
    // decoded as "u 1".
    const auto note = OfficeRoutes::match(QStringLiteral("/office/driver-notes/driver/u%201"));
    ASSERT_TRUE(note.has_value());
    EXPECT_EQ(note->parameters.value(QStringLiteral("driverId")), QStringLiteral("u 1"));
    EXPECT_EQ(note->route->title, QStringLiteral("Driver notes timeline"));

    // An unknown location gives no match at all, rather than a fallback page.
    EXPECT_FALSE(OfficeRoutes::match(QStringLiteral("/office/nowhere")).has_value());
}

// The names the office pages go by, as they stood before the pages moved into their areas'
// tables: a page given a new home or a new builder keeps its name.
TEST(OfficeRoutes, EveryPageKeepsItsTitle)
{
    const QList<OfficeRoute> &routes = OfficeRoutes::routes();
    for (const OfficePageCase &c : kOfficePages) {
        SCOPED_TRACE(c.pattern);
        // Looked up by pattern and not by position, so the order of the routes may change freely.
        const auto found = std::find_if(routes.cbegin(), routes.cend(), [&](const OfficeRoute &r) {
            return r.pattern == QLatin1String(c.pattern);
        });
        ASSERT_NE(found, routes.cend());
        EXPECT_EQ(found->title, QString::fromUtf8(c.title));
        // The title is asked for in two ways, from the entry itself and through the lookup, and
        // both must agree with the table.
        EXPECT_EQ(OfficeRoutes::titleFor(found->pattern), QString::fromUtf8(c.title));
    }
}

// A page listed without a title or a builder would open as nothing: every entry has both.
TEST(OfficeRoutes, EveryPageHasATitleAndABuilder)
{
    for (const OfficeRoute &route : OfficeRoutes::routes()) {
        SCOPED_TRACE(route.pattern.toStdString());
        EXPECT_FALSE(route.title.isEmpty());
        EXPECT_NE(route.factory, nullptr);
    }
    // An unknown location has an empty title and not an error, which is why an empty title on a
    // real entry would go unnoticed without this test.
    EXPECT_EQ(OfficeRoutes::titleFor(QStringLiteral("/office/nowhere")), QString());
}

// Two patterns that could both take one location would leave the page to the order of the
// tables; every location belongs to one page.
TEST(OfficeRoutes, NoTwoPagesAnswerTheSameLocation)
{
    // Tells whether one location could fit both patterns. "/office/driver/:driverId" and
    // "/office/drivers/list" have three segments each, but "driver" and "drivers" are both fixed
    // and differ, so they do not overlap. A "/office/driver/list" would, because the parameter
    // could take the value "list".
    const auto overlap = [](const QString &a, const QString &b) {
        const QStringList left = a.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        const QStringList right = b.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // A parameter stands for exactly one segment, so patterns of different lengths cannot
        // share a location.
        if (left.size() != right.size())
            return false;
        for (qsizetype i = 0; i < left.size(); ++i) {
            // One pair of differing fixed segments is enough to keep the patterns apart. If either
            // side is a parameter, it could take the other's value.
            if (left.at(i) != right.at(i) && !left.at(i).startsWith(QLatin1Char(':'))
                && !right.at(i).startsWith(QLatin1Char(':')))
                return false;
        }
        return true;
    };
    const QList<OfficeRoute> &routes = OfficeRoutes::routes();
    QStringList shared;
    for (qsizetype i = 0; i < routes.size(); ++i) {
        // Starting after i compares each pair once and never a pattern with itself.
        for (qsizetype j = i + 1; j < routes.size(); ++j) {
            if (overlap(routes.at(i).pattern, routes.at(j).pattern))
                shared.append(routes.at(i).pattern + QStringLiteral(" and ")
                              + routes.at(j).pattern);
        }
    }
    // Compared as one text and not as a count, so a failure lists every clashing pair at once.
    EXPECT_EQ(shared.join(QLatin1Char('\n')).toStdString(), "");
}

} // namespace

#include "app/ui/office_shell_route.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"

namespace office_app_shell_test {

namespace {

// A phone's window grown into the desktop frame keeps the band only under the page it carried
// over: the next page the router opens lies on the workspace, edges included.
TEST(OfficeShellRoute, AfterGrowingIntoTheDesktopFrameTheNextPageLiesOnTheWorkspace)
{
    struct PlatformReset
    {
        ~PlatformReset() { setBuildTargetPlatformForTests(std::nullopt); }
    } reset;
    // Comes before the router and the view, so the shell they create is already the phone's.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    // Declared before the view that refers to it, and so destroyed after it.
    platform::Router router({OfficeShellRoute::node()});
    platform::ui::RouterView view(router);
    view.resize(412, 1400);
    router.go(QStringLiteral("/office/more"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    auto *shell = view.findChild<OfficeAppShell *>();
    ASSERT_NE(shell, nullptr);
    // Samples the host near its top left and bottom right corners and returns the two colour names
    // with a space between. Both ends are needed because a ground that stops short of an edge
    // would show at only one of them.
    const auto groundAtTheEdges = [&] {
        testsupport::drainEvents();
        auto *host = shell->findChild<QWidget *>(QStringLiteral("officeContentHost"));
        const QImage shot = host != nullptr ? host->grab().toImage() : QImage();
        QStringList colours;
        for (const QPoint at : {QPoint(2, 2), QPoint(shot.width() - 3, shot.height() - 3)})
            colours.append(shot.pixelColor(at).name());
        return colours.join(QLatin1Char(' ')).toStdString();
    };
    const QString band = QColor(OfficePalette::lightBrandBlue).name();
    const QString workspace = QColor(OfficePalette::workspace).name();
    EXPECT_EQ(groundAtTheEdges(), (band + u' ' + band).toStdString());

    // Passes 900, so the shell moves into the desktop frame with the page it already has.
    view.resize(1200, 1400);
    testsupport::drainEvents();
    ASSERT_TRUE(shell->isDesktopChrome());
    // The page carried over keeps the ground it was drawn for.
    EXPECT_EQ(groundAtTheEdges(), (band + u' ' + band).toStdString());
    QAbstractButton *checks = nullptr;
    for (QAbstractButton *button :
         shell->findChildren<QAbstractButton *>(QStringLiteral("officeDestinationButton"))) {
        // Takes the button that can be seen, as a destination button that is not on display could
        // not be clicked.
        if (button->isVisible() && button->text().contains(QStringLiteral("Checks")))
            checks = button;
    }
    ASSERT_NE(checks, nullptr);
    QTest::mouseClick(checks, Qt::LeftButton);
    // The router is asked for its location and not the shell, so the click has to have travelled
    // all the way through navigation.
    ASSERT_TRUE(
        pumpUntil([&] { return router.currentLocation() == QStringLiteral("/office/checks"); }));
    // The new page was made in the desktop frame, so the band that the carried-over page kept must
    // be gone from both corners.
    EXPECT_EQ(groundAtTheEdges(), (workspace + u' ' + workspace).toStdString());
    // The handler is global and outlives the router of this test, so it is cleared before the
    // router goes out of scope.
    OfficeNavigation::setGoHandler({});
}

TEST(OfficeShellRoute, OfficePagesOpenInsideOneShellThatFollowsTheLocation)
{
    platform::Router router({OfficeShellRoute::node()});
    platform::ui::RouterView view(router);
    view.resize(1200, 800);
    // The view is shown with the location already set, so the shell's first label must come from
    // that location and not from a default.
    router.go(QStringLiteral("/office/checks/fuel"));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto *shell = view.findChild<OfficeAppShell *>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->sectionLabel(), QStringLiteral("Fuel checks"));

    QTest::mouseClick(shell->findChild<QToolButton *>(QStringLiteral("checksBackButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return router.currentLocation() == QStringLiteral("/office/checks"); }));
    // The same shell object after the move, so the router changed the page inside it and did not
    // build another one.
    EXPECT_EQ(view.findChild<OfficeAppShell *>(), shell);
    // Awaited separately, because the router can already report the new location before the
    // shell's header has followed.
    EXPECT_TRUE(pumpUntil([&] { return shell->sectionLabel() == QStringLiteral("Checks"); }));
    OfficeNavigation::setGoHandler({});
}

} // namespace

} // namespace office_app_shell_test
