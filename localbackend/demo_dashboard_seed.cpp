#include "localbackend/demo_dashboard_seed.h"

#include "localbackend/demo_seed_support.h"

#include <QTimeZone>
#include <QUuid>
#include <algorithm>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_dashboard_seed_detail {

// Ids made from the day and a name, so a second start on the same day finds its rows and adds
// none, and a later day's start adds that day's.
QString dayId(const QDate &day, const char *name)
{
    static const QUuid kSpace = QUuid::fromString(u"6c1f2b8e-3f0a-4d7c-9a61-5d2f8e0b7c41");
    return demo_seed::dayId(kSpace, day, name);
}

QString iso(const QDateTime &value)
{
    return demo_seed::isoUtc(value);
}

bool hasRow(const LocalBackend &backend, const QString &table, const char *key,
            const QString &value)
{
    return !demo_seed::firstRowWhere(backend, table, key, value).is_null();
}

// The morning check's answers: its one fault is the defect it raised.
Json dashboardCheckAnswers()
{
    const auto answer = [](const char *id, const char *section, const char *title,
                           const char *status, const char *notes) {
        return Json{{"id", id},
                    {"section", section},
                    {"title", title},
                    {"status", status},
                    {"defectNotes", notes}};
    };
    return Json::array(
        {answer("lights", "Lights & indicators", "Headlights", "clear", ""),
         answer("indicators", "Lights & indicators", "Indicators", "clear", ""),
         answer("tyres", "Wheels & tyres", "Tyres and wheel nuts", "clear", ""),
         answer("mirrors", "Cab", "Mirrors", "fault", "Nearside mirror glass cracked."),
         answer("horn", "Cab", "Horn", "ok", "")});
}

struct DemoDriver
{
    QString id;
    QString name;
};

void seedDay(LocalBackend &backend, const QDate &today, const Json &company,
             const QList<DemoDriver> &drivers, const QStringList &vehicles,
             const QStringList &registrations, const Json &depotRow);

} // namespace demo_dashboard_seed_detail

void seedDemoDashboardDay(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_dashboard_seed_detail;
    // The demo workplace: the first company with drivers, vehicles and a depot to lay the day on.
    const QList<Json> companies = backend.rows(QStringLiteral("companies"));
    QHash<QString, QString> names;
    for (const Json &profile : backend.rows(QStringLiteral("profiles")))
        names.insert(platform::json::stringAt(profile, "id"),
                     platform::json::stringAt(profile, "display_name"));
    for (const Json &company : companies) {
        const QString companyId = platform::json::stringAt(company, "id");
        QList<d::DemoDriver> drivers;
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "company_id") == companyId
                && platform::json::stringAt(membership, "role") == QLatin1String("driver")) {
                const QString id = platform::json::stringAt(membership, "user_id");
                drivers.append({id, names.value(id)});
            }
        }
        QStringList vehicles;
        QStringList registrations;
        for (const Json &row : backend.rows(QStringLiteral("vehicles"))) {
            if (platform::json::stringAt(row, "company_id") == companyId) {
                vehicles.append(platform::json::stringAt(row, "id"));
                registrations.append(platform::json::stringAt(row, "registration"));
            }
        }
        std::optional<Json> depot;
        for (const Json &row : backend.rows(QStringLiteral("depots"))) {
            if (platform::json::stringAt(row, "company_id") == companyId) {
                depot = row;
                break;
            }
        }
        if (drivers.size() >= 3 && vehicles.size() >= 3 && depot) {
            d::seedDay(backend, today, company, drivers, vehicles, registrations, *depot);
            return;
        }
    }
}

