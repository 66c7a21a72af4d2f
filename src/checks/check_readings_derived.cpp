/*
 * Picks out, per vehicle, the most recent fuel level, AdBlue level, tread check or check from a
 * list that is already loaded. Level queries go through one template that gets passed two
 * selectors, one for the end-of-use level and one for the level at the check. Queries that return
 * a whole check for one vehicle go through a second template with an accept test. Both compare
 * times with a strict isAfter, so the order of the input list decides ties. Nothing is kept
 * between calls and the input lists are not changed.
 */
#include "checks/check_readings_derived.h"

#include "checks/operational_readings_constants.h"

namespace {

// A check not yet submitted has no submittedAt, so its start stands in and it can still be ordered
// against submitted ones.
platform::DateTime submittedOrStarted(const WalkaroundCheck &check)
{
    return check.submittedAt.value_or(check.startedAt);
}

// When a level was read: the end-of-use time belongs only to an end-of-use level.
template <typename Level>
platform::DateTime readingTime(const WalkaroundCheck &check, const std::optional<Level> &endLevel)
{
    // Both parts are needed. If a check started with both levels but only fuel was read again at
    // 17:00, fuel is dated 17:00 while AdBlue keeps the submission time.
    if (endLevel && check.endReadingsAt)
        return *check.endReadingsAt;
    return submittedOrStarted(check);
}

// One pass; a check replaces its vehicle's entry only when strictly later.
template <typename Level, typename EndLevelOf, typename LevelOf>
QHash<QString, Level> latestLevels(const QList<WalkaroundCheck> &checks,
                                   const std::optional<QString> &onlyVehicleId,
                                   EndLevelOf endLevelOf, LevelOf levelOf)
{
    // The time stays beside the level only while checks are being compared; it is dropped before
    // returning.
    struct Entry
    {
        platform::DateTime at;
        Level level;
    };
    QHash<QString, Entry> latest;
    for (const WalkaroundCheck &check : checks) {
        const QString &vehicleId = check.vehicle.id;
        if (onlyVehicleId && vehicleId != *onlyVehicleId)
            continue;
        const std::optional<Level> &endLevel = endLevelOf(check);
        const std::optional<Level> &level = levelOf(check);
        // Skipping here, before any time is compared, keeps a newer check without a level from
        // hiding an older one that has it.
        if (!endLevel && !level)
            continue;
        const platform::DateTime at = readingTime(check, endLevel);
        const auto found = latest.constFind(vehicleId);
        // With times 08:00, 08:00 and 09:00 the second is ignored and the third replaces the
        // first. The end-of-use level wins over the level at the check.
        if (found == latest.constEnd() || at.isAfter(found->at))
            latest.insert(vehicleId, Entry{at, endLevel ? *endLevel : *level});
    }
    QHash<QString, Level> levels;
    for (auto it = latest.constBegin(); it != latest.constEnd(); ++it)
        levels.insert(it.key(), it->level);
    return levels;
}

QHash<QString, FuelLevelReading> latestFuel(const QList<WalkaroundCheck> &checks,
                                            const std::optional<QString> &onlyVehicleId)
{
    return latestLevels<FuelLevelReading>(
        checks, onlyVehicleId,
        [](const WalkaroundCheck &check) -> const auto & { return check.endFuelLevel; },
        [](const WalkaroundCheck &check) -> const auto & { return check.fuelLevel; });
}

bool hasMeasuredTread(const WalkaroundCheck &check)
{
    // One tyre with a depth that is not marked notApplicable is enough; an empty list gives false.
    for (const TyreTreadReading &reading : check.tyreTreadDepths) {
        if (reading.millimetres && !reading.notApplicable)
            return true;
    }
    return false;
}

// The check of the vehicle with the latest time among those accepted; first met wins ties.
template <typename Accept>
std::optional<WalkaroundCheck> latestOf(const QString &vehicleId,
                                        const QList<WalkaroundCheck> &checks, Accept accept)
{
    // Points into the caller's list, so a check is copied only once, on return.
    const WalkaroundCheck *latest = nullptr;
    for (const WalkaroundCheck &check : checks) {
        if (check.vehicle.id != vehicleId || !accept(check))
            continue;
        // The null test must come first, because the comparison dereferences latest.
        if (latest == nullptr || submittedOrStarted(check).isAfter(submittedOrStarted(*latest)))
            latest = &check;
    }
    if (latest == nullptr)
        return std::nullopt;
    return *latest;
}

} // namespace

bool CheckReadingsDerived::isReadingsOnlyCheck(const WalkaroundCheck &check)
{
    // A check that has items counts as a full one even under a readings-only key.
    return check.items.isEmpty()
        && (check.templateKey == OperationalReadingsConstants::operationalReadingsKey
            || check.templateKey == OperationalReadingsConstants::tyreTreadReadingsKey);
}

QHash<QString, FuelLevelReading>
CheckReadingsDerived::latestFuelByVehicleId(const QList<WalkaroundCheck> &checks)
{
    return latestFuel(checks, std::nullopt);
}

QHash<QString, AdBlueLevelReading>
CheckReadingsDerived::latestAdblueByVehicleId(const QList<WalkaroundCheck> &checks)
{
    return latestLevels<AdBlueLevelReading>(
        checks, std::nullopt,
        [](const WalkaroundCheck &check) -> const auto & { return check.endAdblueLevel; },
        [](const WalkaroundCheck &check) -> const auto & { return check.adblueLevel; });
}

std::optional<FuelLevelReading>
CheckReadingsDerived::latestFuelForVehicle(const QString &vehicleId,
                                           const QList<WalkaroundCheck> &checks)
{
    // Passing the id limits the pass to this vehicle, so the hash holds one entry at most.
    const QHash<QString, FuelLevelReading> levels = latestFuel(checks, vehicleId);
    const auto found = levels.constFind(vehicleId);
    if (found == levels.constEnd())
        return std::nullopt;
    return *found;
}

QHash<QString, WalkaroundCheck>
CheckReadingsDerived::latestTyreTreadCheckByVehicleId(const QList<WalkaroundCheck> &checks)
{
    QHash<QString, WalkaroundCheck> latest;
    for (const WalkaroundCheck &check : checks) {
        if (!hasMeasuredTread(check))
            continue;
        const auto found = latest.constFind(check.vehicle.id);
        // The whole check is stored, so its time can be worked out again for the next comparison.
        if (found == latest.constEnd()
            || submittedOrStarted(check).isAfter(submittedOrStarted(*found)))
            latest.insert(check.vehicle.id, check);
    }
    return latest;
}

std::optional<WalkaroundCheck>
CheckReadingsDerived::latestCompletedPlimsorraForVehicle(const QString &vehicleId,
                                                         const QList<WalkaroundCheck> &checks)
{
    // With submittedAt required, "submitted, else started" is the submission time.
    return latestOf(vehicleId, checks, [](const WalkaroundCheck &check) {
        return !isReadingsOnlyCheck(check) && check.status != WalkaroundCheckStatus::draft
            && check.submittedAt.has_value();
    });
}

std::optional<WalkaroundCheck>
CheckReadingsDerived::latestCheckForVehicle(const QString &vehicleId,
                                            const QList<WalkaroundCheck> &checks)
{
    // Drafts and readings-only checks are accepted too.
    return latestOf(vehicleId, checks, [](const WalkaroundCheck &) { return true; });
}
