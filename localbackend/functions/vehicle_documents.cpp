/*
 * Keeps a workplace's vehicle documents with their types, file versions and history, for office
 * callers. Rows hold stored facts, while the status callers see is worked out on reading by
 * derivedStatus from the archive mark, the expiry date, the reminder days and the backend's clock.
 * Reads join each document with its type, vehicle and current file, then filter or count the
 * joined copies, so filters see the derived status. Writes check everything they can refuse first,
 * then change the rows, join the result again and add a history entry when a document changed.
 * Loading the types also inserts missing built-in ones, so even a read may write.
 */
#include "localbackend/functions/vehicle_documents.h"

#include <QDateTime>
#include <QHash>
#include <QUuid>
#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::nowText;
using workplace::refuse;
using workplace::requireCallerRecord;
using workplace::textParam;
using workplace::updateCompanyRow;

namespace {

// A document points at its type and at its current version by id; versions and history entries
// point back at the document.
const QString kDocTypes = QStringLiteral("vehicle_document_types");
const QString kDocs = QStringLiteral("vehicle_documents");
const QString kDocVersions = QStringLiteral("vehicle_document_versions");
const QString kDocHistory = QStringLiteral("vehicle_document_history");

// A type that is inserted for a workplace when it has no row with this key.
struct VehicleDocBuiltinType
{
    // Identifies the built-in type in the table; the name is not used for matching.
    const char *key;
    const char *name;
    // Only types that require an expiry can count as missing on the dashboard.
    bool requiresExpiry;
    // Position in the list, in steps of ten so that other types can be placed between.
    int order;
};

// The kinds every workplace starts with; the demo's MOT type uses the same key.
constexpr VehicleDocBuiltinType kVehicleDocBuiltins[] = {
    {"mot_certificate", "MOT certificate", true, 10},
    {"insurance_certificate", "Insurance certificate", true, 20},
    {"tachograph_calibration", "Tachograph calibration", true, 30},
    {"v5c_logbook", "V5C logbook", false, 40},
};

// Uses the backend's clock, not the machine's, so statuses follow a clock that a test or demo
// moves. The day is the UTC one: 00:30 on 2 June at an offset of +01:00 is still 1 June here.
QDate vehicleDocToday(const LocalBackend &backend)
{
    return QDateTime::fromString(nowText(backend), Qt::ISODate).toUTC().date();
}

// Returns the workplace's types in display order, first inserting the built-in ones it lacks. This
// is why it needs a backend it can change, and why calling it again inserts nothing more.
QList<Json> vehicleDocTypesOf(LocalBackend &backend, const QString &companyId)
{
    QList<Json> types = companyRows(backend, kDocTypes, companyId);
    for (const VehicleDocBuiltinType &builtin : kVehicleDocBuiltins) {
        // Matched by key alone, so a built-in type that was switched off is found and not inserted
        // a second time.
        const bool present = std::any_of(types.cbegin(), types.cend(), [&](const Json &type) {
            return platform::json::stringAt(type, "type_key") == QLatin1String(builtin.key);
        });
        // The row is taken from insertRows rather than from the literal, because the stored row
        // carries the id that documents refer to.
        if (!present)
            types.append(backend
                             .insertRows(kDocTypes,
                                         Json{{"company_id", companyId},
                                              {"type_key", builtin.key},
                                              {"name", builtin.name},
                                              {"requires_expiry", builtin.requiresExpiry},
                                              {"reminder_days", 30},
                                              {"is_builtin", true},
                                              {"active", true},
                                              {"display_order", builtin.order}})
                             .front());
    }
    // Lower display_order first, then by name. A type with no order counts as 0 and so comes
    // before the MOT certificate, which has 10.
    std::stable_sort(types.begin(), types.end(), [](const Json &a, const Json &b) {
        const int left = a.value("display_order", 0);
        const int right = b.value("display_order", 0);
        if (left != right)
            return left < right;
        return platform::json::stringAt(a, "name") < platform::json::stringAt(b, "name");
    });
    return types;
}

// Indexes the types once, so that joining many documents does not search the list for each of
// them.
QHash<QString, Json> vehicleDocTypesById(const QList<Json> &types)
{
    QHash<QString, Json> byId;
    for (const Json &type : types)
        byId.insert(platform::json::stringAt(type, "id"), type);
    return byId;
}

// Holds inactive vehicles too, since their documents are still listed with a registration.
QHash<QString, Json> vehicleDocVehiclesById(const LocalBackend &backend, const QString &companyId)
{
    QHash<QString, Json> byId;
    for (const Json &vehicle : companyRows(backend, QStringLiteral("vehicles"), companyId))
        byId.insert(platform::json::stringAt(vehicle, "id"), vehicle);
    return byId;
}

// The document as the list answers it: its status for today, its type's name, its vehicle's
// registration and its current file.
Json vehicleDocJoined(const LocalBackend &backend, Json document, const QHash<QString, Json> &types,
                      const QHash<QString, Json> &vehicles, const QDate &today)
{
    // The document is a copy, so the fields added below reach the answer but not the table. An
    // unknown type id gives a null type here.
    const Json type = types.value(platform::json::stringAt(document, "document_type_id"));
    // Replaces the stored status in the copy; code that works on joined documents can rely on it
    // being today's.
    document["status"] = vehicle_documents::derivedStatus(document, type, today);
    // A document whose type has gone is still listed, with no type name.
    document["document_type_name"] = platform::json::valueAt(type, "name");
    document["vehicle_registration"]
        = vehicles.value(platform::json::stringAt(document, "vehicle_id"))
              .value("registration", Json());
    const QString currentVersion = platform::json::stringAt(document, "current_version_id");
    // Set to null first, so both keys are in the answer even when the document has no file or its
    // version row is not found.
    document["current_version_number"] = nullptr;
    document["current_filename"] = nullptr;
    if (!currentVersion.isEmpty()) {
        for (const Json &version : backend.rows(kDocVersions)) {
            if (platform::json::stringAt(version, "id") != currentVersion)
                continue;
            document["current_version_number"] = version.value("version_number", Json());
            document["current_filename"] = version.value("original_filename", Json());
        }
    }
    return document;
}

// Finds the document named by p_document_id among the workplace's own, so another workplace's
// document is refused as not found. The function relies on refuse throwing, as nothing is returned
// after it.
Json vehicleDocOf(const RpcCall &call, const QString &companyId)
{
    const QString id = textParam(call, "p_document_id");
    for (const Json &row : companyRows(*call.backend, kDocs, companyId)) {
        if (platform::json::stringAt(row, "id") == id)
            return row;
    }
    refuse(QStringLiteral("Document not found."), "P0002");
}

// Adds one history row with the caller as the actor and the backend's time. Both statuses are
// given by the caller as derived ones, so the history shows what the office saw at that moment.
void vehicleDocRecord(const RpcCall &call, const QString &companyId, const QString &documentId,
                      const char *event, const Json &previousStatus, const Json &newStatus)
{
    call.backend->insertRows(kDocHistory,
                             Json{{"company_id", companyId},
                                  {"document_id", documentId},
                                  {"event_type", event},
                                  {"previous_status", previousStatus},
                                  {"new_status", newStatus},
                                  {"actor_id", call.caller.userId},
                                  {"occurred_at", nowText(*call.backend)}});
}

// Archives or restores the document, writing the change to its history.
Json vehicleDocSetArchived(const RpcCall &call, bool archive)
{
    const QString companyId = callerCompanyId(call, "office");
    const Json document = vehicleDocOf(call, companyId);
    const QString id = platform::json::stringAt(document, "id");
    const QList<Json> types = vehicleDocTypesOf(*call.backend, companyId);
    const QHash<QString, Json> typesById = vehicleDocTypesById(types);
    const QDate today = vehicleDocToday(*call.backend);
    const Json type = typesById.value(platform::json::stringAt(document, "document_type_id"));
    // Taken before the update, because afterwards the old status can no longer be derived from the
    // row.
    const QString before = vehicle_documents::derivedStatus(document, type, today);
    // Asking for the state the document already has is refused, so the history gets no entry for a
    // change that did not happen.
    const bool archived = !document.value("archived_at", Json()).is_null();
    if (archive == archived)
        refuse(archive ? QStringLiteral("Document is already archived.")
                       : QStringLiteral("Document is not archived."),
               "P0001");
    const QString now = nowText(*call.backend);
    // The result is dereferenced without a check because vehicleDocOf has just found this row in
    // the same workplace.
    const Json changed = *updateCompanyRow(*call.backend, kDocs, companyId, id, [&](Json &row) {
        row["archived_at"] = archive ? Json(now) : Json();
        // Clearing archived_at alone would not restore the document, as derivedStatus also takes a
        // stored "archived" as archived. The stored "current" is only a base from which the real
        // status is derived.
        row["status"] = archive ? "archived" : "current";
        row["updated_at"] = now;
    });
    const Json joined = vehicleDocJoined(*call.backend, changed, typesById,
                                         vehicleDocVehiclesById(*call.backend, companyId), today);
    // The new status comes from the joined document. One that passed its expiry while archived is
    // therefore recorded as going from "archived" to "expired", not to "current".
    vehicleDocRecord(call, companyId, id, archive ? "archived" : "restored", before,
                     joined.value("status", Json()));
    return joined;
}

// Joins all the workplace's documents, archived ones included, against one set of lookups and one
// value of today, so the statuses in an answer agree with each other even if the clock moves.
QList<Json> vehicleDocsJoined(LocalBackend &backend, const QString &companyId)
{
    const QHash<QString, Json> types = vehicleDocTypesById(vehicleDocTypesOf(backend, companyId));
    const QHash<QString, Json> vehicles = vehicleDocVehiclesById(backend, companyId);
    const QDate today = vehicleDocToday(backend);
    QList<Json> documents;
    for (const Json &row : companyRows(backend, kDocs, companyId))
        documents.append(vehicleDocJoined(backend, row, types, vehicles, today));
    // Soonest expiry first, documents without one last.
    std::stable_sort(documents.begin(), documents.end(), [](const Json &a, const Json &b) {
        const QString left = platform::json::stringAt(a, "expiry_date");
        const QString right = platform::json::stringAt(b, "expiry_date");
        // Reached with just one date missing, this puts the dated document first. Two documents
        // without a date compare as equal and keep their order from the table.
        if (left.isEmpty() != right.isEmpty())
            return right.isEmpty();
        // ISO dates sort correctly as text: "2025-03-01" comes before "2025-11-01".
        return left < right;
    });
    return documents;
}

// Counts pairs of an active vehicle and a required type for which no valid document exists. The
// documents must already be joined, since "expired" comes from derivedStatus. With two active
// vehicles, the three built-in types that need an expiry and one valid MOT certificate, the count
// is 6 - 1 = 5.
int vehicleDocMissingCount(LocalBackend &backend, const QString &companyId,
                           const QList<Json> &documents)
{
    int missing = 0;
    const QList<Json> types = vehicleDocTypesOf(backend, companyId);
    for (const Json &vehicle : companyRows(backend, QStringLiteral("vehicles"), companyId)) {
        // A vehicle without the flag counts as active.
        if (!vehicle.value("is_active", true))
            continue;
        const QString vehicleId = platform::json::stringAt(vehicle, "id");
        for (const Json &type : types) {
            // The workplace's own types are never counted as missing, nor is the V5C logbook while
            // it requires no expiry.
            if (!type.value("active", true) || !type.value("is_builtin", false)
                || !type.value("requires_expiry", true))
                continue;
            const QString typeId = platform::json::stringAt(type, "id");
            // A document that is expiring soon still covers its type; it stops doing so the day
            // after its expiry date.
            const bool covered
                = std::any_of(documents.cbegin(), documents.cend(), [&](const Json &document) {
                      const QString status = platform::json::stringAt(document, "status");
                      return platform::json::stringAt(document, "vehicle_id") == vehicleId
                          && platform::json::stringAt(document, "document_type_id") == typeId
                          && status != QLatin1String("expired")
                          && status != QLatin1String("archived");
                  });
            missing += covered ? 0 : 1;
        }
    }
    return missing;
}

void registerVehicleDocReads(LocalBackend &backend)
{
    // Unfiltered, the list holds archived documents too: the office finds them there to
    // restore them.
    backend.registerRpc(QStringLiteral("list_vehicle_documents"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        // An empty filter is not applied; the filters that are given must all match.
        const QString vehicleId = textParam(call, "p_vehicle_id");
        const QString status = textParam(call, "p_status");
        const QString typeId = textParam(call, "p_document_type_id");
        const QString visibility = textParam(call, "p_visibility");
        const QString from = textParam(call, "p_expiry_from");
        const QString to = textParam(call, "p_expiry_to");
        Json list = Json::array();
        for (const Json &document : vehicleDocsJoined(*call.backend, companyId)) {
            const QString expiry = platform::json::stringAt(document, "expiry_date");
            // Status is compared with the derived value, so "expired" finds documents whose date
            // has passed whatever their row says. Either expiry bound drops documents without a
            // date. Only the first ten characters of a bound are used, so "2025-03-01T09:00:00Z"
            // still includes a document that expires on 2025-03-01.
            if ((!vehicleId.isEmpty()
                 && platform::json::stringAt(document, "vehicle_id") != vehicleId)
                || (!status.isEmpty() && platform::json::stringAt(document, "status") != status)
                || (!typeId.isEmpty()
                    && platform::json::stringAt(document, "document_type_id") != typeId)
                || (!visibility.isEmpty()
                    && platform::json::stringAt(document, "visibility") != visibility)
                || (!from.isEmpty() && (expiry.isEmpty() || expiry < from.left(10)))
                || (!to.isEmpty() && (expiry.isEmpty() || expiry > to.left(10))))
                continue;
            list.push_back(document);
        }
        return list;
    });
    // Newest version first.
    backend.registerRpc(QStringLiteral("list_vehicle_document_versions"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        // Looking the document up first turns an unknown id, or one of another workplace, into an
        // error instead of an empty list.
        const QString id = platform::json::stringAt(vehicleDocOf(call, companyId), "id");
        QList<Json> versions;
        for (const Json &row : companyRows(*call.backend, kDocVersions, companyId)) {
            if (platform::json::stringAt(row, "document_id") == id)
                versions.append(row);
        }
        // A version without a number counts as 0 and goes last.
        std::stable_sort(versions.begin(), versions.end(), [](const Json &a, const Json &b) {
            return a.value("version_number", 0) > b.value("version_number", 0);
        });
        Json list = Json::array();
        for (const Json &version : versions)
            list.push_back(version);
        return list;
    });
    // Newest first, each with the actor's display name.
    backend.registerRpc(QStringLiteral("list_vehicle_document_history"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString id = platform::json::stringAt(vehicleDocOf(call, companyId), "id");
        QHash<QString, Json> names;
        // Names come from all profiles, not from current members, so an actor who has left the
        // workplace can still be named.
        for (const Json &profile : call.backend->rows(QStringLiteral("profiles")))
            names.insert(platform::json::stringAt(profile, "id"),
                         profile.value("display_name", Json()));
        QList<Json> rows = companyRows(*call.backend, kDocHistory, companyId);
        // Later writes first among events of the same moment.
        std::reverse(rows.begin(), rows.end());
        QList<Json> entries;
        // Taken by value because the actor's name is added to the answer and not to the stored
        // history.
        for (Json row : rows) {
            if (platform::json::stringAt(row, "document_id") != id)
                continue;
            // Null when the actor has no profile; the entry is still listed.
            row["actor_name"] = names.value(platform::json::stringAt(row, "actor_id"), Json());
            entries.append(row);
        }
        // The sort must be stable to keep the reversed order among equal times. If "uploaded" and
        // then "archived" were written at the same moment, "archived" is listed first. Comparing
        // the times as text relies on their sharing one format, which nowText gives to the entries
        // written here.
        std::stable_sort(entries.begin(), entries.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(b, "occurred_at")
                < platform::json::stringAt(a, "occurred_at");
        });
        Json list = Json::array();
        for (const Json &entry : entries)
            list.push_back(entry);
        return list;
    });
    backend.registerRpc(QStringLiteral("list_vehicle_document_types"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const bool includeInactive = call.params.value("p_include_inactive", false);
        Json list = Json::array();
        for (const Json &type : vehicleDocTypesOf(*call.backend, companyId)) {
            // A type without the flag counts as active.
            if (includeInactive || type.value("active", true))
                list.push_back(type);
        }
        return list;
    });
    // Documents not archived that expire in the window (dates, both ends included), soonest
    // first.
    backend.registerRpc(
        QStringLiteral("list_vehicle_document_expiry_calendar"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            const QDate today = vehicleDocToday(*call.backend);
            // Cut to the date part, so a bound given with a time compares properly with plain
            // dates.
            QString from = textParam(call, "p_from").left(10);
            QString to = textParam(call, "p_to").left(10);
            if (from.isEmpty())
                from = today.toString(Qt::ISODate);
            // Counted from today even when p_from is given. With today at 2025-01-01 and no
            // bounds, the window runs from 2025-01-01 to 2025-04-01.
            if (to.isEmpty())
                to = today.addDays(90).toString(Qt::ISODate);
            const QString vehicleId = textParam(call, "p_vehicle_id");
            Json list = Json::array();
            for (const Json &document : vehicleDocsJoined(*call.backend, companyId)) {
                const QString expiry = platform::json::stringAt(document, "expiry_date");
                // Documents already expired are included when p_from lies in the past. A document
                // without a date has no place in a calendar and is left out.
                if (expiry.isEmpty() || expiry < from || expiry > to
                    || !document.value("archived_at", Json()).is_null()
                    || (!vehicleId.isEmpty()
                        && platform::json::stringAt(document, "vehicle_id") != vehicleId))
                    continue;
                // Gives only what a calendar entry shows; the document_id leads back to the full
                // document.
                list.push_back(
                    Json{{"document_id", document.value("id", Json())},
                         {"vehicle_id", document.value("vehicle_id", Json())},
                         {"vehicle_registration", document.value("vehicle_registration", Json())},
                         {"document_type_name", document.value("document_type_name", Json())},
                         {"title", document.value("title", Json())},
                         {"expiry_date", expiry},
                         {"status", document.value("status", Json())}});
            }
            return list;
        });
    backend.registerRpc(
        QStringLiteral("get_vehicle_document_dashboard_summary"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            const QString vehicleId = textParam(call, "p_vehicle_id");
            QList<Json> documents;
            for (const Json &document : vehicleDocsJoined(*call.backend, companyId)) {
                if (vehicleId.isEmpty()
                    || platform::json::stringAt(document, "vehicle_id") == vehicleId)
                    documents.append(document);
            }
            QHash<QString, int> counts;
            int driverVisible = 0;
            int officeOnly = 0;
            for (const Json &document : documents) {
                // A status seen for the first time starts from 0, which the hash supplies.
                counts[platform::json::stringAt(document, "status")] += 1;
                // Archived documents add to their own count but not to the two visibility counts,
                // which cover what is still in use.
                if (platform::json::stringAt(document, "status") == QLatin1String("archived"))
                    continue;
                // Anything other than "driver_visible", a missing value included, counts as office
                // only.
                const bool visible = platform::json::stringAt(document, "visibility")
                    == QLatin1String("driver_visible");
                driverVisible += visible ? 1 : 0;
                officeOnly += visible ? 0 : 1;
            }
            // A status that no document has is answered as 0, so these keys are always present.
            return Json{{"current", counts.value(QStringLiteral("current"))},
                        {"expiring_soon", counts.value(QStringLiteral("expiring_soon"))},
                        {"expired", counts.value(QStringLiteral("expired"))},
                        {"archived", counts.value(QStringLiteral("archived"))},
                        {"missing", vehicleDocMissingCount(*call.backend, companyId, documents)},
                        {"driver_visible", driverVisible},
                        {"office_only", officeOnly}};
        });
}

