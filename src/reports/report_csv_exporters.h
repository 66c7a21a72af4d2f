#pragma once

#include <QString>

#include "reports/module_report_models.h"
#include "reports/report_models.h"

// The full text of each report file, one line per report row in the report's own order, after
// the header line. Pure: saving belongs to the caller.
class ReportCsvExporters
{
public:
    ReportCsvExporters() = delete;

    static QString attendance(const AttendanceReport &report);
    // One line per shift record of every driver.
    static QString driverHours(const DriverHoursReport &report);
    // One line per driver, then the "TOTAL" line, which is always there.
    static QString driverHoursWeekSummary(const DriverHoursReport &report);
    static QString walkaroundCompliance(const WalkaroundComplianceReport &report);
    static QString defects(const DefectReport &report);
    static QString vehicleUsage(const VehicleUsageReport &report);
    static QString mileage(const MileageReport &report);

    // The module files. Statuses and kinds are written as their wire labels.
    static QString compliance(const ComplianceExpiryReport &report);
    // The "vehicle" column stays empty: incident rows carry no vehicle.
    static QString incidents(const IncidentReport &report);
    static QString tyreTreadDepths(const TyreTreadReport &report);
    static QString fuelLogs(const FuelLogReport &report);
    static QString jobs(const JobsReport &report);
    // An open-ended request has an empty "days" cell.
    static QString holidays(const HolidayReport &report);
};
