/*
 * Answers the local backend's calls about driver compliance: records with their dates and status,
 * the types they belong to, the evidence files behind them and a history of changes. Each handler
 * starts by taking the caller's workplace and then works only on that workplace's rows. Writes to
 * records and evidence check their input, touch the row and add a history entry that holds the
 * status before and after. A record's status is settled from its dates when it is saved or
 * approved, and the reading calls correct it only for an expiry that has since passed. Lists,
 * calendar and summary share that correction, so they agree on what is expired.
 */
#include "localbackend/functions/driver_compliance.h"

#include <QDate>
#include <QHash>
#include <QUuid>
#include <algorithm>

#include "localbackend/column_values.h"
#include "localbackend/functions/caller_workplace.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace localbackend::functions {
namespace {

using workplace::callerCompanyId;
using workplace::companyRows;
using workplace::nowText;
using workplace::refuse;
using workplace::textParam;
using workplace::updateCompanyRow;

const QString kComplianceEvidence = QStringLiteral("compliance_evidence");

// Whether the caller works in the workplace's office: their office membership elsewhere counts
// for nothing here.
bool isOffice(const RpcCall &call, const QString &companyId)
{
    return workplace::activeMembership(*call.backend, call.caller.userId, companyId, "office")
        .has_value();
}

// Gives the home depot on the user's profile row in this workplace, and empty text when there is
// no such row. A driver without a depot therefore never matches a depot filter. The table is read
// whole, so both the company and the user have to be compared.
QString homeDepotOf(const LocalBackend &backend, const QString &companyId, const QString &userId)
{
    for (const Json &member : backend.rows(QStringLiteral("company_user_profiles"))) {
        if (platform::json::stringAt(member, "company_id") == companyId
            && platform::json::stringAt(member, "user_id") == userId)
            return platform::json::stringAt(member, "home_depot_id");
    }
    return QString();
}

// The day of a date parameter (YYYY-MM-DD); none when it is null.
std::optional<QDate> dayParam(const RpcCall &call, const char *name)
{
    // A parameter left out reads as null here, so both mean that no date was given.
    const Json &value = call.params.value(name, Json());
    if (value.is_null())
        return std::nullopt;
    // A value that is not text turns into an invalid date, so a number is refused in the same way
    // as a day that does not exist, such as 2023-02-30.
    const QDate day = value.is_string()
        ? QDate::fromString(platform::json::string(value), Qt::ISODate)
        : QDate();
    if (!day.isValid())
        throw platform::RestError(QStringLiteral("invalid input syntax for type date"),
                                  QStringLiteral("22007"));
    return day;
}

// Looks up the display name of any user, not only drivers: the history uses it for whoever made
// the change. Without a profile the result is empty text, which the history turns into null.
QString driverName(const LocalBackend &backend, const QString &userId)
{
    for (const Json &profile : backend.rows(QStringLiteral("profiles"))) {
        if (platform::json::stringAt(profile, "id") == userId)
            return platform::json::stringAt(profile, "display_name");
    }
    return QString();
}

// The record named by p_record_id, for the office of its workplace or the driver it is about;
// any other caller is told it does not exist.
Json complianceRecordFor(const RpcCall &call, const QString &companyId)
{
    const QString id = textParam(call, "p_record_id");
    // Settled once before the loop, since the caller's role is the same for every row; only the
    // driver comparison depends on the row.
    const bool office = isOffice(call, companyId);
    for (const Json &row :
         companyRows(*call.backend, QStringLiteral("driver_compliance_records"), companyId)) {
        if (platform::json::stringAt(row, "id") == id
            && (office || platform::json::stringAt(row, "driver_id") == call.caller.userId))
            return row;
    }
    refuse(QStringLiteral("Compliance record not found."), "P0002");
}

const QString kComplianceHistory = QStringLiteral("driver_compliance_history");
const QString kComplianceRecords = QStringLiteral("driver_compliance_records");
const QString kComplianceTypes = QStringLiteral("compliance_types");

// Every write to a record leaves an entry naming who made it and how the status moved.
void addComplianceHistory(const RpcCall &call, const Json &record, const char *eventType,
                          const Json &previousStatus, const Json &notes = Json())
{
    // The name is copied into the entry beside the id, so the history keeps the name as it was at
    // the time of the change.
    const QString actor = driverName(*call.backend, call.caller.userId);
    // The new status is read from the record passed in, so callers that change a record must pass
    // the row as saved and take the previous status from a copy read before the change. Passing
    // the old row would record a move that goes nowhere.
    call.backend->insertRows(
        kComplianceHistory,
        Json{{"company_id", record.value("company_id", Json())},
             {"record_id", record.value("id", Json())},
             {"driver_id", record.value("driver_id", Json())},
             {"event_type", eventType},
             {"previous_status", previousStatus},
             {"new_status", record.value("status", Json())},
             {"actor_id", call.caller.userId.isEmpty() ? Json() : Json(call.caller.userId)},
             {"actor_name", actor.isEmpty() ? Json() : Json(actor)},
             {"notes", notes},
             {"occurred_at", nowText(*call.backend)}});
}

void registerComplianceEvidenceFunctions(LocalBackend &backend)
{
    // Newest first.
    backend.registerRpc(QStringLiteral("list_compliance_evidence"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const QString recordId
            = platform::json::stringAt(complianceRecordFor(call, companyId), "id");
        QList<Json> rows;
        for (const Json &row : companyRows(*call.backend, kComplianceEvidence, companyId)) {
            if (platform::json::stringAt(row, "record_id") == recordId)
                rows.append(row);
        }
        // Reversing first makes the later row win a tie: the sort is stable, so two files with the
        // same upload time, A then B in the table, are listed as B, A.
        std::reverse(rows.begin(), rows.end());
        // The arguments are swapped to sort downwards. Times are compared as text, which follows
        // time only while they are all written in one format.
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(b, "uploaded_at")
                < platform::json::stringAt(a, "uploaded_at");
        });
        Json list = Json::array();
        for (const Json &row : rows)
            list.push_back(row);
        return list;
    });
    // A file already stored becomes the record's current evidence; earlier files stay listed,
    // no longer current. The file must lie where the app stores it: under the caller's
    // workplace, the record's driver, the record and the new evidence's id.
    backend.registerRpc(QStringLiteral("register_compliance_evidence"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // Held as a copy, because its status, driver and id are still needed after the evidence
        // rows have been changed.
        const Json record = complianceRecordFor(call, companyId);
        const QString recordId = platform::json::stringAt(record, "id");
        if (!record.value("archived_at", Json()).is_null()
            || platform::json::stringAt(record, "status") == QLatin1String("archived"))
            refuse(QStringLiteral("This compliance record is archived."), "P0001");
        const QString evidenceId = textParam(call, "p_evidence_id");
        // Text that is not a UUID parses to the null UUID, so this one test covers malformed ids
        // too. It comes before the path check, which builds on the same id.
        if (QUuid::fromString(evidenceId).isNull())
            refuse(QStringLiteral("Evidence needs an id."), "22023");
        const QString driverId = platform::json::stringAt(record, "driver_id");
        const QString path = textParam(call, "p_storage_path");
        // The whole path must match, not just its beginning: company/driver/record/evidence, with
        // nothing after the evidence id. A path ending in the file's name is refused.
        if (path
            != companyId + QLatin1Char('/') + driverId + QLatin1Char('/') + recordId
                + QLatin1Char('/') + evidenceId)
            refuse(QStringLiteral("The file is not stored where this record keeps its evidence."),
                   "22023");
        // The upload has to come before this call, which only links a file that the store already
        // holds.
        if (!call.backend->object(QStringLiteral("driver-compliance-evidence"), path))
            refuse(QStringLiteral("The uploaded file was not found."), "P0002");
        const QString fileName = textParam(call, "p_original_filename").trimmed();
        const QString mimeType = textParam(call, "p_mime_type");
        // The size must be a whole number of at least 1, so an empty file is refused, as is a size
        // sent as text. The integer test stands before the conversion so that only a number is
        // ever converted.
        const Json &size = call.params.value("p_file_size_bytes", Json());
        if (fileName.isEmpty() || mimeType.isEmpty() || !size.is_number_integer()
            || size.get<qint64>() < 1)
            refuse(QStringLiteral("Evidence needs its file's name, type and size."), "22023");
        // Remembers whether a current file gave way to this one, which decides between the
        // replaced and the uploaded event below.
        bool replaced = false;
        for (const Json &row : companyRows(*call.backend, kComplianceEvidence, companyId)) {
            const QString id = platform::json::stringAt(row, "id");
            if (id == evidenceId)
                refuse(QStringLiteral("This evidence is already registered."), "23505");
            // A row that carries no is_current flag counts as current, so it is also retired when
            // a new file arrives.
            if (platform::json::stringAt(row, "record_id") == recordId
                && row.value("is_current", true)) {
                replaced = true;
                updateCompanyRow(*call.backend, kComplianceEvidence, companyId, id,
                                 [](Json &evidence) { evidence["is_current"] = false; });
            }
        }
        // Registering a file does not touch the record row, so the entry carries the same status
        // as both previous and new.
        addComplianceHistory(call, record, replaced ? "evidence_replaced" : "evidence_uploaded",
                             record.value("status", Json()));
        // The row takes the caller's evidence id rather than a fresh one, because the stored path
        // already ends in that id.
        return call.backend
            ->insertRows(kComplianceEvidence,
                         Json{{"id", evidenceId},
                              {"company_id", companyId},
                              {"record_id", recordId},
                              {"driver_id", driverId},
                              {"storage_path", path},
                              {"original_filename", fileName},
                              {"mime_type", mimeType},
                              {"file_size_bytes", size},
                              {"is_current", true},
                              {"uploaded_by", call.caller.userId},
                              {"uploaded_at", nowText(*call.backend)}})
            .front();
    });
}

