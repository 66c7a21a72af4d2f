#include "app/ui/office_route_pages.h"

#include "app/app_routes.h"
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

namespace {

// One screen for six reports: each route names its report.
template <OfficeModuleReportKind kind>
QWidget *officeModuleReportPage(const OfficeRouteMatch &, QWidget *parent)
{
    return new OfficeModuleReportScreen(kind, parent);
}

} // namespace

QList<OfficeRoute> OfficeRoutePages::reportRoutes()
{
    namespace R = AppRoutes;
    using Kind = OfficeModuleReportKind;
    const QString moduleReport = QStringLiteral("Module report");
    return {
        {R::officeReports, QStringLiteral("Reports"), &page<OfficeReportsScreen>},
        {R::officeReportsAttendance, QStringLiteral("Attendance report"),
         &page<OfficeAttendanceReportScreen>},
        {R::officeReportsOvertime, QStringLiteral("Overtime report"),
         &page<OfficeOvertimeReportScreen>},
        {R::officeReportsHours, QStringLiteral("Hours report"), &page<OfficeHoursReportScreen>},
        {R::officeReportsWalkaround, QStringLiteral("Walkaround report"),
         &page<OfficeWalkaroundReportScreen>},
        {R::officeReportsDefects, QStringLiteral("Defect report"), &page<OfficeDefectReportScreen>},
        {R::officeReportsVehicleUsage, QStringLiteral("Vehicle usage report"),
         &page<OfficeVehicleUsageReportScreen>},
        {R::officeReportsMileage, QStringLiteral("Mileage report"),
         &page<OfficeMileageReportScreen>},
        {R::officeReportsHolidays, moduleReport, &officeModuleReportPage<Kind::holidays>},
        {R::officeReportsJobs, moduleReport, &officeModuleReportPage<Kind::jobs>},
        {R::officeReportsFuelLogs, moduleReport, &officeModuleReportPage<Kind::fuelLogs>},
        {R::officeReportsTyreTread, moduleReport, &officeModuleReportPage<Kind::tyreTread>},
        {R::officeReportsIncidents, moduleReport, &officeModuleReportPage<Kind::incidents>},
        {R::officeReportsCompliance, moduleReport, &officeModuleReportPage<Kind::compliance>},
    };
}