void registerVehicleDocWrites(LocalBackend &backend)
{
    // A built-in type keeps its name; a name must be given and not be another type's.
    backend.registerRpc(QStringLiteral("upsert_vehicle_document_type"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString id = textParam(call, "p_id");
        // A refused call writes nothing: the built-in types are laid only once the named type is
        // known to be the workplace's (a workplace without them has no type of that id either).
        requireCallerRecord(call, companyId, QStringLiteral("vehicle_document_types"), "p_id",
                            nullptr, QStringLiteral("Document type not found."));
        const QList<Json> types = vehicleDocTypesOf(*call.backend, companyId);
        const QString name = textParam(call, "p_name").trimmed();
        // Points into types, so that list must stay unchanged for as long as existing is in use.
        const Json *existing = nullptr;
        // With an empty id the call creates a type, and existing stays null.
        for (const Json &type : types) {
            if (platform::json::stringAt(type, "id") == id)
                existing = &type;
        }
        if (!id.isEmpty() && existing == nullptr)
            refuse(QStringLiteral("Document type not found."), "P0002");
        const bool builtin = existing != nullptr && existing->value("is_builtin", false);
        // For a built-in type the given p_name is ignored rather than refused, so its other
        // settings can be saved with any name in the call.
        const QString kept = builtin ? platform::json::stringAt(*existing, "name") : name;
        if (kept.isEmpty())
            refuse(QStringLiteral("A document type needs a name."), "22023");
        // The type being edited is left out, so saving it under its own name works. Case is
        // ignored and inactive types count too: "mot certificate" clashes with the built-in "MOT
        // certificate".
        for (const Json &type : types) {
            if (platform::json::stringAt(type, "id") != id
                && platform::json::stringAt(type, "name").compare(kept, Qt::CaseInsensitive) == 0)
                refuse(QStringLiteral("A document type with this name already exists."), "23505");
        }
        // Shared by update and insert, so both treat the parameters alike. A parameter left out is
        // set to its default and does not keep the stored value: an update without p_reminder_days
        // puts 30 back. Callers must therefore send the full settings.
        const auto apply = [&](Json &row) {
            row["name"] = kept;
            row["description"] = call.params.value("p_description", Json());
            row["requires_expiry"] = call.params.value("p_requires_expiry", true);
            row["reminder_days"] = call.params.value("p_reminder_days", 30);
            row["active"] = call.params.value("p_active", true);
            row["display_order"] = call.params.value("p_display_order", 0);
            row["updated_at"] = nowText(*call.backend);
        };
        if (existing != nullptr)
            return *updateCompanyRow(*call.backend, kDocTypes, companyId, id, apply);
        // Custom keys come from the id so a renamed type keeps its key.
        const QString newId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The id is made here and not left to insertRows, because type_key is built from it. The
        // key is not among the fields apply sets, so later edits leave it alone.
        Json row{{"id", newId},
                 {"company_id", companyId},
                 {"type_key", QStringLiteral("custom_") + newId},
                 {"is_builtin", false}};
        // Must run before the insert, as it fills in the name and the other settings.
        apply(row);
        return call.backend->insertRows(kDocTypes, row).front();
    });
    // A file already stored becomes the document's current version: a first or further file
    // ("uploaded"), or in place of the current one ("replaced"). The file must lie where the app
    // stores it, under the caller's workplace, the document's vehicle, the document and the new
    // version's id, so no version can point at another workplace's object or at nothing.
    backend.registerRpc(
        QStringLiteral("register_vehicle_document_version"), [](const RpcCall &call) {
            // All the refusals come before the first write, so a refused call leaves versions,
            // document and history as they were.
            const QString companyId = callerCompanyId(call, "office");
            const Json document = vehicleDocOf(call, companyId);
            const QString documentId = platform::json::stringAt(document, "id");
            if (!document.value("archived_at", Json()).is_null())
                refuse(QStringLiteral("Restore the document before adding a file."), "P0001");
            // The caller picks the id, since the file is uploaded before this call to a path that
            // already contains it.
            const QString versionId = textParam(call, "p_version_id");
            // fromString gives a null id for text that is not a UUID, so malformed and empty
            // values are refused together.
            if (QUuid::fromString(versionId).isNull())
                refuse(QStringLiteral("A version needs an id."), "22023");
            // Replacing adds a new version just as uploading does. It differs only in needing a
            // current file and in the event written to the history.
            const bool replace = call.params.value("p_replace", false);
            const QString previous = platform::json::stringAt(document, "current_version_id");
            if (replace && previous.isEmpty())
                refuse(QStringLiteral("This document has no file to replace."), "P0001");
            const QString path = textParam(call, "p_storage_path");
            // For workplace c1, vehicle v1, document d1 and version id x, the path must be exactly
            // c1/v1/d1/x.
            const QString expected = companyId + QLatin1Char('/')
                + platform::json::stringAt(document, "vehicle_id") + QLatin1Char('/') + documentId
                + QLatin1Char('/') + versionId;
            if (path != expected)
                refuse(QStringLiteral("The file is not stored where this document keeps its "
                                      "files."),
                       "22023");
            // A matching path is not enough: the object must already be in the bucket, or the
            // version would have nothing to open.
            if (!call.backend->object(QStringLiteral("vehicle-documents"), path))
                refuse(QStringLiteral("The uploaded file was not found."), "P0002");
            const QString fileName = textParam(call, "p_original_filename").trimmed();
            const QString mimeType = textParam(call, "p_mime_type");
            const Json &size = call.params.value("p_file_size_bytes", Json());
            // The integer check comes first, so get is reached only with a number it can read. A
            // missing size, a fraction and 0 are all refused.
            if (fileName.isEmpty() || mimeType.isEmpty() || !size.is_number_integer()
                || size.get<qint64>() < 1)
                refuse(QStringLiteral("A version needs its file's name, type and size."), "22023");
            // Finds the highest number used by this document while refusing a version id that is
            // already taken. With versions 1 and 2 the new one becomes 3; with none it becomes 1.
            int latest = 0;
            for (const Json &row : companyRows(*call.backend, kDocVersions, companyId)) {
                if (platform::json::stringAt(row, "id") == versionId)
                    refuse(QStringLiteral("This version is already registered."), "23505");
                if (platform::json::stringAt(row, "document_id") == documentId)
                    latest = std::max(latest, row.value("version_number", 0));
            }
            // Read once, so the version's uploaded_at and the document's updated_at are the same
            // moment.
            const QString now = nowText(*call.backend);
            // Clears the flag on the old versions before the new one is inserted with it set, so
            // the document ends up with a single current version.
            for (const Json &row : companyRows(*call.backend, kDocVersions, companyId)) {
                if (platform::json::stringAt(row, "document_id") == documentId
                    && row.value("is_current", false))
                    updateCompanyRow(*call.backend, kDocVersions, companyId,
                                     platform::json::stringAt(row, "id"),
                                     [](Json &version) { version["is_current"] = false; });
            }
            call.backend->insertRows(kDocVersions,
                                     Json{{"id", versionId},
                                          {"company_id", companyId},
                                          {"document_id", documentId},
                                          {"version_number", latest + 1},
                                          {"storage_path", path},
                                          {"original_filename", fileName},
                                          {"mime_type", mimeType},
                                          {"file_size_bytes", size},
                                          {"is_current", true},
                                          {"uploaded_by", call.caller.userId},
                                          {"uploaded_at", now}});
            // The document is pointed at the version only after that row exists. The join below
            // then finds its number and file name.
            const Json changed
                = *updateCompanyRow(*call.backend, kDocs, companyId, documentId, [&](Json &row) {
                      row["current_version_id"] = versionId;
                      row["updated_at"] = now;
                  });
            const QHash<QString, Json> types
                = vehicleDocTypesById(vehicleDocTypesOf(*call.backend, companyId));
            const Json joined = vehicleDocJoined(*call.backend, changed, types,
                                                 vehicleDocVehiclesById(*call.backend, companyId),
                                                 vehicleDocToday(*call.backend));
            // A new file changes neither the expiry date nor the archive mark, so the status is
            // the same before and after, and one value serves for both.
            vehicleDocRecord(call, companyId, documentId, replace ? "replaced" : "uploaded",
                             joined.value("status", Json()), joined.value("status", Json()));
            return joined;
        });
    backend.registerRpc(QStringLiteral("archive_vehicle_document"),
                        [](const RpcCall &call) { return vehicleDocSetArchived(call, true); });
    backend.registerRpc(QStringLiteral("restore_vehicle_document"),
                        [](const RpcCall &call) { return vehicleDocSetArchived(call, false); });
}

} // namespace

