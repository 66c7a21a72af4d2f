/*
 * Registers four calls over one offers table: a driver lists, saves and withdraws their own
 * offers, and office staff list those of the whole workplace. Each call first resolves the
 * caller's company for the role it needs, and that id scopes the reads and writes that follow.
 * Both lists filter by driver, withdrawn status and time range, then sort by start. Withdrawing
 * only changes the status, so the row stays in the table and can still be listed on request.
 */
#include "localbackend/functions/work_availability.h"

#include <algorithm>

#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/time/date_time.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::instantParam;
using workplace::refuse;
using workplace::textParam;
using workplace::updateCompanyRow;

const QString kOffers = QStringLiteral("work_availability_offers");

// A missing or unparsable time becomes a default DateTime, so the range test and the sort can
// compare rows without handling an absent value.
platform::DateTime workRowInstant(const Json &row, const char *column)
{
    return platform::DateTime::parseIso8601(platform::json::stringAt(row, column))
        .value_or(platform::DateTime());
}

// An offer counts when it reaches into [from, to); no end means open-ended.
bool overlaps(const Json &row, const std::optional<platform::DateTime> &from,
              const std::optional<platform::DateTime> &to)
{
    // An offer that ends exactly at the lower bound still counts: with from at 08:00, one ending
    // 08:00 is kept and one ending 07:59 is dropped.
    if (from && workRowInstant(row, "end_at") < *from)
        return false;
    // The upper bound is exclusive: with to at 17:00, an offer starting 17:00 is dropped and one
    // starting 16:59 is kept.
    if (to && !(workRowInstant(row, "start_at") < *to))
        return false;
    return true;
}

// The status must match exactly; any other value counts as live. The upsert call never writes this
// column.
bool withdrawn(const Json &row)
{
    return platform::json::stringAt(row, "status") == QLatin1String("withdrawn");
}

// Takes its own copy of the rows to sort in place. The sort is stable, so offers with equal starts
// keep their table order, and no rows give an empty array rather than null.
Json sortedByStart(QList<Json> rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
        return workRowInstant(a, "start_at") < workRowInstant(b, "start_at");
    });
    Json list = Json::array();
    for (const Json &row : rows)
        list.push_back(row);
    return list;
}

// Scans the profiles for the first matching id; a driver without a profile gets an empty name.
QString displayName(const LocalBackend &backend, const QString &userId)
{
    for (const Json &profile : backend.rows(QStringLiteral("profiles"))) {
        if (platform::json::stringAt(profile, "id") == userId)
            return platform::json::stringAt(profile, "display_name");
    }
    return QString();
}

// The caller's own offer with the id; another driver's offer is as good as missing.
Json ownOffer(const RpcCall &call, const QString &companyId, const QString &id)
{
    // The id and the driver must both match. Nothing is returned after the loop, so this relies on
    // refuse never returning.
    for (const Json &row : companyRows(*call.backend, kOffers, companyId)) {
        if (platform::json::stringAt(row, "id") == id
            && platform::json::stringAt(row, "driver_id") == call.caller.userId)
            return row;
    }
    refuse(QStringLiteral("Work availability offer not found."), "P0002");
}

} // namespace

