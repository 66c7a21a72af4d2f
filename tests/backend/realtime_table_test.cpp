/*
 * Pins the two names of four realtime table values: the backend's snake_case table name and the
 * camelCase member name. The two differ only where a name has several words, as with
 * shift_vehicle_usage and shiftVehicleUsage, so mixing them up would go unnoticed for alerts.
 */
#include <gtest/gtest.h>

#include "backend/realtime_table.h"

namespace {

TEST(RealtimeTable, EachValueNamesItsBackendTableAndItsMember)
{
    struct Case
    {
        RealtimeTable table;
        const char *backendTable;
        const char *member;
    };
    const Case cases[] = {
        {RealtimeTable::attendance, "attendance", "attendance"},
        {RealtimeTable::alerts, "alerts", "alerts"},
        {RealtimeTable::shiftVehicleUsage, "shift_vehicle_usage", "shiftVehicleUsage"},
        {RealtimeTable::driverNotifications, "driver_notifications", "driverNotifications"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        EXPECT_EQ(realtimeTableName(c.table), QString::fromLatin1(c.backendTable));
        EXPECT_EQ(realtimeTableMemberName(c.table), QString::fromLatin1(c.member));
    }
}

} // namespace
