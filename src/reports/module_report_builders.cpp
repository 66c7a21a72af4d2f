/*
 * Turns lists of domain records into the rows of the compliance, incident, tyre, fuel, job and
 * holiday reports. Each builder leaves out the records that do not belong, copies the rest into
 * rows and sorts them with a stable sort, so ties keep the order of the input. The builders share
 * no state and leave their input unchanged. The counts at the top are worked out from a report's
 * rows at each call, so a record the builder left out is not counted.
 */
#include "reports/module_report_builders.h"

#include <algorithm>
#include <cmath>

#include "availability/driver_availability_presentation.h"
#include "checks/check_formatters.h"
#include "checks/operational_readings_constants.h"
#include "incidents/incident_display_names.h"

// Relies on the status copied from the calendar entry and compares no dates, so a row counts as
// expired just when its entry said so.
int ComplianceExpiryReport::expiredCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const ComplianceExpiryReportRow &row) {
        return row.status == ComplianceRecordStatus::expired;
    }));
}

// Open is defined by exclusion: a status added to the enum later counts as open until it is listed
// here.
int IncidentReport::openCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const IncidentReportRow &row) {
        return row.status != IncidentStatus::resolved && row.status != IncidentStatus::closed
            && row.status != IncidentStatus::archived;
    }));
}

// Unlike the incident count, this one takes a single status, so a status added later is not
// counted.
int JobsReport::openCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const JobsReportRow &row) {
        return row.status == DriverVehicleJobStatus::open;
    }));
}

int HolidayReport::pendingCount() const
{
    return int(std::count_if(rows.begin(), rows.end(), [](const HolidayReportRow &row) {
        return row.status == AvailabilityRequestStatus::submitted;
    }));
}

namespace {

// Whether an instant on the edge of the period belongs is left to ReportDateRange, which gives
// compliance, incidents and jobs the same rule. Holidays are spans and test for overlap instead.
bool inPeriod(const platform::DateTime &instant, const ReportDateRange &period)
{
    return period.contains(instant);
}

// The trimmed text, or the fallback when there is none or nothing is left.
QString labelOr(const std::optional<QString> &text, const QString &fallback)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

// A missing reading stays missing in the row instead of going through the formatter, so the report
// can tell it from a reading that was taken.
std::optional<QString> fuelLabel(const std::optional<FuelLevelReading> &reading)
{
    if (!reading)
        return std::nullopt;
    return CheckFormatters::fuelLevelDisplay(reading);
}

std::optional<QString> adblueLabel(const std::optional<AdBlueLevelReading> &reading)
{
    if (!reading)
        return std::nullopt;
    return CheckFormatters::adblueLevelDisplay(reading);
}

// A check without a submission time is dated by its start, so each row has a time to sort by.
platform::DateTime capturedAt(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

// The comparison must stay strict, as the sort requires: two rows with equal keys are neither
// before the other, and so keep their input order.
template <typename Row, typename Key> void newestFirst(QList<Row> &rows, Key key)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [&key](const Row &a, const Row &b) { return key(a).isAfter(key(b)); });
}

} // namespace

ComplianceExpiryReport
ModuleReportBuilders::compliance(const QList<ComplianceCalendarEntry> &entries,
                                 const ReportDateRange &period)
{
    ComplianceExpiryReport report;
    for (const ComplianceCalendarEntry &entry : entries) {
        if (!inPeriod(entry.expiryDate, period))
            continue;
        // The values are matched to the row's fields by position, here and in the other braced
        // rows, so reordering the fields of a row type means reordering these too. Neighbours of
        // the same type would swap without a compile error.
        report.rows.append(ComplianceExpiryReportRow{entry.recordId, entry.driverName,
                                                     entry.complianceTypeName, entry.expiryDate,
                                                     entry.status});
    }
    // Earliest expiry first, the reverse of the other reports, so newestFirst does not fit here.
    std::stable_sort(report.rows.begin(), report.rows.end(),
                     [](const ComplianceExpiryReportRow &a, const ComplianceExpiryReportRow &b) {
                         return a.expiryDate.isBefore(b.expiryDate);
                     });
    return report;
}

IncidentReport ModuleReportBuilders::incidents(const QList<Incident> &incidents,
                                               const ReportDateRange &period)
{
    IncidentReport report;
    for (const Incident &incident : incidents) {
        if (!inPeriod(incident.occurredAt, period))
            continue;
        report.rows.append(IncidentReportRow{incident.id, IncidentDisplayNames::titleOf(incident),
                                             incident.status, incident.occurredAt,
                                             incident.reporterName, incident.locationDescription,
                                             incident.description});
    }
    newestFirst(report.rows, [](const IncidentReportRow &row) { return row.occurredAt; });
    return report;
}

