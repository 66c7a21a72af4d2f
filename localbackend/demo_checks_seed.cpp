/*
 * Lays a short history of vehicle checks for one driver and one vehicle: a full check that finds a
 * cut tyre, two brief reading checks a day later, and the defect with its events and photos. It
 * first picks the company, driver and vehicle from rows already in the backend, then inserts
 * checks, defect, events and attachments in that order, tied together by ids worked out from the
 * day. The full check's id doubles as the marker that today's set exists. When it is found, the
 * run only fills in missing "created" events, so repeated starts on one day do not duplicate the
 * set.
 */
#include "localbackend/demo_checks_seed.h"

#include "localbackend/demo_seed_support.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace localbackend {

namespace demo_checks_seed_detail {

// Two small photos of the tyre defect, kept with the seed so the demo needs no files.
const char *const kTyrePhoto
    = "iVBORw0KGgoAAAANSUhEUgAAAKAAAAB4CAIAAAD6wG44AAADcElEQVR42u3dMXLcMAyFYdzFjWs3PnFmUuQY7tL5RG"
      "kziS2RAEk8QP8MKturlfEtKGFWJO3j9yfROIwUAEwATABMAEwATABMAAxw5Xh7e48EwA1RG2Mbrr2lDdrezNbS9eXl"
      "1Rf9pK0NrRvVjQ3wCdrlrrPSAG/RPeA6Lg3waVr3bVQ/ZiukuwnVh13F2Brobm2NqhtbXdrDTXBRZquou6kVdh9W2d"
      "hkdR0Gx1qjwZcAvEY3pTWqYmwldNO74fETUDO2oro7WmHfMcWNrZzugW549i2UjU1WV6FlipSyiLEKsFs3qwN2GD8I"
      "eFbXR7u2CfYN1+nG1kxXoTWSMrZyuulf+NcylgZe1TL9HT9+/ooz3/7ZQ4GX695ajsfy1kjE2PrpTrmOSxc1lgBepR"
      "ukvWUOGncGjpTvYdpZZvEiTgCuonvAuAmwe3C+1d1Ke83sPvPDRWw65SurGzdOLOJM4Ej5Htb90nhJEZcH3lG+KbpB"
      "46wiNsHyldWdNVYoYlO4vRr/4Kfr3hoP/urYrZapjc/i5Rsp4pRR2tLH53Llu6OISwI7PtcXL5HS/d84/s/WBo4PaO"
      "LAvk9tf+DBHAnqXhexzigtBFyrfN1F3AQ4eE0qoTtexImXYdO/ADcDPlzEJjg+9wAWGaVN/AIsrrt2lAYYYIABBhhg"
      "gAEGGGCAAb75eQndf4wBpoIBBhhggAEGGGCAAQYYYID5PviZwDzR0QSYZ7IaPpPFU5U8Nstz0a/MbGBmA3OTmJvE7E"
      "JmFzI/mPnBzPBnhj9rdDxujQ5W2em/yg7rZDVfJ4uV7p610h1rVTZcq5LVZpuvNst60f3Xi2bF90cv6c+eDey6wq4r"
      "7JvEvknsfMbOZ+xdyN6F7D7K7qPsH/z0/YM/2AG8PfCIsaM12uoauRPMSnImsNt45Pq63NXdMiXq5gNHjHe0Rjtapt"
      "z05gMPGmcxB++80nMrARw3Xi695L5aIbEqwF8aR1qj5aiz5yOSVSHgKeMzHbD7NHRSqgXsYN4tPfu+aslUBHYY72B2"
      "vJ1gJkWBvzMevLhuQr0+uGYadYHjzMdaJuUEqgNfGB+Tvj4B8ewVAB5hPvmFfxXaYsCDzEHsweMXylgx4FnptVExUV"
      "WBDzPXTVFt4N3SDTLTBHghdrNsNAQmAAaYAJgAmACYAJgAmPg2/gBW+s9j6DxOyQAAAABJRU5ErkJggg==";
// Base64 text like the first photo; both are decoded just before they are stored.
const char *const kCutPhoto
    = "iVBORw0KGgoAAAANSUhEUgAAAKAAAAB4CAIAAAD6wG44AAACVUlEQVR42u3dQU7DQBAEwP1LHpELD8iJn/MnLPlKyH"
      "oDiaenJB/dgKZAWk3aeHxdLj9et9vndl2vH79c+z33LtkzZMc94P0yrPLA2x3LxgZdA/ih8T1mgy4DvMZs0MWAjzIb"
      "dEngeWaDLgw8w2zQ5YG3Ox7+KRt0beD9WmA26FMAH/rSh47ZGM6QHQvhSWaDrgo8yWzQtYFnjmAGXR54+ZgNqQzwGj"
      "OkYsBHmSGVBJ5nhlQYeIYZUnng5Y+ZIf0l8At+LGvOArvo57/xIWZI9YAPMUOqCjzJDKk28MwRDFJ5YG3OfGBtzhbA"
      "2pwtgLU5WwBrc76zk3WeM7Y15yl20c9nF5gBVwLW5mwBrM3ZAlibswWwNmcLYG3OfGBtzhbA2pwtgLU539nJsua0i3"
      "7pGbvVQ+sj+DdamzMcWJuzBXDzNudodeho2OYcDTe3rdqco+dqvk+bc3T+7KVDm7M1cIc25+i2uuu25gQc/tA64PA2"
      "J+DwNifg8DYn4PA2J+DwNifg8DYn4PA2J+DwNqdVZfiaE3D4Q+uAw9ucgMPbnIDD25yAw9ucgMPbnIDD25yAT1El+L"
      "82J+DwNqdVZfiaE3D4Q+uAw9ucgMPbnIDD25yAw9ucgMPbnIDD25yAw9ucgMPbnFaV4WtOwOEPrQMOb3MCDm9zAg5v"
      "cwIOP2MDDm9zAg5vcwIOb3MCDm9zWlV6Z4NhAZYFLAtYFrAsYFnAgA0LsEF7d6GsdzbIApYFLAsYsGEBNmjAsoBlAc"
      "v6P1mydtGygAEbFmBZwLKAZQHLApYF3C37DfttlSTZeNriAAAAAElFTkSuQmCC";

// The same day and name give the same id, which lets a later start find today's rows and lets rows
// refer to each other before they are inserted. Names must therefore differ between the records of
// one day.
QString checksDayId(const QDate &day, const char *name)
{
    // The same value is written out again in seedCreatedEvents, where event ids are derived from
    // it. Changing it here would hide the full check already laid today from the marker test in
    // seedDemoChecks.
    static const QUuid kSpace = QUuid::fromString(u"2f7b9c4e-81d3-4a6f-b0c2-93e5d7a1f468");
    return demo_seed::dayId(kSpace, day, name);
}

// The times passed in are London times, so 06:50 on a summer morning is stored as 05:50 UTC.
QString checksIso(const QDateTime &value)
{
    return demo_seed::isoUtc(value);
}

// Relies on firstRowWhere giving a null value when no row matches.
bool checksHasRow(const LocalBackend &backend, const QString &table, const char *key,
                  const QString &value)
{
    return !demo_seed::firstRowWhere(backend, table, key, value).is_null();
}

// One line of a check's checklist snapshot. The notes key is present in every answer and is an
// empty string unless the caller passes a text, as it does for the faulty tyres.
Json checksAnswer(const char *id, const char *section, const char *title, const char *status,
                  const char *notes = "")
{
    return Json{{"id", id},
                {"section", section},
                {"title", title},
                {"status", status},
                {"defectNotes", notes}};
}

// A "created" entry for each defect of the workplace whose history is empty.
void seedCreatedEvents(LocalBackend &backend, const QString &companyId)
{
    // Any event counts as history, not just a "created" one. A defect that already has, say, an
    // "acknowledged" event is skipped, so a caller that adds other events for a new defect has to
    // do so after this function has run.
    QSet<QString> withHistory;
    for (const Json &event : backend.rows(QStringLiteral("defect_events")))
        withHistory.insert(platform::json::stringAt(event, "defect_id"));
    // The events are collected first and inserted together after the loop over the defects.
    Json events = Json::array();
    for (const Json &defect : backend.rows(QStringLiteral("defects"))) {
        const QString id = platform::json::stringAt(defect, "id");
        if (platform::json::stringAt(defect, "company_id") != companyId || withHistory.contains(id))
            continue;
        // The entry is rebuilt from the defect's own row: its reporter becomes the actor and its
        // report time the moment of the event. The id depends only on the defect's id, so the same
        // defect leads to the same event id on every run. The new value is "open" whatever the
        // defect's present status, because this is the first step of its history; the tyre defect
        // below is already "acknowledged" when its entry is made.
        events.push_back(Json{
            {"id",
             QUuid::createUuidV5(QUuid::fromString(u"2f7b9c4e-81d3-4a6f-b0c2-93e5d7a1f468"),
                                 QStringLiteral("created/") + id)
                 .toString(QUuid::WithoutBraces)},
            {"company_id", companyId},
            {"defect_id", id},
            {"type", "created"},
            {"actor_name_snapshot", platform::json::stringAt(defect, "reported_by_name_snapshot")},
            {"occurred_at", platform::json::stringAt(defect, "reported_at")},
            {"new_value", "open"}});
    }
    // With every defect already covered there is nothing to insert, and the backend is not called.
    if (!events.empty())
        backend.insertRows(QStringLiteral("defect_events"), events);
}

} // namespace demo_checks_seed_detail

