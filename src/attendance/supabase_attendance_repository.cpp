/*
 * Reads and writes attendance and late clock-out reasons through Supabase. Reasons are read and
 * written as table rows, attendance is read from its table, and attendance changes go through
 * database functions that answer with the record. Most of those calls run through _recordRpc,
 * which checks the answer's shape and maps failures. Writes and function calls end in
 * AttendanceException when they fail, while the plain reads let the original exception through.
 * Company ids come from the scope given at construction.
 */
#include "attendance/supabase_attendance_repository.h"

#include "attendance/attendance_exception.h"
#include "attendance/attendance_rows.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_row_mappers.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kReasons = QStringLiteral("late_clock_out_reasons");

PostgrestQuery reasons()
{
    return SupabaseClientProvider::client().from(kReasons);
}

// A JSON integer, or the fallback when absent; a real or any other kind fails the read.
int strictIntOr(const Json &row, const char *column, int fallback)
{
    const Json &value = platform::json::valueAt(row, column);
    if (value.is_null())
        return fallback;
    // A stored 3 passes, while 3.0 is a real and throws.
    if (!value.is_number_integer() && !value.is_number_unsigned())
        throw platform::TypeError(QStringLiteral("Expected an integer or null."));
    return static_cast<int>(value.get<qint64>());
}

// ISO-8601 text, or now when absent or unparseable; another kind fails the read.
platform::DateTime strictInstantOrNow(const Json &row, const char *column)
{
    const std::optional<QString> text
        = SupabaseRowMappers::StrictColumns::optionalText(row, column);
    const std::optional<platform::DateTime> parsed
        = text ? platform::DateTime::parseIso8601(*text) : std::nullopt;
    return parsed ? *parsed : platform::Clock::nowUtc();
}

// The workplace's reason rows by display order.
QCoro::Task<Json> selectReasons(QString companyId, bool includeInactive)
{
    // The filter keeps the result to one workplace; the id is a by-value parameter, so it lives in
    // the coroutine's frame across the request.
    PostgrestQuery query = reasons().select().eq(QStringLiteral("company_id"), companyId);
    if (!includeInactive)
        query = query.eq(QStringLiteral("active"), true);
    query = query.order(QStringLiteral("display_order"), Order::Ascending);
    const Json rows = co_await query.execute();
    // An answer that is not an array counts as no rows, so callers can loop over the result
    // without checking it.
    co_return rows.is_array() ? rows : Json::array();
}

} // namespace

SupabaseAttendanceRepository::SupabaseAttendanceRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

LateClockOutReason SupabaseAttendanceRepository::_lateClockOutReasonFromRow(const Json &row)
{
    using namespace SupabaseRowMappers::StrictColumns;
    LateClockOutReason reason;
    // Read before the flags because their fallbacks are worked out from the key. A row without a
    // key gets empty text, and the fallbacks are then those of the empty key.
    reason.reasonKey = optionalText(row, "reason_key").value_or(QString());
    reason.id = requiredText(row, "id");
    reason.companyId = requiredText(row, "company_id");
    reason.name = optionalText(row, "name").value_or(QString());
    // A row that does not say is taken as active.
    reason.active = boolOr(row, "active", true);
    reason.displayOrder = strictIntOr(row, "display_order", 0);
    // The stored flag wins; the default for the key applies only when the row has none.
    reason.countsAsOvertime
        = boolOr(row, "counts_as_overtime",
                 LateClockOutReasonDefaults::countsAsOvertimeForKey(reason.reasonKey));
    reason.requiresDetails
        = boolOr(row, "requires_details",
                 LateClockOutReasonDefaults::requiresDetailsForKey(reason.reasonKey));
    reason.createdAt = strictInstantOrNow(row, "created_at");
    reason.updatedAt = strictInstantOrNow(row, "updated_at");
    return reason;
}

AttendanceRecord SupabaseAttendanceRepository::_fromRpc(const Json &result)
{
    // The record functions answer with one JSON object. A list, null or a bare value is refused
    // here, before the row mapper reads columns from it.
    if (!result.is_object())
        throw platform::StateError(QStringLiteral("Unexpected attendance RPC response."));
    return SupabaseRowMappers::attendanceFromRow(result);
}