// Takes no period, so the checks passed in decide the dates the report covers.
TyreTreadReport ModuleReportBuilders::tyreTreadDepths(const QList<WalkaroundCheck> &checks)
{
    TyreTreadReport report;
    for (const WalkaroundCheck &check : checks) {
        if (check.status == WalkaroundCheckStatus::draft)
            continue;
        // One measured tyre is enough to keep the check. A reading marked not applicable does not
        // count even if it holds a depth. The row then carries the whole list of readings, the
        // unmeasured ones included.
        const bool measured
            = std::any_of(check.tyreTreadDepths.begin(), check.tyreTreadDepths.end(),
                          [](const TyreTreadReading &reading) {
                              return reading.millimetres && !reading.notApplicable;
                          });
        if (!measured)
            continue;
        report.rows.append(TyreTreadReportRow{check.id, check.vehicle.registration,
                                              check.driverNameSnapshot, capturedAt(check),
                                              check.tyreTreadDepths, check.mileage});
    }
    newestFirst(report.rows, [](const TyreTreadReportRow &row) { return row.capturedAt; });
    return report;
}

FuelLogReport ModuleReportBuilders::fuelLogs(const QList<WalkaroundCheck> &checks)
{
    FuelLogReport report;
    for (const WalkaroundCheck &check : checks) {
        if (check.status == WalkaroundCheckStatus::draft)
            continue;
        // A check made from the operational readings template is kept even with neither level, and
        // its row may then show just the mileage. Any other check needs a fuel or an AdBlue level.
        const bool readingsOnly
            = check.templateKey == OperationalReadingsConstants::operationalReadingsKey;
        if (!readingsOnly && !check.fuelLevel && !check.adblueLevel)
            continue;
        QString source = QStringLiteral("walkaround");
        if (readingsOnly) {
            // A missing usage id and an empty one are treated alike: both make the source
            // "fuel_check", while a filled one makes it "usage_end".
            const bool endOfUse = !check.shiftVehicleUsageId.value_or(QString()).isEmpty();
            source = endOfUse ? QStringLiteral("usage_end") : QStringLiteral("fuel_check");
        }
        report.rows.append(FuelLogReportRow{
            check.id, check.vehicle.registration, check.driverNameSnapshot, capturedAt(check),
            source, fuelLabel(check.fuelLevel), adblueLabel(check.adblueLevel), check.mileage});
    }
    newestFirst(report.rows, [](const FuelLogReportRow &row) { return row.capturedAt; });
    return report;
}

JobsReport ModuleReportBuilders::jobs(const QList<DriverVehicleJob> &jobs,
                                      const ReportDateRange &period)
{
    JobsReport report;
    for (const DriverVehicleJob &job : jobs) {
        // A job belongs to the period of its due date, and to that of its creation only when it
        // has none: one created on 28 January and due on 3 February is in a February report, not a
        // January one.
        const platform::DateTime reference = job.dueAt.value_or(job.createdAt);
        if (!inPeriod(reference.toUtc(), period))
            continue;
        JobsReportRow row;
        row.jobId = job.id;
        row.kind = job.kind;
        row.status = job.status;
        // A missing or blank name still gives the row a readable label.
        row.driverName = labelOr(job.driverDisplayName, QStringLiteral("Driver"));
        row.vehicleRegistration = labelOr(job.vehicleRegistration, QStringLiteral("Vehicle"));
        row.createdAt = job.createdAt;
        row.dueAt = job.dueAt;
        row.completedAt = job.completedAt;
        row.notes = job.notes;
        row.startMileage = job.startMileage;
        row.startFuel = fuelLabel(job.startFuelLevel);
        row.startAdblue = adblueLabel(job.startAdBlueLevel);
        row.endMileage = job.endMileage;
        row.endFuel = fuelLabel(job.endFuelLevel);
        row.endAdblue = adblueLabel(job.endAdBlueLevel);
        report.rows.append(std::move(row));
    }
    // The same fallback as the period test above; the two must change together, or rows would be
    // ordered by another date than the one that let them in.
    newestFirst(report.rows,
                [](const JobsReportRow &row) { return row.dueAt.value_or(row.createdAt); });
    return report;
}

HolidayReport ModuleReportBuilders::holidays(const ReportDateRange &period,
                                             const QList<DriverAvailabilityRequest> &requests)
{
    const platform::DateTime periodStart = period.start().instant();
    const platform::DateTime periodEnd = period.end().instant();
    HolidayReport report;
    for (const DriverAvailabilityRequest &request : requests) {
        // Keeps a request that overlaps the period, even if it starts before or ends after it. For
        // a period from 1 March 00:00 to 1 April 00:00, a request starting exactly at the end is
        // left out, while one ending exactly at the start is kept.
        if (!request.startAt.isBefore(periodEnd) || request.endAt.isBefore(periodStart))
            continue;
        std::optional<double> days;
        // A request ending in 2099 or later is still listed, but without a day count. Otherwise
        // the count covers the whole request, not just the part inside the period.
        if (request.endAt.year() < 2099) {
            days = DriverAvailabilityPresentation::requestDayCount(request.allDay, request.startAt,
                                                                   request.endAt);
        }
        // No status is filtered out, so refused or withdrawn requests would appear as well;
        // pendingCount picks out the submitted ones.
        report.rows.append(HolidayReportRow{
            request.id, labelOr(request.driverName, QStringLiteral("Driver")),
            labelOr(request.availabilityTypeName, QStringLiteral("Availability")), request.status,
            request.startAt, request.endAt, request.allDay, days, request.driverReason});
    }
    newestFirst(report.rows, [](const HolidayReportRow &row) { return row.startAt; });
    return report;
}
