#include <QApplication>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/diagnostics/test_run.h"
#include "platform/registry/platform_services.h"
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
    }
};
} // namespace

int main(int argc, char **argv)
{
    qputenv(platform::kTestRunEnvironmentVariable, "1");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("PlimSorraTests"));
    QApplication::setApplicationName(QStringLiteral("PlimSorraTests"));
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CleanSlate);
    return RUN_ALL_TESTS();
}
