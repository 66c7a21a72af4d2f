#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "platform/time/date_time.h"
#include "reports/module_report_models.h"
#include "reports/report_data_bundle.h"
#include "reports/report_date_range.h"
#include "reports/report_hide_service.h"
#include "reports/report_models.h"
#include "sites/depot.h"
#include "time/company_clock.h"
#include "workplace/company.h"

// The headline figures of every report of one period at once.
struct ReportsHubSnapshot
{
    AttendanceReportSummary attendance;
    DriverHoursSummary hours;
    WalkaroundComplianceSummary walkaround;
    DefectReportSummary defects;
    VehicleUsageReportSummary vehicleUsage;
    int mileageReadingCount = 0; // missing readings included
    QList<ManagementInsight> insights;
    // The module figures read 0 when their module could not be read.
    int holidayRequestCount = 0;
    int openJobCount = 0;
    int fuelLogCount = 0;
    int tyreTreadReadingCount = 0;
    bool tyreTreadEnabled = false; // the company's tread-depth checks switch
    int incidentCount = 0;
    int complianceExpiryCount = 0;
    int pendingOvertimeCount = 0;
};

// The one entry point of the report engine. A screen makes its own; nothing is kept between
// calls, so every report loads its period afresh through the facades of the active workplace,
// applies hides and office deletes, and runs the pure calculators away from the GUI thread.
class ReportService
{
public:
    explicit ReportService(CompanyScope scope = CompanyScope());

    QCoro::Task<Company> company() const;
    // The company's zone; a failing company lookup reaches the caller unchanged.
    QCoro::Task<CompanyClock> clock() const;
    QString companyId() const { return m_scope.requiredCompanyId(); }
    QCoro::Task<ReportDateRange>
    resolvePeriod(ReportPeriodPreset preset,
                  std::optional<platform::DateTime> customStartLocal = std::nullopt,
                  std::optional<platform::DateTime> customEndLocalInclusive = std::nullopt) const;
    // The same on a clock the caller already has, without reading the company again.
    static ReportDateRange
    resolvePeriodOn(const CompanyClock &companyClock, ReportPeriodPreset preset,
                    std::optional<platform::DateTime> customStartLocal = std::nullopt,
                    std::optional<platform::DateTime> customEndLocalInclusive = std::nullopt);

    // Eight reads at once; the first failure fails the bundle. Rows of another company, should
    // the backend return any, are dropped.
    QCoro::Task<ReportDataBundle> loadBundle(ReportDateRange range) const;

    // With a company or depots just read, those stand for the company's and the depots' grace
    // instead of a read.
    QCoro::Task<AttendanceReport>
    attendanceReport(ReportDateRange range, ReportFilters filters = {},
                     std::optional<Company> known = {},
                     std::optional<QList<Depot>> knownDepots = {}) const;
    QCoro::Task<WalkaroundComplianceReport> walkaroundReport(ReportDateRange range,
                                                             ReportFilters filters = {}) const;
    QCoro::Task<DefectReport> defectReport(ReportDateRange range, ReportFilters filters = {}) const;
    // Office-deleted attendance stays in the hours; one grace, the company's, for every shift.
    QCoro::Task<DriverHoursReport> hoursReport(ReportDateRange range) const;
    QCoro::Task<MileageReport> mileageReport(ReportDateRange range) const;
    QCoro::Task<VehicleUsageReport> vehicleUsageReport(ReportDateRange range) const;
    // The hub's reads that need no period (depots, vehicles, jobs, hide lists, pending
    // overtime), started as the hub opens beside its company read, so that the first snapshot
    // takes them over instead of waiting on the company before asking for them.
    struct HubOpening;
    std::shared_ptr<HubOpening> openHub() const;
    // A failing optional read (availability, jobs, incidents, compliance, pending overtime)
    // leaves its figure at 0; a failing bundle or hide list fails the snapshot. With a company
    // just read, or an opening, those stand for their reads; an opening is taken over once.
    QCoro::Task<ReportsHubSnapshot> hubSnapshot(ReportDateRange range,
                                                std::optional<Company> known = {},
                                                std::shared_ptr<HubOpening> opening = {}) const;

    // The module reports of the period. A failing fetch reaches the caller unchanged; records of
    // another workplace than the active one are dropped.
    QCoro::Task<ComplianceExpiryReport> complianceReport(ReportDateRange range) const;
    QCoro::Task<IncidentReport> incidentReport(ReportDateRange range) const;
    QCoro::Task<TyreTreadReport> tyreTreadReport(ReportDateRange range) const;
    QCoro::Task<FuelLogReport> fuelLogReport(ReportDateRange range) const;
    // Every job of the workplace, of any kind, status and driver, placed by its due time.
    QCoro::Task<JobsReport> jobsReport(ReportDateRange range) const;
    QCoro::Task<HolidayReport> holidayReport(ReportDateRange range) const;
    // Every pending overtime request scheduled from 90 days ago to 2 days ahead, whatever the
    // period and office deletes; latest requested (else scheduled) end first.
    QCoro::Task<QList<AttendanceReportRow>> pendingOvertimeRows() const;

    // Hides the row's check, or its vehicle use when it has none (how a missing row goes).
    QCoro::Task<> hideWalkaroundRow(WalkaroundComplianceRow row) const;
    QCoro::Task<> deleteAttendanceRow(QString shiftId) const;

    // The instant every rule of one call reads: the current time in UTC.
    static platform::DateTime now();

private:
    // What the attendance rows rest on alone: the company's and each depot's grace, the
    // period's shifts and attendance, with the office deletes; all five at once.
    struct AttendanceInputs
    {
        ReportDataBundle bundle;
        QSet<QString> deleted;
    };
    QCoro::Task<AttendanceInputs>
    loadAttendanceInputs(ReportDateRange range, std::optional<Company> known,
                         std::optional<QList<Depot>> knownDepots) const;

    // The load's result, or the fallback when it fails in any way.
    template <typename T>
    static QCoro::Task<T> ignoreErrors(std::function<QCoro::Task<T>()> load, T fallback);

    CompanyScope m_scope;
    ReportHideService m_hides;
};
