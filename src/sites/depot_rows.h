#pragma once

#include <QString>

#include "platform/json/json.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/job_clock_out_zone.h"

// Readers and writers of the site tables: depots, depot_verification_zones and
// job_clock_out_zones. Tolerant readers (junk numbers and flags fall back), except that a text
// column holding another kind is a TypeError. Writers take the workplace id to write; the
// record's own companyId, its id and its times are never written.
namespace SupabaseRowMappers {

// StateError "Depot id/company_id is missing." when either is missing or empty.
Depot depotFromRow(const Json &row);
Json depotToRow(const Depot &depot, const QString &companyId);

// StateError "Verification zone id/company_id/depot_id is missing." when any is missing.
DepotVerificationZone depotVerificationZoneFromRow(const Json &row);
// Writes the radius twice: rounded (halves away from zero) as radius_metres, exact as
// geofence_radius_metres.
Json depotVerificationZoneToRow(const DepotVerificationZone &zone, const QString &companyId);

// Never fails for a missing id or workplace: they read as empty text.
JobClockOutZone jobClockOutZoneFromRow(const Json &row);
Json jobClockOutZoneToRow(const JobClockOutZone &zone, const QString &companyId);

// The value's text form matched exactly, with the legacy names "bluetoothOnly" and "combined"
// (geofenceOrBluetooth) and "depotDevice" (anyVerifiedMethod); anything else is geofenceOnly.
DepotVerificationMode parseDepotVerificationMode(const Json &value);

} // namespace SupabaseRowMappers
