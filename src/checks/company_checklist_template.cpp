/*
 * Converts a company's checklist template to and from JSON and turns it into the document a
 * driver's check runs on. Reading is lenient: a field that yields no value takes a default, and an
 * unknown category or status maps to a fixed one. For a run, the enabled items are sorted first
 * and then grouped by category into sections. Copying, reordering and duplicating work on copies,
 * so the template or list passed in stays as it was.
 */
#include "checks/company_checklist_template.h"

#include <algorithm>

#include "backend/strict_columns.h"
#include "backend/wire_value_table.h"
#include "checks/checklist_json_fields.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/time/clock.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

// These texts are stored in the JSON and also become section keys and ids, so "driverSeat" gives
// "section-driverSeat". After a text is changed, items saved with the old one read back as
// general. A category left out of the table is also missing from values(), and toRuntimeDocument()
// then drops its items.
constexpr WireValue<ChecklistItemCategory> kChecklistItemCategoryWire[] = {
    {ChecklistItemCategory::driverSeat, "driverSeat"},
    {ChecklistItemCategory::vehicleInterior, "vehicleInterior"},
    {ChecklistItemCategory::vehicleExterior, "vehicleExterior"},
    {ChecklistItemCategory::safetyEquipment, "safetyEquipment"},
    {ChecklistItemCategory::passengerEquipment, "passengerEquipment"},
    {ChecklistItemCategory::doubleDecker, "doubleDecker"},
    {ChecklistItemCategory::driverEquipment, "driverEquipment"},
    {ChecklistItemCategory::compliance, "compliance"},
    {ChecklistItemCategory::companyExtras, "companyExtras"},
    {ChecklistItemCategory::general, "general"},
};

// A status saved under a text that is no longer listed here reads back as published, not as draft.
constexpr WireValue<CompanyChecklistTemplateStatus> kCompanyChecklistTemplateStatusWire[] = {
    {CompanyChecklistTemplateStatus::draft, "draft"},
    {CompanyChecklistTemplateStatus::published, "published"},
    {CompanyChecklistTemplateStatus::archived, "archived"},
};

} // namespace

namespace ChecklistItemCategoryX {

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QList<ChecklistItemCategory> &values()
{
    static const QList<ChecklistItemCategory> all = wireTableValues(kChecklistItemCategoryWire);
    return all;
}

QString name(ChecklistItemCategory category)
{
    return wireTableText(kChecklistItemCategoryWire, category);
}

// The switch has no default, which lets the compiler warn when a new category has no title.
QString sectionTitle(ChecklistItemCategory category)
{
    switch (category) {
    case ChecklistItemCategory::driverSeat:
        return QStringLiteral("From the driver's seat");
    case ChecklistItemCategory::vehicleInterior:
        return QStringLiteral("Inside the vehicle");
    case ChecklistItemCategory::vehicleExterior:
        return QStringLiteral("Outside the vehicle");
    case ChecklistItemCategory::safetyEquipment:
        return QStringLiteral("Safety equipment");
    case ChecklistItemCategory::passengerEquipment:
        return QStringLiteral("Passenger equipment");
    case ChecklistItemCategory::doubleDecker:
        return QStringLiteral("Double decker");
    case ChecklistItemCategory::driverEquipment:
        return QStringLiteral("Driver equipment");
    case ChecklistItemCategory::compliance:
        return QStringLiteral("Compliance");
    case ChecklistItemCategory::companyExtras:
        return QStringLiteral("Company extras");
    case ChecklistItemCategory::general:
        return QStringLiteral("General");
    }
    // Reached only by a value outside the enumerators above; the title is then empty.
    return {};
}

// An absent or unknown category becomes general, so the item still shows up in a section instead
// of being lost.
ChecklistItemCategory parse(const std::optional<QString> &text)
{
    return wireTableMatch(kChecklistItemCategoryWire, wireTextTrimmed(text))
        .value_or(ChecklistItemCategory::general);
}

} // namespace ChecklistItemCategoryX

namespace CompanyChecklistTemplateStatusX {

QString name(CompanyChecklistTemplateStatus status)
{
    return wireTableText(kCompanyChecklistTemplateStatusWire, status);
}

// An absent or unknown status counts as published, and toRuntimeDocument() passes that status on
// to the driver's document.
CompanyChecklistTemplateStatus parse(const std::optional<QString> &text)
{
    return wireTableMatch(kCompanyChecklistTemplateStatusWire, wireTextTrimmed(text))
        .value_or(CompanyChecklistTemplateStatus::published);
}

} // namespace CompanyChecklistTemplateStatusX

