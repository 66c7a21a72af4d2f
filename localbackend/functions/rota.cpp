/*
 * Answers three rota calls straight from the backend's tables: deleting a cancelled shift, listing
 * who else works at a depot during the caller's shift, and telling drivers that a published week
 * has changed. Each finds its row by id, then checks the caller's membership in the workplace that
 * row names, and gives one "not found" error for both failures. Times are compared as microseconds
 * since the epoch, with 0 standing for a time that is missing or unreadable.
 */
#include "localbackend/functions/rota.h"

#include <QDate>
#include <QSet>
#include <algorithm>
#include <optional>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/driver_notices.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using platform::json::stringAt;
using workplace::refuse;

const QString kShifts = QStringLiteral("shifts");

// Searches the whole table, whatever the workplace, so callers must check membership against the
// returned row before they use it.
std::optional<Json> rotaFindRow(const LocalBackend &backend, const QString &table,
                                const char *column, const QString &value)
{
    for (const Json &row : backend.rows(table)) {
        if (stringAt(row, column) == value)
            return row;
    }
    return std::nullopt;
}

// An empty company id fails before memberships are looked at, so a row that names no workplace
// gives nobody access.
bool hasRole(const LocalBackend &backend, const QString &userId, const QString &companyId,
             const char *role)
{
    return !companyId.isEmpty()
        && workplace::activeMembership(backend, userId, companyId, role).has_value();
}

// Gives 0 for a missing or unreadable time. In a maximum of several times such a value drops out,
// as a real time since 1970 is larger.
qint64 micros(const Json &row, const char *column)
{
    const std::optional<platform::DateTime> value
        = platform::DateTime::parseIso8601(stringAt(row, column));
    return value ? value->microsecondsSinceEpoch() : 0;
}

bool isLive(const Json &shift)
{
    return stringAt(shift, "status") != QLatin1String("cancelled");
}

Json deleteCancelledShift(const RpcCall &call)
{
    LocalBackend &backend = *call.backend;
    // A deleted cancelled shift keeps nothing, so a reason given for it is refused, not dropped.
    if (!call.params.value("p_reason", Json()).is_null())
        refuse(QStringLiteral("A cancelled shift is deleted without a reason; none is kept."),
               "22023");
    const QString shiftId = stringAt(call.params, "p_shift_id");
    const std::optional<Json> shift = rotaFindRow(backend, kShifts, "id", shiftId);
    if (!shift || !hasRole(backend, call.caller.userId, stringAt(*shift, "company_id"), "office"))
        refuse(QStringLiteral("Shift not found."), "P0002");
    // This check comes after the membership check, so only the shift's own office learns that it
    // exists and is still live.
    if (isLive(*shift))
        refuse(QStringLiteral("Only cancelled shifts can be deleted."), "P0001");
    backend.deleteRows(kShifts, [&](const Json &row) { return stringAt(row, "id") == shiftId; });
    return nullptr;
}

Json listDepotCoShifts(const RpcCall &call)
{
    const LocalBackend &backend = *call.backend;
    const std::optional<Json> own
        = rotaFindRow(backend, kShifts, "id", stringAt(call.params, "p_shift_id"));
    // A driver who has left the workplace no longer sees who works there.
    if (!own || stringAt(*own, "driver_id") != call.caller.userId
        || !hasRole(backend, call.caller.userId, stringAt(*own, "company_id"), nullptr))
        refuse(QStringLiteral("Shift not found."), "P0002");
    const QString depotId = stringAt(*own, "depot_id");
    Json result = Json::array();
    // Without a depot there are no colleagues to list; going on would match other shifts that have
    // no depot either.
    if (depotId.isEmpty())
        return result;
    const qint64 start = micros(*own, "scheduled_start");
    const qint64 end = micros(*own, "scheduled_end");
    for (const Json &shift : backend.rows(kShifts)) {
        const bool colleague = stringAt(shift, "company_id") == stringAt(*own, "company_id")
            && stringAt(shift, "depot_id") == depotId
            && stringAt(shift, "driver_id") != call.caller.userId && isLive(shift);
        // The ends are exclusive. For an own shift of 08:00 to 16:00, one of 16:00 to 22:00 is
        // skipped, while one of 15:00 to 23:00 is listed.
        if (!colleague || micros(shift, "scheduled_start") >= end
            || micros(shift, "scheduled_end") <= start)
            continue;
        const std::optional<Json> profile
            = rotaFindRow(backend, QStringLiteral("profiles"), "id", stringAt(shift, "driver_id"));
        Json entry = Json::object();
        entry["driver_id"] = shift["driver_id"];
        // A colleague without a profile is still listed, with a null name.
        entry["display_name"] = profile ? (*profile)["display_name"] : Json(nullptr);
        entry["scheduled_start"] = shift["scheduled_start"];
        entry["scheduled_end"] = shift["scheduled_end"];
        result.push_back(entry);
    }
    return result;
}

