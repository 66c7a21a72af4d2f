#include "workplace/app_user.h"

EmploymentType employmentTypeFromWire(const std::optional<QString> &text)
{
    return text && *text == QLatin1String("zero_hours") ? EmploymentType::zeroHours
                                                        : EmploymentType::fullTime;
}

QString employmentTypeWireValue(EmploymentType value)
{
    return value == EmploymentType::zeroHours ? QStringLiteral("zero_hours")
                                              : QStringLiteral("full_time");
}

AppUser AppUser::copyWith(const Changes &c) const
{
    AppUser copy = *this;
    copy.officeAccess = c.officeAccess.value_or(officeAccess);
    copy.isActive = c.isActive.value_or(isActive);
    copy.employmentType = c.employmentType.value_or(employmentType);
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
