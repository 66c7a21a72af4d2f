/*
 * Checks which role an account may act in on a desktop or phone build, and the sentence it gets
 * when it is refused. The first tests ask about a bare role; the later ones ask about a
 * membership, where an office access flag can open the office to a driver. Two tables drive the
 * membership checks and pass the platform explicitly, so the rules of both builds are tested
 * whichever build compiles the file. One test leaves the platform out and ties the default to the
 * build.
 */
#include "app/platform_access_service.h"

#include <gtest/gtest.h>

namespace platform_access_service_test {

namespace {

constexpr auto desktop = TargetPlatform::desktop;
constexpr auto phone = TargetPlatform::phone;
const QString kDriverRefusal
    = QStringLiteral("Driver accounts are only supported on iPhone and Android devices.");

std::string text(const std::optional<QString> &value)
{
    return value ? value->toStdString() : std::string("<none>");
}

std::string text(const std::optional<UserRole> &value)
{
    return value ? userRoleWireValue(*value).toStdString() : std::string("<none>");
}

TEST(PlatformAccessService, DesktopAdmitsTheOfficeRoleAndRefusesDrivers)
{
    EXPECT_TRUE(PlatformAccessService::canUseRole(UserRole::office, desktop));
    EXPECT_FALSE(PlatformAccessService::canUseRole(UserRole::driver, desktop));
    EXPECT_EQ(PlatformAccessService::blockedMessageForRole(UserRole::office, desktop),
              std::nullopt);
    EXPECT_EQ(PlatformAccessService::blockedMessageForRole(UserRole::driver, desktop),
              kDriverRefusal);
    EXPECT_TRUE(PlatformAccessService::canUseRole(UserRole::driver, phone));
    EXPECT_EQ(PlatformAccessService::blockedMessageForRole(UserRole::driver, phone), std::nullopt);
}

TEST(PlatformAccessService, TheBuildsTargetIsTheDefaultPlatform)
{
    // The expected value is worked out from buildTargetPlatform(), because the answer differs by
    // build: a phone build must admit the driver and a desktop build must not.
    EXPECT_EQ(PlatformAccessService::canUseRole(UserRole::driver),
              buildTargetPlatform() == TargetPlatform::phone);
}

TEST(PlatformAccessService, MembershipsActInTheRoleThePlatformAdmits)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        UserRole membershipRole;
        bool officeAccess;
        // The app the user asked for, empty when nothing was chosen. It changes the result only
        // where platform and membership both allow the choice.
        std::optional<UserRole> preferred;
        // The role the session should get. Empty means the membership is refused, and the two
        // checks after the first one derive their expectation from that.
        std::optional<UserRole> sessionRole;
    };
    const std::optional<UserRole> none;
    // The same membership can end differently: a driver with office access works in the office on
    // a desktop even when preferring the driver app, but on a phone stays a driver until the
    // office is preferred.
    const Case cases[] = {
        {"desktop driver without office access is refused", desktop, UserRole::driver, false, none,
         none},
        {"desktop driver with office access works in the office", desktop, UserRole::driver, true,
         none, UserRole::office},
        {"desktop ignores a preference for the driver app", desktop, UserRole::driver, true,
         UserRole::driver, UserRole::office},
        {"desktop office membership without the flag", desktop, UserRole::office, false, none,
         UserRole::office},
        {"desktop office membership with the flag", desktop, UserRole::office, true, none,
         UserRole::office},
        {"phone driver acts as a driver", phone, UserRole::driver, false, none, UserRole::driver},
        {"phone driver cannot prefer an office it has no access to", phone, UserRole::driver, false,
         UserRole::office, UserRole::driver},
        {"phone driver with office access stays a driver by default", phone, UserRole::driver, true,
         none, UserRole::driver},
        {"phone driver with office access switched to the office", phone, UserRole::driver, true,
         UserRole::office, UserRole::office},
        {"phone office membership never becomes a driver", phone, UserRole::office, true,
         UserRole::driver, UserRole::office},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text(PlatformAccessService::sessionRole(c.membershipRole, c.officeAccess,
                                                          c.preferred, c.platform)),
                  text(c.sessionRole));
        // Office access comes before the role here, the reverse of sessionRole. The functions must
        // agree: a desktop driver without office access gets no role, false here and a refusal
        // sentence below.
        EXPECT_EQ(
            PlatformAccessService::canUseMembership(c.officeAccess, c.membershipRole, c.platform),
            c.sessionRole.has_value());
        // The driver sentence is enough for the refused case, since the one row without a role is
        // a driver on the desktop.
        EXPECT_EQ(text(PlatformAccessService::blockedMessageForMembership(
                      c.officeAccess, c.membershipRole, c.platform)),
                  c.sessionRole ? std::string("<none>") : kDriverRefusal.toStdString());
    }
}

TEST(PlatformAccessService, MembershipCanUseRoleNeedsThePlatformAndTheMembership)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        UserRole membershipRole;
        bool officeAccess;
        // The role being asked for, which may differ from the one the membership holds.
        UserRole role;
        bool admitted;
    };
    // Two conditions must hold together. A driver asking for the driver role on the desktop fails
    // on the platform alone, while an office membership asking for it on a phone fails on the
    // membership alone.
    const Case cases[] = {
        {"office membership, office role", desktop, UserRole::office, false, UserRole::office,
         true},
        {"driver with office access, office role", desktop, UserRole::driver, true,
         UserRole::office, true},
        {"driver without office access, office role", phone, UserRole::driver, false,
         UserRole::office, false},
        {"driver role refused on the desktop", desktop, UserRole::driver, true, UserRole::driver,
         false},
        {"driver role on the phone", phone, UserRole::driver, true, UserRole::driver, true},
        {"office membership, driver role, even where drivers are admitted", phone, UserRole::office,
         true, UserRole::driver, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlatformAccessService::membershipCanUseRole(c.membershipRole, c.officeAccess,
                                                              c.role, c.platform),
                  c.admitted);
    }
}

} // namespace

} // namespace platform_access_service_test