CompanyChecklistTemplateItem CompanyChecklistTemplateItem::fromJson(const Json &json)
{
    CompanyChecklistTemplateItem item;
    item.id = ChecklistJsonFields::idText(json, "id").value_or(QString());
    item.catalogItemId = ChecklistJsonFields::idText(json, "catalogItemId");
    item.title = ChecklistJsonFields::text(json, "title").value_or(QString());
    item.description = ChecklistJsonFields::text(json, "description").value_or(QString());
    item.category = ChecklistItemCategoryX::parse(ChecklistJsonFields::text(json, "category"));
    item.critical = ChecklistJsonFields::boolean(json, "critical").value_or(false);
    // Absent means enabled, so an item saved without this flag still appears in the check; the
    // same goes for notes on failure below, which are demanded unless the JSON says otherwise.
    item.enabled = ChecklistJsonFields::boolean(json, "enabled").value_or(true);
    item.displayOrder
        = static_cast<int>(ChecklistJsonFields::integer(json, "displayOrder").value_or(0));
    item.photoRequiredOnFailure
        = ChecklistJsonFields::boolean(json, "photoRequiredOnFailure").value_or(false);
    item.notesRequiredOnFailure
        = ChecklistJsonFields::boolean(json, "notesRequiredOnFailure").value_or(true);
    item.isCustom = ChecklistJsonFields::boolean(json, "isCustom").value_or(false);
    // A missing value or one that is not an array leaves the list of types empty, without an
    // error.
    const Json *types = ChecklistJsonFields::present(json, "supportedVehicleTypes");
    if (types && types->is_array()) {
        for (const Json &element : *types) {
            // Each element is turned into text before it is parsed. Unknown types are skipped, and
            // a type listed twice is kept once, at its first position.
            const auto type = VehicleTypeX::tryParse(platform::json::textForm(element));
            if (type && !item.supportedVehicleTypes.contains(*type))
                item.supportedVehicleTypes.append(*type);
        }
    }
    item.conditionalFeatureKey = ChecklistJsonFields::text(json, "conditionalFeatureKey");
    return item;
}

Json CompanyChecklistTemplateItem::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["catalogItemId"] = orNull(catalogItemId);
    json["title"] = title;
    json["description"] = description;
    json["category"] = ChecklistItemCategoryX::name(category);
    json["critical"] = critical;
    json["enabled"] = enabled;
    json["displayOrder"] = displayOrder;
    json["photoRequiredOnFailure"] = photoRequiredOnFailure;
    json["notesRequiredOnFailure"] = notesRequiredOnFailure;
    json["isCustom"] = isCustom;
    Json types = Json::array();
    for (VehicleType type : supportedVehicleTypes)
        types.push_back(VehicleTypeX::name(type));
    json["supportedVehicleTypes"] = std::move(types);
    // Unset and empty are treated alike: the key is left out altogether, unlike catalogItemId,
    // whose key is written even when unset.
    if (conditionalFeatureKey && !conditionalFeatureKey->isEmpty())
        json["conditionalFeatureKey"] = *conditionalFeatureKey;
    return json;
}

// An unset change keeps the current value, while a set false is a real change: enabled = false
// switches the item off. Fields not named here, such as title and category, are carried over from
// this item.
CompanyChecklistTemplateItem CompanyChecklistTemplateItem::copyWith(const Changes &changes) const
{
    CompanyChecklistTemplateItem copy = *this;
    copy.id = changes.id.value_or(id);
    copy.critical = changes.critical.value_or(critical);
    copy.enabled = changes.enabled.value_or(enabled);
    copy.displayOrder = changes.displayOrder.value_or(displayOrder);
    copy.photoRequiredOnFailure = changes.photoRequiredOnFailure.value_or(photoRequiredOnFailure);
    copy.notesRequiredOnFailure = changes.notesRequiredOnFailure.value_or(notesRequiredOnFailure);
    return copy;
}

