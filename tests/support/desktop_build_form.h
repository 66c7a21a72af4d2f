#pragma once

#include "app/target_platform.h"
#include "widgets/office_list_page.h"

namespace testsupport {

// Whether a page under the office's desktop frame at this width takes a form only the desktop
// build gives it there: the desktop build takes every page's wide form at every width and
// scrolls what does not fit, where the phone build (an office account on a tablet) takes the
// narrow form below the list pages' narrow width. The phone build's own form has cases of its
// own; a case of a desktop window's form runs where that form is the build's.
inline bool onlyTheDesktopBuildsFormAt(bool desktopChrome, int width)
{
    return desktopChrome && buildTargetPlatform() != TargetPlatform::desktop
        && width < OfficeListPage::narrowBelowWidth;
}

} // namespace testsupport
