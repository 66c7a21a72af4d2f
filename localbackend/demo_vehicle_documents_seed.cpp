/*
 * Fills the demo workplace with vehicle documents, file versions, history, fuel and cost purchases
 * and one usage alert, in a single pass per day. Row ids are made from the day and a short name,
 * and the id of the first document laid tells a later call that the day is done. The pass first
 * sorts the vehicles into one left without an MOT and the others, then hangs the rows on the
 * others by position. A document is laid before its versions, and is pointed at its current
 * version only once that version's row is there.
 */
#include "localbackend/demo_vehicle_documents_seed.h"

#include <QTimeZone>
#include <QUuid>
#include <iterator>

#include "localbackend/demo_seed_support.h"
#include "localbackend/functions/caller_workplace.h"
#include "localbackend/functions/vehicle_documents.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// The name must be unique among the rows laid here, since the day and the name are all that tell
// two ids apart. The guard at the top of the seeding builds the same id again to find out whether
// the day was laid.
QString vehicleDocsDemoId(const QDate &today, const char *name)
{
    // Parsed once and kept for later calls. Another value here would give other ids, and the guard
    // would no longer find rows laid earlier the same day.
    static const QUuid kSpace = QUuid::fromString(u"6c2e9a41-8b3d-4f57-a0e6-1d9b7c4f2a83");
    return demo_seed::dayId(kSpace, today, name);
}

// Looks a type up by its key, because the ids belong to the workplace's own type rows. The first
// match wins, and a key that no type carries gives an empty string.
QString vehicleDocsDemoTypeId(const QList<Json> &types, const char *key)
{
    for (const Json &type : types) {
        if (platform::json::stringAt(type, "type_key") == QLatin1String(key))
            return platform::json::stringAt(type, "id");
    }
    return {};
}

} // namespace

