/*
 * Converts a checklist document between JSON and structs, and flattens it into the fault checks a
 * driver answers. Reading goes down from document to sections to items and fills in defaults for
 * absent values; writing follows the same tree with the same keys. One wire table for each enum
 * serves both directions. A text, number or boolean field of the wrong kind throws out of the
 * whole read, so no half-read document is returned.
 */
#include "checks/checklist_template_document.h"

#include "backend/strict_columns.h"
#include "backend/wire_value_table.h"
#include "checks/checklist_json_fields.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

// Used by both name and parse, so changing a text here changes what is written and what is
// recognised; documents stored with the old text would then read as published.
constexpr WireValue<ChecklistTemplateStatus> kChecklistTemplateStatusWire[] = {
    {ChecklistTemplateStatus::draft, "draft"},
    {ChecklistTemplateStatus::published, "published"},
    {ChecklistTemplateStatus::retired, "retired"},
};

// A new kind needs a row here: without one, parse reads its text as a fault check, which puts it
// on the driver's list.
constexpr WireValue<ChecklistItemType> kChecklistItemTypeWire[] = {
    {ChecklistItemType::faultCheck, "fault_check"},
    {ChecklistItemType::mileageReading, "mileage_reading"},
    {ChecklistItemType::fuelLevel, "fuel_level"},
    {ChecklistItemType::adblueLevel, "adblue_level"},
    {ChecklistItemType::batteryCharge, "battery_charge"},
    {ChecklistItemType::customReading, "custom_reading"},
};

} // namespace

namespace ChecklistTemplateStatusX {

QString name(ChecklistTemplateStatus status)
{
    return wireTableText(kChecklistTemplateStatusWire, status);
}

// The fallback matters to the cache: ChecklistTemplateCache::save takes only published documents,
// so one with an absent or unknown status can still be stored.
ChecklistTemplateStatus parse(const std::optional<QString> &text)
{
    return wireTableMatch(kChecklistTemplateStatusWire, wireTextTrimmed(text))
        .value_or(ChecklistTemplateStatus::published);
}

} // namespace ChecklistTemplateStatusX

namespace ChecklistItemTypeX {

QString wireValue(ChecklistItemType type)
{
    return wireTableText(kChecklistItemTypeWire, type);
}

// An unknown kind becomes a fault check, so resolvedFaultCheckItems still lists it for an answer,
// while the other known kinds are left out.
ChecklistItemType parse(const std::optional<QString> &text)
{
    return wireTableMatch(kChecklistItemTypeWire, wireTextTrimmed(text))
        .value_or(ChecklistItemType::faultCheck);
}

} // namespace ChecklistItemTypeX

// A missing id is left empty here; resolvedFaultCheckItems makes one from the keys. Both flags
// default to true, so an item that says nothing about them is required and locked.
ChecklistTemplateItem ChecklistTemplateItem::fromJson(const Json &json)
{
    ChecklistTemplateItem item;
    item.id = ChecklistJsonFields::idText(json, "id").value_or(QString());
    item.itemKey = ChecklistJsonFields::text(json, "itemKey").value_or(QString());
    item.label = ChecklistJsonFields::text(json, "label").value_or(QString());
    item.helpText = ChecklistJsonFields::text(json, "helpText");
    item.itemType = ChecklistItemTypeX::parse(ChecklistJsonFields::text(json, "itemType"));
    item.required = ChecklistJsonFields::boolean(json, "required").value_or(true);
    item.coreLocked = ChecklistJsonFields::boolean(json, "coreLocked").value_or(true);
    item.sortOrder = static_cast<int>(ChecklistJsonFields::integer(json, "sortOrder").value_or(0));
    item.conditionalFeatureKey = ChecklistJsonFields::text(json, "conditionalFeatureKey");
    const Json *metadata = ChecklistJsonFields::present(json, "metadata");
    // Unlike the fields above, metadata of another kind is no error: a list, for example, is
    // replaced by an empty object, and later lookups then find no rule and use their defaults.
    item.metadata = metadata && metadata->is_object() ? *metadata : Json::object();
    return item;
}

// Writes the keys that fromJson reads. Optional texts go through orNull, and on reading a null
// comes back as absent.
Json ChecklistTemplateItem::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["itemKey"] = itemKey;
    json["label"] = label;
    json["helpText"] = orNull(helpText);
    json["itemType"] = ChecklistItemTypeX::wireValue(itemType);
    json["required"] = required;
    json["coreLocked"] = coreLocked;
    json["sortOrder"] = sortOrder;
    json["conditionalFeatureKey"] = orNull(conditionalFeatureKey);
    json["metadata"] = metadata;
    return json;
}

