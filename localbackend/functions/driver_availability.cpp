/*
 * Carries drivers' absence requests from draft to office decision, with their types, settings,
 * attachments, history and holiday allowance. Submitting moves a draft to submitted; the office
 * then approves it, rejects it or returns it to draft, and the driver may cancel before a
 * decision. Status moves save the request row first and add a history row after it. A row trigger
 * on the request table adjusts the allowance, so the handlers do not. Lists, calendar and
 * dashboard share matchingRequests, which works out rota conflicts from the shifts as it reads.
 */
#include "localbackend/functions/driver_availability.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using workplace::activeMembership;
using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::flagParam;
using workplace::instantParam;
using workplace::nowText;
using workplace::refuse;
using workplace::textParam;
using workplace::updateCompanyRow;

const QString kRequests = QStringLiteral("driver_availability_requests");

// Text that does not parse gives a default DateTime instead of a failure, so such a row still
// takes part in sorting and comparing. holidayTakeOf parses for itself because it has to notice a
// missing time.
platform::DateTime availabilityRowInstant(const Json &row, const char *column)
{
    return platform::DateTime::parseIso8601(platform::json::stringAt(row, column))
        .value_or(platform::DateTime());
}

// Only a stored true counts. An absent column, a null and a value of another type all read as
// false.
bool flagOf(const Json &row, const char *column)
{
    const Json &value = row.value(column, Json());
    return value.is_boolean() && value.get<bool>();
}

// Read into a hash once, so a list can look up a name per row without scanning the table again.
// Rows of all workplaces are included, so the ids looked up should come from rows already limited
// to the company. An unknown id gives an empty name.
QHash<QString, QString> namesById(const LocalBackend &backend, const QString &table,
                                  const char *nameColumn)
{
    QHash<QString, QString> names;
    for (const Json &row : backend.rows(table))
        names.insert(platform::json::stringAt(row, "id"),
                     platform::json::stringAt(row, nameColumn));
    return names;
}

// A request carries no depot of its own in these queries; filtering by depot and naming it in the
// calendar both go through the driver's home depot.
QHash<QString, QString> homeDepots(const LocalBackend &backend, const QString &companyId)
{
    QHash<QString, QString> depots;
    for (const Json &member :
         companyRows(backend, QStringLiteral("company_user_profiles"), companyId))
        depots.insert(platform::json::stringAt(member, "user_id"),
                      platform::json::stringAt(member, "home_depot_id"));
    return depots;
}

// The driver's rota shifts that the request's period overlaps, cancelled ones left out.
QList<Json> conflictingAvailabilityShifts(const LocalBackend &backend, const QString &companyId,
                                          const Json &request)
{
    const QString driverId = platform::json::stringAt(request, "driver_id");
    const platform::DateTime start = availabilityRowInstant(request, "start_at");
    const platform::DateTime end = availabilityRowInstant(request, "end_at");
    QList<Json> shifts;
    for (const Json &shift : companyRows(backend, QStringLiteral("shifts"), companyId)) {
        // Either sign of a cancellation is enough: the status, or a cancelled_at time.
        if (platform::json::stringAt(shift, "driver_id") != driverId
            || platform::json::stringAt(shift, "status") == QLatin1String("cancelled")
            || !shift.value("cancelled_at", Json()).is_null())
            continue;
        // Both comparisons are strict, so periods that merely touch do not clash. A request from
        // 08:00 to 12:00 clashes with a shift from 11:00 to 15:00, but not with one that starts at
        // 12:00.
        if (availabilityRowInstant(shift, "scheduled_start").isBefore(end)
            && start.isBefore(availabilityRowInstant(shift, "scheduled_end")))
            shifts.append(shift);
    }
    // Earliest shift first; shifts with the same start keep their table order.
    std::stable_sort(shifts.begin(), shifts.end(), [](const Json &a, const Json &b) {
        return availabilityRowInstant(a, "scheduled_start")
            < availabilityRowInstant(b, "scheduled_start");
    });
    return shifts;
}

// A request conflicts with the rota while it can still take the driver off it (waiting for a
// decision or approved) and it was marked so or the rota has the driver on a shift in it: the
// dashboard's count and the list it opens read this one rule.
bool availabilityRequestHasConflict(const LocalBackend &backend, const QString &companyId,
                                    const Json &row)
{
    const QString status = platform::json::stringAt(row, "status");
    if (status != QLatin1String("submitted") && status != QLatin1String("approved"))
        return false;
    // The stored flag is tested first, which saves the scan of the shifts for a row already
    // marked. A stored true holds even when no shift overlaps the request now.
    return flagOf(row, "has_conflict")
        || !conflictingAvailabilityShifts(backend, companyId, row).isEmpty();
}

// An empty text or an unset optional places no restriction. The optional flags therefore have
// three states: hasAttachment unset takes all requests, true those with a file, and false those
// without one. Default construction gives a filter that passes everything except archived
// requests.
struct RequestFilter
{
    QString driverId;
    QString depotId;
    QString typeId;
    QString status;
    std::optional<platform::DateTime> from;
    std::optional<platform::DateTime> to;
    std::optional<bool> hasConflict;
    std::optional<bool> returnToWorkOutstanding;
    std::optional<bool> hasAttachment;
    bool includeArchived = false;
};