void seedDemoVehicleDocuments(LocalBackend &backend, const QDate &today)
{
    // This is the first document laid, and it goes to a vehicle on each pass that lays anything,
    // so its presence stands for the whole set.
    if (demo_seed::hasRow(backend, QStringLiteral("vehicle_documents"),
                          vehicleDocsDemoId(today, "insurance-0")))
        return;
    // The demo workplace is the first company with four vehicles or more.
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        const QList<Json> vehicles
            = functions::workplace::companyRows(backend, QStringLiteral("vehicles"), companyId);
        // One vehicle may be set aside as lacking an MOT, and the rows below use positions 0, 1
        // and 2 of the rest: 4 - 1 = 3 is just enough.
        if (vehicles.size() < 4)
            continue;
        const QList<Json> drivers
            = functions::workplace::activeMemberships(backend, companyId, "driver");
        const QString owner = platform::json::stringAt(company, "owner_id");
        // A workplace without an active driver still gets its purchases, logged under the owner's
        // id.
        const QString driver
            = drivers.isEmpty() ? owner : platform::json::stringAt(drivers.front(), "user_id");
        const QList<Json> types = functions::vehicle_documents::typesOf(backend, companyId);
        const QString mot = vehicleDocsDemoTypeId(types, "mot_certificate");
        const QString insurance = vehicleDocsDemoTypeId(types, "insurance_certificate");
        const QString tacho = vehicleDocsDemoTypeId(types, "tachograph_calibration");
        const QString logbook = vehicleDocsDemoTypeId(types, "v5c_logbook");
        // Dates count from the seeded day, negative for the past: with today at 2026-03-01,
        // day(12) is 2026-03-13 and day(-6) is 2026-02-23.
        const auto day = [&](int offset) { return today.addDays(offset).toString(Qt::ISODate); };
        // The timestamps below are whole days back from this one moment, so they keep their order
        // among themselves whatever the time of the call.
        const QDateTime morning = demo_seed::pastOccurrence(
            QDateTime(today, QTime(8, 30), QTimeZone::utc()), demo_seed::storyNow(backend, today));

        // Which vehicles already carry an MOT (the driver's home lays one): the first that does
        // not stays without, so the dashboard has a missing row.
        QStringList withMot;
        // Read before this pass lays a document, so only certificates from elsewhere count. The
        // status is not looked at: a superseded or archived MOT counts too.
        for (const Json &document : functions::workplace::companyRows(
                 backend, QStringLiteral("vehicle_documents"), companyId)) {
            if (platform::json::stringAt(document, "document_type_id") == mot)
                withMot.append(platform::json::stringAt(document, "vehicle_id"));
        }
        QStringList ids;
        for (const Json &vehicle : vehicles)
            ids.append(platform::json::stringAt(vehicle, "id"));
        // Stays empty when each vehicle already carries an MOT; the document for the lacking
        // vehicle is then left out.
        QString lacking;
        for (const QString &id : ids) {
            if (!withMot.contains(id)) {
                lacking = id;
                break;
            }
        }
        // Keeps the vehicles' order. With vehicles A, B, C, D and an MOT on A only, B is lacking
        // and the others are A, C, D, so position 1 means C and position 2 means D.
        QStringList others = ids;
        others.removeAll(lacking);

        // Lays one document together with its "created" history entry, so the two cannot drift
        // apart, and returns the id for rows that hang on the document.
        const auto document = [&](const char *name, const QString &vehicleId, const QString &typeId,
                                  const char *title, Json extra) {
            Json row{{"id", vehicleDocsDemoId(today, name)},
                     {"company_id", companyId},
                     {"vehicle_id", vehicleId},
                     {"document_type_id", typeId},
                     {"title", title},
                     {"issue_date", day(-200)},
                     {"created_by", owner},
                     {"created_at", demo_seed::isoUtc(morning.addDays(-200))}};
            // Applied after the defaults, so a field in the extras replaces a default of the same
            // name as well as adding new ones.
            for (const auto &[key, value] : extra.items())
                row[key] = value;
            backend.insertRows(QStringLiteral("vehicle_documents"), row);
            backend.insertRows(QStringLiteral("vehicle_document_history"),
                               Json{{"company_id", companyId},
                                    {"document_id", row["id"]},
                                    {"event_type", "created"},
                                    {"actor_id", owner},
                                    {"occurred_at", demo_seed::isoUtc(morning.addDays(-200))}});
            return row["id"].get<QString>();
        };
        document("insurance-0", others.at(0), insurance, "Fleet insurance certificate",
                 Json{{"reference_number", "FLT-2291-0042"},
                      {"expiry_date", day(12)},
                      {"visibility", "driver_visible"}});
        document("tacho-0", others.at(0), tacho, "Tachograph calibration",
                 Json{{"expiry_date", day(420)}});
        // Laid only where the vehicle has no MOT yet, so it does not end up with a second one. The
        // date puts it six days past expiry.
        if (!withMot.contains(others.at(1)))
            document("mot-1", others.at(1), mot, "MOT certificate",
                     Json{{"expiry_date", day(-6)}, {"reference_number", "MOT-77120"}});
        document("insurance-1", others.at(1), insurance, "Fleet insurance certificate",
                 Json{{"expiry_date", day(150)}});
        // An empty id means the vehicle brought its own MOT. No certificate is laid then, and the
        // block of file versions further down is skipped with it.
        const QString motTwo = withMot.contains(others.at(2))
            ? QString()
            : document("mot-2", others.at(2), mot, "MOT certificate 2026",
                       Json{{"expiry_date", day(60)}});
        document("mot-2-old", others.at(2), mot, "MOT certificate 2025",
                 Json{{"expiry_date", day(-305)}, {"status", "superseded"}});
        document("insurance-2", others.at(2), insurance, "Previous insurer's certificate",
                 Json{{"expiry_date", day(90)},
                      {"archived_at", demo_seed::isoUtc(morning.addDays(-3))},
                      {"status", "archived"}});
        document("logbook-2", others.at(2), logbook, "V5C registration document", Json::object());
        if (!lacking.isEmpty())
            document("insurance-lacking", lacking, insurance, "Fleet insurance certificate",
                     Json{{"expiry_date", day(40)}});

        // Two files for the current MOT: the scan replaced by a clearer copy.
        if (!motTwo.isEmpty()) {
            // The version ids are worked out ahead of the rows because the storage paths end in
            // them.
            const QString first = vehicleDocsDemoId(today, "mot-2-v1");
            const QString second = vehicleDocsDemoId(today, "mot-2-v2");
            const QByteArray pdf("%PDF-1.4\n% demo MOT certificate\n");
            // Where an upload from the document page stores its file: workplace, vehicle,
            // document, version.
            const QString folder = companyId + QStringLiteral("/") + others.at(2)
                + QStringLiteral("/") + motTwo + QStringLiteral("/");
            // Both files are stored before the version rows that name their paths. They hold the
            // same bytes, so one size serves both rows.
            for (const QString &path : {folder + first, folder + second})
                backend.putObject(QStringLiteral("vehicle-documents"), path, pdf,
                                  QStringLiteral("application/pdf"));
            // Just one version may be marked current. The second is, and the document's
            // current_version_id is set to the same id below; the two have to agree.
            backend.insertRows(
                QStringLiteral("vehicle_document_versions"),
                Json::array({Json{{"id", first},
                                  {"company_id", companyId},
                                  {"document_id", motTwo},
                                  {"version_number", 1},
                                  {"storage_path", folder + first},
                                  {"original_filename", "mot-scan.pdf"},
                                  {"mime_type", "application/pdf"},
                                  {"file_size_bytes", pdf.size()},
                                  {"is_current", false},
                                  {"uploaded_by", owner},
                                  {"uploaded_at", demo_seed::isoUtc(morning.addDays(-30))}},
                             Json{{"id", second},
                                  {"company_id", companyId},
                                  {"document_id", motTwo},
                                  {"version_number", 2},
                                  {"storage_path", folder + second},
                                  {"original_filename", "mot-certificate.pdf"},
                                  {"mime_type", "application/pdf"},
                                  {"file_size_bytes", pdf.size()},
                                  {"is_current", true},
                                  {"uploaded_by", owner},
                                  {"uploaded_at", demo_seed::isoUtc(morning.addDays(-29))}}}));
            // The document was laid without a current version because its id is part of the
            // versions' paths and rows. The link is closed here, once the version row exists.
            functions::workplace::updateCompanyRow(
                backend, QStringLiteral("vehicle_documents"), companyId, motTwo,
                [&](Json &row) { row["current_version_id"] = second; });
            // These entries carry the same moments as the two versions' uploaded_at, 30 and 29
            // days back, so the history and the file list tell one story.
            backend.insertRows(
                QStringLiteral("vehicle_document_history"),
                Json::array({Json{{"company_id", companyId},
                                  {"document_id", motTwo},
                                  {"event_type", "uploaded"},
                                  {"actor_id", owner},
                                  {"occurred_at", demo_seed::isoUtc(morning.addDays(-30))}},
                             Json{{"company_id", companyId},
                                  {"document_id", motTwo},
                                  {"event_type", "replaced"},
                                  {"actor_id", owner},
                                  {"occurred_at", demo_seed::isoUtc(morning.addDays(-29))}}}));
        }

        // The week's purchases, logged by a driver.
        struct Purchase
        {
            const char *name;
            // A position in the list of other vehicles, not in the whole fleet; it must stay
            // within 0 to 2, the positions sure to exist.
            int vehicle;
            const char *type;
            int daysAgo;
            double odometer;
            // The fields that only this kind of purchase has, merged into the row when it is
            // stored.
            Json amounts;
        };
        // Kept newest first, which the reversed loop below relies on. A vehicle's readings must
        // fall with age: vehicle 0 shows 48210 today and 48102 the day before, vehicle 1 shows
        // 101344.5 two days back and 101200 four days back.
        const Purchase purchases[] = {
            {"fuel-0", 0, "fuel_purchase", 0, 48210,
             Json{{"fuel_litres", 212.5},
                  {"fuel_total_cost", 308.13},
                  {"fuel_station", "Shell Hedge End"}}},
            {"adblue-0", 0, "adblue_refill", 1, 48102,
             Json{{"adblue_litres", 20}, {"adblue_cost", 18.4}}},
            {"fuel-1", 1, "fuel_purchase", 2, 101344.5,
             Json{
                 {"fuel_litres", 200}, {"fuel_total_cost", 290}, {"fuel_station", "BP Eastleigh"}}},
            // A diesel lorry fills up: the one electric van is off the road all week, so no
            // charge of it falls in anyone's hands.
            {"fuel-2", 2, "fuel_purchase", 3, 12040,
             Json{{"fuel_litres", 184.2},
                  {"fuel_total_cost", 267.09},
                  {"fuel_station", "Esso Chandler's Ford"}}},
            {"cost-1", 1, "other_cost", 4, 101200,
             Json{{"other_cost_subtype", "miscellaneous"},
                  {"other_title", "Overnight parking"},
                  {"other_cost", 25}}},
        };
        // Oldest first: the list answers the latest stored first.
        for (auto it = std::rbegin(purchases); it != std::rend(purchases); ++it) {
            const Purchase &purchase = *it;
            Json row{{"id", vehicleDocsDemoId(today, purchase.name)},
                     {"company_id", companyId},
                     {"vehicle_id", others.at(purchase.vehicle)},
                     {"driver_id", driver},
                     {"event_type", purchase.type},
                     {"odometer", purchase.odometer},
                     {"event_date", demo_seed::isoUtc(morning.addDays(-purchase.daysAgo))}};
            for (const auto &[key, value] : purchase.amounts.items())
                row[key] = value;
            backend.insertRows(QStringLiteral("fleet_usage_events"), row);
        }
        backend.insertRows(
            QStringLiteral("fleet_usage_alerts"),
            // No mileage alert: the readings the story settles rise by a day's driving, and an
            // alert of a jump would name one that no reading shows.
            Json::array({Json{{"id", vehicleDocsDemoId(today, "alert-fuel")},
                              {"company_id", companyId},
                              {"alert_type", "fuel_abnormal"},
                              {"message", "Fuel purchases this week are twice the fleet's usual."},
                              {"detected_at", demo_seed::isoUtc(morning.addDays(-1))}}}));
        // Stops at the first workplace that is large enough. Going on would lay the same ids again
        // for the next one, since the ids do not depend on the company.
        return;
    }
}

} // namespace localbackend
