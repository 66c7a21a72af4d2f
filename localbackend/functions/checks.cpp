/*
 * Carries out the walkaround check, defect and vehicle usage calls on the stored tables. A handler
 * works out the caller, finds the rows the parameters name, makes its refusals before it writes,
 * then inserts or merges rows and usually answers an id. Submitting a check fans out into defects,
 * a mileage record and a link to the vehicle usage. Rows are tied together by id columns and by id
 * lists that appendId extends. Changes to a defect leave a row in its history through addEvent.
 * The calls that create a check, a defect or a usage first look for an earlier one with the same
 * client operation id.
 */
#include "localbackend/functions/checks.h"

#include <functional>
#include <optional>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/fleet.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using platform::json::stringAt;
using workplace::Caller;
using workplace::callerOf;
using workplace::findRow;
using workplace::nowText;
using workplace::officeCallerOf;
using workplace::refuse;
using workplace::rowOfCompany;

const QString kChecks = QStringLiteral("walkaround_checks");
const QString kDefects = QStringLiteral("defects");
const QString kEvents = QStringLiteral("defect_events");
const QString kAttachments = QStringLiteral("defect_attachments");
const QString kUsages = QStringLiteral("shift_vehicle_usage");
const QString kVehicles = QStringLiteral("vehicles");

// Declared early because checksNamedRecords uses it before its definition.
Json param(const RpcCall &call, const char *name);

// The call refuses by not returning, so it also serves as a plain test: checksNamedRecords ignores
// the row it gives back. The two functions below work the same way for shifts and usages.
Json checksOwnCheck(const RpcCall &call, const QString &id, const Caller &caller)
{
    return workplace::callerOwnRow(call, kChecks, id, caller, "driver_id",
                                   QStringLiteral("Check not found."),
                                   QStringLiteral("This check is not yours."));
}

Json checksOwnShift(const RpcCall &call, const QString &id, const Caller &caller)
{
    return workplace::callerOwnRow(call, QStringLiteral("shifts"), id, caller, "driver_id",
                                   QStringLiteral("Shift not found."),
                                   QStringLiteral("This shift is not yours."));
}

Json checksOwnUsage(const RpcCall &call, const QString &id, const Caller &caller)
{
    return workplace::callerOwnRow(call, kUsages, id, caller, "driver_id",
                                   QStringLiteral("Vehicle usage not found."),
                                   QStringLiteral("This vehicle usage is not yours."));
}

// Each id the parameters name, when they name one, is the workplace's and, for a driver, their
// own.
void checksNamedRecords(const RpcCall &call, const Caller &caller, const char *checkParam,
                        const char *shiftParam, const char *usageParam)
{
    // A null parameter name means the handler has no such record to test. submitWalkaround passes
    // null for the check, for instance, since that check does not exist yet.
    if (checkParam && !param(call, checkParam).is_null())
        checksOwnCheck(call, stringAt(call.params, checkParam), caller);
    if (shiftParam && !param(call, shiftParam).is_null())
        checksOwnShift(call, stringAt(call.params, shiftParam), caller);
    if (usageParam && !param(call, usageParam).is_null())
        checksOwnUsage(call, stringAt(call.params, usageParam), caller);
}

// The row an earlier call with the same client operation id stored in the caller's workplace.
std::optional<Json> earlierOperation(const RpcCall &call, const QString &table,
                                     const Caller &caller)
{
    const QString operationId = stringAt(call.params, "p_client_operation_id");
    // Without this return an empty id would be compared with rows that were stored without one,
    // and an unrelated row could be taken for the earlier call.
    if (operationId.isEmpty())
        return std::nullopt;
    return findRow(*call.backend, table, [&](const Json &row) {
        // The company is part of the match, so the same operation id used in another workplace is
        // not taken for a repeat.
        return stringAt(row, "client_operation_id") == operationId
            && stringAt(row, "company_id") == caller.companyId;
    });
}

// An empty id is stored as null, in step with earlierOperation, which never searches for an empty
// one.
Json clientOperationOf(const RpcCall &call)
{
    const QString operationId = stringAt(call.params, "p_client_operation_id");
    return operationId.isEmpty() ? Json() : Json(operationId);
}

