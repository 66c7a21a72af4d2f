/*
 * Turns JSON rows answered by the fleet usage server functions into events, alerts and the
 * dashboard summary. Each reader fills a fresh value column by column, and the first column that
 * does not read throws, so a caller gets a complete value or none. Enum columns are fetched as
 * optional text and left to the enum's own parser, which decides what an absent or unknown text
 * means. The helpers in the unnamed namespace add what the shared column readers lack: whole
 * numbers, counts with a fallback, and the odometer. No state is kept between calls, so rows can
 * be read in any order.
 */
#include "fleet/fleet_usage_rows.h"

#include <algorithm>
#include <limits>

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::dateTime;
using StrictColumns::optionalDateTime;
using StrictColumns::optionalDouble;
using StrictColumns::optionalText;
using StrictColumns::requiredText;

// A JSON integer or null: a real, even one without a fraction, is not a count.
std::optional<qint64> optionalInteger(const Json &row, const char *name)
{
    const Json &value = column(row, name);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned())
        return static_cast<qint64>(
            std::min<quint64>(value.get<quint64>(), std::numeric_limits<qint64>::max()));
    // Numeric text such as "12" ends here too; only the odometer accepts a number written as text.
    throw platform::TypeError(QStringLiteral("Expected an integer or null."));
}

