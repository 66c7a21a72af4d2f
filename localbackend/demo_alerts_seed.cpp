/*
 * Gives one demo company a day's worth of alert data: an acknowledged and a resolved alert, two
 * depot devices, and a driver using a vehicle other than the planned one. It reads companies,
 * depots, vehicles, shifts and attendance from the backend, so those rows must be there first. Row
 * ids derive from the day, and the acknowledged alert's id marks the day as done. The vehicle swap
 * comes last and is left out when no shift or vehicle suits.
 */
#include "localbackend/demo_alerts_seed.h"

#include "localbackend/demo_seed_support.h"

#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_alerts_seed_detail {

// Ids from the day and a name: a second start on the same day adds nothing.
QString alertsDayId(const QDate &day, const char *name)
{
    // This constant must stay as it is: with another one the same day would give other ids, and
    // the checks for rows already seeded would miss them.
    static const QUuid kSpace = QUuid::fromString(u"0b6f7d3a-52c4-4e1b-8f0d-3a9c6e2b7d15");
    return demo_seed::dayId(kSpace, day, name);
}

QString alertsIso(const QDateTime &value)
{
    return demo_seed::isoUtc(value);
}

bool alertsHasRow(const LocalBackend &backend, const QString &table, const QString &id)
{
    return demo_seed::hasRow(backend, table, id);
}

// Gives an empty string when no vehicle has the id.
QString registrationOf(const LocalBackend &backend, const QString &vehicleId)
{
    for (const Json &row : backend.rows(QStringLiteral("vehicles"))) {
        if (platform::json::stringAt(row, "id") == vehicleId)
            return platform::json::stringAt(row, "registration");
    }
    return {};
}

// A driver clocked in today on a shift with a planned vehicle takes another of the workplace's.
void seedVehicleSwap(LocalBackend &backend, const QDate &today, const QString &companyId,
                     const QStringList &vehicles, const QDateTime &now)
{
    const QTimeZone london("Europe/London");
    // Keyed by shift id, and limited to attendance of this company that has a start and no end,
    // which is what counts as clocked in.
    QHash<QString, Json> openAttendance;
    for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
        if (platform::json::stringAt(row, "company_id") == companyId
            && !platform::json::stringAt(row, "actual_start").isEmpty()
            && platform::json::stringAt(row, "actual_end").isEmpty())
            openAttendance.insert(platform::json::stringAt(row, "shift_id"), row);
    }
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const QString shiftId = platform::json::stringAt(shift, "id");
        const Json planned = shift.value("assigned_vehicle_ids", Json::array());
        const QDateTime begins = QDateTime::fromString(
            platform::json::stringAt(shift, "scheduled_start"), Qt::ISODate);
        // The day is compared in London time, not UTC: in summer a shift starting at 23:30 UTC on
        // 30 June begins at 00:30 on 1 July there. The test for a non-empty array must also come
        // before front() is called below.
        if (platform::json::stringAt(shift, "company_id") != companyId
            || !openAttendance.contains(shiftId) || !planned.is_array() || planned.empty()
            || begins.toTimeZone(london).date() != today)
            continue;
        const QString plannedId = planned.front().get<QString>();
        // The vehicle is taken a quarter of an hour into the shift, but never in the future. For a
        // 09:00 start that is 09:15 when now is 11:00, and 09:05 when now is 09:05.
        const QDateTime taken = std::min(now, begins.addSecs(15 * 60));
        const QDateTime ends
            = QDateTime::fromString(platform::json::stringAt(shift, "scheduled_end"), Qt::ISODate);
        // One the driver can drive that nobody else holds until the shift is over, and that no
        // rota plans (the jobs laid later take their drivers' own): a vehicle is with one
        // driver at a time.
        QSet<QString> plannedOnRota;
        // Shifts of every day and company are scanned, so a vehicle planned anywhere on the rota
        // is ruled out, not just one planned today.
        for (const Json &row : backend.rows(QStringLiteral("shifts"))) {
            for (const Json &id : row.value("assigned_vehicle_ids", Json::array()))
                plannedOnRota.insert(platform::json::string(id));
        }
        QString other;
        // The first vehicle that passes wins, in the order the caller listed them. A row without
        // is_active counts as active. The vehicle must be free until the later of the shift's end
        // and now, so for a shift due to end at 17:00 with the driver still clocked in at 18:00
        // the check runs to 18:00.
        for (const QString &id : vehicles) {
            const Json vehicle
                = demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "id", id);
            if (id == plannedId || plannedOnRota.contains(id) || !vehicle.value("is_active", true)
                || platform::json::stringAt(vehicle, "operational_status")
                    == QLatin1String("outOfService")
                || platform::json::stringAt(vehicle, "vehicle_type") == QLatin1String("trailer")
                || !demo_seed::vehicleIsFree(backend, id,
                                             platform::json::stringAt(shift, "driver_id"), taken,
                                             std::max(ends, now)))
                continue;
            other = id;
            break;
        }
        // With no vehicle to spare the search ends here rather than going on to later shifts, and
        // the day simply has no swap.
        if (other.isEmpty())
            return;
        // The row carries no end time and is marked active, so the use reads as still running. The
        // driver fields are copied from the shift, with null where it has none, and the mileage
        // falls back to 0.
        backend.insertRows(
            QStringLiteral("shift_vehicle_usage"),
            Json{{"id", alertsDayId(today, "usage-swap")},
                 {"company_id", companyId},
                 {"shift_id", shiftId},
                 {"driver_id", shift.value("driver_id", Json())},
                 {"driver_name_snapshot", shift.value("driver_name_snapshot", Json())},
                 {"vehicle_id", other},
                 {"vehicle_registration_snapshot", registrationOf(backend, other)},
                 {"started_at", alertsIso(taken)},
                 // Taken at the vehicle's reading, as the driver app records a use's start.
                 {"start_mileage",
                  demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "id", other)
                      .value("latest_mileage", Json(0))},
                 {"status", "active"}});
        // One swap is enough, and the usage id depends on the day alone, so a second row would
        // repeat it.
        return;
    }
}

} // namespace demo_alerts_seed_detail

