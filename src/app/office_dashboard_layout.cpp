#include "app/office_dashboard_layout.h"

bool OfficeDashboardLayout::useDesktopChrome(double width, TargetPlatform platform)
{
    return platform == TargetPlatform::desktop || width >= desktopChromeMinWidth;
}
