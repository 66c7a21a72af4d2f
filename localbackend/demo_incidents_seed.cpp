#include "localbackend/demo_incidents_seed.h"

#include <QTime>
#include <QTimeZone>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace demo_incidents_seed_detail {

const QUuid kIncidentsSpace = QUuid::fromString(u"5e1c2a7b-93d4-4f6a-8b2e-7c0d9a1f3e64");

QString incidentsId(const QDate &today, const char *name)
{
    return demo_seed::dayId(kIncidentsSpace, today, name);
}

// The workplace's type of the key, laying the built-in types first when it has none.
QString incidentsTypeId(LocalBackend &backend, const QString &companyId, const QDate &today,
                        const char *key)
{
    bool any = false;
    for (const Json &row : backend.rows(QStringLiteral("incident_types"))) {
        if (platform::json::stringAt(row, "company_id") != companyId)
            continue;
        any = true;
        if (platform::json::stringAt(row, "type_key") == QLatin1String(key))
            return platform::json::stringAt(row, "id");
    }
    if (any)
        return {};
    static const char *const builtIn[][2] = {{"collision", "Collision"},
                                             {"near_miss", "Near miss"},
                                             {"injury", "Injury"},
                                             {"vehicle_damage", "Vehicle damage"},
                                             {"other", "Other"}};
    int order = 0;
    for (const auto &type : builtIn) {
        backend.insertRows(QStringLiteral("incident_types"),
                           Json{{"id", incidentsId(today, type[0])},
                                {"company_id", companyId},
                                {"type_key", type[0]},
                                {"name", type[1]},
                                {"is_builtin", true},
                                {"display_order", order++}});
    }
    return incidentsTypeId(backend, companyId, today, key);
}

} // namespace demo_incidents_seed_detail

namespace dis = demo_incidents_seed_detail;

// A near miss of yesterday with a witness, a third party, a photo, an office note and its
// history; a collision under investigation; an archived collision of last month.
void seedDemoIncidents(LocalBackend &backend, const QDate &today)
{
    const QString nearMissId = dis::incidentsId(today, "near-miss");
    if (demo_seed::hasRow(backend, QStringLiteral("incidents"), nearMissId))
        return;
    QString companyId;
    QString vehicleId;
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const Json vehicle
            = demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "company_id",
                                       platform::json::stringAt(company, "id"));
        if (!vehicle.is_null()) {
            companyId = platform::json::stringAt(company, "id");
            vehicleId = platform::json::stringAt(vehicle, "id");
            break;
        }
    }
    if (companyId.isEmpty())
        return;
    QString driverId;
    QString officeId;
    for (const Json &row : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(row, "company_id") != companyId)
            continue;
        const QString role = platform::json::stringAt(row, "role");
        if (role == QLatin1String("driver") && driverId.isEmpty())
            driverId = platform::json::stringAt(row, "user_id");
        if (role == QLatin1String("office") && officeId.isEmpty())
            officeId = platform::json::stringAt(row, "user_id");
    }
    if (driverId.isEmpty())
        return;
    const QString nearMissType = dis::incidentsTypeId(backend, companyId, today, "near_miss");
    const QString collisionType = dis::incidentsTypeId(backend, companyId, today, "collision");
    if (nearMissType.isEmpty() || collisionType.isEmpty())
        return;
    const QTimeZone london("Europe/London");
    const auto at = [&](int daysBack, int hour, int minute) {
        return demo_seed::isoUtc(QDateTime(today.addDays(-daysBack), QTime(hour, minute), london));
    };
    const auto incident = [&](const QString &id, const QString &type, const char *status,
                              const QString &occurred, const char *description) {
        return Json{{"id", id},
                    {"company_id", companyId},
                    {"reported_by", driverId},
                    {"incident_type_id", type},
                    {"vehicle_id", vehicleId},
                    {"status", status},
                    {"occurred_at", occurred},
                    {"location_description", "Depot gate"},
                    {"description", description},
                    {"created_at", occurred},
                    {"updated_at", occurred}};
    };
    Json nearMiss = incident(nearMissId, nearMissType, "submitted", at(1, 7, 40),
                             "A pedestrian stepped out between parked trailers at the depot gate.");
    nearMiss["office_notes"] = "Gate camera footage kept for review.";
    const QString investigatedId = dis::incidentsId(today, "investigation");
    Json investigated = incident(investigatedId, collisionType, "investigation", at(4, 14, 5),
                                 "Nearside mirror clipped a bollard while reversing onto bay 3.");
    const QString archivedId = dis::incidentsId(today, "archived");
    Json archived = incident(archivedId, collisionType, "archived", at(35, 11, 20),
                             "Low-speed contact with a customer's gatepost.");
    archived["archived_at"] = at(20, 9, 0);
    backend.insertRows(QStringLiteral("incidents"),
                       Json::array({nearMiss, investigated, archived}));

    const Json owner{
        {"company_id", companyId}, {"incident_id", nearMissId}, {"driver_id", driverId}};
    const auto about = [&owner](Json fields) {
        Json row = owner;
        row.update(fields);
        return row;
    };
    backend.insertRows(QStringLiteral("incident_witnesses"),
                       about({{"id", dis::incidentsId(today, "witness")},
                              {"name", "Priya Shah"},
                              {"telephone", "07700 900461"},
                              {"statement", "The driver braked in good time; nobody was hurt."}}));
    backend.insertRows(QStringLiteral("incident_third_parties"),
                       about({{"id", dis::incidentsId(today, "third-party")},
                              {"name", "Harbour Couriers Ltd"},
                              {"vehicle_registration", "HC19 VAN"},
                              {"notes", "Their van was parked on the hatching."}}));
    backend.insertRows(
        QStringLiteral("incident_attachments"),
        about({{"id", dis::incidentsId(today, "photo")},
               {"storage_path", "incidents/" + nearMissId.toStdString() + "/gate.jpg"},
               {"original_filename", "depot-gate.jpg"},
               {"mime_type", "image/jpeg"},
               {"uploaded_by", driverId},
               {"uploaded_at", at(1, 7, 50)}}));
    const QString author = officeId.isEmpty() ? driverId : officeId;
    backend.insertRows(QStringLiteral("incident_notes"),
                       Json{{"id", dis::incidentsId(today, "note")},
                            {"company_id", companyId},
                            {"incident_id", nearMissId},
                            {"author_id", author},
                            {"body", "Spoke to the driver; footage requested from security."},
                            {"is_investigation_note", true},
                            {"created_at", at(1, 10, 15)}});
    backend.insertRows(
        QStringLiteral("incident_history"),
        Json::array({about({{"id", dis::incidentsId(today, "history-submitted")},
                            {"event_type", "submitted"},
                            {"new_status", "submitted"},
                            {"actor_id", driverId},
                            {"occurred_at", at(1, 7, 55)}}),
                     about({{"id", dis::incidentsId(today, "history-note")},
                            {"event_type", "note_added"},
                            {"actor_id", author},
                            {"notes", "Spoke to the driver; footage requested from security."},
                            {"occurred_at", at(1, 10, 15)}})}));
    Json investigationChange{{"id", dis::incidentsId(today, "history-investigation")},
                             {"company_id", companyId},
                             {"incident_id", investigatedId},
                             {"driver_id", driverId},
                             {"event_type", "status_changed"},
                             {"previous_status", "submitted"},
                             {"new_status", "investigation"},
                             {"actor_id", author},
                             {"occurred_at", at(3, 9, 30)}};
    backend.insertRows(QStringLiteral("incident_history"), investigationChange);
}

} // namespace localbackend
