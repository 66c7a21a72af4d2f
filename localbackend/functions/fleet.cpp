/*
 * Answers the calls about a workplace's vehicles: fuel and cost events, mileage readings, usage
 * alerts and totals, driver jobs, notices and documents, and the verdict on whether a vehicle may
 * be driven. A handler settles the workplace first, then checks the records the call names, and
 * writes after that, so a refused call leaves nothing behind. The vehicle's latest_mileage is
 * shared state: a recorded reading sets it, starting or completing a job can raise it, and later
 * readings are judged against it. Usage totals are worked out afresh from the stored rows at each
 * call.
 */
#include "localbackend/functions/fleet.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/driver_notices.h"
#include "localbackend/functions/maintenance.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::nowText;
using workplace::textParam;
using workplace::updateCompanyRow;

const QString kFleetEvents = QStringLiteral("fleet_usage_events");
const QString kMileage = QStringLiteral("vehicle_mileage_history");
const QString kJobs = QStringLiteral("driver_vehicle_jobs");
const QString kFleetVehicles = QStringLiteral("vehicles");
const QString kFleetAlerts = QStringLiteral("fleet_usage_alerts");

// Searches only this workplace's rows, so a vehicle of another workplace is refused just like an
// unknown one. The code is PostgreSQL's for a foreign key violation, which is what a database
// constraint would have answered.
void requireVehicle(const RpcCall &call, const QString &companyId, const QString &vehicleId)
{
    for (const Json &row : companyRows(*call.backend, kFleetVehicles, companyId)) {
        if (platform::json::stringAt(row, "id") == vehicleId)
            return;
    }
    throw platform::RestError(QStringLiteral("Invalid vehicle for this company."),
                              QStringLiteral("23503"));
}

Json jobOf(const RpcCall &call, const QString &companyId, bool office)
{
    const QString id = textParam(call, "p_id");
    // For a driver, a colleague's job is passed over like one that doesn't exist, and both end in
    // the same not-found error. The office flag is taken on trust: the calling handler must have
    // established the role.
    for (const Json &row : companyRows(*call.backend, kJobs, companyId)) {
        if (platform::json::stringAt(row, "id") == id
            && (office || platform::json::stringAt(row, "driver_id") == call.caller.userId))
            return row;
    }
    throw platform::RestError(QStringLiteral("Job not found."), QStringLiteral("P0002"));
}

Json changeJob(const RpcCall &call, const QString &companyId, bool office,
               const std::function<void(Json &)> &change)
{
    // jobOf throws when the job is missing or not open to the caller. That is what makes the
    // dereference below valid, since the id passed on was just found in this workplace.
    const QString id = platform::json::stringAt(jobOf(call, companyId, office), "id");
    return *updateCompanyRow(*call.backend, kJobs, companyId, id, change);
}

// The list answers as the hosted one does: with the vehicle's registration, the driver's
// display name and the named job's name beside each job.
void withDisplayNames(const RpcCall &call, const QString &companyId, Json &job)
{
    // A name column is added only when its row is found: a job without a driver gets no
    // driver_display_name at all, while a profile without a name gives null. withUsageNames
    // differs here, as it sets its columns to null first.
    const QString vehicleId = platform::json::stringAt(job, "vehicle_id");
    for (const Json &vehicle : companyRows(*call.backend, kFleetVehicles, companyId)) {
        if (platform::json::stringAt(vehicle, "id") == vehicleId)
            job["vehicle_registration"] = vehicle.value("registration", Json());
    }
    const QString driverId = platform::json::stringAt(job, "driver_id");
    for (const Json &profile : call.backend->rows(QStringLiteral("profiles"))) {
        if (platform::json::stringAt(profile, "id") == driverId)
            job["driver_display_name"] = profile.value("display_name", Json());
    }
    // And the named job's name, which the job's title leads with.
    const QString jobTypeId = platform::json::stringAt(job, "job_type_id");
    if (!jobTypeId.isEmpty()) {
        for (const Json &preset :
             companyRows(*call.backend, QStringLiteral("shift_note_presets"), companyId)) {
            if (platform::json::stringAt(preset, "id") == jobTypeId)
                job["job_type_name"] = preset.value("name", Json());
        }
    }
}

// Events and alerts answer as the hosted lists do: with the vehicle's registration and the
// driver's display name beside them.
void withUsageNames(const RpcCall &call, const QString &companyId, Json &row)
{
    // Set to null up front so that a client finds both keys on each row, even when an alert names
    // no driver or its vehicle is no longer listed.
    row["vehicle_registration"] = nullptr;
    row["driver_name"] = nullptr;
    const QString vehicleId = platform::json::stringAt(row, "vehicle_id");
    for (const Json &vehicle : companyRows(*call.backend, kFleetVehicles, companyId)) {
        // The empty test keeps a row without a vehicle from matching a vehicle whose own id reads
        // as empty.
        if (!vehicleId.isEmpty() && platform::json::stringAt(vehicle, "id") == vehicleId)
            row["vehicle_registration"] = vehicle.value("registration", Json());
    }
    const QString driverId = platform::json::stringAt(row, "driver_id");
    for (const Json &profile : call.backend->rows(QStringLiteral("profiles"))) {
        if (!driverId.isEmpty() && platform::json::stringAt(profile, "id") == driverId)
            row["driver_name"] = profile.value("display_name", Json());
    }
}

