#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "checks/walkaround_check.h"
#include "fleet/level_readings.h"

// The latest readings and checks of each vehicle, derived from the checks a screen loaded.
// Every "latest" keeps the check met first when two share a time: a later one must be strictly
// later to replace it.
class CheckReadingsDerived
{
public:
    CheckReadingsDerived() = delete;

    // No items and one of the readings-only template keys.
    static bool isReadingsOnlyCheck(const WalkaroundCheck &check);

    // The end-of-use level when one was recorded, else the level at the check; read at the
    // end-of-use time when there is one, else at submission, else at the start.
    static QHash<QString, FuelLevelReading>
    latestFuelByVehicleId(const QList<WalkaroundCheck> &checks);
    static QHash<QString, AdBlueLevelReading>
    latestAdblueByVehicleId(const QList<WalkaroundCheck> &checks);
    static std::optional<FuelLevelReading>
    latestFuelForVehicle(const QString &vehicleId, const QList<WalkaroundCheck> &checks);

    // Checks with at least one measured, applicable tread depth; by submission, else start.
    static QHash<QString, WalkaroundCheck>
    latestTyreTreadCheckByVehicleId(const QList<WalkaroundCheck> &checks);

    // The latest submitted full check (not readings-only, not a draft) of the vehicle.
    static std::optional<WalkaroundCheck>
    latestCompletedPlimsorraForVehicle(const QString &vehicleId,
                                       const QList<WalkaroundCheck> &checks);
    // Any check of the vehicle, by submission, else start.
    static std::optional<WalkaroundCheck>
    latestCheckForVehicle(const QString &vehicleId, const QList<WalkaroundCheck> &checks);
};
