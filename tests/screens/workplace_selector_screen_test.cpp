/*
 * Exercises the page that lets a signed-in account choose which of its workplaces to open. Some
 * tests build the page directly from hand-made memberships and a bare router, which is enough to
 * check layout, refusal and messages. The others seed a backend, start the whole app and sign in,
 * then follow the location from the selector to the office home or back to the sign-in page.
 * Because pages and the session change asynchronously, each step waits on a polled condition
 * before the next one reads a widget. The seeding has to come before the sign-in, since the
 * membership list arrives with the session.
 */
#include "screens/auth/workplace_selector_screen.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "account/backend_auth_service.h"
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "app_flow_fixture.h"
#include "platform/routing/router.h"
#include "screens/office/maintenance/office_maintenance_providers_screen.h"
#include "screens/office/settings/office_settings_screen.h"
#include "screens/office/settings/office_settings_views.h"
#include "support/office_shell_host.h"

namespace {

using testsupport::pumpUntil;

// Builds a membership without a backend. The company id is derived from the membership id, so "a"
// gives "company-a", and active defaults to true so that a test has to ask for an inactive one.
CompanyMembership selectorMembership(const QString &id, const QString &name, UserRole role,
                                     bool officeAccess, bool active = true)
{
    CompanyMembership membership;
    membership.id = id;
    membership.companyId = QStringLiteral("company-") + id;
    membership.companyName = name;
    membership.role = role;
    membership.officeAccess = officeAccess;
    membership.isActive = active;
    return membership;
}

// The text of the transient message showing in the window, empty when none is.
QString snackBarText(QWidget *window)
{
    // Only direct children count, so a bar is found only when it is parented to the very widget
    // passed in, not to something nested inside it.
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return {};
    // With several bars present the last child in order is read. A bar must hold at least one
    // label, as the lookup result is dereferenced unchecked.
    return bars.last()->findChild<QLabel *>()->text();
}

// Adds the two ways of reaching the selector to the app fixture. Tests that build the page by hand
// use neither helper and never call startApp.
class WorkplaceSelectorScreenTest : public testsupport::AppFlowFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first, and the device mode is stored before any test calls
        // startApp.
        AppFlowFixture::SetUp();
        setStoredDeviceMode(QStringLiteral("personal"));
    }

    // Signs in as the auth user stream does on a restore: the session gets the account's whole
    // membership list (the sign-in page's own sign-in keeps the one workplace it signed into).
    void signInBehindThePage()
    {
        // Calls the auth service directly, so no form is filled in. The app must already be
        // running, because it is the app's reaction to the sign-in that moves the location to
        // "/workplace".
        const std::unique_ptr<BackendAuthService> auth = AuthServiceFactory::create();
        testsupport::awaitTask(auth->signInWithEmailAndPassword(officeEmail, password));
        // Waits for both the location and the page object, but not for visibility; callers that go
        // on to click have to wait for that themselves.
        ASSERT_TRUE(pumpUntil([&] {
            return location() == QStringLiteral("/workplace")
                && page<WorkplaceSelectorScreen>() != nullptr;
        })) << location().toStdString();
    }

    // An office user of the fixture's workplace and of two more, signed in at "/workplace".
    void signInWithThreeWorkplaces()
    {
        // The member belongs to the fixture's own workplace, and the loop adds one membership in
        // each of two new companies, which makes three.
        const QString userId = createMember(officeEmail, QStringLiteral("office"));
        for (const char *name : {"Quayside Logistics", "Moorland Coaches"}) {
            // The seeded row comes back with its generated id, which the membership row below
            // needs as its company_id.
            const QString other = platform::json::stringAt(
                seed(QStringLiteral("companies"), Json{{"name", name}}).front(), "id");
            seed(QStringLiteral("company_memberships"),
                 Json{{"company_id", other}, {"user_id", userId}, {"role", "office"}});
        }
        startApp();
        ASSERT_EQ(location(), QStringLiteral("/login"));
        signInBehindThePage();
        ASSERT_TRUE(pumpUntil([&] { return page<WorkplaceSelectorScreen>()->isVisible(); }));
    }
};

