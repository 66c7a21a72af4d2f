#pragma once

#include <QString>

#include "platform/time/date_time.h"
#include "workplace/user_role.h"

struct AppUser;

// One membership of the signed-in account in one company.
struct CompanyMembership
{
    QString id;
    QString companyId;
    QString companyName; // the company id when no name is known
    UserRole role = UserRole::driver;
    bool isActive = true;
    bool isAccountOwner = false;
    bool officeAccess = false; // true whenever the role is office
    platform::DateTime joinedAt;

    // The membership a single user record implies; its company name is the company id.
    static CompanyMembership fromAppUser(const AppUser &user);

    bool operator==(const CompanyMembership &) const = default;
};
