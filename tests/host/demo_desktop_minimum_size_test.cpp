#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app_bootstrap.h"
#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/crash_reporting.h"
#include "app/target_platform.h"
#include "app/ui/app_launcher.h"
#include "app/ui/office_routes.h"
#include "app/ui/plimsorra_app.h"
#include "backend/demo_mode.h"
#include "backend/supabase_config_service.h"
#include "host/demo_app_fixture.h"
#include "host/host_app.h"
#include "localbackend/demo_backend.h"
#include "main.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/device/device_mode_setup_screen.h"
#include "support/await_task.h"
#include "support/office_route_locations.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"

namespace demo_desktop_minimum_size_test {

using demo_app_fixture::demoApp;
using demo_app_fixture::demoLocation;
using demo_app_fixture::demoPage;
using demo_app_fixture::demoSavedRows;
using testsupport::pumpUntil;

// The desktop build on a fresh demo, its window at the smallest size it allows.
class DemoDesktopMinimumSizeTest : public demo_app_fixture::DemoAppFixture
{
protected:
    DemoDesktopMinimumSizeTest()
        : DemoAppFixture(TargetPlatform::desktop, platform::DateTime::utc(2026, 12, 16, 10, 0))
    { }
};

// What of the window cannot be seen at its size: cut on the right, or below without a way down,
// or a button squeezed below its label.
std::string desktopCuts(QWidget *window)
{
    std::string cuts;
    for (const std::string &found :
         {testsupport::cutOnTheRight(window, true), testsupport::cutAtTheBottom(window),
          testsupport::squeezedButtons(window)}) {
        if (!cuts.empty() && !found.empty())
            cuts += '\n';
        cuts += found;
    }
    return cuts;
}

// What of the window shows a form other than its wide one: a list as rows, parts stacked that
// stand side by side, a hub's tiles one to a row. Empty when every part is in its wide form.
std::string narrowForms(QWidget *window)
{
    QStringList found;
    for (const OfficeListPage *list : window->findChildren<OfficeListPage *>()) {
        if (list->isVisibleTo(window) && list->state() == OfficeListPage::State::list
            && list->form() != OfficeListPage::Form::wide)
            found.append(QStringLiteral("list ") + list->objectName() + QStringLiteral(" as rows"));
    }
    for (const OfficeSplit *split : window->findChildren<OfficeSplit *>()) {
        if (split->isVisibleTo(window) && !split->sideBySide())
            found.append(QStringLiteral("split ") + split->objectName()
                         + QStringLiteral(" stacked"));
    }
    for (const QWidget *grid : window->findChildren<QWidget *>(QStringLiteral("hubTileGrid"))) {
        if (!grid->isVisibleTo(window))
            continue;
        const QList<QWidget *> tiles = grid->findChildren<QWidget *>(QStringLiteral("hubGridTile"),
                                                                     Qt::FindDirectChildrenOnly);
        if (tiles.size() >= 2 && tiles.at(0)->y() != tiles.at(1)->y())
            found.append(QStringLiteral("hub tiles one to a row"));
    }
    return found.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DemoDesktopMinimumSizeTest, EveryOfficePageFitsOrScrollsInTheSmallestWindow)
{
    QSize smallest;
    QStringList shown;
    std::string signInCuts = "not reached";
    const int exitCode = host::runHost(
        [&](QMainWindow &window) {
            QTimer::singleShot(0, &window, [&] {
                const auto finish = qScopeGuard([&] { window.close(); });
                smallest = window.minimumSize();
                window.resize(smallest);
                ASSERT_TRUE(pumpUntil([] {
                    return qobject_cast<DeviceModeSetupScreen *>(demoPage()) != nullptr
                        || demoLocation() == AppRoutes::login;
                }));
                if (auto *setup = qobject_cast<DeviceModeSetupScreen *>(demoPage())) {
                    QTest::mouseClick(setup->findChild<QWidget *>("personalModeOption"),
                                      Qt::LeftButton);
                    QTest::mouseClick(setup->findChild<QPushButton *>("continueButton"),
                                      Qt::LeftButton);
                }
                ASSERT_TRUE(pumpUntil([] { return demoLocation() == AppRoutes::login; }));
                ASSERT_TRUE(testsupport::pumpUntilAtRest());
                signInCuts = desktopCuts(&window);
                testsupport::saveShotIfAsked(&window, QStringLiteral("desktop-min-login"));

                const std::optional<DemoSignInDetails> demo = DemoMode::signIn();
                ASSERT_TRUE(demo.has_value());
                QWidget *login = demoPage();
                QTest::keyClicks(login->findChild<QLineEdit *>("login_identifier_field"),
                                 demo->email);
                QTest::keyClicks(login->findChild<QLineEdit *>("loginPasswordField"),
                                 demo->password);
                QTest::mouseClick(login->findChild<QPushButton *>("login_primary_button"),
                                  Qt::LeftButton);
                // The demo's office user works in two workplaces: the first, as a user picks it.
                ASSERT_TRUE(pumpUntil(
                    [] {
                        return demoLocation() == AppRoutes::workplace
                            || demoLocation().startsWith(QStringLiteral("/office"));
                    },
                    std::chrono::seconds(20)))
                    << demoLocation().toStdString();
                if (demoLocation() == AppRoutes::workplace) {
                    QWidget *tile = nullptr;
                    ASSERT_TRUE(pumpUntil([&] {
                        return (tile = demoPage()->findChild<QWidget *>("workplaceTile"));
                    }));
                    QTest::mouseClick(tile, Qt::LeftButton);
                }
                ASSERT_TRUE(
                    pumpUntil([] { return demoLocation().startsWith(QStringLiteral("/office")); },
                              std::chrono::seconds(20)))
                    << demoLocation().toStdString();

                for (const OfficeRoute &route : OfficeRoutes::routes()) {
                    const QString location
                        = testsupport::officeRouteLocation(route.pattern, demoSavedRows);
                    SCOPED_TRACE(location.toStdString());
                    // A page may send the user on (a record the demo does not have); what it
                    // shows then is checked as well.
                    demoApp()->router().go(location);
                    EXPECT_TRUE(testsupport::pumpUntilAtRest(std::chrono::seconds(20)));
                    EXPECT_EQ(window.size(), smallest);
                    EXPECT_EQ(desktopCuts(&window), "");
                    // The wide form at every size: what does not fit is scrolled to.
                    EXPECT_EQ(narrowForms(&window), "");
                    shown.append(location);
                    QString shot = location.mid(1);
                    shot.replace(QLatin1Char('/'), QLatin1Char('-'));
                    testsupport::saveShotIfAsked(&window, QStringLiteral("desktop-min-") + shot);
                }
            });
            return plimsorra::runApplication(window);
        },
        true);

    EXPECT_EQ(exitCode, 0);
    // The narrow desktop width the pages are laid out for, and a laptop's height less its dock.
    EXPECT_EQ(smallest, QSize(800, 560));
    EXPECT_EQ(signInCuts, "");
    EXPECT_EQ(shown.size(), OfficeRoutes::routes().size());
}

} // namespace demo_desktop_minimum_size_test
