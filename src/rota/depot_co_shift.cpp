/*
 * Cuts a colleague's shift down to a name and times, and decides which shifts offer such a view.
 */
#include "rota/depot_co_shift.h"

DepotCoShift DepotCoShift::create(const QString &displayName, const platform::DateTime &start,
                                  const platform::DateTime &end)
{
    const QString name = displayName.trimmed();
    return {name.isEmpty() ? QStringLiteral("Driver") : name, start, end};
}

namespace DepotCoShiftPolicy {

bool showsCoShifts(const Shift &shift)
{
    if (shift.kind == ShiftKind::standby)
        return false;
    if (!shift.depotId || shift.depotId->isEmpty())
        return false;
    // Matched on the name snapshot, ignoring case and outer spaces; the depot id must merely be
    // present.
    static const QString coShiftDepot = QStringLiteral("Marrowcombe International Port").toLower();
    return shift.depotNameSnapshot.value_or(QString()).trimmed().toLower() == coShiftDepot;
}

} // namespace DepotCoShiftPolicy