// The company's requests that pass the filter, with the driver's and the type's names, latest
// start first.
Json matchingRequests(const LocalBackend &backend, const QString &companyId,
                      const RequestFilter &filter)
{
    const QHash<QString, QString> drivers
        = namesById(backend, QStringLiteral("profiles"), "display_name");
    const QHash<QString, QString> types
        = namesById(backend, QStringLiteral("availability_types"), "name");
    const QHash<QString, QString> depots = homeDepots(backend, companyId);
    QSet<QString> attached;
    // The attachment table is read only when the filter asks about files; otherwise the set stays
    // empty and is not consulted.
    if (filter.hasAttachment) {
        for (const Json &attachment :
             companyRows(backend, QStringLiteral("driver_availability_attachments"), companyId))
            attached.insert(platform::json::stringAt(attachment, "request_id"));
    }
    QList<Json> requests;
    // Taken by value because the answer's extra columns are written into it further down.
    for (Json row : companyRows(backend, kRequests, companyId)) {
        const QString owner = platform::json::stringAt(row, "driver_id");
        // Either mark makes a request archived. Asking for the status archived therefore finds
        // nothing unless includeArchived is set as well, since this test comes before the status
        // filter.
        const bool archived = !row.value("archived_at", Json()).is_null()
            || platform::json::stringAt(row, "status") == QLatin1String("archived");
        if (archived && !filter.includeArchived)
            continue;
        // Empty filter texts are skipped. A driver with no member profile in this company has an
        // empty depot here and so drops out of any depot filter.
        if ((!filter.driverId.isEmpty() && owner != filter.driverId)
            || (!filter.depotId.isEmpty() && depots.value(owner) != filter.depotId)
            || (!filter.typeId.isEmpty()
                && platform::json::stringAt(row, "availability_type_id") != filter.typeId)
            || (!filter.status.isEmpty()
                && platform::json::stringAt(row, "status") != filter.status))
            continue;
        // Overlapping the window: starting before its end, ending at or after its start.
        if ((filter.to && !(availabilityRowInstant(row, "start_at") < *filter.to))
            || (filter.from && availabilityRowInstant(row, "end_at") < *filter.from))
            continue;
        // Worked out even when the filter does not ask, because the answer carries it. It stands
        // after the simpler tests since it may scan the company's shifts for each remaining row.
        const bool conflict = availabilityRequestHasConflict(backend, companyId, row);
        if (filter.hasConflict && conflict != *filter.hasConflict)
            continue;
        // Looks at the two flags alone, whatever the request's status; the dashboard's count adds
        // its own test of the status.
        const bool outstanding
            = flagOf(row, "return_to_work_required") && !flagOf(row, "return_to_work_completed");
        if (filter.returnToWorkOutstanding && outstanding != *filter.returnToWorkOutstanding)
            continue;
        if (filter.hasAttachment
            && attached.contains(platform::json::stringAt(row, "id")) != *filter.hasAttachment)
            continue;
        // Replaces the stored flag in the answer, so readers see the rota as it is now and not as
        // it was when the request was saved.
        row["has_conflict"] = conflict;
        row["driver_name"] = drivers.value(owner);
        row["availability_type_name"]
            = types.value(platform::json::stringAt(row, "availability_type_id"));
        requests.append(row);
    }
    // The operands are swapped to sort the latest start first; requests with the same start keep
    // their table order.
    std::stable_sort(requests.begin(), requests.end(), [](const Json &a, const Json &b) {
        return availabilityRowInstant(b, "start_at") < availabilityRowInstant(a, "start_at");
    });
    Json list = Json::array();
    for (const Json &row : requests)
        list.push_back(row);
    return list;
}

// Sorts by display_order, then by name where the order is equal; a type without an order counts as
// 0. With A at 1, B at 1 and C at 0, the list reads C, A, B.
Json sortedTypes(QList<Json> types)
{
    std::stable_sort(types.begin(), types.end(), [](const Json &a, const Json &b) {
        const int orderA = a.value("display_order", 0);
        const int orderB = b.value("display_order", 0);
        if (orderA != orderB)
            return orderA < orderB;
        return platform::json::stringAt(a, "name") < platform::json::stringAt(b, "name");
    });
    Json list = Json::array();
    for (const Json &row : types)
        list.push_back(row);
    return list;
}

Json settingsRow(const LocalBackend &backend, const QString &companyId)
{
    const QList<Json> rows
        = companyRows(backend, QStringLiteral("driver_availability_settings"), companyId);
    // A saved row is answered as it stands, without filling gaps from the defaults below. Readers
    // therefore still give their own fallback for a field, and those fallbacks should agree with
    // these defaults, such as 28 for maximum_request_days.
    if (!rows.isEmpty())
        return rows.front();
    // The defaults a company has before the office saves its own.
    return Json{{"company_id", companyId},
                {"minimum_notice_days", 7},
                {"maximum_request_days", 28},
                {"allow_overlapping_requests", false},
                {"allow_driver_cancel_approved", true},
                {"require_reason", true},
                {"holiday_year_start_month", 1},
                {"holiday_year_start_day", 1},
                {"annual_holiday_allowance_days", nullptr},
                {"conflict_behaviour", "warning_only"}};
}

// Anything that is not a number, null included, counts as 0, so allowance sums work on rows with
// blank columns.
double numberOf(const Json &row, const char *column)
{
    const Json &value = row.value(column, Json());
    return value.is_number() ? value.get<double>() : 0.0;
}

// The caller's own request with the id; another driver's request is as good as missing.
Json ownRequest(const RpcCall &call, const QString &companyId, const QString &id)
{
    for (const Json &row : companyRows(*call.backend, kRequests, companyId)) {
        if (platform::json::stringAt(row, "id") == id
            && platform::json::stringAt(row, "driver_id") == call.caller.userId)
            return row;
    }
    // Reached for an unknown id and for another driver's request alike, so the answer does not
    // reveal that the request exists.
    refuse(QStringLiteral("Availability request not found."), "P0002");
}

// Adds the name to the answer's copy of the row. It reads the type table on each call, which suits
// single rows; matchingRequests builds its lookup once for the whole list instead.
Json withTypeName(const LocalBackend &backend, Json row)
{
    row["availability_type_name"]
        = namesById(backend, QStringLiteral("availability_types"), "name")
              .value(platform::json::stringAt(row, "availability_type_id"));
    return row;
}

// Serves mainly as a check: upsertOwnRequest calls it for its refusal and ignores the row. An
// inactive type is refused just like an unknown one, and a type without an active field counts as
// active.
Json activeType(const LocalBackend &backend, const QString &companyId, const QString &typeId)
{
    for (const Json &row : companyRows(backend, QStringLiteral("availability_types"), companyId)) {
        if (platform::json::stringAt(row, "id") == typeId && row.value("active", true))
            return row;
    }
    refuse(QStringLiteral("Choose an availability type."), "22023");
}

const QString kAvailabilityHistory = QStringLiteral("driver_availability_history");

// Called after the request row is saved, so the caller must have kept the earlier status from
// before the write. Empty notes are stored as null, and the time comes from the backend's clock.
void recordAvailabilityHistory(LocalBackend &backend, const QString &companyId,
                               const QString &requestId, const char *eventType,
                               const QString &previousStatus, const QString &newStatus,
                               const QString &actorId, const QString &notes = {})
{
    backend.insertRows(kAvailabilityHistory,
                       Json{{"company_id", companyId},
                            {"request_id", requestId},
                            {"event_type", eventType},
                            {"previous_status", previousStatus},
                            {"new_status", newStatus},
                            {"actor_id", actorId},
                            {"notes", notes.isEmpty() ? Json() : Json(notes)},
                            {"source", "app"},
                            {"occurred_at", nowText(backend)}});
}

