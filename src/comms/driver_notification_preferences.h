#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A driver's choice of shift notices in one workplace.
struct DriverNotificationPreferences
{
    QString userId;
    QString companyId;
    bool notifyShiftChanges = true;
    bool notifyShiftReminders = false;
    // How long before a shift the reminder comes.
    int reminderLeadMinutes = 120;
    std::optional<platform::DateTime> updatedAt;

    // What a driver without stored preferences gets.
    static DriverNotificationPreferences defaults(const QString &userId, const QString &companyId);

    struct Changes
    {
        std::optional<bool> notifyShiftChanges{};
        std::optional<bool> notifyShiftReminders{};
        std::optional<int> reminderLeadMinutes{};
        std::optional<platform::DateTime> updatedAt{};
    };
    DriverNotificationPreferences copyWith(const Changes &changes) const;

    bool operator==(const DriverNotificationPreferences &) const = default;
};
