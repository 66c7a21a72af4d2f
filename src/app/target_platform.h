#pragma once

#include <QString>
#include <optional>

// The device family a build is made for. The desktop build is the office application; the phone
// build also runs the driver app.
enum class TargetPlatform { desktop, phone };

// The build's own target (the PLIMSORRA_TARGET_PLATFORM setting): the one place it is read. In
// a test process the variable below, "phone" or "desktop", takes the build's place.
TargetPlatform buildTargetPlatform();
inline constexpr const char *kTestTargetPlatformEnvironmentVariable
    = "PLIMSORRA_TEST_TARGET_PLATFORM";
// "desktop" or "phone".
QString targetPlatformName(TargetPlatform platform);

// Tests only: answers `platform` from buildTargetPlatform() until it is given none again (the
// build's, or the test run's, target then answers again), so the desktop CI build can run what
// only the phone build offers (the sign-in page's registration and invite entries, a shared
// driver's sign-in). Every caller of buildTargetPlatform() follows it.
void setBuildTargetPlatformForTests(std::optional<TargetPlatform> platform);
