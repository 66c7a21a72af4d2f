#include "localbackend/demo_fleet_seed.h"

#include <QTimeZone>
#include <algorithm>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace demo_fleet_seed_detail {

const QUuid kFleetSeedSpace(QStringLiteral("{3f9b1c52-7a4e-4c0d-9b1e-5d2a8f6e0c41}"));

// The demo workplace: the first company with at least four vehicles.
QString fleetSeedCompany(const LocalBackend &backend)
{
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString id = platform::json::stringAt(company, "id");
        int vehicles = 0;
        for (const Json &row : backend.rows(QStringLiteral("vehicles")))
            vehicles += platform::json::stringAt(row, "company_id") == id;
        if (vehicles >= 4)
            return id;
    }
    return {};
}

} // namespace demo_fleet_seed_detail

void seedDemoFleet(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_fleet_seed_detail;
    const QString companyId = d::fleetSeedCompany(backend);
    if (companyId.isEmpty())
        return;
    const Json van = demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "registration",
                                              QStringLiteral("SF23 VAN"));
    if (demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "registration",
                                 QStringLiteral("SF12 OLD"))
            .is_null()) {
        backend.insertRows(QStringLiteral("vehicles"),
                           Json{{"company_id", companyId},
                                {"registration", "SF12 OLD"},
                                {"nickname", "Old Faithful"},
                                {"make", "Ford"},
                                {"model", "Transit"},
                                {"vehicle_type", "van"},
                                {"fuel_type", "Diesel"},
                                {"year", 2012},
                                {"is_active", false},
                                {"operational_status", "available"},
                                {"odometer_unit", "miles"},
                                {"latest_mileage", 198402.5},
                                {"features", Json{{"racking", true}, {"towBar", true}}}});
        Json minibus{{"company_id", companyId},
                     {"registration", "SF24 MBS"},
                     {"nickname", "Blue Bus"},
                     {"make", "Mercedes-Benz"},
                     {"model", "Sprinter 516"},
                     {"vehicle_type", "minibus"},
                     {"fuel_type", "Diesel"},
                     {"year", 2024},
                     {"operational_status", "restricted"},
                     {"odometer_unit", "km"},
                     {"latest_mileage", 48210.0},
                     {"features",
                      Json{{"accessibilityEquipment", true},
                           {"wheelchairRamp", true},
                           {"destinationDisplay", true},
                           {"adBlueEquipped", true}}}};
        // The van's checklist is the nearest to a minibus's the workplace has.
        if (!van.is_null())
            minibus["checklist_template_id"] = van.value("checklist_template_id", Json());
        backend.insertRows(QStringLiteral("vehicles"), minibus);
    }
    const Json minibus = demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"),
                                                  "registration", QStringLiteral("SF24 MBS"));
    const QString useId = demo_seed::dayId(d::kFleetSeedSpace, today, "minibus-use");
    if (minibus.is_null()
        || demo_seed::hasRow(backend, QStringLiteral("shift_vehicle_usage"), useId))
        return;
    // The day's other seeds may already have a vehicle in use; only a day without one gets the
    // minibus's. That is decided once, as the day is first seeded: a use open at any time today,
    // and so one a driver has ended since, counts. Were only the uses still open looked at, a
    // restart after the driver ended theirs would hand the driver a minibus never chosen.
    const QTimeZone london("Europe/London");
    const QDateTime dayBegan(today, QTime(0, 0), london);
    for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
        if (platform::json::stringAt(use, "company_id") != companyId)
            continue;
        if (platform::json::stringAt(use, "status") == QLatin1String("active"))
            return;
        QString closed = platform::json::stringAt(use, "ended_at");
        if (closed.isEmpty())
            closed = platform::json::stringAt(use, "updated_at");
        const QDateTime closedAt = QDateTime::fromString(closed, Qt::ISODate);
        if (closedAt.isValid() && closedAt >= dayBegan)
            return;
    }
    // A driver on shift today takes the minibus: not the one who signs in (the workplace's
    // first), whose day starts in the driver app. A driver uses the vehicle their shift plans,
    // so only a shift that plans the minibus takes it: one planned another vehicle, or none,
    // would have its driver out in a vehicle the office never gave him.
    const QStringList fleetDrivers = demo_seed::workplaceMembers(backend, companyId).driverIds;
    const QString minibusId = platform::json::stringAt(minibus, "id");
    Json shift;
    for (const Json &row : backend.rows(QStringLiteral("shifts"))) {
        const Json planned = row.value("assigned_vehicle_ids", Json::array());
        if (!planned.is_array()
            || std::find(planned.begin(), planned.end(), Json(minibusId)) == planned.end())
            continue;
        const QDateTime begins
            = QDateTime::fromString(platform::json::stringAt(row, "scheduled_start"), Qt::ISODate);
        const QString driverId = platform::json::stringAt(row, "driver_id");
        if (platform::json::stringAt(row, "company_id") != companyId || driverId.isEmpty()
            || begins.toTimeZone(london).date() != today
            || (!fleetDrivers.isEmpty() && driverId == fleetDrivers.first())
            || begins > demo_seed::storyNow(backend, today)
            || demo_seed::driverOnLeave(
                backend, driverId, begins,
                QDateTime::fromString(platform::json::stringAt(row, "scheduled_end"), Qt::ISODate)))
            continue;
        bool holdsOne = false;
        for (const Json &use : backend.rows(QStringLiteral("shift_vehicle_usage"))) {
            holdsOne = holdsOne
                || (platform::json::stringAt(use, "driver_id") == driverId
                    && platform::json::stringAt(use, "status") == QLatin1String("active"));
        }
        if (!holdsOne) {
            shift = row;
            break;
        }
    }
    if (shift.is_null())
        return;
    const QString driverId = platform::json::stringAt(shift, "driver_id");
    const Json profile
        = demo_seed::firstRowWhere(backend, QStringLiteral("profiles"), "id", driverId);
    const QString driverName = profile.is_null()
        ? QStringLiteral("Demo driver")
        : platform::json::stringAt(profile, "display_name");
    // Laid around the day it runs: taken once the shift has begun, never a start still to come.
    const QDateTime shiftBegan
        = QDateTime::fromString(platform::json::stringAt(shift, "scheduled_start"), Qt::ISODate);
    const QDateTime started = std::max(
        shiftBegan,
        std::min(std::max(QDateTime(today, QTime(7, 40), london), shiftBegan.addSecs(600)),
                 demo_seed::storyNow(backend, today).addSecs(-600)));
    backend.insertRows(QStringLiteral("shift_vehicle_usage"),
                       Json{{"id", useId},
                            {"company_id", companyId},
                            {"shift_id", platform::json::stringAt(shift, "id")},
                            {"driver_id", driverId},
                            {"driver_name_snapshot", driverName},
                            {"vehicle_id", minibusId},
                            {"vehicle_registration_snapshot", "SF24 MBS"},
                            {"started_at", demo_seed::isoUtc(started)},
                            {"start_mileage", 48190.0},
                            {"status", "active"}});
}

} // namespace localbackend