// Checks the column count and also the real tile positions, so a count that the layout does not
// follow would still fail.
TEST_F(WorkplaceSelectorScreenTest, ThreeWorkplacesTakeTwoColumnsWhenWideAndOneWhenNarrow)
{
    platform::Router router({});
    WorkplaceSelectorScreen screen(
        router,
        {selectorMembership("a", "Harbour Freight", UserRole::office, true),
         selectorMembership("b", "Quayside Logistics", UserRole::office, true),
         selectorMembership("c", "Moorland Coaches", UserRole::office, true)});
    const struct
    {
        int width;
        int columns;
    } cases[] = {{1000, 2}, {500, 1}};
    screen.show();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        screen.resize(c.width, 700);
        // A resize of a shown window can take effect late, so the width is awaited first and the
        // pending layout work is then run before any geometry is read.
        ASSERT_TRUE(pumpUntil([&] { return screen.width() == c.width; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(screen.columnCount(), c.columns);
        const QList<WorkplaceTile *> tiles = screen.tiles();
        ASSERT_EQ(tiles.size(), 3);
        if (c.columns == 2) {
            // The first two share a row, each half the width less half the gap.
            EXPECT_EQ(tiles[0]->y(), tiles[1]->y());
            EXPECT_GT(tiles[1]->x(), tiles[0]->x() + tiles[0]->width());
            EXPECT_EQ(tiles[0]->width(), tiles[1]->width());
            // The right edge of the first tile plus the gap has to be exactly where the second one
            // starts.
            EXPECT_EQ(tiles[1]->x() - (tiles[0]->x() + tiles[0]->width()),
                      WorkplaceSelectorScreen::tileSpacing);
            // Three tiles in two columns leave the third alone on the second row, hence lower than
            // the first.
            EXPECT_GT(tiles[2]->y(), tiles[0]->y());
        } else {
            for (WorkplaceTile *tile : tiles)
                EXPECT_EQ(tile->x(), tiles[0]->x());
            EXPECT_GT(tiles[1]->y(), tiles[0]->y());
        }
    }

    // The same 1000 pixels that give three workplaces two columns give a lone workplace just one,
    // so the count depends on the number of tiles as well as the width.
    WorkplaceSelectorScreen single(
        router, {selectorMembership("a", "Harbour Freight", UserRole::office, true)});
    single.resize(1000, 700);
    single.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(single.columnCount(), 1);
}

// A driver membership without office access is turned down by the tile itself: it is not
// selectable, its subtitle gives the reason, and input on it changes neither the location nor the
// session.
TEST_F(WorkplaceSelectorScreenTest, ARefusedTileIsGreyedAndDoesNothing)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "driver memberships are refused on the desktop build only";
    platform::Router router({});
    const QString before = router.currentLocation();
    WorkplaceSelectorScreen screen(
        router, {selectorMembership("a", "Harbour Freight", UserRole::driver, false)});
    screen.resize(900, 600);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    WorkplaceTile *tile = screen.tiles().front();
    EXPECT_FALSE(tile->isSelectable());
    EXPECT_EQ(tile->findChild<QLabel *>(QStringLiteral("workplaceSubtitleLabel"))->text(),
              QStringLiteral("Driver — Driver accounts are only supported on iPhone and Android "
                             "devices."));

    // Mouse and keyboard are both tried, since a tile that ignored only clicks could still be
    // opened with Return.
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    QTest::keyClick(tile, Qt::Key_Return);
    // Lets any queued reaction run before the checks that nothing happened; without it they could
    // pass merely by being early.
    QCoreApplication::processEvents();
    EXPECT_EQ(router.currentLocation(), before);
    EXPECT_TRUE(snackBarText(&screen).isEmpty());
    EXPECT_NE(AppSession::instance().authState(), SessionAuthState::signedIn);
}

// Here the refusal comes later than in the greyed case. The membership is inactive, yet its tile
// stays selectable, so the click goes through and the session's answer appears as a message on the
// page.
TEST_F(WorkplaceSelectorScreenTest, ASelectionTheSessionRefusesShowsItsSentenceAndThePageStays)
{
    platform::Router router({});
    const QString before = router.currentLocation();
    // The final false makes the membership inactive; role and office access are both in order, so
    // inactivity is the only ground for refusal.
    WorkplaceSelectorScreen screen(
        router, {selectorMembership("a", "Harbour Freight", UserRole::office, true, false)});
    screen.resize(900, 600);
    screen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen));
    WorkplaceTile *tile = screen.tiles().front();
    ASSERT_TRUE(tile->isSelectable());

    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(pumpUntil([&] {
        return snackBarText(&screen) == QStringLiteral("That workplace membership is inactive.");
    }));
    EXPECT_EQ(router.currentLocation(), before);
}