// Adds an id to a list column of one row and leaves the row alone when the id is already there, so
// linking twice is harmless. The row is read afresh from the store on each call, which lets a loop
// append several ids in turn without losing the earlier ones. A row that does not exist is skipped
// without an error.
void appendId(LocalBackend &backend, const QString &table, const QString &rowId, const char *column,
              const QString &id)
{
    const std::optional<Json> row
        = findRow(backend, table, [&](const Json &r) { return stringAt(r, "id") == rowId; });
    if (!row)
        return;
    Json ids = row->value(column, Json::array());
    // value() gives its default only for a missing key; a column that holds null or anything else
    // but a list is restarted as an empty list here.
    if (!ids.is_array())
        ids = Json::array();
    for (const Json &known : ids) {
        if (platform::json::string(known) == id)
            return;
    }
    ids.push_back(id);
    // The whole list is written back, as the merge replaces the column's value.
    workplace::updateRowById(backend, table, rowId, Json{{column, ids}});
}

Json param(const RpcCall &call, const char *name)
{
    return platform::json::valueAt(call.params, name);
}

// The hosted function stores an empty id as null.
Json orNullIfEmpty(const Json &value)
{
    return value.is_string() && value.get<std::string>().empty() ? Json() : value;
}

// ---- walkaround checks

void addEvent(const RpcCall &call, const Caller &caller, const Json &defect, const char *type,
              Json previousValue = Json(), Json newValue = Json(), Json notes = Json());

// The severity the submission names for the item by its id; minor when it names none.
QString severityOf(const RpcCall &call, const Json &item)
{
    const Json &severities = param(call, "p_severity_by_item");
    const Json &id = item.value("id", Json());
    // Only a text id can be looked up in the severities. With {"i7": "major"}, item i7 gets major
    // and the other items get minor.
    if (!severities.is_object() || !id.is_string())
        return QStringLiteral("minor");
    const QString named = stringAt(severities, id.get<std::string>().c_str());
    return named.isEmpty() ? QStringLiteral("minor") : named;
}

// The driver confirms what they submit; a failed item's notes travel on the item, and the
// severities named by item id set those of the defects raised.
void checkSubmissionTerms(const RpcCall &call)
{
    // Only an explicit false is refused; a call that leaves the confirmation out passes.
    if (param(call, "p_driver_confirmation") == Json(false))
        refuse(QStringLiteral("A check is submitted only with the driver's confirmation."),
               "22023");
    // Any value but null is refused, even empty text, because raiseCheckDefects reads notes from
    // the items alone and these would be lost.
    if (!param(call, "p_defect_notes").is_null())
        refuse(QStringLiteral("Defect notes travel with each failed item."), "22023");
    const Json &severities = param(call, "p_severity_by_item");
    if (severities.is_null())
        return;
    // Every entry must hold one of the three names, and a value that is not text becomes an empty
    // name and fails. An empty object passes, leaving all defects minor. severityOf relies on this
    // test having run, since it copies the named severity without looking at it again.
    bool known = severities.is_object();
    if (known) {
        for (const auto &[item, severity] : severities.items()) {
            const QString name
                = severity.is_string() ? platform::json::string(severity) : QString();
            known = known
                && (name == QLatin1String("minor") || name == QLatin1String("major")
                    || name == QLatin1String("critical"));
        }
    }
    if (!known)
        refuse(QStringLiteral("A defect's severity is minor, major or critical."), "22023");
}

// As the hosted function does: every failed item of the snapshot becomes an open defect of the
// check, which is where the check's photos are then attached.
void raiseCheckDefects(const RpcCall &call, const Caller &caller, const Json &vehicle,
                       const Json &check)
{
    // The snapshot comes in two shapes, a bare list of items or an object with an items list. Any
    // other shape raises no defects but does not fail the submission.
    const Json &snapshot = check["checklist_snapshot"];
    const Json *items = snapshot.is_array() ? &snapshot : nullptr;
    if (snapshot.is_object() && snapshot.contains("items") && snapshot["items"].is_array())
        items = &snapshot["items"];
    if (!items)
        return;
    for (const Json &item : *items) {
        // Both words mark a failed item; an item with any other status is passed over.
        const QString status = stringAt(item, "status");
        if (status != QLatin1String("fault") && status != QLatin1String("defect"))
            continue;
        // Notes of blanks alone are stored as null and not as empty text.
        const QString notes = stringAt(item, "defectNotes").trimmed();
        Json defect{{"company_id", caller.companyId},
                    {"vehicle_id", vehicle["id"]},
                    {"vehicle_registration_snapshot", vehicle.value("registration", Json())},
                    {"check_id", check["id"]},
                    {"checklist_item_id", item.value("id", Json())},
                    {"shift_id", check.value("shift_id", Json())},
                    {"reported_by_driver_id", caller.userId},
                    {"reported_by_name_snapshot", caller.name},
                    {"category", item.value("section", Json())},
                    {"description", item.value("title", Json())},
                    {"driver_notes", notes.isEmpty() ? Json() : Json(notes)},
                    {"severity", severityOf(call, item)},
                    {"status", "open"},
                    {"vehicle_status", vehicle.value("operational_status", Json("available"))},
                    {"reported_at", nowText(*call.backend)}};
        // The stored row is needed here and not the one built above, because the event and the
        // check's list both use the id the stored row holds.
        const Json raised = call.backend->insertRows(kDefects, defect).front();
        addEvent(call, caller, raised, "created");
        // The check and the defect point at each other: the defect holds check_id, and the check
        // lists the defect in defect_ids. The check passed in is a copy and does not see the list
        // grow.
        appendId(*call.backend, kChecks, stringAt(check, "id"), "defect_ids",
                 stringAt(raised, "id"));
    }
}

