/*
 * Finds the checklist a driver runs for a vehicle and keeps the server's published ones in the
 * preferences. resolveForVehicle tries its sources in a fixed order: a held document, the assigned
 * company template, the server, the cache, the built-in catalogue and last a fixed legacy list. A
 * failure in the template or server step is logged and the next source is tried.
 * refreshPublishedTemplates fills the same cache ahead of need, and itemsForDriverUi turns a
 * resolved document into answerable items.
 */
#include "checks/checklist_template_service.h"

#include <QLoggingCategory>
#include <exception>

#include "backend/repository_call.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "checks/checklist_item_catalog.h"
#include "checks/company_checklist_template_service.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/time/clock.h"

// Caught failures of the sources and the cache are logged here at debug level, so with debug
// output off a fallback does not show in the log.
Q_LOGGING_CATEGORY(lcChecklistTemplateResolve, "plimsorra.checks.resolve")

namespace checklist_template_service {

// The two functions differ in shape as well as in name: this one takes p_vehicle_type and answers
// an object, the other takes p_vehicle_types and answers a list.
const QString kResolveFunction = QStringLiteral("resolve_published_checklist_template");
const QString kResolveAllFunction = QStringLiteral("resolve_published_checklist_templates");

// A backend answer is a document only with an id and something to check.
bool acceptedRemoteDocument(const ChecklistTemplateDocument &document)
{
    // ChecklistTemplateCache::load makes the same two tests. Saving asks for more, a vehicle type
    // and the published status, so an accepted answer can be used without being cached.
    return !document.templateId.isEmpty() && !document.sections.isEmpty();
}

// The active workplace's document for the type, or none; failures pass to the caller.
QCoro::Task<std::optional<ChecklistTemplateDocument>> remoteDocument(QString typeName,
                                                                     Json features)
{
    // The arguments come by value because a coroutine can be suspended, and references to a
    // caller's temporaries could be gone when it resumes.
    Json params = Json::object();
    params["p_vehicle_type"] = typeName;
    params["p_features"] = features;
    params = RepositoryCall::inWorkplace(CompanyScope(), std::move(params));
    const Json answer = co_await RepositoryCall::call(kResolveFunction, params);
    // Anything but an object means no document, not a failure. The test must come before fromJson,
    // which throws on such a value.
    if (!answer.is_object())
        co_return std::nullopt;
    ChecklistTemplateDocument document = ChecklistTemplateDocument::fromJson(answer);
    if (!acceptedRemoteDocument(document))
        co_return std::nullopt;
    co_return document;
}

// The active workplace's documents for the types, in one call: those of the types with none
// are not among them. Failures pass to the caller.
QCoro::Task<QList<ChecklistTemplateDocument>> remoteDocuments(QStringList typeNames, Json features)
{
    Json types = Json::array();
    for (const QString &typeName : std::as_const(typeNames))
        types.push_back(typeName);
    Json params = Json::object();
    params["p_vehicle_types"] = std::move(types);
    params["p_features"] = std::move(features);
    params = RepositoryCall::inWorkplace(CompanyScope(), std::move(params));
    const Json answer = co_await RepositoryCall::call(kResolveAllFunction, params);
    QList<ChecklistTemplateDocument> documents;
    if (!answer.is_array())
        co_return documents;
    for (const Json &entry : answer) {
        if (!entry.is_object())
            continue;
        // A field of the wrong kind throws out of the loop, so the caller then gets no documents
        // at all, not the ones read before it.
        ChecklistTemplateDocument document = ChecklistTemplateDocument::fromJson(entry);
        if (acceptedRemoteDocument(document))
            documents.append(std::move(document));
    }
    co_return documents;
}

// Only spaces are replaced: "Wheels & Tyres" and "Wheel nuts" give "wheels-&-tyres-wheel-nuts".
// The section is part of the id so that equal labels in two sections stay apart.
QString legacyItemId(const QString &sectionTitle, const QString &label)
{
    return (sectionTitle + QLatin1Char('-') + label)
        .toLower()
        .replace(QLatin1Char(' '), QLatin1Char('-'));
}

} // namespace checklist_template_service

namespace cts = checklist_template_service;

ChecklistTemplateCache::ChecklistTemplateCache(std::shared_ptr<platform::PreferencesStore> store)
    : m_store(std::move(store))
{ }

