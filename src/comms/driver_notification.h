#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// Wire value = the name, matched exactly.
enum class DriverNotificationType {
    shiftChanged, // the fallback
    shiftCancelled,
    shiftAssigned,
    shiftReminder,
    officeBroadcast,
    attendanceCheckedIn,
    attendanceManualRequired,
    attendanceCheckOutDue,
    rotaPublished,
    driverJobAssigned,
    standbyConfirmed,
};

// Unknown and absent text give shiftChanged.
DriverNotificationType driverNotificationTypeFromString(const std::optional<QString> &text);
QString driverNotificationTypeName(DriverNotificationType type);

// One message in a driver's in-app inbox. The backend creates them; the app only reads them and
// marks them read.
struct DriverNotification
{
    QString id;
    QString companyId;
    QString userId;
    DriverNotificationType type = DriverNotificationType::shiftChanged;
    std::optional<QString> shiftId;
    QString title;
    QString message;
    std::optional<platform::DateTime> readAt; // null while unread
    platform::DateTime createdAt;

    bool operator==(const DriverNotification &) const = default;
};
