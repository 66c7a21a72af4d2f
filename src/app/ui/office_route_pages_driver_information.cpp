/*
 * Builds the driver's information screens, choosing the class by comparing the matched route's
 * screen name with string literals. Each screen receives the router by reference, and two of them
 * also take an id from the path parameters.
 */
#include "app/ui/office_route_pages.h"

#include "screens/driver/information/driver_announcement_detail_screen.h"
#include "screens/driver/information/driver_announcements_screen.h"
#include "screens/driver/information/driver_compliance_screen.h"
#include "screens/driver/information/driver_incidents_screen.h"
#include "screens/driver/information/driver_report_incident_screen.h"
#include "screens/driver/information/driver_vehicle_documents_screen.h"

QWidget *OfficeRoutePages::buildDriverInformationPage(const OfficeRouteMatch &match,
                                                      QWidget *parent)
{
    // The dereference below needs a router, so a match made outside one gets null instead of a
    // page.
    if (!match.router)
        return nullptr;
    platform::Router &router = *match.router;
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("DriverAnnouncementsScreen"))
        return new DriverAnnouncementsScreen(router, parent);
    if (screen == QLatin1String("DriverAnnouncementDetailScreen"))
        return new DriverAnnouncementDetailScreen(
            router, match.parameters.value(QStringLiteral("announcementId")), parent);
    if (screen == QLatin1String("DriverComplianceScreen"))
        return new DriverComplianceScreen(router, parent);
    if (screen == QLatin1String("DriverIncidentsScreen"))
        return new DriverIncidentsScreen(router, parent);
    if (screen == QLatin1String("DriverReportIncidentScreen")) {
        // QMap::value gives an empty string for an absent key, so a missing and an empty
        // incidentId both become nullopt; "42" would arrive as an optional holding "42".
        const QString incidentId = match.parameters.value(QStringLiteral("incidentId"));
        return new DriverReportIncidentScreen(
            router, incidentId.isEmpty() ? std::nullopt : std::optional<QString>(incidentId),
            parent);
    }
    if (screen == QLatin1String("DriverVehicleDocumentsScreen"))
        return new DriverVehicleDocumentsScreen(router, parent);
    // A name that fits no branch has no page here, so callers must handle null.
    return nullptr;
}