namespace demo_dashboard_seed_detail {

void seedDay(LocalBackend &backend, const QDate &today, const Json &company,
             const QList<DemoDriver> &drivers, const QStringList &vehicles,
             const QStringList &registrations, const Json &depotRow)
{
    namespace d = demo_dashboard_seed_detail;
    const QString companyId = platform::json::stringAt(company, "id");
    if (d::hasRow(backend, QStringLiteral("walkaround_checks"), "id", d::dayId(today, "check")))
        return;
    const std::optional<Json> depot = depotRow;
    const int grace = depot->value("attendance_grace_minutes", 10);
    // A driver works from their home depot, the one their profile names; the workplace's first
    // depot for one who has none.
    const auto depotOf = [&](const QString &driverId) {
        const Json chosen = demo_seed::homeDepotOf(backend, driverId, *depot);
        return std::pair{platform::json::stringAt(chosen, "id"),
                         platform::json::stringAt(chosen, "name")};
    };

    // The board's three cases (on time, late, not arrived) on shifts that began a while before
    // now, so it has someone on whatever the hour the demo is opened: each driver's own shift of
    // the rota when it has begun, else a cover shift laid where the driver has no other.
    const QTimeZone london("Europe/London");
    const QDateTime midnight(today, QTime(0, 0), london);
    const QDateTime now = demo_seed::storyNow(backend, today);
    // Late enough for the late arrival and the not-arrived alert to have happened by now.
    const QDateTime start
        = std::min(std::max(midnight.addSecs(60), now.addSecs(-90 * 60)), now.addSecs(-40 * 60));

    struct Cover
    {
        const char *key;
        int offsetMinutes;
        std::optional<int> arrivedAfter; // minutes after the start
        const char *reason;
    };
    const Cover covers[] = {
        {"on-time", 0, 0, nullptr},
        {"late", 10, grace + 12, "Stuck behind a breakdown on the M27"},
        {"not-arrived", 20, std::nullopt, nullptr},
    };
    const auto moment = [](const Json &row, const char *column) {
        return QDateTime::fromString(platform::json::stringAt(row, column), Qt::ISODate);
    };
    // No leave or sickness in effect over the time.
    const auto onLeaveFree = [&](const QString &driverId, const QDateTime &from,
                                 const QDateTime &to) {
        for (const Json &request : backend.rows(QStringLiteral("driver_availability_requests"))) {
            if (platform::json::stringAt(request, "driver_id") == driverId
                && demo_seed::leaveInEffect(request) && moment(request, "start_at") < to
                && from < moment(request, "end_at"))
                return false;
        }
        return true;
    };
    // The driver's shift of today's rota that began in time for the case, or none.
    const auto rotaShiftOf = [&](const QString &driverId, qint64 minutesBefore) {
        for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
            const QDateTime begins = moment(shift, "scheduled_start");
            if (platform::json::stringAt(shift, "driver_id") == driverId
                && !platform::json::stringAt(shift, "rota_week_id").isEmpty()
                && platform::json::stringAt(shift, "status") == QLatin1String("scheduled")
                && begins.isValid() && begins.toTimeZone(london).date() == today
                && begins.addSecs(minutesBefore * 60) <= now && moment(shift, "scheduled_end") > now
                && onLeaveFree(driverId, begins, moment(shift, "scheduled_end"))
                && !d::hasRow(backend, QStringLiteral("attendance"), "shift_id",
                              platform::json::stringAt(shift, "id")))
                return shift;
        }
        return Json();
    };
    // Still clocked in to an earlier shift (a demo kept from a day before): a driver is clocked
    // in to one shift at a time, so they are given none of today's cases.
    const auto stillClockedIn = [&](const QString &driverId, const QDateTime &before) {
        for (const Json &row : backend.rows(QStringLiteral("attendance"))) {
            const QDateTime in = moment(row, "actual_start");
            if (platform::json::stringAt(row, "driver_id") == driverId && in.isValid()
                && in < before && platform::json::stringAt(row, "actual_end").isEmpty())
                return true;
        }
        return false;
    };
    const auto isFree = [&](const QString &driverId, const QDateTime &from, const QDateTime &to) {
        return demo_seed::driverIsFree(backend, driverId, from, to);
    };
    QString onTimeShiftId;
    int onTimeDriver = 0;
    // The vehicle the on-time driver's shift plans, which their check is of.
    QString onTimeVehicle = demo_seed::rotaVehicleOf(backend, drivers.at(0).id, vehicles.at(0));
    QList<int> used;
    for (int i = 0; i < 3; ++i) {
        const Cover &cover = covers[i];
        const qint64 needed = cover.arrivedAfter ? *cover.arrivedAfter : grace;
        QDateTime shiftStart = start.addSecs(qint64(cover.offsetMinutes) * 60);
        QDateTime shiftEnd;
        QString shiftId;
        // The case's own driver when at work, else the next who is; never the driver who signs
        // in (the first), whose shift of today waits to be started in the driver app.
        int chosen = -1;
        for (int n = 0; n < drivers.size() && chosen < 0; ++n) {
            const int candidate = (i + 1 + n) % int(drivers.size());
            if (candidate == 0 || used.contains(candidate))
                continue;
            shiftEnd = shiftStart.addSecs(8 * 3600);
            // One who clocks in for the case is not still clocked in to an earlier shift; one
            // who has not arrived may be.
            if (cover.arrivedAfter && stillClockedIn(drivers.at(candidate).id, now))
                continue;
            const Json rota = rotaShiftOf(drivers.at(candidate).id, needed + 2);
            if (!rota.is_null()) {
                chosen = candidate;
                shiftId = platform::json::stringAt(rota, "id");
                shiftStart = moment(rota, "scheduled_start");
                shiftEnd = moment(rota, "scheduled_end");
            } else if (isFree(drivers.at(candidate).id, shiftStart, shiftEnd)
                       || isFree(drivers.at(candidate).id, shiftStart,
                                 (shiftEnd = shiftStart.addSecs(4 * 3600)))) {
                // Eight hours where the driver has nothing else, else a short cover of four.
                chosen = candidate;
                shiftId = d::dayId(today, cover.key);
                const auto [depotId, depotName] = depotOf(drivers.at(candidate).id);
                backend.insertRows(QStringLiteral("shifts"),
                                   Json{{"id", shiftId},
                                        {"company_id", companyId},
                                        {"driver_id", drivers.at(candidate).id},
                                        {"driver_name_snapshot", drivers.at(candidate).name},
                                        {"depot_id", depotId},
                                        {"depot_name_snapshot", depotName},
                                        {"scheduled_start", d::iso(shiftStart)},
                                        {"scheduled_end", d::iso(shiftEnd)},
                                        {"break_minutes", 30},
                                        {"status", "scheduled"},
                                        {"notes", "Cover shift"},
                                        {"vehicle_assignment_mode", "fixed"},
                                        // The driver's own: another's would be
                                        // with two drivers at once.
                                        {"assigned_vehicle_ids",
                                         Json::array({demo_seed::rotaVehicleOf(
                                             backend, drivers.at(candidate).id, vehicles.at(i))})},
                                        {"created_at", d::iso(shiftStart.addSecs(-3600))}});
            }
        }
        if (chosen < 0)
            continue;
        used.append(chosen);
        const DemoDriver &driver = drivers.at(chosen);
        if (i == 0) {
            onTimeShiftId = shiftId;
            onTimeDriver = chosen;
            const Json planned
                = demo_seed::firstRowWhere(backend, QStringLiteral("shifts"), "id", shiftId)
                      .value("assigned_vehicle_ids", Json::array());
            onTimeVehicle = planned.is_array() && !planned.empty() && planned.front().is_string()
                ? planned.front().get<QString>()
                : demo_seed::rotaVehicleOf(backend, drivers.at(chosen).id, onTimeVehicle);
        }
        if (cover.arrivedAfter) {
            const Json shiftRow
                = demo_seed::firstRowWhere(backend, QStringLiteral("shifts"), "id", shiftId);
            const Json depotId = shiftRow.value("depot_id", Json());
            const Json depotName = shiftRow.value("depot_name_snapshot", Json());
            Json attendance{
                {"shift_id", shiftId},
                {"company_id", companyId},
                {"driver_id", driver.id},
                {"driver_name_snapshot", driver.name},
                {"depot_id", depotId},
                {"depot_name_snapshot", depotName},
                {"scheduled_start", d::iso(shiftStart)},
                {"scheduled_end", d::iso(shiftEnd)},
                {"break_minutes",
                 demo_seed::firstRowWhere(backend, QStringLiteral("shifts"), "id", shiftId)
                     .value("break_minutes", Json(0))},
                {"actual_start", d::iso(shiftStart.addSecs(*cover.arrivedAfter * 60))},
                {"status", *cover.arrivedAfter > grace ? "late" : "onShift"},
                {"check_in_method", "geofence"}};
            if (cover.reason)
                attendance["manual_start_reason"] = cover.reason;
            backend.insertRows(QStringLiteral("attendance"), attendance);
        } else {
            backend.insertRows(QStringLiteral("alerts"),
                               Json{{"id", d::dayId(today, "alert-not-arrived")},
                                    {"company_id", companyId},
                                    {"type", "driverNotArrived"},
                                    {"severity", "warning"},
                                    {"status", "open"},
                                    {"driver_id", driver.id},
                                    {"driver_name_snapshot", driver.name},
                                    {"shift_id", shiftId},
                                    {"title", "Driver not arrived"},
                                    {"message", "No clock-in since the shift started."},
                                    {"detected_at", d::iso(shiftStart.addSecs(grace * 60))}});
        }
    }

