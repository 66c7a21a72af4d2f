/*
 * Turns settings into editable texts and texts back into settings. textsOf fills the form; draft
 * reads the texts over the base, replacing numbers, contacts and lists while the company and the
 * channel switches come through from the base. A draft is not judged here: a negative delay or
 * malformed address passes into it and is left for the validator. The two test checks do apply the
 * validator's contact rules.
 */
#include "comms/office_notification_settings_form.h"

#include <QRegularExpression>

#include "comms/office_notification_settings_validator.h"

namespace office_notification_settings_form_detail {

// A sign is allowed, as in "-5", which the validator then refuses with its own sentence.
std::optional<int> wholeDecimal(const QString &text)
{
    // Text such as "1.5", "10 min" or an empty field gives nothing, while " +12 " reads as 12 once
    // trimmed.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = trimmed.toInt(&ok, 10);
    // Matching digits do not guarantee a fit: 2147483648 passes the pattern but exceeds a 32-bit
    // int, so toInt reports failure.
    if (!ok)
        return std::nullopt;
    return value;
}

MissedAttendanceStageSettings withDelay(const MissedAttendanceStageSettings &stage,
                                        const QString &text)
{
    // Leaving the channel fields unset makes copyWith keep the stage's push, email and SMS
    // switches.
    MissedAttendanceStageSettings::Changes changes;
    changes.delayMinutes = wholeDecimal(text).value_or(stage.delayMinutes);
    return stage.copyWith(changes);
}

} // namespace office_notification_settings_form_detail

namespace OfficeNotificationSettingsForm {

OfficeNotificationSettingsFormTexts textsOf(const OfficeNotificationSettings &settings)
{
    OfficeNotificationSettingsFormTexts texts;
    texts.grace = QString::number(settings.gracePeriodMinutes);
    texts.stage1Delay = QString::number(settings.stage1.delayMinutes);
    texts.stage2Delay = QString::number(settings.stage2.delayMinutes);
    texts.stage3Delay = QString::number(settings.stage3.delayMinutes);
    texts.officeEmail = settings.officeEmail.value_or(QString());
    texts.officeMobile = settings.officeMobile.value_or(QString());
    texts.additionalEmails = settings.additionalEmails.join(QLatin1Char('\n'));
    texts.additionalMobiles = settings.additionalMobiles.join(QLatin1Char('\n'));
    return texts;
}

OfficeNotificationSettings draft(const std::optional<OfficeNotificationSettings> &base,
                                 const OfficeNotificationSettingsFormTexts &texts)
{
    namespace d = office_notification_settings_form_detail;
    const OfficeNotificationSettings from
        = base.value_or(OfficeNotificationSettings::defaults(QString()));
    OfficeNotificationSettings::Changes changes;
    changes.gracePeriodMinutes = d::wholeDecimal(texts.grace).value_or(from.gracePeriodMinutes);
    changes.stage1 = d::withDelay(from.stage1, texts.stage1Delay);
    changes.stage2 = d::withDelay(from.stage2, texts.stage2Delay);
    changes.stage3 = d::withDelay(from.stage3, texts.stage3Delay);
    const QString email = texts.officeEmail.trimmed();
    const QString mobile = texts.officeMobile.trimmed();
    changes.officeEmail = email;
    changes.officeMobile = mobile;
    // The texts above are assigned even when empty, so these flags are needed: without them a
    // blank field would store an empty string instead of no contact.
    changes.clearOfficeEmail = email.isEmpty();
    changes.clearOfficeMobile = mobile.isEmpty();
    // An emptied text gives a set but empty list, which removes the base's entries; an unset one
    // would keep them.
    changes.additionalEmails
        = OfficeNotificationSettingsValidator::parseMultiline(texts.additionalEmails);
    changes.additionalMobiles
        = OfficeNotificationSettingsValidator::parseMultiline(texts.additionalMobiles);
    return from.copyWith(changes);
}

bool canTestEmail(const OfficeNotificationSettings &settings)
{
    const QString email = settings.officeEmail.value_or(QString()).trimmed();
    return !email.isEmpty() && OfficeNotificationSettingsValidator::isValidEmail(email);
}

bool canTestSms(const OfficeNotificationSettings &settings)
{
    const QString mobile = settings.officeMobile.value_or(QString()).trimmed();
    return !mobile.isEmpty() && OfficeNotificationSettingsValidator::isValidPhone(mobile);
}

} // namespace OfficeNotificationSettingsForm