// Expects the workplace's companies, vehicles, memberships and profiles to be in the backend
// already. Its rows are keyed to `today`, so a start on a new day lays another set beside the
// earlier ones.
void seedDemoChecks(LocalBackend &backend, const QDate &today)
{
    namespace d = demo_checks_seed_detail;
    QString companyId;
    QString driverId;
    // The two lists run in parallel: entry i of each belongs to the same vehicle. They must be
    // filled and cleared together, because the registration is later looked up by the vehicle's
    // position.
    QStringList vehicles;
    QStringList registrations;
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString id = platform::json::stringAt(company, "id");
        // Emptied for each company, so that vehicles of one that did not qualify cannot end up in
        // the records of the next.
        vehicles.clear();
        registrations.clear();
        for (const Json &row : backend.rows(QStringLiteral("vehicles"))) {
            if (platform::json::stringAt(row, "company_id") == id) {
                vehicles.append(platform::json::stringAt(row, "id"));
                registrations.append(platform::json::stringAt(row, "registration"));
            }
        }
        // Reset for the same reason: a company without a driver must not inherit the one found in
        // the company before it.
        driverId.clear();
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "company_id") == id
                && platform::json::stringAt(membership, "role") == QLatin1String("driver")) {
                driverId = platform::json::stringAt(membership, "user_id");
                break;
            }
        }
        // The first company with both a vehicle and a driver is taken. `companyId` is set only
        // here, so it stays empty when none qualifies, and the function then returns without
        // laying anything.
        if (!vehicles.isEmpty() && !driverId.isEmpty()) {
            companyId = id;
            break;
        }
    }
    if (companyId.isEmpty())
        return;
    // Stays empty when the driver has no profile row; the name is copied into the checks and the
    // defect as a snapshot.
    QString driverName;
    for (const Json &profile : backend.rows(QStringLiteral("profiles"))) {
        if (platform::json::stringAt(profile, "id") == driverId)
            driverName = platform::json::stringAt(profile, "display_name");
    }
    const QString fullCheck = d::checksDayId(today, "full-check");
    // Today's set is already there. Defects that have gained no history since, whoever laid them,
    // still get their "created" entry before the function returns.
    if (d::checksHasRow(backend, QStringLiteral("walkaround_checks"), "id", fullCheck)) {
        d::seedCreatedEvents(backend, companyId);
        return;
    }
    const QTimeZone london(QByteArrayLiteral("Europe/London"));
    // Yesterday morning's readings, and the full check the day before: the demo driver starts
    // today's shift, and its checks, in the driver app.
    const QDateTime morning(today.addDays(-1), QTime(6, 50), london);
    // With today on the 10th, `morning` is 06:50 on the 9th and `yesterday` is 07:35 on the 8th.
    // The full check thus comes before the two reading checks.
    const QDateTime yesterday(today.addDays(-2), QTime(7, 35), london);
    // The driver's own vehicle, as the rota gives it: every reading of theirs is of it.
    const QString vehicle = demo_seed::rotaVehicleOf(backend, driverId, vehicles.at(0));
    // The position is -1 if the vehicle is not in this company's list; value() then gives an empty
    // registration, where at() would be out of range.
    const QString registration = registrations.value(vehicles.indexOf(vehicle));
    // Worked out before either row exists, because the references run both ways: the full check
    // lists this defect, and the defect names the check.
    const QString tyreDefect = d::checksDayId(today, "tyre-defect");

    // The full check starts at 07:35 and is submitted 14 minutes later, at 07:49, which is also
    // its stored duration of 840 seconds; change these together. Its single "fault" answer goes
    // with the "defectReported" status and the listed defect. The other two checks follow each
    // other the next morning: fuel from 06:50 to 06:51:30, tread from 07:00 to 07:03. Each carries
    // a template key, which the full check does not. In the tread list a position has either a
    // depth in "mm" or "na", as for the spare wheel.
    backend.insertRows(
        QStringLiteral("walkaround_checks"),
        Json::array(
            {Json{{"id", fullCheck},
                  {"company_id", companyId},
                  {"vehicle_id", vehicle},
                  {"registration_snapshot", registration},
                  {"driver_id", driverId},
                  {"driver_name_snapshot", driverName},
                  {"mileage", 84210},
                  {"started_at", d::checksIso(yesterday)},
                  {"submitted_at", d::checksIso(yesterday.addSecs(14 * 60))},
                  {"duration_seconds", 14 * 60},
                  {"status", "defectReported"},
                  {"fuel_level", "threeQuarter"},
                  {"adblue_level", "half"},
                  {"defect_ids", Json::array({tyreDefect})},
                  {"office_note", "Tyre booked in with the workshop."},
                  {"checklist_snapshot",
                   Json::array(
                       {d::checksAnswer("lights", "Lights & indicators", "Headlights", "clear"),
                        d::checksAnswer("indicators", "Lights & indicators", "Indicators", "clear"),
                        d::checksAnswer("tyres", "Wheels & tyres", "Tyres and wheel nuts", "fault",
                                        "Cut in the nearside front sidewall, about 3 cm."),
                        d::checksAnswer("spare", "Wheels & tyres", "Spare wheel", "notApplicable"),
                        d::checksAnswer("horn", "Cab", "Horn", "ok"),
                        d::checksAnswer("mirrors", "Cab", "Mirrors", "clear")})}},
             Json{{"id", d::checksDayId(today, "fuel-check")},
                  {"company_id", companyId},
                  {"vehicle_id", vehicle},
                  {"registration_snapshot", registration},
                  {"driver_id", driverId},
                  {"driver_name_snapshot", driverName},
                  {"mileage", 40112},
                  {"started_at", d::checksIso(morning)},
                  {"submitted_at", d::checksIso(morning.addSecs(90))},
                  {"status", "pass"},
                  {"template_key", "operational_readings"},
                  {"fuel_level", "half"},
                  {"adblue_level", "full"}},
             Json{{"id", d::checksDayId(today, "tread-check")},
                  {"company_id", companyId},
                  {"vehicle_id", vehicle},
                  {"registration_snapshot", registration},
                  {"driver_id", driverId},
                  {"driver_name_snapshot", driverName},
                  {"mileage", 84260},
                  {"started_at", d::checksIso(morning.addSecs(600))},
                  {"submitted_at", d::checksIso(morning.addSecs(780))},
                  {"status", "pass"},
                  {"template_key", "tyre_tread_readings"},
                  {"tyre_tread_depths",
                   Json::array({Json{{"position", "Nearside front"}, {"mm", 3.0}},
                                Json{{"position", "Offside front"}, {"mm", 2.46}},
                                Json{{"position", "Nearside rear outer"}, {"mm", 5.5}},
                                Json{{"position", "Offside rear outer"}, {"mm", 5.2}},
                                Json{{"position", "Spare wheel"}, {"na", true}}})}}}));

    // The defect is reported at the moment the full check is submitted, 07:49. Its
    // acknowledgement, last update and matching event are all set an hour later, at 08:49, and the
    // photos carry the report time itself.
    const QDateTime reported = yesterday.addSecs(14 * 60);
    // The item id "tyres" and the driver's notes repeat the id and notes of the faulty answer in
    // the full check, so a change to one needs the same change in the other. The row has to be in
    // place before seedCreatedEvents runs, as that function finds its work by reading the defects.
    // "available" is used only if the vehicle's record has no operational status.
    backend.insertRows(
        QStringLiteral("defects"),
        Json{{"id", tyreDefect},
             {"company_id", companyId},
             {"vehicle_id", vehicle},
             {"vehicle_registration_snapshot", registration},
             {"check_id", fullCheck},
             {"checklist_item_id", "tyres"},
             {"reported_by_driver_id", driverId},
             {"reported_by_name_snapshot", driverName},
             {"category", "Tyres"},
             {"description", "Nearside front tyre sidewall cut"},
             {"driver_notes", "Cut in the nearside front sidewall, about 3 cm."},
             {"severity", "major"},
             {"status", "acknowledged"},
             // The vehicle's status as its record holds it: the tyre is
             // booked in, the vehicle still goes out.
             {"vehicle_status",
              demo_seed::firstRowWhere(backend, QStringLiteral("vehicles"), "id", vehicle)
                  .value("operational_status", Json("available"))},
             {"reported_at", d::checksIso(reported)},
             {"acknowledged_at", d::checksIso(reported.addSecs(3600))},
             {"updated_at", d::checksIso(reported.addSecs(3600))}});
    // Its "created" entry first, so the history reads in order.
    d::seedCreatedEvents(backend, companyId);
    // Were this inserted before the call above, the defect would count as having history, and
    // neither this start nor a later one would add its "created" entry. The values and the time
    // match the defect's own status and acknowledgement time.
    backend.insertRows(QStringLiteral("defect_events"),
                       Json{{"id", d::checksDayId(today, "tyre-acknowledged")},
                            {"company_id", companyId},
                            {"defect_id", tyreDefect},
                            {"type", "acknowledged"},
                            {"actor_name_snapshot", "Office"},
                            {"occurred_at", d::checksIso(reported.addSecs(3600))},
                            {"previous_value", "open"},
                            {"new_value", "acknowledged"}});
    const struct
    {
        // The attachment's id is derived from this name, so it must differ from photo to photo and
        // from the other names used for the day.
        const char *key;
        // Ends the storage path as well as being the displayed file name. Both photos share one
        // folder, so equal names would give them the same path.
        const char *file;
        // Base64 text ending in a null character, which is where the conversion to a byte array
        // stops.
        const char *data;
    } photos[] = {{"tyre-photo-0", "photo_0.png", d::kTyrePhoto},
                  {"tyre-photo-1", "photo_1.png", d::kCutPhoto}};
    Json attachments = Json::array();
    for (const auto &photo : photos) {
        // The path has the form company id, "defects", defect id, file name. As the defect's id
        // changes with the day, each day's photos get a folder of their own.
        const QString path = companyId + QStringLiteral("/defects/") + tyreDefect + QLatin1Char('/')
            + QString::fromLatin1(photo.file);
        // The image is stored before the row that points to it is inserted. By default fromBase64
        // skips characters it does not know, so a damaged constant would give wrong bytes, not an
        // error.
        backend.putObject(QStringLiteral("defect-evidence"), path,
                          QByteArray::fromBase64(QByteArray(photo.data)),
                          QStringLiteral("image/png"));
        // The storage path must be exactly the one used for the stored object, since it is the
        // row's link to the image. The photos are credited to the driver and tied to both the
        // defect and the full check.
        attachments.push_back(Json{{"id", d::checksDayId(today, photo.key)},
                                   {"company_id", companyId},
                                   {"defect_id", tyreDefect},
                                   {"check_id", fullCheck},
                                   {"storage_path", path},
                                   {"file_name", photo.file},
                                   {"content_type", "image/png"},
                                   {"uploaded_by", driverId},
                                   {"uploaded_at", d::checksIso(reported)}});
    }
    backend.insertRows(QStringLiteral("defect_attachments"), attachments);
}

} // namespace localbackend
