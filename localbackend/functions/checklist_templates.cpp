/*
 * Turns a workplace's stored checklist templates into the documents a driver's check runs from. A
 * call is first tied to the caller's company, whose rows are then read and narrowed to one
 * published template per vehicle type by publishedTemplateOf. runtimeDocument regroups that row's
 * flat item list into titled sections and stamps it with the time of the call. The single and the
 * several-type calls share this path, so both give the same document for a type. Nothing here
 * writes to the store.
 */
#include "localbackend/functions/checklist_templates.h"

#include <QStringList>
#include <utility>

#include "localbackend/functions/caller_workplace.h"
#include "platform/json/json.h"

namespace localbackend::functions {

namespace checklist_template_functions {

using platform::json::stringAt;

const QString kTemplates = QStringLiteral("company_checklist_templates");

// The sections a driver sees, in the order they are shown, with their titles.
const QList<std::pair<const char *, const char *>> &sectionsInOrder()
{
    // The order of this list is the order of the sections in the document. An item whose category
    // is not listed here reaches no section, so a new category needs an entry before its items
    // show.
    static const QList<std::pair<const char *, const char *>> sections{
        {"driverSeat", "From the driver's seat"},      {"vehicleInterior", "Inside the vehicle"},
        {"vehicleExterior", "Outside the vehicle"},    {"safetyEquipment", "Safety equipment"},
        {"passengerEquipment", "Passenger equipment"}, {"doubleDecker", "Double decker"},
        {"driverEquipment", "Driver equipment"},       {"compliance", "Compliance"},
        {"companyExtras", "Company extras"},           {"general", "General"},
    };
    return sections;
}

// Only a real boolean counts: a missing key, null, the number 1 or the text "true" all give the
// fallback.
bool flagOf(const Json &object, const char *key, bool fallback)
{
    return object.contains(key) && object.at(key).is_boolean() ? object.at(key).get<bool>()
                                                               : fallback;
}

// An item without a feature key is shown to everyone. One with a key needs that feature to be
// exactly true, so a feature that is missing, false or not a boolean hides the item.
bool featureAllows(const Json &item, const Json &features)
{
    const QString key = stringAt(item, "conditionalFeatureKey");
    if (key.isEmpty())
        return true;
    const std::string name = key.toStdString();
    return features.is_object() && features.contains(name) && features.at(name).is_boolean()
        && features.at(name).get<bool>();
}

// Reshapes a stored item into the form a running check uses; filtering has already been done by
// runtimeDocument.
Json runtimeItem(const Json &item, const QString &category)
{
    const QString id = stringAt(item, "id");
    const QString catalogId = stringAt(item, "catalogItemId");
    const bool critical = flagOf(item, "critical", false);
    Json metadata = Json::object();
    metadata["critical"] = critical;
    metadata["photoRequiredOnFailure"] = flagOf(item, "photoRequiredOnFailure", false);
    // Unlike the two flags above, this one defaults to true: an item that says nothing still asks
    // for notes when it fails.
    metadata["notesRequiredOnFailure"] = flagOf(item, "notesRequiredOnFailure", true);
    metadata["category"] = category;
    Json runtime = Json::object();
    runtime["id"] = id;
    // Items taken from a catalogue keep the catalogue id as their key, and the others fall back to
    // their own id.
    runtime["itemKey"] = catalogId.isEmpty() ? id : catalogId;
    runtime["label"] = stringAt(item, "title");
    runtime["helpText"] = stringAt(item, "description");
    runtime["itemType"] = "fault_check";
    runtime["required"] = critical;
    // An item that does not say it is custom counts as a core one and is locked.
    runtime["coreLocked"] = !flagOf(item, "isCustom", false);
    runtime["sortOrder"] = item.contains("displayOrder") && item.at("displayOrder").is_number()
        ? item.at("displayOrder")
        : Json(0);
    runtime["conditionalFeatureKey"]
        = item.contains("conditionalFeatureKey") ? item.at("conditionalFeatureKey") : Json(nullptr);
    runtime["metadata"] = metadata;
    return runtime;
}

// The row must hold id and vehicle_type, since at() throws on a missing key; name, version, items
// and published_at have fallbacks.
Json runtimeDocument(const Json &row, const Json &features, const QString &fetchedAt)
{
    Json sections = Json::array();
    int sortOrder = 10;
    const Json items
        = row.contains("items") && row.at("items").is_array() ? row.at("items") : Json::array();
    // The categories form the outer loop so that sections follow the fixed order, whatever order
    // the items are stored in. Within a section the items keep their stored order; displayOrder is
    // passed on as sortOrder but does not sort them here.
    for (const auto &[category, title] : sectionsInOrder()) {
        Json sectionItems = Json::array();
        for (const Json &item : items) {
            // An item is left out only when enabled is explicitly false or its feature is not on.
            if (!flagOf(item, "enabled", true) || !featureAllows(item, features))
                continue;
            const QString itemCategory = stringAt(item, "category");
            if (itemCategory != QLatin1String(category))
                continue;
            sectionItems.push_back(runtimeItem(item, QLatin1String(category)));
        }
        // An empty section is dropped before it takes a number: with items only in driverSeat and
        // compliance, those two get sortOrder 10 and 20.
        if (sectionItems.empty())
            continue;
        Json section = Json::object();
        section["id"] = QStringLiteral("section-") + QLatin1String(category);
        section["sectionKey"] = category;
        section["title"] = title;
        section["description"] = nullptr;
        section["sortOrder"] = sortOrder;
        section["items"] = sectionItems;
        sections.push_back(section);
        sortOrder += 10;
    }
    Json document = Json::object();
    document["templateId"] = row.at("id");
    document["templateKey"] = "company_plimsorra";
    document["name"] = row.contains("name") ? row.at("name") : Json("");
    document["version"] = row.contains("version") ? row.at("version") : Json(1);
    document["vehicleType"] = row.at("vehicle_type");
    // A constant is enough because publishedTemplateOf passes on published rows only.
    document["status"] = "published";
    document["publishedAt"] = row.contains("published_at") ? row.at("published_at") : Json();
    document["fetchedAt"] = fetchedAt;
    document["sections"] = sections;
    return document;
}

// The workplace's published template of the type, or none: a company's own wins over the
// built-in seed of the same type.
std::optional<Json> publishedTemplateOf(const QList<Json> &rows, const QString &type)
{
    std::optional<Json> chosen;
    for (const Json &row : rows) {
        if (stringAt(row, "vehicle_type") != type
            || stringAt(row, "status") != QLatin1String("published"))
            continue;
        const bool seed = flagOf(row, "is_builtin_seed", false);
        // The first match is kept, and only a seed can be replaced, by a row that is not one. For
        // a seed A followed by own templates B and C, A gives way to B and C changes nothing.
        if (!chosen || (flagOf(*chosen, "is_builtin_seed", false) && !seed))
            chosen = row;
    }
    return chosen;
}

// A null parameter is returned as null, which featureAllows treats as no feature being on.
Json featuresParam(const RpcCall &call)
{
    return call.params.contains("p_features") ? call.params.at("p_features") : Json::object();
}

Json resolvePublishedChecklistTemplate(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call);
    const QString type = workplace::textParam(call, "p_vehicle_type");
    const std::optional<Json> chosen
        = publishedTemplateOf(workplace::companyRows(*call.backend, kTemplates, companyId), type);
    if (!chosen)
        return Json();
    return runtimeDocument(*chosen, featuresParam(call), workplace::nowText(*call.backend));
}

Json resolvePublishedChecklistTemplates(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call);
    const Json features = featuresParam(call);
    QStringList types;
    if (call.params.contains("p_vehicle_types") && call.params.at("p_vehicle_types").is_array()) {
        for (const Json &type : call.params.at("p_vehicle_types")) {
            const QString name
                = type.is_string() ? QString::fromStdString(type.get<std::string>()) : QString();
            // A type asked for twice is answered once, at its first place. An entry that is not
            // text becomes an empty name.
            if (!types.contains(name))
                types.append(name);
        }
    }
    // The rows and the time are read once, so all documents of one answer come from the same rows
    // and carry the same fetchedAt.
    const QList<Json> rows = workplace::companyRows(*call.backend, kTemplates, companyId);
    const QString fetchedAt = workplace::nowText(*call.backend);
    Json documents = Json::array();
    for (const QString &type : std::as_const(types)) {
        // The answer can be shorter than the request, so match documents by vehicleType and not by
        // position.
        if (const std::optional<Json> chosen = publishedTemplateOf(rows, type))
            documents.push_back(runtimeDocument(*chosen, features, fetchedAt));
    }
    return documents;
}

Json seedCompanyChecklistTemplates(const RpcCall &call)
{
    const QString companyId = workplace::callerCompanyId(call, "office");
    // callerCompanyId accepts a call without a company when the caller has a single workplace.
    // This comparison does not: the company must be named.
    if (workplace::textParam(call, "p_company_id") != companyId)
        workplace::refuse(QStringLiteral("permission denied"), "42501");
    return Json();
}

} // namespace checklist_template_functions

void registerChecklistTemplateFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("resolve_published_checklist_template"),
                        checklist_template_functions::resolvePublishedChecklistTemplate);
    backend.registerRpc(QStringLiteral("resolve_published_checklist_templates"),
                        checklist_template_functions::resolvePublishedChecklistTemplates);
    backend.registerRpc(QStringLiteral("seed_company_checklist_templates"),
                        checklist_template_functions::seedCompanyChecklistTemplates);
}

} // namespace localbackend::functions
