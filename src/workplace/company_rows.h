#pragma once

#include <optional>

#include "platform/json/json.h"
#include "workplace/app_user.h"
#include "workplace/company.h"
#include "workplace/driver_invite.h"
#include "workplace/user_role.h"

// Readers and writers of the identity tables: companies, company_user_profiles, driver_invites.
namespace SupabaseRowMappers {

// Fails with a StateError when the id is missing.
Company companyFromRow(const Json &row);
// The column map that updates a company's settings; identity and creation time are never sent.
Json companySettingsToRow(const Company &company);
// Fails with a StateError for a bad role or missing ids.
AppUser appUserFromCompanyUserProfile(const Json &row);
// Never fails for missing columns.
DriverInvite driverInviteFromRow(const Json &row);
// Case-insensitive, untrimmed; anything but "driver" or "office" is no role.
std::optional<UserRole> parseRole(const Json &value);

} // namespace SupabaseRowMappers
