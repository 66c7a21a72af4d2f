#pragma once

#include "models/company_device.h"
#include "platform/json/json.h"

// Reader of company_devices rows, which are also what the company device server functions
// answer. Strict: a column of the wrong JSON kind is a TypeError, unparseable date-time text a
// FormatError, for updated_at too although it is not kept.
namespace SupabaseRowMappers {

// The last driver's name comes from an embedded last_driver object when the query asked for it.
CompanyDevice companyDeviceFromRow(const Json &row);

} // namespace SupabaseRowMappers
