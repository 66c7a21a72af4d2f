/*
 * Translates the kind and status of a driver's vehicle job between wire text and enums, and builds
 * the labels shown for a job. Each table serves both directions, so reading and writing cannot
 * drift apart. The labels are worked out on each call from the job's optional names, with a fixed
 * word in place of a blank one.
 */
#include "fleet/driver_vehicle_job.h"

#include "backend/wire_value_table.h"

namespace {

// The fallback kind, cleaning, needs its row as well, because wireTableText looks up the outgoing
// text here.
constexpr WireValue<DriverVehicleJobKind> kDriverVehicleJobKindWire[] = {
    {DriverVehicleJobKind::cleaning, "cleaning"},
    {DriverVehicleJobKind::runOut, "run_out"},
};

constexpr WireValue<DriverVehicleJobStatus> kDriverVehicleJobStatusWire[] = {
    {DriverVehicleJobStatus::open, "open"},
    {DriverVehicleJobStatus::completed, "completed"},
    {DriverVehicleJobStatus::cancelled, "cancelled"},
};

// Absent, empty and whitespace-only text all count as blank and give the fallback.
QString trimmedOr(const std::optional<QString> &text, const QString &fallback)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

DriverVehicleJobKind driverVehicleJobKindFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDriverVehicleJobKindWire, text).value_or(DriverVehicleJobKind::cleaning);
}

QString driverVehicleJobKindWireValue(DriverVehicleJobKind kind)
{
    return wireTableText(kDriverVehicleJobKindWire, kind);
}

DriverVehicleJobStatus driverVehicleJobStatusFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDriverVehicleJobStatusWire, text).value_or(DriverVehicleJobStatus::open);
}

QString driverVehicleJobStatusWireValue(DriverVehicleJobStatus status)
{
    return wireTableText(kDriverVehicleJobStatusWire, status);
}

QString DriverVehicleJob::vehicleLabel() const
{
    return trimmedOr(vehicleRegistration, QStringLiteral("Vehicle"));
}

QString DriverVehicleJob::driverLabel() const
{
    return trimmedOr(driverDisplayName, QStringLiteral("Driver"));
}

QString DriverVehicleJob::taskTitle() const
{
    // A cleaning job ignores jobTypeName even when it is set. A run-out named " Delivery " on AB12
    // CDE gives "Delivery · AB12 CDE".
    if (kind == DriverVehicleJobKind::cleaning)
        return QStringLiteral("Clean ") + vehicleLabel();
    const QString jobName = jobTypeName.value_or(QString()).trimmed();
    const QString separator = QStringLiteral(" \u00B7 ");
    if (!jobName.isEmpty())
        return jobName + separator + vehicleLabel();
    return QStringLiteral("Run out") + separator + vehicleLabel();
}
