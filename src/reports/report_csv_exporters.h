#pragma once

#include <QString>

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
};
