/*
 * Checks the driver app's bottom navigation with two tables: which tab a path highlights, and
 * which tabs exist in what order. The numbers in the first table are positions in the second, so a
 * change in tab order affects both.
 */
#include "app/driver_primary_navigation.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverPrimaryNavigation, TheTabOwningThePathIsHighlighted)
{
    // Similar paths are listed to catch loose matching: /driver/availability/new belongs to tab 4,
    // while /driver/work-availability belongs to no other tab and falls back to 0. Office paths
    // and the empty path fall back to 0 too.
    const struct
    {
        const char *path;
        int selected;
    } cases[] = {
        {"/driver", 0},
        {"/driver/vehicle", 1},
        {"/driver/history/vehicle/v-1", 1},
        {"/driver/check/c-1", 1},
        {"/driver/checklist", 1},
        {"/driver/fleet-usage", 1},
        {"/driver/vehicle-documents", 1},
        {"/driver/shift/s-1", 2},
        {"/driver/rota", 2},
        {"/driver/tasks", 3},
        {"/driver/hours", 4},
        {"/driver/profile/settings", 4},
        {"/driver/document/d-1", 4},
        {"/driver/incident/report", 4},
        {"/driver/availability/new", 4},
        {"/driver/work-availability", 0},
        {"/driver/job/j-1", 0},
        {"/office/rota", 0},
        {"", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DriverPrimaryNavigation::selectedIndexForPath(QString::fromLatin1(c.path)),
                  c.selected);
    }
}

TEST(DriverPrimaryNavigation, TabsAreTheShellBranchesInOrder)
{
    const auto &tabs = DriverPrimaryNavigation::destinations();
    // Stops the test here on a wrong count, since the loop below reads positions 0 to 4.
    ASSERT_EQ(tabs.size(), 5);
    const struct
    {
        DriverPrimaryDestination destination;
        const char *label;
        const char *path;
    } expected[] = {
        {DriverPrimaryDestination::home, "Home", "/driver"},
        {DriverPrimaryDestination::vehicle, "Vehicle", "/driver/vehicle"},
        {DriverPrimaryDestination::rota, "Rota", "/driver/rota"},
        {DriverPrimaryDestination::tasks, "Tasks", "/driver/tasks"},
        {DriverPrimaryDestination::profile, "Profile", "/driver/profile"},
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(expected[i].label);
        EXPECT_EQ(tabs.at(i).destination, expected[i].destination);
        EXPECT_EQ(tabs.at(i).label, QString::fromLatin1(expected[i].label));
        EXPECT_EQ(tabs.at(i).path, QString::fromLatin1(expected[i].path));
        // Looks up the reverse direction: the branch index must equal the position in the list, so
        // Rota at position 2 must also give 2.
        EXPECT_EQ(DriverPrimaryNavigation::branchIndexForDestination(expected[i].destination), i);
    }
}

} // namespace