// Either mark is enough: a record with only the date or only the status set still counts as
// archived. Archiving below sets both.
bool isArchivedRecord(const Json &record)
{
    return !record.value("archived_at", Json()).is_null()
        || platform::json::stringAt(record, "status") == QLatin1String("archived");
}

// Finds a type by id within the workplace, active or not. None means that the id is unknown there,
// even if another workplace has a type with it.
std::optional<Json> complianceTypeOf(const LocalBackend &backend, const QString &companyId,
                                     const QString &typeId)
{
    for (const Json &type : companyRows(backend, kComplianceTypes, companyId)) {
        if (platform::json::stringAt(type, "id") == typeId)
            return type;
    }
    return std::nullopt;
}

// Where a record stands today by its expiry and its type's reminder lead time; a record its type
// needs an expiry for and that has none is missing.
QString complianceStatusOnDay(const Json &record, const std::optional<Json> &type,
                              const QDate &today)
{
    // Only the first ten characters are read, so a stored value that has a time after the day
    // still gives its day.
    const QDate expiry
        = QDate::fromString(platform::json::stringAt(record, "expiry_date").left(10), Qt::ISODate);
    // Without a usable expiry the type decides. A type that says nothing about expiry is taken to
    // require one, while a record whose type cannot be found reads as valid.
    if (!expiry.isValid())
        return type && type->value("requires_expiry", true) ? QStringLiteral("missing")
                                                            : QStringLiteral("valid");
    // The expiry day itself still counts as in force: a record that expires today goes on to the
    // lead time test, and with 0 days left it is expiring soon even with a lead of 0.
    if (expiry < today)
        return QStringLiteral("expired");
    // The record's own lead comes first, then its type's, then 30 days. A lead of 0 is a real
    // choice and is kept, since the test is for a number and not for a non-zero one.
    const Json &ownLead = record.value("reminder_days", Json());
    int lead = 30;
    if (ownLead.is_number_integer())
        lead = ownLead.get<int>();
    else if (type && type->value("reminder_days", Json()).is_number_integer())
        lead = type->value("reminder_days", Json()).get<int>();
    // The limit is inclusive. With a lead of 14, a record that expires in 14 days is expiring soon
    // and one that expires in 15 is valid.
    if (today.daysTo(expiry) <= lead)
        return QStringLiteral("expiring_soon");
    return QStringLiteral("valid");
}