// The latest moment a shift was created, edited or cancelled.
qint64 rotaChangedAt(const Json &shift)
{
    return std::max(
        {micros(shift, "created_at"), micros(shift, "updated_at"), micros(shift, "cancelled_at")});
}

// Gathers the drivers to tell, notifies them, then stamps the week, and answers how many drivers
// were told. The stamp becomes the starting point of the next republish, so a second call with no
// change in between tells nobody.
Json republishRotaWeek(const RpcCall &call)
{
    LocalBackend &backend = *call.backend;
    const QString weekId = stringAt(call.params, "p_rota_week_id");
    const QString kWeeks = QStringLiteral("rota_weeks");
    const std::optional<Json> week = rotaFindRow(backend, kWeeks, "id", weekId);
    if (!week || !hasRole(backend, call.caller.userId, stringAt(*week, "company_id"), "office"))
        refuse(QStringLiteral("Rota week not found."), "P0002");
    // Drivers hear only of what changed since they were last told: the publish, or the last
    // republish. A week with neither on record tells every driver with a live shift.
    const qint64 toldAt = std::max(micros(*week, "published_at"), micros(*week, "updates_sent_at"));
    // A set, so a driver with several changed shifts gets one notice and counts once.
    QSet<QString> drivers;
    for (const Json &shift : backend.rows(kShifts)) {
        if (stringAt(shift, "rota_week_id") != weekId)
            continue;
        // Once the week has been told, a cancelled shift counts too, as its driver must hear of
        // the cancellation. With the last notice at 10:00, a shift edited at 09:00 is passed over
        // and one cancelled at 11:00 is included.
        const bool changed = toldAt == 0 ? isLive(shift) : rotaChangedAt(shift) > toldAt;
        if (changed)
            drivers.insert(stringAt(shift, "driver_id"));
    }
    const QString companyId = stringAt(*week, "company_id");
    const QDate monday = QDate::fromString(stringAt(*week, "week_start_date"), Qt::ISODate);
    for (const QString &driver : std::as_const(drivers))
        notices::notifyDriver(backend, companyId, driver, QStringLiteral("rotaPublished"),
                              QString(), QStringLiteral("Rota updated"),
                              QStringLiteral("Your rota for the week beginning %1 has changed.")
                                  .arg(monday.toString(QStringLiteral("ddd dd/MM/yyyy"))));
    // Written after the shifts have been compared with the old stamp, and also when there was no
    // driver to tell.
    backend.updateRows(
        kWeeks, [&](const Json &row) { return stringAt(row, "id") == weekId; },
        [&](Json &row) {
            row["updates_sent_at"] = backend.now().toUTC().toString(Qt::ISODateWithMs);
        });
    return static_cast<qint64>(drivers.size());
}

} // namespace

void registerRotaFunctions(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("delete_office_cancelled_shift"), &deleteCancelledShift);
    backend.registerRpc(QStringLiteral("list_depot_co_shifts"), &listDepotCoShifts);
    backend.registerRpc(QStringLiteral("republish_rota_week"), &republishRotaWeek);
}

} // namespace localbackend::functions