// The office's totals: purchases over every event, miles from each active vehicle's mileage
// readings of today and of the last seven days (the rise between its first and last reading),
// and the open alerts.
// Whether the row's instant column lies in [from, to); either end may be open.
bool instantWithin(const Json &row, const char *column,
                   const std::optional<platform::DateTime> &from,
                   const std::optional<platform::DateTime> &to)
{
    // With no bounds, even a row without a readable time counts. Once either bound is given such a
    // row is left out, since it can't be placed in the period.
    if (!from && !to)
        return true;
    const std::optional<platform::DateTime> at = workplace::storedInstant(row, column);
    // The start is inside and the end outside, so periods that meet share no row: when one ends on
    // 1 June at 00:00, an event at that moment belongs to the next. Presence is tested first
    // because the later terms read the value.
    return at && (!from || !(*at < *from)) && (!to || *at < *to);
}

// The purchase totals are of the period [from, to), all time without one; the mileage and alert
// figures are of now.
Json fleetUsageTotals(const LocalBackend &backend, const QString &companyId,
                      const std::optional<platform::DateTime> &from,
                      const std::optional<platform::DateTime> &to)
{
    double fuelLitres = 0, fuelCost = 0, adblueLitres = 0, adblueCost = 0, evCost = 0,
           otherCost = 0;
    // Sums of numeric columns the way PostgreSQL adds them: exactly, to the places the columns
    // hold, not with a binary fraction's remainder (308.13 + 290 + 267.09 is 865.22).
    const auto add = [](double &sum, const Json &value) {
        // Anything but a number, such as the null stored for an unused column, adds nothing.
        // Rounding to six places after each addition stops binary remainders from building up over
        // many rows: 0.1 and 0.2 give 0.3, not 0.30000000000000004.
        if (value.is_number())
            sum = std::round((sum + value.get<double>()) * 1e6) / 1e6;
    };
    for (const Json &row : companyRows(backend, kFleetEvents, companyId)) {
        if (!instantWithin(row, "event_date", from, to))
            continue;
        add(fuelLitres, row.value("fuel_litres", Json()));
        add(fuelCost, row.value("fuel_total_cost", Json()));
        add(adblueLitres, row.value("adblue_litres", Json()));
        add(adblueCost, row.value("adblue_cost", Json()));
        add(evCost, row.value("ev_cost", Json()));
        add(otherCost, row.value("other_cost", Json()));
    }
    // Today is the UTC day of the backend's clock and not the workplace's local day, so near
    // midnight the two can differ.
    const QDate today = QDateTime::fromString(nowText(backend), Qt::ISODate).toUTC().date();
    const QString todayText = today.toString(Qt::ISODate);
    // Six days back plus today makes seven: when today is the 10th, the week begins on the 4th.
    const QString weekText = today.addDays(-6).toString(Qt::ISODate);
    double milesToday = 0, milesWeek = 0;
    int notUsed = 0;
    std::optional<std::pair<double, QString>> highest, lowest;
    // Read once and shared by all the vehicles below, so the history isn't fetched again for each
    // of them.
    const QList<Json> readings = companyRows(backend, kMileage, companyId);
    for (const Json &vehicle : companyRows(backend, kFleetVehicles, companyId)) {
        // A vehicle without the is_active key counts as active. Inactive ones are left out of the
        // miles, the ranking and the not-used count.
        if (!vehicle.value("is_active", true))
            continue;
        const QString id = platform::json::stringAt(vehicle, "id");
        // Takes the highest reading minus the lowest since the given day, so the order of the rows
        // doesn't matter: 12000, 12040 and 12110 give 110. A single reading gives 0, having
        // nothing to be measured against. With 12000 yesterday and 12080 today, today's rise is
        // therefore 0 and the week's is 80.
        const auto rise = [&](const QString &since) {
            std::optional<double> low, high;
            for (const Json &reading : readings) {
                const Json &mileage = reading.value("mileage", Json());
                // The first ten characters of an ISO timestamp are its date, and such dates sort
                // as text in calendar order, so no parsing is needed.
                if (platform::json::stringAt(reading, "vehicle_id") != id || !mileage.is_number()
                    || platform::json::stringAt(reading, "recorded_at").left(10) < since)
                    continue;
                const double value = mileage.get<double>();
                // The first accepted reading sets both ends, because value_or falls back to the
                // reading itself.
                low = std::min(low.value_or(value), value);
                high = std::max(high.value_or(value), value);
            }
            return low ? *high - *low : 0.0;
        };
        const double week = rise(weekText);
        milesToday += rise(todayText);
        milesWeek += week;
        const QString label = platform::json::stringAt(vehicle, "registration");
        // A vehicle with no rise in the week is counted and then kept out of the ranking, so the
        // lowest is the least used of those that moved and not a parked one.
        if (week <= 0) {
            ++notUsed;
            continue;
        }
        // Strict comparisons, here and below, let the first vehicle keep its place on a tie. When
        // just one vehicle moved, it is both the highest and the lowest.
        if (!highest || week > highest->first)
            highest = std::make_pair(week, label);
        if (!lowest || week < lowest->first)
            lowest = std::make_pair(week, label);
    }
    int openAlerts = 0;
    // The set counts a vehicle once. Three open alerts, two on one vehicle and one naming no
    // vehicle, give 3 open alerts and 1 vehicle with alerts.
    QSet<QString> alertVehicles;
    for (const Json &alert : companyRows(backend, kFleetAlerts, companyId)) {
        if (platform::json::stringAt(alert, "status") != QLatin1String("open"))
            continue;
        ++openAlerts;
        const QString vehicleId = platform::json::stringAt(alert, "vehicle_id");
        if (!vehicleId.isEmpty())
            alertVehicles.insert(vehicleId);
    }
    // Turns 110.4 miles for AB12 into the text AB12 (110 mi). When no vehicle moved in the week
    // the answer is null and not an empty text.
    const auto usageText = [](const std::optional<std::pair<double, QString>> &entry) {
        return entry
            ? Json(QStringLiteral("%1 (%2 mi)").arg(entry->second).arg(entry->first, 0, 'f', 0))
            : Json();
    };
    return Json{
        {"fleet_miles_today", milesToday},
        {"fleet_miles_this_week", milesWeek},
        {"fuel_purchased_litres", fuelLitres},
        {"fuel_purchased_cost", fuelCost},
        {"adblue_purchased_litres", adblueLitres},
        {"adblue_purchased_cost", adblueCost},
        {"ev_charging_cost", evCost},
        {"running_costs", std::round((fuelCost + adblueCost + evCost + otherCost) * 1e6) / 1e6},
        {"highest_usage_vehicle", usageText(highest)},
        {"lowest_usage_vehicle", usageText(lowest)},
        {"vehicles_not_used", notUsed},
        {"vehicles_with_alerts", static_cast<int>(alertVehicles.size())},
        {"open_alerts", openAlerts}};
}