// The submitted reading is the vehicle's newest: it goes into the vehicle's mileage history and
// becomes its latest mileage, as a recorded reading does. One below the latest moves it only
// when the driver confirmed it (an odometer replaced); otherwise the history keeps it, flagged by
// the history's own alerts, and the vehicle keeps the higher reading.
void recordCheckMileage(const RpcCall &call, const Caller &caller, const Json &vehicle,
                        const Json &check)
{
    // A check without a numeric reading is still valid; it just leaves no mileage behind.
    const Json &mileage = check.value("mileage", Json());
    if (!mileage.is_number())
        return;
    const Json &latest = vehicle.value("latest_mileage", Json());
    // With 50000 as the latest, a reading of 49000 is lower and one of 50000 is not. A vehicle
    // without a numeric latest mileage has nothing to be lower than, so its first reading is taken
    // as it is.
    const bool lower = latest.is_number() && mileage.get<double>() < latest.get<double>();
    // Only a boolean true confirms; a missing value or the text "true" does not.
    const bool confirmed = param(call, "p_mileage_override_confirmed") == Json(true);
    const QString now = nowText(*call.backend);
    // The history row is written in every case, even when the vehicle's mileage stays. For 49000
    // against 50000, a confirmed reading is stored with is_override true and its reason, an
    // unconfirmed one with false and no reason. A confirmation sent with a reading that is not
    // lower is ignored.
    call.backend->insertRows(
        QStringLiteral("vehicle_mileage_history"),
        Json{{"company_id", caller.companyId},
             {"vehicle_id", vehicle["id"]},
             {"driver_id", caller.userId},
             {"mileage", mileage},
             {"source", "walkaround"},
             {"walkaround_check_id", check["id"]},
             {"shift_vehicle_usage_id", check.value("shift_vehicle_usage_id", Json())},
             {"is_override", lower && confirmed},
             {"override_reason",
              lower && confirmed ? param(call, "p_mileage_override_reason") : Json()},
             {"recorded_at", now}});
    // A confirmed 49000 replaces 50000 here, while an unconfirmed one leaves the vehicle's row
    // untouched.
    if (!lower || confirmed)
        workplace::updateCompanyRow(*call.backend, kVehicles, caller.companyId,
                                    stringAt(vehicle, "id"), [&](Json &row) {
                                        row["latest_mileage"] = mileage;
                                        row["updated_at"] = now;
                                    });
}

