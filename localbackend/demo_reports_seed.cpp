/*
 * Fills the demo workplace with a week of attendance, then with vehicle uses built on it. A fixed
 * table of cases gives a driver, a day and a start; seedDemoReports matches a case to the driver's
 * rota shift, or inserts a shift for it, and writes an attendance row for that shift.
 * seedDemoReportVehicleUses works out the completed case's driver and day again to find its shift,
 * so it expects to run after the first on the same day. The two share no state but the backend's
 * rows: rows already there decide what is skipped, and events later than the demo's own time are
 * left out.
 */
#include "localbackend/demo_reports_seed.h"

#include "localbackend/demo_seed_support.h"

#include <QSet>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <optional>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_reports_seed_detail {

// Makes a row id from the day and a short name. The searches for rows already laid rely on the
// same day and name giving the same id again.
QString reportDayId(const QDate &day, const char *name)
{
    // Changing this value changes the ids made from it, and rows laid earlier in the day would no
    // longer be recognised.
    static const QUuid kSpace = QUuid::fromString(u"1d9a7c52-8e34-4b0f-a6d1-3c2b7e9f4a18");
    return demo_seed::dayId(kSpace, day, name);
}

QString reportIso(const QDateTime &value)
{
    return demo_seed::isoUtc(value);
}

// Declared ahead because seedDemoReports uses it above its definition.
QDateTime reportSeedTime(const Json &row, const char *column);

// One case of the report week, told as offsets so that it fits whatever shift the driver has. The
// optional minutes tell absent from zero: an arrival of 0 is a driver on time, no arrival is a
// missed shift.
struct ReportSeedShift
{
    // Goes into the id of a shift inserted for the case, so the keys must differ from each other.
    const char *key;
    // Wrapped by the number of drivers: with four drivers, index 5 means the one at index 1.
    int driver; // index into the workplace's drivers
    // If today is a Tuesday, three days back would be Saturday and is moved up to Monday.
    int daysBack; // before today, never before this week's Monday
    // Local time at the workplace, used where the rota has no shift for the driver that day.
    QTime start;
    std::optional<int> arrivedAfter; // minutes after the start
    // Written to the attendance row; a shift inserted for the case is stored as scheduled whatever
    // this says.
    const char *status;
    const char *lateReason;
    const char *overtime; // none, "pending" or "approved"
    std::optional<int> requestedEndAfter; // minutes after the scheduled end
    // Also steers the overtime reason: a requested end gets the traffic reason only when this is
    // null.
    const char *endReason;
};

} // namespace demo_reports_seed_detail

namespace demo_reports_seed_detail {

// The report week's cases, each on a driver's shift of this week's rota where the rota has one
// that day (the driver is on one shift at a time), else on a shift of its own.
const ReportSeedShift kReportSeedShifts[] = {
    {"report-on-time", 0, 3, QTime(6, 0), 0, "completed", nullptr, nullptr, std::nullopt, nullptr},
    {"report-late", 1, 3, QTime(7, 0), 24, "completed", "Roadworks on the A31", "pending", 38,
     nullptr},
    // A driver without a check that day: a missed shift has none.
    {"report-missed", 5, 2, QTime(8, 0), std::nullopt, "missed", nullptr, nullptr, std::nullopt,
     nullptr},
    // Not the first driver's: their last shift before today is the driver profile's, never
    // clocked out of.
    {"report-completed", 3, 1, QTime(6, 30), 2, "completed", nullptr, "pending", std::nullopt,
     "Recovered a broken-down trailer"},
    {"report-approved", 1, 1, QTime(7, 0), 0, "completed", nullptr, "approved", 45, nullptr},
};

// Pairs of user id and display name, in the order of the membership rows. The cases pick drivers
// by position in this list, so that order decides who gets which case.
QList<QPair<QString, QString>> reportSeedDrivers(const LocalBackend &backend,
                                                 const QString &companyId)
{
    // A driver without a profile row ends up with an empty name, not left out.
    QHash<QString, QString> names;
    for (const Json &profile : backend.rows(QStringLiteral("profiles")))
        names.insert(platform::json::stringAt(profile, "id"),
                     platform::json::stringAt(profile, "display_name"));
    QList<QPair<QString, QString>> drivers;
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "company_id") == companyId
            && platform::json::stringAt(membership, "role") == QLatin1String("driver")) {
            const QString id = platform::json::stringAt(membership, "user_id");
            drivers.append({id, names.value(id)});
        }
    }
    return drivers;
}

