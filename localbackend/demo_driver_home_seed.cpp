/*
 * Fills a demo workplace with notifications, vehicle notices and an MOT certificate for its first
 * driver. seedDemoDriverHome looks for the day's marker, then settles on a company, a driver, a
 * vehicle and a moment to count back from, and builds its rows from those. Today's shift has to be
 * looked up before the rows are built, because it decides both the vehicle and the link in the
 * first notification. Notifications and notices come anew for each day, while the certificate has
 * a fixed id and is laid once.
 */
#include "localbackend/demo_driver_home_seed.h"

#include "localbackend/demo_seed_support.h"

#include <QDateTime>
#include <QTimeZone>
#include <QUuid>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_driver_home_seed_detail {

QString driverHomeDayId(const QDate &day, const char *name)
{
    static const QUuid kSpace = QUuid::fromString(u"2a7d4c19-8e35-4b0f-b6a2-91c3e5d7f804");
    return demo_seed::dayId(kSpace, day, name);
}

QString driverHomeIso(const QDateTime &value)
{
    return demo_seed::isoUtc(value);
}

bool driverHomeHasRow(const LocalBackend &backend, const QString &table, const QString &id)
{
    return demo_seed::hasRow(backend, table, id);
}

} // namespace demo_driver_home_seed_detail