// The day that statuses are measured against, taken from the backend's clock and not from the
// caller. Saving and reading both use it, so they change day together.
QDate complianceToday(const LocalBackend &backend)
{
    const std::optional<platform::DateTime> now
        = platform::DateTime::parseIso8601(nowText(backend));
    // The day is the UTC one, which near midnight can differ from the local day. The machine's own
    // date is used only when the backend's time cannot be parsed.
    return now ? now->toUtc().date() : QDate::currentDate();
}

// The status a record reads today: one whose expiry has passed is expired, whatever was stored
// when it was last saved (a record saved as expiring soon expires with the days), so every page
// and count calls it so.
Json complianceStatusNow(const LocalBackend &backend, const Json &record)
{
    // Only a passed expiry is worked out here; otherwise the stored status is returned as it is,
    // null included. A record saved as valid 40 days ahead with a lead of 30 still reads valid at
    // 20 days, until it is saved again.
    const Json &stored = record.value("status", Json());
    const QDate expiry
        = QDate::fromString(platform::json::stringAt(record, "expiry_date").left(10), Qt::ISODate);
    // The expiry overrides whatever is stored, including a record awaiting verification. Archived
    // records are left out, so they keep reading as archived after their date has passed.
    if (expiry.isValid() && expiry < complianceToday(backend) && !isArchivedRecord(record))
        return Json("expired");
    return stored;
}