// The shift a case is laid on: the driver's rota shift that day, else the case's own (laid
// already, or none yet).
Json reportSeedShiftFor(const LocalBackend &backend, const QString &companyId,
                        const QString &driverId, const QDate &day, const QTimeZone &zone,
                        const QString &ownId)
{
    // The shift must belong to a rota week and still be scheduled. Its day is taken in the
    // workplace's zone: with British Summer Time, a start at 23:30 UTC already belongs to the next
    // day.
    for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
        const QDateTime begins = QDateTime::fromString(
            platform::json::stringAt(shift, "scheduled_start"), Qt::ISODate);
        if (platform::json::stringAt(shift, "company_id") == companyId
            && platform::json::stringAt(shift, "driver_id") == driverId
            && !platform::json::stringAt(shift, "rota_week_id").isEmpty()
            && platform::json::stringAt(shift, "status") == QLatin1String("scheduled")
            && begins.isValid() && begins.toTimeZone(zone).date() == day)
            return shift;
    }
    // Finds the shift an earlier call today inserted for the case. The result is null when there
    // is none, which seedDemoReports takes as leave to insert one.
    return demo_seed::firstRowWhere(backend, QStringLiteral("shifts"), "id", ownId);
}

} // namespace demo_reports_seed_detail

// Lays the cases on the first workplace with at least three drivers and a depot, then returns. It
// keeps no marker row: the search for attendance on the shift is what stops a case from being laid
// twice.
void seedDemoReports(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_reports_seed_detail;
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        const QList<QPair<QString, QString>> drivers = d::reportSeedDrivers(backend, companyId);
        std::optional<Json> depot;
        for (const Json &row : backend.rows(QStringLiteral("depots"))) {
            if (platform::json::stringAt(row, "company_id") == companyId) {
                depot = row;
                break;
            }
        }
        if (drivers.size() < 3 || !depot)
            continue;
        const QTimeZone zone = demo_seed::companyZone(company);
        // A case that is not over by this time is skipped, and a later call can still lay it.
        const QDateTime now = demo_seed::storyNow(backend, today);
        // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Wednesday goes back two days and
        // a Monday stays.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        const QString depotId = platform::json::stringAt(*depot, "id");
        const QString depotName = platform::json::stringAt(*depot, "name");
        for (const d::ReportSeedShift &seed : d::kReportSeedShifts) {
            // On a Monday every case lands on today, and on a Tuesday every case lands on Monday.
            const QDate day = std::max(monday, today.addDays(-seed.daysBack));
            const QString ownId = d::reportDayId(today, seed.key);
            const auto &[driverId, driverName] = drivers.at(seed.driver % drivers.size());
            Json shift = d::reportSeedShiftFor(backend, companyId, driverId, day, zone, ownId);
            // Built in the workplace's zone, so 07:00 means 07:00 on the local clock; the end is
            // eight hours of elapsed time later.
            QDateTime start(day, seed.start, zone);
            QDateTime end = start.addSecs(8 * 3600);
            // The rota's times replace the case's own and the offsets count from them: on a rota
            // shift from 06:00 the late case arrives at 06:24, not 07:24.
            if (!shift.is_null()) {
                start = d::reportSeedTime(shift, "scheduled_start");
                end = d::reportSeedTime(shift, "scheduled_end");
            }
            // Told only once it has happened: worked to its end, or missed past its start.
            const QDateTime over = seed.arrivedAfter
                ? end.addSecs(qint64(seed.requestedEndAfter.value_or(0)) * 60)
                : start.addSecs(30 * 60);
            const QString shiftId = shift.is_null() ? ownId : platform::json::stringAt(shift, "id");
            // On its own shift the late case is over at 15:38 and the missed one at 08:30. A shift
            // that has attendance is left alone, which covers a repeated call and also two cases
            // meeting on one shift: on a Tuesday report-late and report-approved both fall on
            // Monday for the same driver, and if the rota has a shift there, the first in the
            // table takes it.
            if (over > now
                || demo_seed::firstRowWhere(backend, QStringLiteral("attendance"), "shift_id",
                                            shiftId)
                       .is_object())
                continue;
            if (shift.is_null()) {
                // A case is dropped when its driver is not free, as an extra shift would put them
                // in two places at once.
                if (!demo_seed::driverIsFree(backend, driverId, start, end))
                    continue;
                backend.insertRows(QStringLiteral("shifts"),
                                   Json{{"id", shiftId},
                                        {"company_id", companyId},
                                        {"driver_id", driverId},
                                        {"driver_name_snapshot", driverName},
                                        {"depot_id", depotId},
                                        {"depot_name_snapshot", depotName},
                                        {"scheduled_start", d::reportIso(start)},
                                        {"scheduled_end", d::reportIso(end)},
                                        {"break_minutes", 30},
                                        {"status", "scheduled"},
                                        {"created_at", d::reportIso(start.addDays(-3))}});
            }
            // The shift variable is not read again after the insert, so null here still means a
            // shift laid just now, whose depot and break are filled in from this function.
            Json attendance{
                {"shift_id", shiftId},
                {"company_id", companyId},
                {"driver_id", driverId},
                {"driver_name_snapshot", driverName},
                {"depot_id", shift.is_null() ? Json(depotId) : shift.value("depot_id", Json())},
                {"depot_name_snapshot",
                 shift.is_null() ? Json(depotName) : shift.value("depot_name_snapshot", Json())},
                {"scheduled_start", d::reportIso(start)},
                {"scheduled_end", d::reportIso(end)},
                // The break the rota gave the shift: without it the day counts as worked through.
                {"break_minutes",
                 shift.is_null() ? Json(30) : shift.value("break_minutes", Json(0))},
                {"status", seed.status}};
            // Tests that an arrival is given, not that it is above zero, so the on-time case gets
            // its times too. A missed case has no actual times.
            if (seed.arrivedAfter) {
                attendance["actual_start"] = d::reportIso(start.addSecs(*seed.arrivedAfter * 60));
                // Without a requested end the driver leaves at the scheduled end; 45 minutes on a
                // shift ending at 15:00 gives 15:45.
                attendance["actual_end"]
                    = d::reportIso(end.addSecs(qint64(seed.requestedEndAfter.value_or(0)) * 60));
                attendance["check_in_method"] = "geofence";
            }
            if (seed.lateReason)
                attendance["manual_start_reason"] = seed.lateReason;
            if (seed.endReason)
                attendance["manual_end_reason"] = seed.endReason;
            // report-completed has overtime pending but no requested end, so it gets the status
            // alone.
            if (seed.overtime) {
                attendance["overtime_status"] = seed.overtime;
                if (seed.requestedEndAfter)
                    attendance["overtime_requested_end"]
                        = d::reportIso(end.addSecs(*seed.requestedEndAfter * 60));
                if (seed.requestedEndAfter && !seed.endReason) {
                    attendance["overtime_reason_key"] = "traffic_delay";
                    attendance["overtime_details"] = "Queue at the port gate";
                }
            }
            backend.insertRows(QStringLiteral("attendance"), attendance);
        }
        return;
    }
}

