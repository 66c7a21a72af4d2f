#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"
#include "workplace/user_role.h"

enum class EmploymentType { fullTime, zeroHours };

// Exactly "zero_hours" is zeroHours; anything else, a missing value included, is fullTime.
EmploymentType employmentTypeFromWire(const std::optional<QString> &text);
// "full_time" or "zero_hours".
QString employmentTypeWireValue(EmploymentType value);

// One person as a member of one company.
struct AppUser
{
    QString id;
    QString displayName; // empty when none
    QString email; // empty when none
    UserRole role = UserRole::driver;
    QString companyId;
    bool accountOwner = false;
    // Wherever built from backend data, true also whenever the role is office.
    bool officeAccess = false;
    bool isActive = true;
    std::optional<platform::DateTime> createdAt;
    std::optional<QString> phone;
    std::optional<QString> employeeId;
    std::optional<QString> licenceNumber;
    std::optional<platform::DateTime> licenceExpiry; // a date, held as UTC midnight
    std::optional<QString> emergencyContactName;
    std::optional<QString> emergencyContactPhone;
    std::optional<QString> photoUrl;
    std::optional<QString> profileNotes;
    std::optional<QString> homeDepotId;
    std::optional<QString> loginUsername;
    EmploymentType employmentType = EmploymentType::fullTime;
    std::optional<double> contractedHoursPerWeek;
    std::optional<double> annualHolidayEntitlementHours;
    bool skipLateNotifications = false;

    struct Changes
    {
        std::optional<bool> officeAccess{};
        std::optional<bool> isActive{};
        std::optional<EmploymentType> employmentType{};
        std::optional<double> contractedHoursPerWeek{};
        std::optional<double> annualHolidayEntitlementHours{};
        std::optional<bool> skipLateNotifications{};
        // A clear flag wins over a value given for the same field.
        bool clearContractedHoursPerWeek = false;
        bool clearAnnualHolidayEntitlementHours = false;
    };
    AppUser copyWith() const { return *this; }
    AppUser copyWith(const Changes &changes) const;

    bool operator==(const AppUser &) const = default;
};
