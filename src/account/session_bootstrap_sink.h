#pragma once

#include <QString>
#include <optional>

#include "workplace/app_user.h"

struct MembershipSessionBootstrap;

// What the auth service asks of the session once a sign-in or sign-up has loaded the account:
// take the bootstrap (activate a workplace, mark that one must be chosen, or block), then say
// how it settled. The session implements it and registers itself.
class SessionBootstrapSink
{
public:
    virtual ~SessionBootstrapSink();

    virtual void applySessionBootstrap(const MembershipSessionBootstrap &bootstrap) = 0;
    virtual bool isBlocked() const = 0;
    // The sentence of a block, empty when none was given.
    virtual QString blockedMessage() const = 0;
    // The user of the active workplace; none while a workplace must still be chosen.
    virtual std::optional<AppUser> currentUser() const = 0;
    // While a workplace must still be chosen: the user the account stands as meanwhile, in the
    // first of its workplaces this build admits; none when it admits none.
    virtual std::optional<AppUser> standInUser() const { return std::nullopt; }

    // The registered session, or null before one registers.
    static SessionBootstrapSink *instance();
    // The caller keeps ownership and unregisters (null) before the object goes away.
    static void setInstance(SessionBootstrapSink *sink);
};
