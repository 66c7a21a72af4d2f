#ifndef PLIMSORRA_TEST_MAIN_WIDGETS
#include <QCoreApplication>
#endif
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>
#include <cstdio>
#include <gtest/gtest.h>

#include "platform/async/detached.h"
#include "platform/diagnostics/test_run.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/supabase/requests_in_flight.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"
#ifdef PLIMSORRA_TEST_MAIN_WIDGETS
#include "platform/ui/guarded_application.h"
#endif

namespace {
// Settings, data and caches of a case go to a folder of its own, under one the process makes and
// removes: the default locations are in the user's home, shared by every test process of every
// build folder on the machine, so cases run side by side by ctest (or by two worktrees' runs at
// once) read and overwrite each other's settings. A fixture that points these elsewhere for its
// own cases leaves them at a folder it has removed; the next case starts from a fresh one again.
class OwnSettingsLocation
{
public:
    OwnSettingsLocation()
        : m_root(QDir::tempPath() + QStringLiteral("/plimsorra-tests-XXXXXX"))
    { }

    bool isValid() const { return m_root.isValid(); }

    void startCase()
    {
        const QString folder = m_root.filePath(QString::number(++m_cases));
        const QString config = folder + QStringLiteral("/config");
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        qputenv("XDG_DATA_HOME", (folder + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", (folder + QStringLiteral("/cache")).toUtf8());
        qputenv("XDG_STATE_HOME", (folder + QStringLiteral("/state")).toUtf8());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
    }

private:
    QTemporaryDir m_root;
    int m_cases = 0;
};

OwnSettingsLocation *g_settingsLocation = nullptr;

// Every case starts from the same ground: a fixed device zone, the real clock and real timers,
// and no platform services, so no test depends on the machine or on an earlier case.
class CleanSlate final : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        g_settingsLocation->startCase();
        platform::Clock::reset();
        platform::ManualTime::uninstall();
        platform::Clock::setDeviceTimeZone(QTimeZone::utc());
        platform::PlatformServices::reset();
        // An earlier case's requests may still be on their way, to a backend that is gone.
        platform::supabase::restartRequestsInFlight();
        // An earlier case may have run the program's quit, which closes the network for good.
        platform::supabase::reopenNetworkForTests();
        // The program's guard keeps running past an exception at the event loop's edge; in a
        // test one is a fault of the case (a case of the guard itself sets its own handler).
        platform::setEventLoopFailureHandler([](std::exception_ptr error) {
            ADD_FAILURE() << "An exception reached the event loop: "
                          << platform::logSummaryOf(error).toStdString();
        });
    }

    // What a case sent ends with it, so no answer of it reaches the next case (or a port that
    // another test took since), and no network thread is left running.
    void OnTestEnd(const testing::TestInfo &) override { platform::supabase::endAllRequests(); }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv(platform::kTestRunEnvironmentVariable, "1");
    OwnSettingsLocation settingsLocation;
    if (!settingsLocation.isValid()) {
        std::fprintf(stderr, "no folder for the test process's settings under %s\n",
                     qPrintable(QDir::tempPath()));
        return 1;
    }
    g_settingsLocation = &settingsLocation;
    // The application's own start reads these already.
    settingsLocation.startCase();
#ifdef PLIMSORRA_TEST_MAIN_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::GuardedApplication app(argc, argv);
#else
    // Tests of the layers below the screens start no GUI: a widget application costs a test
    // process three times the start-up, and every case runs in a process of its own.
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("PlimSorraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("PlimSorraTests"));
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CleanSlate);
    const int result = RUN_ALL_TESTS();
    // Before the application object goes: a request, its manager or the manager's HTTP thread
    // left behind would be torn down during static destruction, after Qt is gone.
    platform::supabase::closeNetwork();
    g_settingsLocation = nullptr;
    return result;
}