// Everything that can refuse the call comes before the check is inserted, so a refused submission
// leaves neither a check nor defects. The steps after the insert need the stored check, whose id
// goes into the defects, the mileage history and the usage.
Json submitWalkaround(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    // A repeated submission ends here with the first check's id, before defects could be raised or
    // mileage recorded a second time.
    if (const std::optional<Json> earlier = earlierOperation(call, kChecks, caller))
        return (*earlier)["id"];
    const Json vehicle = rowOfCompany(call, kVehicles, "p_vehicle_id", caller,
                                      QStringLiteral("Vehicle not found."));
    checksNamedRecords(call, caller, nullptr, "p_shift_id", "p_shift_vehicle_usage_id");
    checkSubmissionTerms(call);
    const Json &snapshot = param(call, "p_checklist_snapshot");
    // The tread depths also get a column of their own, copied out of the snapshot; a snapshot
    // without them gives an empty list.
    Json treads = Json::array();
    if (snapshot.is_object() && snapshot.contains("tyreTreadDepths"))
        treads = snapshot["tyreTreadDepths"];
    // The registration, the vehicle row and the driver's name are copied in, so the check keeps
    // showing them as they were when later edits change the originals. The vehicle was read before
    // recordCheckMileage runs, so its snapshot holds the mileage from before this check.
    Json row{{"company_id", caller.companyId},
             {"vehicle_id", vehicle["id"]},
             {"registration_snapshot", vehicle.value("registration", Json())},
             {"vehicle_snapshot", vehicle},
             {"driver_id", caller.userId},
             {"driver_name_snapshot", caller.name},
             {"mileage", param(call, "p_mileage")},
             {"started_at", param(call, "p_started_at")},
             {"submitted_at", param(call, "p_submitted_at")},
             {"status", param(call, "p_status")},
             {"checklist_snapshot", snapshot},
             {"duration_seconds", param(call, "p_duration_seconds")},
             {"shift_id", param(call, "p_shift_id")},
             {"shift_vehicle_usage_id", param(call, "p_shift_vehicle_usage_id")},
             {"template_id", orNullIfEmpty(param(call, "p_template_id"))},
             {"template_key", param(call, "p_template_key")},
             {"template_version", param(call, "p_template_version")},
             {"fuel_level", param(call, "p_fuel_level")},
             {"adblue_level", param(call, "p_adblue_level")},
             {"tyre_tread_depths", treads},
             {"client_operation_id", clientOperationOf(call)}};
    const Json stored = call.backend->insertRows(kChecks, row).front();
    const QString checkId = stringAt(stored, "id");
    raiseCheckDefects(call, caller, vehicle, stored);
    recordCheckMileage(call, caller, vehicle, stored);
    const QString usageId = stringAt(call.params, "p_shift_vehicle_usage_id");
    // checksNamedRecords has already tested this usage. Its list of checks is what later stops
    // cancelIncompleteVehicleUsage from cancelling it.
    if (!usageId.isEmpty())
        appendId(*call.backend, kUsages, usageId, "walkaround_check_ids", checkId);
    return checkId;
}

Json updateCheckOfficeNote(const RpcCall &call)
{
    const Caller caller = officeCallerOf(call);
    const Json check
        = rowOfCompany(call, kChecks, "p_check_id", caller, QStringLiteral("Check not found."));
    // The new note replaces the old one, and a null or missing parameter clears it.
    workplace::updateRowById(*call.backend, kChecks, stringAt(check, "id"),
                             Json{{"office_note", param(call, "p_office_note")},
                                  {"updated_at", nowText(*call.backend)}});
    return check["id"];
}

// The readings go on the usage's latest full check; without one, on a readings-only record.
Json attachEndOfUseReadings(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    const Json usage = checksOwnUsage(call, stringAt(call.params, "p_usage_id"), caller);
    const QString usageId = stringAt(usage, "id");
    const QString now = nowText(*call.backend);
    // Kept apart from the rest because the same readings are either merged into an existing check
    // or added to a new row below.
    const Json readings{{"end_mileage", param(call, "p_end_mileage")},
                        {"end_fuel_level", param(call, "p_end_fuel_level")},
                        {"end_adblue_level", param(call, "p_end_adblue_level")},
                        {"end_readings_at", now},
                        {"updated_at", now}};
    raiseVehicleLatestMileage(*call.backend, caller.companyId, stringAt(usage, "vehicle_id"),
                              param(call, "p_end_mileage"));
    std::optional<Json> latest;
    for (const Json &check : call.backend->rows(kChecks)) {
        // Drafts are not finished checks, and the two template keys mark records that hold
        // readings only. None of them counts as the full check of this use.
        if (stringAt(check, "shift_vehicle_usage_id") != usageId
            || stringAt(check, "status") == QLatin1String("draft")
            || stringAt(check, "template_key") == QLatin1String("operational_readings")
            || stringAt(check, "template_key") == QLatin1String("tyre_tread_readings"))
            continue;
        // The times are compared as text, and on equal times the check found first is kept.
        if (!latest || stringAt(check, "submitted_at") > stringAt(*latest, "submitted_at"))
            latest = check;
    }
    if (latest)
        return workplace::updateRowById(*call.backend, kChecks, stringAt(*latest, "id"),
                                        readings)["id"];
    // The driver comes from the usage and not from the caller, so readings sent in by the office
    // are still recorded under the driver who had the vehicle. The empty items list marks a record
    // on which nothing was inspected.
    Json row{{"company_id", caller.companyId},
             {"vehicle_id", usage["vehicle_id"]},
             {"registration_snapshot", usage.value("vehicle_registration_snapshot", Json())},
             {"driver_id", usage["driver_id"]},
             {"driver_name_snapshot", usage.value("driver_name_snapshot", Json())},
             {"mileage", param(call, "p_end_mileage")},
             {"started_at", now},
             {"submitted_at", now},
             {"status", "pass"},
             {"checklist_snapshot",
              Json{{"templateKey", "operational_readings"}, {"items", Json::array()}}},
             {"shift_id", usage["shift_id"]},
             {"shift_vehicle_usage_id", usageId},
             {"template_key", "operational_readings"}};
    // Adds the end readings to the new row; the two sets of keys do not overlap, so nothing set
    // above is overwritten.
    row.update(readings);
    return call.backend->insertRows(kChecks, row).front()["id"];
}

