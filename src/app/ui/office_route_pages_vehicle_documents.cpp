#include "app/ui/office_route_pages.h"

#include "screens/office/fleet_usage/office_fleet_usage_dashboard_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_calendar_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_detail_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_types_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_documents_dashboard_screen.h"

QWidget *OfficeRoutePages::buildVehicleDocumentPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeVehicleDocumentsDashboardScreen"))
        return new OfficeVehicleDocumentsDashboardScreen(parent);
    if (screen == QLatin1String("OfficeVehicleDocumentDetailScreen"))
        return new OfficeVehicleDocumentDetailScreen(
            match.parameters.value(QStringLiteral("documentId")), parent);
    if (screen == QLatin1String("OfficeVehicleDocumentTypesScreen"))
        return new OfficeVehicleDocumentTypesScreen(parent);
    if (screen == QLatin1String("OfficeVehicleDocumentCalendarScreen"))
        return new OfficeVehicleDocumentCalendarScreen(parent);
    if (screen == QLatin1String("OfficeFleetUsageDashboardScreen"))
        return new OfficeFleetUsageDashboardScreen(parent);
    return nullptr;
}
