/*
 * Fills the first company with linked demo rows: invitations, clock-out zones, named jobs and
 * vehicle jobs. The id of one zone doubles as the marker for the whole set, so finding it ends the
 * call before anything is written. The company's drivers and active vehicles are then gathered,
 * and fewer than three of either also ends it. Rows go in so that those referred to come first:
 * zones before the named jobs that carry a zone id, and both before the vehicle jobs that use
 * them. Ids and times are built from the day passed in.
 */
#include "localbackend/demo_drivers_seed.h"

#include <QDateTime>
#include <QTimeZone>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// The drivers area's own id space.
const QUuid kDemoDriversSpace = QUuid(QStringLiteral("{8e2f4a61-3c5b-4d7e-9a10-b2c4d6e8f1a3}"));

// Reads the hour and minute as London wall-clock time, so a due time keeps its local hour all
// year. For example, 13:30 on a July day is the instant 12:30 UTC, while in January it is 13:30
// UTC. The minute can be left out for a full hour, as in the 07:00 due time of tomorrow's run-out.
QString demoDriversAt(const QDate &day, int hour, int minute = 0)
{
    return demo_seed::isoUtc(
        QDateTime(day, QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/London"))));
}

// The same day and name must lead to the same id on every call, because the marker check and the
// links between rows depend on it. Each name therefore has to be unique within this seed, across
// tables too if ids are to stay distinct.
QString demoDriversId(const QDate &day, const char *name)
{
    return demo_seed::dayId(kDemoDriversSpace, day, name);
}

} // namespace

void seedDemoDrivers(LocalBackend &backend, const QDate &today)
{
    using platform::json::stringAt;
    // Used three ways: as the marker tested next, as the id of the Northgate zone, and as the
    // clock_out_zone_id of a named job and a vehicle job. Renaming it would make the check miss a
    // set already laid today.
    const QString zoneId = demoDriversId(today, "zone-northgate");
    if (demo_seed::hasRow(backend, QStringLiteral("job_clock_out_zones"), zoneId))
        return;
    const QList<Json> companies = backend.rows(QStringLiteral("companies"));
    if (companies.isEmpty())
        return;
    // Only the first company row is considered. If it has too few drivers or vehicles, the seed
    // lays nothing and does not move on to the next company.
    const QString companyId = stringAt(companies.first(), "id");
    const auto [drivers, officeId] = demo_seed::workplaceMembers(backend, companyId);
    QStringList vehicles;
    for (const Json &vehicle : backend.rows(QStringLiteral("vehicles"))) {
        // A vehicle row with no is_active field counts as active; only an explicit false leaves it
        // out. The rows cover all companies, hence the company check as well.
        if (stringAt(vehicle, "company_id") == companyId && vehicle.value("is_active", true))
            vehicles.append(stringAt(vehicle, "id"));
    }
    // The jobs below index drivers and vehicles with 0, 1 and 2, so three of each is the least
    // that keeps every at() call in range. This runs before the first insert, so a short list
    // leaves no partial set.
    if (drivers.size() < 3 || vehicles.size() < 3)
        return;

    // Invitations: one that ran out yesterday and is still listed, one for the office.
    const QDateTime now = demo_seed::storyNow(backend, today);
    // Both invitations span seven days: one runs from eight days ago to yesterday, the other from
    // yesterday to six days ahead. The codes end in the day of the year, so on 1 February they are
    // QV-SAM32 and QV-OFF32.
    backend.insertRows(QStringLiteral("driver_invites"),
                       Json::array({Json{{"id", demoDriversId(today, "invite-expired")},
                                         {"company_id", companyId},
                                         {"email", "sam.oduya@example.com"},
                                         {"display_name", "Sam Oduya"},
                                         {"code", "QV-SAM" + QString::number(today.dayOfYear())},
                                         {"membership_role", "driver"},
                                         {"created_at", demo_seed::isoUtc(now.addDays(-8))},
                                         {"expires_at", demo_seed::isoUtc(now.addDays(-1))}},
                                    Json{{"id", demoDriversId(today, "invite-office")},
                                         {"company_id", companyId},
                                         {"email", "planner@example.com"},
                                         {"display_name", ""},
                                         {"code", "QV-OFF" + QString::number(today.dayOfYear())},
                                         {"membership_role", "office"},
                                         {"created_at", demo_seed::isoUtc(now.addDays(-1))},
                                         {"expires_at", demo_seed::isoUtc(now.addDays(6))}}}));

    // Clock-out zones: a circle at Northgate and a custom shape at Fenwick.
    const QString fenwickZone = demoDriversId(today, "zone-fenwick");
    // The geofence_type decides which fields a row carries: the radius zone has a distance in
    // metres around its point, the polygon zone a list of corners. The four corners run clockwise
    // from the north-west, the first is not repeated at the end, and the zone's own latitude and
    // longitude lie inside them.
    backend.insertRows(
        QStringLiteral("job_clock_out_zones"),
        Json::array({Json{{"id", zoneId},
                          {"company_id", companyId},
                          {"name", "Northgate yard"},
                          {"latitude", 50.8531},
                          {"longitude", -1.1812},
                          {"geofence_type", "radius"},
                          {"geofence_radius_metres", 200}},
                     Json{{"id", fenwickZone},
                          {"company_id", companyId},
                          {"name", "Fenwick depot"},
                          {"latitude", 50.9101},
                          {"longitude", -1.4043},
                          {"geofence_type", "polygon"},
                          {"geofence_polygon",
                           Json::array({Json{{"latitude", 50.9108}, {"longitude", -1.4052}},
                                        Json{{"latitude", 50.9109}, {"longitude", -1.4031}},
                                        Json{{"latitude", 50.9093}, {"longitude", -1.4033}},
                                        Json{{"latitude", 50.9094}, {"longitude", -1.4054}}})}}}));

    // Named jobs: one finishing in a zone, one at a point with a radius, one with no zone.
    const QString northgate = demoDriversId(today, "job-northgate");
    // Kept in a variable, like northgate, because a vehicle job below refers to it through
    // job_type_id. The Fenwick id is built in place since no job here uses it.
    const QString quayside = demoDriversId(today, "job-quayside");
    // Each row shows a different way to set the clock-out place: Northgate points to the zone row,
    // Fenwick carries its own point and a 250 metre radius instead of the Fenwick zone's id, and
    // Quayside has neither.
    backend.insertRows(QStringLiteral("shift_note_presets"),
                       Json::array({Json{{"id", northgate},
                                         {"company_id", companyId},
                                         {"name", "Northgate"},
                                         {"note_key", "northgate"},
                                         {"display_order", 10},
                                         {"clock_out_zone_id", zoneId}},
                                    Json{{"id", demoDriversId(today, "job-fenwick")},
                                         {"company_id", companyId},
                                         {"name", "Fenwick"},
                                         {"note_key", "fenwick"},
                                         {"display_order", 11},
                                         {"clock_out_latitude", 50.9101},
                                         {"clock_out_longitude", -1.4043},
                                         {"clock_out_radius_metres", 250}},
                                    Json{{"id", quayside},
                                         {"company_id", companyId},
                                         {"name", "Quayside"},
                                         {"note_key", "quayside"},
                                         {"display_order", 12}}}));

    // Each driver's jobs are in the vehicle the rota gives them: one taken out by another driver
    // would be with two at once.
    const auto own = [&](int driver) {
        // The index is applied to both lists whatever the rota holds, so it must be valid in each.
        // Drivers 1 and 2 each have two jobs below, and going through this lookup both times ties
        // a driver's jobs to the same rota vehicle.
        return demo_seed::rotaVehicleOf(backend, drivers.at(driver), vehicles.at(driver));
    };
    // Jobs around today: open run-outs on named jobs, an open cleaning job
    // with no due time, a cancelled one and a completed run-out with its readings.
    // The first is not yet under way: the driver who signs in to the demo takes it out in the
    // app once he has clocked in (one taken out on an earlier day would be out with him still).
    backend.insertRows(
        QStringLiteral("driver_vehicle_jobs"),
        Json::array(
            {Json{{"id", demoDriversId(today, "runout-northgate")},
                  {"company_id", companyId},
                  {"driver_id", drivers.at(0)},
                  {"vehicle_id", own(0)},
                  {"kind", "run_out"},
                  {"job_type_id", northgate},
                  {"due_at", demoDriversAt(today, 13, 30)},
                  {"notes", "Collect the trailer from bay 3 and return by 17:00."},
                  {"clock_out_extend_minutes", 180},
                  {"clock_out_zone_id", zoneId},
                  {"created_by", officeId}},
             Json{{"id", demoDriversId(today, "runout-quayside")},
                  {"company_id", companyId},
                  {"driver_id", drivers.at(2)},
                  {"vehicle_id", own(2)},
                  {"kind", "run_out"},
                  {"job_type_id", quayside},
                  {"due_at", demoDriversAt(today.addDays(1), 7)},
                  {"created_by", officeId}},
             Json{{"id", demoDriversId(today, "cleaning-open")},
                  {"company_id", companyId},
                  {"driver_id", drivers.at(1)},
                  {"vehicle_id", own(1)},
                  {"kind", "cleaning"},
                  {"notes", "Cab deep clean after the livestock run."},
                  {"created_by", officeId}},
             Json{{"id", demoDriversId(today, "cleaning-cancelled")},
                  {"company_id", companyId},
                  {"driver_id", drivers.at(2)},
                  {"vehicle_id", own(2)},
                  {"kind", "cleaning"},
                  {"status", "cancelled"},
                  {"due_at", demoDriversAt(today.addDays(-1), 16)},
                  {"cancelled_at", demoDriversAt(today.addDays(-1), 12)},
                  {"created_by", officeId}},
             Json{{"id", demoDriversId(today, "runout-completed")},
                  {"company_id", companyId},
                  {"driver_id", drivers.at(1)},
                  {"vehicle_id", own(1)},
                  {"kind", "run_out"},
                  {"status", "completed"},
                  {"job_type_id", northgate},
                  {"due_at", demoDriversAt(today.addDays(-1), 9)},
                  {"started_at", demoDriversAt(today.addDays(-1), 9, 5)},
                  {"start_mileage", 30112.5},
                  {"start_fuel_level", "threeQuarter"},
                  {"end_mileage", 30190},
                  {"end_fuel_level", "half"},
                  {"end_adblue_level", "half"},
                  {"completed_at", demoDriversAt(today.addDays(-1), 14, 40)},
                  {"completed_notes", "Trailer dropped at Northgate, keys in the key safe."},
                  {"created_by", officeId}}}));
}

} // namespace localbackend
