/*
 * Converts driver notification types to and from their wire text, using one table for both
 * directions so that they cannot drift apart.
 */
#include "comms/driver_notification.h"

#include "backend/wire_value_table.h"

namespace {

// Each enumerator has a row. A new one needs its own, or its text would be read as shiftChanged.
constexpr WireValue<DriverNotificationType> kDriverNotificationTypeWire[] = {
    {DriverNotificationType::shiftChanged, "shiftChanged"},
    {DriverNotificationType::shiftCancelled, "shiftCancelled"},
    {DriverNotificationType::shiftAssigned, "shiftAssigned"},
    {DriverNotificationType::shiftReminder, "shiftReminder"},
    {DriverNotificationType::officeBroadcast, "officeBroadcast"},
    {DriverNotificationType::attendanceCheckedIn, "attendanceCheckedIn"},
    {DriverNotificationType::attendanceManualRequired, "attendanceManualRequired"},
    {DriverNotificationType::attendanceCheckOutDue, "attendanceCheckOutDue"},
    {DriverNotificationType::rotaPublished, "rotaPublished"},
    {DriverNotificationType::driverJobAssigned, "driverJobAssigned"},
    {DriverNotificationType::standbyConfirmed, "standbyConfirmed"},
};

} // namespace

DriverNotificationType driverNotificationTypeFromString(const std::optional<QString> &text)
{
    // The fallback loses the original text: an unknown value read here and written back with
    // driverNotificationTypeName comes out as "shiftChanged".
    return wireTableMatch(kDriverNotificationTypeWire, text)
        .value_or(DriverNotificationType::shiftChanged);
}

QString driverNotificationTypeName(DriverNotificationType type)
{
    return wireTableText(kDriverNotificationTypeWire, type);
}