void SupabaseAttendanceRepository::_mapError(std::exception_ptr failure)
{
    // Throws on every path, which is why the coroutines that end with this call have no co_return
    // after it. Taking an exception_ptr lets them call it once their handler has ended.
    throw AttendanceException(SupabaseWriteErrorMapper::map(failure));
}

// Every operation takes what it needs of the scope before its first suspension, so nothing
// touches the repository once the request is under way.

QCoro::Task<QList<LateClockOutReason>>
SupabaseAttendanceRepository::listLateClockOutReasons(bool includeInactive)
{
    const QString companyId = m_scope.requiredCompanyId();
    // Not wrapped in a try: a failed read reaches the caller as it was thrown, not as an
    // AttendanceException.
    const Json rows = co_await selectReasons(companyId, includeInactive);
    QList<LateClockOutReason> result;
    result.reserve(static_cast<qsizetype>(rows.size()));
    // One malformed row, such as one without an id, fails the whole list instead of being left
    // out.
    for (const Json &row : rows)
        result.append(_lateClockOutReasonFromRow(row));
    co_return result;
}

QCoro::Task<LateClockOutReason>
SupabaseAttendanceRepository::upsertLateClockOutReason(LateClockOutReasonUpsert reason)
{
    // Declared outside the try so that the exception outlives the handler and can be mapped after
    // it.
    std::exception_ptr failure;
    try {
        // Taken inside the try, so a failure to get the workplace id is mapped like a failed
        // request.
        const QString companyId = m_scope.requiredCompanyId();
        const QString name = reason.name.trimmed();
        // Without an id this is a new reason; with one, the branch below updates the stored row.
        if (!reason.id) {
            // The key is made from the trimmed name at creation only. The update below does not
            // write it, so renaming a reason keeps its key.
            const QString key = LateClockOutReasonDefaults::reasonKeyForName(name);
            // Inactive reasons are included so that the new one is also placed after those
            // currently hidden.
            const Json existing = co_await selectReasons(companyId, true);
            // Starting from 0 gives the first reason order 1; existing orders 1, 2 and 5 give 6. A
            // new reason goes last, and the caller's displayOrder is not used for it.
            int lastOrder = 0;
            for (const Json &row : existing)
                lastOrder = std::max(lastOrder, _lateClockOutReasonFromRow(row).displayOrder);
            Json row = Json::object();
            row["company_id"] = companyId;
            row["name"] = name;
            row["reason_key"] = key;
            row["active"] = reason.active;
            // The caller's choice comes first; without one, the default for the new key is stored,
            // so the row holds an explicit value.
            row["counts_as_overtime"] = reason.countsAsOvertime.value_or(
                LateClockOutReasonDefaults::countsAsOvertimeForKey(key));
            row["requires_details"] = reason.requiresDetails.value_or(
                LateClockOutReasonDefaults::requiresDetailsForKey(key));
            row["display_order"] = lastOrder + 1;
            // The select after the insert asks for the stored row back, so the result carries the
            // id and timestamps the database holds.
            const PostgrestQuery insert = reasons().insert(std::move(row)).select();
            const Json stored = co_await insert.single();
            co_return _lateClockOutReasonFromRow(stored);
        }
        // Name and active are written on each update, so the caller must pass the current values
        // even when only another field changes.
        Json values = Json::object();
        values["name"] = name;
        values["active"] = reason.active;
        // A value the caller did not give is left as stored rather than cleared.
        if (reason.displayOrder)
            values["display_order"] = *reason.displayOrder;
        if (reason.countsAsOvertime)
            values["counts_as_overtime"] = *reason.countsAsOvertime;
        if (reason.requiresDetails)
            values["requires_details"] = *reason.requiresDetails;
        // Matching the workplace as well as the id means an id from another workplace finds no row
        // to update.
        const PostgrestQuery update = reasons()
                                          .update(std::move(values))
                                          .eq(QStringLiteral("id"), *reason.id)
                                          .eq(QStringLiteral("company_id"), companyId)
                                          .select();
        const Json stored = co_await update.single();
        co_return _lateClockOutReasonFromRow(stored);
    } catch (...) {
        // Only kept here. The conversion happens below, after the handler has ended.
        failure = std::current_exception();
    }
    _mapError(failure);
}

