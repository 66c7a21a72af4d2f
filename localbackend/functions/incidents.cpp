/*
 * Keeps incident reports in the backend's tables: the reporter writes a draft and submits it, then
 * the office changes its status, archives it and adds notes. Handlers first settle the caller's
 * workplace and read only that workplace's rows. Those working on one existing incident fetch it
 * through incidentOf, which applies the visibility rule, and write through changeIncident, which
 * does not. The office's changes and notes also add a row to the incident's history. Refusals are
 * thrown as RestError with a PostgreSQL-style code, so a handler that throws at a check has not
 * yet written its change.
 */
#include "localbackend/functions/incidents.h"

#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::nowText;
using workplace::textParam;
using workplace::updateCompanyRow;

const QString kIncidents = QStringLiteral("incidents");
const QString kTypes = QStringLiteral("incident_types");
const QString kNotes = QStringLiteral("incident_notes");
// The same table name is spelled out again in the list of read handlers near the end; change both
// together, or events would be written to one table and read from another.
const QString kHistory = QStringLiteral("incident_history");

// The office sees every report of the workplace, a driver only their own.
bool visibleTo(const RpcCall &call, const Json &incident, bool office)
{
    // The office flag is passed in, not worked out here, so that a listing looks up the membership
    // once and not again for each row.
    return office || platform::json::stringAt(incident, "reported_by") == call.caller.userId;
}

// Whether the caller works in the workplace's office: their office membership elsewhere counts
// for nothing here.
bool incidentIsOffice(const RpcCall &call, const QString &companyId)
{
    return workplace::activeMembership(*call.backend, call.caller.userId, companyId, "office")
        .has_value();
}

// Finds the incident named by the given parameter among the workplace's rows. One the caller may
// not see gives the same "not found" as one that does not exist, so the answer does not reveal
// another driver's report. The result is a copy: editing it changes nothing in the table, which is
// what changeIncident is for.
Json incidentOf(const RpcCall &call, const QString &companyId, const char *param)
{
    const QString id = textParam(call, param);
    const bool office = incidentIsOffice(call, companyId);
    for (const Json &row : companyRows(*call.backend, kIncidents, companyId)) {
        if (platform::json::stringAt(row, "id") == id && visibleTo(call, row, office))
            return row;
    }
    throw platform::RestError(QStringLiteral("Incident not found."), QStringLiteral("P0002"));
}

// Applies the change to the stored row and returns the row for the handler to answer with. It
// checks neither role nor visibility, so callers fetch the incident with incidentOf and make their
// own checks first. An id the workplace does not have throws instead of returning an empty row.
Json changeIncident(const RpcCall &call, const QString &companyId, const QString &id,
                    const std::function<void(Json &)> &change)
{
    const std::optional<Json> row
        = updateCompanyRow(*call.backend, kIncidents, companyId, id, change);
    if (!row)
        throw platform::RestError(QStringLiteral("Incident not found."), QStringLiteral("P0002"));
    return *row;
}

// One entry of the incident's history, kept beside the reporting driver so they can read it.
void recordIncidentEvent(const RpcCall &call, const Json &incident, const char *eventType,
                         const Json &previousStatus, const Json &newStatus, const Json &notes)
{
    // The incident passed in must hold company_id, id and reported_by, because reading a missing
    // key from a const object with [] is not allowed. Null statuses mark an event that left the
    // status alone, such as a note.
    call.backend->insertRows(kHistory,
                             Json{{"company_id", incident["company_id"]},
                                  {"incident_id", incident["id"]},
                                  {"driver_id", incident["reported_by"]},
                                  {"event_type", eventType},
                                  {"previous_status", previousStatus},
                                  {"new_status", newStatus},
                                  {"actor_id", call.caller.userId},
                                  {"notes", notes},
                                  {"occurred_at", nowText(*call.backend)}});
}

