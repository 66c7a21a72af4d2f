#pragma once

#include <QString>
#include <QStringList>
#include <optional>

#include "comms/office_notification_settings.h"

// What the office may save as its missed-attendance notification settings.
class OfficeNotificationSettingsValidator
{
public:
    OfficeNotificationSettingsValidator() = delete;

    // The first problem as the sentence shown, or nothing.
    static std::optional<QString> validate(const OfficeNotificationSettings &settings);
    static bool isValidEmail(const QString &text);
    // 7 to 20 of digits, blanks, "+", "-" and brackets, with at least 7 digits.
    static bool isValidPhone(const QString &text);
    // The non-blank lines, trimmed, in order.
    static QStringList parseMultiline(const QString &text);
};

// What the office may send to every driver at once.
class OfficeBroadcastMessageValidator
{
public:
    OfficeBroadcastMessageValidator() = delete;

    static constexpr int kMaximumLength = 500;
    // Of the trimmed message (none counts as empty).
    static std::optional<QString> validate(const std::optional<QString> &message);
};
