#pragma once

#include <optional>

#include "workplace/app_user.h"
#include "workplace/company_membership.h"

// What the backend access layer reads of the signed-in session: who is signed in, with the role
// the session chose for the active workplace, and which membership is active. The session
// object implements it and registers itself as the process-wide instance; until one is
// registered the process reads as signed out.
class SessionState
{
public:
    virtual ~SessionState();

    // The user of the active workplace, or none (signed out, or no workplace chosen yet).
    virtual std::optional<AppUser> currentUser() const = 0;
    // The active membership, or none.
    virtual std::optional<CompanyMembership> activeMembership() const = 0;

    // The process-wide session.
    static const SessionState &instance();
    // Makes the given object the process-wide session (null: back to signed out). The caller
    // keeps ownership and must unregister before the object goes away.
    static void setInstance(const SessionState *session);
};
