#include "app/ui/office_route_pages.h"

#include "screens/office/compliance/office_compliance_dashboard_screen.h"
#include "screens/office/compliance/office_driver_compliance_calendar_screen.h"
#include "screens/office/compliance/office_driver_compliance_dashboard_screen.h"
#include "screens/office/compliance/office_driver_compliance_driver_screen.h"
#include "screens/office/compliance/office_driver_compliance_evidence_screen.h"
#include "screens/office/compliance/office_driver_compliance_types_screen.h"
#include "screens/office/documents/office_documents_screen.h"

QWidget *OfficeRoutePages::buildCompliancePage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeComplianceDashboardScreen"))
        return new OfficeComplianceDashboardScreen(parent);
    if (screen == QLatin1String("OfficeDriverComplianceDashboardScreen"))
        return new OfficeDriverComplianceDashboardScreen(parent);
    if (screen == QLatin1String("OfficeDriverComplianceDriverScreen"))
        return new OfficeDriverComplianceDriverScreen(
            match.parameters.value(QStringLiteral("driverId")), parent);
    if (screen == QLatin1String("OfficeDriverComplianceEvidenceScreen"))
        return new OfficeDriverComplianceEvidenceScreen(
            match.parameters.value(QStringLiteral("recordId")), parent);
    if (screen == QLatin1String("OfficeDriverComplianceTypesScreen"))
        return new OfficeDriverComplianceTypesScreen(parent);
    if (screen == QLatin1String("OfficeDriverComplianceCalendarScreen"))
        return new OfficeDriverComplianceCalendarScreen(parent);
    if (screen == QLatin1String("OfficeDocumentsScreen"))
        return new OfficeDocumentsScreen(parent);
    return nullptr;
}
