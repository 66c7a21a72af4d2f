/*
 * Stores the shifts and shift note presets of one company and calls the server functions that
 * delete a cancelled shift or list co-shifts. Public methods consult the scope, build a query with
 * the helpers of the anonymous namespace, and turn the reply into records through a row reader.
 * Writes go through RepositoryCall, which gives their failures a common mapping, while table reads
 * let failures through as they are. Saving a preset is the one path with several steps: it may
 * read the existing presets before it decides between an update and an insert.
 */
#include "rota/supabase_shift_repository.h"

#include <algorithm>

#include "attendance/attendance_rows.h"
#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"
#include "platform/json/text_form.h"
#include "platform/time/clock.h"
#include "rota/shift_note_calendar_color.h"
#include "rota/shift_rows.h"

namespace {

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;
using SupabaseRowMappers::StrictColumns::orNull;
namespace Strict = SupabaseRowMappers::StrictColumns;

const QString kShifts = QStringLiteral("shifts");
const QString kPresets = QStringLiteral("shift_note_presets");

PostgrestQuery table(const QString &name)
{
    return SupabaseClientProvider::client().from(name);
}

QString shiftRepositoryNowUtcText()
{
    return platform::Clock::nowUtc().toUtcIsoString();
}

// Only id and company_id are read as required. A row without a key or name gets empty text, and
// the fallbacks are true for active and 0 for display_order.
ShiftNotePreset presetFromRow(const Json &row)
{
    ShiftNotePreset preset;
    preset.id = Strict::requiredText(row, "id");
    preset.companyId = Strict::requiredText(row, "company_id");
    preset.noteKey = Strict::optionalText(row, "note_key").value_or(QString());
    preset.name = Strict::optionalText(row, "name").value_or(QString());
    preset.active = Strict::boolOr(row, "active", true);
    preset.displayOrder = Strict::intOr(row, "display_order", 0);
    preset.calendarColor
        = ShiftNoteCalendarColor::tryParse(Strict::optionalText(row, "calendar_color"));
    preset.clockOutLatitude = Strict::optionalDouble(row, "clock_out_latitude");
    preset.clockOutLongitude = Strict::optionalDouble(row, "clock_out_longitude");
    preset.clockOutRadiusMetres = Strict::optionalDouble(row, "clock_out_radius_metres");
    preset.clockOutZoneId = SupabaseRowMappers::optionalId(row, "clock_out_zone_id");
    preset.createdAt = Strict::instantOrNow(row, "created_at");
    return preset;
}

// Shifts starting in [start, end) by start, with the columns asked for.
PostgrestQuery shiftsStartingIn(const QString &companyId, const QString &columns,
                                const platform::DateTime &start, const platform::DateTime &end,
                                const std::optional<QString> &driverId)
{
    // Since the end is left out, adjoining ranges can be read without a shift coming twice: one
    // starting exactly at the end belongs to the next range. Only the start is compared, so a
    // shift that began earlier and runs into the range is not returned.
    PostgrestQuery query = table(kShifts)
                               .select(columns)
                               .eq(QStringLiteral("company_id"), companyId)
                               .gte(QStringLiteral("scheduled_start"), start.toUtcIsoString())
                               .lt(QStringLiteral("scheduled_start"), end.toUtcIsoString());
    // An empty driver id counts as none given, and the shifts of all drivers are returned.
    if (driverId && !driverId->isEmpty())
        query = query.eq(QStringLiteral("driver_id"), *driverId);
    return query.order(QStringLiteral("scheduled_start"), Order::Ascending);
}

// The reader's return type sets Record, so callers need not name it. If the reader throws on one
// row the whole list fails; a partial list is not returned.
template <typename Record> QList<Record> recordsOf(const Json &rows, Record (*read)(const Json &))
{
    if (!rows.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list."));
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(rows.size()));
    for (const Json &row : rows)
        records.append(read(row));
    return records;
}

// includeInactive only leaves the filter off, so true gives active and inactive presets together.
// Those with equal display_order come in no set order.
QCoro::Task<QList<ShiftNotePreset>> listPresets(QString companyId, bool includeInactive)
{
    PostgrestQuery query = table(kPresets).select().eq(QStringLiteral("company_id"), companyId);
    if (!includeInactive)
        query = query.eq(QStringLiteral("active"), true);
    query = query.order(QStringLiteral("display_order"), Order::Ascending);
    const Json rows = co_await query.execute();
    co_return recordsOf(rows, &presetFromRow);
}

QCoro::Task<Json> updatePreset(QString companyId, QString presetId, Json values)
{
    const PostgrestQuery query
        = RepositoryCall::companyRow(table(kPresets).update(std::move(values)), presetId, companyId)
              .select();
    // single expects exactly one row back, so an update that matched nothing fails here instead of
    // passing for a success.
    const Json row = co_await query.single();
    co_return row;
}

// Takes one of three paths: update by id, update of the preset that already holds the same note
// key, or insert after the last one. Failures leave here unmapped, and upsertShiftNotePreset maps
// them for the whole chain.
QCoro::Task<ShiftNotePreset> savePreset(QString companyId, ShiftNotePresetUpsert preset)
{
    const QString name = preset.name.trimmed();
    const QString noteKey = ShiftNotePresetKeys::noteKeyForName(name);
    Json values = Json::object();
    values["name"] = name;
    values["active"] = preset.active;
    // Colour and zone are sent only when their flag is set. Without the flag the column is missing
    // from the values and an update keeps what is stored; with the flag and no value, null is
    // written and clears it.
    if (preset.updateCalendarColor)
        values["calendar_color"] = orNull(ShiftNoteCalendarColor::toHex(preset.calendarColor));
    if (preset.updateClockOutZoneId)
        values["clock_out_zone_id"] = orNull(preset.clockOutZoneId);

    // With an id, display_order is sent even when none is given, as null. note_key is not sent, so
    // a rename by id keeps the key already stored.
    if (preset.id) {
        values["display_order"] = preset.displayOrder ? Json(*preset.displayOrder) : Json(nullptr);
        const Json stored = co_await updatePreset(companyId, *preset.id, std::move(values));
        co_return presetFromRow(stored);
    }

    // Names that differ only in case, spacing or punctuation share a key: saving one renames the
    // existing preset rather than adding a second.
    const QList<ShiftNotePreset> existing = co_await listPresets(companyId, true);
    // The list was read with inactive presets included, so saving the name of a retired preset
    // reuses its row, with active set as the caller asked.
    const auto sameKey
        = std::find_if(existing.cbegin(), existing.cend(),
                       [&noteKey](const ShiftNotePreset &p) { return p.noteKey == noteKey; });
    // display_order is not among the values on this path, so the matched preset keeps its place in
    // the list.
    if (sameKey != existing.cend()) {
        const Json stored = co_await updatePreset(companyId, sameKey->id, std::move(values));
        co_return presetFromRow(stored);
    }

    // The new preset goes after the highest order, inactive ones counted: orders 1, 2 and 5 give
    // 6, with the gap left open. lastOrder starts at 0, so the first preset of a company gets 1.
    const QList<ShiftNotePreset> all = co_await listPresets(companyId, true);
    int lastOrder = 0;
    for (const ShiftNotePreset &p : all)
        lastOrder = std::max(lastOrder, p.displayOrder);
    values["company_id"] = companyId;
    values["note_key"] = noteKey;
    values["display_order"] = lastOrder + 1;
    const PostgrestQuery query = table(kPresets).insert(std::move(values)).select();
    const Json stored = co_await query.single();
    co_return presetFromRow(stored);
}

// A co-shift entry, or none when it names no driver or lacks a readable start or end.
std::optional<DepotCoShift> coShiftFrom(const Json &entry)
{
    // An entry that is no object fails the whole answer, while an object with unusable fields is
    // only left out.
    if (!entry.is_object())
        throw platform::TypeError(QStringLiteral("Expected an object."));
    const QString driverId
        = SupabaseRowMappers::idText(platform::json::valueAt(entry, "driver_id"));
    const auto start = Strict::tolerantInstant(entry, "scheduled_start");
    const auto end = Strict::tolerantInstant(entry, "scheduled_end");
    if (driverId.isEmpty() || !start || !end)
        return std::nullopt;
    // A missing name does not cost the entry: it is kept with empty text.
    const Json &name = platform::json::valueAt(entry, "display_name");
    return DepotCoShift::create(name.is_string() ? platform::json::string(name) : QString(), *start,
                                *end);
}

// Entries that coShiftFrom gives nothing for are skipped, so the list can be shorter than the
// answer; the order is kept.
QList<DepotCoShift> coShiftsFrom(const Json &answer)
{
    QList<DepotCoShift> coShifts;
    for (const Json &entry : Strict::listAnswer(answer)) {
        if (const std::optional<DepotCoShift> coShift = coShiftFrom(entry))
            coShifts.append(*coShift);
    }
    return coShifts;
}

} // namespace

