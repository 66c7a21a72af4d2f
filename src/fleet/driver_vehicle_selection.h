#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "fleet/vehicle.h"

// The search of the driver's vehicle list: registration or a nickname that is not blank, both
// without regard to case; a blank search keeps every vehicle, in list order.
QList<Vehicle> filterDriverVehicles(const QList<Vehicle> &vehicles, const QString &search);

// The label of the vehicle's type, none without a type.
std::optional<QString> vehicleTypeLabel(const Vehicle &vehicle);

// The line under a vehicle's registration on its card: nickname and type, those present.
std::optional<QString> driverVehicleCardMeta(const Vehicle &vehicle);

// "AB12 CDE has 1 unresolved defect." / "... has 3 unresolved defects."
QString outstandingDefectsSummary(const QString &registration, int count);