// Checks everything first, then lets p_id choose between two paths. Without an id it inserts a
// draft for the caller and records draft_created in the history. With an id it changes the
// caller's own draft in place and adds no history entry.
Json upsertOwnRequest(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "driver");
    // A driver writes their own request, as a draft: its status moves by submitting it, its office
    // notes are the office's, and an absence without an end is not kept.
    const QString driverId = textParam(call, "p_driver_id");
    // An empty driver id stands for the caller; naming anyone else is refused, since the row is
    // stored under the caller's id in any case.
    if (!driverId.isEmpty() && driverId != call.caller.userId)
        refuse(QStringLiteral("A request is made by the driver it is for."), "42501");
    if (!platform::json::valueAt(call.params, "p_status").is_null()
        && textParam(call, "p_status") != QLatin1String("draft"))
        refuse(QStringLiteral("A request is saved as a draft; submit it to send it."), "22023");
    if (!platform::json::valueAt(call.params, "p_office_notes").is_null())
        refuse(QStringLiteral("Office notes are written by the office."), "22023");
    if (flagParam(call, "p_open_ended").value_or(false))
        refuse(QStringLiteral("A request needs its end; an open-ended absence is not kept."),
               "22023");
    // Kept as optionals so that a flag not sent differs from a flag sent as false. On an existing
    // draft a flag not sent leaves the stored value alone; on a new one it becomes false.
    const std::optional<bool> returnRequired = flagParam(call, "p_return_to_work_required");
    const std::optional<bool> returnCompleted = flagParam(call, "p_return_to_work_completed");
    const auto start = instantParam(call, "p_start_at");
    const auto end = instantParam(call, "p_end_at");
    if (!start || !end)
        refuse(QStringLiteral("Start and end are required."), "22023");
    // Equal times are refused too, so a request covers some time.
    if (!(*start < *end))
        refuse(QStringLiteral("End must be after start."), "22023");
    const QString typeId = textParam(call, "p_availability_type_id");
    // Called for its refusal only; it runs before anything is written.
    activeType(*call.backend, companyId, typeId);
    const Json settings = settingsRow(*call.backend, companyId);
    // Trimmed before the test, so a reason made of spaces counts as none.
    const QString reason = textParam(call, "p_driver_reason").trimmed();
    if (reason.isEmpty() && settings.value("require_reason", true))
        refuse(QStringLiteral("A reason is required for availability requests."), "22023");
    // Counts calendar dates in UTC with both ends included, not hours. 22:00 on 1 March to 02:00
    // on 2 March is 2 days, and 1 to 28 March is 28 days, the longest the default setting lets
    // through.
    const qint64 days = start->toUtc().date().daysTo(end->toUtc().date()) + 1;
    if (days > settings.value("maximum_request_days", 28))
        refuse(QStringLiteral("This request exceeds maximum request length of %1 days.")
                   .arg(settings.value("maximum_request_days", 28)),
               "22023");
    // These are the fields a driver may set on both paths. Times are stored as UTC text whatever
    // offset the call used.
    Json fields{{"availability_type_id", typeId},
                {"start_at", start->toUtcIsoString()},
                {"end_at", end->toUtcIsoString()},
                {"all_day", flagParam(call, "p_all_day").value_or(true)},
                {"driver_reason", reason}};
    if (returnRequired)
        fields["return_to_work_required"] = *returnRequired;
    if (returnCompleted)
        fields["return_to_work_completed"] = *returnCompleted;
    const QString id = textParam(call, "p_id");
    if (id.isEmpty()) {
        // A new row gets both flags explicitly, false when the call did not send them.
        fields["return_to_work_required"] = returnRequired.value_or(false);
        fields["return_to_work_completed"] = returnCompleted.value_or(false);
        fields["company_id"] = companyId;
        fields["driver_id"] = call.caller.userId;
        fields["requested_by"] = call.caller.userId;
        fields["status"] = "draft";
        const Json created = call.backend->insertRows(kRequests, fields).front();
        recordAvailabilityHistory(*call.backend, companyId, platform::json::stringAt(created, "id"),
                                  "draft_created", QString(), QStringLiteral("draft"),
                                  call.caller.userId);
        return withTypeName(*call.backend, created);
    }
    // ownRequest throws for a missing or foreign id, and a request already sent or decided stops
    // here. That keeps the dates and type the office is looking at from changing under it.
    if (platform::json::stringAt(ownRequest(call, companyId, id), "status")
        != QLatin1String("draft"))
        refuse(QStringLiteral("Only a draft can be changed."), "22023");
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, kRequests, companyId, id, [&](Json &row) {
              // Overwrites just the collected fields; the company, the driver, the requester and
              // the draft status stay as stored.
              for (auto field = fields.begin(); field != fields.end(); ++field)
                  row[field.key()] = field.value();
          });
    return withTypeName(*call.backend, *saved);
}

// Moves the caller's own request on when its status is one of those given.
Json moveOwnRequest(const RpcCall &call, const QStringList &from, const char *to,
                    const char *stampColumn, const QString &refusal)
{
    const QString companyId = callerCompanyId(call, "driver");
    const QString id = textParam(call, "p_request_id");
    // Holds the row as it was before the write, because the history entry below still needs the
    // earlier status.
    const Json row = ownRequest(call, companyId, id);
    if (!from.contains(platform::json::stringAt(row, "status")))
        refuse(refusal, "22023");
    const QString now = nowText(*call.backend);
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, kRequests, companyId, id, [&](Json &stored) {
              // The stamp column belongs to the move: submitting fills requested_at and cancelling
              // fills cancelled_at.
              stored["status"] = to;
              stored[stampColumn] = now;
          });
    // The new status doubles as the event type. Submitting a draft records the event submitted,
    // going from draft to submitted.
    recordAvailabilityHistory(*call.backend, companyId, id, to,
                              platform::json::stringAt(row, "status"), QString::fromLatin1(to),
                              call.caller.userId);
    return withTypeName(*call.backend, *saved);
}

// Any request of the company with the id, for the office; a driver reaches only their own.
Json visibleAvailabilityRequest(const RpcCall &call, const QString &companyId, const QString &id)
{
    // Looked up once before the loop, since the answer is the same for all rows of the company.
    const bool office
        = activeMembership(*call.backend, call.caller.userId, companyId, "office").has_value();
    for (const Json &row : companyRows(*call.backend, kRequests, companyId)) {
        if (platform::json::stringAt(row, "id") == id
            && (office || platform::json::stringAt(row, "driver_id") == call.caller.userId))
            return row;
    }
    // A driver asking for someone else's request gets the same refusal as for an unknown id.
    refuse(QStringLiteral("Availability request not found."), "P0002");
}

// The request as the office reads it: with the driver's and the type's names and whether the
// rota clashes with it.
Json describedAvailabilityRequest(const LocalBackend &backend, const QString &companyId, Json row)
{
    row["driver_name"] = namesById(backend, QStringLiteral("profiles"), "display_name")
                             .value(platform::json::stringAt(row, "driver_id"));
    // Changes the answer only. The rule reads the stored flag from this same row before the result
    // replaces it.
    row["has_conflict"] = availabilityRequestHasConflict(backend, companyId, row);
    // The row is moved into withTypeName, so this has to be the last use of it.
    return withTypeName(backend, std::move(row));
}

