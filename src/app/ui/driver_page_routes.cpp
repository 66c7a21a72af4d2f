/*
 * Pairs driver paths from AppRoutes with builders that create the matching screens. Screens that
 * need only the router share one template, while the announcement page and the incident form have
 * lambdas of their own, because they take an id or its explicit absence. The lambdas capture
 * nothing, so the builders hold no reference to an object that would have to outlive them.
 */
#include "app/ui/driver_page_routes.h"

#include <QWidget>

#include "app/app_routes.h"
#include "platform/ui/router_view.h"
#include "screens/driver/availability/driver_availability_request_screen.h"
#include "screens/driver/availability/driver_availability_screen.h"
#include "screens/driver/information/driver_announcement_detail_screen.h"
#include "screens/driver/information/driver_announcements_screen.h"
#include "screens/driver/information/driver_compliance_screen.h"
#include "screens/driver/information/driver_incidents_screen.h"
#include "screens/driver/information/driver_report_incident_screen.h"
#include "screens/driver/information/driver_vehicle_documents_screen.h"
#include "screens/driver/records/driver_fleet_usage_screen.h"

using platform::RouteNode;

namespace {

// A page that needs only the router.
template <typename Screen> std::shared_ptr<const platform::PageBuilder> driverRoutePage()
{
    // The match is ignored, so Screen must be constructible from a router reference alone. A
    // screen that reads something from its location needs its own builder in nodes().
    return platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new Screen(router);
        });
}

} // namespace

QList<RouteNode> DriverPageRoutes::nodes()
{
    namespace R = AppRoutes;
    // The id is looked up by name when the page is built, so "announcementId" must be the name
    // that driverAnnouncementPattern gives its parameter.
    auto announcement = platform::ui::widgetPage([](const platform::RouteMatch &match,
                                                    platform::Router &router) -> QWidget * {
        return new DriverAnnouncementDetailScreen(router,
                                                  match.param(QStringLiteral("announcementId")));
    });
    // Shares its screen class with editIncident below; std::nullopt in place of an id is what sets
    // a new report apart.
    auto newIncident = platform::ui::widgetPage(
        [](const platform::RouteMatch &, platform::Router &router) -> QWidget * {
            return new DriverReportIncidentScreen(router, std::nullopt);
        });
    auto editIncident = platform::ui::widgetPage([](const platform::RouteMatch &match,
                                                    platform::Router &router) -> QWidget * {
        return new DriverReportIncidentScreen(router, match.param(QStringLiteral("incidentId")));
    });
    // Only builders are made here; a screen is constructed when its builder's lambda is called,
    // with the router passed at that moment.
    return {
        RouteNode::page(R::driverCompliance, driverRoutePage<DriverComplianceScreen>()),
        RouteNode::page(R::driverIncidents, driverRoutePage<DriverIncidentsScreen>()),
        RouteNode::page(R::driverIncidentReport, newIncident),
        RouteNode::page(R::driverIncidentReportPattern, editIncident),
        RouteNode::page(R::driverVehicleDocuments, driverRoutePage<DriverVehicleDocumentsScreen>()),
        RouteNode::page(R::driverAnnouncements, driverRoutePage<DriverAnnouncementsScreen>()),
        RouteNode::page(R::driverAnnouncementPattern, announcement),
        RouteNode::page(R::driverAvailability, driverRoutePage<DriverAvailabilityScreen>()),
        RouteNode::page(R::driverAvailabilityNew,
                        driverRoutePage<DriverAvailabilityRequestScreen>()),
        RouteNode::page(R::driverFleetUsage, driverRoutePage<DriverFleetUsageScreen>()),
    };
}
