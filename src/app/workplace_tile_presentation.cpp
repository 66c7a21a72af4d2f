/*
 * Turns a membership into the texts of its tile: of() fills the title, role label and any refusal,
 * and subtitle() joins the last two.
 */
#include "app/workplace_tile_presentation.h"

#include "app/platform_access_service.h"

QString WorkplaceTilePresentation::subtitle() const
{
    if (!refusal)
        return roleLabel;
    return roleLabel + QStringLiteral(" — ") + *refusal;
}

WorkplaceTilePresentation WorkplaceTilePresentation::of(const CompanyMembership &membership,
                                                        TargetPlatform platform)
{
    const std::optional<UserRole> acting = PlatformAccessService::sessionRole(
        membership.role, membership.officeAccess, std::nullopt, platform);
    // A refused membership still names the role it holds.
    const UserRole shown = acting.value_or(membership.role);
    WorkplaceTilePresentation tile;
    tile.title = membership.companyName;
    // Any role other than office gets the driver label.
    tile.roleLabel = shown == UserRole::office ? officeLabel : driverLabel;
    // Asked separately from the role, since an empty answer here is what makes the tile
    // selectable.
    tile.refusal = PlatformAccessService::blockedMessageForMembership(membership.officeAccess,
                                                                      membership.role, platform);
    return tile;
}