// ---- defects

void addEvent(const RpcCall &call, const Caller &caller, const Json &defect, const char *type,
              Json previousValue, Json newValue, Json notes)
{
    // Of the defect only the id is read, so callers may pass the row as it was before their
    // change. The previous and new values have to be given separately and stay null for events
    // that have none.
    call.backend->insertRows(kEvents,
                             Json{{"company_id", caller.companyId},
                                  {"defect_id", defect["id"]},
                                  {"type", type},
                                  {"actor_user_id", caller.userId},
                                  {"actor_name_snapshot", caller.name},
                                  {"occurred_at", nowText(*call.backend)},
                                  {"previous_value", previousValue},
                                  {"new_value", newValue},
                                  {"notes", notes}});
}

Json reportDefect(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    // A repeat gets the first defect's id back and adds no second "created" event.
    if (const std::optional<Json> earlier = earlierOperation(call, kDefects, caller))
        return (*earlier)["id"];
    const Json vehicle = rowOfCompany(call, kVehicles, "p_vehicle_id", caller,
                                      QStringLiteral("Vehicle not found."));
    // Runs before the insert, so a defect never gets stored with a check, shift or usage that the
    // caller may not name.
    checksNamedRecords(call, caller, "p_check_id", "p_shift_id", "p_shift_vehicle_usage_id");
    const QString now = nowText(*call.backend);
    Json row{{"company_id", caller.companyId},
             {"vehicle_id", vehicle["id"]},
             {"vehicle_registration_snapshot", vehicle.value("registration", Json())},
             {"check_id", param(call, "p_check_id")},
             {"checklist_item_id", param(call, "p_checklist_item_id")},
             {"shift_id", param(call, "p_shift_id")},
             {"reported_by_driver_id", caller.userId},
             {"reported_by_name_snapshot", caller.name},
             {"category", param(call, "p_category")},
             {"description", param(call, "p_description")},
             {"driver_notes", param(call, "p_driver_notes")},
             {"severity", param(call, "p_severity")},
             {"status", "open"},
             {"vehicle_status", vehicle.value("operational_status", Json("available"))},
             {"reported_at", now},
             {"client_operation_id", clientOperationOf(call)}};
    const Json stored = call.backend->insertRows(kDefects, row).front();
    addEvent(call, caller, stored, "created");
    const QString checkId = stringAt(call.params, "p_check_id");
    // A defect may be reported without a check; when there is one, its list gains the defect just
    // as it does in raiseCheckDefects.
    if (!checkId.isEmpty())
        appendId(*call.backend, kChecks, checkId, "defect_ids", stringAt(stored, "id"));
    return stored["id"];
}

Json registerDefectAttachment(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    const Json defect
        = rowOfCompany(call, kDefects, "p_defect_id", caller, QStringLiteral("Defect not found."));
    const QString path = stringAt(call.params, "p_storage_path");
    // For company c1 and defect d5 the path has to start with c1/defects/d5/. The closing slash
    // matters: without it, a path under d55 would pass as well.
    if (!path.startsWith(caller.companyId + QStringLiteral("/defects/") + stringAt(defect, "id")
                         + QLatin1Char('/')))
        refuse(QStringLiteral("Storage path does not belong to this defect."), "42501");
    // The photo rule the app holds to: a photo has bytes and at most 10 MB of them.
    const Json &size = platform::json::valueAt(call.params, "p_file_size");
    // A size that is missing or not a number skips both limits. A size of 0 is refused here.
    if (size.is_number() && size.get<double>() < 1)
        refuse(QStringLiteral("Photo data is empty."), "22023");
    // 10485760 is 10 times 1024 times 1024, and a photo of exactly that size is still accepted.
    if (size.is_number() && size.get<double>() > 10485760)
        refuse(QStringLiteral("Photo exceeds the 10 MB limit."), "22023");
    checksNamedRecords(call, caller, "p_check_id", nullptr, nullptr);
    const Json stored = call.backend
                            ->insertRows(kAttachments,
                                         Json{{"company_id", caller.companyId},
                                              {"defect_id", defect["id"]},
                                              {"check_id", param(call, "p_check_id")},
                                              {"storage_path", path},
                                              {"file_name", param(call, "p_file_name")},
                                              {"content_type", param(call, "p_content_type")},
                                              {"uploaded_by", caller.userId},
                                              {"uploaded_at", nowText(*call.backend)}})
                            .front();
    // The attachment is inserted first because the defect's list needs its id.
    appendId(*call.backend, kDefects, stringAt(defect, "id"), "attachment_ids",
             stringAt(stored, "id"));
    addEvent(call, caller, defect, "attachment_added", Json(), param(call, "p_file_name"));
    return stored["id"];
}