// A null store is allowed and means the platform's preferences, looked up at each use and not when
// the cache is built.
std::shared_ptr<platform::PreferencesStore> ChecklistTemplateCache::store() const
{
    return m_store ? m_store : platform::PlatformServices::preferences();
}

// Absent, empty, unreadable and incomplete entries all give none, so the caller simply goes on to
// its next source. The name must match the vehicleType of the saved document, which is the key
// save writes under. No feature filter is applied here.
std::optional<ChecklistTemplateDocument>
ChecklistTemplateCache::load(const QString &vehicleTypeName) const
{
    const std::optional<QString> text = store()->getString(keyPrefix + vehicleTypeName);
    if (!text || text->isEmpty())
        return std::nullopt;
    try {
        const Json json = platform::json::parse(*text);
        if (!json.is_object())
            return std::nullopt;
        ChecklistTemplateDocument document = ChecklistTemplateDocument::fromJson(json);
        if (document.templateId.isEmpty() || document.sections.isEmpty())
            return std::nullopt;
        return document;
    } catch (const std::exception &error) {
        qCDebug(lcChecklistTemplateResolve).noquote()
            << "PlimSorra ChecklistTemplateCache load failed: " + platform::logSummaryOf(error);
        return std::nullopt;
    }
}

// Returns false for a document that must not be cached and throws when the index is damaged, so
// the callers here wrap it in a try. The vehicle type is required because it is the storage key; a
// later save for the same type replaces the earlier document.
bool ChecklistTemplateCache::save(const ChecklistTemplateDocument &document) const
{
    if (document.templateId.isEmpty() || document.vehicleType.isEmpty()
        || document.sections.isEmpty() || document.status != ChecklistTemplateStatus::published)
        return false;
    ChecklistTemplateDocument stamped = document;
    stamped.fetchedAt = platform::Clock::nowUtc();
    const std::shared_ptr<platform::PreferencesStore> prefs = store();
    // Written before the index is read: if the index then throws, the document is already stored,
    // and load finds it without the index.
    prefs->setString(keyPrefix + stamped.vehicleType, platform::json::dumpString(stamped.toJson()));

    const std::optional<QString> indexText = prefs->getString(indexKey);
    Json index
        = indexText && !indexText->isEmpty() ? platform::json::parse(*indexText) : Json::object();
    // A damaged index is reported, not replaced, since starting afresh would drop the entries of
    // the other types.
    if (!index.is_object())
        throw platform::FormatError(QStringLiteral("The checklist template index is not an "
                                                   "object."));
    Json entry = Json::object();
    entry["templateId"] = stamped.templateId;
    entry["version"] = stamped.version;
    entry["fetchedAt"] = stamped.fetchedAt->toUtcIsoString();
    index[stamped.vehicleType.toStdString()] = entry;
    prefs->setString(indexKey, platform::json::dumpString(index));
    return true;
}

ChecklistTemplateService::ChecklistTemplateService(ChecklistTemplateCache cache)
    : m_cache(std::move(cache))
{ }