void seedDemoDriverHome(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_driver_home_seed_detail;
    // The marker is the id of one of the notices laid below, so no separate flag is stored. It
    // changes with the day, so a second start on one day stops here and the next day's start lays
    // a new set.
    const QString marker = d::driverHomeDayId(today, "notice-unavailable");
    if (d::driverHomeHasRow(backend, QStringLiteral("driver_vehicle_notices"), marker))
        return;
    // The first workplace with a driver and two vehicles; its first driver is the demo's.
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        QString driverId;
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "company_id") == companyId
                && platform::json::stringAt(membership, "role") == QLatin1String("driver")) {
                driverId = platform::json::stringAt(membership, "user_id");
                break;
            }
        }
        QStringList vehicles;
        for (const Json &row : backend.rows(QStringLiteral("vehicles"))) {
            if (platform::json::stringAt(row, "company_id") == companyId)
                vehicles.append(platform::json::stringAt(row, "id"));
        }
        // Three vehicles are needed because the choice of the other vehicle below may read index
        // 2.
        if (driverId.isEmpty() || vehicles.size() < 3)
            continue;

        const QTimeZone london("Europe/London");
        // The rows are dated back from this moment. When the backend's clock shows another London
        // date than the day asked for, 09:00 on that day is used, so the rows still gather around
        // it.
        QDateTime now = backend.now().toTimeZone(london);
        if (now.date() != today)
            now = QDateTime(today, QTime(9, 0), london);
        // The driver's shift of today, and its vehicle, when the rota has one.
        QString shiftId;
        // The first vehicle stands in until a shift of today names another.
        QString vehicleId = vehicles.first();
        for (const Json &shift : backend.rows(QStringLiteral("shifts"))) {
            // The day is compared on the London clock: a start stored as 23:30 UTC in July is
            // 00:30 the next day there. Text that cannot be parsed gives an invalid time, and the
            // shift is skipped.
            const QDateTime begins = QDateTime::fromString(
                platform::json::stringAt(shift, "scheduled_start"), Qt::ISODate);
            if (platform::json::stringAt(shift, "driver_id") != driverId || !begins.isValid()
                || begins.toTimeZone(london).date() != today)
                continue;
            shiftId = platform::json::stringAt(shift, "id");
            // The default array is used when the key is absent; a stored null still comes through,
            // which is why the type is tested before front is read. The string test guards the get
            // in the same way.
            const Json &assigned = shift.value("assigned_vehicle_ids", Json::array());
            if (assigned.is_array() && !assigned.empty() && assigned.front().is_string())
                vehicleId = QString::fromStdString(assigned.front().get<std::string>());
            break;
        }

        const struct
        {
            const char *key;
            const char *type;
            // Asks for a link to today's shift, which is set only if one was found.
            bool withShift;
            const char *title;
            const char *message;
            // A larger number is older: counted from 09:00, 50 gives 08:10 and 20 gives 08:40.
            int minutesAgo;
        } notifications[] = {
            {"notification-assigned", "shiftAssigned", true, "Shift added",
             "The office added a shift for you today. Open it for the times and vehicle.", 50},
            {"notification-broadcast", "officeBroadcast", false, "Yard resurfacing",
             "Use the north gate this week: the south yard is closed for resurfacing.", 35},
            {"notification-rota", "rotaPublished", false, "Next week's rota is out",
             "Check your shifts for next week and tell the office of any clash.", 20},
        };
        for (const auto &n : notifications) {
            Json row{{"id", d::driverHomeDayId(today, n.key)},
                     {"company_id", companyId},
                     {"user_id", driverId},
                     {"type", n.type},
                     {"title", n.title},
                     {"message", n.message},
                     {"created_at", d::driverHomeIso(now.addSecs(-60LL * n.minutesAgo))}};
            // Without a shift today the notification is still laid, but with no shift_id rather
            // than an empty one.
            if (n.withShift && !shiftId.isEmpty())
                row["shift_id"] = shiftId;
            backend.insertRows(QStringLiteral("driver_notifications"), row);
        }

        // Picks a vehicle other than the driver's. If the driver has the one at index 0, index 1
        // is taken; if the driver has index 1, index 2 is taken. So the unavailable notice never
        // falls on the vehicle that the next notice clears.
        const QString other = vehicles.at(vehicles.at(1) == vehicleId ? 2 : 1);
        backend.insertRows(QStringLiteral("driver_vehicle_notices"),
                           Json{{"id", marker},
                                {"company_id", companyId},
                                {"vehicle_id", other},
                                {"availability_kind", "vehicle_unavailable"},
                                {"message", "Off the road for a windscreen repair until tomorrow."},
                                {"occurred_at", d::driverHomeIso(now.addSecs(-180 * 60))}});
        backend.insertRows(QStringLiteral("driver_vehicle_notices"),
                           Json{{"id", d::driverHomeDayId(today, "notice-cleared")},
                                {"company_id", companyId},
                                {"vehicle_id", vehicleId},
                                {"availability_kind", "vehicle_cleared"},
                                {"message", "Cleared for service after its brake check."},
                                {"occurred_at", d::driverHomeIso(now.addSecs(-95 * 60))}});

        const QString owner = platform::json::stringAt(company, "owner_id");
        // The fixed date takes the current day out of the id, so a start on a later day finds the
        // type again and skips both it and the certificate.
        const QString typeId = d::driverHomeDayId(QDate(2000, 1, 1), "type-mot");
        if (!d::driverHomeHasRow(backend, QStringLiteral("vehicle_document_types"), typeId)) {
            backend.insertRows(QStringLiteral("vehicle_document_types"),
                               Json{{"id", typeId},
                                    {"company_id", companyId},
                                    {"type_key", "mot_certificate"},
                                    {"name", "MOT certificate"},
                                    {"is_builtin", true}});
            // The issue and expiry dates lie 323 + 42 = 365 days apart, a year's certificate with
            // six weeks left. It names the owner as its creator, or the driver when the company
            // row has no owner.
            backend.insertRows(QStringLiteral("vehicle_documents"),
                               Json{{"id", d::driverHomeDayId(QDate(2000, 1, 1), "document-mot")},
                                    {"company_id", companyId},
                                    {"vehicle_id", vehicleId},
                                    {"document_type_id", typeId},
                                    {"title", "MOT certificate"},
                                    {"issue_date", today.addDays(-323).toString(Qt::ISODate)},
                                    {"expiry_date", today.addDays(42).toString(Qt::ISODate)},
                                    {"status", "current"},
                                    {"visibility", "driver_visible"},
                                    {"created_by", owner.isEmpty() ? driverId : owner}});
        }
        // Ends after the first company that qualifies. If none does, the marker is not laid
        // either, and a later start looks again.
        return;
    }
}

} // namespace localbackend
