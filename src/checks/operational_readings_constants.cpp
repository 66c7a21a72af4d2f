/*
 * Works in two passes over the same list: the first gathers the vehicle uses that have a non-draft
 * check outside the two readings keys, the second copies across the checks to keep.
 */
#include "checks/operational_readings_constants.h"

#include <QSet>

namespace {

bool isReadingsKey(const std::optional<QString> &key)
{
    return key
        && (*key == OperationalReadingsConstants::operationalReadingsKey
            || *key == OperationalReadingsConstants::tyreTreadReadingsKey);
}

bool hasText(const std::optional<QString> &value)
{
    return value && !value->isEmpty();
}

} // namespace

QList<WalkaroundCheck>
OperationalReadingsConstants::withoutMergedEndOfUse(const QList<WalkaroundCheck> &checks)
{
    QSet<QString> usagesWithFullCheck;
    for (const WalkaroundCheck &check : checks) {
        // A check without a template key counts as a full check, since isReadingsKey is false for
        // nullopt.
        if (!isReadingsKey(check.templateKey) && check.status != WalkaroundCheckStatus::draft
            && hasText(check.shiftVehicleUsageId))
            usagesWithFullCheck.insert(*check.shiftVehicleUsageId);
    }
    QList<WalkaroundCheck> kept;
    // Needs the complete set, because a readings record may stand before its full check.
    for (const WalkaroundCheck &check : checks) {
        if (hasText(check.mergedIntoCheckId))
            continue;
        if (check.templateKey == operationalReadingsKey && hasText(check.shiftVehicleUsageId)
            && usagesWithFullCheck.contains(*check.shiftVehicleUsageId))
            continue;
        kept.append(check);
    }
    return kept;
}