namespace demo_reports_seed_detail {

// Gives an invalid time for text that is not an ISO date; the overlap test further down relies on
// that to recognise a use without an end.
QDateTime reportSeedTime(const Json &row, const char *column)
{
    return QDateTime::fromString(platform::json::stringAt(row, column), Qt::ISODate);
}

// The highest odometer reading the vehicle has so far, from its record, checks and uses.
double reportSeedLatestMileage(const LocalBackend &backend, const QString &vehicleId)
{
    // Stays 0 when no row holds a reading for the vehicle.
    double latest = 0;
    // Skips a missing or non-numeric value, such as the end reading of a use still open.
    const auto take = [&latest](const Json &row, const char *column) {
        const Json value = row.value(column, Json());
        if (value.is_number())
            latest = std::max(latest, value.get<double>());
    };
    for (const Json &vehicle : backend.rows(QStringLiteral("vehicles"))) {
        if (platform::json::stringAt(vehicle, "id") == vehicleId)
            take(vehicle, "latest_mileage");
    }
    for (const Json &check : backend.rows(QStringLiteral("walkaround_checks"))) {
        if (platform::json::stringAt(check, "vehicle_id") == vehicleId)
            take(check, "mileage");
    }
    for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
        if (platform::json::stringAt(use, "vehicle_id") == vehicleId) {
            take(use, "start_mileage");
            take(use, "end_mileage");
        }
    }
    return latest;
}

