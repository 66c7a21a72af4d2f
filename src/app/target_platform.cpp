#include "app/target_platform.h"

#include <cstring>

#include "app/build_config.h"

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
    // CMake admits only the two names, so anything but "phone" is the desktop build.
    static const TargetPlatform platform = std::strcmp(BuildConfig::targetPlatform, "phone") == 0
        ? TargetPlatform::phone
        : TargetPlatform::desktop;
    return platform;
}

QString targetPlatformName(TargetPlatform platform)
{
    return platform == TargetPlatform::phone ? QStringLiteral("phone") : QStringLiteral("desktop");
}

void setBuildTargetPlatformForTests(std::optional<TargetPlatform> platform)
{
    targetPlatformOverride() = platform;
}
