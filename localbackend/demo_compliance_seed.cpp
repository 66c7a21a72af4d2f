/*
 * Lays a compliance story for the first company in the store: types, driver records with evidence
 * and history, risks, score snapshots, and documents with assignments and receipts. The entry
 * function stops if the driving licence type is already there, or if it finds no company, no
 * drivers or no office user; otherwise it gathers the ids and hands them to one helper per area.
 * The helpers share no variables: rows refer to each other by recomputing the same id from the
 * same name. Dates are offsets from `today`, so they keep their distance from the day of the first
 * run.
 */
#include "localbackend/demo_compliance_seed.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include "localbackend/demo_seed_support.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

// Every id in this seed is derived from this value. Changing it makes the check in
// seedDemoCompliance miss the rows already laid, so the whole set would be laid again under new
// ids.
const QUuid kDemoComplianceSpace = QUuid(QStringLiteral("{3b7d9e12-6a4f-4c81-8d25-f0a9c3e5b716}"));
// Fixed rather than per day: the compliance records are laid once, whatever the day.
const QDate kDemoComplianceAnchor(2026, 1, 1);

// `today` plays no part here, so a name gives the same id on any day. That lets a record compute
// its type's id from the key alone, without a lookup.
QString demoComplianceId(const char *name)
{
    return demo_seed::dayId(kDemoComplianceSpace, kDemoComplianceAnchor, name);
}

// Gives numbered rows their own names: "record" with 3 becomes "record-3". The joined byte array
// is a temporary that lives until the call returns, so the pointer passed on is valid only for
// that call.
QString demoComplianceIdFor(const char *name, int index)
{
    return demoComplianceId((QByteArray(name) + '-' + QByteArray::number(index)).constData());
}

// Takes London wall-clock time for moments such as uploads and publications. Plain calendar days,
// such as a record's issue and expiry dates, do not go through here but are written as ISO dates
// without a time.
QString demoComplianceAt(const QDate &day, int hour, int minute = 0)
{
    return demo_seed::isoUtc(
        QDateTime(day, QTime(hour, minute), QTimeZone(QByteArrayLiteral("Europe/London"))));
}

// The key is used twice: as the row's type_key and as the name its id is derived from. A record's
// `type` must therefore be spelled exactly like one of these keys, or it points at a type that was
// not laid.
struct DemoComplianceType
{
    const char *key;
    const char *name;
    const char *description;
    bool builtin;
    bool active;
    int reminderDays;
};

// Array order becomes the display order, from 0 to 4. The driving_licence entry must stay, because
// its row is what tells a later start that the seed has run. The inactive hazmat type has no
// record pointing at it.
const DemoComplianceType kDemoComplianceTypes[] = {
    {"driving_licence", "Driving licence", "Photocard licence with the right categories.", true,
     true, 30},
    {"driver_cpc", "Driver CPC card", "Certificate of Professional Competence, 35 hours.", true,
     true, 60},
    {"tacho_card", "Digital tachograph card", "Driver card for the vehicle unit.", true, true, 30},
    {"forklift", "Forklift certificate", "Counterbalance truck, yard use only.", false, true, 60},
    {"hazmat", "Hazmat awareness", "Retired course, kept for history.", false, false, 30},
};

void seedDemoComplianceTypes(LocalBackend &backend, const QString &companyId)
{
    int order = 0;
    for (const DemoComplianceType &type : kDemoComplianceTypes) {
        backend.insertRows(QStringLiteral("compliance_types"),
                           Json{{"id", demoComplianceId(type.key)},
                                {"company_id", companyId},
                                {"type_key", type.key},
                                {"name", type.name},
                                {"description", type.description},
                                {"is_builtin", type.builtin},
                                {"requires_expiry", true},
                                {"requires_evidence", true},
                                {"reminder_days", type.reminderDays},
                                {"active", type.active},
                                {"display_order", order++}});
    }
}

// Adds one event to a record's trail. `previous` is a Json value rather than text so that the
// "created" event can pass an empty one. An empty actor or actor name is likewise stored as an
// empty Json value, not as an empty string.
void seedDemoComplianceHistory(LocalBackend &backend, const QString &companyId,
                               const QString &recordId, const QString &driverId,
                               const char *eventType, const Json &previous, const char *status,
                               const QString &actor, const QString &actorName,
                               const QString &occurredAt)
{
    backend.insertRows(QStringLiteral("driver_compliance_history"),
                       Json{{"company_id", companyId},
                            {"record_id", recordId},
                            {"driver_id", driverId},
                            {"event_type", eventType},
                            {"previous_status", previous},
                            {"new_status", status},
                            {"actor_id", actor.isEmpty() ? Json() : Json(actor)},
                            {"actor_name", actorName.isEmpty() ? Json() : Json(actorName)},
                            {"occurred_at", occurredAt}});
}

