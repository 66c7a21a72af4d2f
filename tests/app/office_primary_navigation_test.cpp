/*
 * Checks the office app's navigation and the size rules that choose its layout. A path is resolved
 * to an index within either the desktop or the compact destination list, so the same path can give
 * different numbers. The layout tests probe both sides of the limits at 600 and 900 and show where
 * the platform overrules the size.
 */
#include "app/office_primary_navigation.h"

#include <gtest/gtest.h>

#include "app/office_dashboard_layout.h"

namespace {

TEST(OfficePrimaryNavigation, EachLayoutHighlightsTheDestinationOwningThePath)
{
    // An index is valid only for its own layout. Rota gives 4 in the compact bar, which is the
    // More entry, while /office/more gives 0 on the desktop, the same fallback as an empty path.
    const struct
    {
        const char *path;
        bool desktop;
        int selected;
    } cases[] = {
        {"/office", true, 0},
        {"/office/vehicle-documents/calendar", true, 3},
        {"/office/incident/i-1", true, 4},
        {"/office/compliance/settings", true, 9},
        {"/office/driver-compliance/types", true, 4},
        {"/office/settings/notifications/delivery", true, 13},
        {"/office/more", true, 0},
        {"/office/driver-jobs", true, 3},
        {"/office/driver-job/j-1", true, 3},
        {"/office/driver-jobs", false, 3},
        {"/office/checklist-templates/t-1", true, 5},
        {"/office/defect/d-1", false, 2},
        {"/office/maintenance/pmi", false, 3},
        {"/office/rota", false, 4},
        {"/office/live", false, 0},
        {"/driver/announcements", false, 4},
        {"", true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(
            OfficePrimaryNavigation::selectedIndexForPath(QString::fromLatin1(c.path), c.desktop),
            c.selected);
    }
}

TEST(OfficePrimaryNavigation, TheCompactBarEndsWithMoreAfterTheFirstFourDestinations)
{
    const auto &desktop = OfficePrimaryNavigation::desktopDestinations();
    const auto &compact = OfficePrimaryNavigation::compactDestinations();
    // Both sizes are asserted before the lists are read by position.
    ASSERT_EQ(desktop.size(), 14);
    ASSERT_EQ(compact.size(), 5);
    EXPECT_EQ(compact.mid(0, 4), desktop.mid(0, 4));
    EXPECT_EQ(compact.at(4).label, QStringLiteral("More"));
    EXPECT_EQ(compact.at(4).path, QStringLiteral("/office/more"));
}

TEST(OfficeDashboardLayout, DesktopChromeIsAlwaysOnForTheDesktopBuildAndFrom900Elsewhere)
{
    // 700 is below the limit of 900, so here the platform alone decides.
    EXPECT_TRUE(OfficeDashboardLayout::useDesktopChrome(700, TargetPlatform::desktop));
    EXPECT_FALSE(OfficeDashboardLayout::useDesktopChrome(899, TargetPlatform::phone));
    EXPECT_TRUE(OfficeDashboardLayout::useDesktopChrome(900, TargetPlatform::phone));
}

TEST(OfficeDashboardLayout, PhoneLayoutIsOnlyBelow600OnThePhoneBuild)
{
    EXPECT_FALSE(OfficeDashboardLayout::isPhoneLayout(320, TargetPlatform::desktop));
    EXPECT_TRUE(OfficeDashboardLayout::isPhoneLayout(599, TargetPlatform::phone));
    EXPECT_FALSE(OfficeDashboardLayout::isPhoneLayout(600, TargetPlatform::phone));
}

TEST(OfficeDashboardLayout, AHandheldTabletIsAPhoneBuildWindowWhoseShortestSideIsAtLeast600)
{
    struct Case
    {
        const char *name;
        double width;
        double height;
        TargetPlatform platform;
        bool tablet;
    };
    // The shorter side decides, so turning the device does not change the answer: 800 by 1280 is a
    // tablet either way. A phone on its side is 915 wide but only 412 high and stays a phone,
    // which a test on width alone would get wrong. The limit is inclusive: 600 passes and 599 does
    // not.
    const Case cases[] = {
        {"tablet upright", 800, 1280, TargetPlatform::phone, true},
        {"tablet on its side", 1280, 800, TargetPlatform::phone, true},
        {"exactly 600 across", 600, 960, TargetPlatform::phone, true},
        {"a phone upright", 412, 915, TargetPlatform::phone, false},
        {"a phone on its side", 915, 412, TargetPlatform::phone, false},
        {"a short window, however wide", 1280, 599, TargetPlatform::phone, false},
        {"the desktop build at a tablet's size", 800, 1280, TargetPlatform::desktop, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeDashboardLayout::isHandheldTablet(c.width, c.height, c.platform), c.tablet);
    }
}

} // namespace