// An incident is at the depot of the shift it names, else of its reporter's home.
QString incidentDepot(const LocalBackend &backend, const QString &companyId, const Json &incident)
{
    const QString shiftId = platform::json::stringAt(incident, "shift_id");
    if (!shiftId.isEmpty()) {
        for (const Json &shift : companyRows(backend, QStringLiteral("shifts"), companyId)) {
            // A shift that is gone, or that has no depot, does not end the search: the lookup goes
            // on to the reporter's home depot.
            if (platform::json::stringAt(shift, "id") == shiftId
                && !platform::json::stringAt(shift, "depot_id").isEmpty())
                return platform::json::stringAt(shift, "depot_id");
        }
    }
    const QString reporter = platform::json::stringAt(incident, "reported_by");
    for (const Json &member :
         companyRows(backend, QStringLiteral("company_user_profiles"), companyId)) {
        if (platform::json::stringAt(member, "user_id") == reporter)
            return platform::json::stringAt(member, "home_depot_id");
    }
    // Without a profile for the reporter the depot is empty, which equals no depot asked for, so a
    // listing filtered by depot leaves the incident out.
    return {};
}

// The window includes its start and excludes its end, so neighbouring periods do not count a
// report twice. From 1 March 00:00 to 1 April 00:00, a report at exactly 1 March 00:00 is in and
// one at exactly 1 April 00:00 is out. A bound that is missing or cannot be parsed does not limit.
bool inWindow(const Json &row, const Json &from, const Json &to)
{
    const auto occurred
        = platform::DateTime::parseIso8601(platform::json::stringAt(row, "occurred_at"));
    // A draft may have no time yet; it stays in whatever the period, instead of vanishing from a
    // filtered list.
    if (!occurred)
        return true;
    if (from.is_string()) {
        const auto start = platform::DateTime::parseIso8601(platform::json::string(from));
        if (start && *occurred < *start)
            return false;
    }
    if (to.is_string()) {
        const auto end = platform::DateTime::parseIso8601(platform::json::string(to));
        if (end && !(*occurred < *end))
            return false;
    }
    return true;
}

// An absent or null parameter means no filter. Otherwise the values must be equal as JSON, and a
// column the row lacks reads as null, so it does not match. An empty string is a value, not "no
// filter".
bool incidentMatches(const Json &row, const Json &params, const char *column, const char *param)
{
    const Json &wanted = params.value(param, Json());
    return wanted.is_null() || row.value(column, Json()) == wanted;
}

} // namespace

// Any type row at all, even an inactive one, stops the built-ins from being added, so calling this
// again makes no duplicates.
void ensureBuiltinIncidentTypes(LocalBackend &backend, const QString &companyId)
{
    if (!companyRows(backend, kTypes, companyId).isEmpty())
        return;
    static const char *const builtIn[][2] = {{"collision", "Collision"},
                                             {"near_miss", "Near miss"},
                                             {"injury", "Injury"},
                                             {"vehicle_damage", "Vehicle damage"},
                                             {"other", "Other"}};
    Json rows = Json::array();
    int order = 0;
    for (const auto &type : builtIn) {
        // The active flag is left out on purpose of the reader's default: list_incident_types
        // takes a missing flag as true. The order runs from 0 for the first type to 4 for the
        // last.
        rows.push_back(Json{{"company_id", companyId},
                            {"type_key", type[0]},
                            {"name", type[1]},
                            {"is_builtin", true},
                            {"display_order", order++}});
    }
    backend.insertRows(kTypes, rows);
}

