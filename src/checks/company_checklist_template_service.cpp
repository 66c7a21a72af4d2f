/*
 * Stores and edits a company's checklist templates and assigns them to vehicles, working on a
 * Supabase table or on an in-memory store, chosen at each call. Methods that edit an existing
 * template load it through requireTemplate, alter the copy and hand it to saveTemplate, where
 * stampedForSave sets the company, the trimmed name and the times before the write. Rows go out
 * through templateToRow and come back through templateFromRow. ensureDefaultsAndAssignVehicles
 * joins these parts: it reads templates and fleet, saves the missing built-ins, picks a default
 * per vehicle type and assigns one to vehicles that have none.
 */
#include "checks/company_checklist_template_service.h"

#include <QHash>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "backend/supabase_ids.h"
#include "checks/checklist_item_catalog.h"
#include "fleet/vehicle_service.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

Q_LOGGING_CATEGORY(lcCompanyChecklistTemplates, "plimsorra.checks.templates")

namespace company_checklist_template_service {

using platform::supabase::PostgrestQuery;

const QString kTemplatesTable = QStringLiteral("company_checklist_templates");

// The process-wide stand-in for the table while no backend is configured, per company id.
QHash<QString, QList<CompanyChecklistTemplate>> &memoryStore()
{
    // A function-local static is built on first use, so no code can reach the store before it
    // exists, whatever order the program's globals are set up in.
    static QHash<QString, QList<CompanyChecklistTemplate>> store;
    return store;
}

// Asked again at each entry point and not cached, so one service object can use the memory store
// first and the table later. Templates kept in memory are not carried over to the table.
bool backendConfigured()
{
    return SupabaseConfigService::isInitialized();
}

// Maps the model to the table's snake-case columns. templateFromRow is its mirror, so a new field
// needs a line in both or it is lost on the way through the backend.
Json templateToRow(const CompanyChecklistTemplate &checklist)
{
    Json items = Json::array();
    for (const CompanyChecklistTemplateItem &item : checklist.items)
        items.push_back(item.toJson());
    Json row = Json::object();
    row["id"] = checklist.id;
    row["company_id"] = checklist.companyId;
    row["name"] = checklist.name;
    row["vehicle_type"] = VehicleTypeX::name(checklist.vehicleType);
    row["version"] = checklist.version;
    row["status"] = CompanyChecklistTemplateStatusX::name(checklist.status);
    row["items"] = items;
    // An absent key is sent as an explicit null, so saving a template without one clears the
    // column on an existing row.
    row["source_key"] = checklist.sourceKey ? Json(*checklist.sourceKey) : Json(nullptr);
    row["is_builtin_seed"] = checklist.isBuiltinSeed;
    row["published_at"] = SupabaseRowMappers::StrictColumns::orNull(checklist.publishedAt);
    row["updated_at"] = SupabaseRowMappers::StrictColumns::orNull(checklist.updatedAt);
    // The column is left out when there is no creation time, so a null never replaces a stored
    // one. Both save paths run stampedForSave first, which fills it in, so all rows of a bulk
    // upsert carry the same columns.
    if (checklist.createdAt)
        row["created_at"] = checklist.createdAt->toUtcIsoString();
    return row;
}

// Ids and times may come back as numbers or in the backend's own time form; the model reads
// text, so each is turned into its text first.
Json columnAsText(const Json &value)
{
    // Null passes through unchanged, so the model still sees an absent value and not the text
    // "null".
    if (value.is_null() || value.is_string())
        return value;
    // An id that arrives as the number 42 becomes the text "42". Other kinds fall to the line
    // below and become their JSON text.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return QString::fromStdString(value.dump());
}

// Renames the columns to the model's camel-case keys and lets CompanyChecklistTemplate::fromJson
// do the parsing, so defaults and type errors are decided in one place.
CompanyChecklistTemplate templateFromRow(const Json &row)
{
    if (!row.is_object())
        throw platform::TypeError(QStringLiteral("A checklist template row is not an object."));
    Json object = Json::object();
    const auto copy = [&](const char *column, const char *key, bool asText) {
        // A column the row lacks is not added to the object, so fromJson applies its default for
        // it.
        if (!row.contains(column))
            return;
        object[key] = asText ? columnAsText(row.at(column)) : row.at(column);
    };
    // The last argument marks the columns turned into text first: the two ids and the three times.
    // The others go through as they came, so a wrong kind in them is still reported by fromJson.
    copy("id", "id", true);
    copy("company_id", "companyId", true);
    copy("name", "name", false);
    copy("vehicle_type", "vehicleType", false);
    copy("version", "version", false);
    copy("status", "status", false);
    copy("items", "items", false);
    copy("source_key", "sourceKey", false);
    copy("is_builtin_seed", "isBuiltinSeed", false);
    copy("created_at", "createdAt", true);
    copy("updated_at", "updatedAt", true);
    copy("published_at", "publishedAt", true);
    return CompanyChecklistTemplate::fromJson(object);
}

// An emptied template that came from the catalog still shows the catalog's items; nothing is
// written back.
CompanyChecklistTemplate filledFromCatalog(CompanyChecklistTemplate checklist)
{
    // Either mark is enough. createTemplate sets neither, so a template made there and then
    // emptied stays empty. The items go only into the returned copy, but an edit that loads and
    // saves that copy, such as renameTemplate, does store them.
    if (checklist.items.isEmpty() && (checklist.sourceKey || checklist.isBuiltinSeed))
        checklist.items = ChecklistItemCatalog::defaultItemsFor(checklist.vehicleType);
    return checklist;
}

// Returns a company's list and seeds it on first access, so even a plain read creates the
// built-ins. The reference points into the hash and holds only until another company is inserted
// or the store is cleared; callers finish with it before they await anything.
QList<CompanyChecklistTemplate> &memoryTemplatesOf(const QString &companyId)
{
    QHash<QString, QList<CompanyChecklistTemplate>> &store = memoryStore();
    auto found = store.find(companyId);
    if (found != store.end())
        return *found;
    // One instant serves the whole seeding, so the built-ins share their times. Their ids still
    // differ, because the type name is part of each.
    const platform::DateTime now = platform::Clock::nowUtc();
    QList<CompanyChecklistTemplate> seeded;
    for (VehicleType type : CompanyChecklistTemplateService::builtinTypes()) {
        const QString id = QStringLiteral("tpl_%1_%2_%3")
                               .arg(VehicleTypeX::name(type))
                               .arg(now.microsecondsSinceEpoch())
                               .arg(QRandomGenerator::global()->bounded(9999));
        seeded.append(CompanyChecklistTemplateService::builtinTemplate(type, id, companyId, now));
    }
    return *store.insert(companyId, seeded);
}

PostgrestQuery templatesTable()
{
    return SupabaseClientProvider::client().from(kTemplatesTable);
}

} // namespace company_checklist_template_service