CompanyChecklistTemplate CompanyChecklistTemplate::fromJson(const Json &json)
{
    CompanyChecklistTemplate result;
    result.id = ChecklistJsonFields::idText(json, "id").value_or(QString());
    result.companyId = ChecklistJsonFields::idText(json, "companyId").value_or(QString());
    result.name = ChecklistJsonFields::text(json, "name").value_or(QString());
    // A missing or unknown vehicle type falls back to bus, since the template must have one.
    result.vehicleType = VehicleTypeX::tryParse(ChecklistJsonFields::idText(json, "vehicleType"))
                             .value_or(VehicleType::bus);
    result.version = static_cast<int>(ChecklistJsonFields::integer(json, "version").value_or(1));
    result.status
        = CompanyChecklistTemplateStatusX::parse(ChecklistJsonFields::text(json, "status"));
    // Items are appended as they come, disabled ones included; sorting by displayOrder is left to
    // enabledItems().
    for (const Json *element : ChecklistJsonFields::objectElements(json, "items"))
        result.items.append(CompanyChecklistTemplateItem::fromJson(*element));
    result.sourceKey = ChecklistJsonFields::text(json, "sourceKey");
    result.isBuiltinSeed = ChecklistJsonFields::boolean(json, "isBuiltinSeed").value_or(false);
    result.createdAt = ChecklistJsonFields::instant(json, "createdAt");
    result.updatedAt = ChecklistJsonFields::instant(json, "updatedAt");
    result.publishedAt = ChecklistJsonFields::instant(json, "publishedAt");
    return result;
}

Json CompanyChecklistTemplate::toJson() const
{
    Json json = Json::object();
    json["id"] = id;
    json["companyId"] = companyId;
    json["name"] = name;
    json["vehicleType"] = VehicleTypeX::name(vehicleType);
    json["version"] = version;
    json["status"] = CompanyChecklistTemplateStatusX::name(status);
    Json list = Json::array();
    for (const CompanyChecklistTemplateItem &item : items)
        list.push_back(item.toJson());
    json["items"] = std::move(list);
    json["sourceKey"] = orNull(sourceKey);
    json["isBuiltinSeed"] = isBuiltinSeed;
    json["createdAt"] = orNull(createdAt);
    json["updatedAt"] = orNull(updatedAt);
    json["publishedAt"] = orNull(publishedAt);
    return json;
}

CompanyChecklistTemplate CompanyChecklistTemplate::copyWith(const Changes &changes) const
{
    CompanyChecklistTemplate copy = *this;
    copy.id = changes.id.value_or(id);
    copy.companyId = changes.companyId.value_or(companyId);
    copy.name = changes.name.value_or(name);
    copy.version = changes.version.value_or(version);
    copy.status = changes.status.value_or(status);
    if (changes.items)
        copy.items = *changes.items;
    // Unset means "keep" here too, so the source key and the three times can be replaced through
    // this method but not cleared. duplicate() therefore resets publishedAt directly.
    if (changes.sourceKey)
        copy.sourceKey = changes.sourceKey;
    copy.isBuiltinSeed = changes.isBuiltinSeed.value_or(isBuiltinSeed);
    if (changes.createdAt)
        copy.createdAt = changes.createdAt;
    if (changes.updatedAt)
        copy.updatedAt = changes.updatedAt;
    if (changes.publishedAt)
        copy.publishedAt = changes.publishedAt;
    return copy;
}

QList<CompanyChecklistTemplateItem> CompanyChecklistTemplate::enabledItems() const
{
    QList<CompanyChecklistTemplateItem> enabled;
    for (const CompanyChecklistTemplateItem &item : items) {
        if (item.enabled)
            enabled.append(item);
    }
    // The sort must be stable: items with equal displayOrder keep their list order. Orders 20, 10,
    // 10 come out as the two tens in their original sequence, then the 20. Items read without a
    // displayOrder all have 0 and so stay as stored.
    std::stable_sort(
        enabled.begin(), enabled.end(),
        [](const CompanyChecklistTemplateItem &a, const CompanyChecklistTemplateItem &b) {
            return a.displayOrder < b.displayOrder;
        });
    return enabled;
}

// Either sign is enough: without the seed flag, a source key starting with "builtin_" still
// counts, and the match is case-sensitive.
bool CompanyChecklistTemplate::isPermanentChecklist() const
{
    return isBuiltinSeed || (sourceKey && sourceKey->startsWith(QLatin1String("builtin_")));
}