void registerFleetUsage(LocalBackend &backend)
{
    // A repeated client operation id answers the event the first call stored.
    backend.registerRpc(QStringLiteral("upsert_fleet_usage_event"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "driver");
        const QString vehicleId = textParam(call, "p_vehicle_id");
        // Runs before the operation id is looked up, so a retry must also name a vehicle of this
        // workplace.
        requireVehicle(call, companyId, vehicleId);
        // An event is recorded once and not changed afterwards.
        if (!call.params.value("p_id", Json()).is_null())
            throw platform::RestError(
                QStringLiteral("A fleet usage event is recorded once and not changed."),
                QStringLiteral("22023"));
        // Null means the client sent no operation id. The loop below skips every row then,
        // although stored events can hold null as well, so each such call stores a new event.
        const Json operationId = call.params.value("p_client_operation_id", Json());
        for (const Json &row : companyRows(*call.backend, kFleetEvents, companyId)) {
            if (operationId.is_null() || row.value("client_operation_id", Json()) != operationId)
                continue;
            // A retry answers the caller's own event; a colleague's is neither answered nor
            // taken over.
            if (platform::json::stringAt(row, "driver_id") != call.caller.userId)
                throw platform::RestError(QStringLiteral("This fleet usage event is not yours."),
                                          QStringLiteral("42501"));
            // The stored event is answered as it is; different figures sent with the retry are not
            // applied.
            return row;
        }
        // The driver is the caller and not a parameter, so an event can't be entered in a
        // colleague's name through this call.
        Json row{{"company_id", companyId},
                 {"driver_id", call.caller.userId},
                 {"vehicle_id", vehicleId},
                 {"client_operation_id", operationId}};
        // Each column is filled from the parameter of the same name with p_ before it, so
        // p_fuel_litres goes to fuel_litres. A parameter without a column in this list is not
        // stored, and a listed column the client omits is stored as null. The odometer stays on
        // the event: this handler does not pass it on to the vehicle's latest mileage.
        static const char *const columns[] = {"event_type",
                                              "odometer",
                                              "event_date",
                                              "notes",
                                              "fuel_litres",
                                              "fuel_total_cost",
                                              "fuel_cost_per_litre",
                                              "fuel_station",
                                              "adblue_litres",
                                              "adblue_cost",
                                              "ev_kwh",
                                              "ev_cost",
                                              "ev_location",
                                              "other_cost_subtype",
                                              "other_title",
                                              "other_cost"};
        for (const char *column : columns)
            row[column] = call.params.value(std::string("p_") + column, Json());
        return call.backend->insertRows(kFleetEvents, row).front();
    });
    backend.registerRpc(QStringLiteral("list_fleet_usage_events"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // An event keeps no depot and no receipt, so neither can be filtered on.
        if (!call.params.value("p_depot_id", Json()).is_null())
            throw platform::RestError(QStringLiteral("Fleet usage events are not kept by depot."),
                                      QStringLiteral("22023"));
        if (!call.params.value("p_has_receipt", Json()).is_null())
            throw platform::RestError(QStringLiteral("Fleet usage events keep no receipts."),
                                      QStringLiteral("22023"));
        const Json vehicleId = call.params.value("p_vehicle_id", Json());
        const bool own = call.params.value("p_own_events_only", false);
        const Json driverId = call.params.value("p_driver_id", Json());
        const Json eventType = call.params.value("p_event_type", Json());
        const std::optional<platform::DateTime> from = workplace::instantParam(call, "p_from");
        const std::optional<platform::DateTime> to = workplace::instantParam(call, "p_to");
        const Json minCost = call.params.value("p_min_cost", Json());
        const Json maxCost = call.params.value("p_max_cost", Json());
        // The period takes its start and not its end; an event's cost is that of its kind.
        const auto inPeriod = [&](const Json &row) {
            // Keeps the same half-open rule as instantWithin: an event without a readable date
            // passes only when neither bound is given.
            const std::optional<platform::DateTime> date
                = workplace::storedInstant(row, "event_date");
            return (!from || (date && !(*date < *from))) && (!to || (date && *date < *to));
        };
        const auto inCostRange = [&](const Json &row) {
            if (minCost.is_null() && maxCost.is_null())
                return true;
            // The first numeric amount in the order of the columns below stands for the event's
            // cost; amounts are not added up. An event with 60 for fuel and 12 for adblue counts
            // as 60, so a maximum of 50 leaves it out.
            std::optional<double> cost;
            for (const char *column : {"fuel_total_cost", "adblue_cost", "ev_cost", "other_cost"}) {
                const Json &value = row.value(column, Json());
                if (!cost && value.is_number())
                    cost = value.get<double>();
            }
            // Both bounds are inclusive: a minimum of 50 keeps an event of exactly 50. An event
            // with no amount at all fails as soon as either bound is given.
            return cost && (!minCost.is_number() || *cost >= minCost.get<double>())
                && (!maxCost.is_number() || *cost <= maxCost.get<double>());
        };
        Json events = Json::array();
        const QList<Json> rows = companyRows(*call.backend, kFleetEvents, companyId);
        // Walks the rows from last to first, so the answer follows their stored order reversed and
        // not event_date. An event entered late with an old date still comes near the top.
        for (auto row = rows.crbegin(); row != rows.crend(); ++row) {
            if (!vehicleId.is_null() && row->value("vehicle_id", Json()) != vehicleId)
                continue;
            if (own && platform::json::stringAt(*row, "driver_id") != call.caller.userId)
                continue;
            // A null filter lets every row through; those given are joined, so a row must pass all
            // of them.
            if ((!driverId.is_null() && row->value("driver_id", Json()) != driverId)
                || (!eventType.is_null() && row->value("event_type", Json()) != eventType)
                || !inPeriod(*row) || !inCostRange(*row))
                continue;
            // Copied because the name columns belong to the answer and not to the stored event.
            Json event = *row;
            withUsageNames(call, companyId, event);
            events.push_back(event);
        }
        return events;
    });
    backend.registerRpc(QStringLiteral("validate_vehicle_mileage"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "driver");
        const QString vehicleId = textParam(call, "p_vehicle_id");
        requireVehicle(call, companyId, vehicleId);
        const std::optional<double> previous
            = vehicleLatestMileage(*call.backend, companyId, vehicleId);
        const double mileage = call.params.value("p_mileage", 0.0);
        // A first reading passes, and so does one equal to the last. With 50000 on record, 49990
        // answers requires_override, and record_vehicle_mileage refuses that same reading unless
        // p_override_confirmed is true. Nothing is stored by this check.
        const bool valid = !previous || mileage >= *previous;
        Json result{
            {"is_valid", valid},
            {"previous_mileage", previous ? Json(*previous) : Json()},
            {"requires_override", !valid},
            {"warning_message", valid ? Json() : Json("The reading is below the last one.")}};
        return result;
    });
    // A reading below the last one needs the driver's confirmation.
    backend.registerRpc(QStringLiteral("record_vehicle_mileage"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const QString vehicleId = textParam(call, "p_vehicle_id");
        requireVehicle(call, companyId, vehicleId);
        // The records a reading refers to are checked before anything is written, so one that
        // fails its check leaves neither a history row nor a changed vehicle.
        workplace::requireCallerRecord(call, companyId, QStringLiteral("walkaround_checks"),
                                       "p_walkaround_check_id", "driver_id",
                                       QStringLiteral("Check not found."),
                                       QStringLiteral("This check is not yours."));
        workplace::requireCallerRecord(call, companyId, QStringLiteral("shift_vehicle_usage"),
                                       "p_shift_vehicle_usage_id", "driver_id",
                                       QStringLiteral("Vehicle usage not found."),
                                       QStringLiteral("This vehicle usage is not yours."));
        workplace::requireCallerRecord(call, companyId, QStringLiteral("fleet_usage_events"),
                                       "p_fleet_usage_event_id", "driver_id",
                                       QStringLiteral("Fleet usage event not found."),
                                       QStringLiteral("This fleet usage event is not yours."));
        // Must be read before the insert and the update below, since those change what
        // vehicleLatestMileage would answer.
        const std::optional<double> previous
            = vehicleLatestMileage(*call.backend, companyId, vehicleId);
        const double mileage = call.params.value("p_mileage", 0.0);
        const bool confirmed = call.params.value("p_override_confirmed", false);
        if (previous && mileage < *previous && !confirmed)
            throw platform::RestError(QStringLiteral("Mileage is lower than the last reading."),
                                      QStringLiteral("P0001"));
        // is_override is set only where the confirmation was needed. With 50000 on record, a
        // confirmed 50010 is stored with false and a confirmed 12 with true.
        Json row{{"company_id", companyId},
                 {"vehicle_id", vehicleId},
                 {"driver_id", call.caller.userId},
                 {"mileage", mileage},
                 {"source", call.params.value("p_source", Json())},
                 {"walkaround_check_id", call.params.value("p_walkaround_check_id", Json())},
                 {"shift_vehicle_usage_id", call.params.value("p_shift_vehicle_usage_id", Json())},
                 {"fleet_usage_event_id", call.params.value("p_fleet_usage_event_id", Json())},
                 {"is_override", confirmed && previous && mileage < *previous},
                 {"override_reason", call.params.value("p_override_reason", Json())},
                 {"recorded_at", nowText(*call.backend)}};
        const Json stored = call.backend->insertRows(kMileage, row).front();
        // Sets the record to this reading even when it is lower, unlike raiseVehicleLatestMileage.
        // Once 12 has been confirmed over 50000, a next reading of 30 is judged against 12 and
        // needs no confirmation.
        updateCompanyRow(*call.backend, kFleetVehicles, companyId, vehicleId,
                         [&](Json &vehicle) { vehicle["latest_mileage"] = mileage; });
        return stored;
    });
    // Newest first, each with its vehicle's registration and driver's name.
    backend.registerRpc(QStringLiteral("list_fleet_usage_alerts"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString status = textParam(call, "p_status");
        const QString vehicleId = textParam(call, "p_vehicle_id");
        const QString alertType = textParam(call, "p_alert_type");
        const std::optional<platform::DateTime> from = workplace::instantParam(call, "p_from");
        const std::optional<platform::DateTime> to = workplace::instantParam(call, "p_to");
        QList<Json> alerts;
        for (Json row : companyRows(*call.backend, kFleetAlerts, companyId)) {
            // An empty filter text means no filter. The period is applied to detected_at, with its
            // start inside and its end outside.
            if ((!status.isEmpty() && platform::json::stringAt(row, "status") != status)
                || (!vehicleId.isEmpty()
                    && platform::json::stringAt(row, "vehicle_id") != vehicleId)
                || (!alertType.isEmpty()
                    && platform::json::stringAt(row, "alert_type") != alertType)
                || !instantWithin(row, "detected_at", from, to))
                continue;
            withUsageNames(call, companyId, row);
            alerts.append(row);
        }
        // Compares the times as text with b before a, which gives newest first for times in one
        // ISO format. Alerts of the same time keep their stored order.
        std::stable_sort(alerts.begin(), alerts.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(b, "detected_at")
                < platform::json::stringAt(a, "detected_at");
        });
        Json list = Json::array();
        for (const Json &alert : alerts)
            list.push_back(alert);
        return list;
    });
    // Answers the alert: it leaves the open list, with who answered it and when.
    backend.registerRpc(QStringLiteral("acknowledge_fleet_usage_alert"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString now = nowText(*call.backend);
        // The update is limited to this workplace's rows, so the id of another workplace's alert
        // changes nothing and ends in the refusal below.
        const std::optional<Json> changed = updateCompanyRow(
            *call.backend, kFleetAlerts, companyId, textParam(call, "p_alert_id"), [&](Json &row) {
                row["status"] = "acknowledged";
                row["acknowledged_at"] = now;
                row["acknowledged_by"] = call.caller.userId;
            });
        if (!changed)
            workplace::refuse(QStringLiteral("Alert not found."), "P0002");
        // The names go onto a copy after the update, which keeps them out of the stored alert. The
        // answer is a list of one and not a bare alert.
        Json alert = *changed;
        withUsageNames(call, companyId, alert);
        return Json::array({alert});
    });
    backend.registerRpc(QStringLiteral("get_fleet_usage_dashboard"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        return fleetUsageTotals(*call.backend, companyId, workplace::instantParam(call, "p_from"),
                                workplace::instantParam(call, "p_to"));
    });
}

