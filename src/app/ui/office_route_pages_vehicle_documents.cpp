/*
 * Lists the office pages for vehicle documents and fleet usage. The document detail page hands the
 * id from the path to its screen, and the rest are built through `page`. Fleet usage has two
 * patterns that lead to one screen under the same title.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/fleet_usage/office_fleet_usage_dashboard_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_calendar_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_detail_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_types_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_documents_dashboard_screen.h"

QList<OfficeRoute> OfficeRoutePages::vehicleDocumentRoutes()
{
    namespace R = AppRoutes;
    // The types and calendar paths come before the document pattern. Where they have equally many
    // segments, this order keeps their last segment from being taken as a document id.
    return {
        {R::officeVehicleDocuments, QStringLiteral("Vehicle documents"),
         &page<OfficeVehicleDocumentsDashboardScreen>},
        {R::officeVehicleDocumentsTypes, QStringLiteral("Document types"),
         &page<OfficeVehicleDocumentTypesScreen>},
        {R::officeVehicleDocumentsCalendar, QStringLiteral("Expiry calendar"),
         &page<OfficeVehicleDocumentCalendarScreen>},
        {R::officeVehicleDocumentPattern, QStringLiteral("Document detail"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             return new OfficeVehicleDocumentDetailScreen(
                 match.parameters.value(QStringLiteral("documentId")), parent);
         }},
        {R::officeFleetUsage, QStringLiteral("Fleet usage"),
         &page<OfficeFleetUsageDashboardScreen>},
        // The same page: the alert's id is not passed on.
        {R::officeFleetUsageAlertsPattern, QStringLiteral("Fleet usage"),
         &page<OfficeFleetUsageDashboardScreen>},
    };
}