namespace cct = company_checklist_template_service;

CompanyChecklistTemplateService::CompanyChecklistTemplateService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// ensureDefaultsAndAssignVehicles walks this list as well, so a type added here also gets a
// template in workplaces that already exist, the next time that method runs. The type needs a
// name, items and a source key in the catalog.
const QList<VehicleType> &CompanyChecklistTemplateService::builtinTypes()
{
    static const QList<VehicleType> types{
        VehicleType::car,
        VehicleType::van,
        VehicleType::minibus,
        VehicleType::bus,
        VehicleType::doubleDeckerBus,
        VehicleType::coach,
        VehicleType::doubleDeckerCoach,
        VehicleType::rigidHgv,
        VehicleType::articulatedHgv,
        VehicleType::tractorUnit,
        VehicleType::trailer,
    };
    return types;
}

// Only builds the value; storing it is left to the caller. The source key is what
// ensureDefaultsAndAssignVehicles later looks for to know that the type is covered, so it must
// stay with the template.
CompanyChecklistTemplate CompanyChecklistTemplateService::builtinTemplate(
    VehicleType type, const QString &id, const QString &companyId, const platform::DateTime &now)
{
    CompanyChecklistTemplate checklist;
    checklist.id = id;
    checklist.companyId = companyId;
    checklist.name = ChecklistItemCatalog::defaultTemplateName(type);
    checklist.vehicleType = type;
    checklist.version = 1;
    checklist.status = CompanyChecklistTemplateStatus::published;
    checklist.items = ChecklistItemCatalog::defaultItemsFor(type);
    checklist.sourceKey = ChecklistItemCatalog::builtinSourceKey(type);
    checklist.isBuiltinSeed = true;
    // Created, updated and published share the given instant, as a built-in is published from the
    // start.
    checklist.createdAt = now;
    checklist.updatedAt = now;
    checklist.publishedAt = now;
    return checklist;
}

