#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "checks/checklist_template_document.h"
#include "fleet/vehicle_type.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

// The section a checklist item is shown in. Wire value = the name.
enum class ChecklistItemCategory {
    driverSeat,
    vehicleInterior,
    vehicleExterior,
    safetyEquipment,
    passengerEquipment,
    doubleDecker,
    driverEquipment,
    compliance,
    companyExtras,
    general,
};

namespace ChecklistItemCategoryX {
// Every value, in declaration order (the order sections are shown in).
const QList<ChecklistItemCategory> &values();
QString name(ChecklistItemCategory category);
QString sectionTitle(ChecklistItemCategory category);
// Trimmed, exact match of a name; anything else is general.
ChecklistItemCategory parse(const std::optional<QString> &text);
} // namespace ChecklistItemCategoryX

enum class CompanyChecklistTemplateStatus {
    draft,
    published,
    archived,
};

namespace CompanyChecklistTemplateStatusX {
QString name(CompanyChecklistTemplateStatus status);
// Trimmed; "draft" and "archived" are recognised, anything else is published.
CompanyChecklistTemplateStatus parse(const std::optional<QString> &text);
} // namespace CompanyChecklistTemplateStatusX

// A set of vehicle types that keeps the order its members were added in.
using VehicleTypeSet = QList<VehicleType>;

struct CompanyChecklistTemplateItem
{
    QString id; // unique within the template
    std::optional<QString> catalogItemId; // null for custom items
    QString title;
    QString description;
    ChecklistItemCategory category = ChecklistItemCategory::general;
    bool critical = false; // becomes "required" for the driver
    bool enabled = true;
    int displayOrder = 0;
    bool photoRequiredOnFailure = false;
    bool notesRequiredOnFailure = true;
    bool isCustom = false;
    VehicleTypeSet supportedVehicleTypes;
    std::optional<QString> conditionalFeatureKey;

    static CompanyChecklistTemplateItem fromJson(const Json &json);
    Json toJson() const;

    struct Changes
    {
        std::optional<QString> id{};
        std::optional<bool> critical{};
        std::optional<bool> enabled{};
        std::optional<int> displayOrder{};
        std::optional<bool> photoRequiredOnFailure{};
        std::optional<bool> notesRequiredOnFailure{};
    };
    CompanyChecklistTemplateItem copyWith(const Changes &changes) const;

    bool operator==(const CompanyChecklistTemplateItem &other) const = default;
};

// A company's own checklist for one vehicle type, as office staff edit it.
struct CompanyChecklistTemplate
{
    QString id;
    QString companyId;
    QString name;
    VehicleType vehicleType = VehicleType::bus;
    int version = 1;
    CompanyChecklistTemplateStatus status = CompanyChecklistTemplateStatus::published;
    QList<CompanyChecklistTemplateItem> items; // enabled or not
    // "builtin_" and a vehicle type name marks the built-in template of that type.
    std::optional<QString> sourceKey;
    bool isBuiltinSeed = false;
    std::optional<platform::DateTime> createdAt;
    std::optional<platform::DateTime> updatedAt;
    std::optional<platform::DateTime> publishedAt;

    // Missing and null values take the defaults; a value of the wrong kind throws
    // platform::TypeError.
    static CompanyChecklistTemplate fromJson(const Json &json);
    Json toJson() const;

    // A field not given keeps its value; the vehicle type cannot change.
    struct Changes
    {
        std::optional<QString> id{};
        std::optional<QString> companyId{};
        std::optional<QString> name{};
        std::optional<int> version{};
        std::optional<CompanyChecklistTemplateStatus> status{};
        std::optional<QList<CompanyChecklistTemplateItem>> items{};
        std::optional<QString> sourceKey{};
        std::optional<bool> isBuiltinSeed{};
        std::optional<platform::DateTime> createdAt{};
        std::optional<platform::DateTime> updatedAt{};
        std::optional<platform::DateTime> publishedAt{};
    };
    CompanyChecklistTemplate copyWith(const Changes &changes) const;

    // The enabled items by display order.
    QList<CompanyChecklistTemplateItem> enabledItems() const;
    // Permanent templates cannot be archived and are always kept published.
    bool isPermanentChecklist() const;
    // What a driver runs when the vehicle's company template is used: one section per
    // category that has enabled items, numbered 10, 20, ... in category order.
    ChecklistTemplateDocument toRuntimeDocument() const;

    bool operator==(const CompanyChecklistTemplate &other) const = default;
};

namespace CompanyChecklistTemplateLogic {
// Moves the item at `from` to `to` (counted before the removal) and renumbers every display
// order as 10, 20, 30, ...
QList<CompanyChecklistTemplateItem> reorder(const QList<CompanyChecklistTemplateItem> &items,
                                            qsizetype from, qsizetype to);
// A draft copy at version 1 whose item ids are prefixed with the new template id.
CompanyChecklistTemplate duplicate(const QString &newId, const QString &newName,
                                   const platform::DateTime &now,
                                   const CompanyChecklistTemplate &source);
} // namespace CompanyChecklistTemplateLogic
