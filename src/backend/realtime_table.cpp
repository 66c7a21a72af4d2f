/*
 * Turns a RealtimeTable into text by looking it up in one of two fixed tables: the backend's table
 * name or the member's own spelling.
 */
#include "backend/realtime_table.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<RealtimeTable> kRealtimeTableWire[] = {
    {RealtimeTable::attendance, "attendance"},
    {RealtimeTable::alerts, "alerts"},
    {RealtimeTable::shiftVehicleUsage, "shift_vehicle_usage"},
    {RealtimeTable::driverNotifications, "driver_notifications"},
};

// Only the two-word values differ from the table above: driverNotifications gives
// "driverNotifications" here and "driver_notifications" there.
constexpr WireValue<RealtimeTable> kRealtimeTableMemberNames[] = {
    {RealtimeTable::attendance, "attendance"},
    {RealtimeTable::alerts, "alerts"},
    {RealtimeTable::shiftVehicleUsage, "shiftVehicleUsage"},
    {RealtimeTable::driverNotifications, "driverNotifications"},
};

} // namespace

QString realtimeTableName(RealtimeTable table)
{
    return wireTableText(kRealtimeTableWire, table);
}

QString realtimeTableMemberName(RealtimeTable table)
{
    return wireTableText(kRealtimeTableMemberNames, table);
}