// An office change of one defect column, recorded in the defect's history.
RpcHandler officeChange(const char *column, const char *parameter, const char *eventType)
{
    return [column, parameter, eventType](const RpcCall &call) -> Json {
        const Caller caller = officeCallerOf(call);
        const Json defect = rowOfCompany(call, kDefects, "p_defect_id", caller,
                                         QStringLiteral("Defect not found."));
        // Taken from the row read before the update, so the event can show both sides of the
        // change. An event is recorded even when the new value equals the old one.
        const Json previous = defect.value(column, Json());
        const Json next = param(call, parameter);
        Json changes{{column, next}, {"updated_at", nowText(*call.backend)}};
        workplace::updateRowById(*call.backend, kDefects, stringAt(defect, "id"), changes);
        addEvent(call, caller, defect, eventType, previous, next);
        return defect["id"];
    };
}

Json acknowledgeDefect(const RpcCall &call)
{
    const Caller caller = officeCallerOf(call);
    const Json defect
        = rowOfCompany(call, kDefects, "p_defect_id", caller, QStringLiteral("Defect not found."));
    const QString now = nowText(*call.backend);
    workplace::updateRowById(*call.backend, kDefects, stringAt(defect, "id"),
                             Json{{"status", "acknowledged"},
                                  {"acknowledged_at", now},
                                  {"acknowledged_by", caller.userId},
                                  {"updated_at", now}});
    // The defect held here is still the copy read before the update, so its status is the one
    // acknowledged from.
    addEvent(call, caller, defect, "acknowledged", defect.value("status", Json()),
             Json("acknowledged"));
    return defect["id"];
}

Json updateDefectStatus(const RpcCall &call)
{
    const Caller caller = officeCallerOf(call);
    const Json defect
        = rowOfCompany(call, kDefects, "p_defect_id", caller, QStringLiteral("Defect not found."));
    const QString status = stringAt(call.params, "p_status");
    const QString now = nowText(*call.backend);
    Json changes{{"status", status}, {"updated_at", now}};
    // Only these two statuses carry a time and a person; any other value changes the status alone.
    // The changes are merged, so earlier stamps stay: a defect that is repaired and then closed
    // keeps resolved_at next to closed_at.
    if (status == QLatin1String("repaired")) {
        changes["resolved_at"] = now;
        changes["resolved_by"] = caller.userId;
        changes["resolution_notes"] = param(call, "p_notes");
    } else if (status == QLatin1String("closed")) {
        changes["closed_at"] = now;
        changes["closed_by"] = caller.userId;
    }
    workplace::updateRowById(*call.backend, kDefects, stringAt(defect, "id"), changes);
    // The notes go into the history for every status, while resolution_notes on the defect is set
    // only for a repair.
    addEvent(call, caller, defect, "status_changed", defect.value("status", Json()), Json(status),
             param(call, "p_notes"));
    return defect["id"];
}

Json addDefectNote(const RpcCall &call)
{
    const Caller caller = officeCallerOf(call);
    const Json defect
        = rowOfCompany(call, kDefects, "p_defect_id", caller, QStringLiteral("Defect not found."));
    // The column holds just the newest note, as each one replaces the last. The event below keeps
    // the text of every note added.
    workplace::updateRowById(
        *call.backend, kDefects, stringAt(defect, "id"),
        Json{{"office_notes", param(call, "p_note")}, {"updated_at", nowText(*call.backend)}});
    addEvent(call, caller, defect, "note_added", Json(), Json(), param(call, "p_note"));
    return defect["id"];
}

// The vehicle follows the status set from its defect.
Json updateVehicleStatusOnDefect(const RpcCall &call)
{
    // The shared handler goes first because it tests the office role and the defect; if it
    // refuses, the vehicle is not touched either.
    const Json id
        = officeChange("vehicle_status", "p_vehicle_status", "vehicle_status_changed")(call);
    // The handler answers only the defect's id, so the row is looked up again to learn which
    // vehicle it belongs to.
    const std::optional<Json> defect
        = findRow(*call.backend, kDefects, [&](const Json &row) { return row["id"] == id; });
    if (defect)
        workplace::updateRowById(*call.backend, kVehicles, stringAt(*defect, "vehicle_id"),
                                 Json{{"operational_status", param(call, "p_vehicle_status")},
                                      {"updated_at", nowText(*call.backend)}});
    return id;
}

