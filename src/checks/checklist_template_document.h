#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// Lifecycle of a runtime checklist document. Wire value = the name.
enum class ChecklistTemplateStatus {
    draft,
    published,
    retired,
};

namespace ChecklistTemplateStatusX {
QString name(ChecklistTemplateStatus status);
// Trimmed; "draft" and "retired" are recognised, anything else is published.
ChecklistTemplateStatus parse(const std::optional<QString> &text);
} // namespace ChecklistTemplateStatusX

// Only fault checks are answered on the checklist; the other kinds exist in the format and are
// skipped when the driver's list is built.
enum class ChecklistItemType {
    faultCheck,
    mileageReading,
    fuelLevel,
    adblueLevel,
    batteryCharge,
    customReading,
};

namespace ChecklistItemTypeX {
// The snake-case wire value.
QString wireValue(ChecklistItemType type);
// Trimmed; the snake-case values other than fault_check are recognised, anything else is a
// fault check.
ChecklistItemType parse(const std::optional<QString> &text);
} // namespace ChecklistItemTypeX

struct ChecklistTemplateItem
{
    QString id;
    QString itemKey;
    QString label;
    std::optional<QString> helpText;
    ChecklistItemType itemType = ChecklistItemType::faultCheck;
    bool required = true;
    bool coreLocked = true;
    int sortOrder = 0;
    // The vehicle feature the item depends on.
    std::optional<QString> conditionalFeatureKey;
    Json metadata = Json::object();

    static ChecklistTemplateItem fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ChecklistTemplateItem &other) const = default;
};

struct ChecklistTemplateSection
{
    QString id;
    QString sectionKey;
    QString title;
    std::optional<QString> description;
    int sortOrder = 0;
    QList<ChecklistTemplateItem> items;

    static ChecklistTemplateSection fromJson(const Json &json);
    Json toJson() const;

    bool operator==(const ChecklistTemplateSection &other) const = default;
};

// One item as the driver's check uses it.
struct ResolvedChecklistItem
{
    QString id;
    QString itemKey;
    QString sectionTitle;
    QString sectionKey;
    QString label;
    std::optional<QString> helpText;
    ChecklistItemType itemType = ChecklistItemType::faultCheck;
    bool required = true;
    bool coreLocked = true;
    bool photoRequiredOnFailure = false;
    bool notesRequiredOnFailure = true;

    bool operator==(const ResolvedChecklistItem &other) const = default;
};

// The checklist a driver actually runs: from the server, the device's cache, an office template
// or the built-in catalog.
struct ChecklistTemplateDocument
{
    QString templateId;
    QString templateKey = QStringLiteral("daily_plimsorra");
    QString name;
    int version = 1;
    QString vehicleType; // a VehicleType name
    ChecklistTemplateStatus status = ChecklistTemplateStatus::published;
    QList<ChecklistTemplateSection> sections;
    std::optional<platform::DateTime> publishedAt;
    std::optional<platform::DateTime> fetchedAt;

    // Missing and null values take the defaults; a value of the wrong kind throws
    // platform::TypeError.
    static ChecklistTemplateDocument fromJson(const Json &json);
    Json toJson() const;

    // The answerable items, flattened in list order (sort orders are not applied).
    QList<ResolvedChecklistItem> resolvedFaultCheckItems() const;

    bool operator==(const ChecklistTemplateDocument &other) const = default;
};
