/*
 * Checks the mappers that turn JSON rows into fleet usage events, alerts and dashboard totals,
 * along with the enumeration texts they rely on. Each test starts from a complete row and changes
 * or removes one column at a time, so a failure points at that column. Two kinds of error are kept
 * apart: a value of the wrong JSON type, or a required column that is missing, raises a type
 * error, while text that cannot be parsed raises a format error. Unknown enumeration texts raise
 * neither and fall back to a default.
 */
#include "fleet/fleet_usage_rows.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "support/json_rows.h"

namespace rm = SupabaseRowMappers;
using testsupport::with;
using testsupport::without;

namespace {

// Parsed afresh on every call, so a case can alter its copy without affecting another. It
// describes an other-cost event, which is why the fuel, AdBlue and charging columns are null.
Json eventRow()
{
    return Json::parse(R"({
        "id": "e1", "company_id": "c1", "vehicle_id": "v1", "driver_id": "d1",
        "event_type": "other_cost", "odometer": 120345.5, "event_date": "2026-12-14T07:30:00Z",
        "notes": "Jet wash", "receipt_storage_path": "c1/receipts/e1.jpg",
        "receipt_filename": "e1.jpg", "receipt_mime_type": "image/jpeg",
        "receipt_size_bytes": 80000, "fuel_litres": null, "fuel_total_cost": null,
        "fuel_cost_per_litre": null, "fuel_station": null, "adblue_litres": null,
        "adblue_cost": null, "ev_kwh": null, "ev_cost": null, "ev_location": null,
        "other_cost_subtype": "car_wash", "other_title": "Wash", "other_cost": 12,
        "created_at": "2026-12-14T07:31:00Z", "updated_at": "2026-12-14T07:31:00Z",
        "vehicle_registration": "AB12 CDE", "driver_name": "Sam Reid", "depot_name": "North Yard"
    })");
}

// The acknowledgement time carries a +01:00 offset where the detection time is in UTC, so reading
// it also tests the conversion.
Json alertRow()
{
    return Json::parse(R"({
        "id": "al1", "company_id": "c1", "alert_type": "large_mileage_jump",
        "message": "Mileage jumped by 2,400 miles in one day.", "status": "acknowledged",
        "detected_at": "2026-12-14T08:00:00Z", "vehicle_id": "v1", "driver_id": null,
        "vehicle_registration": "AB12 CDE", "driver_name": null,
        "related_mileage_history_id": "mh1", "related_event_id": null,
        "related_check_id": "chk1", "acknowledged_at": "2026-12-14T09:00:00+01:00",
        "acknowledged_by": "u1"
    })");
}

// Mixes whole and fractional totals on purpose, as the totals must accept both while the three
// counts at the end must be integers.
Json dashboardRow()
{
    return Json::parse(R"({
        "fleet_miles_today": 812.4, "fleet_miles_this_week": 4020, "fuel_purchased_litres": 640.5,
        "fuel_purchased_cost": 950.25, "adblue_purchased_litres": 40,
        "adblue_purchased_cost": 32.5, "ev_charging_cost": 18.2, "running_costs": 1001,
        "highest_usage_vehicle": "AB12 CDE", "lowest_usage_vehicle": null,
        "vehicles_not_used": 2, "vehicles_with_alerts": 1, "open_alerts": 3
    })");
}

} // namespace

TEST(FleetUsageRecords, EnumerationTextsMatchExactlyAndFallBack)
{
    // Every event type has to survive the trip to its wire text and back; a new type whose text is
    // not read back would come out as the fallback and fail here.
    for (FleetUsageEventType type : FleetUsageEventTypeX::values()) {
        SCOPED_TRACE(FleetUsageEventTypeX::wireValue(type).toStdString());
        EXPECT_EQ(fleetUsageEventTypeFromString(FleetUsageEventTypeX::wireValue(type)), type);
    }
    EXPECT_EQ(FleetUsageEventTypeX::values().front(), FleetUsageEventType::fuelPurchase);
    // "evCharge" looks like a name from the code, but wire texts are matched exactly, so it falls
    // back to the fuel purchase.
    EXPECT_EQ(fleetUsageEventTypeFromString(QStringLiteral("evCharge")),
              FleetUsageEventType::fuelPurchase);

    using Subtype = FleetOtherCostSubtype;
    // A missing subtype stays missing, while an unknown one such as "parking" becomes
    // miscellaneous. Callers can therefore still tell "none given" from "not recognised".
    EXPECT_EQ(fleetOtherCostSubtypeFromString(std::nullopt), std::nullopt);
    EXPECT_EQ(fleetOtherCostSubtypeFromString(QStringLiteral("screen_wash")), Subtype::screenWash);
    EXPECT_EQ(fleetOtherCostSubtypeFromString(QStringLiteral("miscellaneous")),
              Subtype::miscellaneous);
    EXPECT_EQ(fleetOtherCostSubtypeFromString(QStringLiteral("parking")), Subtype::miscellaneous);
    EXPECT_EQ(FleetOtherCostSubtypeX::wireValue(Subtype::miscellaneous), "miscellaneous");

    using Type = FleetUsageAlertType;
    // The type for a decreased mileage is left out of this list because it is also the fallback: a
    // round trip through it would pass even if its text were not recognised.
    for (Type type :
         {Type::fuelAbnormal, Type::adblueAbnormal, Type::vehicleUnused, Type::largeMileageJump,
          Type::duplicateOdometer, Type::fuelWithoutProgression, Type::repeatedOverride}) {
        SCOPED_TRACE(FleetUsageAlertTypeX::wireValue(type).toStdString());
        EXPECT_EQ(fleetUsageAlertTypeFromString(FleetUsageAlertTypeX::wireValue(type)), type);
    }
    EXPECT_EQ(fleetUsageAlertTypeFromString(QStringLiteral("speeding")), Type::mileageDecreased);
    EXPECT_EQ(fleetUsageAlertTypeFromString(std::nullopt), Type::mileageDecreased);

    using Status = FleetUsageAlertStatus;
    EXPECT_EQ(fleetUsageAlertStatusFromString(QStringLiteral("dismissed")), Status::dismissed);
    // An unknown or missing status is treated as open, so such an alert still shows up as needing
    // attention.
    EXPECT_EQ(fleetUsageAlertStatusFromString(QStringLiteral("snoozed")), Status::open);
    EXPECT_EQ(fleetUsageAlertStatusFromString(std::nullopt), Status::open);
    EXPECT_EQ(FleetUsageAlertStatusX::wireValue(Status::open), "open");
}