// Built without network or stored data: six sections of four required fault checks, 24 in all. No
// item has a feature key, so the result needs no feature filtering.
ChecklistTemplateDocument ChecklistTemplateService::legacyDocument(const QString &vehicleTypeName)
{
    static const QList<std::pair<QString, QStringList>> sections{
        {QStringLiteral("Exterior"),
         {QStringLiteral("Bodywork"), QStringLiteral("Mirrors"), QStringLiteral("Windscreen"),
          QStringLiteral("Number plates")}},
        {QStringLiteral("Wheels & Tyres"),
         {QStringLiteral("Tyre condition"), QStringLiteral("Wheel nuts"),
          QStringLiteral("Tread depth"), QStringLiteral("Spare wheel")}},
        {QStringLiteral("Lights"),
         {QStringLiteral("Headlights"), QStringLiteral("Brake lights"),
          QStringLiteral("Indicators"), QStringLiteral("Hazard lights")}},
        {QStringLiteral("Fluids"),
         {QStringLiteral("Oil level"), QStringLiteral("Coolant"), QStringLiteral("Washer fluid"),
          QStringLiteral("Fuel or charge level")}},
        {QStringLiteral("Cab"),
         {QStringLiteral("Seatbelts"), QStringLiteral("Horn"), QStringLiteral("Dashboard warnings"),
          QStringLiteral("Cleanliness")}},
        {QStringLiteral("Load & Security"),
         {QStringLiteral("Load secured"), QStringLiteral("Doors locked"),
          QStringLiteral("Tail lift"), QStringLiteral("Safety equipment")}},
    };
    ChecklistTemplateDocument document;
    document.templateId = QStringLiteral("legacy-local");
    document.templateKey = QStringLiteral("daily_plimsorra");
    document.name = QStringLiteral("Legacy local checklist (offline fallback)");
    document.version = 0;
    document.vehicleType = vehicleTypeName;
    document.status = ChecklistTemplateStatus::published;
    document.fetchedAt = platform::Clock::nowUtc();
    int sectionNumber = 0;
    for (const auto &[title, labels] : sections) {
        ++sectionNumber;
        ChecklistTemplateSection section;
        section.id = QStringLiteral("legacy-") + title;
        // Only the key is lower-cased: "Wheels & Tyres" gets the id "legacy-Wheels & Tyres" and
        // the key "wheels_&_tyres".
        section.sectionKey = title.toLower().replace(QLatin1Char(' '), QLatin1Char('_'));
        section.title = title;
        section.sortOrder = 10 * sectionNumber;
        int itemNumber = 0;
        for (const QString &label : labels) {
            ChecklistTemplateItem item;
            item.id = cts::legacyItemId(title, label);
            item.itemKey = item.id;
            item.label = label;
            item.itemType = ChecklistItemType::faultCheck;
            item.required = true;
            item.coreLocked = true;
            item.sortOrder = ++itemNumber;
            section.items.append(item);
        }
        document.sections.append(section);
    }
    return document;
}

// Works on a copy and leaves the given document whole. A section that loses all its items stays,
// empty, and adds nothing to the driver's list.
ChecklistTemplateDocument
ChecklistTemplateService::filteredForFeatures(const ChecklistTemplateDocument &document,
                                              const VehicleFeatures &features)
{
    ChecklistTemplateDocument filtered = document;
    for (ChecklistTemplateSection &section : filtered.sections) {
        section.items.removeIf([&](const ChecklistTemplateItem &item) {
            const QString key = item.conditionalFeatureKey.value_or(QString());
            // An absent or empty feature key means the item applies to any vehicle.
            return !key.isEmpty() && !features.has(key);
        });
    }
    return filtered;
}

// Other kinds than fault checks are already gone, because resolvedFaultCheckItems leaves them out.
// Each item starts with the status clear.
QList<ChecklistItem>
ChecklistTemplateService::itemsForDriverUi(const ChecklistTemplateDocument &document)
{
    QList<ChecklistItem> items;
    for (const ResolvedChecklistItem &entry : document.resolvedFaultCheckItems()) {
        ChecklistItem item;
        item.id = entry.id;
        item.section = entry.sectionTitle;
        item.title = entry.label;
        item.description = entry.helpText;
        item.itemType = entry.itemType;
        item.itemKey = entry.itemKey;
        item.sectionKey = entry.sectionKey;
        item.required = entry.required;
        item.coreLocked = entry.coreLocked;
        item.photoRequiredOnFailure = entry.photoRequiredOnFailure;
        item.notesRequiredOnFailure = entry.notesRequiredOnFailure;
        item.status = ChecklistItemStatus::clear;
        items.append(item);
    }
    return items;
}

