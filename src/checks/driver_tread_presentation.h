#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/walkaround_check.h"
#include "fleet/vehicle.h"

// The texts of the driver's tread screens.
class DriverTreadPresentation
{
public:
    DriverTreadPresentation() = delete;

    static QString readingsSummary(const QList<TyreTreadReading> &readings);
    static QString latestLine(const std::optional<WalkaroundCheck> &check);
    // Submitted, else started, in the device's local time: 07/03/2025.
    static QString checkedOnDate(const WalkaroundCheck &check);
    // Nickname, else make and model; none when nothing remains.
    static std::optional<QString> vehicleMeta(const Vehicle &vehicle);
};