TEST(FleetUsageRows, EventReadsEveryColumn)
{
    const FleetUsageEvent event = rm::fleetUsageEventFromRow(eventRow());
    EXPECT_EQ(event.id, "e1");
    EXPECT_EQ(event.driverId, "d1");
    EXPECT_EQ(event.eventType, FleetUsageEventType::otherCost);
    EXPECT_DOUBLE_EQ(event.odometer, 120345.5);
    EXPECT_EQ(event.eventDate.toUtcIsoString(), "2026-12-14T07:30:00.000Z");
    EXPECT_EQ(event.notes, "Jet wash");
    EXPECT_EQ(event.receiptSizeBytes, 80000);
    EXPECT_FALSE(event.fuelLitres.has_value());
    EXPECT_EQ(event.otherCostSubtype, FleetOtherCostSubtype::carWash);
    EXPECT_EQ(event.otherTitle, "Wash");
    // The row holds the integer 12, which a fractional amount accepts.
    EXPECT_DOUBLE_EQ(event.otherCost.value(), 12.0);
    EXPECT_EQ(event.vehicleRegistration, "AB12 CDE");
    EXPECT_EQ(event.driverName, "Sam Reid");
    EXPECT_EQ(event.depotName, "North Yard");

    // Two missing columns behave differently: without an event type the event reads as a fuel
    // purchase, while without a subtype the field stays empty.
    const FleetUsageEvent sparse = rm::fleetUsageEventFromRow(
        without(without(eventRow(), "event_type"), "other_cost_subtype"));
    EXPECT_EQ(sparse.eventType, FleetUsageEventType::fuelPurchase);
    EXPECT_FALSE(sparse.otherCostSubtype.has_value());
}

// The odometer is lenient in one direction only. Null and a missing column both read as 0, and
// "98000.5" is parsed as a number, so a 0 may mean that no reading was given.
TEST(FleetUsageRows, OdometerTakesNumbersAndNumericTextOnly)
{
    const struct
    {
        const char *name;
        Json value;
        double expected;
    } reads[] = {
        {"null", nullptr, 0},
        {"an integer", 98000, 98000},
        {"numeric text", "98000.5", 98000.5},
    };
    for (const auto &c : reads) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(rm::fleetUsageEventFromRow(with(eventRow(), "odometer", c.value)).odometer,
                         c.expected);
    }
    EXPECT_DOUBLE_EQ(rm::fleetUsageEventFromRow(without(eventRow(), "odometer")).odometer, 0);
    // Text that is not a number is a format error, while a boolean is a type error because it is
    // neither text nor number.
    EXPECT_THROW(rm::fleetUsageEventFromRow(with(eventRow(), "odometer", "about 98k")),
                 platform::FormatError);
    EXPECT_THROW(rm::fleetUsageEventFromRow(with(eventRow(), "odometer", true)),
                 platform::TypeError);
}