// The handlers run long after this returns, so they hold no reference to its argument and reach
// the backend through the call instead.
void registerIncidentFunctions(LocalBackend &backend)
{
    // A workplace starts with the built-in types, made on its first read.
    backend.registerRpc(QStringLiteral("list_incident_types"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        ensureBuiltinIncidentTypes(*call.backend, companyId);
        const bool includeInactive = call.params.value("p_include_inactive", false);
        Json types = Json::array();
        for (const Json &row : companyRows(*call.backend, kTypes, companyId)) {
            if (includeInactive || row.value("active", true))
                types.push_back(row);
        }
        return types;
    });
    backend.registerRpc(QStringLiteral("list_incidents"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const bool office = incidentIsOffice(call, companyId);
        const bool includeArchived = call.params.value("p_include_archived", false);
        const QString depotId = textParam(call, "p_depot_id");
        Json incidents = Json::array();
        for (const Json &row : companyRows(*call.backend, kIncidents, companyId)) {
            if (!visibleTo(call, row, office))
                continue;
            // Archiving is read from archived_at, not from the status, so asking for the status
            // "archived" gives nothing unless p_include_archived is set too.
            if (!includeArchived && !row.value("archived_at", Json()).is_null())
                continue;
            // A row must pass every filter given. The depot test comes last because it may search
            // the shifts and the profiles, and this way it runs only for rows that passed the
            // others.
            if (!incidentMatches(row, call.params, "reported_by", "p_driver_id")
                || !incidentMatches(row, call.params, "vehicle_id", "p_vehicle_id")
                || !incidentMatches(row, call.params, "status", "p_status")
                || !incidentMatches(row, call.params, "incident_type_id", "p_incident_type_id")
                || !inWindow(row, call.params.value("p_from", Json()),
                             call.params.value("p_to", Json()))
                || (!depotId.isEmpty() && incidentDepot(*call.backend, companyId, row) != depotId))
                continue;
            incidents.push_back(row);
        }
        return incidents;
    });
    // A draft without an id is a new report of the caller; with one, the caller's own draft.
    backend.registerRpc(QStringLiteral("upsert_incident"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        if (!call.params.value("p_incident_type_id", Json()).is_string())
            throw platform::RestError(QStringLiteral("An incident type is required."),
                                      QStringLiteral("23502"));
        const QString typeId = textParam(call, "p_incident_type_id");
        // This lookup does not create the built-in types. They must already be there, for instance
        // from an earlier list_incident_types, or the id is refused as not found.
        const QList<Json> types = companyRows(*call.backend, kTypes, companyId);
        if (std::none_of(types.cbegin(), types.cend(), [&](const Json &type) {
                return platform::json::stringAt(type, "id") == typeId;
            }))
            throw platform::RestError(QStringLiteral("Incident type not found."),
                                      QStringLiteral("P0002"));
        // A report is written as a draft and sent by submit_incident; it keeps no position or
        // speed, and its office notes are the office's to write.
        const QString status = textParam(call, "p_status");
        // A missing or null status passes as a draft. Any other, such as "submitted", is refused,
        // which keeps submit_incident as the step that sends a report.
        if (!call.params.value("p_status", Json()).is_null() && status != QLatin1String("draft"))
            throw platform::RestError(
                QStringLiteral("An incident is saved as a draft; submit it to send it."),
                QStringLiteral("22023"));
        for (const char *unkept : {"p_latitude", "p_longitude", "p_location_accuracy",
                                   "p_location_captured_at", "p_speed_kmh"}) {
            if (!call.params.value(unkept, Json()).is_null())
                throw platform::RestError(
                    QStringLiteral("An incident report keeps no position or speed."),
                    QStringLiteral("22023"));
        }
        if (!call.params.value("p_office_notes", Json()).is_null())
            throw platform::RestError(QStringLiteral("Office notes are written by the office."),
                                      QStringLiteral("22023"));
        // The vehicle is asked for without an owner column, since it belongs to the workplace; the
        // shift is asked for with driver_id, and has its own message for one that is someone
        // else's.
        workplace::requireCallerRecord(call, companyId, QStringLiteral("vehicles"), "p_vehicle_id",
                                       nullptr, QStringLiteral("Vehicle not found."));
        workplace::requireCallerRecord(call, companyId, QStringLiteral("shifts"), "p_shift_id",
                                       "driver_id", QStringLiteral("Shift not found."),
                                       QStringLiteral("This shift is not yours."));
        static const char *const fields[][2] = {
            {"incident_type_id", "p_incident_type_id"},
            {"occurred_at", "p_occurred_at"},
            {"vehicle_id", "p_vehicle_id"},
            {"shift_id", "p_shift_id"},
            {"location_description", "p_location_description"},
            {"description", "p_description"},
            {"weather", "p_weather"},
            {"road_conditions", "p_road_conditions"},
            {"emergency_services_attended", "p_emergency_services_attended"},
            {"passengers_involved", "p_passengers_involved"},
            {"injuries_description", "p_injuries_description"},
            {"immediate_actions", "p_immediate_actions"},
        };
        // Writes all the listed columns, with null for a parameter not sent, so saving replaces
        // the draft and does not merge into it. If the first save sent weather and the second
        // sends only the type and description, weather becomes null. The app must send the full
        // form each time.
        const auto fill = [&](Json &row) {
            for (const auto &field : fields)
                row[field[0]] = call.params.value(field[1], Json());
        };
        const QString id = textParam(call, "p_id");
        if (id.isEmpty()) {
            // The reporter and the status are set only here and are not in the field list, so a
            // later save cannot hand the draft to someone else or change its state.
            Json row{{"company_id", companyId},
                     {"reported_by", call.caller.userId},
                     {"status", "draft"}};
            fill(row);
            return call.backend->insertRows(kIncidents, row).front();
        }
        const Json existing = incidentOf(call, companyId, "p_id");
        // Finding the incident is not enough: incidentOf also gives the office other people's
        // reports, so ownership is checked apart. The draft test stops a report from being
        // rewritten once it has been sent.
        if (platform::json::stringAt(existing, "reported_by") != call.caller.userId
            || platform::json::stringAt(existing, "status") != QLatin1String("draft"))
            throw platform::RestError(QStringLiteral("Only your own draft can be changed."),
                                      QStringLiteral("42501"));
        return changeIncident(call, companyId, id, fill);
    });
    backend.registerRpc(QStringLiteral("submit_incident"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "driver");
        const Json existing = incidentOf(call, companyId, "p_incident_id");
        // Needed even though the call asks for a driver: someone who is also in this workplace's
        // office can see reports that are not their own.
        if (platform::json::stringAt(existing, "reported_by") != call.caller.userId)
            throw platform::RestError(QStringLiteral("Only your own report can be submitted."),
                                      QStringLiteral("42501"));
        return changeIncident(call, companyId, platform::json::stringAt(existing, "id"),
                              [](Json &row) { row["status"] = "submitted"; });
    });
    backend.registerRpc(QStringLiteral("update_incident_status"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const Json status = call.params.value("p_status", Json());
        const QString now = nowText(*call.backend);
        // Taken before the change, because the history entry needs the old status and the changed
        // row no longer has it.
        const Json before = incidentOf(call, companyId, "p_incident_id");
        const Json notes = call.params.value("p_notes", Json());
        const Json changed = changeIncident(call, companyId, platform::json::stringAt(before, "id"),
                                            [&](Json &row) {
                                                // Only the stamp of the new status is set, and
                                                // earlier ones stay: an incident resolved and then
                                                // closed keeps resolved_at beside closed_at. Notes
                                                // that are not text leave the existing office notes
                                                // as they were.
                                                row["status"] = status;
                                                if (status == "resolved")
                                                    row["resolved_at"] = now;
                                                if (status == "closed")
                                                    row["closed_at"] = now;
                                                if (notes.is_string())
                                                    row["office_notes"] = notes;
                                            });
        recordIncidentEvent(call, changed, "status_changed", before.value("status", Json()), status,
                            notes.is_string() ? notes : Json());
        return changed;
    });
    backend.registerRpc(QStringLiteral("archive_incident"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString now = nowText(*call.backend);
        const Json before = incidentOf(call, companyId, "p_incident_id");
        const Json changed = changeIncident(call, companyId, platform::json::stringAt(before, "id"),
                                            [&](Json &row) {
                                                // Both fields are needed: archived_at hides the
                                                // incident from the default list, while the status
                                                // takes it out of the dashboard's status counts.
                                                row["status"] = "archived";
                                                row["archived_at"] = now;
                                            });
        recordIncidentEvent(call, changed, "archived", before.value("status", Json()), "archived",
                            Json());
        return changed;
    });
    backend.registerRpc(QStringLiteral("add_incident_note"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const Json incident = incidentOf(call, companyId, "p_incident_id");
        // The workplace and the author come from the call's caller, not from parameters, so a note
        // cannot be signed as someone else. Without the flag it counts as an investigation note.
        Json note{{"company_id", companyId},
                  {"incident_id", incident["id"]},
                  {"author_id", call.caller.userId},
                  {"body", call.params.value("p_body", Json())},
                  {"is_investigation_note", call.params.value("p_is_investigation_note", true)}};
        const Json added = call.backend->insertRows(kNotes, note).front();
        // The history entry repeats the stored note's body, so the text is kept in two tables; a
        // change to one does not reach the other.
        recordIncidentEvent(call, incident, "note_added", Json(), Json(), added["body"]);
        return added;
    });
    backend.registerRpc(QStringLiteral("list_incident_notes"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // The incident is looked up before its notes, so a caller who may not see it gets "not
        // found" and not an empty list.
        const QString incidentId
            = platform::json::stringAt(incidentOf(call, companyId, "p_incident_id"), "id");
        Json notes = Json::array();
        for (const Json &row : companyRows(*call.backend, kNotes, companyId)) {
            if (platform::json::stringAt(row, "incident_id") == incidentId)
                notes.push_back(row);
        }
        return notes;
    });
    // Each in stored order, for whoever may see the incident itself.
    static const char *const incidentLists[][2] = {
        {"list_incident_history", "incident_history"},
        {"list_incident_third_parties", "incident_third_parties"},
        {"list_incident_witnesses", "incident_witnesses"},
        {"list_incident_attachments", "incident_attachments"},
    };
    for (const auto &list : incidentLists) {
        const QString table = QString::fromLatin1(list[1]);
        // The table name is captured by value, because the loop's variable is gone by the time the
        // handler runs.
        backend.registerRpc(QString::fromLatin1(list[0]), [table](const RpcCall &call) {
            const QString companyId = callerCompanyId(call);
            const QString incidentId
                = platform::json::stringAt(incidentOf(call, companyId, "p_incident_id"), "id");
            Json rows = Json::array();
            for (const Json &row : companyRows(*call.backend, table, companyId)) {
                if (platform::json::stringAt(row, "incident_id") == incidentId)
                    rows.push_back(row);
            }
            return rows;
        });
    }
    backend.registerRpc(QStringLiteral("get_incident_dashboard_summary"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        // The first seven characters are the year and month, as in "2024-05" from
        // "2024-05-17T09:00:00Z". They are compared as text below, so an incident counts in the
        // month its own time is written in, with no time zone conversion.
        const QString month = nowText(*call.backend).left(7);
        // Some of these keys are also status names and are matched by name further down, so
        // renaming one here stops that status from being counted. Starting at zero keeps the keys
        // in the answer when there are no incidents.
        Json counts{{"open", 0},
                    {"under_investigation", 0},
                    {"awaiting_information", 0},
                    {"resolved", 0},
                    {"closed", 0},
                    {"this_month", 0},
                    {"near_miss_count", 0},
                    {"injury_count", 0}};
        // Incidents hold only the type's id, so the ids behind the near_miss key are gathered
        // first.
        QStringList nearMissTypes;
        for (const Json &type : companyRows(*call.backend, kTypes, companyId)) {
            if (platform::json::stringAt(type, "type_key") == QLatin1String("near_miss"))
                nearMissTypes.append(platform::json::stringAt(type, "id"));
        }
        for (const Json &row : companyRows(*call.backend, kIncidents, companyId)) {
            // The period asked, all time without one.
            if (!inWindow(row, call.params.value("p_from", Json()),
                          call.params.value("p_to", Json())))
                continue;
            if (nearMissTypes.contains(platform::json::stringAt(row, "incident_type_id")))
                counts["near_miss_count"] = counts["near_miss_count"].get<int>() + 1;
            const QString status = platform::json::stringAt(row, "status");
            // Two statuses share "open" and "investigation" goes under another name; any other
            // counts only if it is itself a key. So "resolved" raises resolved, while "draft" and
            // "archived" raise no status count. The other counts do not depend on status: a
            // submitted near miss adds to both open and near_miss_count.
            if (status == QLatin1String("submitted") || status == QLatin1String("under_review"))
                counts["open"] = counts["open"].get<int>() + 1;
            else if (status == QLatin1String("investigation"))
                counts["under_investigation"] = counts["under_investigation"].get<int>() + 1;
            else if (counts.contains(status.toStdString()))
                counts[status.toStdString()] = counts[status.toStdString()].get<int>() + 1;
            // This applies within the period asked, so a window that ended before the current
            // month gives 0 here for dated incidents.
            if (platform::json::stringAt(row, "occurred_at").startsWith(month))
                counts["this_month"] = counts["this_month"].get<int>() + 1;
            // A save stores null when no injuries were sent, and that null is what keeps a report
            // out of this count.
            if (!row.value("injuries_description", Json()).is_null())
                counts["injury_count"] = counts["injury_count"].get<int>() + 1;
        }
        return counts;
    });
}

} // namespace localbackend::functions
