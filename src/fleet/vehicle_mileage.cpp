#include "fleet/vehicle_mileage.h"

namespace MileageHistorySourceX {

QString wireValue(MileageHistorySource source)
{
    switch (source) {
    case MileageHistorySource::walkaround:
        return QStringLiteral("walkaround");
    case MileageHistorySource::usageStart:
        return QStringLiteral("usage_start");
    case MileageHistorySource::usageEnd:
        return QStringLiteral("usage_end");
    case MileageHistorySource::fleetEvent:
        return QStringLiteral("fleet_event");
    case MileageHistorySource::override:
        return QStringLiteral("override");
    }
    return {};
}

} // namespace MileageHistorySourceX
