/*
 * Decides whether notification settings and broadcast messages are acceptable, answering with the
 * first problem as a sentence or with nothing. Contacts go through two shared patterns, and a
 * phone number must also hold enough digits. The office's own contacts are optional and trimmed
 * before the check, whereas the additional entries are checked as they stand, which suits lists
 * from parseMultiline, already trimmed and free of blanks.
 */
#include "comms/office_notification_settings_validator.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &emailPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}$)"));
    return pattern;
}

const QRegularExpression &phonePattern()
{
    // \d is ASCII only here: a phone number's digits are 0 to 9.
    static const QRegularExpression pattern(QStringLiteral(R"(^[+()0-9\s\-]{7,20}$)"));
    return pattern;
}

bool matchesWhole(const QRegularExpression &pattern, const QString &text)
{
    return pattern.match(text).hasMatch();
}

int digitCount(const QString &text)
{
    int digits = 0;
    for (const QChar c : text)
        digits += c >= QLatin1Char('0') && c <= QLatin1Char('9') ? 1 : 0;
    return digits;
}

bool isPhone(const QString &text)
{
    // The pattern limits characters and length but counts punctuation too: "(+) 12-34" has nine
    // allowed characters yet four digits, so the digit count refuses it.
    return matchesWhole(phonePattern(), text) && digitCount(text) >= 7;
}

QString quotedProblem(const char *what, const QString &entry)
{
    // Both values go in through one arg call, so a "%1" typed inside the entry stays as text
    // instead of being filled in.
    return QStringLiteral("%1 \"%2\" is not valid.").arg(QLatin1String(what), entry);
}

} // namespace

bool OfficeNotificationSettingsValidator::isValidEmail(const QString &text)
{
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && matchesWhole(emailPattern(), trimmed);
}

bool OfficeNotificationSettingsValidator::isValidPhone(const QString &text)
{
    return isPhone(text.trimmed());
}

QStringList OfficeNotificationSettingsValidator::parseMultiline(const QString &text)
{
    QStringList lines;
    // A run of breaks splits once, so a Windows line ending does not produce an extra line.
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    for (const QString &line : text.split(breaks)) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

std::optional<QString>
OfficeNotificationSettingsValidator::validate(const OfficeNotificationSettings &settings)
{
    if (settings.gracePeriodMinutes < 0)
        return QStringLiteral("Grace period cannot be negative.");
    if (settings.stage1.delayMinutes < 0)
        return QStringLiteral("Stage 1 delay cannot be negative.");
    // The sign check precedes the order check, so -1 after a stage 1 delay of 0 is called negative
    // rather than too early. Equal delays pass; 0, 10, 5 fails at stage 3.
    if (settings.stage2.delayMinutes < 0)
        return QStringLiteral("Stage 2 delay cannot be negative.");
    if (settings.stage2.delayMinutes < settings.stage1.delayMinutes)
        return QStringLiteral("Stage 2 delay cannot occur before the previous stage.");
    if (settings.stage3.delayMinutes < 0)
        return QStringLiteral("Stage 3 delay cannot be negative.");
    if (settings.stage3.delayMinutes < settings.stage2.delayMinutes)
        return QStringLiteral("Stage 3 delay cannot occur before the previous stage.");
    const QString email = settings.officeEmail.value_or(QString()).trimmed();
    if (!email.isEmpty() && !matchesWhole(emailPattern(), email))
        return QStringLiteral("Office email is not valid.");
    const QString mobile = settings.officeMobile.value_or(QString()).trimmed();
    if (!mobile.isEmpty() && !isPhone(mobile))
        return QStringLiteral("Office mobile number is not valid.");
    for (const QString &entry : settings.additionalEmails) {
        if (entry.isEmpty() || !matchesWhole(emailPattern(), entry))
            return quotedProblem("Additional email", entry);
    }
    for (const QString &entry : settings.additionalMobiles) {
        if (entry.isEmpty() || !isPhone(entry))
            return quotedProblem("Additional mobile", entry);
    }
    return std::nullopt;
}

std::optional<QString>
OfficeBroadcastMessageValidator::validate(const std::optional<QString> &message)
{
    const QString trimmed = message.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a message to send.");
    // QString counts UTF-16 units, so most emoji take two or more of the 500.
    if (trimmed.size() > kMaximumLength)
        return QStringLiteral("Message must be 500 characters or fewer.");
    return std::nullopt;
}
