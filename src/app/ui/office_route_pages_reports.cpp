#include "app/ui/office_route_pages.h"

#include "reports/office_report_presentation.h"
#include "screens/office/reports/office_attendance_report_screen.h"
#include "screens/office/reports/office_defect_report_screen.h"
#include "screens/office/reports/office_hours_report_screen.h"
#include "screens/office/reports/office_mileage_report_screen.h"
#include "screens/office/reports/office_module_report_screen.h"
#include "screens/office/reports/office_overtime_report_screen.h"
#include "screens/office/reports/office_reports_screen.h"
#include "screens/office/reports/office_vehicle_usage_report_screen.h"
#include "screens/office/reports/office_walkaround_report_screen.h"

QWidget *OfficeRoutePages::buildReportPage(const OfficeRouteMatch &match, QWidget *parent)
{
    const QString &screen = match.route->screen;
    if (screen == QLatin1String("OfficeReportsScreen"))
        return new OfficeReportsScreen(parent);
    if (screen == QLatin1String("OfficeAttendanceReportScreen"))
        return new OfficeAttendanceReportScreen(parent);
    if (screen == QLatin1String("OfficeOvertimeReportScreen"))
        return new OfficeOvertimeReportScreen(parent);
    if (screen == QLatin1String("OfficeWalkaroundReportScreen"))
        return new OfficeWalkaroundReportScreen(parent);
    if (screen == QLatin1String("OfficeDefectReportScreen"))
        return new OfficeDefectReportScreen(parent);
    if (screen == QLatin1String("OfficeHoursReportScreen"))
        return new OfficeHoursReportScreen(parent);
    if (screen == QLatin1String("OfficeMileageReportScreen"))
        return new OfficeMileageReportScreen(parent);
    if (screen == QLatin1String("OfficeVehicleUsageReportScreen"))
        return new OfficeVehicleUsageReportScreen(parent);
    if (screen == QLatin1String("OfficeModuleReportScreen")) {
        // One screen for six routes: the path picks the report.
        if (const std::optional<OfficeModuleReportKind> kind
            = ModuleReportPresentation::kindForRoute(match.route->pattern))
            return new OfficeModuleReportScreen(*kind, parent);
    }
    return nullptr;
}