void registerJobs(LocalBackend &backend)
{
    backend.registerRpc(QStringLiteral("list_driver_vehicle_jobs"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const bool office
            = workplace::activeMembership(*call.backend, call.caller.userId, companyId, "office")
                  .has_value();
        // A caller without office membership gets only their own jobs, whatever p_mine_only says.
        // The office gets the whole workplace's unless it asks for its own.
        const bool mineOnly = call.params.value("p_mine_only", false) || !office;
        const Json kind = call.params.value("p_kind", Json());
        const Json status = call.params.value("p_status", Json());
        Json jobs = Json::array();
        for (Json row : companyRows(*call.backend, kJobs, companyId)) {
            if (mineOnly && platform::json::stringAt(row, "driver_id") != call.caller.userId)
                continue;
            if ((!kind.is_null() && row.value("kind", Json()) != kind)
                || (!status.is_null() && row.value("status", Json()) != status))
                continue;
            withDisplayNames(call, companyId, row);
            jobs.push_back(row);
        }
        return jobs;
    });
    backend.registerRpc(QStringLiteral("get_driver_vehicle_job"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // The role decides what jobOf may find: an office member can open any job of the
        // workplace, anyone else only a job allocated to them.
        const bool office
            = workplace::activeMembership(*call.backend, call.caller.userId, companyId, "office")
                  .has_value();
        // One job answers with the same names beside it as the list's jobs.
        Json job = jobOf(call, companyId, office);
        withDisplayNames(call, companyId, job);
        return job;
    });
    backend.registerRpc(QStringLiteral("allocate_driver_vehicle_job"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString vehicleId = textParam(call, "p_vehicle_id");
        requireVehicle(call, companyId, vehicleId);
        // No owner column is passed, because a preset belongs to the workplace and not to one
        // driver.
        workplace::requireCallerRecord(call, companyId, QStringLiteral("shift_note_presets"),
                                       "p_job_type_id", nullptr,
                                       QStringLiteral("Job type not found."));
        Json row{{"company_id", companyId},
                 {"driver_id", call.params.value("p_driver_id", Json())},
                 {"vehicle_id", vehicleId},
                 {"kind", call.params.value("p_kind", Json())},
                 {"status", "open"},
                 {"notes", call.params.value("p_notes", Json())},
                 {"due_at", call.params.value("p_due_at", Json())},
                 {"job_type_id", call.params.value("p_job_type_id", Json())},
                 {"created_by", call.caller.userId}};
        const Json job = call.backend->insertRows(kJobs, row).front();
        const QString driverId = platform::json::stringAt(job, "driver_id");
        // A job can be laid without a driver; it is then stored and no notice goes out.
        if (!driverId.isEmpty()) {
            QString registration;
            for (const Json &vehicle : call.backend->rows(QStringLiteral("vehicles"))) {
                if (platform::json::stringAt(vehicle, "id") == vehicleId)
                    registration = platform::json::stringAt(vehicle, "registration");
            }
            // Any kind other than run_out reads as cleaning in the message, so a further kind
            // would need its own wording here.
            const QString kind = platform::json::stringAt(job, "kind") == QLatin1String("run_out")
                ? QStringLiteral("run-out")
                : QStringLiteral("cleaning");
            QString message = QStringLiteral("You have a %1 job on %2.").arg(kind, registration);
            // A missing or unreadable due time only leaves this sentence out, since the job is
            // already stored. Without it the text is, for example, You have a run-out job on AB12.
            if (const std::optional<platform::DateTime> due
                = platform::DateTime::parseIso8601(platform::json::stringAt(job, "due_at")))
                message += QStringLiteral(" Due %1.")
                               .arg(notices::companyDateTimeText(*call.backend, companyId, *due));
            notices::notifyDriver(*call.backend, companyId, driverId,
                                  QStringLiteral("driverJobAssigned"), QString(),
                                  QStringLiteral("Job assigned"), message);
        }
        return job;
    });
    backend.registerRpc(
        QStringLiteral("set_driver_vehicle_job_clock_out"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            // Called for its error alone: an unknown job is reported as not found before the
            // cover's parameters are judged.
            jobOf(call, companyId, true);
            // A job's clock-out cover is its extension and a zone of the workplace's; a point and
            // radius of its own are not kept.
            for (const char *param : {"p_latitude", "p_longitude", "p_radius_metres"}) {
                if (!platform::json::valueAt(call.params, param).is_null())
                    workplace::refuse(QStringLiteral("A job's clock-out cover is a zone; a point "
                                                     "and radius are not kept."),
                                      "22023");
            }
            workplace::requireCallerRecord(call, companyId, QStringLiteral("job_clock_out_zones"),
                                           "p_zone_id", nullptr,
                                           QStringLiteral("Clock-out zone not found."));
            // Both values are written on every call, so leaving one out clears what an earlier
            // call set. Sending only a zone, for example, resets the extension to null.
            return changeJob(call, companyId, true, [&](Json &row) {
                row["clock_out_extend_minutes"] = call.params.value("p_extend_minutes", Json());
                row["clock_out_zone_id"] = call.params.value("p_zone_id", Json());
            });
        });
    backend.registerRpc(QStringLiteral("cancel_driver_vehicle_job"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString now = nowText(*call.backend);
        // The row stays in the table, so a cancelled job is still listed unless the client filters
        // by status.
        return changeJob(call, companyId, true, [&](Json &row) {
            row["status"] = "cancelled";
            row["cancelled_at"] = now;
        });
    });
    backend.registerRpc(QStringLiteral("start_driver_vehicle_job"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "driver");
        const QString now = nowText(*call.backend);
        // The status is not touched here; started_at is what tells a started job from one still
        // waiting. Passing false for the office flag limits the change to the caller's own job.
        const Json job = changeJob(call, companyId, false, [&](Json &row) {
            row["started_at"] = now;
            row["start_mileage"] = call.params.value("p_start_mileage", Json());
            row["start_fuel_level"] = call.params.value("p_start_fuel_level", Json());
            row["start_adblue_level"] = call.params.value("p_start_adblue_level", Json());
        });
        // A start mileage below the vehicle's record does not fail the start: it stays on the job
        // and the record keeps its higher figure. No history row is written either, so the
        // dashboard's miles, which are drawn from the history, don't include it.
        raiseVehicleLatestMileage(*call.backend, companyId,
                                  platform::json::stringAt(job, "vehicle_id"),
                                  job.value("start_mileage", Json()));
        return job;
    });
    backend.registerRpc(QStringLiteral("complete_driver_vehicle_job"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "driver");
        const QString now = nowText(*call.backend);
        // The end values are written in the same change as the status; those the driver leaves out
        // are stored as null and don't hold up the completion.
        const Json job = changeJob(call, companyId, false, [&](Json &row) {
            row["status"] = "completed";
            row["completed_at"] = now;
            row["completed_notes"] = call.params.value("p_completed_notes", Json());
            row["end_mileage"] = call.params.value("p_end_mileage", Json());
            row["end_fuel_level"] = call.params.value("p_end_fuel_level", Json());
            row["end_adblue_level"] = call.params.value("p_end_adblue_level", Json());
        });
        // Works from the end mileage just stored on the job. With 50000 on the vehicle's record
        // and 50120 at the end, the record becomes 50120; when the driver gave no mileage it stays
        // at 50000.
        raiseVehicleLatestMileage(*call.backend, companyId,
                                  platform::json::stringAt(job, "vehicle_id"),
                                  job.value("end_mileage", Json()));
        return job;
    });
    // The local backend has no job types that ask for an end-of-use clean.
    backend.registerRpc(
        QStringLiteral("allocate_end_of_use_sweeping_mopping"), [](const RpcCall &call) {
            // The use whose end asks for the job is the driver's own; the
            // backend lays no job itself.
            const QString companyId = callerCompanyId(call, "driver");
            workplace::requireCallerRecord(call, companyId, QStringLiteral("shift_vehicle_usage"),
                                           "p_usage_id", "driver_id",
                                           QStringLiteral("Vehicle usage not found."),
                                           QStringLiteral("This vehicle usage is not yours."));
            return Json();
        });
}

