#pragma once

#include <QString>
#include <optional>

#include "app/target_platform.h"
#include "workplace/company_membership.h"

// What one tile of the workplace selector says about a membership, on this platform: the
// workplace, the role the person would act in there and, when the platform cannot serve the
// membership, why not. A refused tile is shown greyed and cannot be chosen.
struct WorkplaceTilePresentation
{
    static inline const QString officeLabel = QStringLiteral("Office");
    static inline const QString driverLabel = QStringLiteral("Driver");

    QString title;
    QString roleLabel;
    std::optional<QString> refusal;

    bool isSelectable() const { return !refusal.has_value(); }
    // The role label, or with a refusal the role label, " — " and the refusal.
    QString subtitle() const;

    static WorkplaceTilePresentation of(const CompanyMembership &membership,
                                        TargetPlatform platform = buildTargetPlatform());

    bool operator==(const WorkplaceTilePresentation &) const = default;
};