// ---- vehicle usage

Json startVehicleUsage(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    // This has to come before the tests for a vehicle in use. A repeated start would otherwise
    // meet the usage it created the first time and be refused instead of getting its id.
    if (const std::optional<Json> earlier = earlierOperation(call, kUsages, caller))
        return (*earlier)["id"];
    const Json shift = rowOfCompany(call, QStringLiteral("shifts"), "p_shift_id", caller,
                                    QStringLiteral("Shift not found."));
    // The shift must be the caller's own whatever their role. checksOwnShift would not do here,
    // since it lets the office name any driver's shift.
    if (stringAt(shift, "driver_id") != caller.userId)
        refuse(QStringLiteral("You can only start vehicle usage on your own shift."), "42501");
    const Json vehicle = rowOfCompany(call, kVehicles, "p_vehicle_id", caller,
                                      QStringLiteral("Vehicle not found."));
    const QString status = stringAt(vehicle, "operational_status");
    // No confirmation lifts this refusal, unlike the one for a restricted vehicle below.
    if (status == QLatin1String("outOfService"))
        refuse(QStringLiteral("This vehicle is out of service and cannot be used."), "P0001");
    const Json &acknowledged = param(call, "p_acknowledge_restricted");
    // Only a boolean true lets a restricted vehicle through; a missing value or the text "true" is
    // refused.
    if (status == QLatin1String("restricted")
        && !(acknowledged.is_boolean() && acknowledged.get<bool>()))
        refuse(QStringLiteral("This vehicle is restricted. Confirm before use."), "P0001");
    // Finds a running usage by either column, so one search serves both rules: a driver has one
    // vehicle at a time, and a vehicle has one driver. Completed and cancelled usages do not
    // count.
    const auto active = [&](const char *column, const QString &id) {
        return findRow(*call.backend, kUsages, [&](const Json &row) {
            return stringAt(row, column) == id
                && stringAt(row, "status") == QLatin1String("active");
        });
    };
    if (active("driver_id", caller.userId))
        refuse(QStringLiteral("You already have a vehicle in use."), "P0001");
    if (active("vehicle_id", stringAt(vehicle, "id")))
        refuse(QStringLiteral("This vehicle is already in use."), "P0001");
    const Json row{{"company_id", caller.companyId},
                   {"shift_id", shift["id"]},
                   {"driver_id", caller.userId},
                   {"vehicle_id", vehicle["id"]},
                   {"driver_name_snapshot", caller.name},
                   {"vehicle_registration_snapshot", vehicle.value("registration", Json())},
                   {"started_at", nowText(*call.backend)},
                   {"start_mileage", param(call, "p_start_mileage")},
                   {"status", "active"},
                   {"client_operation_id", clientOperationOf(call)}};
    // Comes after the last refusal, so a rejected start does not touch the vehicle's mileage.
    raiseVehicleLatestMileage(*call.backend, caller.companyId, stringAt(vehicle, "id"),
                              param(call, "p_start_mileage"));
    return call.backend->insertRows(kUsages, row).front()["id"];
}

// Tests who the usage belongs to but not its status, despite the name. A caller that needs a
// running usage has to look at the status itself, as endVehicleUsage does and
// linkWalkaroundToUsage does not.
Json ownActiveUsage(const RpcCall &call, const Caller &caller)
{
    return checksOwnUsage(call, stringAt(call.params, "p_usage_id"), caller);
}

Json endVehicleUsage(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    const Json usage = ownActiveUsage(call, caller);
    // Ending a usage again answers its id and changes nothing, so the first end time and mileage
    // are kept.
    if (stringAt(usage, "status") != QLatin1String("active"))
        return usage["id"];
    const QString now = nowText(*call.backend);
    workplace::updateRowById(*call.backend, kUsages, stringAt(usage, "id"),
                             Json{{"status", "completed"},
                                  {"ended_at", now},
                                  {"end_mileage", param(call, "p_end_mileage")},
                                  {"updated_at", now}});
    raiseVehicleLatestMileage(*call.backend, caller.companyId, stringAt(usage, "vehicle_id"),
                              param(call, "p_end_mileage"));
    return usage["id"];
}

Json linkWalkaroundToUsage(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    const Json usage = ownActiveUsage(call, caller);
    const Json check = checksOwnCheck(call, stringAt(call.params, "p_check_id"), caller);
    // The link is stored on both sides, in the usage's list and in the check's own column.
    // attachEndOfUseReadings searches by the column and cancelIncompleteVehicleUsage looks at the
    // list, so the two must be changed together.
    appendId(*call.backend, kUsages, stringAt(usage, "id"), "walkaround_check_ids",
             stringAt(check, "id"));
    workplace::updateRowById(*call.backend, kChecks, stringAt(check, "id"),
                             Json{{"shift_vehicle_usage_id", usage["id"]}});
    return usage["id"];
}

