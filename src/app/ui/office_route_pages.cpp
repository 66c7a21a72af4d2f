#include "app/ui/office_route_pages.h"

#include "platform/diagnostics/soft_assert.h"

const QList<OfficeRoute> &OfficeRoutes::routes()
{
    // One area a line, so that areas added side by side merge cleanly. No two pages answer the
    // same location, so the areas' order does not decide which page a location opens.
    // clang-format off
    static const QList<OfficeRoute> table = [] {
        QList<OfficeRoute> all;
        for (const QList<OfficeRoute> &area : {
                 OfficeRoutePages::dashboardRoutes(),
                 OfficeRoutePages::rotaRoutes(),
                 OfficeRoutePages::driversRoutes(),
                 OfficeRoutePages::settingsRoutes(),
                 OfficeRoutePages::commsRoutes(),
                 OfficeRoutePages::fleetRoutes(),
                 OfficeRoutePages::depotRoutes(),
                 OfficeRoutePages::complianceRoutes(),
                 OfficeRoutePages::companyAdminRoutes(),
                 OfficeRoutePages::checksRoutes(),
                 OfficeRoutePages::calendarRoutes(),
                 OfficeRoutePages::incidentRoutes(),
                 OfficeRoutePages::maintenanceRoutes(),
                 OfficeRoutePages::vehicleDocumentRoutes(),
                 OfficeRoutePages::driverNotesRoutes(),
                 OfficeRoutePages::availabilityRoutes(),
                 OfficeRoutePages::reportRoutes(),
             })
            all.append(area);
        return all;
    }();
    // clang-format on
    return table;
}

QWidget *OfficeRoutePages::build(const OfficeRouteMatch &match, QWidget *parent)
{
    if (!PLIM_SOFT_ASSERT(match.route != nullptr && match.route->factory != nullptr))
        return nullptr;
    return match.route->factory(match, parent);
}

QWidget *OfficeRoutePages::buildFor(const QString &location, QWidget *parent)
{
    const std::optional<OfficeRouteMatch> match = OfficeRoutes::match(location);
    return match ? build(*match, parent) : nullptr;
}