ChecklistTemplateSection ChecklistTemplateSection::fromJson(const Json &json)
{
    ChecklistTemplateSection section;
    section.id = ChecklistJsonFields::idText(json, "id").value_or(QString());
    section.sectionKey = ChecklistJsonFields::text(json, "sectionKey").value_or(QString());
    section.title = ChecklistJsonFields::text(json, "title").value_or(QString());
    section.description = ChecklistJsonFields::text(json, "description");
    section.sortOrder
        = static_cast<int>(ChecklistJsonFields::integer(json, "sortOrder").value_or(0));
    // An absent value or one that is not a list leaves the section without items, which is not an
    // error.
    for (const Json *element : ChecklistJsonFields::objectElements(json, "items"))
        section.items.append(ChecklistTemplateItem::fromJson(*element));
    return section;
}

Json ChecklistTemplateSection::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["sectionKey"] = sectionKey;
    json["title"] = title;
    json["description"] = orNull(description);
    json["sortOrder"] = sortOrder;
    Json list = Json::array();
    for (const ChecklistTemplateItem &item : items)
        list.push_back(item.toJson());
    json["items"] = std::move(list);
    return json;
}

ChecklistTemplateDocument ChecklistTemplateDocument::fromJson(const Json &json)
{
    ChecklistTemplateDocument document;
    // Either key can carry the id: {"id": 7} gives "7". A templateId that is present but empty is
    // not absent, so it does not fall back to id.
    document.templateId
        = ChecklistJsonFields::idText(json, "templateId")
              .value_or(ChecklistJsonFields::idText(json, "id").value_or(QString()));
    document.templateKey = ChecklistJsonFields::text(json, "templateKey")
                               .value_or(QStringLiteral("daily_plimsorra"));
    document.name = ChecklistJsonFields::text(json, "name").value_or(QString());
    document.version = static_cast<int>(ChecklistJsonFields::integer(json, "version").value_or(1));
    document.vehicleType = ChecklistJsonFields::text(json, "vehicleType").value_or(QString());
    document.status = ChecklistTemplateStatusX::parse(ChecklistJsonFields::text(json, "status"));
    for (const Json *element : ChecklistJsonFields::objectElements(json, "sections"))
        document.sections.append(ChecklistTemplateSection::fromJson(*element));
    document.publishedAt = ChecklistJsonFields::instant(json, "publishedAt");
    document.fetchedAt = ChecklistJsonFields::instant(json, "fetchedAt");
    return document;
}

// The cache stores this form and reads it back with fromJson, so a key changed on one side only
// would come back as its default.
Json ChecklistTemplateDocument::toJson() const
{
    Json json = Json::object();
    json["templateId"] = templateId;
    json["templateKey"] = templateKey;
    json["name"] = name;
    json["version"] = version;
    json["vehicleType"] = vehicleType;
    json["status"] = ChecklistTemplateStatusX::name(status);
    json["publishedAt"] = orNull(publishedAt);
    json["fetchedAt"] = orNull(fetchedAt);
    Json list = Json::array();
    for (const ChecklistTemplateSection &section : sections)
        list.push_back(section.toJson());
    json["sections"] = std::move(list);
    return json;
}

// Looks at the item kind only and not at conditionalFeatureKey, so items for a feature the vehicle
// lacks must be taken out first with filteredForFeatures.
QList<ResolvedChecklistItem> ChecklistTemplateDocument::resolvedFaultCheckItems() const
{
    QList<ResolvedChecklistItem> resolved;
    for (const ChecklistTemplateSection &section : sections) {
        for (const ChecklistTemplateItem &item : section.items) {
            if (item.itemType != ChecklistItemType::faultCheck)
                continue;
            ResolvedChecklistItem entry;
            // Section key "tyres" and item key "tread" give "tyres.tread" when the item has no id.
            // That is unique only as long as the pair of keys is.
            entry.id = item.id.isEmpty() ? section.sectionKey + QLatin1Char('.') + item.itemKey
                                         : item.id;
            entry.itemKey = item.itemKey;
            entry.sectionTitle = section.title;
            entry.sectionKey = section.sectionKey;
            entry.label = item.label;
            entry.helpText = item.helpText;
            entry.itemType = item.itemType;
            entry.required = item.required;
            entry.coreLocked = item.coreLocked;
            // Only an exact boolean counts: a text "true" asks for no photo, and only an exact
            // false waives the notes.
            const auto photo = item.metadata.find("photoRequiredOnFailure");
            entry.photoRequiredOnFailure
                = photo != item.metadata.end() && photo->is_boolean() && photo->get<bool>();
            const auto notes = item.metadata.find("notesRequiredOnFailure");
            // The two rules default in opposite directions: with empty metadata a failure asks for
            // notes but for no photo.
            entry.notesRequiredOnFailure
                = !(notes != item.metadata.end() && notes->is_boolean() && !notes->get<bool>());
            resolved.append(entry);
        }
    }
    return resolved;
}
