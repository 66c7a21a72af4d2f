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
};
