#include "fleet/driver_vehicle_job.h"

namespace {

QString trimmedOr(const std::optional<QString> &text, const QString &fallback)
{
    const QString trimmed = text.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? fallback : trimmed;
}

} // namespace

DriverVehicleJobKind driverVehicleJobKindFromString(const std::optional<QString> &text)
{
    return text == QStringLiteral("run_out") ? DriverVehicleJobKind::runOut
                                             : DriverVehicleJobKind::cleaning;
}

QString driverVehicleJobKindWireValue(DriverVehicleJobKind kind)
{
    return kind == DriverVehicleJobKind::runOut ? QStringLiteral("run_out")
                                                : QStringLiteral("cleaning");
}

DriverVehicleJobStatus driverVehicleJobStatusFromString(const std::optional<QString> &text)
{
    if (text == QStringLiteral("completed"))
        return DriverVehicleJobStatus::completed;
    if (text == QStringLiteral("cancelled"))
        return DriverVehicleJobStatus::cancelled;
    return DriverVehicleJobStatus::open;
}

QString driverVehicleJobStatusWireValue(DriverVehicleJobStatus status)
{
    switch (status) {
    case DriverVehicleJobStatus::completed:
        return QStringLiteral("completed");
    case DriverVehicleJobStatus::cancelled:
        return QStringLiteral("cancelled");
    case DriverVehicleJobStatus::open:
        break;
    }
    return QStringLiteral("open");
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
    if (kind == DriverVehicleJobKind::cleaning)
        return QStringLiteral("Clean ") + vehicleLabel();
    const QString jobName = jobTypeName.value_or(QString()).trimmed();
    const QString separator = QStringLiteral(" \u00B7 ");
    if (!jobName.isEmpty())
        return jobName + separator + vehicleLabel();
    return QStringLiteral("Run out") + separator + vehicleLabel();
}
