#include "app/target_platform.h"

#include <cstring>

#include "app/build_config.h"

TargetPlatform buildTargetPlatform()
{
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