QCoro::Task<Json> SupabaseAttendanceRepository::verifyArrivalRpc(
    QString shiftId, double latitude, double longitude, double accuracyMetres, QString platform,
    std::optional<QString> sourceEventId, std::optional<platform::DateTime> detectedAt)
{
    std::exception_ptr failure;
    try {
        Json params = Json::object();
        params["p_shift_id"] = shiftId;
        params["p_latitude"] = latitude;
        params["p_longitude"] = longitude;
        params["p_accuracy_metres"] = accuracyMetres;
        params["p_platform"] = platform;
        // An absent value still gets its key in the request. PostgREST picks a function by its
        // argument names, so leaving one out could change which function is matched.
        params["p_source_event_id"] = orNull(sourceEventId);
        params["p_detected_at"] = orNull(detectedAt);
        const Json result = co_await SupabaseClientProvider::client().rpc(
            QStringLiteral("verify_arrival"), std::move(params));
        // Only the shape is checked; the object is returned raw, so reading its fields is left to
        // the caller. The StateError thrown here is mapped by the handler below like any other
        // failure.
        if (!result.is_object())
            throw platform::StateError(QStringLiteral("Unexpected verify_arrival response."));
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    _mapError(failure);
}

QCoro::Task<AttendanceRecord>
SupabaseAttendanceRepository::decideOvertime(QString shiftId, bool approve,
                                             std::optional<platform::DateTime> approvedEnd,
                                             std::optional<QString> note)
{
    std::exception_ptr failure;
    try {
        Json params = Json::object();
        params["p_shift_id"] = shiftId;
        params["p_approve"] = approve;
        // The note and the approved end are sent for a refusal too, as given by the caller.
        params["p_note"] = orNull(note);
        params["p_approved_end"] = orNull(approvedEnd);
        const Json result = co_await SupabaseClientProvider::client().rpc(
            QStringLiteral("decide_attendance_overtime"), std::move(params));
        // Converted inside the try, so an answer of the wrong shape also ends as an
        // AttendanceException.
        co_return _fromRpc(result);
    } catch (...) {
        failure = std::current_exception();
    }
    _mapError(failure);
}

QCoro::Task<AttendanceRecord> SupabaseAttendanceRepository::_recordRpc(QString function,
                                                                       Json params)
{
    std::exception_ptr failure;
    try {
        // The shared path of the operations below that change a record: call the named function,
        // turn its answer into a record, map any failure. Name and parameters are held by value,
        // so they stay valid while the request is suspended.
        const Json result
            = co_await SupabaseClientProvider::client().rpc(function, std::move(params));
        co_return _fromRpc(result);
    } catch (...) {
        failure = std::current_exception();
    }
    _mapError(failure);
}

QCoro::Task<AttendanceRecord> SupabaseAttendanceRepository::manualCheckIn(
    QString shiftId, std::optional<double> latitude, std::optional<double> longitude,
    std::optional<double> accuracyMetres, QString platform, std::optional<QString> manualReason)
{
    Json params = Json::object();
    params["p_shift_id"] = shiftId;
    // Position and accuracy are optional: a check-in without a location fix is still sent, and
    // nothing here judges the distance to the depot.
    params["p_latitude"] = orNull(latitude);
    params["p_longitude"] = orNull(longitude);
    params["p_accuracy_metres"] = orNull(accuracyMetres);
    params["p_platform"] = platform;
    params["p_manual_reason"] = orNull(manualReason);
    // No try is needed around this call, since _recordRpc has already mapped the failure.
    AttendanceRecord record
        = co_await _recordRpc(QStringLiteral("manual_check_in"), std::move(params));
    co_return record;
}

QCoro::Task<AttendanceRecord> SupabaseAttendanceRepository::manualCheckOut(
    QString shiftId, std::optional<double> latitude, std::optional<double> longitude,
    std::optional<double> accuracyMetres, QString platform, std::optional<QString> manualReason,
    std::optional<QString> reasonKey, std::optional<QString> reasonDetails)
{
    Json params = Json::object();
    params["p_shift_id"] = shiftId;
    params["p_latitude"] = orNull(latitude);
    params["p_longitude"] = orNull(longitude);
    params["p_accuracy_metres"] = orNull(accuracyMetres);
    params["p_platform"] = platform;
    params["p_manual_reason"] = orNull(manualReason);
    // The late clock-out reason travels separately from the manual reason above, and either may be
    // absent.
    params["p_reason_key"] = orNull(reasonKey);
    params["p_reason_details"] = orNull(reasonDetails);
    AttendanceRecord record
        = co_await _recordRpc(QStringLiteral("manual_check_out"), std::move(params));
    co_return record;
}

QCoro::Task<AttendanceRecord> SupabaseAttendanceRepository::geofenceClockOut(
    QString shiftId, platform::DateTime actualEnd, std::optional<double> latitude,
    std::optional<double> longitude, std::optional<double> accuracyMetres, QString platform)
{
    Json params = Json::object();
    params["p_shift_id"] = shiftId;
    // Unlike the position, the end is required: the caller supplies the time of departure, and it
    // goes out as text.
    params["p_actual_end"] = SupabaseRowMappers::instantText(actualEnd);
    params["p_latitude"] = orNull(latitude);
    params["p_longitude"] = orNull(longitude);
    params["p_accuracy_metres"] = orNull(accuracyMetres);
    params["p_platform"] = platform;
    AttendanceRecord record
        = co_await _recordRpc(QStringLiteral("geofence_clock_out"), std::move(params));
    co_return record;
}

QCoro::Task<AttendanceRecord> SupabaseAttendanceRepository::officeAdjust(
    QString shiftId, std::optional<platform::DateTime> actualStart,
    std::optional<platform::DateTime> actualEnd, QString reason)
{
    Json params = Json::object();
    params["p_shift_id"] = shiftId;
    // Either time may be absent and is then passed on as such, so one end can be given without the
    // other. The reason is a required argument.
    params["p_actual_start"] = orNull(actualStart);
    params["p_actual_end"] = orNull(actualEnd);
    params["p_reason"] = reason;
    AttendanceRecord record
        = co_await _recordRpc(QStringLiteral("office_adjust_attendance"), std::move(params));
    co_return record;
}

QCoro::Task<AttendanceRecord> SupabaseAttendanceRepository::setLateClockInReason(QString shiftId,
                                                                                 QString reason)
{
    Json params = Json::object();
    params["p_shift_id"] = shiftId;
    params["p_reason"] = reason;
    AttendanceRecord record
        = co_await _recordRpc(QStringLiteral("set_late_clock_in_reason"), std::move(params));
    co_return record;
}

QCoro::Task<QList<AttendanceRecord>>
SupabaseAttendanceRepository::getCompanyAttendanceInRange(platform::DateTime start,
                                                          platform::DateTime end)
{
    // Selects by scheduled start, including the start of the range but not its end, so
    // back-to-back ranges return a record on the boundary once. A shift that began before the
    // range and runs into it is not returned. Records come back earliest first.
    const PostgrestQuery query
        = SupabaseClientProvider::client()
              .from(QStringLiteral("attendance"))
              .select()
              .eq(QStringLiteral("company_id"), m_scope.requiredCompanyId())
              .gte(QStringLiteral("scheduled_start"), SupabaseRowMappers::instantText(start))
              .lt(QStringLiteral("scheduled_start"), SupabaseRowMappers::instantText(end))
              .order(QStringLiteral("scheduled_start"), Order::Ascending);
    const Json rows = co_await query.execute();
    QList<AttendanceRecord> records;
    for (const Json &row : rows)
        records.append(SupabaseRowMappers::attendanceFromRow(row));
    co_return records;
}

QCoro::Task<QList<AttendanceRecord>>
SupabaseAttendanceRepository::getAttendanceForShiftIds(QStringList shiftIds)
{
    // No ids means no records, so the answer is given without a request or a look at the scope.
    if (shiftIds.isEmpty())
        co_return QList<AttendanceRecord>();
    Json ids = Json::array();
    for (const QString &id : shiftIds)
        ids.push_back(id);
    // No order is requested and a shift without attendance has no row, so callers must match
    // records by shift id, not by position in the list they passed.
    const PostgrestQuery query = SupabaseClientProvider::client()
                                     .from(QStringLiteral("attendance"))
                                     .select()
                                     .eq(QStringLiteral("company_id"), m_scope.requiredCompanyId())
                                     .in(QStringLiteral("shift_id"), std::move(ids));
    const Json rows = co_await query.execute();
    QList<AttendanceRecord> records;
    // As with the range read, a row the mapper rejects fails the whole call, and the exception is
    // not mapped.
    for (const Json &row : rows)
        records.append(SupabaseRowMappers::attendanceFromRow(row));
    co_return records;
}
