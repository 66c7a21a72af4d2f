#pragma once

#include <QList>
#include <QString>

#include "workplace/app_user.h"
#include "workplace/user_role.h"

// One of the driver's other screens, as the profile lists them.
struct DriverProfileLink
{
    QString icon;
    QString title;
    QString subtitle;
    QString route;

    bool operator==(const DriverProfileLink &) const = default;
};

class DriverProfileLinks
{
public:
    DriverProfileLinks() = delete;

    // In the profile's order; "Work availability" only for a zero-hours driver.
    static QList<DriverProfileLink> workLinks(EmploymentType employmentType);
    // The app-switch row leads away from the current role.
    static QString appSwitchTitle(UserRole currentRole);
    static QString appSwitchSubtitle(UserRole currentRole);
};
