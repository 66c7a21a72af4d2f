#pragma once

#include <QString>

// The device family a build is made for. The desktop build is the office application; the phone
// build also runs the driver app.
enum class TargetPlatform { desktop, phone };

// The build's own target (the PLIMSORRA_TARGET_PLATFORM setting): the one place it is read.
TargetPlatform buildTargetPlatform();
// "desktop" or "phone".
QString targetPlatformName(TargetPlatform platform);
