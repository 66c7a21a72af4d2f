/*
 * Translates the conflict behaviour to and from its wire text. Both directions read the same
 * table, so a new behaviour needs one row here to be written and read back alike.
 */
#include "availability/driver_availability_settings.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<AvailabilityConflictBehaviour> kAvailabilityConflictBehaviourWire[] = {
    {AvailabilityConflictBehaviour::warningOnly, "warning_only"},
    {AvailabilityConflictBehaviour::blockApproval, "block_approval"},
    {AvailabilityConflictBehaviour::allowWithOverride, "allow_with_override"},
};

} // namespace

AvailabilityConflictBehaviour
availabilityConflictBehaviourFromString(const std::optional<QString> &text)
{
    // Absent text takes the same path as unknown text, so reading does not fail on either.
    return wireTableMatch(kAvailabilityConflictBehaviourWire, text)
        .value_or(AvailabilityConflictBehaviour::warningOnly);
}

QString availabilityConflictBehaviourWireValue(AvailabilityConflictBehaviour behaviour)
{
    return wireTableText(kAvailabilityConflictBehaviourWire, behaviour);
}
