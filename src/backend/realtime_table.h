#pragma once

#include <QString>

// The tables whose changes the realtime gateway can follow, in declaration order.
enum class RealtimeTable { attendance, alerts, shiftVehicleUsage, driverNotifications };

// The backend table the value stands for ("shift_vehicle_usage").
QString realtimeTableName(RealtimeTable table);
// The member's own name ("shiftVehicleUsage"), as channel names spell it.
QString realtimeTableMemberName(RealtimeTable table);
