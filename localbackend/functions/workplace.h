#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The server functions of sign-up, invites and onboarding, as the hosted backend answers them,
// over the local backend's tables: ensure_plimsorra_profile, bootstrap_office_company,
// accept_driver_invite and preview_driver_invite; and the office's own member functions,
// create_driver_invite, create_office_invite, update_member_profile, update_driver_details,
// update_driver_employment_profile, update_driver_late_notification_exception and
// set_member_office_access, each for an office member of the company it names, on its members.
void registerWorkplaceFunctions(LocalBackend &backend);

} // namespace localbackend::functions
