/*
 * Checks the host's shell around the application: the registration of platform services, the
 * geofence hook and the main window. The services live in the process-wide PlatformServices, so
 * the cases replace or clear what they set there. Window frames pass from one HostWindow to the
 * next through QSettings, which the fixture points at an empty temporary folder; a window has to
 * be closed before its successor opens for the frame to carry over.
 */
#include "host/host_app.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "host/host_services.h"
#include "host/host_window.h"
#include "platform/location/region_monitor.h"
#include "platform/registry/platform_services.h"
#include "platform/registry/shared_qobject.h"
#include "support/await_task.h"

using platform::PlatformServices;

namespace {

// Window state goes to a folder of the test's own.
class HostTest : public ::testing::Test
{
protected:
    // The path is changed first, so clear() empties the settings in the test's folder and not the
    // user's own. After it no saved frame is left to override the designed one.
    void SetUp() override
    {
        ASSERT_TRUE(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QSettings().clear();
    }

    QTemporaryDir m_settings;
};

} // namespace

// Writes one log from two sources: the observer adds a name for each registration, and the
// callback adds "library" when it is entered. Comparing the whole list at the end catches a
// missing, repeated, misplaced or late service at once.
TEST_F(HostTest, RegistersEveryServiceOnceInOrderBeforeTheLibraryRunsAndQuitsWhenClosed)
{
    QStringList log;
    PlatformServices::setRegistrationObserver([&](const QString &name) { log.append(name); });
    bool servicesAnswered = false;
    const int exitCode = host::runHost(
        [&](QMainWindow &window) {
            log.append(QStringLiteral("library"));
            servicesAnswered = PlatformServices::appLinks() && PlatformServices::connectivity()
                && PlatformServices::filePicker() && PlatformServices::fileSelector()
                && PlatformServices::secureStore() && PlatformServices::geolocation()
                && PlatformServices::packageInfo() && PlatformServices::pdfPrinter()
                && PlatformServices::shareSheet() && PlatformServices::preferences()
                && PlatformServices::urlLauncher();
            window.show();
            // Fires once exec() runs. Closing the window ends the loop with 0, which runHost
            // passes on as the exit code; if it did not, the next timer would make it 99.
            QTimer::singleShot(0, &window, &QWidget::close);
            // Still running after this means closing the window did not quit.
            QTimer::singleShot(5000, &window, [] { QCoreApplication::exit(99); });
            return QApplication::exec();
        },
        false);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(servicesAnswered);
    const QStringList order{
        QStringLiteral("app links"),    QStringLiteral("connectivity"),
        QStringLiteral("file picker"),  QStringLiteral("file selector"),
        QStringLiteral("secure store"), QStringLiteral("geolocation"),
        QStringLiteral("package info"), QStringLiteral("printing"),
        QStringLiteral("share sheet"),  QStringLiteral("preferences"),
        QStringLiteral("url launcher"),
    };
    EXPECT_EQ(host::platformServiceOrder(), order);
    EXPECT_EQ(log, order + QStringList{QStringLiteral("library")});
    PlatformServices::setRegistrationObserver({}); // it refers to this test's log
}

// Tells the two targets apart by whether the simulated monitor has a background handler. The
// desktop is tried first, because a handler installed by the phone call would still be there and
// hide what the desktop call did.
TEST_F(HostTest, OnlyThePhoneTargetHandsBackgroundCrossingsToTheGeofenceEntryPoint)
{
    PlatformServices::setRegistrationObserver({});
    const auto monitor = platform::makeSharedQObject<platform::SimulatedRegionMonitor>();
    PlatformServices::setRegionMonitor(monitor);

    host::installGeofenceBackgroundHook(TargetPlatform::desktop);
    EXPECT_FALSE(monitor->hasBackgroundHandler());
    host::installGeofenceBackgroundHook(TargetPlatform::phone);
    EXPECT_TRUE(monitor->hasBackgroundHandler());
}

// The inner block destroys the first window before the second is made, so 800 by 580 can reach it
// only through the settings.
TEST_F(HostTest, WindowOpensAtItsDesignedFrameThenAtTheFrameItClosedWith)
{
    // The desktop's window, in either build (the phone's has a case of its own below).
    {
        host::HostWindow window(TargetPlatform::desktop);
        window.show();
        EXPECT_EQ(window.size(), QSize(1280, 800));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("PlimSorra"));
        // Small enough for the offscreen screen, which restoring keeps a window inside.
        window.resize(800, 580);
        window.close();
    }
    host::HostWindow again(TargetPlatform::desktop);
    again.show();
    EXPECT_EQ(again.size(), QSize(800, 580));
    // The designed frame stays 1280 by 800 although the window itself was restored to a smaller
    // one.
    EXPECT_EQ(again.designedGeometry().size(), QSize(1280, 800));
}

// Opens phone, desktop and phone again on the same settings. With a shared entry the desktop would
// open at 390 by 600 instead of 1280 by 800, or its closing would overwrite the size the second
// phone window expects.
TEST_F(HostTest, APhoneBuildOpensAPhoneSizedWindowAndKeepsItsFrameApartFromTheDesktops)
{
    {
        host::HostWindow phone(TargetPlatform::phone);
        phone.show();
        EXPECT_EQ(phone.size(), host::HostWindow::phoneSize);
        EXPECT_EQ(phone.minimumSize(), host::HostWindow::phoneMinimumSize);
        phone.resize(390, 600);
        phone.close();
    }
    host::HostWindow desktop(TargetPlatform::desktop);
    desktop.show();
    EXPECT_EQ(desktop.size(), QSize(1280, 800));
    desktop.close();

    host::HostWindow phoneAgain(TargetPlatform::phone);
    phoneAgain.show();
    EXPECT_EQ(phoneAgain.size(), QSize(390, 600));
}

// Opens a window for each target, compares what sits above the page, then sends Ctrl+Q. The
// phone's window has no menu bar, so its shortcut must work without a menu.
TEST_F(HostTest, OnlyTheDesktopWindowHasAMenuBarAndBothQuitOnTheirShortcut)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        bool menuBar;
    };
    for (const Case &c : {Case{"desktop", TargetPlatform::desktop, true},
                          Case{"phone", TargetPlatform::phone, false}}) {
        SCOPED_TRACE(c.name);
        host::HostWindow window(c.platform);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        auto *menuBar = qobject_cast<QMenuBar *>(window.menuWidget());
        // On the phone the cast gives null, and the && stops before isVisible() is called on it.
        EXPECT_EQ(menuBar != nullptr && menuBar->isVisible(), c.menuBar);
        if (c.menuBar) {
            EXPECT_EQ(menuBar->actions().value(0)->text(), QStringLiteral("&File"));
        }
        // The page starts at the window's top edge when nothing sits above it.
        EXPECT_EQ(window.centralWidget()->geometry().top() == 0, !c.menuBar);
        window.activateWindow();
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        // Closing may take some turns of the event loop, so the window is polled until it is
        // hidden.
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !window.isVisible(); }));
    }
}
