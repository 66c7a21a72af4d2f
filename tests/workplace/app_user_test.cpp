/*
 * Checks the rules for a user and for what is derived from one: copying with changes, the stored
 * text of roles and employment types, and the membership built from a user. The tests share a
 * sample user whose role and office access are chosen by the caller, so the access results rest on
 * those two inputs. Building a membership carries the user's fields over, but an office role
 * grants access by itself and a missing creation time is filled from the clock.
 */
#include "workplace/app_user.h"

#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "workplace/company_membership.h"
#include "workplace/driver_invite.h"

namespace {

// Sets createdAt so that fromAppUser has a join time to carry over; the test for a missing time
// must reset it first.
AppUser sampleUser(UserRole role, bool officeAccess)
{
    AppUser user;
    user.id = QStringLiteral("u1");
    user.displayName = QStringLiteral("Ann Driver");
    user.email = QStringLiteral("ann@acme.test");
    user.role = role;
    user.companyId = QStringLiteral("c1");
    user.officeAccess = officeAccess;
    user.createdAt = platform::DateTime::utc(2024, 2, 1, 8, 0, 0);
    return user;
}

TEST(AppUser, CopyWithClearFlagWinsOverAGivenValue)
{
    AppUser user = sampleUser(UserRole::driver, false);
    user.contractedHoursPerWeek = 40.0;
    user.annualHolidayEntitlementHours = 224.0;

    // A field left out of the argument means keep, so emptying one needs its own flag. With both
    // given, 37.5 is dropped and the field ends up empty, while the 224.0 hours stay.
    const AppUser cleared
        = user.copyWith({.contractedHoursPerWeek = 37.5, .clearContractedHoursPerWeek = true});
    EXPECT_FALSE(cleared.contractedHoursPerWeek.has_value());
    EXPECT_EQ(cleared.annualHolidayEntitlementHours, 224.0);

    const AppUser changed = user.copyWith({.officeAccess = true,
                                           .employmentType = EmploymentType::zeroHours,
                                           .annualHolidayEntitlementHours = 100.0,
                                           .skipLateNotifications = true});
    EXPECT_TRUE(changed.officeAccess);
    EXPECT_EQ(changed.employmentType, EmploymentType::zeroHours);
    EXPECT_EQ(changed.annualHolidayEntitlementHours, 100.0);
    EXPECT_EQ(changed.contractedHoursPerWeek, 40.0);
    EXPECT_TRUE(changed.skipLateNotifications);
    EXPECT_EQ(changed.displayName, user.displayName);
    EXPECT_EQ(user.copyWith(), user);
}

TEST(EmploymentType, OnlyExactZeroHoursIsZeroHours)
{
    EXPECT_EQ(employmentTypeFromWire(QStringLiteral("zero_hours")), EmploymentType::zeroHours);
    // The match is case-sensitive, and other text or no value at all reads as full time instead of
    // failing.
    EXPECT_EQ(employmentTypeFromWire(QStringLiteral("Zero_Hours")), EmploymentType::fullTime);
    EXPECT_EQ(employmentTypeFromWire(QStringLiteral("full_time")), EmploymentType::fullTime);
    EXPECT_EQ(employmentTypeFromWire(std::nullopt), EmploymentType::fullTime);
    EXPECT_EQ(employmentTypeWireValue(EmploymentType::zeroHours), QStringLiteral("zero_hours"));
    EXPECT_EQ(employmentTypeWireValue(EmploymentType::fullTime), QStringLiteral("full_time"));
    EXPECT_EQ(userRoleWireValue(UserRole::office), QStringLiteral("office"));
    EXPECT_EQ(userRoleWireValue(UserRole::driver), QStringLiteral("driver"));
}

TEST(CompanyMembership, FromAppUserGivesOfficeAccessToOfficeUsersOnly)
{
    // Access is the user's flag or the office role: driver without the flag gives false, while
    // office without it and driver with it both give true.
    const CompanyMembership driver
        = CompanyMembership::fromAppUser(sampleUser(UserRole::driver, false));
    EXPECT_FALSE(driver.officeAccess);
    const CompanyMembership office
        = CompanyMembership::fromAppUser(sampleUser(UserRole::office, false));
    EXPECT_TRUE(office.officeAccess);
    const CompanyMembership driverWithAccess
        = CompanyMembership::fromAppUser(sampleUser(UserRole::driver, true));
    EXPECT_TRUE(driverWithAccess.officeAccess);
}

TEST(CompanyMembership, FromAppUserCarriesTheUsersMembershipFields)
{
    AppUser user = sampleUser(UserRole::office, true);
    user.accountOwner = true;
    user.isActive = false;
    const CompanyMembership membership = CompanyMembership::fromAppUser(user);
    // The id joins user id and company id, so one user in two companies gets two different
    // memberships. The company id also fills the company name.
    EXPECT_EQ(membership.id, QStringLiteral("membership-u1-c1"));
    EXPECT_EQ(membership.companyId, QStringLiteral("c1"));
    EXPECT_EQ(membership.companyName, QStringLiteral("c1"));
    EXPECT_EQ(membership.role, UserRole::office);
    EXPECT_FALSE(membership.isActive);
    EXPECT_TRUE(membership.isAccountOwner);
    EXPECT_EQ(membership.joinedAt, platform::DateTime::utc(2024, 2, 1, 8, 0, 0));
}

TEST(CompanyMembership, FromAppUserWithoutCreationTimeJoinsNowInUtc)
{
    const platform::DateTime now = platform::DateTime::utc(2024, 6, 1, 12, 30, 0);
    // The time must be fixed before fromAppUser runs, since joinedAt is read from the clock there
    // and is compared for equality.
    platform::Clock::setFixedNow(now);
    AppUser user = sampleUser(UserRole::driver, false);
    user.createdAt.reset();
    const CompanyMembership membership = CompanyMembership::fromAppUser(user);
    EXPECT_EQ(membership.joinedAt, now);
    EXPECT_TRUE(membership.joinedAt.isUtc());
}

TEST(DriverInvite, OnlyTheExactOfficeRoleIsAnOfficeInvite)
{
    // A new invite does not count as an office one. The role is compared as exact text, unlike
    // parseRole, which ignores case.
    DriverInvite invite;
    EXPECT_FALSE(invite.isOfficeInvite());
    invite.membershipRole = QStringLiteral("Office");
    EXPECT_FALSE(invite.isOfficeInvite());
    invite.membershipRole = QStringLiteral("office");
    EXPECT_TRUE(invite.isOfficeInvite());
}

} // namespace
