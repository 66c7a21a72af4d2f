/*
 * Lists the office pages about drivers and their jobs, each with its pattern, title and builder.
 * Pages that depend on the location use a lambda that hands a path parameter, or the job kind from
 * the query, to the screen. The allocation page and the job list read that kind through one
 * helper, so the same query is interpreted alike in both.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "pages/office/office_driver_jobs_presentation.h"
#include "screens/office/drivers/office_drivers_hub_screen.h"
#include "screens/office/drivers/office_drivers_screen.h"
#include "screens/office/drivers/profile/office_driver_profile_screen.h"
#include "screens/office/jobs/office_driver_job_allocate_screen.h"
#include "screens/office/jobs/office_driver_jobs_screen.h"

namespace {

// Keeps an absent "kind" (nullopt) apart from one that is present but empty, and leaves it to
// kindFromQuery to decide what each means.
std::optional<DriverVehicleJobKind> officeDriverJobKindOf(const OfficeRouteMatch &match)
{
    const auto found = match.query.constFind(QStringLiteral("kind"));
    return OfficeDriverJobsPresentation::kindFromQuery(
        found == match.query.constEnd() ? std::optional<QString>() : std::optional(*found));
}

} // namespace

QList<OfficeRoute> OfficeRoutePages::driversRoutes()
{
    namespace R = AppRoutes;
    return {
        {R::officeDrivers, QStringLiteral("Drivers hub"), &page<OfficeDriversHubScreen>},
        {R::officeDriversList, QStringLiteral("Driver list"), &page<OfficeDriversScreen>},
        {R::officeDriverPattern, QStringLiteral("Driver profile"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The key must equal the name after the colon in the route's pattern; a key that is
             // not in the map gives an empty string.
             return new OfficeDriverProfileScreen(
                 match.parameters.value(QStringLiteral("driverId")), parent);
         }},
        {R::officeDriverJobsAllocate, QStringLiteral("Allocate job"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             OfficeDriverJobAllocateScreen::Options options;
             options.kind = officeDriverJobKindOf(match);
             return new OfficeDriverJobAllocateScreen(std::move(options), parent);
         }},
        {R::officeDriverJobs, QStringLiteral("Driver jobs"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeDriverJobsScreen(officeDriverJobKindOf(match), parent);
         }},
        {R::officeDriverJobPattern, QStringLiteral("Job"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeDriverJobDetailScreen(match.parameters.value(QStringLiteral("jobId")),
                                                    parent);
         }},
        {R::officeWorkAvailability, QStringLiteral("Zero-hours availability"),
         &page<OfficeWorkAvailabilityScreen>},
    };
}
