#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "fleet/driver_vehicle_job.h"
#include "fleet/driver_vehicle_job_repository.h"
#include "platform/time/date_time.h"
#include "rota/shift_note_preset.h"
#include "sites/job_clock_out_zone.h"

// What the allocation form holds, apart from its widgets.
struct OfficeDriverJobAllocateForm
{
    std::optional<DriverVehicleJobKind> routeKind;
    std::optional<DriverVehicleJobKind> chosenKind;
    std::optional<QString> driverId;
    std::optional<QString> vehicleId;
    std::optional<QString> namedJobId;
    std::optional<QString> zoneId;
    QString notes;
    QString extensionText = QStringLiteral("180");
    std::optional<platform::DateTime> dueAt;
};

// The texts under the allocation form's fields; none where the field is fine.
struct OfficeDriverJobAllocateChecks
{
    std::optional<QString> namedJob;
    std::optional<QString> extension;
    std::optional<QString> driver;
    std::optional<QString> vehicle;

    bool passed() const { return !namedJob && !extension && !driver && !vehicle; }
};

// The office jobs pages' rules: the list's texts by kind and status, a job's line and readings,
// and the allocation form's labels, checks and what it sends.
namespace OfficeDriverJobsPresentation {

// "cleaning" and "run_out" name a kind; any other value, or none, means all kinds.
std::optional<DriverVehicleJobKind> kindFromQuery(const std::optional<QString> &query);
// The kind's wire text, none for all kinds.
std::optional<QString> kindQuery(const std::optional<DriverVehicleJobKind> &kind);

QString headline(const std::optional<DriverVehicleJobKind> &kind);
QString subtitle(const std::optional<DriverVehicleJobKind> &kind);
QString emptyTitle(DriverVehicleJobStatus status);
QString emptyMessage(const std::optional<DriverVehicleJobKind> &kind);
QString kindLabel(DriverVehicleJobKind kind);
QString statusLabel(DriverVehicleJobStatus status);

// The stored number in its shortest exact form with a decimal point, then " mi".
QString mileageText(double miles);
// The row's second line: driver, kind, run-out mileages, "Due " and the UTC date.
QString jobLine(const DriverVehicleJob &job);
// The detail's line under the title: driver, kind and status.
QString detailLine(const DriverVehicleJob &job);
// A readings block's text: "Not recorded yet" without a mileage, else the mileage and the
// fluid levels present.
QString readingsText(const std::optional<double> &mileage,
                     const std::optional<FuelLevelReading> &fuel,
                     const std::optional<AdBlueLevelReading> &adBlue);

// The kind the form allocates: chosen, else the route's, else cleaning.
DriverVehicleJobKind formKind(const OfficeDriverJobAllocateForm &form);
// The named job's name, with " (no clock-out zone)" when it has no clock-out geofence.
QString namedJobLabel(const ShiftNotePreset &preset);
// "<name> · Custom shape" for a polygon, "<name> · Circle" for a circle.
QString zoneLabel(const JobClockOutZone &zone);
// The loaded zones in their order, then the drawn ones not among them; a drawn zone that is
// also loaded takes the loaded zone's place.
QList<JobClockOutZone> listedZones(const QList<JobClockOutZone> &loaded,
                                   const QList<JobClockOutZone> &drawn);
// A whole number of minutes from the trimmed text; none when blank or not a whole number.
std::optional<int> extensionMinutes(const QString &text);
OfficeDriverJobAllocateChecks checkForm(const OfficeDriverJobAllocateForm &form, int namedJobCount);
// What "Allocate" sends. Notes go as typed; a cleaning job sends no named job, extension or
// zone whatever was chosen before the kind changed.
DriverVehicleJobAllocation allocationFor(const OfficeDriverJobAllocateForm &form,
                                         int namedJobCount);
// Whether the allocation needs the clock-out cover call after the job itself.
bool needsClockOut(const DriverVehicleJobAllocation &allocation);
// Whether the two allocate the same job: the same driver, vehicle, kind, notes, due time and
// named job, whatever their clock-out cover.
bool sameJob(const DriverVehicleJobAllocation &a, const DriverVehicleJobAllocation &b);

// "Optional" while no due time is set, else "YYYY-MM-DD HH:MM" on the device's clock.
QString dueText(const std::optional<platform::DateTime> &dueAt);
// The picked day at the picked time, or at 08:00 when no time was picked, on the device's clock.
platform::DateTime dueFromPick(const QDate &date, const std::optional<QTime> &time);
// The date picker's range: 1 January of last year to 1 January of the year after next.
QDate firstDueDate(const QDate &today);
QDate lastDueDate(const QDate &today);

} // namespace OfficeDriverJobsPresentation
