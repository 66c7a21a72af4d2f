#pragma once

#include <QString>
#include <optional>

enum class AvailabilityPayCategory { paid, unpaid, notApplicable };

// "paid" and "unpaid" match exactly; anything else is notApplicable.
AvailabilityPayCategory availabilityPayCategoryFromString(const std::optional<QString> &text);
QString availabilityPayCategoryWireValue(AvailabilityPayCategory category);

// A company's kind of absence (holiday, sickness, training, ...).
struct AvailabilityType
{
    QString id;
    QString companyId;
    QString typeKey; // stable; built-in types are shown by it
    QString name;
    AvailabilityPayCategory payCategory = AvailabilityPayCategory::notApplicable;
    bool requiresAttachment = false;
    bool countsAsSickness = false;
    bool countsAgainstHolidayAllowance = false;
    bool isBuiltin = false;
    bool active = true;
    int displayOrder = 0;

    bool operator==(const AvailabilityType &) const = default;
};