// The office's record of the workplace with the id (by default the one p_record_id names).
Json officeComplianceRecord(const RpcCall &call, const QString &companyId, QString id = {})
{
    // The caller's role is not checked here, so a handler must have asked for the office when it
    // took the workplace. The row comes back as stored, archived ones included, and the handlers
    // decide what to do with those.
    if (id.isEmpty())
        id = textParam(call, "p_record_id");
    for (const Json &row : companyRows(*call.backend, kComplianceRecords, companyId)) {
        if (platform::json::stringAt(row, "id") == id)
            return row;
    }
    refuse(QStringLiteral("Compliance record not found."), "P0002");
}

// The one way record rows are changed in this code. It applies the change, stamps the update time
// after it, and returns the row as saved, which is what the history entry needs. An id that the
// workplace lacks is refused as not found.
Json changeComplianceRecord(const RpcCall &call, const QString &companyId, const QString &id,
                            const std::function<void(Json &)> &change)
{
    const std::optional<Json> changed
        = updateCompanyRow(*call.backend, kComplianceRecords, companyId, id, [&](Json &row) {
              change(row);
              row["updated_at"] = nowText(*call.backend);
          });
    if (!changed)
        refuse(QStringLiteral("Compliance record not found."), "P0002");
    return *changed;
}

// Works on its own copy of the record, so the type's name goes into the answer without being
// stored in the row. The name is null when the type cannot be found.
Json withComplianceTypeName(const LocalBackend &backend, const QString &companyId, Json record)
{
    const std::optional<Json> type = complianceTypeOf(
        backend, companyId, platform::json::stringAt(record, "compliance_type_id"));
    record["compliance_type_name"] = type ? type->value("name", Json()) : Json();
    return record;
}

