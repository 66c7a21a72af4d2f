#include "app/ui/office_route_pages.h"

#include "fleet/office_driver_jobs_presentation.h"
#include "screens/office/drivers/office_drivers_hub_screen.h"
#include "screens/office/drivers/office_drivers_screen.h"
#include "screens/office/drivers/profile/office_driver_profile_screen.h"
#include "screens/office/jobs/office_driver_job_allocate_screen.h"
#include "screens/office/jobs/office_driver_jobs_screen.h"

QWidget *OfficeRoutePages::buildDriversPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    const auto kind = [&match] {
        const auto found = match.query.constFind(QStringLiteral("kind"));
        return OfficeDriverJobsPresentation::kindFromQuery(
            found == match.query.constEnd() ? std::optional<QString>() : std::optional(*found));
    };
    if (screen == QLatin1String("OfficeDriversHubScreen"))
        return new OfficeDriversHubScreen(parent);
    if (screen == QLatin1String("OfficeDriversScreen"))
        return new OfficeDriversScreen(parent);
    if (screen == QLatin1String("OfficeDriverProfileScreen"))
        return new OfficeDriverProfileScreen(match.parameters.value(QStringLiteral("driverId")),
                                             parent);
    if (screen == QLatin1String("OfficeWorkAvailabilityScreen"))
        return new OfficeWorkAvailabilityScreen(parent);
    if (screen == QLatin1String("OfficeDriverJobsScreen"))
        return new OfficeDriverJobsScreen(kind(), parent);
    if (screen == QLatin1String("OfficeDriverJobDetailScreen"))
        return new OfficeDriverJobDetailScreen(match.parameters.value(QStringLiteral("jobId")),
                                               parent);
    if (screen == QLatin1String("OfficeDriverJobAllocateScreen")) {
        OfficeDriverJobAllocateScreen::Options options;
        options.kind = kind();
        return new OfficeDriverJobAllocateScreen(std::move(options), parent);
    }
    return nullptr;
}
