#pragma once

#include <QList>

#include "reports/module_report_models.h"
#include "reports/report_date_range.h"

// Turns one module's records into its report. Pure; rows that compare equal keep no particular
// order.
class ModuleReportBuilders
{
public:
    ModuleReportBuilders() = delete;

    // Expiries inside the period (start inclusive, end exclusive), earliest first.
    static ComplianceExpiryReport compliance(const QList<ComplianceCalendarEntry> &entries,
                                             const ReportDateRange &period);
    // Incidents that occurred inside the period, newest first.
    static IncidentReport incidents(const QList<Incident> &incidents,
                                    const ReportDateRange &period);
    // Submitted checks with at least one measured depth, newest first.
    static TyreTreadReport tyreTreadDepths(const QList<WalkaroundCheck> &checks);
    // Submitted checks that carry fuel or AdBlue, and every readings-only check, newest first.
    static FuelLogReport fuelLogs(const QList<WalkaroundCheck> &checks);
    // Jobs due (else created) inside the period, newest first.
    static JobsReport jobs(const QList<DriverVehicleJob> &jobs, const ReportDateRange &period);
    // Requests overlapping the period, with all their days, newest start first.
    static HolidayReport holidays(const ReportDateRange &period,
                                  const QList<DriverAvailabilityRequest> &requests);
};