// Builds the conflicts on demand instead of reading stored ones. Each entry therefore borrows the
// shift's id as its own, and detected_at is the time of this call, shared by all entries.
Json availabilityConflictRows(const LocalBackend &backend, const QString &companyId,
                              const Json &request)
{
    const QHash<QString, QString> depotNames = namesById(backend, QStringLiteral("depots"), "name");
    const QString detectedAt = nowText(backend);
    Json conflicts = Json::array();
    // The request's status is not looked at here, unlike in availabilityRequestHasConflict, so a
    // draft or a rejected request lists its overlapping shifts as well.
    for (const Json &shift : conflictingAvailabilityShifts(backend, companyId, request)) {
        // The name saved with the shift comes before the depot's current name; if neither is
        // there, the entry carries null.
        QString depot = platform::json::stringAt(shift, "depot_name_snapshot");
        if (depot.isEmpty())
            depot = depotNames.value(platform::json::stringAt(shift, "depot_id"));
        conflicts.push_back(Json{{"id", shift.value("id", Json())},
                                 {"company_id", companyId},
                                 {"request_id", request.value("id", Json())},
                                 {"shift_id", shift.value("id", Json())},
                                 {"shift_start", shift.value("scheduled_start", Json())},
                                 {"shift_end", shift.value("scheduled_end", Json())},
                                 {"depot_name", depot.isEmpty() ? Json() : Json(depot)},
                                 {"shift_status", shift.value("status", Json())},
                                 {"detected_at", detectedAt}});
    }
    return conflicts;
}

// Moves a submitted request on by an office decision, with its history entry.
Json decideAvailabilityRequest(const RpcCall &call, const char *newStatus, const char *eventType,
                               const std::function<void(Json &)> &change)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString id = textParam(call, "p_request_id");
    // callerCompanyId has already settled the office role for this company, so any of its requests
    // can be reached here.
    const Json row = visibleAvailabilityRequest(call, companyId, id);
    const QString previous = platform::json::stringAt(row, "status");
    // A decision can be taken once per submission: after it the status is no longer submitted, and
    // a second attempt is refused until the driver submits again.
    if (previous != QLatin1String("submitted"))
        refuse(QStringLiteral("Only a pending request can be decided."), "22023");
    const QString now = nowText(*call.backend);
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, kRequests, companyId, id, [&](Json &stored) {
              // The columns common to all decisions are set first and the caller's change runs
              // last, so it can add to them or override them. All of it is written in one update.
              stored["status"] = newStatus;
              stored["reviewed_by"] = call.caller.userId;
              stored["reviewed_at"] = now;
              stored["updated_at"] = now;
              change(stored);
          });
    // The office's response becomes the note of the history entry. An approval without a response
    // leaves the note null.
    recordAvailabilityHistory(*call.backend, companyId, id, eventType, previous,
                              QString::fromLatin1(newStatus), call.caller.userId,
                              textParam(call, "p_office_response").trimmed());
    return describedAvailabilityRequest(*call.backend, companyId, *saved);
}

// Settles the rota question before decideAvailabilityRequest writes anything. Under warning_only a
// conflict does not stop the approval, under block_approval it does, and under allow_with_override
// it needs a reason. The overlap is taken from the shifts themselves; the stored has_conflict flag
// plays no part in it.
Json approveAvailabilityRequest(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const Json row = visibleAvailabilityRequest(call, companyId, textParam(call, "p_request_id"));
    const bool conflicts = !conflictingAvailabilityShifts(*call.backend, companyId, row).isEmpty();
    const QString reason = textParam(call, "p_conflict_override_reason").trimmed();
    const QString behaviour
        = platform::json::stringAt(settingsRow(*call.backend, companyId), "conflict_behaviour");
    if (conflicts && behaviour == QLatin1String("block_approval"))
        refuse(QStringLiteral("This request conflicts with rota shifts and cannot be approved."),
               "22023");
    if (conflicts && behaviour == QLatin1String("allow_with_override") && reason.isEmpty())
        refuse(QStringLiteral("Explain why this request is approved despite rota conflicts."),
               "22023");
    const QString now = nowText(*call.backend);
    // Throws unless the request is still submitted, so the code after it runs only for a completed
    // approval.
    Json approved = decideAvailabilityRequest(call, "approved", "approved", [&](Json &stored) {
        stored["approved_at"] = now;
        const QString response = textParam(call, "p_office_response").trimmed();
        // An approval without a response leaves an earlier office_response in place, such as the
        // question asked when the request was sent back for information.
        if (!response.isEmpty())
            stored["office_response"] = response;
        if (!reason.isEmpty())
            stored["conflict_override_reason"] = reason;
    });
    // Comes in addition to the approved entry. The status is the same on both sides because it
    // records a reason, not a move. A reason given when no shift overlaps is kept on the request
    // but gets no entry here.
    if (conflicts && !reason.isEmpty())
        recordAvailabilityHistory(
            *call.backend, companyId, platform::json::stringAt(approved, "id"), "conflict_override",
            QStringLiteral("approved"), QStringLiteral("approved"), call.caller.userId, reason);
    return approved;
}

// A decision that must tell the driver why.
Json respondToAvailabilityRequest(const RpcCall &call, const char *newStatus, const char *eventType)
{
    const QString response = textParam(call, "p_office_response").trimmed();
    // Tested before the request is looked up, so an empty response is refused whatever state the
    // request is in.
    if (response.isEmpty())
        refuse(QStringLiteral("A response to the driver is required."), "22023");
    const QString now = nowText(*call.backend);
    return decideAvailabilityRequest(call, newStatus, eventType, [&](Json &stored) {
        stored["office_response"] = response;
        // Sending a request back to draft passes through here too, and only a rejection gets
        // rejected_at.
        if (QLatin1String(newStatus) == QLatin1String("rejected"))
            stored["rejected_at"] = now;
    });
}

// A null or absent parameter means the fallback, which for settings is the value already in force.
// Otherwise the result is a whole number from 0 up to the largest int.
int availabilityWholeParam(const RpcCall &call, const char *name, int fallback)
{
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return fallback;
    // The range is tested as a 64-bit value before the narrowing to int below. In the message,
    // mid(2) drops the parameter's prefix, so p_minimum_notice_days is reported as
    // minimum_notice_days.
    if (!value.is_number_integer() || value.get<qint64>() < 0
        || value.get<qint64>() > std::numeric_limits<int>::max())
        refuse(QStringLiteral("%1 must be a whole number of 0 or more.")
                   .arg(QString::fromLatin1(name).mid(2)),
               "22023");
    return value.get<int>();
}