void registerComplianceRecordWrites(LocalBackend &backend)
{
    // A new record when p_id is null, else the named one changed; either way its status follows
    // its dates.
    backend.registerRpc(QStringLiteral("upsert_driver_compliance_record"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString typeId = textParam(call, "p_compliance_type_id");
        const std::optional<Json> type = complianceTypeOf(*call.backend, companyId, typeId);
        if (!type)
            refuse(QStringLiteral("Choose a compliance type."), "22023");
        const QString driverId = textParam(call, "p_driver_id");
        // This runs for edits as well as new records, so a record whose driver is no longer an
        // active driver of the workplace can only be edited by naming one who is.
        if (!workplace::activeMembership(*call.backend, driverId, companyId, "driver"))
            refuse(QStringLiteral("The driver is not a member of this workplace."), "22023");
        const std::optional<QDate> issue = dayParam(call, "p_issue_date");
        const std::optional<QDate> expiry = dayParam(call, "p_expiry_date");
        const Json &reminder = call.params.value("p_reminder_days", Json());
        // Null is allowed and means that the record has no lead of its own, so the type's applies.
        // The integer test must come before the conversion.
        if (!reminder.is_null() && (!reminder.is_number_integer() || reminder.get<int>() < 0))
            refuse(QStringLiteral("Reminder days must be a whole number of at least 0."), "22023");
        // Read once so that the status is worked out against a single day for the whole call.
        const QDate today = complianceToday(*call.backend);
        const QString id = textParam(call, "p_id");
        if (id.isEmpty()) {
            // The status is left out here because it is worked out from the dates and lead of the
            // finished record.
            Json record{{"company_id", companyId},
                        {"driver_id", driverId},
                        {"compliance_type_id", typeId},
                        {"reference_number", call.params.value("p_reference_number", Json())},
                        {"issue_date", orNull(issue)},
                        {"expiry_date", orNull(expiry)},
                        {"office_notes", call.params.value("p_office_notes", Json())},
                        {"reminder_days", reminder},
                        {"created_by", call.caller.userId}};
            // Only a valid result is then held back for verification. With a lead of 30 and a type
            // that asks for evidence, an expiry 200 days ahead is stored as awaiting verification,
            // but one 10 days ahead as expiring soon.
            record["status"] = complianceStatusOnDay(record, type, today);
            // Evidence a type asks for still has to be seen by the office.
            if (record["status"] == "valid" && type->value("requires_evidence", true))
                record["status"] = "awaiting_verification";
            const Json saved = call.backend->insertRows(kComplianceRecords, record).front();
            // The previous status is null, since the record did not exist before.
            addComplianceHistory(call, saved, "created", Json());
            return withComplianceTypeName(*call.backend, companyId, saved);
        }
        // An edit names its record by p_id, as a new record leaves it null.
        const Json before = officeComplianceRecord(call, companyId, id);
        if (isArchivedRecord(before))
            refuse(QStringLiteral("This compliance record is archived."), "P0001");
        // Every editable field is overwritten, so the caller has to send the complete record:
        // leaving out the office notes, for instance, stores null in their place.
        const Json saved = changeComplianceRecord(call, companyId, id, [&](Json &row) {
            row["driver_id"] = driverId;
            row["compliance_type_id"] = typeId;
            row["reference_number"] = call.params.value("p_reference_number", Json());
            row["issue_date"] = orNull(issue);
            row["expiry_date"] = orNull(expiry);
            row["office_notes"] = call.params.value("p_office_notes", Json());
            row["reminder_days"] = reminder;
            // A record awaiting verification stays so through an edit, whatever its new dates.
            // Otherwise changing a date would settle the status without the office approving it.
            if (platform::json::stringAt(row, "status") != QLatin1String("awaiting_verification"))
                row["status"] = complianceStatusOnDay(row, type, today);
        });
        // The previous status comes from the copy read before the change, since the row itself now
        // holds the new one.
        addComplianceHistory(call, saved, "updated", before.value("status", Json()));
        return withComplianceTypeName(*call.backend, companyId, saved);
    });
    // Approving settles the status by the dates; rejecting leaves the record missing until new
    // evidence comes; asking for evidence waits for the driver.
    backend.registerRpc(QStringLiteral("verify_driver_compliance_record"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const Json before = officeComplianceRecord(call, companyId);
        if (isArchivedRecord(before))
            refuse(QStringLiteral("This compliance record is archived."), "P0001");
        const QString action = textParam(call, "p_action");
        // The action is matched to its event before anything is written, so an unknown action
        // leaves the record and its history as they were.
        const char *event = nullptr;
        if (action == QLatin1String("approve"))
            event = "verified";
        else if (action == QLatin1String("reject"))
            event = "rejected";
        else if (action == QLatin1String("request_evidence"))
            event = "evidence_requested";
        else
            refuse(QStringLiteral("Unknown verification action."), "22023");
        const std::optional<Json> type = complianceTypeOf(
            *call.backend, companyId, platform::json::stringAt(before, "compliance_type_id"));
        const QDate today = complianceToday(*call.backend);
        const QString now = nowText(*call.backend);
        const Json saved = changeComplianceRecord(
            call, companyId, platform::json::stringAt(before, "id"), [&](Json &row) {
                if (action == QLatin1String("approve")) {
                    // Approval does not force the status to valid: approving a record whose expiry
                    // has passed marks it verified and stores it as expired.
                    row["status"] = complianceStatusOnDay(row, type, today);
                    row["verified_by"] = call.caller.userId;
                    row["verified_at"] = now;
                } else {
                    row["status"]
                        = action == QLatin1String("reject") ? "missing" : "awaiting_verification";
                    // Rejecting or asking for evidence also clears an earlier approval, so a
                    // verifier is named only while the latest decision is an approval.
                    row["verified_by"] = Json();
                    row["verified_at"] = Json();
                }
            });
        // The notes are kept only in the history entry; the record's own office notes are
        // untouched.
        addComplianceHistory(call, saved, event, before.value("status", Json()),
                             call.params.value("p_notes", Json()));
        return withComplianceTypeName(*call.backend, companyId, saved);
    });
    backend.registerRpc(
        QStringLiteral("archive_driver_compliance_record"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            const Json before = officeComplianceRecord(call, companyId);
            // Archiving twice is harmless: the second call answers with the record unchanged and
            // adds no history entry, which also keeps the first archiving time.
            if (isArchivedRecord(before))
                return withComplianceTypeName(*call.backend, companyId, before);
            const QString now = nowText(*call.backend);
            const Json saved = changeComplianceRecord(
                call, companyId, platform::json::stringAt(before, "id"), [&](Json &row) {
                    // Both marks are set together. Editing, verifying and registering evidence
                    // refuse an archived record, and no handler here clears the marks.
                    row["status"] = "archived";
                    row["archived_at"] = now;
                });
            addComplianceHistory(call, saved, "archived", before.value("status", Json()));
            return withComplianceTypeName(*call.backend, companyId, saved);
        });
    // Newest first, for the office or the driver the record is about.
    backend.registerRpc(QStringLiteral("list_driver_compliance_history"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const QString recordId
            = platform::json::stringAt(complianceRecordFor(call, companyId), "id");
        QList<Json> rows;
        for (const Json &row : companyRows(*call.backend, kComplianceHistory, companyId)) {
            // Putting each row at the front reverses the table's order, so of two entries with the
            // same time the later one is listed first after the stable sort.
            if (platform::json::stringAt(row, "record_id") == recordId)
                rows.prepend(row);
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(b, "occurred_at")
                < platform::json::stringAt(a, "occurred_at");
        });
        Json list = Json::array();
        for (const Json &row : rows)
            list.push_back(row);
        return list;
    });
}