TEST(FleetUsageRows, AlertReadsEveryColumn)
{
    const FleetUsageAlert alert = rm::fleetUsageAlertFromRow(alertRow());
    EXPECT_EQ(alert.alertType, FleetUsageAlertType::largeMileageJump);
    EXPECT_EQ(alert.message, "Mileage jumped by 2,400 miles in one day.");
    EXPECT_EQ(alert.status, FleetUsageAlertStatus::acknowledged);
    EXPECT_EQ(alert.vehicleId, "v1");
    EXPECT_FALSE(alert.driverId.has_value());
    EXPECT_EQ(alert.relatedMileageHistoryId, "mh1");
    EXPECT_EQ(alert.relatedCheckId, "chk1");
    // 09:00 at +01:00 is 08:00 UTC, and the text form always carries milliseconds.
    EXPECT_EQ(alert.acknowledgedAt->toUtcIsoString(), "2026-12-14T08:00:00.000Z");
    EXPECT_EQ(alert.acknowledgedBy, "u1");

    // An alert without a status, type or acknowledgement time still reads, using the defaults, so
    // these columns are optional, unlike the message.
    const FleetUsageAlert fresh = rm::fleetUsageAlertFromRow(
        without(without(without(alertRow(), "status"), "acknowledged_at"), "alert_type"));
    EXPECT_EQ(fresh.status, FleetUsageAlertStatus::open);
    EXPECT_EQ(fresh.alertType, FleetUsageAlertType::mileageDecreased);
    EXPECT_FALSE(fresh.acknowledgedAt.has_value());
    EXPECT_THROW(rm::fleetUsageAlertFromRow(with(alertRow(), "acknowledged_at", "soon")),
                 platform::FormatError);
}

TEST(FleetUsageRows, DashboardCountsMustBeIntegersWhileTotalsTakeAnyNumber)
{
    const FleetUsageDashboardSummary summary = rm::fleetUsageDashboardFromRow(dashboardRow());
    EXPECT_DOUBLE_EQ(summary.fleetMilesToday, 812.4);
    EXPECT_DOUBLE_EQ(summary.fleetMilesThisWeek, 4020);
    EXPECT_DOUBLE_EQ(summary.fuelPurchasedCost, 950.25);
    EXPECT_DOUBLE_EQ(summary.adbluePurchasedLitres, 40);
    EXPECT_DOUBLE_EQ(summary.evChargingCost, 18.2);
    EXPECT_DOUBLE_EQ(summary.runningCosts, 1001);
    EXPECT_EQ(summary.highestUsageVehicle, "AB12 CDE");
    EXPECT_FALSE(summary.lowestUsageVehicle.has_value());
    EXPECT_EQ(summary.vehiclesNotUsed, 2);
    EXPECT_EQ(summary.vehiclesWithAlerts, 1);
    EXPECT_EQ(summary.openAlerts, 3);

    // An empty object is a valid summary, with every figure checked here at zero.
    const FleetUsageDashboardSummary empty = rm::fleetUsageDashboardFromRow(Json::object());
    EXPECT_DOUBLE_EQ(empty.runningCosts, 0);
    EXPECT_DOUBLE_EQ(empty.fleetMilesToday, 0);
    EXPECT_EQ(empty.openAlerts, 0);
    // A count that is null reads as 0, the same as one that is absent.
    EXPECT_EQ(
        rm::fleetUsageDashboardFromRow(with(dashboardRow(), "open_alerts", nullptr)).openAlerts, 0);

    // Counts are judged by JSON type and not by value: 3.0 is refused although it is whole,
    // because it is stored as a real number.
    for (const char *count : {"vehicles_not_used", "vehicles_with_alerts", "open_alerts"}) {
        SCOPED_TRACE(count);
        for (const Json &refused : {Json(3.0), Json(3.5), Json("3")})
            EXPECT_THROW(rm::fleetUsageDashboardFromRow(with(dashboardRow(), count, refused)),
                         platform::TypeError);
    }
    // Totals take any number but no text, so "1001" throws here, whereas the odometer of an event
    // would have accepted it.
    EXPECT_THROW(rm::fleetUsageDashboardFromRow(with(dashboardRow(), "running_costs", "1001")),
                 platform::TypeError);
}

TEST(FleetUsageRows, AWrongKindOrAMissingRequiredColumnFailsTheRead)
{
    using Read = std::function<void(const Json &)>;
    // Wrapping both readers in one function type lets a single table hold event and alert rows.
    const Read event = [](const Json &r) { rm::fleetUsageEventFromRow(r); };
    const Read alert = [](const Json &r) { rm::fleetUsageAlertFromRow(r); };
    // Each row breaks exactly one column. The receipt size must be an integer, so 80000.0 fails,
    // and litres given as text fail although the odometer allows that. A missing driver, event
    // date, message or detection time raises the same type error as a wrong type.
    const struct
    {
        const char *name;
        Read read;
        Json row;
    } cases[] = {
        {"event: receipt size as a real", event, with(eventRow(), "receipt_size_bytes", 80000.0)},
        {"event: litres as text", event, with(eventRow(), "fuel_litres", "40")},
        {"event: a numeric subtype", event, with(eventRow(), "other_cost_subtype", 1)},
        {"event: no driver", event, without(eventRow(), "driver_id")},
        {"event: no event date", event, without(eventRow(), "event_date")},
        {"event: a numeric depot name", event, with(eventRow(), "depot_name", 3)},
        {"alert: no message", alert, without(alertRow(), "message")},
        {"alert: a numeric alert type", alert, with(alertRow(), "alert_type", 2)},
        {"alert: no detected_at", alert, without(alertRow(), "detected_at")},
        {"alert: acknowledged_at as a number", alert, with(alertRow(), "acknowledged_at", 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.read(c.row), platform::TypeError);
    }
}