// Does nothing when no company qualifies; no marker row is written then, so a later call on the
// same day tries again.
void seedDemoAlerts(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_alerts_seed_detail;
    // Both alerts go in with a single insert, so finding this one stands for the pair.
    if (d::alertsHasRow(backend, QStringLiteral("alerts"), d::alertsDayId(today, "acknowledged")))
        return;
    // The demo workplace: the first company with a depot and at least two vehicles.
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        QString depotId;
        for (const Json &row : backend.rows(QStringLiteral("depots"))) {
            if (platform::json::stringAt(row, "company_id") == companyId) {
                depotId = platform::json::stringAt(row, "id");
                break;
            }
        }
        // Collects all the company's vehicles, not just two, because the swap later picks its
        // candidate from this list.
        QStringList vehicles;
        for (const Json &row : backend.rows(QStringLiteral("vehicles"))) {
            if (platform::json::stringAt(row, "company_id") == companyId)
                vehicles.append(platform::json::stringAt(row, "id"));
        }
        // A swap needs a vehicle besides the planned one, and the devices need a depot to belong
        // to; a company lacking either is passed over for the next.
        if (depotId.isEmpty() || vehicles.size() < 2)
            continue;

        const QTimeZone london("Europe/London");
        // The alert times hang on this moment. With now at 12:00 the alerts are detected at 10:00.
        // At 01:00 the two hours would reach into yesterday, so 00:05 is used. At 00:10 the
        // 25-minute limit wins and gives 23:45 the evening before.
        const QDateTime now = demo_seed::storyNow(backend, today);
        // Handled since: acknowledged and resolved before now.
        const QDateTime earlier
            = std::min(std::max(QDateTime(today, QTime(0, 5), london), now.addSecs(-2 * 3600)),
                       now.addSecs(-25 * 60));
        const QString ownerId = platform::json::stringAt(company, "owner_id");
        // Detection lies at least 25 minutes back, so the acknowledgement 10 minutes after it and
        // the resolution 20 minutes after it both fall before now.
        Json acknowledged{{"id", d::alertsDayId(today, "acknowledged")},
                          {"company_id", companyId},
                          {"type", "walkaroundMissing"},
                          {"severity", "warning"},
                          {"status", "acknowledged"},
                          {"title", "Walkaround not submitted"},
                          {"message", "No walkaround check within 30 minutes of the start."},
                          {"detected_at", d::alertsIso(earlier)},
                          {"acknowledged_at", d::alertsIso(earlier.addSecs(10 * 60))}};
        Json resolved{{"id", d::alertsDayId(today, "resolved")},
                      {"company_id", companyId},
                      {"type", "driverLate"},
                      {"severity", "info"},
                      {"status", "resolved"},
                      {"title", "Driver running late"},
                      {"message", "Clock-in came after the grace minutes."},
                      {"detected_at", d::alertsIso(earlier)},
                      {"resolved_at", d::alertsIso(earlier.addSecs(20 * 60))},
                      {"resolution_note", "Driver called in, traffic on the ring road."}};
        // A company without an owner gets alerts that leave out who handled them, rather than an
        // empty id.
        if (!ownerId.isEmpty()) {
            acknowledged["acknowledged_by"] = ownerId;
            resolved["resolved_by"] = ownerId;
        }
        backend.insertRows(QStringLiteral("alerts"), Json::array({acknowledged, resolved}));

        // The devices have a check of their own, apart from the alerts' one above. The gateway
        // stands for both, as they are inserted together. The kiosk is given no heartbeat time at
        // all, while the gateway's is now.
        if (!d::alertsHasRow(backend, QStringLiteral("depot_devices"),
                             d::alertsDayId(today, "gateway-online"))) {
            backend.insertRows(QStringLiteral("depot_devices"),
                               Json::array({Json{{"id", d::alertsDayId(today, "gateway-online")},
                                                 {"company_id", companyId},
                                                 {"depot_id", depotId},
                                                 {"name", "Tea hut gateway"},
                                                 {"device_type", "teaHutGateway"},
                                                 {"last_heartbeat_at", d::alertsIso(now)}},
                                            Json{{"id", d::alertsDayId(today, "kiosk-silent")},
                                                 {"company_id", companyId},
                                                 {"depot_id", depotId},
                                                 {"name", "Yard office kiosk"},
                                                 {"device_type", "officeKiosk"}}}));
        }
        // Uses the same now as the alerts, so all of the day's rows agree on the time.
        d::seedVehicleSwap(backend, today, companyId, vehicles, now);
        // Stops at the first company that qualifies: the ids hold the day and a name but no
        // company, so a second one would repeat them.
        return;
    }
}

} // namespace localbackend