    // Today's rota: whoever's shift has begun clocked in on time, and out when it is over, so
    // the board's exceptions are the cover shifts' alone (the earlier days' attendance is the
    // driver profiles' seed's). The driver who signs in starts his own in the driver app while
    // it is on; one already over was worked, as a shift ended with no clock-in would read as
    // missed where nothing recorded it missed.
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        if (platform::json::stringAt(shift, "company_id") != companyId
            || platform::json::stringAt(shift, "rota_week_id").isEmpty()
            || platform::json::stringAt(shift, "status") != QLatin1String("scheduled"))
            continue;
        const QDateTime begins = QDateTime::fromString(
            platform::json::stringAt(shift, "scheduled_start"), Qt::ISODate);
        const QDateTime ends
            = QDateTime::fromString(platform::json::stringAt(shift, "scheduled_end"), Qt::ISODate);
        const QString shiftId = platform::json::stringAt(shift, "id");
        if (!begins.isValid() || !ends.isValid() || begins.toTimeZone(london).date() != today
            || begins > now || d::hasRow(backend, QStringLiteral("attendance"), "shift_id", shiftId)
            || (platform::json::stringAt(shift, "driver_id") == drivers.at(0).id && ends > now)
            || !onLeaveFree(platform::json::stringAt(shift, "driver_id"), begins, ends)
            || stillClockedIn(platform::json::stringAt(shift, "driver_id"), begins))
            continue;
        Json attendance{{"shift_id", shiftId},
                        {"company_id", companyId},
                        {"driver_id", shift.value("driver_id", Json())},
                        {"driver_name_snapshot", shift.value("driver_name_snapshot", Json())},
                        {"depot_id", shift.value("depot_id", Json())},
                        {"depot_name_snapshot", shift.value("depot_name_snapshot", Json())},
                        {"scheduled_start", d::iso(begins)},
                        {"scheduled_end", d::iso(ends)},
                        {"break_minutes", shift.value("break_minutes", Json(0))},
                        {"actual_start", d::iso(begins.addSecs(-3 * 60))},
                        {"status", "onShift"},
                        {"check_in_method", "geofence"}};
        if (ends <= now) {
            attendance["actual_end"] = d::iso(ends);
            attendance["status"] = "completed";
        }
        backend.insertRows(QStringLiteral("attendance"), attendance);
    }

    // One more cover later on, so the rest of the day has someone to come (none is laid in the
    // day's last half hour).
    const QDateTime laterStart
        = std::min(now.addSecs(2 * 3600), QDateTime(today, QTime(23, 30), london));
    const DemoDriver &laterDriver = drivers.at(drivers.size() > 3 ? 3 : 1);
    if (laterStart > now && isFree(laterDriver.id, laterStart, laterStart.addSecs(4 * 3600))) {
        const DemoDriver &driver = laterDriver;
        const auto [depotId, depotName] = depotOf(driver.id);
        backend.insertRows(QStringLiteral("shifts"),
                           Json{{"id", d::dayId(today, "later")},
                                {"company_id", companyId},
                                {"driver_id", driver.id},
                                {"driver_name_snapshot", driver.name},
                                {"depot_id", depotId},
                                {"depot_name_snapshot", depotName},
                                {"scheduled_start", d::iso(laterStart)},
                                {"scheduled_end", d::iso(laterStart.addSecs(4 * 3600))},
                                {"break_minutes", 0},
                                {"status", "scheduled"},
                                {"notes", "Cover shift"},
                                {"created_at", d::iso(now)}});
    }

    // The driver who signs in has a shift to start whenever the demo is opened: with none of his
    // on or soon to come, a cover shift from a few minutes from now, of his own vehicle.
    const DemoDriver &demoDriver = drivers.at(0);
    bool demoDriverHasOne = false;
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        if (platform::json::stringAt(shift, "driver_id") == demoDriver.id
            && platform::json::stringAt(shift, "status") == QLatin1String("scheduled")
            && platform::json::stringAt(shift, "kind") != QLatin1String("standby")
            && moment(shift, "scheduled_start") <= now.addSecs(2 * 3600)
            && moment(shift, "scheduled_end") > now
            && !d::hasRow(backend, QStringLiteral("attendance"), "shift_id",
                          platform::json::stringAt(shift, "id")))
            demoDriverHasOne = true;
    }
    const QDateTime ownStart = now.addSecs(5 * 60);
    QDateTime ownEnd = ownStart.addSecs(4 * 3600);
    // In the small hours his own shift of the morning is more than two hours off: the cover
    // ends before it.
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const QDateTime begins = moment(shift, "scheduled_start");
        if (platform::json::stringAt(shift, "driver_id") == demoDriver.id
            && platform::json::stringAt(shift, "status") != QLatin1String("cancelled")
            && begins > ownStart.addSecs(3600) && begins < ownEnd)
            ownEnd = begins;
    }
    if (!demoDriverHasOne && isFree(demoDriver.id, ownStart, ownEnd)) {
        const auto [depotId, depotName] = depotOf(demoDriver.id);
        backend.insertRows(
            QStringLiteral("shifts"),
            Json{{"id", d::dayId(today, "demo-driver-cover")},
                 {"company_id", companyId},
                 {"driver_id", demoDriver.id},
                 {"driver_name_snapshot", demoDriver.name},
                 {"depot_id", depotId},
                 {"depot_name_snapshot", depotName},
                 {"scheduled_start", d::iso(ownStart)},
                 {"scheduled_end", d::iso(ownEnd)},
                 {"break_minutes", 0},
                 {"status", "scheduled"},
                 {"notes", "Cover shift"},
                 {"vehicle_assignment_mode", "fixed"},
                 {"assigned_vehicle_ids",
                  Json::array({demo_seed::rotaVehicleOf(backend, demoDriver.id, vehicles.at(0))})},
                 {"created_at", d::iso(now.addSecs(-3600))}});
    }

    // This morning's check by the driver on time, with the defect it raised.
    const QString checkId = d::dayId(today, "check");
    const QString defectId = d::dayId(today, "defect");
    // Walked round once clocked in: the on-time driver arrived at their shift's start, a
    // minute before the walk round began; submitted twelve minutes on, or by now.
    const QDateTime onTimeStart
        = moment(demo_seed::firstRowWhere(backend, QStringLiteral("shifts"), "id", onTimeShiftId),
                 "scheduled_start");
    const QDateTime walkedFrom = (onTimeStart.isValid() ? onTimeStart : start).addSecs(60);
    const QDateTime checked = std::min(walkedFrom.addSecs(12 * 60), now);
    const QString checkedRegistration
        = registrations.value(vehicles.indexOf(onTimeVehicle), registrations.at(0));
    backend.insertRows(
        QStringLiteral("walkaround_checks"),
        Json{{"id", checkId},
             {"company_id", companyId},
             {"vehicle_id", onTimeVehicle},
             {"registration_snapshot", checkedRegistration},
             {"driver_id", drivers.at(onTimeDriver).id},
             {"driver_name_snapshot", drivers.at(onTimeDriver).name},
             {"started_at", d::iso(walkedFrom)},
             {"submitted_at", d::iso(checked)},
             {"status", "defectReported"},
             {"duration_seconds", walkedFrom.secsTo(checked)},
             {"mileage", 61842},
             {"fuel_level", "half"},
             {"adblue_level", "threeQuarter"},
             {"checklist_snapshot", dashboardCheckAnswers()},
             {"defect_ids", Json::array({defectId})},
             {"shift_id", onTimeShiftId.isEmpty() ? Json(nullptr) : Json(onTimeShiftId)},
             {"client_operation_id", d::dayId(today, "check-operation")}});
    backend.insertRows(QStringLiteral("defects"),
                       Json{{"id", defectId},
                            {"company_id", companyId},
                            {"vehicle_id", onTimeVehicle},
                            {"vehicle_registration_snapshot", checkedRegistration},
                            {"check_id", checkId},
                            {"reported_by_driver_id", drivers.at(onTimeDriver).id},
                            {"reported_by_name_snapshot", drivers.at(onTimeDriver).name},
                            {"category", "Mirrors"},
                            {"description", "Nearside mirror glass cracked."},
                            {"severity", "minor"},
                            {"status", "open"},
                            {"reported_at", d::iso(checked)}});

    const struct
    {
        const char *key;
        const char *type;
        const char *severity;
        const char *title;
        const char *message;
    } alerts[] = {
        {"alert-critical", "criticalDefect", "critical", "Critical defect reported",
         "A vehicle has a defect that stops it going out."},
        {"alert-info", "system", "info", "Rota published", "Next week's rota is out to drivers."},
    };
    for (const auto &alert : alerts) {
        backend.insertRows(QStringLiteral("alerts"),
                           Json{{"id", d::dayId(today, alert.key)},
                                {"company_id", companyId},
                                {"type", alert.type},
                                {"severity", alert.severity},
                                {"status", "open"},
                                {"title", alert.title},
                                {"message", alert.message},
                                {"detected_at", d::iso(start.addSecs(5 * 60))}});
    }

    // The maintenance plan is laid once, on the first day: later days see it come due.
    if (!d::hasRow(backend, QStringLiteral("vehicle_maintenance_items"), "company_id", companyId)) {
        const QString createdBy = platform::json::stringAt(company, "owner_id");
        backend.insertRows(
            QStringLiteral("vehicle_maintenance_items"),
            Json::array({Json{{"company_id", companyId},
                              {"vehicle_id", vehicles.at(1)},
                              {"schedule_type", "mot"},
                              {"title", "Annual MOT"},
                              {"next_due_date", today.addDays(-2).toString(Qt::ISODate)},
                              {"status", "overdue"},
                              {"created_by", createdBy}},
                         Json{{"company_id", companyId},
                              {"vehicle_id", vehicles.at(2)},
                              {"schedule_type", "service"},
                              {"title", "Full service"},
                              {"next_due_date", today.addDays(3).toString(Qt::ISODate)},
                              {"status", "due_soon"},
                              {"created_by", createdBy}}}));
    }
}

} // namespace demo_dashboard_seed_detail

} // namespace localbackend
