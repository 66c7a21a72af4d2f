/*
 * Gives the first suitable workplace one open run-out job for the day. The job's id is derived
 * from the date and checked first, so a repeated call on the same day stops there. Otherwise
 * companies are tried in row order until one has a driver, an office member and two vehicles, and
 * the job joins ids from those lists. If no company qualifies, nothing is written and a later call
 * tries again.
 */
#include "localbackend/demo_driver_records_seed.h"

#include <QTime>
#include <QTimeZone>
#include <QUuid>

#include "localbackend/demo_seed_support.h"
#include "localbackend/functions/caller_workplace.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

const QUuid kDriverRecordsSpace = QUuid::fromString(u"9a41d7e2-5c83-4f16-b0d4-27e6c1f83a90");

} // namespace

void seedDemoDriverRecords(LocalBackend &backend, const QDate &today)
{
    const QString jobId = demo_seed::dayId(kDriverRecordsSpace, today, "run-out");
    if (demo_seed::hasRow(backend, QStringLiteral("driver_vehicle_jobs"), jobId))
        return;
    // The first workplace with an office member, a driver and vehicles; its first driver is the
    // demo's.
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        const QList<Json> drivers
            = functions::workplace::activeMemberships(backend, companyId, "driver");
        const QList<Json> office
            = functions::workplace::activeMemberships(backend, companyId, "office");
        const QList<Json> vehicles
            = functions::workplace::companyRows(backend, QStringLiteral("vehicles"), companyId);
        // Two vehicles are required because vehicles.at(1) below is evaluated as an argument even
        // when the rota already names a vehicle for the driver.
        if (drivers.isEmpty() || office.isEmpty() || vehicles.size() < 2)
            continue;
        const QString driverId = platform::json::stringAt(drivers.front(), "user_id");
        const QString due = demo_seed::isoUtc(
            QDateTime(today, QTime(15, 30), QTimeZone(QByteArrayLiteral("Europe/London"))));
        backend.insertRows(
            QStringLiteral("driver_vehicle_jobs"),
            Json{{"id", jobId},
                 {"company_id", companyId},
                 {"driver_id", driverId},
                 // The driver's own vehicle: the tyre booked in is on it.
                 {"vehicle_id",
                  demo_seed::rotaVehicleOf(backend, driverId,
                                           platform::json::stringAt(vehicles.at(1), "id"))},
                 {"kind", "run_out"},
                 {"status", "open"},
                 {"due_at", due},
                 {"notes", "Take it to Hedge End for the tyre fitting and bring it back."},
                 {"created_by", platform::json::stringAt(office.front(), "user_id")}});
        // Stops at the first match: another qualifying company would otherwise get a second row
        // under the same jobId.
        return;
    }
}

} // namespace localbackend