QString reportSeedRegistration(const LocalBackend &backend, const QString &vehicleId)
{
    return platform::json::stringAt(
        demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "id", vehicleId),
        "registration");
}

// The first vehicle planned on the shift, or an empty string when the list is missing, empty or
// does not begin with a string.
QString reportSeedPlannedVehicle(const Json &shift)
{
    const Json planned = shift.value("assigned_vehicle_ids", Json::array());
    return planned.is_array() && !planned.empty() && planned.front().is_string()
        ? planned.front().get<QString>()
        : QString();
}

} // namespace demo_reports_seed_detail

// Works in three steps on one workplace: uses for Monday's checks, a use without a check on the
// completed case's shift, and one still open today. The order matters, because later steps read
// the rows of earlier ones for odometer readings and for shifts already driven.
void seedDemoReportVehicleUses(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_reports_seed_detail;
    const QString marker = d::reportDayId(today, "report-use-missing");
    // The use without a check stands for the whole run. If it was not laid, a repeated call gets
    // past here, and the tests on claimed checks and open uses do the guarding.
    if (demo_seed::hasRow(backend, QStringLiteral("shift_vehicle_usage"), marker))
        return;
    const QDateTime now = demo_seed::storyNow(backend, today);
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        // The zone decides which local day a check or shift belongs to; an unknown name falls back
        // to London.
        QTimeZone zone(platform::json::stringAt(company, "timezone").trimmed().toUtf8());
        if (!zone.isValid())
            zone = QTimeZone("Europe/London");
        // The workplace whose report shifts were laid today.
        const QList<QPair<QString, QString>> drivers = d::reportSeedDrivers(backend, companyId);
        if (drivers.isEmpty())
            continue;
        // Index 3 is the report-completed case, so the order of the table matters here. The
        // driver, day and id follow the same rules as in seedDemoReports, to arrive at the same
        // shift.
        const d::ReportSeedShift &completedCase = d::kReportSeedShifts[3];
        const Json completedShift = d::reportSeedShiftFor(
            backend, companyId, drivers.at(completedCase.driver % drivers.size()).first,
            std::max(today.addDays(1 - today.dayOfWeek()), today.addDays(-completedCase.daysBack)),
            zone, d::reportDayId(today, completedCase.key));
        // The case's own id does not depend on the workplace, so the search may return a shift
        // laid for another one.
        if (completedShift.is_null()
            || platform::json::stringAt(completedShift, "company_id") != companyId)
            continue;
        QList<Json> vehicles;
        for (const Json &vehicle : backend.rows(QStringLiteral("vehicles"))) {
            if (platform::json::stringAt(vehicle, "company_id") == companyId)
                vehicles.append(vehicle);
        }
        if (vehicles.isEmpty())
            return;
        // Checks that already belong to a use, whoever laid it; a second use would count the same
        // drive twice.
        QSet<QString> claimed;
        for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
            const Json ids = use.value("walkaround_check_ids", Json::array());
            for (const Json &id : ids) {
                if (id.is_string())
                    claimed.insert(id.get<QString>());
            }
        }
        // Builds a use from a shift and stores it. A given end time makes it completed, none makes
        // it active; an empty check id gives an empty list of checks.
        const auto insertUse
            = [&](const QString &id, const Json &shift, const QString &vehicleId,
                  const QDateTime &started, std::optional<QDateTime> ended, double startMileage,
                  std::optional<double> endMileage, const QString &checkId) {
                  Json use{{"id", id},
                           {"company_id", companyId},
                           {"shift_id", platform::json::stringAt(shift, "id")},
                           {"driver_id", shift.value("driver_id", Json())},
                           {"driver_name_snapshot", shift.value("driver_name_snapshot", Json())},
                           {"vehicle_id", vehicleId},
                           {"vehicle_registration_snapshot",
                            d::reportSeedRegistration(backend, vehicleId)},
                           {"started_at", demo_seed::isoUtc(started)},
                           {"start_mileage", startMileage},
                           {"walkaround_check_ids",
                            checkId.isEmpty() ? Json::array() : Json::array({checkId})},
                           {"status", ended ? "completed" : "active"}};
                  if (ended)
                      use["ended_at"] = demo_seed::isoUtc(*ended);
                  if (endMileage)
                      use["end_mileage"] = *endMileage;
                  backend.insertRows(QStringLiteral("shift_vehicle_usage"), use);
              };

        // Monday's checks each open a use of the checked vehicle.
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        // Added to the check's reading: a check at 50,000 with the first distance ends at 50,142.
        // Distances and names share one index, so both lists need an entry for each of the five
        // uses allowed below.
        const double distances[] = {142, 96, 210, 35, 188};
        const char *const useNames[]
            = {"report-use-0", "report-use-1", "report-use-2", "report-use-3", "report-use-4"};
        int used = 0;
        for (const Json &check : backend.rows(QStringLiteral("walkaround_checks"))) {
            const QString checkId = platform::json::stringAt(check, "id");
            const QDateTime started = d::reportSeedTime(check, "started_at");
            const Json shift
                = demo_seed::firstRowWhere(backend, QStringLiteral("shifts"), "id",
                                           platform::json::stringAt(check, "shift_id"));
            // The count is tested here so that neither list above is read past its fifth entry.
            // Monday is judged by the workplace's local day.
            if (used >= 5 || platform::json::stringAt(check, "company_id") != companyId
                || shift.is_null() || !started.isValid()
                || started.toTimeZone(zone).date() != monday || claimed.contains(checkId)
                || started > now)
                continue;
            const QString vehicleId = platform::json::stringAt(check, "vehicle_id");
            const Json mileage = check.value("mileage", Json());
            // A check without a numeric reading starts its use at 0.
            const double start = mileage.is_number() ? mileage.get<double>() : 0;
            // Eight hours, or until five minutes ago if that is sooner: a check at 06:00 seen at
            // 10:00 ends its use at 09:55.
            const QDateTime ended = std::min(started.addSecs(8 * 3600), now.addSecs(-300));
            // A use ends after its check, and a vehicle is in one use at a time.
            bool taken = ended <= d::reportSeedTime(check, "submitted_at");
            // Two spans overlap when each begins before the other ends, and a use without an end
            // counts as running on. A check at 06:00 makes a use from 05:55, so one that ended at
            // 05:55 does not clash. The rows are fetched again for each check, so that uses laid
            // earlier in this loop count too.
            for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
                const QDateTime usedTill = d::reportSeedTime(use, "ended_at");
                taken = taken
                    || (platform::json::stringAt(use, "vehicle_id") == vehicleId
                        && d::reportSeedTime(use, "started_at") < ended
                        && (!usedTill.isValid() || started.addSecs(-300) < usedTill));
            }
            if (taken)
                continue;
            // Opens five minutes before the check, the same margin as in the overlap test; the two
            // have to change together.
            insertUse(d::reportDayId(today, useNames[used]), shift, vehicleId,
                      started.addSecs(-300), ended, start, start + distances[used], checkId);
            // Counts only uses that were laid, so a skipped check takes up no name or distance.
            ++used;
        }

        // Yesterday's completed shift drove its planned vehicle without a check.
        const QDateTime missingStart = d::reportSeedTime(completedShift, "scheduled_start");
        QString missingVehicle = d::reportSeedPlannedVehicle(completedShift);
        // A shift with no planned vehicle takes the last in the workplace's list.
        if (missingVehicle.isEmpty())
            missingVehicle = platform::json::stringAt(vehicles.last(), "id");
        // Unless the shift is one whose check has its use already (a demo started on the
        // week's first morning has no yesterday in the week).
        bool shiftHasUse = false;
        for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage")))
            shiftHasUse = shiftHasUse
                || platform::json::stringAt(use, "shift_id")
                    == platform::json::stringAt(completedShift, "id");
        if (missingStart.isValid() && missingStart < now && !shiftHasUse) {
            // Starts above the highest reading so far, Monday's new uses included: from 50,000 the
            // use runs from 50,040 to 50,203.
            const double start = d::reportSeedLatestMileage(backend, missingVehicle) + 40;
            // For a shift from 06:30 the use runs from 06:40 to 14:20, or to five minutes ago if
            // that is sooner.
            const QDateTime ended
                = std::min(missingStart.addSecs(7 * 3600 + 50 * 60), now.addSecs(-300));
            insertUse(marker, completedShift, missingVehicle, missingStart.addSecs(600), ended,
                      start, start + 163, QString());
        }

        // A vehicle still out today, unless another area's day already has one.
        bool openToday = false;
        // Holds drivers with an active use from whatever day, while openToday looks at those begun
        // today.
        QSet<QString> busyDrivers;
        for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
            if (platform::json::stringAt(use, "company_id") != companyId
                || platform::json::stringAt(use, "status") != QLatin1String("active"))
                continue;
            busyDrivers.insert(platform::json::stringAt(use, "driver_id"));
            openToday = openToday
                || d::reportSeedTime(use, "started_at").toTimeZone(zone).date() == today;
        }
        if (openToday)
            return;
        // Not the driver who signs in: their day starts in the driver app. Nor a driver on leave
        // that day: their shift is called off, and a use would keep it standing.
        for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
            const QDateTime begins = d::reportSeedTime(shift, "scheduled_start");
            const QString vehicleId = d::reportSeedPlannedVehicle(shift);
            const QString driverId = platform::json::stringAt(shift, "driver_id");
            // There is no fallback vehicle here: a shift without a planned one is passed over, and
            // the first shift that meets the conditions gets the use.
            if (platform::json::stringAt(shift, "company_id") != companyId || vehicleId.isEmpty()
                || driverId == drivers.first().first || busyDrivers.contains(driverId)
                || platform::json::stringAt(shift, "status") == QLatin1String("cancelled")
                || !begins.isValid() || begins.toTimeZone(zone).date() != today || begins > now
                || demo_seed::driverOnLeave(backend, driverId, begins,
                                            d::reportSeedTime(shift, "scheduled_end")))
                continue;
            // Ten minutes into the shift, but at least ten minutes ago: a shift from 06:00 gives
            // 06:10 when seen at 09:00, and 06:05 when seen at 06:15.
            const QDateTime started = std::min(begins.addSecs(600), now.addSecs(-600));
            insertUse(d::reportDayId(today, "report-use-open"), shift, vehicleId, started,
                      std::nullopt, d::reportSeedLatestMileage(backend, vehicleId) + 25,
                      std::nullopt, QString());
            return;
        }
        return;
    }
}

} // namespace localbackend
