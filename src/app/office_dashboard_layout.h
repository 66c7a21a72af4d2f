#pragma once

#include "app/target_platform.h"

// Layout tests shared by every office page, answered from the width of the content area the
// page is laid out in (not the window's).
class OfficeDashboardLayout
{
public:
    OfficeDashboardLayout() = delete;

    static constexpr double desktopChromeMinWidth = 900;

    // Always on the desktop build; elsewhere from 900 logical pixels.
    static bool useDesktopChrome(double width, TargetPlatform platform = buildTargetPlatform());

    static constexpr double phoneLayoutMaxWidth = 600;

    // Never on the desktop build, whose window is never phone-sized in use; on the phone build
    // below 600 logical pixels, where cards stack and the page scrolls.
    static bool isPhoneLayout(double width, TargetPlatform platform = buildTargetPlatform());

    static constexpr double handheldTabletMinSide = 600;

    // A handheld tablet's window, from the window's size rather than a page's: on the phone build
    // when its shortest side is at least 600 logical pixels, whichever way the device is turned.
    // Never on the desktop build, whose pages keep their wide layout at every size.
    static bool isHandheldTablet(double windowWidth, double windowHeight,
                                 TargetPlatform platform = buildTargetPlatform());
};
