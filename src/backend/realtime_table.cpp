#include "backend/realtime_table.h"

QString realtimeTableName(RealtimeTable table)
{
    switch (table) {
    case RealtimeTable::attendance:
        return QStringLiteral("attendance");
    case RealtimeTable::alerts:
        return QStringLiteral("alerts");
    case RealtimeTable::shiftVehicleUsage:
        return QStringLiteral("shift_vehicle_usage");
    case RealtimeTable::driverNotifications:
        return QStringLiteral("driver_notifications");
    }
    return {};
}

QString realtimeTableMemberName(RealtimeTable table)
{
    switch (table) {
    case RealtimeTable::attendance:
        return QStringLiteral("attendance");
    case RealtimeTable::alerts:
        return QStringLiteral("alerts");
    case RealtimeTable::shiftVehicleUsage:
        return QStringLiteral("shiftVehicleUsage");
    case RealtimeTable::driverNotifications:
        return QStringLiteral("driverNotifications");
    }
    return {};
}