TEST_F(WorkplaceSelectorScreenTest, PickingAWorkplaceOpensItsHome)
{
    signInWithThreeWorkplaces();
    auto *screen = page<WorkplaceSelectorScreen>();
    ASSERT_EQ(screen->tiles().size(), 3);
    // Found by company name, so the test does not depend on the order in which the tiles are
    // listed.
    WorkplaceTile *quayside = nullptr;
    for (WorkplaceTile *tile : screen->tiles()) {
        if (tile->membership().companyName == QStringLiteral("Quayside Logistics"))
            quayside = tile;
    }
    ASSERT_NE(quayside, nullptr);
    click(quayside);
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));
    // All three memberships are office ones, so the location alone would not tell which was
    // opened; the session's active membership does.
    EXPECT_EQ(AppSession::instance().activeMembership()->companyName,
              QStringLiteral("Quayside Logistics"));
}

TEST_F(WorkplaceSelectorScreenTest, BothSignOutControlsLandOnTheSignInPage)
{
    QStringList controls{QStringLiteral("workplaceSignOutButton")};
    if (buildTargetPlatform() == TargetPlatform::desktop)
        controls.append(QStringLiteral("workplace_back_button"));
    // Seeding and starting the app happen on the first pass only. A later pass finds the app
    // running and signed out, so it just signs in again with the same three memberships.
    bool started = false;
    for (const QString &control : std::as_const(controls)) {
        SCOPED_TRACE(control.toStdString());
        if (!started) {
            signInWithThreeWorkplaces();
            started = true;
        } else {
            signInBehindThePage();
        }
        ASSERT_TRUE(pumpUntil([&] { return page<WorkplaceSelectorScreen>()->isVisible(); }));
        click(find<QPushButton>(control));
        ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/login"); }));
        EXPECT_EQ(AppSession::instance().authState(), SessionAuthState::signedOut);
        // The location can change before the page is ready. The button is looked up afresh on each
        // poll, and the next pass starts only once the sign-in page is really showing.
        ASSERT_TRUE(pumpUntil([&] {
            return find<QPushButton>(QStringLiteral("login_primary_button")) != nullptr
                && find<QPushButton>(QStringLiteral("login_primary_button"))->isVisible();
        }));
    }
}

// One provider is seeded for the fixture's workplace and none for the other. The provider must
// show after choosing the first and be gone after switching, which proves that the page follows
// the active workplace.
TEST_F(WorkplaceSelectorScreenTest, AfterASwitchAPageShowsOnlyTheChosenWorkplacesRecords)
{
    const QString userId = createMember(officeEmail, QStringLiteral("office"));
    const QString other = platform::json::stringAt(
        seed(QStringLiteral("companies"), Json{{"name", "Quayside Logistics"}}).front(), "id");
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", other}, {"user_id", userId}, {"role", "office"}});
    seed(QStringLiteral("external_repair_providers"),
         Json{{"company_id", company}, {"company_name", "Harbour Tyres"}, {"created_by", userId}});
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    signInBehindThePage();

    // An ASSERT inside a lambda leaves only that lambda, so the calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto choose = [&](const QString &name) {
        ASSERT_TRUE(pumpUntil([&] {
            return page<WorkplaceSelectorScreen>() != nullptr
                && page<WorkplaceSelectorScreen>()->isVisible();
        }));
        WorkplaceTile *chosen = nullptr;
        for (WorkplaceTile *tile : page<WorkplaceSelectorScreen>()->tiles()) {
            if (tile->membership().companyName == name)
                chosen = tile;
        }
        ASSERT_NE(chosen, nullptr) << name.toStdString();
        click(chosen);
        ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));
    };
    // The providers page as it shows once loaded: the texts of its labels.
    const auto providersShown = [&](QStringList &texts) {
        // The texts are handed back through a parameter because ASSERT macros need a function that
        // returns void.
        app->router().go(AppRoutes::officeMaintenanceProviders);
        // Waiting for loading to end matters most for the second workplace: labels read too early
        // would lack the provider whatever the page later showed.
        ASSERT_TRUE(pumpUntil([&] {
            auto *providers = page<OfficeMaintenanceProvidersScreen>();
            return providers != nullptr && providers->isVisible() && !providers->isLoading();
        }));
        for (const QLabel *label : currentPage()->findChildren<QLabel *>())
            texts.append(label->text());
    };

    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Harbour Freight")));
    QStringList inHarbour;
    ASSERT_NO_FATAL_FAILURE(providersShown(inHarbour));
    EXPECT_TRUE(inHarbour.contains(QStringLiteral("Harbour Tyres")));

    app->router().go(QStringLiteral("/office"));
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));
    auto *switchWorkplace
        = app->findChild<QAbstractButton *>(QStringLiteral("switchWorkplaceButton"));
    // The lookup is repeated inside the poll, so the click uses the button found last, once it is
    // visible.
    ASSERT_TRUE(pumpUntil([&] {
        switchWorkplace
            = app->findChild<QAbstractButton *>(QStringLiteral("switchWorkplaceButton"));
        return switchWorkplace != nullptr && switchWorkplace->isVisible();
    }));
    click(switchWorkplace);
    ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("Quayside Logistics")));
    QStringList inQuayside;
    ASSERT_NO_FATAL_FAILURE(providersShown(inQuayside));
    EXPECT_FALSE(inQuayside.contains(QStringLiteral("Harbour Tyres")));
    // The empty state shows that the page finished with no records, which is stronger than one
    // missing label text.
    EXPECT_NE(currentPage()->findChild<QWidget *>(QStringLiteral("providersEmptyState")), nullptr);
}