// Lays each record together with the events that explain its status, so record and trail have to
// agree. `drivers` must not be empty, because its size is used as a divisor; seedDemoCompliance
// checks that before calling.
void seedDemoComplianceRecords(LocalBackend &backend, const QDate &today, const QString &companyId,
                               const QString &officeId, const QString &officeName,
                               const QStringList &drivers)
{
    struct Record
    {
        // A position in the driver list, not an id.
        int driver;
        const char *type;
        const char *reference;
        int expiresInDays; // 0: none
        // Typed in, not worked out from expiresInDays, so the two have to be changed together. The
        // CPC card with 24 days left is inside that type's 60 reminder days and is expiring_soon;
        // the licence with 65 days left is outside its type's 30 and is valid; -9 has passed and
        // is expired.
        const char *status;
        bool verified;
        bool evidence;
    };
    // The workplace's first four drivers (Gareth Hughes, Priya Sharma, Callum MacLeod and Siobhan
    // O'Neill); a licence number starts with its holder's surname, as a real one does.
    const Record records[] = {
        {0, "driving_licence", "HUGHE 803123 G99AB", 720, "valid", true, true},
        {0, "driver_cpc", "CPC-77120", 24, "expiring_soon", true, true},
        {1, "driving_licence", "SHARM 857215 P99XY", 410, "valid", true, false},
        {1, "tacho_card", "DTC-0049-1182", -9, "expired", true, false},
        {2, "driver_cpc", "CPC-80344", 540, "awaiting_verification", false, true},
        {2, "forklift", nullptr, 0, "missing", false, false},
        {3, "driving_licence", "ONEIL 961040 S99QT", 65, "valid", true, false},
        {3, "driver_cpc", "CPC-61007", -40, "archived", true, false},
    };
    int index = 0;
    for (const Record &record : records) {
        // The remainder keeps the position inside a short list. With four or more drivers each
        // position has its own person; with three, position 3 wraps to 0 and the first driver also
        // gets the fourth driver's records.
        const QString driverId = drivers.value(record.driver % drivers.size());
        const QString recordId = demoComplianceIdFor("record", index);
        // Three offsets keep every trail in order: creation at 60 days back, upload at 55 and
        // verification at 50, each moved forward by the index. For index 1 that gives 59, 54 and
        // 49 days ago.
        const QString created = demoComplianceAt(today.addDays(-60 + index), 9, 15);
        // Wrapped in QLatin1String so that the text is compared; comparing the two char pointers
        // directly would compare addresses.
        const bool archived = QLatin1String(record.status) == QLatin1String("archived");
        // Optional columns get an empty Json value: the reference when its pointer is null, the
        // expiry date when expiresInDays is 0, and the verification and archive columns when that
        // step did not happen. Because 0 means no expiry, the table cannot describe a record that
        // runs out today.
        backend.insertRows(
            QStringLiteral("driver_compliance_records"),
            Json{
                {"id", recordId},
                {"company_id", companyId},
                {"driver_id", driverId},
                {"compliance_type_id", demoComplianceId(record.type)},
                {"reference_number", record.reference ? Json(record.reference) : Json()},
                {"issue_date", today.addDays(-365).toString(Qt::ISODate)},
                {"expiry_date",
                 record.expiresInDays == 0
                     ? Json()
                     : Json(today.addDays(record.expiresInDays).toString(Qt::ISODate))},
                {"status", record.status},
                {"verified_by", record.verified ? Json(officeId) : Json()},
                {"verified_at",
                 record.verified ? Json(demoComplianceAt(today.addDays(-50 + index), 11)) : Json()},
                {"archived_at", archived ? Json(demoComplianceAt(today.addDays(-5), 16)) : Json()},
                {"created_by", officeId},
                {"created_at", created},
                {"updated_at", created}});
        // A verified record starts as awaiting_verification and reaches its table status through
        // the later "verified" event. An unverified one has no such event, so it is created
        // directly with its final status, for example "missing" for the forklift certificate.
        seedDemoComplianceHistory(backend, companyId, recordId, driverId, "created", Json(),
                                  record.verified ? "awaiting_verification" : record.status,
                                  officeId, officeName, created);
        if (record.evidence) {
            // Numbered by record, not by file, so the ids have gaps: records 0, 1 and 4 carry
            // evidence.
            const QString evidenceId = demoComplianceIdFor("evidence", index);
            // The object is stored under this path and the evidence row keeps the same string in
            // storage_path. Both uses must stay equal, or the row would point at no stored file.
            const QString path = companyId + QLatin1Char('/') + driverId + QLatin1Char('/')
                + recordId + QLatin1Char('/') + evidenceId;
            // Just a PDF header line and a comment, with no pages. The row's size is taken from
            // these bytes, so the text can change without a number to update.
            const QByteArray file("%PDF-1.4\n% Compliance evidence (demo)\n");
            backend.putObject(QStringLiteral("driver-compliance-evidence"), path, file,
                              QStringLiteral("application/pdf"));
            const QString uploaded = demoComplianceAt(today.addDays(-55 + index), 18, 30);
            backend.insertRows(QStringLiteral("compliance_evidence"),
                               Json{{"id", evidenceId},
                                    {"company_id", companyId},
                                    {"record_id", recordId},
                                    {"driver_id", driverId},
                                    {"storage_path", path},
                                    {"original_filename",
                                     QStringLiteral("%1-scan.pdf").arg(QLatin1String(record.type))},
                                    {"mime_type", "application/pdf"},
                                    {"file_size_bytes", file.size()},
                                    {"is_current", true},
                                    {"uploaded_by", driverId},
                                    {"uploaded_at", uploaded}});
            // An upload is the driver's own step and does not move the status, so both sides say
            // awaiting_verification. The empty name leaves actor_name without a value.
            seedDemoComplianceHistory(backend, companyId, recordId, driverId, "evidence_uploaded",
                                      "awaiting_verification", "awaiting_verification", driverId,
                                      QString(), uploaded);
        }
        // An archived record was valid in between, so its verification ends in "valid" and not in
        // its final status. The last record thus runs from awaiting_verification to valid to
        // archived, while the tachograph card goes from awaiting_verification straight to expired.
        if (record.verified)
            seedDemoComplianceHistory(backend, companyId, recordId, driverId, "verified",
                                      "awaiting_verification", archived ? "valid" : record.status,
                                      officeId, officeName,
                                      demoComplianceAt(today.addDays(-50 + index), 11));
        // Uses the same moment as the record's archived_at, 16:00 five days ago. That is later
        // than any verification, the latest of which is 43 days back.
        if (archived)
            seedDemoComplianceHistory(backend, companyId, recordId, driverId, "archived", "valid",
                                      "archived", officeId, officeName,
                                      demoComplianceAt(today.addDays(-5), 16));
        // Moves on only after the record, its evidence and its events have used the same index for
        // ids and dates.
        ++index;
    }
}

