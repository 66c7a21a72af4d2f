/*
 * Drives the driver readings screens through a router and router view against the backend
 * fixture's tables. The first test goes from a vehicle card in the chooser to the form, enters
 * fuel, AdBlue and mileage, saves, and then reads the snack bar and the stored walkaround_checks
 * rows. The second opens the form directly with the companies table empty and checks that the
 * failure is reported once while the form stays in its unknown state. The screens are looked up
 * afresh from the view's current page, because navigation changes which page that is.
 */
#include "screens/driver/walkaround/driver_readings_screens.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/crash_reporting.h"
#include "app/ui/app_router.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/recording_crash_reporter.h"
#include "widgets/fluid_level_bar_selector.h"

namespace driver_readings_screens_test {

namespace {

using testsupport::pumpUntil;

class DriverReadingsTest : public checkstest::ChecksBackendFixture
{
protected:
    // Returns once the chooser has loaded. A failed ASSERT in here leaves only this function, so
    // the test body carries on after it.
    void open()
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 1000);
        router->go(AppRoutes::driverPortReadings);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_TRUE(pumpUntil([&] { return chooser() != nullptr && !chooser()->isLoading(); }));
    }

    DriverPortReadingsScreen *chooser() const
    {
        return view->currentPage() ? qobject_cast<DriverPortReadingsScreen *>(view->currentPage())
                                   : nullptr;
    }
    // Finds the form as the current page itself or nested below it, and gives null while another
    // page is showing, so it can be polled during navigation.
    DriverRecordReadingsScreen *form() const
    {
        QWidget *page = view->currentPage();
        if (!page)
            return nullptr;
        if (auto *direct = qobject_cast<DriverRecordReadingsScreen *>(page))
            return direct;
        return page->findChild<DriverRecordReadingsScreen *>();
    }

    void touch(FluidLevelBarSelector *selector, double share)
    {
        QWidget *bar = selector->bar();
        // Maps a share from 0 to 1 onto the bar, leaving 14 pixels at each end. On a bar 388
        // pixels wide, 0.5 gives 14 + 0.5 * 360 = 194, the middle, and 0.0 gives 14.
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          QPoint(int(14 + share * (bar->width() - 28)), bar->height() / 2));
    }

    QString message() const
    {
        auto *label = form()->findChild<QLabel *>(QStringLiteral("fuelMessageLabel"));
        return label && !label->isHidden() ? label->text() : QString();
    }

    // Declared before the view so that it is destroyed after it, since members go in reverse order
    // and the view is built on this router.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(DriverReadingsTest, SavedReadingsAreAReadingsOnlyCheckAndTheChooserSaysSo)
{
    open();
    EXPECT_EQ(chooser()->headline(), QStringLiteral("2 vehicles"));
    QPushButton *card = nullptr;
    for (QPushButton *button :
         chooser()->findChildren<QPushButton *>(QStringLiteral("fuelVehicleCardButton")))
        if (button->property("registration") == QStringLiteral("AB12 CDE"))
            card = button;
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->text().contains(QStringLiteral("Fuel not recorded")));
    QTest::mouseClick(card, Qt::LeftButton);
    // The null check comes first because the chooser may still be the current page while the tap
    // is handled.
    ASSERT_TRUE(pumpUntil([&] {
        return form() != nullptr
            && form()->enabledState() == DriverRecordReadingsScreen::Enabled::on
            && form()->vehicleLoaded();
    }));
    EXPECT_EQ(message(), QStringLiteral("Complete all readings before saving (3 remaining)."));
    auto *save = form()->findChild<QAbstractButton *>(QStringLiteral("saveReadingsButton"));
    struct Case
    {
        const char *mileage;
        bool saves;
    };
    touch(form()->findChild<FuelLevelBarSelector *>(QStringLiteral("fuelLevelSelector")), 0.5);
    // A touch at the far left still counts as a reading: without it the last mileage case could
    // not enable the save.
    touch(form()->findChild<AdBlueLevelBarSelector *>(QStringLiteral("adBlueLevelSelector")), 0.0);
    // Zero, a second decimal place and a thousands comma each keep the save disabled. The accepted
    // value comes last so that the field still holds it when the save is clicked after the loop.
    const Case cases[] = {{"0", false}, {"84210.35", false}, {"84,210", false}, {"84210.3", true}};
    auto *mileage = form()->findChild<QLineEdit *>(QStringLiteral("mileageEdit"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mileage);
        mileage->clear();
        QTest::keyClicks(mileage, QString::fromLatin1(c.mileage));
        EXPECT_EQ(save->isEnabled(), c.saves);
        EXPECT_EQ(message().isEmpty(), c.saves);
    }
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        auto *bar = view->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
        return bar != nullptr && chooser() != nullptr && !chooser()->isLoading();
    }));
    EXPECT_EQ(view->window()
                  ->findChild<QFrame *>(QStringLiteral("snackBar"))
                  ->findChild<QLabel *>()
                  ->text(),
              QStringLiteral("AB12 CDE readings saved."));
    bool stored = false;
    // One row that meets all three conditions is enough, and |= keeps that match when later rows
    // differ. The 0.5 touch is expected to be stored as half.
    for (const Json &row : backend().rows(QStringLiteral("walkaround_checks")))
        stored |= platform::json::stringAt(row, "template_key") == "operational_readings"
            && platform::json::stringAt(row, "vehicle_id") == checkstest::kVan
            && platform::json::stringAt(row, "fuel_level") == "half";
    EXPECT_TRUE(stored);
}

TEST_F(DriverReadingsTest, ACompanyThatCannotBeReadLeavesTheFormLoadingAndIsReported)
{
    auto reporter = std::make_shared<testsupport::RecordingCrashReporter>();
    CrashReporting::install(reporter);
    int escaped = 0;
    // Counts failures that reach the detached handler; the failed load must be reported without
    // getting this far. The handler captures a local by reference, so it is replaced before the
    // test returns.
    platform::setDetachedFailureHandler([&](std::exception_ptr, const QString &) { ++escaped; });
    backend().clearTable(QStringLiteral("companies"));
    router = std::make_unique<platform::Router>(appRouteTable());
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(420, 1000);
    router->go(AppRoutes::recordReadingsFor(checkstest::kVan, QStringLiteral("AB12 CDE")));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    ASSERT_NE(form(), nullptr);
    // The report signals that the load has failed. Events are then drained so that a late snack
    // bar or state change would show up in the checks below.
    ASSERT_TRUE(pumpUntil([&] { return !reporter->contexts.isEmpty(); }));
    testsupport::drainEvents();
    EXPECT_EQ(form()->enabledState(), DriverRecordReadingsScreen::Enabled::unknown)
        << "still loading";
    EXPECT_EQ(view->window()->findChild<QFrame *>(QStringLiteral("snackBar")), nullptr);
    EXPECT_EQ(escaped, 0);
    EXPECT_EQ(reporter->contexts, QStringList{QStringLiteral("driver readings")});
    platform::setDetachedFailureHandler({});
    CrashReporting::resetForTests();
}

} // namespace

} // namespace driver_readings_screens_test