// Signs in through the form itself, then checks that names and not ids appear on the tiles, and
// that the settings page names the workplace chosen.
TEST_F(WorkplaceSelectorScreenTest, ASignInOnThePageNamesTheWorkplacesHereAndTheChosenOneInSettings)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the office signs in on the desktop build";
    const QString userId = createMember(officeEmail, QStringLiteral("office"));
    const QString other = platform::json::stringAt(
        seed(QStringLiteral("companies"), Json{{"name", "Quayside Logistics"}}).front(), "id");
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", other}, {"user_id", userId}, {"role", "office"}});
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    type(QStringLiteral("login_identifier_field"), officeEmail);
    type(QStringLiteral("loginPasswordField"), password);
    click(find<QPushButton>(QStringLiteral("login_primary_button")));
    // Two workplaces to choose from: each tile names its workplace.
    ASSERT_TRUE(pumpUntil([&] {
        return location() == QStringLiteral("/workplace")
            && page<WorkplaceSelectorScreen>() != nullptr
            && page<WorkplaceSelectorScreen>()->isVisible();
    })) << location().toStdString();
    QStringList titles;
    WorkplaceTile *harbour = nullptr;
    for (WorkplaceTile *tile : page<WorkplaceSelectorScreen>()->tiles()) {
        for (const QLabel *label : tile->findChildren<QLabel *>())
            titles.append(label->text());
        // Matched by company id, so finding the tile does not rely on the title being tested.
        if (tile->membership().companyId == company)
            harbour = tile;
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Harbour Freight")))
        << titles.join(" | ").toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Quayside Logistics")));
    // A raw company id must not appear in any label, as it would if a tile fell back to it for
    // want of a name.
    EXPECT_FALSE(titles.contains(company));
    EXPECT_FALSE(titles.contains(other));
    ASSERT_NE(harbour, nullptr);
    click(harbour);
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/office"); }));

    // The settings page as the shell shows it, without the desktop update card, which asks the
    // platform for the program's version.
    OfficeSettingsScreen::Options options;
    options.desktopApplication = false;
    // Built outside the app's own pages, so the subtitle checked below has to come from the choice
    // made through the tile. The options are moved from and must not be used afterwards.
    auto settings = std::make_unique<OfficeSettingsScreen>(std::move(options), nullptr);
    settings->resize(1200, 900);
    testsupport::standInOfficeShell(settings.get());
    settings->show();
    OfficeSettingsViews::SettingsLinkRow *switchLink = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        switchLink = settings->findChild<OfficeSettingsViews::SettingsLinkRow *>(
            QStringLiteral("switchWorkplaceLink"));
        return switchLink != nullptr && switchLink->isVisible();
    }));
    EXPECT_EQ(switchLink->subtitle(), QStringLiteral("Harbour Freight"));
}

} // namespace