// The prefix counts only without a backend. With one, the id is a bare UUID, and "tpl" appears
// nowhere in it.
QString CompanyChecklistTemplateService::newId(const QString &prefix)
{
    if (cct::backendConfigured())
        return SupabaseIds::newUuidV4();
    // Gives the prefix, the microseconds since the epoch and a random number from 0 to 9998,
    // joined by underscores. The random part separates ids made within the same microsecond.
    return QStringLiteral("%1_%2_%3")
        .arg(prefix)
        .arg(platform::Clock::nowUtc().microsecondsSinceEpoch())
        .arg(QRandomGenerator::global()->bounded(9999));
}

void CompanyChecklistTemplateService::resetMemoryStoreForTests()
{
    cct::memoryStore().clear();
}

QCoro::Task<std::optional<CompanyChecklistTemplate>>
CompanyChecklistTemplateService::getTemplateById(QString templateId)
{
    // An empty id gives no result before the scope is asked for a company, so callers may pass one
    // without checking.
    if (templateId.isEmpty())
        co_return std::nullopt;
    const QString companyId = m_scope.requiredCompanyId();
    if (!cct::backendConfigured()) {
        for (const CompanyChecklistTemplate &checklist : cct::memoryTemplatesOf(companyId)) {
            if (checklist.id == templateId)
                co_return cct::filledFromCatalog(checklist);
        }
        co_return std::nullopt;
    }
    // Both filters are needed: the id picks the row and the company id keeps it to the active
    // workplace. An id belonging to another company gives the same empty result as an unknown one.
    const platform::supabase::PostgrestQuery query
        = cct::templatesTable()
              .select()
              .eq(QStringLiteral("company_id"), companyId)
              .eq(QStringLiteral("id"), templateId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return cct::filledFromCatalog(cct::templateFromRow(*row));
}

QCoro::Task<QList<CompanyChecklistTemplate>>
CompanyChecklistTemplateService::listTemplates(bool includeArchived)
{
    const QString companyId = m_scope.requiredCompanyId();
    QList<CompanyChecklistTemplate> templates;
    if (!cct::backendConfigured()) {
        for (const CompanyChecklistTemplate &checklist : cct::memoryTemplatesOf(companyId)) {
            if (includeArchived || checklist.status != CompanyChecklistTemplateStatus::archived)
                templates.append(cct::filledFromCatalog(checklist));
        }
        // The sort works on the copied list, so the store keeps its own order. Equal names stay in
        // stored order, and the comparison is case-sensitive: "Zeta" comes before "alpha".
        std::stable_sort(templates.begin(), templates.end(),
                         [](const CompanyChecklistTemplate &a, const CompanyChecklistTemplate &b) {
                             return a.name < b.name;
                         });
        co_return templates;
    }
    platform::supabase::PostgrestQuery query
        = cct::templatesTable().select().eq(QStringLiteral("company_id"), companyId);
    // The status filter runs in the query, so archived rows are not fetched. The memory path above
    // makes the same choice in its loop.
    if (!includeArchived)
        query = query.neq(
            QStringLiteral("status"),
            CompanyChecklistTemplateStatusX::name(CompanyChecklistTemplateStatus::archived));
    query = query.order(QStringLiteral("name"), platform::supabase::Order::Descending,
                        platform::supabase::Nulls::Last);
    const Json rows = co_await query.execute();
    for (const Json &row : rows)
        templates.append(cct::filledFromCatalog(cct::templateFromRow(row)));
    co_return templates;
}

namespace company_checklist_template_service {

// The template as it is stored: in the workplace, named, stamped, and a permanent one published.
CompanyChecklistTemplate stampedForSave(CompanyChecklistTemplate checklist,
                                        const QString &companyId, const platform::DateTime &now)
{
    // The name is checked before anything else is set, so a name of blanks alone throws and
    // nothing of that template is stored.
    const QString name = checklist.name.trimmed();
    if (name.isEmpty())
        throw platform::ArgumentError(QStringLiteral("Template name is required."));
    // The active company replaces whatever the caller's template held, so a save always lands in
    // the current workplace.
    checklist.companyId = companyId;
    checklist.name = name;
    checklist.updatedAt = now;
    // Set only when missing, so later saves keep the first creation time while the update time
    // moves on.
    if (!checklist.createdAt)
        checklist.createdAt = now;
    // Whatever status the caller set, a permanent template is stored as published. An existing
    // publishing time is kept; only a missing one is filled in.
    if (checklist.isPermanentChecklist()) {
        checklist.status = CompanyChecklistTemplateStatus::published;
        checklist.isBuiltinSeed = true;
        if (!checklist.publishedAt)
            checklist.publishedAt = now;
    }
    return checklist;
}

// The assignment as a read settles: true once done.
QCoro::Task<bool> assigned(CompanyChecklistTemplateService &service, QString templateId,
                           QString vehicleId)
{
    // Both ids are taken by value, so they live as long as this coroutine. The service is held by
    // reference and must outlive the task; ensureDefaultsAndAssignVehicles awaits each one before
    // it returns.
    co_await service.assignTemplateToVehicle(templateId, vehicleId);
    // assignTemplateToVehicle yields no value, so this gives the settled result something to hold
    // beside a possible failure.
    co_return true;
}

} // namespace company_checklist_template_service

QCoro::Task<QList<CompanyChecklistTemplate>>
CompanyChecklistTemplateService::saveTemplates(QList<CompanyChecklistTemplate> checklists)
{
    QList<CompanyChecklistTemplate> stored;
    // Nothing to save means no request and no need for a company. ensureDefaultsAndAssignVehicles
    // relies on this when no built-in is missing.
    if (checklists.isEmpty())
        co_return stored;
    if (!cct::backendConfigured()) {
        for (const CompanyChecklistTemplate &checklist : std::as_const(checklists))
            stored.append(co_await saveTemplate(checklist));
        co_return stored;
    }
    const QString companyId = m_scope.requiredCompanyId();
    const platform::DateTime now = platform::Clock::nowUtc();
    Json rows = Json::array();
    // Each template is stamped with the same instant before the request is built, so one blank
    // name throws before any row is sent.
    for (const CompanyChecklistTemplate &checklist : std::as_const(checklists))
        rows.push_back(cct::templateToRow(cct::stampedForSave(checklist, companyId, now)));
    const platform::supabase::PostgrestQuery upsert
        = cct::templatesTable().upsert(rows, QStringLiteral("id")).select();
    const Json written = co_await RepositoryCall::mappedRows(upsert);
    // The answer is built from the rows the backend returned, so it shows what was stored, not
    // what was passed in. Empty item lists are not filled from the catalog here.
    for (const Json &row : written)
        stored.append(cct::templateFromRow(row));
    co_return stored;
}

QCoro::Task<CompanyChecklistTemplate>
CompanyChecklistTemplateService::saveTemplate(CompanyChecklistTemplate checklist)
{
    const QString companyId = m_scope.requiredCompanyId();
    const platform::DateTime now = platform::Clock::nowUtc();
    // Stamping comes before the choice of store, so the memory path and the table follow the same
    // rules for name, company and times.
    checklist = cct::stampedForSave(std::move(checklist), companyId, now);
    if (!cct::backendConfigured()) {
        QList<CompanyChecklistTemplate> &templates = cct::memoryTemplatesOf(companyId);
        // Matches by id as the upsert does: a known id is replaced in place and keeps its
        // position, a new one goes to the end.
        const auto same = std::find_if(
            templates.begin(), templates.end(),
            [&](const CompanyChecklistTemplate &stored) { return stored.id == checklist.id; });
        if (same != templates.end())
            *same = checklist;
        else
            templates.append(checklist);
        co_return checklist;
    }
    const Json row = cct::templateToRow(checklist);
    const Json rows = Json::array({row});
    const platform::supabase::PostgrestQuery upsert
        = cct::templatesTable().upsert(rows, QStringLiteral("id")).select();
    const CompanyChecklistTemplate stored
        = co_await RepositoryCall::writeRow(upsert, &cct::templateFromRow);
    co_return stored;
}

// Turns a missing template into an error for the editing methods. An empty id ends here too, since
// getTemplateById answers it with nothing.
QCoro::Task<CompanyChecklistTemplate>
CompanyChecklistTemplateService::requireTemplate(QString templateId)
{
    const std::optional<CompanyChecklistTemplate> found = co_await getTemplateById(templateId);
    if (!found)
        throw platform::StateError(QStringLiteral("Template not found."));
    co_return *found;
}

QCoro::Task<QList<CompanyChecklistTemplate>>
CompanyChecklistTemplateService::ensureDefaultsAndAssignVehicles(
    std::function<void(const QList<CompanyChecklistTemplate> &)> listed)
{
    const QString companyId = m_scope.requiredCompanyId();
    // The workplace's templates are laid when it is made, so the older path's call stores
    // nothing: the templates and the fleet are asked for beside it.
    std::optional<QCoro::Task<platform::Settled<Json>>> seedCall;
    if (cct::backendConfigured()) {
        Json params = Json::object();
        params["p_company_id"] = companyId;
        seedCall.emplace(platform::settle(
            RepositoryCall::call(QStringLiteral("seed_company_checklist_templates"), params)));
    }
    VehicleService vehicles(m_scope);
    // Archived templates are included so that an archived copy of a built-in still counts by its
    // source key and is not created a second time.
    QCoro::Task<platform::Settled<QList<CompanyChecklistTemplate>>> existingRead
        = platform::settle(listTemplates(true));
    QCoro::Task<platform::Settled<QList<Vehicle>>> fleetRead
        = platform::settle(vehicles.getVehicles());
    // The call is awaited, but a failure only reaches the debug log: the missing built-ins are
    // worked out below in any case.
    if (seedCall) {
        const platform::Settled<Json> seeded = co_await std::move(*seedCall);
        if (seeded.failure)
            qCDebug(lcCompanyChecklistTemplates).noquote()
                << "PlimSorra seed checklist templates: " + platform::logSummaryOf(seeded.failure);
    }
    platform::Settled<QList<CompanyChecklistTemplate>> existingSettled
        = co_await std::move(existingRead);
    platform::Settled<QList<Vehicle>> fleetSettled = co_await std::move(fleetRead);
    // A failure is raised only after both reads have finished, so neither is still running when
    // this coroutine ends. No template has been saved here yet at that point.
    platform::raiseFirstFailure(existingSettled, fleetSettled);
    const QList<CompanyChecklistTemplate> existing = existingSettled.take();
    const QList<Vehicle> fleet = fleetSettled.take();
    QSet<QString> sourceKeys;
    for (const CompanyChecklistTemplate &checklist : existing) {
        if (checklist.sourceKey)
            sourceKeys.insert(*checklist.sourceKey);
    }
    // Every missing built-in template in one write.
    QList<CompanyChecklistTemplate> missing;
    const platform::DateTime now = platform::Clock::nowUtc();
    // If the workplace already has the source keys of nine of the eleven types, the loop collects
    // the other two, and those two are the method's return value.
    for (VehicleType type : builtinTypes()) {
        const QString key = ChecklistItemCatalog::builtinSourceKey(type);
        if (sourceKeys.contains(key))
            continue;
        missing.append(builtinTemplate(
            type, newId(QStringLiteral("tpl_") + VehicleTypeX::name(type)), companyId, now));
        sourceKeys.insert(key);
    }
    const QList<CompanyChecklistTemplate> created = co_await saveTemplates(missing);
    // Listed again once something was written, in the order the list keeps.
    QList<CompanyChecklistTemplate> all = existing;
    // The first listing is reused when nothing was created, which saves a second read.
    if (!created.isEmpty())
        all = co_await listTemplates(true);
    // Runs in line, so an exception from the callback ends the method before any vehicle is
    // assigned.
    if (listed)
        listed(all);
    // Keeps one template id per type. The first published one in list order wins, so the order of
    // listTemplates decides between several published templates of one type.
    QHash<int, QString> defaults;
    for (const CompanyChecklistTemplate &checklist : all) {
        if (checklist.status == CompanyChecklistTemplateStatus::published
            && !defaults.contains(int(checklist.vehicleType)))
            defaults.insert(int(checklist.vehicleType), checklist.id);
    }
    // The vehicles without a template are given theirs together; a failure leaves only that
    // vehicle as it was.
    std::vector<std::pair<QString, QCoro::Task<platform::Settled<bool>>>> assigning;
    for (const Vehicle &vehicle : fleet) {
        // An empty id counts as no assignment, the same as an absent one.
        if (vehicle.checklistTemplateId && !vehicle.checklistTemplateId->isEmpty())
            continue;
        const VehicleType type = vehicle.vehicleType.value_or(VehicleType::bus);
        // The choice falls back in steps: the vehicle's own type, then the bus default, then the
        // first template of the list. A van with no published van template gets the bus one; with
        // no templates at all the vehicle is skipped.
        QString chosen = defaults.value(int(type), defaults.value(int(VehicleType::bus)));
        if (chosen.isEmpty() && !all.isEmpty())
            chosen = all.first().id;
        if (chosen.isEmpty())
            continue;
        assigning.emplace_back(vehicle.id,
                               platform::settle(cct::assigned(*this, chosen, vehicle.id)));
    }
    // The assignments were started in the loop above and are only collected here. Each is settled,
    // so one failure is logged and the rest are still awaited.
    for (auto &[vehicleId, assignment] : assigning) {
        const platform::Settled<bool> done = co_await std::move(assignment);
        if (done.failure)
            qCDebug(lcCompanyChecklistTemplates).noquote() << "PlimSorra assign template to "
                    + vehicleId + " failed: " + platform::logSummaryOf(done.failure);
    }
    co_return created;
}

QCoro::Task<>
CompanyChecklistTemplateService::assignTemplateToVehicle(std::optional<QString> templateId,
                                                         QString vehicleId)
{
    VehicleService vehicles(m_scope);
    const QString id = templateId.value_or(QString());
    // The vehicle and the template are read together; the vehicle's absence is told first.
    std::optional<QCoro::Task<platform::Settled<std::optional<CompanyChecklistTemplate>>>>
        templateRead;
    // With an empty id no template is read, and templateSettled stays unused because the removal
    // branch below never opens it.
    if (!id.isEmpty())
        templateRead.emplace(platform::settle(getTemplateById(id)));
    QCoro::Task<platform::Settled<std::optional<Vehicle>>> vehicleRead
        = platform::settle(vehicles.getVehicleById(vehicleId));
    platform::Settled<std::optional<Vehicle>> vehicleSettled = co_await std::move(vehicleRead);
    platform::Settled<std::optional<CompanyChecklistTemplate>> templateSettled;
    if (templateRead)
        templateSettled = co_await std::move(*templateRead);
    // The vehicle's result is opened before the template's, so when both are missing the error
    // names the vehicle.
    const std::optional<Vehicle> vehicle = vehicleSettled.take();
    if (!vehicle)
        throw platform::StateError(QStringLiteral("Vehicle not found."));
    Vehicle::Changes changes;
    if (id.isEmpty()) {
        changes.clearChecklistTemplateId = true;
    } else {
        const std::optional<CompanyChecklistTemplate> found = templateSettled.take();
        if (!found)
            throw platform::StateError(QStringLiteral("Template not found."));
        // Only the archived status is refused, so a draft can be assigned.
        if (found->status == CompanyChecklistTemplateStatus::archived)
            throw platform::StateError(QStringLiteral("Cannot assign an archived template."));
        changes.checklistTemplateId = id;
    }
    const Vehicle changed = vehicle->copyWith(changes);
    co_await vehicles.saveVehicle(changed);
}

// Replaces the items with the catalog's for the template's type and raises the version, so version
// 3 becomes 4. Name, status and id stay, so vehicles assigned to the template keep it.
QCoro::Task<CompanyChecklistTemplate>
CompanyChecklistTemplateService::resetToDefault(QString templateId)
{
    CompanyChecklistTemplate checklist = co_await requireTemplate(templateId);
    const platform::DateTime now = platform::Clock::nowUtc();
    checklist.items = ChecklistItemCatalog::defaultItemsFor(checklist.vehicleType);
    checklist.version += 1;
    checklist.updatedAt = now;
    // A draft keeps its publishing time as it was; only a published template counts as published
    // anew.
    if (checklist.status == CompanyChecklistTemplateStatus::published)
        checklist.publishedAt = now;
    co_return co_await saveTemplate(checklist);
}

QCoro::Task<CompanyChecklistTemplate>
CompanyChecklistTemplateService::archiveTemplate(QString templateId)
{
    CompanyChecklistTemplate checklist = co_await requireTemplate(templateId);
    // The refusal has to come before the save: stampedForSave would set a permanent template back
    // to published, and the call would seem to succeed without archiving anything.
    if (checklist.isPermanentChecklist())
        throw platform::StateError(QStringLiteral(
            "Built-in plimsorra checklists stay on the system and cannot be removed."));
    checklist.status = CompanyChecklistTemplateStatus::archived;
    checklist.updatedAt = platform::Clock::nowUtc();
    co_return co_await saveTemplate(checklist);
}

// The template is loaded before the name is checked, so an unknown id is reported first even when
// the name is blank too. The version does not change.
QCoro::Task<CompanyChecklistTemplate>
CompanyChecklistTemplateService::renameTemplate(QString templateId, QString name)
{
    CompanyChecklistTemplate checklist = co_await requireTemplate(templateId);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw platform::ArgumentError(QStringLiteral("Template name is required."));
    checklist.name = trimmed;
    checklist.updatedAt = platform::Clock::nowUtc();
    co_return co_await saveTemplate(checklist);
}

QCoro::Task<CompanyChecklistTemplate>
CompanyChecklistTemplateService::duplicateTemplate(QString templateId)
{
    const CompanyChecklistTemplate source = co_await requireTemplate(templateId);
    // The copy gets its own id, so the save adds a template and leaves the source alone. "Weekly"
    // becomes "Weekly (copy)", and copying that gives "Weekly (copy) (copy)".
    const CompanyChecklistTemplate copy = CompanyChecklistTemplateLogic::duplicate(
        newId(QStringLiteral("tpl")), source.name + QStringLiteral(" (copy)"),
        platform::Clock::nowUtc(), source);
    co_return co_await saveTemplate(copy);
}

QCoro::Task<CompanyChecklistTemplate>
CompanyChecklistTemplateService::createTemplate(QString name, VehicleType type)
{
    const QString companyId = m_scope.requiredCompanyId();
    const platform::DateTime now = platform::Clock::nowUtc();
    CompanyChecklistTemplate checklist;
    checklist.id = newId(QStringLiteral("tpl"));
    checklist.companyId = companyId;
    const QString trimmed = name.trimmed();
    // A blank name falls back to the catalog's name for the type, where renameTemplate would
    // throw.
    checklist.name = trimmed.isEmpty() ? ChecklistItemCatalog::defaultTemplateName(type) : trimmed;
    checklist.vehicleType = type;
    checklist.items = ChecklistItemCatalog::defaultItemsFor(type);
    checklist.version = 1;
    // Starts as a draft, so ensureDefaultsAndAssignVehicles does not take it as its type's
    // default, which must be published.
    checklist.status = CompanyChecklistTemplateStatus::draft;
    checklist.createdAt = now;
    checklist.updatedAt = now;
    co_return co_await saveTemplate(checklist);
}
