/*
 * Fills in office-side demo rows for one workplace: devices, compliance settings and checklist
 * templates. It finds the company by name, collects that company's drivers from the memberships,
 * then works through three parts, each with its own check for rows already there. Because the
 * parts are checked separately, a store that has the devices but no templates still gets the
 * templates. Ids come from fixed names, while dates are counted back from `today` on the run that
 * lays the rows, and later runs leave them alone.
 */
#include "localbackend/demo_company_admin_seed.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <QUuid>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_company_admin_seed_detail {

// Devices and templates are not tied to a day: one fixed id per name keeps a later start, on
// any day, from laying them twice.
QString companyAdminSeedId(const char *name)
{
    // A version 5 UUID is a hash of this namespace and the name, so the same name gives the same
    // id on every start. Changing the namespace or a name gives new ids, the row checks below then
    // miss the old rows, and a second set is laid.
    static const QUuid kSpace = QUuid::fromString(u"8b3e6f21-4c7d-4a95-b1e0-52d9c8a7f314");
    return QUuid::createUuidV5(kSpace, QString::fromLatin1(name)).toString(QUuid::WithoutBraces);
}

// Hour and minute are London wall-clock time. The zone is attached before isoUtc gets the value,
// so 9:15 on a July day is the instant 08:15 UTC, and on a January day it is 09:15 UTC.
QString companyAdminSeedTime(const QDate &day, int hour, int minute)
{
    return demo_seed::isoUtc(
        QDateTime(day, QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/London"))));
}

// Builds one checklist entry for a template's items array. `critical` also decides whether a
// failure needs a photo, while notes on failure are required whatever its value. Keys are
// camelCase here, unlike the snake_case columns of the rows around them.
Json companyAdminSeedItem(const char *id, const char *title, const char *category, int order,
                          bool critical, bool enabled = true)
{
    return Json{{"id", id},
                {"title", title},
                {"description", ""},
                {"category", category},
                {"critical", critical},
                {"enabled", enabled},
                {"displayOrder", order},
                {"photoRequiredOnFailure", critical},
                {"notesRequiredOnFailure", true},
                {"isCustom", true},
                {"supportedVehicleTypes", Json::array()}};
}

} // namespace demo_company_admin_seed_detail

void seedDemoCompanyAdmin(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_company_admin_seed_detail;
    // The match is on the exact company name. If the workplace seed has not laid that company, or
    // it was renamed, nothing is written and a later run can try again.
    const Json company = demo_seed::firstRowWhere(backend, QStringLiteral("companies"), "name",
                                                  QStringLiteral("Solent Freight Haulage Ltd"));
    if (company.is_null())
        return;
    const QString companyId = platform::json::stringAt(company, "id");
    // Keeps the order of the membership rows, which decides who counts as first and second driver
    // for the devices below.
    QStringList drivers;
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "company_id") == companyId
            && platform::json::stringAt(membership, "role") == QLatin1String("driver"))
            drivers.append(platform::json::stringAt(membership, "user_id"));
    }

    const QString personal = d::companyAdminSeedId("device/personal");
    // The personal phone's id stands for the whole group, since the four devices go in with one
    // insertRows call. Once that row exists none of them is laid again, so a device added to this
    // list later does not reach a store that already has it.
    if (!demo_seed::hasRow(backend, QStringLiteral("company_devices"), personal)) {
        const Json lastDriver = drivers.isEmpty() ? Json(nullptr) : Json(drivers.first());
        // With two or more drivers the two tablets name different people. With one driver both
        // name that driver, and with none both hold null.
        const Json otherDriver = drivers.size() > 1 ? Json(drivers.at(1)) : lastDriver;
        // Only the phone is last seen on `today` itself, so only its time goes through
        // pastOccurrence with the story's current time; the other dates lie on earlier days. For a
        // `today` of 10 March 2026, the shared tablet is registered on 8 February and last seen on
        // 9 March.
        const Json devices = Json::array({
            Json{{"id", personal},
                 {"company_id", companyId},
                 {"friendly_name", "Helen's iPhone"},
                 {"device_identifier", "3f9a1c52-demo-personal-iphone"},
                 {"device_mode", "personal"},
                 {"active", true},
                 {"registered_at", d::companyAdminSeedTime(today.addDays(-60), 9, 15)},
                 {"last_seen_at",
                  demo_seed::isoUtc(demo_seed::pastOccurrence(
                      QDateTime(today, QTime(7, 42), QTimeZone(QByteArrayLiteral("Europe/London"))),
                      demo_seed::storyNow(backend, today)))},
                 {"last_driver_id", nullptr}},
            Json{{"id", d::companyAdminSeedId("device/shared")},
                 {"company_id", companyId},
                 {"friendly_name", "Portsmouth yard tablet"},
                 {"device_identifier", "7c21e0b4-demo-yard-tablet"},
                 {"device_mode", "shared"},
                 {"active", true},
                 {"registered_at", d::companyAdminSeedTime(today.addDays(-30), 8, 0)},
                 {"last_seen_at", d::companyAdminSeedTime(today.addDays(-1), 16, 5)},
                 {"last_driver_id", lastDriver}},
            Json{{"id", d::companyAdminSeedId("device/disabled")},
                 {"company_id", companyId},
                 {"friendly_name", "Southampton gate tablet"},
                 {"device_identifier", "a84d3e90-demo-gate-tablet"},
                 {"device_mode", "shared"},
                 {"active", false},
                 {"registered_at", d::companyAdminSeedTime(today.addDays(-120), 10, 30)},
                 {"last_seen_at", d::companyAdminSeedTime(today.addDays(-21), 14, 12)},
                 {"last_driver_id", otherDriver}},
            Json{{"id", d::companyAdminSeedId("device/never-seen")},
                 {"company_id", companyId},
                 {"friendly_name", "Spare depot tablet"},
                 {"device_identifier", "d0b57a16-demo-spare-tablet"},
                 {"device_mode", "shared"},
                 {"active", true},
                 {"registered_at", d::companyAdminSeedTime(today.addDays(-2), 11, 20)},
                 {"last_seen_at", nullptr},
                 {"last_driver_id", nullptr}},
        });
        backend.insertRows(QStringLiteral("company_devices"), devices);
    }

    // This row is given no id here, so the check goes by company_id. An existing row for the
    // company is kept, along with any weights changed since. The eight weights written below add
    // up to 94.
    if (demo_seed::firstRowWhere(backend, QStringLiteral("compliance_dashboard_settings"),
                                 "company_id", companyId)
            .is_null()) {
        // Two categories are left out, so the page shows their default weights.
        backend.insertRows(
            QStringLiteral("compliance_dashboard_settings"),
            Json{{"company_id", companyId},
                 {"category_weights",
                  {{"plimsorra", 18},
                   {"attendance", 14},
                   {"vehicle_safety", 18},
                   {"maintenance", 14},
                   {"driver_compliance", 10},
                   {"documents", 10},
                   {"announcements", 5},
                   {"incidents", 5}}},
                 {"score_thresholds",
                  {{"excellent", 90}, {"good", 75}, {"needs_attention", 60}, {"high_risk", 40}}},
                 {"idle_vehicle_days", 7},
                 {"incident_investigation_target_days", 14},
                 {"pmi_warning_affects_score", true},
                 {"show_low_severity_risks", true},
                 {"driver_notes_aggregate_enabled", false},
                 {"snapshot_frequency", "weekly"},
                 {"calculation_version", "stage45_v1"}});
    }

    const QString draft = d::companyAdminSeedId("template/yard-shunter");
    // The draft's id answers for both templates, which are inserted together.
    if (!demo_seed::hasRow(backend, QStringLiteral("company_checklist_templates"), draft)) {
        const QString drafted = d::companyAdminSeedTime(today.addDays(-3), 15, 40);
        const QString archivedAt = d::companyAdminSeedTime(today.addDays(-45), 10, 0);
        // A draft has not been published, so its published_at is null and its created and updated
        // times are the same moment. The archived template uses one moment, 45 days back, for all
        // three times. Display orders go up in tens, which leaves room to put an item between two
        // others without renumbering.
        const Json templates = Json::array({
            Json{{"id", draft},
                 {"company_id", companyId},
                 {"name", "Yard shunter daily check"},
                 {"vehicle_type", "tractorUnit"},
                 {"version", 1},
                 {"status", "draft"},
                 {"items",
                  Json::array({d::companyAdminSeedItem("shunter_fifth_wheel",
                                                       "Fifth wheel locked and greased",
                                                       "vehicleExterior", 10, true),
                               d::companyAdminSeedItem("shunter_air_lines",
                                                       "Air and electrical lines secure",
                                                       "vehicleExterior", 20, true),
                               d::companyAdminSeedItem("shunter_beacon", "Amber beacon working",
                                                       "safetyEquipment", 30, false),
                               d::companyAdminSeedItem("shunter_hi_vis", "Hi-vis and gloves in cab",
                                                       "driverEquipment", 40, false, false)})},
                 {"source_key", nullptr},
                 {"is_builtin_seed", false},
                 {"published_at", nullptr},
                 {"updated_at", drafted},
                 {"created_at", drafted}},
            Json{{"id", d::companyAdminSeedId("template/old-coach")},
                 {"company_id", companyId},
                 {"name", "Coach walkaround (2025)"},
                 {"vehicle_type", "coach"},
                 {"version", 4},
                 {"status", "archived"},
                 {"items",
                  Json::array({d::companyAdminSeedItem("old_coach_doors", "Passenger doors",
                                                       "passengerEquipment", 10, true),
                               d::companyAdminSeedItem("old_coach_luggage", "Luggage lockers",
                                                       "vehicleExterior", 20, false)})},
                 {"source_key", nullptr},
                 {"is_builtin_seed", false},
                 {"published_at", archivedAt},
                 {"updated_at", archivedAt},
                 {"created_at", archivedAt}},
        });
        backend.insertRows(QStringLiteral("company_checklist_templates"), templates);
    }
}

} // namespace localbackend