// Saves settings from a partial call: most parameters left out keep their current value, or the
// default when the company has no row yet. The holiday allowance differs: leaving it out stores
// null, so a caller who wants to keep it sends it again.
Json upsertAvailabilitySettings(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const Json current = settingsRow(*call.backend, companyId);
    const Json &allowance = call.params.value("p_annual_holiday_allowance_days", Json());
    if (!allowance.is_null() && (!allowance.is_number() || allowance.get<double>() < 0))
        refuse(QStringLiteral("The annual holiday allowance must be 0 or more."), "22023");
    QString behaviour = textParam(call, "p_conflict_behaviour");
    if (behaviour.isEmpty())
        behaviour = platform::json::stringAt(current, "conflict_behaviour");
    // Runs after the fallback, so the value being stored is checked whether it was sent or carried
    // over.
    if (behaviour != QLatin1String("warning_only") && behaviour != QLatin1String("block_approval")
        && behaviour != QLatin1String("allow_with_override"))
        refuse(QStringLiteral("Unknown conflict behaviour."), "22023");
    // Takes the flag from the call when it is there and from the current settings when it is not.
    const auto flag = [&](const char *param, const char *column) {
        return flagParam(call, param).value_or(current.value(column, false));
    };
    Json row{{"company_id", companyId},
             {"minimum_notice_days",
              availabilityWholeParam(call, "p_minimum_notice_days",
                                     current.value("minimum_notice_days", 7))},
             {"maximum_request_days",
              availabilityWholeParam(call, "p_maximum_request_days",
                                     current.value("maximum_request_days", 28))},
             {"allow_overlapping_requests",
              flag("p_allow_overlapping_requests", "allow_overlapping_requests")},
             {"allow_driver_cancel_approved",
              flag("p_allow_driver_cancel_approved", "allow_driver_cancel_approved")},
             {"require_reason", flag("p_require_reason", "require_reason")},
             {"holiday_year_start_month",
              availabilityWholeParam(call, "p_holiday_year_start_month",
                                     current.value("holiday_year_start_month", 1))},
             {"holiday_year_start_day",
              availabilityWholeParam(call, "p_holiday_year_start_day",
                                     current.value("holiday_year_start_day", 1))},
             {"annual_holiday_allowance_days", allowance},
             {"conflict_behaviour", behaviour},
             {"updated_at", nowText(*call.backend)}};
    const QString table = QStringLiteral("driver_availability_settings");
    // Replaces the company's row by assignment, not by merging, so the row built above has to list
    // every setting that should survive a save.
    const QList<Json> replaced = call.backend->updateRows(
        table,
        [&](const Json &stored) {
            return platform::json::stringAt(stored, "company_id") == companyId;
        },
        [&](Json &stored) { stored = row; });
    // Nothing matched, so this is the company's first save and the row is inserted.
    if (replaced.isEmpty())
        return call.backend->insertRows(table, row).front();
    return row;
}

// A lower-case key from the name, unique among the company's types.
QString freeAvailabilityTypeKey(const LocalBackend &backend, const QString &companyId,
                                const QString &name)
{
    QString base;
    // A run of other characters becomes one underscore, because a second is not added after the
    // first: "Jury Duty / Court" gives jury_duty_court.
    for (const QChar c : name.toLower()) {
        if (c.isLetterOrNumber())
            base.append(c);
        else if (!base.endsWith(QLatin1Char('_')))
            base.append(QLatin1Char('_'));
    }
    // Cuts what trailing punctuation left behind: "Leave (paid)" first gives leave_paid_ and then
    // leave_paid.
    while (base.endsWith(QLatin1Char('_')))
        base.chop(1);
    // A name with no letter or digit leaves nothing to build a key from.
    if (base.isEmpty())
        base = QStringLiteral("custom");
    QSet<QString> taken;
    // Inactive types are included, so a new type does not take over the key of one that is
    // switched off.
    for (const Json &row : companyRows(backend, QStringLiteral("availability_types"), companyId))
        taken.insert(platform::json::stringAt(row, "type_key"));
    QString key = base;
    // Numbering starts at 2 for the second holder of a key: leave, then leave_2, then leave_3.
    for (int n = 2; taken.contains(key); ++n)
        key = base + QLatin1Char('_') + QString::number(n);
    return key;
}

Json upsertAvailabilityTypeRow(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    const QString name = textParam(call, "p_name").trimmed();
    if (!platform::json::valueAt(call.params, "p_description").is_null())
        refuse(QStringLiteral("An availability type keeps no description."), "22023");
    // Applies to an edit of a built-in type as well, although its name is dropped before the
    // write.
    if (name.isEmpty())
        refuse(QStringLiteral("A type needs a name."), "22023");
    QString payCategory = textParam(call, "p_pay_category");
    // Any other text, an empty one included, is stored as not_applicable and not refused.
    if (payCategory != QLatin1String("paid") && payCategory != QLatin1String("unpaid"))
        payCategory = QStringLiteral("not_applicable");
    const Json &order = call.params.value("p_display_order", Json());
    // Values left out take these defaults on an edit too, not the stored ones, so an edit has to
    // send the whole type. Leaving out p_active on an inactive type, for example, switches it on
    // again.
    Json fields{{"name", name},
                {"pay_category", payCategory},
                {"requires_approval", flagParam(call, "p_requires_approval").value_or(true)},
                {"requires_attachment", flagParam(call, "p_requires_attachment").value_or(false)},
                {"counts_as_sickness", flagParam(call, "p_counts_as_sickness").value_or(false)},
                {"counts_against_holiday_allowance",
                 flagParam(call, "p_counts_against_holiday_allowance").value_or(false)},
                {"active", flagParam(call, "p_active").value_or(true)},
                {"display_order", order.is_number_integer() ? order : Json(0)},
                {"updated_at", nowText(*call.backend)}};
    const QString table = QStringLiteral("availability_types");
    const QString id = textParam(call, "p_id");
    if (id.isEmpty()) {
        // The key is set at creation and is not among the fields an edit writes, so renaming a
        // type later leaves its key as it was.
        fields["company_id"] = companyId;
        fields["type_key"] = freeAvailabilityTypeKey(*call.backend, companyId, name);
        fields["is_builtin"] = false;
        return call.backend->insertRows(table, fields).front();
    }
    const std::optional<Json> saved
        = updateCompanyRow(*call.backend, table, companyId, id, [&](Json &row) {
              // A built-in type keeps its name: drivers and reports know it by it.
              if (row.value("is_builtin", false))
                  fields.erase("name");
              // Runs after the erase above, so for a built-in type the name is no longer in the
              // set being copied.
              for (auto field = fields.begin(); field != fields.end(); ++field)
                  row[field.key()] = field.value();
          });
    // No type of this company has the id, so nothing was written.
    if (!saved)
        refuse(QStringLiteral("Availability type not found."), "P0002");
    return *saved;
}