namespace vehicle_documents {

// Works out the status from the strongest rule to the weakest: archived, superseded, no usable
// date, expired, expiring soon, current. It reads only its arguments, so the same document can
// give another answer on another day without any write.
QString derivedStatus(const Json &document, const Json &type, const QDate &today)
{
    const QString stored = platform::json::stringAt(document, "status");
    // Either mark is enough, and it wins over the date: an archived document is not reported as
    // expired.
    if (!document.value("archived_at", Json()).is_null() || stored == QLatin1String("archived"))
        return QStringLiteral("archived");
    if (stored == QLatin1String("superseded"))
        return stored;
    // Only the date part is read. An empty or unreadable date is invalid and gives "current", as
    // there is nothing to run out.
    const QDate expiry = QDate::fromString(
        platform::json::stringAt(document, "expiry_date").left(10), Qt::ISODate);
    if (!expiry.isValid())
        return QStringLiteral("current");
    // Strictly earlier, so a document is still valid on its expiry date itself.
    if (expiry < today)
        return QStringLiteral("expired");
    // Neither the document nor its type may say (a type gone, or its days left empty): the
    // usual month's notice then.
    const Json &own = platform::json::valueAt(document, "reminder_days");
    const Json &typeDays = platform::json::valueAt(type, "reminder_days");
    // The document's own number wins over its type's, and a 0 counts as given: such a document is
    // "expiring_soon" only on its last day.
    const int reminderDays = own.is_number() ? own.get<int>()
        : typeDays.is_number()               ? typeDays.get<int>()
                                             : 30;
    // The last day of the notice is included. With today at 1 March and 30 days, an expiry of 31
    // March is "expiring_soon" and one of 1 April is "current".
    return expiry <= today.addDays(reminderDays) ? QStringLiteral("expiring_soon")
                                                 : QStringLiteral("current");
}

// Gives code outside this unit the same list the functions here use, with the same effect of
// inserting missing built-in types.
QList<Json> typesOf(LocalBackend &backend, const QString &companyId)
{
    return vehicleDocTypesOf(backend, companyId);
}

} // namespace vehicle_documents

void registerVehicleDocumentFunctions(LocalBackend &backend)
{
    registerVehicleDocReads(backend);
    registerVehicleDocWrites(backend);
}

} // namespace localbackend::functions
