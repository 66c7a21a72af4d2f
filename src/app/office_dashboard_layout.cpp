#include "app/office_dashboard_layout.h"

bool OfficeDashboardLayout::useDesktopChrome(double width, TargetPlatform platform)
{
    return platform == TargetPlatform::desktop || width >= desktopChromeMinWidth;
}

bool OfficeDashboardLayout::isPhoneLayout(double width, TargetPlatform platform)
{
    return platform == TargetPlatform::phone && width < phoneLayoutMaxWidth;
}
