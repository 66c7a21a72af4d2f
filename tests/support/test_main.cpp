#ifdef PLIMSORRA_TEST_MAIN_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/diagnostics/test_run.h"
#include "platform/registry/platform_services.h"
#include "platform/supabase/requests_in_flight.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"

namespace {
// Every case starts from the same ground: a fixed device zone, the real clock and real timers,
// and no platform services, so no test depends on the machine or on an earlier case.
class CleanSlate final : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override
    {
        platform::Clock::reset();
        platform::ManualTime::uninstall();
        platform::Clock::setDeviceTimeZone(QTimeZone::utc());
        platform::PlatformServices::reset();
        // An earlier case's requests may still be on their way, to a backend that is gone.
        platform::supabase::restartRequestsInFlight();
    }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv(platform::kTestRunEnvironmentVariable, "1");
#ifdef PLIMSORRA_TEST_MAIN_WIDGETS
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#else
    // Tests of the layers below the screens start no GUI: a widget application costs a test
    // process three times the start-up, and every case runs in a process of its own.
    QCoreApplication app(argc, argv);
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("PlimSorraTests"));
    QCoreApplication::setApplicationName(QStringLiteral("PlimSorraTests"));
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CleanSlate);
    return RUN_ALL_TESTS();
}
