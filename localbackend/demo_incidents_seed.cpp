/*
 * Builds a small set of linked incident rows around a near miss that the store already holds. It
 * picks the first company with a vehicle, resolves the two incident types it needs, and takes the
 * reporter and the time from the near miss. Two collisions go in first, then the near miss's
 * office note, witness, third party, photo, note and history, tied together by its id. Every
 * lookup that can stop the work comes before the first write, so a start that finds too little
 * writes nothing and a later one can try again.
 */
#include "localbackend/demo_incidents_seed.h"

#include <QTime>
#include <QTimeZone>

#include "localbackend/demo_seed_support.h"
#include "localbackend/functions/caller_workplace.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace demo_incidents_seed_detail {

// Part of the input for every id laid here. Change it and the ids change too, so the check for
// rows already laid would miss those of an earlier run.
const QUuid kIncidentsSpace = QUuid::fromString(u"5e1c2a7b-93d4-4f6a-8b2e-7c0d9a1f3e64");

// The incidents are laid once, on the first day the demo runs, not again each day: their ids
// come from one fixed day.
QString incidentsId(const QDate &, const char *name)
{
    return demo_seed::dayId(kIncidentsSpace, QDate(2000, 1, 1), name);
}

// The workplace's incident type of the key, or empty.
QString incidentsTypeId(const LocalBackend &backend, const QString &companyId, const char *key)
{
    // Types belong to a company, so both the company and the key must match. The first matching
    // row wins.
    for (const Json &row : backend.rows(QStringLiteral("incident_types"))) {
        if (platform::json::stringAt(row, "company_id") == companyId
            && platform::json::stringAt(row, "type_key") == QLatin1String(key))
            return platform::json::stringAt(row, "id");
    }
    return {};
}

} // namespace demo_incidents_seed_detail

namespace dis = demo_incidents_seed_detail;

