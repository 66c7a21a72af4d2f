#pragma once

#include "availability/availability_attachment.h"
#include "availability/availability_calendar_entry.h"
#include "availability/availability_conflict.h"
#include "availability/availability_dashboard_summary.h"
#include "availability/availability_history_entry.h"
#include "availability/availability_type.h"
#include "availability/driver_availability_request.h"
#include "availability/driver_availability_settings.h"
#include "availability/driver_availability_summary.h"
#include "availability/driver_holiday_allowance.h"
#include "fleet/driver_vehicle_availability.h"
#include "platform/json/json.h"

// Readers of the driver availability server functions' results. The request reader is lenient
// about booleans and instants; the others are strict (see StrictColumns). Missing ids of a
// request or an allowance fail with "Availability request <column> is missing." or "Holiday
// allowance <column> is missing."; other failures carry no sentence of their own.
namespace SupabaseRowMappers {

DriverAvailabilityRequest driverAvailabilityRequestFromRow(const Json &row);
AvailabilityType availabilityTypeFromRow(const Json &row);
DriverAvailabilitySettings driverAvailabilitySettingsFromRow(const Json &row);
DriverHolidayAllowance driverHolidayAllowanceFromRow(const Json &row);
AvailabilityCalendarEntry availabilityCalendarEntryFromRow(const Json &row);
AvailabilityConflict availabilityConflictFromRow(const Json &row);
AvailabilityHistoryEntry availabilityHistoryFromRow(const Json &row);
AvailabilityAttachment availabilityAttachmentFromRow(const Json &row);
AvailabilityDashboardSummary availabilityDashboardFromJson(const Json &result);
DriverAvailabilitySummary driverAvailabilitySummaryFromJson(const Json &result);
DriverVehicleAvailability driverVehicleAvailabilityFromRow(const Json &row);

} // namespace SupabaseRowMappers