// Answers the usage's id only when it was really cancelled. Null means that nothing was changed:
// no usage was named, it was no longer active, or it already has a check.
Json cancelIncompleteVehicleUsage(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    // Naming no usage is accepted here, whereas the lookup below would refuse an id it cannot
    // find.
    if (param(call, "p_usage_id").is_null())
        return Json();
    const Json usage = ownActiveUsage(call, caller);
    if (stringAt(usage, "status") != QLatin1String("active"))
        return Json();
    // A use whose check went through is a real use of the vehicle, not an abandoned start: a
    // walkaround given up later (a second check, a chooser closed) leaves it running.
    const Json checks = usage.value("walkaround_check_ids", Json::array());
    // The list is filled by submitWalkaround and linkWalkaroundToUsage.
    if (checks.is_array() && !checks.empty())
        return Json();
    workplace::updateRowById(*call.backend, kUsages, stringAt(usage, "id"),
                             Json{{"status", "cancelled"}, {"updated_at", nowText(*call.backend)}});
    return usage["id"];
}

Json closeAbandonedVehicleUsage(const RpcCall &call)
{
    const Caller caller = callerOf(call);
    const QString vehicleId = stringAt(call.params, "p_vehicle_id");
    // The usage is found by its vehicle and not by an id or a driver, so the caller need not be
    // the one who left it active. The company in the match keeps the search inside the caller's
    // workplace.
    const std::optional<Json> open = findRow(*call.backend, kUsages, [&](const Json &row) {
        return stringAt(row, "vehicle_id") == vehicleId
            && stringAt(row, "company_id") == caller.companyId
            && stringAt(row, "status") == QLatin1String("active");
    });
    // Having nothing to close is a normal outcome and is answered with null.
    if (!open)
        return Json();
    const QString now = nowText(*call.backend);
    // The usage ends as completed and not as cancelled, with the same columns that endVehicleUsage
    // sets.
    workplace::updateRowById(*call.backend, kUsages, stringAt(*open, "id"),
                             Json{{"status", "completed"},
                                  {"ended_at", now},
                                  {"end_mileage", param(call, "p_end_mileage")},
                                  {"updated_at", now}});
    raiseVehicleLatestMileage(*call.backend, caller.companyId, vehicleId,
                              param(call, "p_end_mileage"));
    return (*open)["id"];
}

} // namespace

void registerCheckFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("submit_walkaround"), submitWalkaround);
    backend.registerRpc(QStringLiteral("update_check_office_note"), updateCheckOfficeNote);
    backend.registerRpc(QStringLiteral("attach_end_of_use_readings"), attachEndOfUseReadings);
    backend.registerRpc(QStringLiteral("report_defect"), reportDefect);
    backend.registerRpc(QStringLiteral("register_defect_attachment"), registerDefectAttachment);
    backend.registerRpc(QStringLiteral("acknowledge_defect"), acknowledgeDefect);
    backend.registerRpc(QStringLiteral("update_defect_status"), updateDefectStatus);
    // This call and assign_defect need nothing beyond the shared office change, so their handlers
    // are built here. The status and acknowledge calls also set times and people and have
    // functions of their own.
    backend.registerRpc(QStringLiteral("update_defect_severity"),
                        officeChange("severity", "p_severity", "severity_changed"));
    backend.registerRpc(QStringLiteral("assign_defect"),
                        officeChange("assigned_to", "p_assigned_to", "assigned"));
    backend.registerRpc(QStringLiteral("add_defect_note"), addDefectNote);
    backend.registerRpc(QStringLiteral("update_vehicle_status_on_defect"),
                        updateVehicleStatusOnDefect);
    backend.registerRpc(QStringLiteral("start_vehicle_usage"), startVehicleUsage);
    backend.registerRpc(QStringLiteral("end_vehicle_usage"), endVehicleUsage);
    backend.registerRpc(QStringLiteral("link_walkaround_to_usage"), linkWalkaroundToUsage);
    backend.registerRpc(QStringLiteral("cancel_incomplete_vehicle_usage"),
                        cancelIncompleteVehicleUsage);
    backend.registerRpc(QStringLiteral("close_abandoned_vehicle_usage_for_plimsorra"),
                        closeAbandonedVehicleUsage);
}

} // namespace localbackend::functions