// The workplace a driver's call is for: the one named, when the caller drives there, else the
// caller's own.
QString driverCallCompanyId(const RpcCall &call)
{
    const QString named = textParam(call, "p_company_id");
    if (named.isEmpty())
        return callerCompanyId(call, "driver");
    // A named workplace where the caller doesn't drive is refused and not swapped for their own,
    // so a client can't mistake one workplace's vehicles for another's.
    if (!workplace::activeMembership(*call.backend, call.caller.userId, named, "driver"))
        workplace::refuse(QStringLiteral("Driver access required."), "42501");
    return named;
}

void registerDriverVehicleNotices(LocalBackend &backend)
{
    // The office's notices about the workplace's vehicles, newest first, each with the
    // vehicle's registration.
    backend.registerRpc(
        QStringLiteral("list_driver_vehicle_availability"), [](const RpcCall &call) {
            const QString companyId = driverCallCompanyId(call);
            // Built once up front, so that each notice finds its registration without another pass
            // over the vehicles.
            QHash<QString, QString> registrations;
            for (const Json &vehicle : companyRows(*call.backend, kFleetVehicles, companyId))
                registrations.insert(platform::json::stringAt(vehicle, "id"),
                                     platform::json::stringAt(vehicle, "registration"));
            QList<Json> notices
                = companyRows(*call.backend, QStringLiteral("driver_vehicle_notices"), companyId);
            // Sorted by the text of occurred_at, so newest first depends on the times sharing one
            // ISO format; notices of the same time keep their stored order.
            std::stable_sort(notices.begin(), notices.end(), [](const Json &a, const Json &b) {
                return platform::json::stringAt(b, "occurred_at")
                    < platform::json::stringAt(a, "occurred_at");
            });
            Json list = Json::array();
            for (Json notice : notices) {
                // A vehicle that is not found gives an empty text here, where withUsageNames would
                // give null.
                notice["registration"]
                    = registrations.value(platform::json::stringAt(notice, "vehicle_id"));
                list.push_back(notice);
            }
            return list;
        });
    // Only documents the office made visible to drivers, not archived, of the vehicle when one
    // is named; each with its type's name and the vehicle's registration.
    backend.registerRpc(
        QStringLiteral("list_driver_visible_vehicle_documents"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "driver");
            const QString vehicleId = textParam(call, "p_vehicle_id");
            QHash<QString, QString> typeNames;
            for (const Json &type :
                 companyRows(*call.backend, QStringLiteral("vehicle_document_types"), companyId))
                typeNames.insert(platform::json::stringAt(type, "id"),
                                 platform::json::stringAt(type, "name"));
            QHash<QString, QString> registrations;
            for (const Json &vehicle : companyRows(*call.backend, kFleetVehicles, companyId))
                registrations.insert(platform::json::stringAt(vehicle, "id"),
                                     platform::json::stringAt(vehicle, "registration"));
            Json list = Json::array();
            for (Json document :
                 companyRows(*call.backend, QStringLiteral("vehicle_documents"), companyId)) {
                // Either archive mark is enough to hold a document back: the archived status
                // alone, or an archived_at time alone. A missing visibility also keeps it from
                // drivers, as only the exact value passes.
                if (platform::json::stringAt(document, "visibility")
                        != QLatin1String("driver_visible")
                    || platform::json::stringAt(document, "status") == QLatin1String("archived")
                    || !document.value("archived_at", Json()).is_null())
                    continue;
                if (!vehicleId.isEmpty()
                    && platform::json::stringAt(document, "vehicle_id") != vehicleId)
                    continue;
                // The two lookups below give empty text when nothing is found, so both keys are on
                // every document answered.
                document["document_type_name"]
                    = typeNames.value(platform::json::stringAt(document, "document_type_id"));
                document["vehicle_registration"]
                    = registrations.value(platform::json::stringAt(document, "vehicle_id"));
                list.push_back(document);
            }
            return list;
        });
}

} // namespace