// A type row as the app reads it: a key for types laid without one.
Json complianceTypeAnswer(Json type)
{
    // The key is made up for the answer only and is not stored. A type whose id starts with
    // 3f2a9c10 reads as custom_3f2a9c10, and since it comes from the id it is the same on each
    // call.
    if (platform::json::stringAt(type, "type_key").isEmpty())
        type["type_key"]
            = QString(QStringLiteral("custom_") + platform::json::stringAt(type, "id").left(8));
    return type;
}

void registerComplianceTypeFunctions(LocalBackend &backend)
{
    // By display order, then name; inactive types only when asked for.
    backend.registerRpc(QStringLiteral("list_compliance_types"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        const bool includeInactive
            = workplace::flagParam(call, "p_include_inactive").value_or(false);
        QList<Json> types;
        for (const Json &type : companyRows(*call.backend, kComplianceTypes, companyId)) {
            // A type without an active flag counts as active.
            if (includeInactive || type.value("active", true))
                types.append(type);
        }
        // Names are compared without regard to case. Types Visa and adr with order 0 and Licence
        // with order 1 come out as adr, Visa, Licence; a type without an order sorts as 0.
        std::stable_sort(types.begin(), types.end(), [](const Json &a, const Json &b) {
            const int orderA = a.value("display_order", 0);
            const int orderB = b.value("display_order", 0);
            if (orderA != orderB)
                return orderA < orderB;
            return platform::json::stringAt(a, "name").toLower()
                < platform::json::stringAt(b, "name").toLower();
        });
        Json list = Json::array();
        for (const Json &type : types)
            list.push_back(complianceTypeAnswer(type));
        return list;
    });
    // A custom type, new when p_id is null; the built-in types are the backend's own.
    backend.registerRpc(QStringLiteral("upsert_compliance_type"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        const QString name = textParam(call, "p_name").trimmed();
        if (name.isEmpty())
            refuse(QStringLiteral("Enter a name for the compliance type."), "22023");
        // Leaving the parameter out gives 30, but sending null is refused, because a type must
        // always hold a number here. That differs from a record, where null hands the choice to
        // the type.
        const Json &reminder = call.params.value("p_reminder_days", Json(30));
        if (!reminder.is_number_integer() || reminder.get<int>() < 0)
            refuse(QStringLiteral("Reminder days must be a whole number of at least 0."), "22023");
        const Json &order = call.params.value("p_display_order", Json(0));
        // A blank description is stored as null; other text is stored as sent, with its outer
        // spaces.
        const Json description = textParam(call, "p_description").trimmed().isEmpty()
            ? Json()
            : Json(textParam(call, "p_description"));
        // Shared by new and changed types, so both follow the same defaults. A flag left out
        // becomes true, so an edit that omits p_active makes an inactive type active again. An
        // order that is not a whole number becomes 0.
        const auto fill = [&](Json &type) {
            type["name"] = name;
            type["description"] = description;
            type["requires_expiry"]
                = workplace::flagParam(call, "p_requires_expiry").value_or(true);
            type["requires_evidence"]
                = workplace::flagParam(call, "p_requires_evidence").value_or(true);
            type["reminder_days"] = reminder;
            type["active"] = workplace::flagParam(call, "p_active").value_or(true);
            type["display_order"] = order.is_number_integer() ? order.get<int>() : 0;
            type["updated_at"] = nowText(*call.backend);
        };
        const QString id = textParam(call, "p_id");
        if (id.isEmpty()) {
            Json type{{"company_id", companyId}, {"is_builtin", false}};
            fill(type);
            const Json saved = call.backend->insertRows(kComplianceTypes, type).front();
            return complianceTypeAnswer(saved);
        }
        // The type is looked up before the update so that an unknown id and a built-in type are
        // each refused with their own error, and nothing is written in either case.
        const std::optional<Json> existing = complianceTypeOf(*call.backend, companyId, id);
        if (!existing)
            refuse(QStringLiteral("Compliance type not found."), "P0002");
        if (existing->value("is_builtin", false))
            refuse(QStringLiteral("Built-in compliance types cannot be changed."), "42501");
        const std::optional<Json> saved
            = updateCompanyRow(*call.backend, kComplianceTypes, companyId, id, fill);
        // The update is keyed by the id that was just found in the same workplace, which is why
        // the result is used without another check.
        return complianceTypeAnswer(*saved);
    });
}