// The workplace's near miss gains a witness, a third party, a photo, an office note and its
// history; beside it a collision under investigation and an archived one.
void seedDemoIncidents(LocalBackend &backend, const QDate &today)
{
    // The collision under investigation stands for the whole set: its row is in the first insert,
    // so finding its id means the incidents were laid before.
    const QString investigatedId = dis::incidentsId(today, "investigation");
    if (demo_seed::hasRow(backend, QStringLiteral("incidents"), investigatedId))
        return;
    QString companyId;
    QString vehicleId;
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        // A company without a vehicle is passed over, since the collisions need a vehicle id. If
        // no company has one, companyId stays empty and the check below returns.
        const Json vehicle
            = demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "company_id",
                                       platform::json::stringAt(company, "id"));
        if (!vehicle.is_null()) {
            companyId = platform::json::stringAt(company, "id");
            vehicleId = platform::json::stringAt(vehicle, "id");
            break;
        }
    }
    const QString nearMissType = dis::incidentsTypeId(backend, companyId, "near_miss");
    const QString collisionType = dis::incidentsTypeId(backend, companyId, "collision");
    if (companyId.isEmpty() || nearMissType.isEmpty() || collisionType.isEmpty())
        return;
    // Stays null unless a near miss of this company is found, which is how the check after the
    // loop tells. It is a copy, so later edits to the stored row do not show in it.
    Json nearMiss;
    for (const Json &row : backend.rows(QStringLiteral("incidents"))) {
        if (platform::json::stringAt(row, "company_id") == companyId
            && platform::json::stringAt(row, "incident_type_id") == nearMissType) {
            nearMiss = row;
            break;
        }
    }
    if (nearMiss.is_null())
        return;
    const QString nearMissId = platform::json::stringAt(nearMiss, "id");
    // The near miss's reporter is also used as the reporter of both collisions, so the three
    // incidents share one driver.
    const QString driverId = platform::json::stringAt(nearMiss, "reported_by");
    // May stay empty when the company has no office member; the author chosen further down allows
    // for that.
    QString officeId;
    for (const Json &row : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(row, "company_id") == companyId
            && platform::json::stringAt(row, "role") == QLatin1String("office")) {
            officeId = platform::json::stringAt(row, "user_id");
            break;
        }
    }
    const QTimeZone london("Europe/London");
    // Counts back from today and reads the hour and minute as London time. With today at 10 June,
    // at(4, 14, 5) is 14:05 in London on 6 June.
    const auto at = [&](int daysBack, int hour, int minute) {
        return demo_seed::isoUtc(QDateTime(today.addDays(-daysBack), QTime(hour, minute), london));
    };
    // The near miss's records follow the time it happened.
    const QDateTime happened
        = QDateTime::fromString(platform::json::stringAt(nearMiss, "occurred_at"), Qt::ISODate);
    // Offsets are in minutes from the near miss, so after(15) adds 900 seconds. The cast widens
    // the value before the multiplication.
    const auto after = [&happened](int minutes) {
        return demo_seed::isoUtc(happened.addSecs(qint64(minutes) * 60));
    };
    // Shared shape of the two collisions. The one time passed in serves as occurred_at, created_at
    // and updated_at alike.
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
    Json investigated = incident(investigatedId, collisionType, "investigation", at(4, 14, 5),
                                 "Nearside mirror clipped a bollard while reversing onto bay 3.");
    const QString archivedId = dis::incidentsId(today, "archived");
    Json archived = incident(archivedId, collisionType, "archived", at(35, 11, 20),
                             "Low-speed contact with a customer's gatepost.");
    // Archived 20 days ago, so 15 days after the contact it records, which lies 35 days back.
    archived["archived_at"] = at(20, 9, 0);
    backend.insertRows(QStringLiteral("incidents"), Json::array({investigated, archived}));
    // The near miss exists already, so it is edited in place, by company and id, instead of being
    // inserted.
    functions::workplace::updateCompanyRow(
        backend, QStringLiteral("incidents"), companyId, nearMissId,
        [](Json &row) { row["office_notes"] = "Gate camera footage kept for review."; });

    // The keys shared by the near miss's dependent rows, kept in one place so that they all point
    // at the same incident.
    const Json owner{
        {"company_id", companyId}, {"incident_id", nearMissId}, {"driver_id", driverId}};
    // Starts from a copy of owner and lays the given fields over it; a key present in both would
    // take the value from fields.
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
               {"uploaded_at", after(10)}}));
    // With no office member the driver becomes the author, so author_id and actor_id still name a
    // user.
    const QString author = officeId.isEmpty() ? driverId : officeId;
    // Written out in full, not through about(), because this row has an author_id and no
    // driver_id.
    backend.insertRows(QStringLiteral("incident_notes"),
                       Json{{"id", dis::incidentsId(today, "note")},
                            {"company_id", companyId},
                            {"incident_id", nearMissId},
                            {"author_id", author},
                            {"body", "Spoke to the driver; footage requested from security."},
                            {"is_investigation_note", true},
                            {"created_at", after(120)}});
    // The times match the rows they describe: the note_added entry is at 120 minutes, the same as
    // the note's created_at, and carries the same text.
    backend.insertRows(
        QStringLiteral("incident_history"),
        Json::array({about({{"id", dis::incidentsId(today, "history-submitted")},
                            {"event_type", "submitted"},
                            {"new_status", "submitted"},
                            {"actor_id", driverId},
                            {"occurred_at", after(15)}}),
                     about({{"id", dis::incidentsId(today, "history-note")},
                            {"event_type", "note_added"},
                            {"actor_id", author},
                            {"notes", "Spoke to the driver; footage requested from security."},
                            {"occurred_at", after(120)}})}));
    // Belongs to the collision, so it cannot start from owner, which names the near miss. The
    // change falls three days back, the day after the collision, and new_status equals the status
    // that incident was given.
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
