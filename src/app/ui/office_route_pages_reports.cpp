/*
 * Lists the office report pages. Some reports have a screen class of their own and are built
 * through `page`; the others share OfficeModuleReportScreen and differ only in the
 * OfficeModuleReportKind given to its constructor. That kind is fixed in the table, as a template
 * argument of the builder function.
 */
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
    // OfficePageFactory is a plain function pointer and cannot carry captured state, so the kind
    // has to be a template argument: each kind yields a separate function with its own address.
    // The match goes unread, so nothing from the location's query is handed to the screen here.
    return new OfficeModuleReportScreen(kind, parent);
}

} // namespace

QList<OfficeRoute> OfficeRoutePages::reportRoutes()
{
    namespace R = AppRoutes;
    using Kind = OfficeModuleReportKind;
    // Patterns need to be unique, while titles need not be: OfficeRoutes::match and titleFor both
    // stop at the first entry that fits, so a second entry with the same pattern would not be
    // reached.
    return {
        {R::officeReports, QStringLiteral("Reports"), &page<OfficeReportsScreen>},
        {R::officeReportsAttendance, QStringLiteral("Attendance report"),
         &page<OfficeAttendanceReportScreen>},
        {R::officeReportsOvertime, QStringLiteral("Overtime requests"),
         &page<OfficeOvertimeReportScreen>},
        {R::officeReportsHours, QStringLiteral("Driver hours report"),
         &page<OfficeHoursReportScreen>},
        {R::officeReportsWalkaround, QStringLiteral("Walkaround compliance"),
         &page<OfficeWalkaroundReportScreen>},
        {R::officeReportsDefects, QStringLiteral("Defect report"), &page<OfficeDefectReportScreen>},
        {R::officeReportsVehicleUsage, QStringLiteral("Vehicle usage report"),
         &page<OfficeVehicleUsageReportScreen>},
        {R::officeReportsMileage, QStringLiteral("Vehicle mileage report"),
         &page<OfficeMileageReportScreen>},
        {R::officeReportsHolidays, QStringLiteral("Holidays & availability"),
         &officeModuleReportPage<Kind::holidays>},
        {R::officeReportsJobs, QStringLiteral("Driver jobs"), &officeModuleReportPage<Kind::jobs>},
        {R::officeReportsFuelLogs, QStringLiteral("Fuel logs"),
         &officeModuleReportPage<Kind::fuelLogs>},
        {R::officeReportsTyreTread, QStringLiteral("Tyre tread depth"),
         &officeModuleReportPage<Kind::tyreTread>},
        {R::officeReportsIncidents, QStringLiteral("Incidents"),
         &officeModuleReportPage<Kind::incidents>},
        {R::officeReportsCompliance, QStringLiteral("Driver compliance"),
         &officeModuleReportPage<Kind::compliance>},
    };
}
