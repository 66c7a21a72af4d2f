#include "app/target_platform.h"

#include <cstring>

#include "app/build_config.h"
#include "platform/diagnostics/test_run.h"

namespace {

std::optional<TargetPlatform> &targetPlatformOverride()
{
    static std::optional<TargetPlatform> platform;
    return platform;
}

} // namespace

TargetPlatform buildTargetPlatform()
{
    if (const std::optional<TargetPlatform> forced = targetPlatformOverride())
        return *forced;
    static const TargetPlatform target = [] {
        // A test run may stand in for the other build as a whole: the suite runs the pickers'
        // and forms' cases of the desktop build once more as the phone build's.
        if (platform::isTestRun()) {
            const QByteArray asked = qgetenv(kTestTargetPlatformEnvironmentVariable);
            if (asked == "phone")
                return TargetPlatform::phone;
            if (asked == "desktop")
                return TargetPlatform::desktop;
        }
        // CMake admits only the two names, so anything but "phone" is the desktop build.
        return std::strcmp(BuildConfig::targetPlatform, "phone") == 0 ? TargetPlatform::phone
                                                                      : TargetPlatform::desktop;
    }();
    return target;
}

QString targetPlatformName(TargetPlatform platform)
{
    return platform == TargetPlatform::phone ? QStringLiteral("phone") : QStringLiteral("desktop");
}

void setBuildTargetPlatformForTests(std::optional<TargetPlatform> platform)
{
    targetPlatformOverride() = platform;
}