// These two statuses mean the driver is really off, by approval or by the office's own entry.
// Submitted requests do not count towards absence.
bool isTakenAvailabilityStatus(const Json &row)
{
    const QString status = platform::json::stringAt(row, "status");
    return status == QLatin1String("approved") || status == QLatin1String("recorded_by_office");
}

// Counts over the rows of matchingRequests, so archived requests are left out and the driver and
// depot filters apply to all the figures. One request can add to several of them: an approved
// sickness running now may count as upcoming, open sickness and unavailable today.
Json availabilityDashboardCounts(const RpcCall &call)
{
    const QString companyId = callerCompanyId(call, "office");
    RequestFilter filter;
    filter.driverId = textParam(call, "p_driver_id");
    filter.depotId = textParam(call, "p_depot_id");
    QSet<QString> sickness;
    for (const Json &type :
         companyRows(*call.backend, QStringLiteral("availability_types"), companyId)) {
        if (type.value("counts_as_sickness", false))
            sickness.insert(platform::json::stringAt(type, "id"));
    }
    // The backend's clock gives the current time, and days are cut at midnight UTC.
    const platform::DateTime now = platform::DateTime::fromQDateTime(call.backend->now()).toUtc();
    const platform::DateTime today = platform::DateTime::utc(now.year(), now.month(), now.day());
    const platform::DateTime tomorrow = today.addDays(1);
    // The seven days include today. On 10 May this is 17 May at 00:00, so a request starting on
    // the 16th counts and one starting on the 17th does not.
    const platform::DateTime weekEnd = today.addDays(7);
    int pending = 0, upcoming = 0, sicknessOpen = 0, rtw = 0, conflicts = 0, todayCount = 0,
        rejected = 0, nextWeek = 0;
    for (const Json &row : matchingRequests(*call.backend, companyId, filter)) {
        const QString status = platform::json::stringAt(row, "status");
        const platform::DateTime start = availabilityRowInstant(row, "start_at");
        const platform::DateTime end = availabilityRowInstant(row, "end_at");
        // Means not yet over. A request that has still to start is open as well.
        const bool open = !end.isBefore(now);
        // Each condition adds 1 when it holds and 0 when it does not.
        pending += status == QLatin1String("submitted");
        rejected += status == QLatin1String("rejected");
        upcoming += status == QLatin1String("approved") && open;
        sicknessOpen += isTakenAvailabilityStatus(row) && open
            && sickness.contains(platform::json::stringAt(row, "availability_type_id"));
        rtw += isTakenAvailabilityStatus(row) && flagOf(row, "return_to_work_required")
            && !flagOf(row, "return_to_work_completed");
        conflicts += availabilityRequestHasConflict(*call.backend, companyId, row);
        // Overlap with today: it starts before tomorrow's midnight and does not end before
        // today's. A week away that began three days ago is therefore counted.
        todayCount
            += isTakenAvailabilityStatus(row) && start.isBefore(tomorrow) && !end.isBefore(today);
        nextWeek
            += isTakenAvailabilityStatus(row) && start.isBefore(weekEnd) && !end.isBefore(today);
    }
    return Json{{"pending", pending},
                {"approved_upcoming", upcoming},
                {"sickness_open", sicknessOpen},
                {"return_to_work_outstanding", rtw},
                {"rota_conflicts", conflicts},
                {"unavailable_today", todayCount},
                {"rejected", rejected},
                {"unavailable_next_7_days", nextWeek}};
}

// The holiday a request takes from its driver's allowance of the year it starts in, in days as
// the driver's screens count them: an all-day request its calendar days, both ends included; a
// timed one its whole minutes over eight working hours, to two decimals. None for a type that
// does not count against the allowance.
struct HolidayTake
{
    int year = 0;
    double pending = 0; // submitted, awaiting the office
    double granted = 0; // approved, or recorded by the office
};

std::optional<HolidayTake> holidayTakeOf(const LocalBackend &backend, const Json &request)
{
    const QString companyId = platform::json::stringAt(request, "company_id");
    const QString typeId = platform::json::stringAt(request, "availability_type_id");
    bool counts = false;
    // Looks at inactive types too, so requests made before a type was switched off still affect
    // the allowance.
    for (const Json &type : companyRows(backend, QStringLiteral("availability_types"), companyId))
        counts = counts
            || (platform::json::stringAt(type, "id") == typeId
                && type.value("counts_against_holiday_allowance", false) == true);
    const std::optional<platform::DateTime> start
        = platform::DateTime::parseIso8601(platform::json::stringAt(request, "start_at"));
    const std::optional<platform::DateTime> end
        = platform::DateTime::parseIso8601(platform::json::stringAt(request, "end_at"));
    // No value means the request has no bearing on the allowance: its type does not count, or one
    // of its times cannot be read.
    if (!counts || !start || !end)
        return std::nullopt;
    const QDateTime from = start->toQDateTime().toUTC();
    const QDateTime to = end->toQDateTime().toUTC();
    double days = 0;
    // An all-day request from 3 to 5 May takes 3 days, and a row without all_day is treated as
    // one. A timed request from 09:00 to 12:20 has 200 whole minutes, which is 3.33 hours or
    // 0.4167 of an eight-hour day, rounded to 0.42. A period that runs backwards gives no negative
    // days.
    if (request.value("all_day", true) == true)
        days = double(std::max<qint64>(0, from.date().daysTo(to.date()) + 1));
    else
        days = std::max(0.0, std::round(double(from.secsTo(to) / 60) / 60.0 / 8.0 * 100.0) / 100.0);
    const QString status = platform::json::stringAt(request, "status");
    // The year is that of the start in UTC, so a request from 30 December to 2 January is charged
    // in full to the first year. At most one of the two amounts is set; with a status such as
    // draft, rejected or cancelled both stay 0.
    HolidayTake take{from.date().year(), 0, 0};
    if (status == QLatin1String("submitted"))
        take.pending = days;
    else if (status == QLatin1String("approved") || status == QLatin1String("recorded_by_office"))
        take.granted = days;
    return take;
}

