/*
 * Lays a driver's demo paperwork over a workplace that already has members: a handbook in storage
 * with its row and assignment, two compliance types with a record each, and a draft incident
 * report. seedDemoDriverDocuments picks the company, its office member and its driver, then hands
 * their ids to the three helpers in turn. The helpers share no state but the backend and tie their
 * rows together through ids made from the day and a name. The handbook's row doubles as the sign
 * that the work is done, so its file name must stay the same in the check and in the helper.
 */
#include "localbackend/demo_driver_documents_seed.h"

#include <QTime>
#include <QTimeZone>
#include <QUuid>

#include "localbackend/demo_seed_support.h"
#include "localbackend/functions/incidents.h"
#include "localbackend/local_backend.h"

namespace localbackend {

namespace {

const QUuid kDriverDocumentsSpace = QUuid::fromString(u"6d2c8f14-3a7e-4b59-9e01-c54b7a2d8f63");

QString driverDocumentsId(const QDate &day, const char *name)
{
    return demo_seed::dayId(kDriverDocumentsSpace, day, name);
}

// The hour is read on the London clock before the conversion: 09:00 in July is the instant 08:00
// UTC, while in January it is 09:00 UTC.
QString driverDocumentsTime(const QDate &day, int hour, int minute = 0)
{
    return demo_seed::isoUtc(QDateTime(day, QTime(hour, minute), QTimeZone("Europe/London")));
}

void seedCompanyDocument(LocalBackend &backend, const QDate &today, const QString &companyId,
                         const QString &officeId)
{
    // The assignment below names the family and not this id, so it is not tied to the one version
    // laid here.
    const QString id = driverDocumentsId(today, "handbook");
    const QString family = driverDocumentsId(today, "handbook-family");
    // The object is stored under the same path that the row keeps in storage_path; if the two
    // differ, the row no longer leads to its file. The document id in the path keeps the plain
    // file name free to repeat.
    const QString path
        = companyId + QStringLiteral("/documents/") + id + QStringLiteral("/driver-handbook.pdf");
    // The row takes its file_size_bytes from these bytes, so the text can change without a second
    // edit.
    const QByteArray file("%PDF-1.4\n% Driver handbook (demo)\n");
    backend.putObject(QStringLiteral("company-documents"), path, file,
                      QStringLiteral("application/pdf"));
    const QString published = driverDocumentsTime(today.addDays(-3), 9);
    backend.insertRows(QStringLiteral("company_documents"),
                       Json{{"id", id},
                            {"company_id", companyId},
                            {"family_id", family},
                            {"title", "Driver handbook"},
                            {"description",
                             "Yard rules, breakdown steps and who to call out of "
                             "hours. Read it before your next shift."},
                            {"category", "Policies"},
                            {"storage_path", path},
                            {"original_filename", "driver-handbook.pdf"},
                            {"mime_type", "application/pdf"},
                            {"file_size_bytes", file.size()},
                            {"version", 2},
                            {"requires_acknowledgement", true},
                            {"published_at", published},
                            {"expires_at", driverDocumentsTime(today.addDays(180), 9)},
                            {"created_by", officeId},
                            {"created_at", published},
                            {"updated_at", published}});
    backend.insertRows(QStringLiteral("document_assignments"),
                       Json{{"id", driverDocumentsId(today, "handbook-assignment")},
                            {"company_id", companyId},
                            {"family_id", family},
                            {"assignment_scope", "all_drivers"},
                            {"assigned_by", officeId}});
}

void seedComplianceRecords(LocalBackend &backend, const QDate &today, const QString &companyId,
                           const QString &officeId, const QString &driverId)
{
    struct Record
    {
        const char *name;
        const char *type;
        // Null where the record has no number. It is tested before use and stored as JSON null,
        // because a null char pointer must not be turned into a string.
        const char *reference;
        // Counted from today, so a negative number lies in the past. The status is written by hand
        // and not worked out from it: -12 has to go with "expired", and changing one means
        // changing the other.
        int expiresInDays;
        const char *status;
        // Sets verified_by and verified_at together, so a record has both or neither.
        bool verified;
    };
    // Beside the licence and CPC card the compliance seed gives the same driver: a second record
    // of either would show the driver two licences, one of them in another's name.
    const Record records[] = {
        {"medical", "D4 medical", nullptr, 365, "awaiting_verification", false},
        {"adr", "ADR certificate", "ADR-55121", -12, "expired", true},
    };
    // The medical gets 100 and the ADR certificate 101, which places them after types with lower
    // numbers.
    int order = 100;
    for (const Record &record : records) {
        const QString typeId = driverDocumentsId(today, record.name);
        backend.insertRows(QStringLiteral("compliance_types"),
                           Json{{"id", typeId},
                                {"company_id", companyId},
                                {"name", record.type},
                                {"requires_expiry", true},
                                {"requires_evidence", true},
                                {"active", true},
                                {"display_order", order++}});
        const QDate expiry = today.addDays(record.expiresInDays);
        // The type's id comes from "medical" and the record's from "medical-record", so the two
        // rows of one entry get different names. The joined QByteArray is a temporary, but it
        // lives until the whole insert expression ends, so constData stays valid for the call.
        backend.insertRows(
            QStringLiteral("driver_compliance_records"),
            Json{
                {"id", driverDocumentsId(today, (QByteArray(record.name) + "-record").constData())},
                {"company_id", companyId},
                {"driver_id", driverId},
                {"compliance_type_id", typeId},
                {"reference_number", record.reference ? Json(record.reference) : Json()},
                {"expiry_date", expiry.toString(Qt::ISODate)},
                {"status", record.status},
                {"verified_by", record.verified ? Json(officeId) : Json()},
                {"verified_at",
                 record.verified ? Json(driverDocumentsTime(today.addDays(-30), 10)) : Json()},
                {"created_by", officeId}});
    }
}

void seedIncidentDraft(LocalBackend &backend, const QDate &today, const QString &companyId,
                       const QString &driverId)
{
    // Has to run before the lookup, which takes the first incident type found for the company,
    // whichever that is.
    functions::ensureBuiltinIncidentTypes(backend, companyId);
    const QString typeId = platform::json::stringAt(
        demo_seed::firstRowWhere(backend, QStringLiteral("incident_types"), "company_id",
                                 companyId),
        "id");
    backend.insertRows(QStringLiteral("incidents"),
                       Json{{"id", driverDocumentsId(today, "incident-draft")},
                            {"company_id", companyId},
                            {"reported_by", driverId},
                            {"incident_type_id", typeId},
                            {"status", "draft"},
                            {"occurred_at", driverDocumentsTime(today.addDays(-1), 16, 40)},
                            {"location_description", "Tesco Park Royal, loading bay 3"},
                            {"description",
                             "Reversing into the bay, a cyclist cut behind the "
                             "trailer. No contact."},
                            {"weather", "Light rain"},
                            {"road_conditions", "Wet"},
                            {"emergency_services_attended", false},
                            {"passengers_involved", false}});
}

} // namespace

// The check covers the documents of all workplaces: a handbook row in one of them stops the seed
// for the others too.
void seedDemoDriverDocuments(LocalBackend &backend, const QDate &today)
{
    // Laid once: later starts keep the driver's records rather than piling up a set per day.
    if (!demo_seed::firstRowWhere(backend, QStringLiteral("company_documents"), "original_filename",
                                  QStringLiteral("driver-handbook.pdf"))
             .is_null())
        return;
    // The first workplace with an office member and a driver; its first driver is the demo's.
    for (const Json &company : backend.rows(QStringLiteral("companies"))) {
        const QString companyId = platform::json::stringAt(company, "id");
        QString officeId;
        QString driverId;
        // The first membership of each role wins, since an id already filled is not overwritten.
        for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(membership, "company_id") != companyId)
                continue;
            const QString role = platform::json::stringAt(membership, "role");
            const QString user = platform::json::stringAt(membership, "user_id");
            if (role == QLatin1String("driver") && driverId.isEmpty())
                driverId = user;
            else if (role == QLatin1String("office") && officeId.isEmpty())
                officeId = user;
        }
        // A company lacking either role is passed over. If none has both, nothing is laid and no
        // handbook row exists, so the next start tries again.
        if (officeId.isEmpty() || driverId.isEmpty())
            continue;
        seedCompanyDocument(backend, today, companyId, officeId);
        seedComplianceRecords(backend, today, companyId, officeId, driverId);
        seedIncidentDraft(backend, today, companyId, driverId);
        // Stops at one workplace. The ids are made without the company id, so a second company
        // would ask for the same ids again.
        return;
    }
}

} // namespace localbackend
