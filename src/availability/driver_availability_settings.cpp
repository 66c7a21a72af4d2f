#include "availability/driver_availability_settings.h"

AvailabilityConflictBehaviour
availabilityConflictBehaviourFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("block_approval"))
        return AvailabilityConflictBehaviour::blockApproval;
    if (text == QLatin1String("allow_with_override"))
        return AvailabilityConflictBehaviour::allowWithOverride;
    return AvailabilityConflictBehaviour::warningOnly;
}

QString availabilityConflictBehaviourWireValue(AvailabilityConflictBehaviour behaviour)
{
    switch (behaviour) {
    case AvailabilityConflictBehaviour::warningOnly:
        return QStringLiteral("warning_only");
    case AvailabilityConflictBehaviour::blockApproval:
        return QStringLiteral("block_approval");
    case AvailabilityConflictBehaviour::allowWithOverride:
        return QStringLiteral("allow_with_override");
    }
    return QStringLiteral("warning_only");
}
