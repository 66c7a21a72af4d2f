/*
 * Chooses the office layout from platform and window size, with pure threshold tests.
 */
#include "app/office_dashboard_layout.h"

#include <algorithm>

bool OfficeDashboardLayout::useDesktopChrome(double width, TargetPlatform platform)
{
    return platform == TargetPlatform::desktop || width >= desktopChromeMinWidth;
}

bool OfficeDashboardLayout::isPhoneLayout(double width, TargetPlatform platform)
{
    return platform == TargetPlatform::phone && width < phoneLayoutMaxWidth;
}

bool OfficeDashboardLayout::isHandheldTablet(double windowWidth, double windowHeight,
                                             TargetPlatform platform)
{
    // The shorter side is compared, so rotating the device, which swaps width and height, does not
    // change the answer.
    return platform == TargetPlatform::phone
        && std::min(windowWidth, windowHeight) >= handheldTabletMinSide;
}
