#pragma once

#include "devices/company_device.h"
#include "devices/depot_device.h"
#include "platform/json/json.h"

namespace SupabaseRowMappers {

// Tolerant reader of depot_devices rows; StateError "Depot device id/company_id/depot_id is
// missing." when any of the three is missing.
DepotDevice depotDeviceFromRow(const Json &row);

// Reader of company_devices rows, which are also what the company device server functions
// answer. Strict: a column of the wrong JSON kind is a TypeError, unparseable date-time text a
// FormatError, for updated_at too although it is not kept.

// The last driver's name comes from an embedded last_driver object when the query asked for it.
CompanyDevice companyDeviceFromRow(const Json &row);

} // namespace SupabaseRowMappers
