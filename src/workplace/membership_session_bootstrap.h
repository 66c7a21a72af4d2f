#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"
#include "workplace/app_user.h"
#include "workplace/company_membership.h"

// Who the signed-in account is and in which workplaces it may work: its profile row and its
// active memberships, oldest first, as the session turns them into the signed-in state.
struct MembershipSessionBootstrap
{
    QString userId;
    QString displayName; // empty when none
    QString email; // empty when none
    QList<CompanyMembership> memberships;
    std::optional<QString> phone;
    std::optional<QString> employeeId;
    std::optional<QString> licenceNumber;
    std::optional<platform::DateTime> licenceExpiry;
    std::optional<QString> emergencyContactName;
    std::optional<QString> emergencyContactPhone;
    std::optional<QString> photoUrl;
    std::optional<QString> profileNotes;
    std::optional<QString> homeDepotId;
    std::optional<platform::DateTime> createdAt;
    std::optional<QString> loginUsername;
    EmploymentType employmentType = EmploymentType::fullTime;
    std::optional<double> contractedHoursPerWeek;
    std::optional<double> annualHolidayEntitlementHours;

    // This account as a user of the membership's company.
    AppUser toAppUser(const CompanyMembership &membership) const;

    bool operator==(const MembershipSessionBootstrap &) const = default;
};
