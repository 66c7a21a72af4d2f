/*
 * Checks the walkaround completion screen from the outside: a route string goes in, and label
 * texts, the router's location and the widget tree are read back. The fixture builds a real router
 * over the app's route table with a view on top, so each test covers route parsing and page
 * building along with the screen itself. One test passes a full set of arguments, one leaves
 * through the home button with earlier pages stacked, and one relies on defaults. Clock and
 * preferences are process-wide, so they are set before a page opens, and the clock is reset
 * afterwards.
 */
#include "screens/driver/walkaround/check_complete_screen.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/ui/app_router.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/storage/preferences_store.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/driver/home/driver_home_screen.h"
#include "support/manual_time.h"
#include "widgets/driver_home_views.h"

namespace check_complete_screen_test {

namespace {

class CheckCompleteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Pinning the zone keeps the expected date texts independent of the machine running the
        // tests.
        platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
        platform::PlatformServices::setPreferences(
            std::make_shared<platform::InMemoryPreferencesStore>());
    }
    void TearDown() override
    {
        // The view is built on a reference to the router, so it has to go first.
        view.reset();
        router.reset();
        platform::Clock::reset();
    }

    // Called once per test, after any clock setup, because the page is created from the location
    // given here.
    void open(const QString &location)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 900);
        router->go(location);
        view->show();
    }

    QString textOf(const char *name) const
    {
        auto *label = view->findChild<QLabel *>(QString::fromLatin1(name));
        // The marker tells a label that was never created from one that exists with empty text.
        return label ? label->text() : QStringLiteral("<absent>");
    }

    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(CheckCompleteTest, TheRouteOfASubmittedCheckIsSummedUpAndHomeReplacesThePage)
{
    AppRoutes::CheckCompleteArgs args;
    args.registration = QStringLiteral("AB12 CDE");
    args.mileage = QStringLiteral("48210");
    args.status = QStringLiteral("Defect Reported");
    args.submittedAt = *platform::DateTime::parseIso8601("2026-03-05T09:30:00Z");
    args.startedAt = *platform::DateTime::parseIso8601("2026-03-05T09:12:00Z");
    // 18 * 60 is 1080 seconds, matching the gap from 09:12 to 09:30 and shown as "18 min".
    args.durationSeconds = 18 * 60;
    args.okCount = 12;
    args.defectCount = 1;
    args.hasGeneralDefectNotes = true;
    open(AppRoutes::checkCompleteFor(args));
    ASSERT_NE(view->findChild<CheckCompleteScreen *>(), nullptr);
    EXPECT_EQ(textOf("registrationPlateLabel"), QStringLiteral("AB12 CDE"));
    EXPECT_EQ(textOf("resultStatusLabel"), QStringLiteral("Defect Reported"));
    // The warning counts the general notes as one more defect, 1 + 1 = 2, while the defects row
    // below stays at the 1 item passed in.
    EXPECT_EQ(textOf("summaryWarningLabel"),
              QStringLiteral("2 defects reported. The office will review."));
    EXPECT_EQ(textOf("odometerValueLabel"), QStringLiteral("48210"));
    EXPECT_EQ(textOf("satisfactoryValueLabel"), QStringLiteral("12 checks"));
    EXPECT_EQ(textOf("defectsValueLabel"), QStringLiteral("1 item"));
    // London is on GMT in March, so the UTC times appear unchanged.
    EXPECT_EQ(textOf("startedValueLabel"), QStringLiteral("05/03/2026 09:12"));
    EXPECT_EQ(textOf("finishedValueLabel"), QStringLiteral("05/03/2026 09:30"));
    EXPECT_EQ(textOf("durationValueLabel"), QStringLiteral("18 min"));

    auto *home = view->findChild<DriverPremiumCtaButton *>(QStringLiteral("backToHomeButton"));
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(home, Qt::LeftButton, {}, home->rect().center());
    EXPECT_EQ(router->currentLocation(), AppRoutes::driver);
}

TEST_F(CheckCompleteTest, BackToHomeLeavesOneHomeAndNothingOfTheWalkaroundBehind)
{
    // The walkaround began from the home, whose page stays under the check's.
    open(AppRoutes::driver);
    // Pushing, unlike the go in open(), is meant to leave the earlier pages underneath, which
    // gives the button something to clear.
    router->push(AppRoutes::driverSelectVehicle);
    router->push(AppRoutes::driverCheckComplete + QStringLiteral("?registration=AB12+CDE"));
    auto *home = view->findChild<DriverPremiumCtaButton *>(QStringLiteral("backToHomeButton"));
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(home, Qt::LeftButton);
    // Widgets released through deleteLater stay in the tree until events run, so the counts are
    // taken only after draining.
    testsupport::drainEvents();
    EXPECT_EQ(router->stack().size(), 1);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driver);
    EXPECT_EQ(view->findChildren<DriverHomeScreen *>().size(), 1)
        << "a hidden home would go on polling beside the new one";
}

TEST_F(CheckCompleteTest, ABareRouteIsAPassFinishedNowWithoutAWarning)
{
    // With no submission time in the route, the finish time comes from the clock, so it must be
    // fixed before the page opens.
    platform::Clock::setFixedNow(*platform::DateTime::parseIso8601("2026-07-01T06:45:00Z"));
    open(AppRoutes::driverCheckComplete + QStringLiteral("?registration=XY99+ZZZ"));
    EXPECT_EQ(textOf("resultStatusLabel"), QStringLiteral("Pass"));
    EXPECT_EQ(textOf("summaryWarningLabel"), QStringLiteral("<absent>"));
    EXPECT_EQ(textOf("odometerValueLabel"), QStringLiteral("<absent>"));
    // British Summer Time adds an hour in July: 06:45 UTC reads 07:45.
    EXPECT_EQ(textOf("finishedValueLabel"), QStringLiteral("01/07/2026 07:45"));
    EXPECT_EQ(textOf("durationValueLabel"), QStringLiteral("Under 1 minute"));
}

} // namespace

} // namespace check_complete_screen_test
