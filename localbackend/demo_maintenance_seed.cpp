/*
 * Gives one company a maintenance setup: its settings, two repair providers, and two schedules
 * with a completion for each. The company is the first with at least four vehicles, and the work
 * stops there whether the plan was just laid or was there already. Rows are inserted parents
 * first, because the ids returned for a provider and the schedules go into the completions. Dates
 * are relative to the day passed in, while the mileages are fixed.
 */
#include "localbackend/demo_maintenance_seed.h"

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace {

// Reads the id from what an insert returned, either a single row or an array whose first row is
// used. An array must not be empty, as front() has no element to give then.
QString demoMaintenanceFirstId(const Json &stored)
{
    return platform::json::stringAt(stored.is_array() ? stored.front() : stored, "id");
}

} // namespace

void seedDemoMaintenance(LocalBackend &backend, const QDate &today)
{
    // The demo workplace is the first company with vehicles; its plan is laid once.
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        QStringList vehicles;
        for (const Json &row : backend.rows(QStringLiteral("vehicles"))) {
            if (platform::json::stringAt(row, "company_id") == companyId)
                vehicles.append(platform::json::stringAt(row, "id"));
        }
        // The schedules use the vehicles at positions 0 and 3, so a company with fewer than four
        // is passed over and the next one is tried.
        if (vehicles.size() < 4)
            continue;
        // A settings row marks the plan as laid. This returns from the function instead of moving
        // on, so a later company is not given a plan on the next start.
        for (const Json &row : backend.rows(QStringLiteral("maintenance_settings"))) {
            if (platform::json::stringAt(row, "company_id") == companyId)
                return;
        }
        const QString owner = platform::json::stringAt(company, "owner_id");
        const auto day = [](const QDate &value) { return value.toString(Qt::ISODate); };
        // This row is the mark the check above looks for, so a company whose settings exist
        // already gets nothing from this seed.
        backend.insertRows(QStringLiteral("maintenance_settings"),
                           Json{{"company_id", companyId},
                                {"mode", "external_repair_provider"},
                                {"updated_by", owner}});
        // The id is kept because the inspection below names this provider. The second provider is
        // not referred to again, so its id is dropped.
        const QString solent = demoMaintenanceFirstId(
            backend.insertRows(QStringLiteral("external_repair_providers"),
                               Json{{"company_id", companyId},
                                    {"company_name", "Solent Truck & Trailer Services"},
                                    {"contact_name", "Mark Doyle"},
                                    {"phone", "023 8033 4410"},
                                    {"created_by", owner}}));
        backend.insertRows(QStringLiteral("external_repair_providers"),
                           Json{{"company_id", companyId},
                                {"company_name", "Hamble Commercial Tyres"},
                                {"phone", "023 8045 2291"},
                                {"created_by", owner}});
        // The dates agree with the 42-day interval: 30 days ago plus 42 is 12 days ahead. With
        // today at 10 June that is 11 May and 22 June. The 12 days left are fewer than the 14
        // reminder days. The maintenance admin seed finds this row by its exact title, so a change
        // to the title must be made there too.
        const QString pmi = demoMaintenanceFirstId(
            backend.insertRows(QStringLiteral("vehicle_maintenance_items"),
                               Json{{"company_id", companyId},
                                    {"vehicle_id", vehicles.at(0)},
                                    {"schedule_type", "preventative_maintenance_inspection"},
                                    {"title", "Six-weekly PMI"},
                                    {"trigger_method", "calendar_days"},
                                    {"interval_value", 42},
                                    {"custom_type_key", "preventative_maintenance_inspection"},
                                    {"last_completed_date", day(today.addDays(-30))},
                                    {"next_due_date", day(today.addDays(12))},
                                    {"reminder_days", 14},
                                    {"mileage_at_last_completion", 408120},
                                    {"created_by", owner}}));
        // Repeats the schedule's last completed date and mileage, so the completion and the
        // schedule tell the same story. Change them together.
        backend.insertRows(QStringLiteral("pmi_completions"),
                           Json{{"company_id", companyId},
                                {"vehicle_id", vehicles.at(0)},
                                {"maintenance_item_id", pmi},
                                {"inspection_date", day(today.addDays(-30))},
                                {"odometer_at_inspection", 408120},
                                {"result", "passed_with_advisories"},
                                {"advisories", "Nearside front tyre at 4 mm: replace next visit."},
                                {"external_provider_id", solent},
                                {"completed_by", owner}});
        // Due by mileage, not by date: 350000 at the last service plus the interval of 6000 gives
        // 356000. These three figures must be kept in step.
        const QString service = demoMaintenanceFirstId(
            backend.insertRows(QStringLiteral("vehicle_maintenance_items"),
                               Json{{"company_id", companyId},
                                    {"vehicle_id", vehicles.at(3)},
                                    {"schedule_type", "minor_service"},
                                    {"title", "Minor Service"},
                                    {"trigger_method", "mileage"},
                                    {"mileage_interval", 6000},
                                    {"mileage_at_last_completion", 350000},
                                    {"next_due_mileage", 356000},
                                    {"reminder_mileage", 500},
                                    {"last_completed_date", day(today.addDays(-75))},
                                    {"created_by", owner}}));
        // Matches the service schedule's date, 75 days ago, and its mileage of 350000. It names an
        // inspector where the other completion names a provider.
        backend.insertRows(QStringLiteral("vehicle_maintenance_completions"),
                           Json{{"company_id", companyId},
                                {"vehicle_id", vehicles.at(3)},
                                {"maintenance_item_id", service},
                                {"completed_date", day(today.addDays(-75))},
                                {"odometer_at_completion", 350000},
                                {"result", "passed"},
                                {"inspector_name", "R. Patel"},
                                {"completed_by", owner}});
        // One company is enough; without this return the loop would lay a plan for each further
        // company with four vehicles.
        return;
    }
}

} // namespace localbackend