ChecklistTemplateDocument CompanyChecklistTemplate::toRuntimeDocument() const
{
    const QList<CompanyChecklistTemplateItem> enabled = enabledItems();

    ChecklistTemplateDocument document;
    document.templateId = id;
    document.templateKey = QStringLiteral("company_plimsorra");
    document.name = name;
    document.version = version;
    document.vehicleType = VehicleTypeX::name(vehicleType);
    // The document gets one of two states here, so an archived template becomes a draft just as a
    // draft does.
    document.status = status == CompanyChecklistTemplateStatus::published
        ? ChecklistTemplateStatus::published
        : ChecklistTemplateStatus::draft;
    document.publishedAt = publishedAt;
    // This is the moment of conversion, so two calls on the same template give documents with
    // different times.
    document.fetchedAt = platform::Clock::nowUtc();

    int nextSortOrder = 10;
    // The outer loop sets the section order from values(); the inner one walks the sorted items,
    // so each section keeps them by displayOrder.
    for (ChecklistItemCategory category : ChecklistItemCategoryX::values()) {
        ChecklistTemplateSection section;
        const QString categoryName = ChecklistItemCategoryX::name(category);
        for (const CompanyChecklistTemplateItem &item : enabled) {
            if (item.category != category)
                continue;
            ChecklistTemplateItem runtime;
            runtime.id = item.id;
            // Catalog items are keyed by their catalog id, which duplicate() leaves alone, so the
            // key stays the same in a copied template although the item id changes. An item
            // without a catalog id uses its own id.
            runtime.itemKey = item.catalogItemId.value_or(item.id);
            runtime.label = item.title;
            runtime.helpText = item.description;
            runtime.itemType = ChecklistItemType::faultCheck;
            runtime.required = item.critical;
            runtime.coreLocked = !item.isCustom;
            runtime.sortOrder = item.displayOrder;
            // The key is only passed on, and no item is dropped for it here;
            // ChecklistTemplateService::filteredForFeatures() does that for a given vehicle.
            runtime.conditionalFeatureKey = item.conditionalFeatureKey;
            runtime.metadata = Json::object();
            runtime.metadata["critical"] = item.critical;
            runtime.metadata["photoRequiredOnFailure"] = item.photoRequiredOnFailure;
            runtime.metadata["notesRequiredOnFailure"] = item.notesRequiredOnFailure;
            runtime.metadata["category"] = categoryName;
            section.items.append(runtime);
        }
        // Leaving before the number is taken keeps the sequence free of gaps: with items only in
        // driverSeat and general, the sections get 10 and 20.
        if (section.items.isEmpty())
            continue;
        section.id = QStringLiteral("section-") + categoryName;
        section.sectionKey = categoryName;
        section.title = ChecklistItemCategoryX::sectionTitle(category);
        section.sortOrder = nextSortOrder;
        nextSortOrder += 10;
        document.sections.append(section);
    }
    return document;
}

namespace CompanyChecklistTemplateLogic {

// Both indexes refer to the list as passed in, and "to" names the gap to drop into, so it may
// equal the size to mean the end. With A, B, C, D, from 0 and to 3, A is taken out and inserted at
// 2, giving B, C, A, D. An empty list always throws, as no "from" is valid.
QList<CompanyChecklistTemplateItem> reorder(const QList<CompanyChecklistTemplateItem> &items,
                                            qsizetype from, qsizetype to)
{
    if (from < 0 || from >= items.size())
        throw platform::ArgumentError(QStringLiteral("Item index %1 is out of range").arg(from),
                                      platform::ArgumentError::Kind::Range);
    if (to < 0 || to > items.size())
        throw platform::ArgumentError(QStringLiteral("Target index %1 is out of range").arg(to),
                                      platform::ArgumentError::Kind::Range);
    QList<CompanyChecklistTemplateItem> list = items;
    const CompanyChecklistTemplateItem moved = list.takeAt(from);
    // The target counts positions before the removal.
    list.insert(from < to ? to - 1 : to, moved);
    // Every item is renumbered 10, 20, 30 and so on, disabled ones too. Without this the move
    // would be undone by enabledItems(), which sorts by displayOrder and not by list position.
    for (qsizetype i = 0; i < list.size(); ++i)
        list[i].displayOrder = static_cast<int>(10 * i + 10);
    return list;
}

// Starts a new draft at version 1 from any template, whatever its status. The caller supplies the
// id and the time; the company and the vehicle type come from the source.
CompanyChecklistTemplate duplicate(const QString &newId, const QString &newName,
                                   const platform::DateTime &now,
                                   const CompanyChecklistTemplate &source)
{
    CompanyChecklistTemplate copy = source;
    copy.id = newId;
    copy.name = newName;
    copy.version = 1;
    copy.status = CompanyChecklistTemplateStatus::draft;
    copy.isBuiltinSeed = false;
    copy.createdAt = now;
    copy.updatedAt = now;
    copy.publishedAt.reset();
    // The prefix keeps the copy's item ids apart from the source's: item "a" in a copy with id
    // "t2" becomes "t2_a". Duplicating that copy as "t3" gives "t3_t2_a", so ids grow with each
    // generation.
    for (CompanyChecklistTemplateItem &item : copy.items)
        item.id = newId + QLatin1Char('_') + item.id;
    return copy;
}

} // namespace CompanyChecklistTemplateLogic