SupabaseShiftRepository::SupabaseShiftRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

// Every operation takes the workplace before its first suspension, so nothing touches the
// repository once the request is under way.

QCoro::Task<Shift> SupabaseShiftRepository::createShift(Shift shift)
{
    // select asks for the stored row back, so the caller gets what the database holds, including
    // values it filled in, and not an echo of the argument.
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery insert
        = table(kShifts).insert(SupabaseRowMappers::shiftToRow(shift, companyId)).select();
    const Shift stored
        = co_await RepositoryCall::writeRow(insert, &SupabaseRowMappers::shiftFromRow);
    co_return stored;
}

// Sends every column shiftToRow gives, not just the changed ones, so the caller must pass a
// complete shift. updated_at is set after the mapping so that it replaces any value the mapping
// put there.
QCoro::Task<Shift> SupabaseShiftRepository::updateShift(Shift shift)
{
    const QString companyId = m_scope.requiredCompanyId();
    Json row = SupabaseRowMappers::shiftToRow(shift, companyId);
    row["updated_at"] = shiftRepositoryNowUtcText();
    const PostgrestQuery update
        = RepositoryCall::companyRow(table(kShifts).update(std::move(row)), shift.id, companyId)
              .select();
    const Shift stored
        = co_await RepositoryCall::writeRow(update, &SupabaseRowMappers::shiftFromRow);
    co_return stored;
}