// Lays the open risks and the score history. As with the records, `drivers` must not be empty,
// since its size is a divisor here too.
void seedDemoComplianceRisks(LocalBackend &backend, const QDate &today, const QString &companyId,
                             const QStringList &drivers)
{
    struct Risk
    {
        const char *category;
        const char *severity;
        const char *title;
        const char *summary;
        int daysAgo;
    };
    // The figures inside the texts are typed by hand and repeat the records table: the tachograph
    // card that ran out 9 days ago and the CPC card with 24 days left. Changing an expiry there
    // means changing the sentence here.
    const Risk risks[] = {
        {"driver_compliance", "critical", "Tachograph card expired",
         "A driver's tachograph card ran out 9 days ago; they cannot drive a tachograph vehicle.",
         9},
        {"driver_compliance", "high", "Driver CPC expiring soon",
         "Driver CPC card expires in 24 days and no training is booked.", 3},
        {"documents", "medium", "Handbook not acknowledged",
         "Two drivers have not acknowledged the driver handbook.", 2},
        {"driver_compliance", "low", "Evidence awaiting review",
         "An uploaded CPC card is waiting for verification.", 1},
    };
    int index = 0;
    for (const Risk &risk : risks) {
        const QString driverId = drivers.value(index % drivers.size());
        // A documents risk opens the shared documents page and the others open a driver's page.
        // The plus binds tighter than the conditional, so the driver id is appended only to the
        // second path.
        const QString path = QLatin1String(risk.category) == QLatin1String("documents")
            ? QStringLiteral("/office/documents")
            : QStringLiteral("/office/driver-compliance/driver/") + driverId;
        backend.insertRows(QStringLiteral("compliance_risks"),
                           Json{{"id", demoComplianceIdFor("risk", index)},
                                {"company_id", companyId},
                                {"category", risk.category},
                                {"severity", risk.severity},
                                {"title", risk.title},
                                {"summary", risk.summary},
                                {"entity_type", "driver_compliance_record"},
                                {"entity_id", demoComplianceIdFor("record", index)},
                                {"driver_id", driverId},
                                {"detected_at", demoComplianceAt(today.addDays(-risk.daysAgo), 7)},
                                {"status", "open"},
                                {"source_module", risk.category},
                                {"route_path", path}});
        ++index;
    }
    // Weekly snapshots over the last two months, the score climbing back.
    const int scores[] = {71, 74, 70, 76, 79, 82, 80, 84, 86};
    int week = 0;
    for (int score : scores) {
        // The 8 is the number of scores less one. Week 0 falls 56 days ago and week 8 on `today`;
        // a tenth score without a change to this number would land a week in the future.
        const QDate day = today.addDays(-7 * (8 - week));
        backend.insertRows(QStringLiteral("compliance_score_snapshots"),
                           Json{{"id", demoComplianceIdFor("snapshot", week)},
                                {"company_id", companyId},
                                {"period", day.toString(Qt::ISODate)},
                                {"overall_score", score}});
        ++week;
    }
}

