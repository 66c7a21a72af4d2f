#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/company_checklist_template.h"
#include "fleet/vehicle_type.h"

// One built-in walkaround check item.
struct ChecklistCatalogItem
{
    QString key; // unique across the catalog
    QString title;
    QString guidance;
    ChecklistItemCategory category = ChecklistItemCategory::general;
    // Becomes a required item, marked critical, in the runtime document.
    bool critical = false;
    // Switched on in a new template; the others are offered for office staff to switch on.
    bool enabled = false;
    VehicleTypeSet supportedVehicleTypes;
    int displayOrder = 0;
    bool photoRequiredOnFailure = false;
    bool notesRequiredOnFailure = true;
    // The item is shown only for vehicles that have this feature.
    std::optional<QString> conditionalFeatureKey;

    bool supports(VehicleType type) const { return supportedVehicleTypes.contains(type); }

    bool operator==(const ChecklistCatalogItem &other) const = default;
};

// The fixed catalog: twelve lists by vehicle family, what a driver is asked when the company has
// no checklist of its own, and the starting content of every office template.
namespace ChecklistItemCatalog {

// All 144 records: passenger base and extras, double-decker and its extras, coach extras,
// minibus extras, goods-vehicle base and extras, van base and extras, car base and extras.
const QList<ChecklistCatalogItem> &masterList();

// The default checklist of a type, as template items, in the order the lists give them.
QList<CompanyChecklistTemplateItem> defaultItemsFor(VehicleType type);
// The master list's records that support the type, by display order.
QList<ChecklistCatalogItem> forVehicleType(VehicleType type);
// The type's label and " plimsorra".
QString defaultTemplateName(VehicleType type);
// "builtin_" and the type's name: the source key of a type's permanent built-in template.
QString builtinSourceKey(VehicleType type);

// A catalog record as a template item.
CompanyChecklistTemplateItem toTemplateItem(const ChecklistCatalogItem &item);

} // namespace ChecklistItemCatalog
