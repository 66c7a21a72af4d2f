#include "availability/availability_type.h"

AvailabilityPayCategory availabilityPayCategoryFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("paid"))
        return AvailabilityPayCategory::paid;
    if (text == QLatin1String("unpaid"))
        return AvailabilityPayCategory::unpaid;
    return AvailabilityPayCategory::notApplicable;
}

QString availabilityPayCategoryWireValue(AvailabilityPayCategory category)
{
    switch (category) {
    case AvailabilityPayCategory::paid:
        return QStringLiteral("paid");
    case AvailabilityPayCategory::unpaid:
        return QStringLiteral("unpaid");
    case AvailabilityPayCategory::notApplicable:
        return QStringLiteral("not_applicable");
    }
    return QStringLiteral("not_applicable");
}
