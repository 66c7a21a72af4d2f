/*
 * Builds the starting settings of a workplace and makes changed copies of settings, leaving the
 * original untouched. In both copyWith methods an unset optional means keep the current value, so
 * a set value such as false, 0 or an empty list does replace it.
 */
#include "comms/office_notification_settings.h"

MissedAttendanceStageSettings MissedAttendanceStageSettings::copyWith(const Changes &c) const
{
    MissedAttendanceStageSettings copy = *this;
    copy.delayMinutes = c.delayMinutes.value_or(delayMinutes);
    copy.pushEnabled = c.pushEnabled.value_or(pushEnabled);
    copy.emailEnabled = c.emailEnabled.value_or(emailEnabled);
    copy.smsEnabled = c.smsEnabled.value_or(smsEnabled);
    return copy;
}

OfficeNotificationSettings OfficeNotificationSettings::defaults(const QString &companyId)
{
    OfficeNotificationSettings settings;
    settings.companyId = companyId;
    settings.gracePeriodMinutes = 10;
    // Fields go in declaration order: delay, push, email, SMS. The delays 0, 10 and 20 never
    // decrease, which the settings validator requires.
    settings.stage1 = {0, true, true, false};
    settings.stage2 = {10, true, true, false};
    settings.stage3 = {20, false, true, false};
    return settings;
}

OfficeNotificationSettings OfficeNotificationSettings::copyWith(const Changes &c) const
{
    OfficeNotificationSettings copy = *this;
    copy.gracePeriodMinutes = c.gracePeriodMinutes.value_or(gracePeriodMinutes);
    copy.stage1 = c.stage1.value_or(stage1);
    copy.stage2 = c.stage2.value_or(stage2);
    copy.stage3 = c.stage3.value_or(stage3);
    // An unset contact already means keep, so removing one needs its own flag.
    if (c.clearOfficeEmail)
        copy.officeEmail.reset();
    else if (c.officeEmail)
        copy.officeEmail = c.officeEmail;
    if (c.clearOfficeMobile)
        copy.officeMobile.reset();
    else if (c.officeMobile)
        copy.officeMobile = c.officeMobile;
    copy.additionalEmails = c.additionalEmails.value_or(additionalEmails);
    copy.additionalMobiles = c.additionalMobiles.value_or(additionalMobiles);
    return copy;
}
