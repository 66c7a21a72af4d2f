/*
 * Checks the links on the driver's profile page, whose list depends on the employment type, and
 * the row that switches between the driver and office apps.
 */
#include <gtest/gtest.h>

#include "app/app_routes.h"
#include "app/driver_profile_links.h"

namespace driver_profile_links_test {

TEST(DriverProfileLinks, AZeroHoursDriverSeesEightLinksWithWorkAvailabilityFifth)
{
    struct Case
    {
        EmploymentType type;
        QStringList titles;
    };
    // The lists are compared whole, so order counts as well as content. The zero-hours list is the
    // full-time one with Work availability inserted after My availability.
    const Case cases[] = {
        {EmploymentType::fullTime,
         {"My compliance", "My hours", "Company documents", "My availability", "My incidents",
          "Vehicle documents", "Announcements"}},
        {EmploymentType::zeroHours,
         {"My compliance", "My hours", "Company documents", "My availability", "Work availability",
          "My incidents", "Vehicle documents", "Announcements"}},
    };
    for (const Case &c : cases) {
        // The sizes differ, 7 and 8, so the number alone tells which case failed.
        SCOPED_TRACE(c.titles.size());
        QStringList titles;
        for (const DriverProfileLink &link : DriverProfileLinks::workLinks(c.type))
            titles.append(link.title);
        EXPECT_EQ(titles, c.titles);
    }
    // The routes are checked in the same order as the titles above, which ties each title to its
    // target: the fifth link must open driverWorkAvailability.
    const QList<DriverProfileLink> links = DriverProfileLinks::workLinks(EmploymentType::zeroHours);
    QStringList routes;
    for (const DriverProfileLink &link : links)
        routes.append(link.route);
    EXPECT_EQ(routes,
              (QStringList{AppRoutes::driverCompliance, AppRoutes::driverHours,
                           AppRoutes::driverDocuments, AppRoutes::driverAvailability,
                           AppRoutes::driverWorkAvailability, AppRoutes::driverIncidents,
                           AppRoutes::driverVehicleDocuments, AppRoutes::driverAnnouncements}));
}

// The argument is the role in use now and the text names the other app, so a driver is offered the
// office app.
TEST(DriverProfileLinks, TheAppSwitchRowLeadsAwayFromTheCurrentRole)
{
    EXPECT_EQ(DriverProfileLinks::appSwitchTitle(UserRole::driver), QStringLiteral("Office app"));
    EXPECT_EQ(DriverProfileLinks::appSwitchSubtitle(UserRole::driver),
              QStringLiteral("Open rota, fleet and office tools."));
    EXPECT_EQ(DriverProfileLinks::appSwitchTitle(UserRole::office), QStringLiteral("Driver app"));
    EXPECT_EQ(DriverProfileLinks::appSwitchSubtitle(UserRole::office),
              QStringLiteral("Open your shifts, checks and driver home."));
}

} // namespace driver_profile_links_test