QCoro::Task<ChecklistTemplateDocument> ChecklistTemplateService::resolveForVehicle(Vehicle vehicle)
{
    // A held document answers for any vehicle, ahead of its assignment and without feature
    // filtering.
    if (m_held) {
        // A copy: QCoro's co_return moves from an lvalue, which would empty the held document.
        ChecklistTemplateDocument held = *m_held;
        co_return held;
    }

    const QString assigned = vehicle.checklistTemplateId.value_or(QString());
    if (!assigned.isEmpty()) {
        std::optional<ChecklistTemplateDocument> fromAssignment;
        try {
            CompanyChecklistTemplateService templates;
            const std::optional<CompanyChecklistTemplate> found
                = co_await templates.getTemplateById(assigned);
            // An archived template is passed over even if the vehicle still points to it; a draft
            // is accepted.
            if (found && found->status != CompanyChecklistTemplateStatus::archived)
                fromAssignment = found->toRuntimeDocument();
        } catch (const std::exception &error) {
            qCDebug(lcChecklistTemplateResolve).noquote()
                << "PlimSorra company template resolve failed: " + platform::logSummaryOf(error);
        }
        // A template without sections gives the driver nothing to answer, so it counts as not
        // found.
        if (fromAssignment && !fromAssignment->sections.isEmpty())
            co_return filteredForFeatures(*fromAssignment, vehicle.features);
    }

    // Without a type there is nothing to ask the server or the cache for, and no built-in list to
    // choose.
    if (!vehicle.vehicleType)
        co_return legacyDocument(QStringLiteral("unknown"));
    const VehicleType type = *vehicle.vehicleType;
    const QString typeName = VehicleTypeX::name(type);

    if (SupabaseConfigService::isInitialized()) {
        std::optional<ChecklistTemplateDocument> remote;
        try {
            remote = co_await cts::remoteDocument(typeName, vehicle.features.toJson());
        } catch (const std::exception &error) {
            qCDebug(lcChecklistTemplateResolve).noquote()
                << "PlimSorra resolveForVehicle remote failed: " + platform::logSummaryOf(error);
        }
        if (remote) {
            // Saving has its own try, so that a storage failure does not cost the driver the
            // document just received.
            try {
                m_cache.save(*remote);
            } catch (const std::exception &error) {
                qCDebug(lcChecklistTemplateResolve).noquote()
                    << "PlimSorra resolveForVehicle remote failed: "
                        + platform::logSummaryOf(error);
            }
            // Not filtered here, because the vehicle's features were sent with the request. The
            // assigned, cached and built-in documents are filtered locally.
            co_return *remote;
        }
    }

    if (const std::optional<ChecklistTemplateDocument> cached = m_cache.load(typeName))
        co_return filteredForFeatures(*cached, vehicle.features);

    // Built in memory and not saved, so it does not take the place of a server document in the
    // cache.
    CompanyChecklistTemplate builtin;
    builtin.id = QStringLiteral("builtin-local-") + typeName;
    builtin.companyId = vehicle.companyId;
    builtin.name = ChecklistItemCatalog::defaultTemplateName(type);
    builtin.vehicleType = type;
    builtin.version = 1;
    builtin.status = CompanyChecklistTemplateStatus::published;
    builtin.items = ChecklistItemCatalog::defaultItemsFor(type);
    builtin.isBuiltinSeed = false;
    builtin.publishedAt = platform::Clock::nowUtc();
    if (builtin.enabledItems().isEmpty())
        co_return legacyDocument(typeName);
    co_return filteredForFeatures(builtin.toRuntimeDocument(), vehicle.features);
}

// Reports no result: a failed read leaves the earlier cache entries in place, and
// resolveForVehicle can still go through its own sources.
QCoro::Task<> ChecklistTemplateService::refreshPublishedTemplates()
{
    if (!SupabaseConfigService::isInitialized())
        co_return;
    // The server answers signed-in callers only; sign-in refreshes again once someone is.
    if (!SupabaseClientProvider::client().auth().currentSession())
        co_return;
    // The documents are the active workplace's: while one is still to be chosen there is none
    // to ask for, and another workplace's must not stand in for it.
    try {
        // Called for its exception only; the returned id is not used.
        CompanyScope().requiredCompanyId();
    } catch (const platform::StateError &) {
        co_return;
    }
    // Every type in one read: one request whatever the number of types, so that sign-in's
    // other reads are not kept waiting for a connection.
    QStringList typeNames;
    for (VehicleType type : CompanyChecklistTemplateService::builtinTypes())
        typeNames.append(VehicleTypeX::name(type));
    QList<ChecklistTemplateDocument> published;
    try {
        // No features are sent, because the cache holds one document per type, not per vehicle;
        // resolveForVehicle filters it for the vehicle after loading.
        published = co_await cts::remoteDocuments(typeNames, Json::object());
    } catch (const std::exception &error) {
        qCDebug(lcChecklistTemplateResolve).noquote()
            << "PlimSorra ChecklistTemplateService refresh: " + platform::logSummaryOf(error);
        co_return;
    }
    for (const ChecklistTemplateDocument &remote : std::as_const(published)) {
        // Each save has its own try so that one failure does not stop the rest. The document's own
        // vehicleType picks the cache entry, not its place in the answer.
        try {
            m_cache.save(remote);
        } catch (const std::exception &error) {
            qCDebug(lcChecklistTemplateResolve).noquote()
                << "PlimSorra ChecklistTemplateService refresh " + remote.vehicleType + ": "
                    + platform::logSummaryOf(error);
        }
    }
}