// The vehicle's record carries its latest mileage from the day it joins the fleet and every
// recorded reading updates it; the history answers only for a vehicle whose record has none. A
// reading taken under an override (an odometer replaced) stands as the previous one for the next.
std::optional<double> vehicleLatestMileage(const LocalBackend &backend, const QString &companyId,
                                           const QString &vehicleId)
{
    for (const Json &vehicle : companyRows(backend, kFleetVehicles, companyId)) {
        if (platform::json::stringAt(vehicle, "id") != vehicleId)
            continue;
        const Json &recorded = vehicle.value("latest_mileage", Json());
        // A figure on the vehicle's record wins at once, even when the history holds a higher or
        // newer one. A missing or non-numeric figure falls through to the history.
        if (recorded.is_number())
            return recorded.get<double>();
    }
    std::optional<double> latest;
    QString latestAt;
    for (const Json &row : companyRows(backend, kMileage, companyId)) {
        if (platform::json::stringAt(row, "vehicle_id") != vehicleId)
            continue;
        const Json &mileage = row.value("mileage", Json());
        const QString at = platform::json::stringAt(row, "recorded_at");
        // The newest reading counts and not the highest: 50000 followed by 12 answers 12. Times
        // are compared as ISO text, and on a tie the row that comes later wins.
        if (mileage.is_number() && (!latest || at >= latestAt)) {
            latest = mileage.get<double>();
            latestAt = at;
        }
    }
    // Empty when neither the record nor the history holds a number. The callers here then accept
    // whatever number comes, as there is nothing to compare it with.
    return latest;
}