// Counts over the workplace's records that are not archived, and over its active drivers: a
// driver with no record out of order is fully compliant once they hold one record.
// The counts of the workplace's records, of one driver's or of a depot's drivers when named.
Json complianceSummary(const LocalBackend &backend, const QString &companyId,
                       const QString &driverId, const QString &depotId)
{
    QHash<QString, int> counts;
    // Holds two facts for each driver: being in the map means at least one counted record, and the
    // value tells whether one of them was other than valid.
    QHash<QString, bool> driverHasIssue;
    for (const Json &row : companyRows(backend, kComplianceRecords, companyId)) {
        if (isArchivedRecord(row))
            continue;
        const QString owner = platform::json::stringAt(row, "driver_id");
        if (!driverId.isEmpty() && owner != driverId)
            continue;
        // The depot is the driver's present home depot, not something kept on the record, so
        // moving a driver moves their records to the other depot's counts.
        if (!depotId.isEmpty() && homeDepotOf(backend, companyId, owner) != depotId)
            continue;
        const Json now = complianceStatusNow(backend, row);
        const QString status = now.is_string() ? now.get<QString>() : QString();
        // A record without a status counts as valid, as it does in the calendar.
        const QString key = status.isEmpty() ? QStringLiteral("valid") : status;
        counts[key] += 1;
        // Once set, the flag stays set whatever records follow. Anything other than valid sets it,
        // so a driver whose only flaw is a record expiring soon already counts as having issues.
        driverHasIssue[owner] = driverHasIssue.value(owner) || key != QLatin1String("valid");
    }
    int compliant = 0;
    int withIssues = 0;
    // If driver A has a valid and an expired record, B one valid and C none, the result is valid
    // 2, expired 1, one compliant driver and one with issues. Records of people who are no longer
    // active drivers still add to the status counts but not to the driver counts.
    for (const Json &member : workplace::activeMemberships(backend, companyId, "driver")) {
        const QString user = platform::json::stringAt(member, "user_id");
        if (!driverHasIssue.contains(user) || (!driverId.isEmpty() && user != driverId))
            continue;
        (driverHasIssue.value(user) ? withIssues : compliant) += 1;
    }
    return Json{{"valid", counts.value(QStringLiteral("valid"))},
                {"expiring_soon", counts.value(QStringLiteral("expiring_soon"))},
                {"expired", counts.value(QStringLiteral("expired"))},
                {"awaiting_verification", counts.value(QStringLiteral("awaiting_verification"))},
                {"missing", counts.value(QStringLiteral("missing"))},
                {"fully_compliant_drivers", compliant},
                {"drivers_with_issues", withIssues}};
}

} // namespace

