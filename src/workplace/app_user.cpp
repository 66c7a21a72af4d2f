/*
 * Converts the employment type to and from its wire text and makes changed copies of a user. Both
 * directions use one table, so a new type needs a row there.
 */
#include "workplace/app_user.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<EmploymentType> kEmploymentTypeWire[] = {
    {EmploymentType::fullTime, "full_time"},
    {EmploymentType::zeroHours, "zero_hours"},
};

} // namespace

EmploymentType employmentTypeFromWire(const std::optional<QString> &text)
{
    return wireTableMatch(kEmploymentTypeWire, text).value_or(EmploymentType::fullTime);
}

QString employmentTypeWireValue(EmploymentType value)
{
    return wireTableText(kEmploymentTypeWire, value);
}

AppUser AppUser::copyWith(const Changes &c) const
{
    AppUser copy = *this;
    copy.officeAccess = c.officeAccess.value_or(officeAccess);
    copy.isActive = c.isActive.value_or(isActive);
    copy.employmentType = c.employmentType.value_or(employmentType);
    // An empty optional already means "keep", so erasing needs its own flag. From a stored 37.5,
    // the flag gives no value, a change of 40 gives 40, and neither leaves 37.5.
    if (c.clearContractedHoursPerWeek)
        copy.contractedHoursPerWeek.reset();
    else if (c.contractedHoursPerWeek)
        copy.contractedHoursPerWeek = c.contractedHoursPerWeek;
    if (c.clearAnnualHolidayEntitlementHours)
        copy.annualHolidayEntitlementHours.reset();
    else if (c.annualHolidayEntitlementHours)
        copy.annualHolidayEntitlementHours = c.annualHolidayEntitlementHours;
    copy.skipLateNotifications = c.skipLateNotifications.value_or(skipLateNotifications);
    return copy;
}