void registerWorkAvailabilityFunctions(LocalBackend &backend)
{
    backend.registerRpc(
        QStringLiteral("list_my_work_availability_offers"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "driver");
            const auto from = instantParam(call, "p_from");
            const auto to = instantParam(call, "p_to");
            const bool includeWithdrawn = call.params.value("p_include_withdrawn", false);
            QList<Json> offers;
            for (const Json &row : companyRows(*call.backend, kOffers, companyId)) {
                if (platform::json::stringAt(row, "driver_id") != call.caller.userId)
                    continue;
                if ((includeWithdrawn || !withdrawn(row)) && overlaps(row, from, to))
                    offers.append(row);
            }
            return sortedByStart(offers);
        });
    backend.registerRpc(
        QStringLiteral("upsert_my_work_availability_offer"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "driver");
            const auto start = instantParam(call, "p_start_at");
            const auto end = instantParam(call, "p_end_at");
            // Both ends are required here, whereas in the lists a missing bound leaves that side
            // open.
            if (!start || !end)
                refuse(QStringLiteral("Start and end are required."), "22023");
            // The comparison is strict, so an offer from 09:00 to 09:00 is refused too.
            if (!(*start < *end))
                refuse(QStringLiteral("An availability offer must end after it starts."), "22023");
            const QString kind = textParam(call, "p_kind");
            if (kind != QLatin1String("available") && kind != QLatin1String("unavailable"))
                refuse(QStringLiteral("Unknown availability kind."), "22023");
            // One set of fields serves both insert and update. Times are rewritten as UTC, so
            // 09:00+01:00 is stored as 08:00 UTC. An omitted all-day flag becomes true and omitted
            // notes become null, on an update as well.
            Json fields{{"start_at", start->toUtcIsoString()},
                        {"end_at", end->toUtcIsoString()},
                        {"all_day", call.params.value("p_all_day", true)},
                        {"notes", call.params.value("p_notes", Json())},
                        {"kind", kind}};
            const QString id = textParam(call, "p_id");
            // Without an id this is a new offer. Company and driver come from the caller, not from
            // parameters, and are set only here, so an update cannot move an offer to someone
            // else.
            if (id.isEmpty()) {
                fields["company_id"] = companyId;
                fields["driver_id"] = call.caller.userId;
                return call.backend->insertRows(kOffers, fields).front();
            }
            // This has to come before the update, which selects by company and id but not by
            // driver; ownOffer is what limits it to the caller's offers.
            if (withdrawn(ownOffer(call, companyId, id)))
                refuse(QStringLiteral("A withdrawn offer cannot be changed."), "22023");
            const std::optional<Json> saved
                = updateCompanyRow(*call.backend, kOffers, companyId, id, [&](Json &row) {
                      // Overwrites just the prepared fields; the row's id, company, driver and
                      // status stay as they were.
                      for (auto field = fields.begin(); field != fields.end(); ++field)
                          row[field.key()] = field.value();
                  });
            return *saved;
        });
    backend.registerRpc(QStringLiteral("withdraw_my_work_availability_offer"),
                        [](const RpcCall &call) {
                            const QString companyId = callerCompanyId(call, "driver");
                            const QString id = textParam(call, "p_id");
                            // Called only for its refusal; the row it returns is not needed.
                            // Withdrawing an offer twice is accepted and leaves the same status.
                            ownOffer(call, companyId, id);
                            const std::optional<Json> saved
                                = updateCompanyRow(*call.backend, kOffers, companyId, id,
                                                   [](Json &row) { row["status"] = "withdrawn"; });
                            return *saved;
                        });
    backend.registerRpc(QStringLiteral("list_work_availability_offers"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const auto from = instantParam(call, "p_from");
        const auto to = instantParam(call, "p_to");
        const QString driverId = textParam(call, "p_driver_id");
        const bool includeWithdrawn = call.params.value("p_include_withdrawn", false);
        QList<Json> offers;
        // Each row is taken by value because the driver's name is added to it for the answer; the
        // stored offer does not gain that field.
        for (Json row : companyRows(*call.backend, kOffers, companyId)) {
            if (!driverId.isEmpty() && platform::json::stringAt(row, "driver_id") != driverId)
                continue;
            if ((!includeWithdrawn && withdrawn(row)) || !overlaps(row, from, to))
                continue;
            // Looked up after the filters, so rows that are skipped cost no scan of the profiles.
            row["driver_name"]
                = displayName(*call.backend, platform::json::stringAt(row, "driver_id"));
            offers.append(row);
        }
        return sortedByStart(offers);
    });
}

} // namespace localbackend::functions