// The handlers capture nothing and reach the backend through the call they are given, so
// registering them is all the setup there is.
void registerDriverComplianceFunctions(LocalBackend &backend)
{
    registerComplianceEvidenceFunctions(backend);
    registerComplianceRecordWrites(backend);
    registerComplianceTypeFunctions(backend);
    backend.registerRpc(
        QStringLiteral("get_driver_compliance_dashboard_summary"), [](const RpcCall &call) {
            const QString companyId = callerCompanyId(call, "office");
            return complianceSummary(*call.backend, companyId, textParam(call, "p_driver_id"),
                                     textParam(call, "p_depot_id"));
        });
    // Expiry dates from p_from to p_to, both days included, of the workplace's records that are
    // not archived and whose type is known, earliest first.
    backend.registerRpc(QStringLiteral("list_compliance_expiry_calendar"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call, "office");
        // Either end may be null, which leaves that side open; with both null, every dated record
        // qualifies. A start later than the end gives an empty list.
        const std::optional<QDate> from = dayParam(call, "p_from");
        const std::optional<QDate> to = dayParam(call, "p_to");
        const QString depotId = textParam(call, "p_depot_id");
        // Names are read once up front rather than for each record. Inactive types are included,
        // so their records still appear.
        QHash<QString, QString> typeNames;
        for (const Json &type :
             companyRows(*call.backend, QStringLiteral("compliance_types"), companyId))
            typeNames.insert(platform::json::stringAt(type, "id"),
                             platform::json::stringAt(type, "name"));
        QList<Json> entries;
        for (const Json &row :
             companyRows(*call.backend, QStringLiteral("driver_compliance_records"), companyId)) {
            const QDate expiry = QDate::fromString(
                platform::json::stringAt(row, "expiry_date").left(10), Qt::ISODate);
            const QString typeId = platform::json::stringAt(row, "compliance_type_id");
            const QString owner = platform::json::stringAt(row, "driver_id");
            if (!expiry.isValid() || !typeNames.contains(typeId))
                continue;
            if (!row.value("archived_at", Json()).is_null()
                || platform::json::stringAt(row, "status") == QLatin1String("archived"))
                continue;
            if ((from && expiry < *from) || (to && expiry > *to))
                continue;
            if (!depotId.isEmpty() && homeDepotOf(*call.backend, companyId, owner) != depotId)
                continue;
            const Json status = complianceStatusNow(*call.backend, row);
            // The expiry is written back as a plain day even if the stored value has a time, which
            // gives all entries the same form for the sort below.
            entries.append(Json{{"record_id", platform::json::stringAt(row, "id")},
                                {"driver_id", owner},
                                {"driver_name", driverName(*call.backend, owner)},
                                {"compliance_type_id", typeId},
                                {"compliance_type_name", typeNames.value(typeId)},
                                {"expiry_date", expiry.toString(Qt::ISODate)},
                                {"status", status.is_string() ? status : Json("valid")}});
        }
        // Days written as YYYY-MM-DD sort as text in date order. Records that expire on the same
        // day keep their table order.
        std::stable_sort(entries.begin(), entries.end(), [](const Json &a, const Json &b) {
            return platform::json::stringAt(a, "expiry_date")
                < platform::json::stringAt(b, "expiry_date");
        });
        Json list = Json::array();
        for (const Json &entry : entries)
            list.push_back(entry);
        return list;
    });

    backend.registerRpc(QStringLiteral("list_driver_compliance_records"), [](const RpcCall &call) {
        const QString companyId = callerCompanyId(call);
        // A driver's own records whatever driver they name.
        const QString driverId
            = isOffice(call, companyId) ? textParam(call, "p_driver_id") : call.caller.userId;
        // Each filter left empty is not applied, and those given must all match. Nothing here
        // drops archived records, unlike in the calendar and the summary.
        const QString status = textParam(call, "p_status");
        const QString typeId = textParam(call, "p_compliance_type_id");
        const QString depotId = textParam(call, "p_depot_id");
        QHash<QString, QString> typeNames;
        for (const Json &type :
             companyRows(*call.backend, QStringLiteral("compliance_types"), companyId))
            typeNames.insert(platform::json::stringAt(type, "id"),
                             platform::json::stringAt(type, "name"));
        Json records = Json::array();
        // Each row is taken as a copy, because its status is overwritten and a type name added for
        // the answer alone.
        for (Json row :
             companyRows(*call.backend, QStringLiteral("driver_compliance_records"), companyId)) {
            const QString owner = platform::json::stringAt(row, "driver_id");
            if (!driverId.isEmpty() && owner != driverId)
                continue;
            // The status has to be brought up to date before the filter compares it. A record
            // stored as valid whose expiry has passed is then found under expired and no longer
            // under valid.
            row["status"] = complianceStatusNow(*call.backend, row);
            if (!status.isEmpty() && platform::json::stringAt(row, "status") != status)
                continue;
            if (!typeId.isEmpty() && platform::json::stringAt(row, "compliance_type_id") != typeId)
                continue;
            if (!depotId.isEmpty() && homeDepotOf(*call.backend, companyId, owner) != depotId)
                continue;
            // A record whose type is unknown stays in the list with a null type name, whereas the
            // calendar leaves it out.
            const QString typeName
                = typeNames.value(platform::json::stringAt(row, "compliance_type_id"));
            row["compliance_type_name"] = typeName.isEmpty() ? Json() : Json(typeName);
            records.push_back(row);
        }
        return records;
    });
}

} // namespace localbackend::functions