// Stores one version of a document: its file first, then the row that points at it. Versions of
// one document share `family` but have their own `id`. An empty `archivedAt` means the version is
// not archived.
void seedDemoCompanyDocument(LocalBackend &backend, const QString &companyId,
                             const QString &officeId, const QString &id, const QString &family,
                             const char *title, const char *category, int version, bool acknowledge,
                             const QString &published, const QString &archivedAt)
{
    // "Winter driving policy" becomes "winter-driving-policy.pdf". Only spaces are replaced, so a
    // slash in a title would add a level to the storage path.
    const QString fileName
        = QString::fromLatin1(title).toLower().replace(QLatin1Char(' '), QLatin1Char('-'))
        + QStringLiteral(".pdf");
    // The id in the path keeps versions apart: both winter versions have the same title and so the
    // same file name, and without it the two would share one path.
    const QString path
        = companyId + QStringLiteral("/documents/") + id + QLatin1Char('/') + fileName;
    const QByteArray file = QByteArray("%PDF-1.4\n% ") + title + " (demo)\n";
    backend.putObject(QStringLiteral("company-documents"), path, file,
                      QStringLiteral("application/pdf"));
    backend.insertRows(QStringLiteral("company_documents"),
                       Json{{"id", id},
                            {"company_id", companyId},
                            {"family_id", family},
                            {"title", title},
                            {"category", category},
                            {"storage_path", path},
                            {"original_filename", fileName},
                            {"mime_type", "application/pdf"},
                            {"file_size_bytes", file.size()},
                            {"version", version},
                            {"requires_acknowledgement", acknowledge},
                            {"published_at", published},
                            {"archived_at", archivedAt.isEmpty() ? Json() : Json(archivedAt)},
                            {"created_by", officeId},
                            {"created_at", published},
                            {"updated_at", published}});
}

