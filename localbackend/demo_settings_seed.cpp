/*
 * Lays one clock-out zone and three job types for the demo company, which it finds by name; with
 * no such company it writes nothing. The zone goes in first because one of the job types stores
 * its id. Rows are looked up before they are inserted, so a second run adds nothing, and it does
 * not update a row already there either.
 */
#include "localbackend/demo_settings_seed.h"

#include <QUuid>
#include <algorithm>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_settings_seed_detail {

QString settingsSeedId(const char *name)
{
    // Both the space and the names must stay as they are: a changed one gives new ids, and the
    // hasRow tests would no longer find rows laid earlier.
    static const QUuid kSpace = QUuid::fromString(u"3f6a1c84-7e2b-4d59-a0c3-9b8e5d7f2a61");
    return QUuid::createUuidV5(kSpace, QString::fromLatin1(name)).toString(QUuid::WithoutBraces);
}

int settingsSeedNextOrder(const LocalBackend &backend, const QString &companyId)
{
    // Starting from 0 gives the first job type of a company order 1. Orders 1, 2 and 7 give 8, so
    // gaps are not filled, and values that are not whole numbers are ignored.
    int highest = 0;
    for (const Json &row : backend.rows(QStringLiteral("shift_note_presets"))) {
        const Json &order = platform::json::valueAt(row, "display_order");
        if (platform::json::stringAt(row, "company_id") == companyId && order.is_number_integer())
            highest = std::max(highest, order.get<int>());
    }
    return highest + 1;
}

} // namespace demo_settings_seed_detail

void seedDemoSettings(LocalBackend &backend, const QDate &)
{
    namespace d = demo_settings_seed_detail;
    const Json company = demo_seed::firstRowWhere(backend, QStringLiteral("companies"), "name",
                                                  QStringLiteral("Solent Freight Haulage Ltd"));
    if (company.is_null())
        return;
    const QString companyId = platform::json::stringAt(company, "id");

    // The finish area the zoned job clocks out at: its own, so the job does not depend on
    // another area's zones.
    const QString zoneId = d::settingsSeedId("zone/hamble-quay");
    if (!demo_seed::hasRow(backend, QStringLiteral("job_clock_out_zones"), zoneId)) {
        backend.insertRows(QStringLiteral("job_clock_out_zones"),
                           Json{{"id", zoneId},
                                {"company_id", companyId},
                                {"name", "Hamble quay"},
                                {"latitude", 50.8590},
                                {"longitude", -1.3120},
                                {"geofence_type", "radius"},
                                {"geofence_radius_metres", 180},
                                {"geofence_tolerance_metres", 20},
                                {"active", true}});
    }

    const struct
    {
        // Used twice: as the name the row's id is made from and as its note_key.
        const char *key;
        const char *name;
        const char *color;
        bool zoned;
        bool active;
    } jobTypes[] = {
        {"container_shuttle", "Container shuttle", "#EA580C", false, true},
        {"hamble_quay_run", "Hamble quay run", nullptr, true, true},
        {"seasonal_overflow", "Seasonal overflow", nullptr, false, false},
    };
    for (const auto &jobType : jobTypes) {
        const QString id = d::settingsSeedId(jobType.key);
        // The id finds a row this seed laid before; the key finds a job type laid under another
        // id, which would otherwise appear twice.
        if (demo_seed::hasRow(backend, QStringLiteral("shift_note_presets"), id)
            || !demo_seed::firstRowWhere(backend, QStringLiteral("shift_note_presets"), "note_key",
                                         QString::fromLatin1(jobType.key))
                    .is_null())
            continue;
        // The order is read from the table on each pass, after the row before was inserted, so
        // with a highest of 4 the three get 5, 6 and 7.
        Json row{{"id", id},
                 {"company_id", companyId},
                 {"name", jobType.name},
                 {"note_key", jobType.key},
                 {"active", jobType.active},
                 {"display_order", d::settingsSeedNextOrder(backend, companyId)}};
        // Without a colour the column is left out of the row instead of being stored as null.
        if (jobType.color != nullptr)
            row["calendar_color"] = jobType.color;
        if (jobType.zoned)
            row["clock_out_zone_id"] = zoneId;
        backend.insertRows(QStringLiteral("shift_note_presets"), row);
    }
}

} // namespace localbackend
