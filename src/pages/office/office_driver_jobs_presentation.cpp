/*
 * Turns driver vehicle jobs and the state of the allocation form into display text, and the form
 * into the allocation to send. No state is kept between calls, though the due-time functions also
 * depend on the device's time zone. An empty optional kind stands for the unfiltered list, so it
 * selects the general wording. For the form, formKind settles the kind, checkForm reports what is
 * missing or unreadable, and allocationFor builds the allocation without checking again, so
 * checkForm has to pass first. needsClockOut and sameJob then work on built allocations.
 */
#include "pages/office/office_driver_jobs_presentation.h"

#include <QTime>
#include <algorithm>

#include "checks/check_formatters.h"
#include "platform/json/text_form.h"
#include "platform/text/padding.h"

namespace OfficeDriverJobsPresentation {

std::optional<DriverVehicleJobKind> kindFromQuery(const std::optional<QString> &query)
{
    // An empty optional compares unequal to both texts, so an absent query takes the same path as
    // an unknown one. The match is exact: "Cleaning" with a capital gives no kind.
    if (query == QLatin1String("cleaning"))
        return DriverVehicleJobKind::cleaning;
    if (query == QLatin1String("run_out"))
        return DriverVehicleJobKind::runOut;
    return std::nullopt;
}

std::optional<QString> kindQuery(const std::optional<DriverVehicleJobKind> &kind)
{
    // The wire value must stay in step with the texts kindFromQuery accepts, or a filter written
    // into a route would be read back as no filter.
    if (!kind)
        return std::nullopt;
    return driverVehicleJobKindWireValue(*kind);
}

QString headline(const std::optional<DriverVehicleJobKind> &kind)
{
    // Comparing an empty optional with a kind is false, so no separate null test is needed before
    // falling through to the general text.
    if (kind == DriverVehicleJobKind::cleaning)
        return QStringLiteral("Cleaning jobs");
    if (kind == DriverVehicleJobKind::runOut)
        return QStringLiteral("Run outs");
    return QStringLiteral("Driver jobs");
}

QString subtitle(const std::optional<DriverVehicleJobKind> &kind)
{
    if (kind == DriverVehicleJobKind::cleaning)
        return QStringLiteral("Allocate vehicle cleaning jobs to drivers.");
    if (kind == DriverVehicleJobKind::runOut)
        return QStringLiteral("Allocate run outs to drivers for specific vehicles.");
    return QStringLiteral("Allocate cleaning jobs and run outs to drivers.");
}

QString emptyTitle(DriverVehicleJobStatus status)
{
    switch (status) {
    case DriverVehicleJobStatus::open:
        return QStringLiteral("No open jobs yet");
    case DriverVehicleJobStatus::completed:
        return QStringLiteral("No completed jobs");
    case DriverVehicleJobStatus::cancelled:
        return QStringLiteral("No cancelled jobs");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets the
    // compiler warn when a new status is added without a text.
    return {};
}

QString emptyMessage(const std::optional<DriverVehicleJobKind> &kind)
{
    if (kind == DriverVehicleJobKind::cleaning)
        return QStringLiteral(
            "Allocate a cleaning job to a driver and vehicle. It appears in their Tasks list.");
    if (kind == DriverVehicleJobKind::runOut)
        return QStringLiteral(
            "Allocate a run out to a driver and vehicle. It appears in their Tasks list.");
    return QStringLiteral(
        "Allocate a cleaning job or run out to a driver. It appears in their Tasks list.");
}

QString kindLabel(DriverVehicleJobKind kind)
{
    return kind == DriverVehicleJobKind::runOut ? QStringLiteral("Run out")
                                                : QStringLiteral("Cleaning");
}

QString statusLabel(DriverVehicleJobStatus status)
{
    switch (status) {
    case DriverVehicleJobStatus::open:
        return QStringLiteral("Open");
    case DriverVehicleJobStatus::completed:
        return QStringLiteral("Completed");
    case DriverVehicleJobStatus::cancelled:
        return QStringLiteral("Cancelled");
    }
    return {};
}

QString mileageText(double miles)
{
    return platform::json::doubleText(miles) + QStringLiteral(" mi");
}

// Optional parts are appended only when present, so the join leaves no empty slot between
// separators. A run out with a start of 12000.5 and neither end nor due time reads "<driver> · Run
// out · Start 12000.5 mi".
QString jobLine(const DriverVehicleJob &job)
{
    QStringList parts{job.driverLabel(), kindLabel(job.kind)};
    if (job.kind == DriverVehicleJobKind::runOut && job.startMileage)
        parts.append(QStringLiteral("Start ") + mileageText(*job.startMileage));
    if (job.kind == DriverVehicleJobKind::runOut && job.endMileage)
        parts.append(QStringLiteral("End ") + mileageText(*job.endMileage));
    if (job.dueAt)
        parts.append(QStringLiteral("Due ") + platform::time::dateKey(job.dueAt->toUtc().date()));
    return parts.join(QStringLiteral(" \u00b7 "));
}

QString detailLine(const DriverVehicleJob &job)
{
    return QStringList{job.driverLabel(), kindLabel(job.kind), statusLabel(job.status)}.join(
        QStringLiteral(" \u00b7 "));
}

QString readingsText(const std::optional<double> &mileage,
                     const std::optional<FuelLevelReading> &fuel,
                     const std::optional<AdBlueLevelReading> &adBlue)
{
    // Mileage decides whether the block counts as recorded: fuel or AdBlue levels given without
    // one are not shown.
    if (!mileage)
        return QStringLiteral("Not recorded yet");
    return mileageText(*mileage) + CheckFormatters::fluidsSuffix(fuel, adBlue);
}

// checkForm and allocationFor both take the kind from here, so the form is checked under the same
// kind it is sent with.
DriverVehicleJobKind formKind(const OfficeDriverJobAllocateForm &form)
{
    if (form.chosenKind)
        return *form.chosenKind;
    if (form.routeKind)
        return *form.routeKind;
    return DriverVehicleJobKind::cleaning;
}

QString namedJobLabel(const ShiftNotePreset &preset)
{
    if (preset.hasClockOutGeofence())
        return preset.name;
    return preset.name + QStringLiteral(" (no clock-out zone)");
}

QString zoneLabel(const JobClockOutZone &zone)
{
    return zone.name + QStringLiteral(" \u00b7 ")
        + (zone.geofenceType == DepotGeofenceType::polygon ? QStringLiteral("Custom shape")
                                                           : QStringLiteral("Circle"));
}

QList<JobClockOutZone> listedZones(const QList<JobClockOutZone> &loaded,
                                   const QList<JobClockOutZone> &drawn)
{
    QList<JobClockOutZone> zones = loaded;
    for (const JobClockOutZone &zone : drawn) {
        // Matching is by id against the loaded list, so the loaded copy's name and shape are the
        // ones kept. Loaded A, B with drawn B, C gives A, B, C.
        const bool listed
            = std::any_of(loaded.cbegin(), loaded.cend(),
                          [&zone](const JobClockOutZone &l) { return l.id == zone.id; });
        if (!listed)
            zones.append(zone);
    }
    return zones;
}

std::optional<int> extensionMinutes(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The flag is what tells a typed "0" from a failed parse, as toInt returns 0 for both. "180"
    // gives 180, while "1.5", "2h" and a number too large for int give none.
    bool ok = false;
    const int minutes = trimmed.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return minutes;
}

OfficeDriverJobAllocateChecks checkForm(const OfficeDriverJobAllocateForm &form, int namedJobCount)
{
    OfficeDriverJobAllocateChecks checks;
    // With no named jobs to pick from, the choice cannot be required, or a run out could never
    // pass the check.
    if (formKind(form) == DriverVehicleJobKind::runOut && namedJobCount > 0 && !form.namedJobId)
        checks.namedJob = QStringLiteral("Choose which job this run-out is");
    // Text that is not a whole number would be sent as no extension at all, so it is refused
    // rather than dropped unseen.
    if (formKind(form) == DriverVehicleJobKind::runOut && !form.extensionText.trimmed().isEmpty()
        && !extensionMinutes(form.extensionText))
        checks.extension = QStringLiteral("Enter a whole number of minutes");
    // Driver and vehicle are required for both kinds, so these two checks stand outside the
    // run-out conditions.
    if (!form.driverId)
        checks.driver = QStringLiteral("Choose a driver");
    if (!form.vehicleId)
        checks.vehicle = QStringLiteral("Choose a vehicle");
    return checks;
}

// Does not report problems: a missing driver or vehicle becomes an empty id, and an unreadable
// extension becomes none. checkForm catches these cases, so it has to run first with the same form
// and count.
DriverVehicleJobAllocation allocationFor(const OfficeDriverJobAllocateForm &form, int namedJobCount)
{
    DriverVehicleJobAllocation allocation;
    allocation.driverId = form.driverId.value_or(QString());
    allocation.vehicleId = form.vehicleId.value_or(QString());
    allocation.kind = formKind(form);
    allocation.notes = form.notes;
    allocation.dueAt = form.dueAt;
    if (allocation.kind == DriverVehicleJobKind::runOut) {
        // Uses the same condition as checkForm, so a named job id still held by the form is not
        // sent when the list of named jobs is empty.
        if (namedJobCount > 0)
            allocation.jobTypeId = form.namedJobId;
        allocation.clockOutExtendMinutes = extensionMinutes(form.extensionText);
        allocation.clockOutZoneId = form.zoneId;
    }
    return allocation;
}

bool needsClockOut(const DriverVehicleJobAllocation &allocation)
{
    // One of the two is enough. A run-out form left at its default extension text of "180" gives
    // 180 minutes, so it needs the call even with no zone chosen.
    return allocation.clockOutExtendMinutes.has_value() || allocation.clockOutZoneId.has_value();
}

bool sameJob(const DriverVehicleJobAllocation &a, const DriverVehicleJobAllocation &b)
{
    // A new field on the allocation that makes it a different job has to be added here. Notes are
    // compared as typed, so a trailing space alone makes two jobs differ.
    return a.driverId == b.driverId && a.vehicleId == b.vehicleId && a.kind == b.kind
        && a.notes == b.notes && a.dueAt == b.dueAt && a.jobTypeId == b.jobTypeId;
}

QString dueText(const std::optional<platform::DateTime> &dueAt)
{
    if (!dueAt)
        return QStringLiteral("Optional");
    // Converted once, so that the date and the time come from the same local moment. Padding keeps
    // the width fixed: five past nine reads "09:05".
    const platform::DateTime local = dueAt->toLocal();
    return platform::time::dateKey(local.year(), local.month(), local.day()) + QLatin1Char(' ')
        + platform::text::zeroPadded(local.hour(), 2) + QLatin1Char(':')
        + platform::text::zeroPadded(local.minute(), 2);
}

platform::DateTime dueFromPick(const QDate &date, const std::optional<QTime> &time)
{
    // Only the hour and minute of the pick are used; its seconds are dropped. The date must be
    // valid, as its parts are passed on unchecked.
    const int hour = time ? time->hour() : 8;
    const int minute = time ? time->minute() : 0;
    return platform::DateTime::local(date.year(), date.month(), date.day(), hour, minute);
}

QDate firstDueDate(const QDate &today)
{
    // Counted from the year alone, so the range stays put within a year: for a day in June 2025 it
    // runs from 1 January 2024 to 1 January 2027.
    return QDate(today.year() - 1, 1, 1);
}

QDate lastDueDate(const QDate &today)
{
    return QDate(today.year() + 2, 1, 1);
}

} // namespace OfficeDriverJobsPresentation