// The row stays, with its status changed. One clock reading makes cancelled_at equal to
// updated_at, and an absent reason is stored as null.
QCoro::Task<> SupabaseShiftRepository::cancelShift(QString shiftId, std::optional<QString> reason)
{
    const QString companyId = m_scope.requiredCompanyId();
    const QString now = shiftRepositoryNowUtcText();
    Json values = Json::object();
    values["status"] = shiftStatusWireValue(ShiftStatus::cancelled);
    values["cancelled_at"] = now;
    values["cancellation_reason"] = orNull(reason);
    values["updated_at"] = now;
    const PostgrestQuery update
        = RepositoryCall::companyRow(table(kShifts).update(std::move(values)), shiftId, companyId);
    co_await RepositoryCall::writeQuery(update);
}

QCoro::Task<> SupabaseShiftRepository::deleteCancelledShift(QString shiftId)
{
    // Its result is not used: it stands as a check that can stop the call before anything is sent.
    // The server function receives the shift id but no company id.
    m_scope.requireOfficeProfile();
    Json params = Json::object();
    params["p_shift_id"] = shiftId;
    params["p_reason"] = nullptr;
    co_await RepositoryCall::writeCall(QStringLiteral("delete_office_cancelled_shift"),
                                       std::move(params));
}

QCoro::Task<std::optional<Shift>> SupabaseShiftRepository::getShiftById(QString shiftId)
{
    // An empty id is answered without a request, and before the scope is consulted.
    if (shiftId.isEmpty())
        co_return std::nullopt;
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query = table(kShifts)
                                     .select()
                                     .eq(QStringLiteral("id"), shiftId)
                                     .eq(QStringLiteral("company_id"), companyId);
    // The id of another company's shift finds no row, so it looks the same to the caller as an
    // unknown id.
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::shiftFromRow(*row);
}

