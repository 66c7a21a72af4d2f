/*
 * Checks the title, subtitle and selectability of a company tile against a table of role, office
 * access and platform. A helper builds the membership, and one loop compares the tile made from it
 * with the expected row. The platform counts as much as the role: the same driver can be refused
 * on desktop and accepted on phone.
 */
#include "app/workplace_tile_presentation.h"

#include <gtest/gtest.h>

#include "app/platform_access_service.h"

namespace {

CompanyMembership tileMembership(UserRole role, bool officeAccess)
{
    CompanyMembership membership;
    membership.id = QStringLiteral("m-1");
    membership.companyId = QStringLiteral("c-1");
    membership.companyName = QStringLiteral("Harbour Freight");
    membership.role = role;
    membership.officeAccess = officeAccess;
    return membership;
}

TEST(WorkplaceTilePresentation, RoleAndRefusalFollowThePlatform)
{
    const QString refusal = PlatformAccessService::driverRefusal;
    // Office access outweighs the role on desktop, so a driver who has it reads as Office there
    // but as Driver on phone. Only the driver without it on desktop is refused, and the refusal
    // text then joins the subtitle after a dash.
    const struct
    {
        const char *name;
        UserRole role;
        bool officeAccess;
        TargetPlatform platform;
        QString subtitle;
        bool selectable;
    } cases[] = {
        {"office on desktop", UserRole::office, true, TargetPlatform::desktop,
         QStringLiteral("Office"), true},
        {"driver with office access on desktop", UserRole::driver, true, TargetPlatform::desktop,
         QStringLiteral("Office"), true},
        {"driver only on desktop", UserRole::driver, false, TargetPlatform::desktop,
         QStringLiteral("Driver — ") + refusal, false},
        {"driver with office access on phone", UserRole::driver, true, TargetPlatform::phone,
         QStringLiteral("Driver"), true},
        {"driver only on phone", UserRole::driver, false, TargetPlatform::phone,
         QStringLiteral("Driver"), true},
        {"office on phone", UserRole::office, true, TargetPlatform::phone, QStringLiteral("Office"),
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const WorkplaceTilePresentation tile
            = WorkplaceTilePresentation::of(tileMembership(c.role, c.officeAccess), c.platform);
        EXPECT_EQ(tile.title, QStringLiteral("Harbour Freight"));
        EXPECT_EQ(tile.subtitle(), c.subtitle);
        EXPECT_EQ(tile.isSelectable(), c.selectable);
    }
}

} // namespace
