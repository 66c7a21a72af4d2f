/*
 * Adds repairs, an archived provider and past inspections to a workplace that already has a
 * maintenance plan. It finds that plan by its title and takes the company, vehicle and schedule id
 * from it, so the maintenance seed has to run first. Repairs are spread over the company's first
 * four vehicles, while the inspections all go to the plan's vehicle. Their dates are counted back
 * from today or from a recent morning.
 */
#include "localbackend/demo_maintenance_admin_seed.h"

#include <QTimeZone>
#include <QUuid>
#include <algorithm>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// Keeps the ids made here apart from those other seeds make for the same day and name.
const QUuid kMaintenanceAdminSpace = QUuid::fromString(u"5d2e8a41-7c3b-4f96-a1d0-6b9e2c4f8a73");

QString maintenanceAdminDay(const QDate &day)
{
    return day.toString(Qt::ISODate);
}

} // namespace

void seedDemoMaintenanceAdmin(LocalBackend &backend, const QDate &today)
{
    // The workplace whose maintenance plan the maintenance seed laid: it owns the PMI schedule.
    const Json plan = demo_seed::firstRowWhere(backend, QStringLiteral("vehicle_maintenance_items"),
                                               "title", QStringLiteral("Six-weekly PMI"));
    // No plan means there is no schedule to attach inspections to, so nothing is laid.
    if (plan.is_null())
        return;
    const QString companyId = platform::json::stringAt(plan, "company_id");
    const QString pmiId = platform::json::stringAt(plan, "id");
    const QString planVehicle = platform::json::stringAt(plan, "vehicle_id");
    // Laid once: the repairs say whether it already was.
    if (!demo_seed::firstRowWhere(backend, QStringLiteral("vehicle_repairs"), "company_id",
                                  companyId)
             .is_null())
        return;
    // Kept in the order the rows are stored; the repairs below pick from this list by position.
    QStringList vehicles;
    qint64 planMileage = 0;
    for (const Json &row : backend.rows(QStringLiteral("vehicles"))) {
        if (platform::json::stringAt(row, "company_id") != companyId)
            continue;
        vehicles.append(platform::json::stringAt(row, "id"));
        const auto mileage = row.find("latest_mileage");
        // The mileage is taken from the plan's vehicle, and only when stored as a whole number. A
        // value such as 198402.5 leaves planMileage at 0.
        if (vehicles.last() == planVehicle && mileage != row.end() && mileage->is_number_integer())
            planMileage = mileage->get<qint64>();
    }
    // The repairs use positions 0 to 3, so four vehicles are the least that will do.
    if (vehicles.size() < 4)
        return;
    const Json company
        = demo_seed::firstRowWhere(backend, QStringLiteral("companies"), "id", companyId);
    const QString owner = platform::json::stringAt(company, "owner_id");
    // These ids change with the day, so they do not stop a second laying on a later day. The check
    // on existing repairs does that.
    const auto id = [&today](const char *name) {
        return demo_seed::dayId(kMaintenanceAdminSpace, today, name);
    };
    // A moment already past in the demo's time, from which the repairs count back, so that one
    // with daysAgo 0 is not created in the future.
    const QDateTime morning = demo_seed::pastOccurrence(
        QDateTime(today, QTime(8, 0), QTimeZone::utc()), demo_seed::storyNow(backend, today));

    backend.insertRows(QStringLiteral("external_repair_providers"),
                       Json{{"id", id("provider-itchen")},
                            {"company_id", companyId},
                            {"company_name", "Itchen Auto Electrics"},
                            {"contact_name", "Sue Barker"},
                            {"email", "workshop@itchen-auto.example"},
                            {"active", false},
                            {"archived_at", demo_seed::isoUtc(morning.addDays(-20))},
                            {"created_by", owner}});

    // Here vehicle is a position in the vehicles list and must stay between 0 and 3. The status
    // also goes into the row's id, so each may appear just once.
    const struct
    {
        const char *status;
        const char *title;
        int vehicle;
        int daysAgo;
    } repairs[] = {
        {"reported", "Nearside mirror cracked", 0, 0},
        {"reviewed", "Coolant leak under cab", 1, 1},
        {"assigned", "Replace rear light cluster", 2, 2},
        {"in_progress", "Clutch slave cylinder", 3, 3},
        {"awaiting_parts", "Tail lift hydraulic pump", 0, 5},
        {"repaired", "Wiper motor replaced", 1, 8},
        {"verified", "Brake chamber swap", 2, 12},
        {"closed", "Windscreen chip repair", 3, 20},
        {"reopened", "Air leak on trailer line", 0, 26},
    };
    for (const auto &repair : repairs) {
        // The status makes the name, as in "repair-in_progress". The temporary byte array lives
        // until the call to id() returns, so the pointer stays valid for it.
        const QString repairId = id((QByteArray("repair-") + repair.status).constData());
        const QDateTime created = morning.addDays(-repair.daysAgo);
        backend.insertRows(QStringLiteral("vehicle_repairs"),
                           Json{{"id", repairId},
                                {"company_id", companyId},
                                {"vehicle_id", vehicles.at(repair.vehicle)},
                                {"title", repair.title},
                                {"repair_status", repair.status},
                                {"booking_date", maintenanceAdminDay(created.date())},
                                {"created_by", owner},
                                {"created_at", demo_seed::isoUtc(created)}});
    }

    // The days count back from today. A null advisories means the inspection had none.
    const struct
    {
        const char *name;
        int daysAgo;
        const char *result;
        const char *advisories;
    } inspections[] = {
        // Off the road until welded, then passed at the plan's last inspection (the maintenance
        // seed's): the vehicle's record says available, as its latest inspection does.
        {"inspection-removed", 40, "vehicle_removed_from_service",
         "Cracked chassis cross-member: off the road until welded."},
        {"inspection-failed", 44, "failed", "Service brake imbalance on axle 2."},
        {"inspection-passed", 72, "passed", nullptr},
    };
    for (const auto &inspection : inspections) {
        // The odometer is worked back at 40 a day: from a planMileage of 100000, the inspection 40
        // days ago reads 98400. A low or unknown mileage would go below zero, so it is held at 0.
        Json row{
            {"id", id(inspection.name)},
            {"company_id", companyId},
            {"vehicle_id", planVehicle},
            {"maintenance_item_id", pmiId},
            {"inspection_date", maintenanceAdminDay(today.addDays(-inspection.daysAgo))},
            {"odometer_at_inspection", std::max<qint64>(0, planMileage - 40 * inspection.daysAgo)},
            {"result", inspection.result},
            {"completed_by", owner}};
        // The key is left out when there is no text; a null pointer must not be turned into a JSON
        // string.
        if (inspection.advisories)
            row["advisories"] = inspection.advisories;
        backend.insertRows(QStringLiteral("pmi_completions"), row);
    }
}

} // namespace localbackend
