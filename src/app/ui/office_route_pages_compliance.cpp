/*
 * Gathers the company documents and the compliance pages into one table. The documents page, the
 * two dashboards, the types and the expiry calendar are built from a parent alone through page<>.
 * The pages for one driver and for one piece of evidence read an id from the matched location in
 * their lambdas.
 */
#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
#include "screens/office/compliance/office_compliance_dashboard_screen.h"
#include "screens/office/compliance/office_driver_compliance_calendar_screen.h"
#include "screens/office/compliance/office_driver_compliance_dashboard_screen.h"
#include "screens/office/compliance/office_driver_compliance_driver_screen.h"
#include "screens/office/compliance/office_driver_compliance_evidence_screen.h"
#include "screens/office/compliance/office_driver_compliance_types_screen.h"
#include "screens/office/documents/office_documents_screen.h"

QList<OfficeRoute> OfficeRoutePages::complianceRoutes()
{
    namespace R = AppRoutes;
    // Two entries carry the text "Driver compliance", the dashboard and the single driver's page,
    // so the text does not identify a page; the route does.
    return {
        {R::officeDocuments, QStringLiteral("Documents"), &page<OfficeDocumentsScreen>},
        {R::officeDriverCompliance, QStringLiteral("Driver compliance"),
         &page<OfficeDriverComplianceDashboardScreen>},
        {R::officeCompliance, QStringLiteral("Compliance"), &page<OfficeComplianceDashboardScreen>},
        {R::officeDriverComplianceTypes, QStringLiteral("Compliance types"),
         &page<OfficeDriverComplianceTypesScreen>},
        {R::officeDriverComplianceCalendar, QStringLiteral("Expiry calendar"),
         &page<OfficeDriverComplianceCalendarScreen>},
        {R::officeDriverComplianceDriverPattern, QStringLiteral("Driver compliance"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // Keyed by driver, unlike the evidence page below, which is keyed by record.
             return new OfficeDriverComplianceDriverScreen(
                 match.parameters.value(QStringLiteral("driverId")), parent);
         }},
        {R::officeDriverComplianceEvidencePattern, QStringLiteral("Evidence viewer"),
         [](const OfficeRouteMatch &match, QWidget *parent) -> QWidget * {
             // The screen gets only the record's id and no driver id, so "recordId" must match the
             // name in the pattern.
             return new OfficeDriverComplianceEvidenceScreen(
                 match.parameters.value(QStringLiteral("recordId")), parent);
         }},
    };
}