// As the hosted database keeps it: a request's days are pending while the office has it, then
// used once granted, and given back when it is declined or cancelled.
void holidayAllowanceFollowsRequest(LocalBackend &backend, const RowChange &change)
{
    // Adds a request's days to the matching allowance row when the sign is 1 and takes them off
    // when it is -1. If the driver has no row for that year, nothing is recorded.
    const auto apply = [&](const Json &request, double sign) {
        const std::optional<HolidayTake> take = holidayTakeOf(backend, request);
        if (!take || (take->pending == 0 && take->granted == 0))
            return;
        const QString companyId = platform::json::stringAt(request, "company_id");
        const QString driverId = platform::json::stringAt(request, "driver_id");
        for (const Json &allowance :
             companyRows(backend, QStringLiteral("driver_holiday_allowances"), companyId)) {
            if (platform::json::stringAt(allowance, "driver_id") != driverId
                || allowance.value("holiday_year", 0) != take->year)
                continue;
            updateCompanyRow(backend, QStringLiteral("driver_holiday_allowances"), companyId,
                             platform::json::stringAt(allowance, "id"), [&](Json &row) {
                                 // Held at 0, so giving back more days than the row holds, for
                                 // instance after the office lowered the figure, does not leave it
                                 // negative.
                                 row["pending_days"] = std::max(
                                     0.0, numberOf(row, "pending_days") + sign * take->pending);
                                 row["used_days"] = std::max(
                                     0.0, numberOf(row, "used_days") + sign * take->granted);
                             });
            // One row per driver and year is adjusted; the search stops at the first match.
            return;
        }
    };
    // The old state is taken off before the new one is added. Approving a 3-day request with 3
    // pending and 5 used gives 0 pending and then 8 used. The order matters because of the floor
    // at 0: adding first could give a different result when the row holds less than the old days.
    if (change.type != QLatin1String("INSERT"))
        apply(change.oldRecord, -1);
    if (change.type != QLatin1String("DELETE"))
        apply(change.record, 1);
}

} // namespace

void registerDriverAvailabilityFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("list_availability_types"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const bool includeInactive = flagParam(call, "p_include_inactive").value_or(false);
        QList<Json> types;
        for (const Json &row :
             companyRows(*call.backend, QStringLiteral("availability_types"), companyId)) {
            if (includeInactive || row.value("active", true))
                types.append(row);
        }
        return sortedTypes(types);
    });
    backend.registerRpc(
        QStringLiteral("get_driver_availability_settings"),
        [](const RpcCall &call) { return settingsRow(*call.backend, callerCompanyId(call)); });
    // The driver's own allowance, or any driver's for the office; none without a row.
    backend.registerRpc(QStringLiteral("get_driver_holiday_allowance"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const QString driverId = textParam(call, "p_driver_id");
        // An empty p_driver_id is not taken to mean the caller, so a driver has to send their own
        // id.
        if (driverId != call.caller.userId
            && !activeMembership(*call.backend, call.caller.userId, companyId, "office"))
            refuse(QStringLiteral("Only the office can read another driver's allowance."), "42501");
        const Json &year = call.params.value("p_holiday_year", Json());
        std::optional<Json> chosen;
        for (const Json &row :
             companyRows(*call.backend, QStringLiteral("driver_holiday_allowances"), companyId)) {
            if (platform::json::stringAt(row, "driver_id") != driverId)
                continue;
            const int rowYear = row.value("holiday_year", 0);
            // With a year in the call, the row of that year is chosen. Without one the highest
            // year wins: rows for 2023, 2025 and 2024 leave 2025 chosen.
            if (year.is_number() ? rowYear == year.get<int>()
                                 : !chosen || rowYear > chosen->value("holiday_year", 0))
                chosen = row;
        }
        // The answer is a list in both cases, empty here and with one row below.
        if (!chosen)
            return Json::array();
        Json row = *chosen;
        // Worked out on each read and not stored: 25 days of entitlement and 3 carried over, less
        // 10 used and 2 pending, leave 16. It is not held at 0, so an overdrawn allowance shows as
        // a negative number.
        row["remaining_days"] = numberOf(row, "entitlement_days")
            + numberOf(row, "carried_over_days") - numberOf(row, "used_days")
            - numberOf(row, "pending_days");
        return Json::array({row});
    });
    backend.registerRpc(QStringLiteral("upsert_driver_availability_request"), &upsertOwnRequest);
    // Tied to the table and not to a handler, so submitting, cancelling, deciding and editing all
    // pass through it. The trigger itself writes to driver_holiday_allowances, not to this table,
    // and so does not set itself off.
    backend.addRowTrigger(QStringLiteral("driver_availability_requests"),
                          &holidayAllowanceFollowsRequest);
    backend.registerRpc(
        QStringLiteral("submit_driver_availability_request"), [](const RpcCall &call) {
            return moveOwnRequest(call, {QStringLiteral("draft")}, "submitted", "requested_at",
                                  QStringLiteral("Only a draft can be submitted."));
        });
    backend.registerRpc(
        QStringLiteral("cancel_driver_availability_request"), [](const RpcCall &call) {
            // Cancelling a submitted request gives back its pending days through the row trigger;
            // a draft has none to give back.
            return moveOwnRequest(call, {QStringLiteral("draft"), QStringLiteral("submitted")},
                                  "cancelled", "cancelled_at",
                                  QStringLiteral("This request can no longer be cancelled."));
        });
    backend.registerRpc(
        QStringLiteral("register_driver_availability_attachment"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "driver");
            const QString requestId = textParam(call, "p_request_id");
            // The answer is not used: the call is here to throw when the request is not the
            // caller's own.
            ownRequest(call, companyId, requestId);
            // A file is added beside the request's others; none is replaced.
            if (flagParam(call, "p_replace_existing").value_or(false))
                refuse(QStringLiteral(
                           "A file is added to the request; earlier ones are not replaced."),
                       "22023");
            const QString path = textParam(call, "p_storage_path");
            if (path.isEmpty())
                refuse(QStringLiteral("A stored file is required."), "22023");
            const Json &size = call.params.value("p_file_size_bytes", Json());
            // Records where the file is stored and what it is; the file's content does not pass
            // through this call. A size that is not a number is kept as 0.
            Json row{{"company_id", companyId},
                     {"request_id", requestId},
                     {"driver_id", call.caller.userId},
                     {"storage_path", path},
                     {"original_filename", textParam(call, "p_original_filename")},
                     {"mime_type", textParam(call, "p_mime_type")},
                     {"file_size_bytes", size.is_number() ? size : Json(0)},
                     {"uploaded_by", call.caller.userId}};
            return call.backend->insertRows(QStringLiteral("driver_availability_attachments"), row)
                .front();
        });
    backend.registerRpc(
        QStringLiteral("list_driver_availability_requests"), [](const RpcCall &call) {
            RequestFilter filter;
            filter.driverId = textParam(call, "p_driver_id");
            filter.depotId = textParam(call, "p_depot_id");
            filter.typeId = textParam(call, "p_availability_type_id");
            filter.status = textParam(call, "p_status");
            filter.from = instantParam(call, "p_from");
            filter.to = instantParam(call, "p_to");
            // These flags stay optional all the way into the filter, so one that was not sent
            // places no restriction, while false asks for the opposite of true.
            filter.hasConflict = flagParam(call, "p_has_conflict");
            filter.returnToWorkOutstanding = flagParam(call, "p_return_to_work_outstanding");
            filter.hasAttachment = flagParam(call, "p_has_attachment");
            filter.includeArchived = flagParam(call, "p_include_archived").value_or(false);
            // callerCompanyId throws for a caller without the office role before any request is
            // read.
            return matchingRequests(*call.backend, callerCompanyId(call, "office"), filter);
        });
    // The office calendar's view of the requests: one entry per request overlapping the window,
    // with the names the calendar shows.
    backend.registerRpc(
        QStringLiteral("list_driver_availability_calendar"), [](const RpcCall &call) {
            RequestFilter filter;
            filter.driverId = textParam(call, "p_driver_id");
            filter.depotId = textParam(call, "p_depot_id");
            filter.typeId = textParam(call, "p_availability_type_id");
            filter.status = textParam(call, "p_status");
            filter.from = instantParam(call, "p_from");
            filter.to = instantParam(call, "p_to");
            const QString companyId = callerCompanyId(call, "office");
            const QHash<QString, QString> depotNames
                = namesById(*call.backend, QStringLiteral("depots"), "name");
            const QHash<QString, QString> depots = homeDepots(*call.backend, companyId);
            Json entries = Json::array();
            // Archived requests stay out because the filter's includeArchived is left false. The
            // rows already carry the names and the worked-out has_conflict, which the entries
            // below copy.
            for (const Json &row : matchingRequests(*call.backend, companyId, filter)) {
                const QString driver = platform::json::stringAt(row, "driver_id");
                // Two steps, from driver to home depot id and from that to its name. A gap in
                // either gives an empty text, sent as null.
                const QString depot = depotNames.value(depots.value(driver));
                entries.push_back(Json{{"request_id", row.value("id", Json())},
                                       {"driver_id", driver},
                                       {"driver_name", row.value("driver_name", Json())},
                                       {"type_name", row.value("availability_type_name", Json())},
                                       {"status", row.value("status", Json())},
                                       {"start_at", row.value("start_at", Json())},
                                       {"end_at", row.value("end_at", Json())},
                                       {"all_day", row.value("all_day", Json(true))},
                                       {"depot_name", depot.isEmpty() ? Json() : Json(depot)},
                                       {"has_conflict", flagOf(row, "has_conflict")}});
            }
            return entries;
        });
    // A driver's own requests, whatever the office filters would be.
    backend.registerRpc(QStringLiteral("list_my_availability_requests"), [](const RpcCall &call) {
        RequestFilter filter;
        // Taken from the caller and not from the parameters, so a p_driver_id sent along has no
        // effect.
        filter.driverId = call.caller.userId;
        filter.status = textParam(call, "p_status");
        filter.from = instantParam(call, "p_from");
        filter.to = instantParam(call, "p_to");
        return matchingRequests(*call.backend, callerCompanyId(call, "driver"), filter);
    });
    // The caller's own requests the office has still to decide, for the driver home.
    backend.registerRpc(QStringLiteral("get_driver_availability_summary"), [](const RpcCall &call) {
        RequestFilter filter;
        filter.driverId = call.caller.userId;
        filter.status = QStringLiteral("submitted");
        return Json{
            {"pending", matchingRequests(*call.backend, callerCompanyId(call, "driver"), filter)},
            {"upcoming_approved", Json::array()},
            {"rejected", Json::array()},
            {"recorded_sickness", Json::array()}};
    });
    backend.registerRpc(QStringLiteral("get_driver_availability_dashboard"),
                        &availabilityDashboardCounts);
    backend.registerRpc(QStringLiteral("get_driver_availability_request"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // visibleAvailabilityRequest decides who may read the request;
        // describedAvailabilityRequest checks nobody and only adds columns, so the two belong
        // together.
        return describedAvailabilityRequest(
            *call.backend, companyId,
            visibleAvailabilityRequest(call, companyId, textParam(call, "p_request_id")));
    });
    backend.registerRpc(
        QStringLiteral("list_driver_availability_conflicts"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call);
            return availabilityConflictRows(
                *call.backend, companyId,
                visibleAvailabilityRequest(call, companyId, textParam(call, "p_request_id")));
        });
    // Oldest first, each with the actor's name.
    backend.registerRpc(
        QStringLiteral("list_driver_availability_history"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call);
            // Going through the visible request first opens the history to the same people as the
            // request itself and refuses everyone else.
            const QString requestId = platform::json::stringAt(
                visibleAvailabilityRequest(call, companyId, textParam(call, "p_request_id")), "id");
            const QHash<QString, QString> names
                = namesById(*call.backend, QStringLiteral("profiles"), "display_name");
            QList<Json> entries;
            for (Json row : companyRows(*call.backend, kAvailabilityHistory, companyId)) {
                if (platform::json::stringAt(row, "request_id") != requestId)
                    continue;
                // An actor without a profile, or without a display name, is shown as null.
                const QString actor = names.value(platform::json::stringAt(row, "actor_id"));
                row["actor_name"] = actor.isEmpty() ? Json() : Json(actor);
                entries.append(row);
            }
            // The sort is stable, so entries with the same time keep their table order, as an
            // approval and its conflict_override written by one call may need.
            std::stable_sort(entries.begin(), entries.end(), [](const Json &a, const Json &b) {
                return availabilityRowInstant(a, "occurred_at")
                    < availabilityRowInstant(b, "occurred_at");
            });
            Json list = Json::array();
            for (const Json &row : entries)
                list.push_back(row);
            return list;
        });
    backend.registerRpc(QStringLiteral("approve_driver_availability_request"),
                        &approveAvailabilityRequest);
    backend.registerRpc(QStringLiteral("reject_driver_availability_request"),
                        [](const RpcCall &call) {
                            return respondToAvailabilityRequest(call, "rejected", "rejected");
                        });
    // Back to the driver as a draft, to amend and submit again.
    backend.registerRpc(
        QStringLiteral("request_driver_availability_information"), [](const RpcCall &call) {
            // The event has its own name because the status draft alone would not show that the
            // office asked for more. Back in draft, the request can be edited through
            // upsertOwnRequest again, and the row trigger gives back its pending days until it is
            // resubmitted.
            return respondToAvailabilityRequest(call, "draft", "more_information_requested");
        });
    backend.registerRpc(QStringLiteral("upsert_driver_availability_settings"),
                        &upsertAvailabilitySettings);
    backend.registerRpc(QStringLiteral("upsert_availability_type"), &upsertAvailabilityTypeRow);
}

} // namespace localbackend::functions
