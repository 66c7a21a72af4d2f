#pragma once

#include <QString>
#include <optional>

#include "comms/office_notification_settings.h"

// The eight texts of the notification settings form, as typed.
struct OfficeNotificationSettingsFormTexts
{
    QString grace;
    QString stage1Delay;
    QString stage2Delay;
    QString stage3Delay;
    QString officeEmail;
    QString officeMobile;
    QString additionalEmails;
    QString additionalMobiles;

    bool operator==(const OfficeNotificationSettingsFormTexts &) const = default;
};

// Between the stored settings and the form that edits them. The channel ticks are not texts:
// they stay in the base settings.
namespace OfficeNotificationSettingsForm {

// What the form shows for the settings: numbers in decimal, lists one entry per line.
OfficeNotificationSettingsFormTexts textsOf(const OfficeNotificationSettings &settings);

// The settings the form describes: the base (the defaults without a company when none) with the
// texts read over it. A number that does not read as a whole decimal keeps the base's; an
// emptied contact is cleared; the lists lose blank lines and surrounding white space.
OfficeNotificationSettings draft(const std::optional<OfficeNotificationSettings> &base,
                                 const OfficeNotificationSettingsFormTexts &texts);

// Whether a test can go to the settings' office e-mail address or office mobile number.
bool canTestEmail(const OfficeNotificationSettings &settings);
bool canTestSms(const OfficeNotificationSettings &settings);

} // namespace OfficeNotificationSettingsForm