void raiseVehicleLatestMileage(LocalBackend &backend, const QString &companyId,
                               const QString &vehicleId, const Json &mileage)
{
    // Jobs may carry no mileage, so a null figure or an empty vehicle id ends quietly here and
    // doesn't fail the start or completion that made the call.
    if (!mileage.is_number() || vehicleId.isEmpty())
        return;
    const std::optional<double> latest = vehicleLatestMileage(backend, companyId, vehicleId);
    // Only a higher figure is written: over 50000, a 50020 is stored, while 50000 and 49990 change
    // nothing, not even updated_at. Lowering the record is left to a confirmed reading in
    // record_vehicle_mileage.
    if (latest && mileage.get<double>() <= *latest)
        return;
    const QString now = workplace::nowText(backend);
    workplace::updateCompanyRow(backend, kFleetVehicles, companyId, vehicleId, [&](Json &row) {
        row["latest_mileage"] = mileage;
        row["updated_at"] = now;
    });
}

void registerFleetFunctions(LocalBackend &backend)
{
    registerFleetUsage(backend);
    registerJobs(backend);
    registerDriverVehicleNotices(backend);
    // The one verdict on whether a vehicle may be driven, first cause first: an open critical
    // defect, the office's out-of-service status, an MOT run out, then a schedule that blocks
    // (overdue, or marked blocking). A restricted vehicle may be driven once the driver confirms.
    backend.registerRpc(QStringLiteral("get_vehicle_effective_status"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const QString vehicleId = textParam(call, "p_vehicle_id");
        requireVehicle(call, companyId, vehicleId);
        // Builds the one shape that all outcomes share, so the cases below differ only in their
        // values and a client reads each answer the same way.
        const auto verdict
            = [&](const char *status, const QString &reason, bool blocks, const Json &message) {
                  return Json{{"vehicle_id", vehicleId},   {"status", status},
                              {"reason", reason},          {"blocks_use", blocks},
                              {"driver_message", message}, {"checked_at", nowText(*call.backend)}};
              };
        // A defect counts as open unless its status is one of these three. A missing or unfamiliar
        // status therefore still blocks the vehicle.
        static const QStringList closedStatuses
            = {QStringLiteral("repaired"), QStringLiteral("verified"), QStringLiteral("closed")};
        for (const Json &defect :
             companyRows(*call.backend, QStringLiteral("defects"), companyId)) {
            // The first match returns at once, so a vehicle with an open critical defect and an
            // expired MOT reports the defect. Reordering the checks in this handler changes the
            // cause the driver is told.
            if (platform::json::stringAt(defect, "vehicle_id") != vehicleId
                || platform::json::stringAt(defect, "severity") != QLatin1String("critical")
                || closedStatuses.contains(platform::json::stringAt(defect, "status")))
                continue;
            return verdict("defect_do_not_use", QStringLiteral("Open critical defect"), true,
                           "This vehicle has a critical safety defect. Do not drive it; contact "
                           "the office.");
        }
        // requireVehicle has already found a row with this id in the workplace, so the loop below
        // fills this in.
        Json vehicle;
        for (const Json &row : companyRows(*call.backend, kFleetVehicles, companyId)) {
            if (platform::json::stringAt(row, "id") == vehicleId)
                vehicle = row;
        }
        if (platform::json::stringAt(vehicle, "operational_status")
            == QLatin1String("outOfService"))
            return verdict("off_road", QStringLiteral("Out of service"), true,
                           "This vehicle is out of service. Do not drive it; contact the office.");
        const QString motExpiry = platform::json::stringAt(vehicle, "mot_expiry").left(10);
        const QString today = call.backend->now().toUTC().date().toString(Qt::ISODate);
        // Both dates are ISO text of ten characters, so they compare in calendar order, with today
        // taken as the UTC day. The expiry day itself still counts as valid: an expiry on the 10th
        // blocks from the 11th. A vehicle with no expiry on record is not blocked here.
        if (!motExpiry.isEmpty() && motExpiry < today)
            return verdict("compliance_blocked", QStringLiteral("MOT expired"), true,
                           "This vehicle's MOT has expired. Do not drive it; contact the office.");
        // Asked last, so maintenance is named only when no defect, status or MOT cause applies.
        // The item's title leads both texts: one called Brake test gives the reason Brake test
        // overdue.
        if (const std::optional<Json> item
            = blockingMaintenanceItem(*call.backend, companyId, vehicleId)) {
            const QString title = platform::json::stringAt(*item, "title");
            return verdict("scheduled_maintenance", title + QStringLiteral(" overdue"), true,
                           Json(title
                                + QStringLiteral(" is overdue. Do not drive this vehicle until "
                                                 "the office clears it.")));
        }
        // Reached only when none of the causes above applied, so the reason is empty and there is
        // no message for the driver.
        return verdict("available", QString(), false, Json());
    });
}

} // namespace localbackend::functions