// Narrows an optional whole number to int for the dashboard counts. Only null takes the fallback;
// a 0 that was sent stays 0 whatever the fallback is, and a value of the wrong kind still throws.
int countOr(const Json &row, const char *name, int fallback)
{
    const std::optional<qint64> value = optionalInteger(row, name);
    if (!value)
        return fallback;
    // The clamp compares as qint64, before the cast, so a large count saturates instead of
    // wrapping: 3000000000 becomes 2147483647, not a negative number.
    return static_cast<int>(std::clamp<qint64>(*value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// The odometer may come as a number or as numeric text; anything else that is present fails
// rather than reading as a zero reading.
double odometerReading(const Json &row)
{
    const Json &value = column(row, "odometer");
    // A null odometer reads as 0, so the finished event does not tell a missing reading from a
    // real 0.
    if (value.is_null())
        return 0;
    if (const std::optional<double> reading = parseDouble(value))
        return *reading;
    // Reached only when parseDouble gave nothing. The kind of value picks the error: text such as
    // "abc" is a FormatError, while a boolean or an object is a TypeError.
    if (value.is_string())
        throw platform::FormatError(QStringLiteral("Invalid number format"));
    throw platform::TypeError(QStringLiteral("Expected a number or numeric text."));
}

} // namespace

// Reads one running-cost event. The ids of the event, company, vehicle and driver have to be
// present, as do its dates; what was bought and what it cost may be null, because an event of one
// type has no figures for the others.
FleetUsageEvent fleetUsageEventFromRow(const Json &row)
{
    FleetUsageEvent event;
    event.id = requiredText(row, "id");
    event.companyId = requiredText(row, "company_id");
    event.vehicleId = requiredText(row, "vehicle_id");
    event.driverId = requiredText(row, "driver_id");
    event.eventType = fleetUsageEventTypeFromString(optionalText(row, "event_type"));
    event.odometer = odometerReading(row);
    event.eventDate = dateTime(row, "event_date");
    event.notes = optionalText(row, "notes");
    event.receiptStoragePath = optionalText(row, "receipt_storage_path");
    event.receiptFilename = optionalText(row, "receipt_filename");
    event.receiptMimeType = optionalText(row, "receipt_mime_type");
    // Stays optional and 64-bit, unlike the counts that go through countOr: an event without a
    // receipt size keeps no size rather than a size of 0.
    event.receiptSizeBytes = optionalInteger(row, "receipt_size_bytes");
    // Null litres and costs stay null here and are not turned into 0, so "not given" remains
    // distinct from "nothing paid". The dashboard reader below does the opposite.
    event.fuelLitres = optionalDouble(row, "fuel_litres");
    event.fuelTotalCost = optionalDouble(row, "fuel_total_cost");
    event.fuelCostPerLitre = optionalDouble(row, "fuel_cost_per_litre");
    event.fuelStation = optionalText(row, "fuel_station");
    event.adblueLitres = optionalDouble(row, "adblue_litres");
    event.adblueCost = optionalDouble(row, "adblue_cost");
    event.evKwh = optionalDouble(row, "ev_kwh");
    event.evCost = optionalDouble(row, "ev_cost");
    event.evLocation = optionalText(row, "ev_location");
    event.otherCostSubtype
        = fleetOtherCostSubtypeFromString(optionalText(row, "other_cost_subtype"));
    event.otherTitle = optionalText(row, "other_title");
    event.otherCost = optionalDouble(row, "other_cost");
    event.createdAt = dateTime(row, "created_at");
    event.updatedAt = dateTime(row, "updated_at");
    event.vehicleRegistration = optionalText(row, "vehicle_registration");
    event.driverName = optionalText(row, "driver_name");
    event.depotName = optionalText(row, "depot_name");
    return event;
}

// Reads one alert. The vehicle, the driver and the related records are all optional, so code that
// follows these links has to handle an alert that has none of them.
FleetUsageAlert fleetUsageAlertFromRow(const Json &row)
{
    FleetUsageAlert alert;
    alert.id = requiredText(row, "id");
    alert.companyId = requiredText(row, "company_id");
    alert.alertType = fleetUsageAlertTypeFromString(optionalText(row, "alert_type"));
    alert.message = requiredText(row, "message");
    alert.status = fleetUsageAlertStatusFromString(optionalText(row, "status"));
    alert.detectedAt = dateTime(row, "detected_at");
    alert.vehicleId = optionalText(row, "vehicle_id");
    alert.driverId = optionalText(row, "driver_id");
    alert.vehicleRegistration = optionalText(row, "vehicle_registration");
    alert.driverName = optionalText(row, "driver_name");
    alert.relatedMileageHistoryId = optionalText(row, "related_mileage_history_id");
    alert.relatedEventId = optionalText(row, "related_event_id");
    alert.relatedCheckId = optionalText(row, "related_check_id");
    // The acknowledgement time and person are read independently of the status; nothing here
    // checks that the three agree.
    alert.acknowledgedAt = optionalDateTime(row, "acknowledged_at");
    alert.acknowledgedBy = optionalText(row, "acknowledged_by");
    return alert;
}

// Reads the single dashboard object. Null totals and counts become 0, so the office sees zeros for
// a period without data, yet a value of the wrong kind still fails the whole summary.
FleetUsageDashboardSummary fleetUsageDashboardFromRow(const Json &result)
{
    FleetUsageDashboardSummary summary;
    summary.fleetMilesToday = optionalDouble(result, "fleet_miles_today").value_or(0);
    summary.fleetMilesThisWeek = optionalDouble(result, "fleet_miles_this_week").value_or(0);
    summary.fuelPurchasedLitres = optionalDouble(result, "fuel_purchased_litres").value_or(0);
    summary.fuelPurchasedCost = optionalDouble(result, "fuel_purchased_cost").value_or(0);
    summary.adbluePurchasedLitres = optionalDouble(result, "adblue_purchased_litres").value_or(0);
    summary.adbluePurchasedCost = optionalDouble(result, "adblue_purchased_cost").value_or(0);
    summary.evChargingCost = optionalDouble(result, "ev_charging_cost").value_or(0);
    summary.runningCosts = optionalDouble(result, "running_costs").value_or(0);
    // The two vehicle names have no neutral value to fall back on, so they stay empty when null.
    summary.highestUsageVehicle = optionalText(result, "highest_usage_vehicle");
    summary.lowestUsageVehicle = optionalText(result, "lowest_usage_vehicle");
    summary.vehiclesNotUsed = countOr(result, "vehicles_not_used", 0);
    summary.vehiclesWithAlerts = countOr(result, "vehicles_with_alerts", 0);
    summary.openAlerts = countOr(result, "open_alerts", 0);
    return summary;
}

} // namespace SupabaseRowMappers