void seedDemoComplianceDocuments(LocalBackend &backend, const QDate &today,
                                 const QString &companyId, const QString &officeId,
                                 const QStringList &drivers)
{
    // The winter ids are kept in variables because later rows need them: the family for the
    // assignment, and the second version for the receipts.
    const QString winter = demoComplianceId("winter-family");
    const QString winterV1 = demoComplianceId("winter-v1");
    const QString winterV2 = demoComplianceId("winter-v2");
    seedDemoCompanyDocument(backend, companyId, officeId, winterV1, winter, "Winter driving policy",
                            "Safety", 1, true, demoComplianceAt(today.addDays(-40), 8), QString());
    seedDemoCompanyDocument(backend, companyId, officeId, winterV2, winter, "Winter driving policy",
                            "Safety", 2, true, demoComplianceAt(today.addDays(-6), 8), QString());
    // An archived document with a family of its own, published 90 days ago and archived 2 days
    // ago.
    const QString yard = demoComplianceId("yard-family");
    const QString archivedAt = demoComplianceAt(today.addDays(-2), 15);
    seedDemoCompanyDocument(backend, companyId, officeId, demoComplianceId("yard-v1"), yard,
                            "Old yard map", "Depot", 1, false,
                            demoComplianceAt(today.addDays(-90), 8), archivedAt);
    const QString fuel = demoComplianceId("fuel-family");
    const QString fuelV1 = demoComplianceId("fuel-v1");
    seedDemoCompanyDocument(backend, companyId, officeId, fuelV1, fuel, "Fuel card rules",
                            "General", 1, false, demoComplianceAt(today.addDays(-12), 10),
                            QString());
    // Assignments name a family, not a version, so the one winter row serves version 1 and version
    // 2 alike. Rows with the all_drivers scope carry no driver_id; the selected_drivers rows below
    // need one each.
    backend.insertRows(QStringLiteral("document_assignments"),
                       Json::array({Json{{"id", demoComplianceId("winter-assignment")},
                                         {"company_id", companyId},
                                         {"family_id", winter},
                                         {"assignment_scope", "all_drivers"},
                                         {"assigned_by", officeId}},
                                    Json{{"id", demoComplianceId("yard-assignment")},
                                         {"company_id", companyId},
                                         {"family_id", yard},
                                         {"assignment_scope", "all_drivers"},
                                         {"assigned_by", officeId}}}));
    // The fuel card rules go to two chosen drivers.
    for (int index = 0; index < 2 && index < drivers.size(); ++index)
        backend.insertRows(QStringLiteral("document_assignments"),
                           Json{{"id", demoComplianceIdFor("fuel-assignment", index)},
                                {"company_id", companyId},
                                {"family_id", fuel},
                                {"assignment_scope", "selected_drivers"},
                                {"driver_id", drivers.at(index)},
                                {"assigned_by", officeId}});
    // Receipts of the newest winter policy: one acknowledged, one viewed; the rest have not
    // opened it.
    if (!drivers.isEmpty()) {
        // Five days ago is one day after version 2 was published. The acknowledgement follows six
        // minutes after the viewing, and acknowledged_version has to match the version number
        // given to winterV2 above.
        const QString viewed = demoComplianceAt(today.addDays(-5), 7, 40);
        backend.insertRows(
            QStringLiteral("document_receipts"),
            Json{{"id", demoComplianceId("winter-receipt-0")},
                 {"company_id", companyId},
                 {"document_id", winterV2},
                 {"driver_id", drivers.at(0)},
                 {"first_viewed_at", viewed},
                 {"last_viewed_at", viewed},
                 {"acknowledged_at", demoComplianceAt(today.addDays(-5), 7, 46)},
                 {"acknowledged_version", 2},
                 {"acknowledgement_text_snapshot", "I have read and understood this document."}});
    }
    if (drivers.size() > 1) {
        // Three days ago at 17:05 is later than the publication of both documents viewed here. The
        // winter receipt has no acknowledgement columns, which is what makes it viewed but not
        // acknowledged.
        const QString viewed = demoComplianceAt(today.addDays(-3), 17, 5);
        backend.insertRows(QStringLiteral("document_receipts"),
                           Json{{"id", demoComplianceId("winter-receipt-1")},
                                {"company_id", companyId},
                                {"document_id", winterV2},
                                {"driver_id", drivers.at(1)},
                                {"first_viewed_at", viewed},
                                {"last_viewed_at", viewed}});
        // The fuel card rules were stored without requiring acknowledgement, so this receipt
        // records the viewing alone.
        backend.insertRows(QStringLiteral("document_receipts"),
                           Json{{"id", demoComplianceId("fuel-receipt-0")},
                                {"company_id", companyId},
                                {"document_id", fuelV1},
                                {"driver_id", drivers.at(0)},
                                {"first_viewed_at", viewed},
                                {"last_viewed_at", viewed}});
    }
}

} // namespace

void seedDemoCompliance(LocalBackend &backend, const QDate &today)
{
    using platform::json::stringAt;
    // The row tested is the first one a run lays, so its presence counts as the whole seed being
    // done. The early returns below come before any insert, so a store that lacks members can
    // still be seeded on a later start.
    if (demo_seed::hasRow(backend, QStringLiteral("compliance_types"),
                          demoComplianceId("driving_licence")))
        return;
    const QList<Json> companies = backend.rows(QStringLiteral("companies"));
    if (companies.isEmpty())
        return;
    const QString companyId = stringAt(companies.first(), "id");
    // Both parts are needed: the helpers divide by the number of drivers, and the office user is
    // written as creator, verifier and assigner.
    const auto [drivers, officeId] = demo_seed::workplaceMembers(backend, companyId);
    if (drivers.isEmpty() || officeId.isEmpty())
        return;
    // Stays empty if no profile has the office user's id; the history rows then carry the actor's
    // id without a name.
    QString officeName;
    for (const Json &profile : backend.rows(QStringLiteral("profiles"))) {
        if (stringAt(profile, "id") == officeId)
            officeName = stringAt(profile, "display_name");
    }
    // Rows that others refer to go in first: types before the records that carry their ids, and
    // records before the risks that name a record.
    seedDemoComplianceTypes(backend, companyId);
    seedDemoComplianceRecords(backend, today, companyId, officeId, officeName, drivers);
    seedDemoComplianceRisks(backend, today, companyId, drivers);
    seedDemoComplianceDocuments(backend, today, companyId, officeId, drivers);
}

} // namespace localbackend