// There is no filter on status, so cancelled shifts are in the list too.
QCoro::Task<QList<Shift>> SupabaseShiftRepository::getShiftsInRange(platform::DateTime start,
                                                                    platform::DateTime end,
                                                                    std::optional<QString> driverId)
{
    const PostgrestQuery query
        = shiftsStartingIn(m_scope.requiredCompanyId(), QStringLiteral("*"), start, end, driverId);
    const Json rows = co_await query.execute();
    co_return recordsOf(rows, &SupabaseRowMappers::shiftFromRow);
}

// Embedding attendance in the select brings both records in one request. The two lists of the
// answer are not parallel: three shifts of which one has attendance give three and one entries, so
// they must not be paired by index.
QCoro::Task<ShiftsWithAttendance> SupabaseShiftRepository::getShiftsWithAttendanceInRange(
    platform::DateTime start, platform::DateTime end, std::optional<QString> driverId)
{
    const PostgrestQuery query = shiftsStartingIn(
        m_scope.requiredCompanyId(), QStringLiteral("*, attendance(*)"), start, end, driverId);
    Json rows = co_await query.execute();
    if (!rows.is_array())
        throw platform::TypeError(QStringLiteral("Expected a list."));
    ShiftsWithAttendance answer;
    for (Json &row : rows) {
        // The record comes as one object (the attendance is keyed by its shift), or as a list
        // of at most one where the relationship is read as one-to-many.
        Json embedded = row.is_object() && row.contains("attendance") ? row["attendance"] : Json();
        // embedded is already a copy, so the column can go; shiftFromRow then sees the same
        // columns as in getShiftsInRange. A row that is no object is left as it is for
        // shiftFromRow to judge.
        if (row.is_object())
            row.erase("attendance");
        // The conditional makes a new value before the assignment, so embedded is not overwritten
        // while its own first element is read. An empty list becomes null, which adds no
        // attendance below.
        if (embedded.is_array())
            embedded = embedded.empty() ? Json() : embedded.front();
        answer.shifts.append(SupabaseRowMappers::shiftFromRow(row));
        if (embedded.is_object())
            answer.attendance.append(SupabaseRowMappers::attendanceFromRow(embedded));
    }
    co_return answer;
}

QCoro::Task<QList<DepotCoShift>> SupabaseShiftRepository::listDepotCoShifts(QString shiftId)
{
    if (shiftId.isEmpty())
        co_return QList<DepotCoShift>{};
    // Called only for its check, since the company id is not passed to the server function.
    m_scope.requiredCompanyId();
    Json params = Json::object();
    params["p_shift_id"] = shiftId;
    const QList<DepotCoShift> coShifts = co_await RepositoryCall::mappedCall(
        QStringLiteral("list_depot_co_shifts"), std::move(params), &coShiftsFrom);
    co_return coShifts;
}

QCoro::Task<QList<ShiftNotePreset>>
SupabaseShiftRepository::listShiftNotePresets(bool includeInactive)
{
    const QString companyId = m_scope.requiredCompanyId();
    const QList<ShiftNotePreset> presets = co_await listPresets(companyId, includeInactive);
    co_return presets;
}

QCoro::Task<ShiftNotePreset>
SupabaseShiftRepository::upsertShiftNotePreset(ShiftNotePresetUpsert preset)
{
    const QString companyId = m_scope.requiredCompanyId();
    // mapped wraps the whole savePreset task, so a failure in any of its one to three requests is
    // reported the same way.
    const ShiftNotePreset saved
        = co_await RepositoryCall::mapped(savePreset(companyId, std::move(preset)));
    co_return saved;
}
