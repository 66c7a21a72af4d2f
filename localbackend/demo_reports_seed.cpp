#include "localbackend/demo_reports_seed.h"

#include "localbackend/demo_seed_support.h"

#include <QTimeZone>
#include <QUuid>
#include <algorithm>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_reports_seed_detail {

QString reportDayId(const QDate &day, const char *name)
{
    static const QUuid kSpace = QUuid::fromString(u"1d9a7c52-8e34-4b0f-a6d1-3c2b7e9f4a18");
    return demo_seed::dayId(kSpace, day, name);
}

QString reportIso(const QDateTime &value)
{
    return demo_seed::isoUtc(value);
}

struct ReportSeedShift
{
    const char *key;
    int driver; // index into the workplace's drivers
    int daysBack; // before today, never before this week's Monday
    QTime start;
    std::optional<int> arrivedAfter; // minutes after the start
    const char *status;
    const char *lateReason;
    const char *overtime; // none, "pending" or "approved"
    std::optional<int> requestedEndAfter; // minutes after the scheduled end
    const char *endReason;
};

} // namespace demo_reports_seed_detail

void seedDemoReports(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_reports_seed_detail;
    QHash<QString, QString> names;
    for (const Json &profile : backend.rows(QStringLiteral("profiles")))
        names.insert(platform::json::stringAt(profile, "id"),
                     platform::json::stringAt(profile, "display_name"));
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        QList<QPair<QString, QString>> drivers;
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "company_id") == companyId
                && platform::json::stringAt(membership, "role") == QLatin1String("driver")) {
                const QString id = platform::json::stringAt(membership, "user_id");
                drivers.append({id, names.value(id)});
            }
        }
        std::optional<Json> depot;
        for (const Json &row : backend.rows(QStringLiteral("depots"))) {
            if (platform::json::stringAt(row, "company_id") == companyId) {
                depot = row;
                break;
            }
        }
        if (drivers.size() < 3 || !depot)
            continue;
        const QString marker = d::reportDayId(today, "report-on-time");
        for (const Json &row : backend.rows(QStringLiteral("shifts"))) {
            if (platform::json::stringAt(row, "id") == marker)
                return;
        }
        QTimeZone zone(platform::json::stringAt(company, "timezone").trimmed().toUtf8());
        if (!zone.isValid())
            zone = QTimeZone("Europe/London");
        const QDate monday = today.addDays(1 - today.dayOfWeek());
        const QString depotId = platform::json::stringAt(*depot, "id");
        const QString depotName = platform::json::stringAt(*depot, "name");
        const d::ReportSeedShift shifts[] = {
            {"report-on-time", 0, 3, QTime(6, 0), 0, "completed", nullptr, nullptr, std::nullopt,
             nullptr},
            {"report-late", 1, 3, QTime(7, 0), 24, "completed", "Roadworks on the A31", "pending",
             38, nullptr},
            {"report-missed", 2, 2, QTime(8, 0), std::nullopt, "missed", nullptr, nullptr,
             std::nullopt, nullptr},
            {"report-completed", 0, 1, QTime(6, 30), 2, "completed", nullptr, "pending",
             std::nullopt, "Recovered a broken-down trailer"},
            {"report-approved", 1, 1, QTime(7, 0), 0, "completed", nullptr, "approved", 45,
             nullptr},
        };
        for (const d::ReportSeedShift &seed : shifts) {
            const QDate day = std::max(monday, today.addDays(-seed.daysBack));
            const QDateTime start(day, seed.start, zone);
            const QDateTime end = start.addSecs(8 * 3600);
            const QString shiftId = d::reportDayId(today, seed.key);
            const auto &[driverId, driverName] = drivers.at(seed.driver);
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
                                    {"status", "scheduled"}});
            Json attendance{{"shift_id", shiftId},
                            {"company_id", companyId},
                            {"driver_id", driverId},
                            {"driver_name_snapshot", driverName},
                            {"depot_id", depotId},
                            {"depot_name_snapshot", depotName},
                            {"scheduled_start", d::reportIso(start)},
                            {"scheduled_end", d::reportIso(end)},
                            {"status", seed.status}};
            if (seed.arrivedAfter) {
                attendance["actual_start"] = d::reportIso(start.addSecs(*seed.arrivedAfter * 60));
                attendance["actual_end"]
                    = d::reportIso(end.addSecs(qint64(seed.requestedEndAfter.value_or(0)) * 60));
                attendance["check_in_method"] = "geofence";
            }
            if (seed.lateReason)
                attendance["manual_start_reason"] = seed.lateReason;
            if (seed.endReason)
                attendance["manual_end_reason"] = seed.endReason;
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

} // namespace localbackend
