/*
 * Reads and changes defects through Supabase, with separate paths for the two. Field changes are
 * sent as named parameters through changeAndReload, which calls a server function, takes the id
 * from its answer and fetches the row again, so callers get what the server stored. Photos go
 * through attachPhoto and storeAndRegister: checks first, then upload, then registration. Table
 * reads start from ofCompany, which limits them to the workplace in m_scope, and
 * SupabaseRowMappers turns the rows into objects. Failures of a server function call surface as
 * DefectException, while those of a plain read pass through unmapped.
 */
#include "checks/supabase_defect_repository.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <exception>
#include <vector>

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "backend/supabase_client_provider.h"
#include "backend/supabase_ids.h"
#include "backend/supabase_row_mappers.h"
#include "backend/supabase_write_error_mapper.h"
#include "checks/defect_lifecycle.h"
#include "checks/defect_rows.h"
#include "checks/defect_service.h"
#include "platform/errors/errors.h"

namespace {

using SupabaseRowMappers::StrictColumns::orNull;

using platform::supabase::Order;
using platform::supabase::PostgrestQuery;

const QString kDefects = QStringLiteral("defects");
const QString kEvents = QStringLiteral("defect_events");
const QString kAttachments = QStringLiteral("defect_attachments");
const QString kPhotoType = QStringLiteral("image/jpeg");

// The common start of the table reads below. Callers add their own filters and order to it, so the
// company condition cannot be forgotten in a new read that begins here.
PostgrestQuery ofCompany(const QString &table, const QString &companyId)
{
    return SupabaseClientProvider::client().from(table).select().eq(QStringLiteral("company_id"),
                                                                    companyId);
}

// Keeps the order of the rows, which the queries set. An answer that is not an array gives an
// empty list rather than an error.
QList<Defect> defectsFromRows(const Json &rows)
{
    QList<Defect> defects;
    if (rows.is_array()) {
        for (const Json &row : rows)
            defects.append(SupabaseRowMappers::defectFromRow(row));
    }
    return defects;
}

// Turns any caught failure into a DefectException with a mapped message. Being noreturn, it lets
// storeAndRegister end on this call without a co_return.
[[noreturn]] void defectRepositoryThrowMapped(std::exception_ptr failure)
{
    throw DefectException(SupabaseWriteErrorMapper::map(failure));
}

} // namespace

SupabaseDefectRepository::SupabaseDefectRepository(CompanyScope scope,
                                                   std::unique_ptr<StorageGateway> storage)
    : m_scope(std::move(scope))
    , m_storage(std::move(storage))
{ }

// The server functions answer with an id, not a whole defect, so the row is read in a second
// request. An empty id or a row that cannot be found is an error here, although getDefectById
// itself reports a missing row as nullopt.
QCoro::Task<Defect> SupabaseDefectRepository::reloadAfterRpc(Json answer)
{
    const QString defectId = SupabaseRowMappers::idText(answer);
    if (defectId.isEmpty())
        throw DefectException(QStringLiteral("Defect operation returned no id."));
    const std::optional<Defect> defect = co_await getDefectById(defectId);
    if (!defect)
        throw DefectException(QStringLiteral("Defect could not be reloaded."));
    co_return *defect;
}

QCoro::Task<Defect> SupabaseDefectRepository::changeAndReload(QString function, Json params)
{
    Json answer;
    std::exception_ptr failure;
    try {
        // Adding the workplace sits inside the try, so a failure there is mapped in the same way
        // as a failed server call.
        Json named = RepositoryCall::inWorkplace(m_scope, std::move(params));
        answer = co_await SupabaseClientProvider::client().rpc(function, std::move(named));
    } catch (...) {
        failure = std::current_exception();
    }
    // The failure is rethrown only after the handler has ended; the mapper gets it as an
    // exception_ptr and needs no active exception.
    if (failure)
        defectRepositoryThrowMapped(failure);
    // Stands outside the try so that the messages thrown by reloadAfterRpc reach the caller
    // unchanged. By this point the server function has already answered, so an error from here
    // does not mean that the change was refused.
    const Defect defect = co_await reloadAfterRpc(std::move(answer));
    co_return defect;
}

QCoro::Task<Defect> SupabaseDefectRepository::reportDefect(Report report)
{
    const QString companyId = m_scope.requiredCompanyId();
    // A vehicle without a company id passes this test; only an id that is set and differs from the
    // workplace is refused before anything is sent.
    if (!report.vehicle.companyId.isEmpty() && report.vehicle.companyId != companyId)
        throw DefectException(QStringLiteral("Cross-company defect reporting is not allowed."));
    Json params = Json::object();
    params["p_vehicle_id"] = report.vehicle.id;
    params["p_category"] = report.category;
    params["p_description"] = report.description.trimmed();
    params["p_severity"] = DefectSeverityX::name(report.severity);
    // Optional values are sent as JSON null instead of being left out, so the server function
    // receives the same set of parameter names on each call.
    params["p_driver_notes"] = orNull(report.driverNotes);
    params["p_check_id"] = orNull(report.checkId);
    params["p_checklist_item_id"] = orNull(report.checklistItemId);
    params["p_shift_id"] = orNull(report.shiftId);
    params["p_shift_vehicle_usage_id"] = Json();
    params["p_client_operation_id"] = report.clientOperationId;
    const Defect defect
        = co_await changeAndReload(QStringLiteral("report_defect"), std::move(params));
    co_return defect;
}

// The order of the steps matters: a retry is recognised first, then the photo limit, the size and
// type, and the company are checked, and only then are any bytes uploaded. A refused photo
// therefore leaves nothing in storage.
QCoro::Task<DefectAttachment> SupabaseDefectRepository::attachPhoto(QByteArray bytes,
                                                                    std::optional<QString> checkId,
                                                                    Defect defect, QString fileName)
{
    // One read serves both the retry test and the limit. It also asks for a link for each photo,
    // so a retry can be answered with a usable signedUrl.
    const QList<DefectAttachment> existing = co_await getAttachmentsForDefect(defect.id);
    if (!fileName.isEmpty()) {
        // A retry of a photo that already reached the defect: answer the stored record instead of
        // storing it twice, so retries never count against the limit.
        const auto registered
            = std::find_if(existing.cbegin(), existing.cend(),
                           [&](const DefectAttachment &a) { return a.fileName == fileName; });
        if (registered != existing.cend())
            co_return *registered;
    }
    // With four photos stored a fifth goes through; with five, a new name is refused, while a name
    // among those five has already returned above.
    if (existing.size() >= maxPhotosPerDefect)
        throw DefectException(QStringLiteral("Maximum of 5 photos per defect."));
    if (const std::optional<QString> refusal
        = DefectLifecycle::photoUploadError(bytes.size(), kPhotoType))
        throw DefectException(*refusal);
    const QString companyId = m_scope.requiredCompanyId();
    if (defect.companyId != companyId)
        throw DefectException(QStringLiteral("Cross-company photo upload is not allowed."));
    // A generated name is new on each call, so a caller that wants its retries recognised must
    // pass the same file name every time.
    if (fileName.isEmpty())
        fileName = QStringLiteral("photo_") + SupabaseIds::newUuidV4() + QStringLiteral(".jpg");
    const DefectAttachment attachment = co_await storeAndRegister(
        std::move(bytes), std::move(checkId), std::move(defect), std::move(fileName), companyId);
    co_return attachment;
}

// Uploads first and registers second, so that a registered attachment has its object in storage.
// If registration fails, the object stays at its path, and a retry under the same name arrives at
// that path again.
QCoro::Task<DefectAttachment>
SupabaseDefectRepository::storeAndRegister(QByteArray bytes, std::optional<QString> checkId,
                                           Defect defect, QString fileName, QString companyId)
{
    // Built from the company, the defect and the file name alone, which is what brings a repeated
    // attempt to the same object.
    const QString path = DefectAttachment::supabasePathFor(defect.companyId, defect.id, fileName);
    // Must be read before the upload below, which moves the bytes away and leaves nothing
    // dependable to measure.
    const qint64 size = bytes.size();
    std::exception_ptr failure;
    try {
        // An object already at this path is what an earlier attempt uploaded before its
        // registration failed; the photo may have changed since, so this one replaces it.
        const QString url = co_await m_storage->uploadDefectPhotoAtPath(
            std::move(bytes), kPhotoType, path, ExistingObject::replace);
        if (url.isEmpty())
            throw DefectException(QStringLiteral("Photo upload failed. Try again."));
        Json params = Json::object();
        params["p_defect_id"] = defect.id;
        params["p_storage_path"] = path;
        params["p_file_name"] = fileName;
        params["p_content_type"] = kPhotoType;
        params["p_file_size"] = size;
        // The check passed by the caller wins; without one, the check recorded on the defect is
        // used, and null is sent if that is missing too.
        params["p_check_id"] = checkId ? Json(*checkId) : orNull(defect.checkId);
        params = RepositoryCall::inWorkplace(m_scope, std::move(params));
        const Json answer = co_await SupabaseClientProvider::client().rpc(
            QStringLiteral("register_defect_attachment"), std::move(params));
        const QString attachmentId = SupabaseRowMappers::idText(answer);
        if (attachmentId.isEmpty())
            throw DefectException(QStringLiteral("Attachment registration returned no id."));
        // Reads the new row back by id, within the company, so the returned record carries the
        // values the server stored rather than those sent.
        const PostgrestQuery query
            = ofCompany(kAttachments, companyId).eq(QStringLiteral("id"), attachmentId);
        const std::optional<Json> row = co_await query.maybeSingle();
        if (!row)
            throw DefectException(QStringLiteral("Attachment could not be reloaded."));
        DefectAttachment attachment = SupabaseRowMappers::defectAttachmentFromRow(*row);
        // The link comes from the upload just made, which saves the separate getReadableUrl
        // request that listing attachments needs.
        attachment.signedUrl = url;
        co_return attachment;
    } catch (const DefectException &) {
        // The messages thrown inside this try are already meant for the caller, so they skip the
        // mapper; anything else is kept and mapped after the handlers.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    defectRepositoryThrowMapped(failure);
}

QCoro::Task<Defect> SupabaseDefectRepository::acknowledge(QString defectId)
{
    Json params = Json::object();
    params["p_defect_id"] = defectId;
    const Defect defect
        = co_await changeAndReload(QStringLiteral("acknowledge_defect"), std::move(params));
    co_return defect;
}

QCoro::Task<Defect> SupabaseDefectRepository::updateStatus(QString defectId, DefectStatus status,
                                                           std::optional<QString> notes)
{
    // The answer is the reloaded row, so callers should take the status from the returned defect
    // rather than assume the one they asked for.
    Json params = Json::object();
    params["p_defect_id"] = defectId;
    params["p_status"] = DefectStatusX::name(status);
    params["p_notes"] = orNull(notes);
    const Defect defect
        = co_await changeAndReload(QStringLiteral("update_defect_status"), std::move(params));
    co_return defect;
}

QCoro::Task<Defect> SupabaseDefectRepository::updateSeverity(QString defectId,
                                                             DefectSeverity severity)
{
    Json params = Json::object();
    params["p_defect_id"] = defectId;
    params["p_severity"] = DefectSeverityX::name(severity);
    const Defect defect
        = co_await changeAndReload(QStringLiteral("update_defect_severity"), std::move(params));
    co_return defect;
}

QCoro::Task<Defect> SupabaseDefectRepository::assign(QString defectId, QString assignedTo)
{
    Json params = Json::object();
    params["p_defect_id"] = defectId;
    params["p_assigned_to"] = assignedTo;
    const Defect defect
        = co_await changeAndReload(QStringLiteral("assign_defect"), std::move(params));
    co_return defect;
}

QCoro::Task<Defect> SupabaseDefectRepository::addOfficeNote(QString defectId, QString note)
{
    Json params = Json::object();
    params["p_defect_id"] = defectId;
    params["p_note"] = note;
    const Defect defect
        = co_await changeAndReload(QStringLiteral("add_defect_note"), std::move(params));
    co_return defect;
}

QCoro::Task<Defect>
SupabaseDefectRepository::updateVehicleStatusOnDefect(QString defectId,
                                                      VehicleOperationalStatus status)
{
    Json params = Json::object();
    params["p_defect_id"] = defectId;
    params["p_vehicle_status"] = VehicleOperationalStatusX::name(status);
    const Defect defect = co_await changeAndReload(
        QStringLiteral("update_vehicle_status_on_defect"), std::move(params));
    co_return defect;
}

QCoro::Task<std::optional<Defect>> SupabaseDefectRepository::getDefectById(QString defectId)
{
    // An empty id is answered without a request. A defect of another company gives nullopt too,
    // because the company filter leaves no row to find.
    if (defectId.isEmpty())
        co_return std::nullopt;
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query = ofCompany(kDefects, companyId).eq(QStringLiteral("id"), defectId);
    const std::optional<Json> row = co_await query.maybeSingle();
    if (!row)
        co_return std::nullopt;
    co_return SupabaseRowMappers::defectFromRow(*row);
}

QCoro::Task<QList<Defect>> SupabaseDefectRepository::getDefects(std::optional<QString> driverId,
                                                                std::optional<QString> vehicleId)
{
    const QString companyId = m_scope.requiredCompanyId();
    PostgrestQuery query = ofCompany(kDefects, companyId);
    // An absent filter and an empty one mean the same: no restriction. When both ids are given, a
    // defect has to match both.
    if (vehicleId && !vehicleId->isEmpty())
        query = query.eq(QStringLiteral("vehicle_id"), *vehicleId);
    if (driverId && !driverId->isEmpty())
        query = query.eq(QStringLiteral("reported_by_driver_id"), *driverId);
    query = query.order(QStringLiteral("reported_at"), Order::Descending);
    const Json rows = co_await query.execute();
    co_return defectsFromRows(rows);
}

namespace supabase_defect_repository_detail {

// Every status the service counts as open, so the dashboard, the register, the live board and
// the defect report agree on which defects are open (reviewed and assigned ones included).
Json openDefectStatusNames()
{
    Json names = Json::array();
    // Walks the enum by number, which relies on open being the first status, closed the last, and
    // the values between them having no gaps. A status added outside that span would not be tested
    // by DefectService::isOpen and so would be missing from the open lists.
    for (int value = static_cast<int>(DefectStatus::open);
         value <= static_cast<int>(DefectStatus::closed); ++value) {
        const auto status = static_cast<DefectStatus>(value);
        if (DefectService::isOpen(status))
            names.push_back(DefectStatusX::name(status));
    }
    return names;
}

} // namespace supabase_defect_repository_detail

QCoro::Task<QList<Defect>> SupabaseDefectRepository::getOpenDefects()
{
    using supabase_defect_repository_detail::openDefectStatusNames;
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query = ofCompany(kDefects, companyId)
                                     .in(QStringLiteral("status"), openDefectStatusNames())
                                     .order(QStringLiteral("reported_at"), Order::Descending);
    const Json rows = co_await query.execute();
    co_return defectsFromRows(rows);
}

// The period includes its start and excludes its end, so adjoining periods do not count one moment
// twice. From 1 March 00:00 to 1 April 00:00, a defect closed on 31 March at 23:59 belongs to it
// and one closed on 1 April at 00:00 does not. Open defects are returned whatever their dates.
QCoro::Task<QList<Defect>>
SupabaseDefectRepository::getDefectsForReportPeriod(platform::DateTime start,
                                                    platform::DateTime end)
{
    using platform::supabase::Filter;
    using supabase_defect_repository_detail::openDefectStatusNames;
    const QString startText = SupabaseRowMappers::instantText(start);
    const QString endText = SupabaseRowMappers::instantText(end);
    const QString companyId = m_scope.requiredCompanyId();
    // Both bounds apply to the same column, so a date that is not set cannot match: a defect never
    // resolved is not picked up through resolved_at.
    const auto inPeriod = [&](const QString &column) {
        return Filter::allOf({Filter::gte(column, startText), Filter::lt(column, endText)});
    };
    // The open defects and those reported, resolved or closed in the period, in one read: each
    // defect once, whichever of them it is.
    const PostgrestQuery query
        = ofCompany(kDefects, companyId)
              .or_({Filter::in(QStringLiteral("status"), openDefectStatusNames()),
                    inPeriod(QStringLiteral("reported_at")),
                    inPeriod(QStringLiteral("resolved_at")), inPeriod(QStringLiteral("closed_at"))})
              .order(QStringLiteral("reported_at"), Order::Descending);
    const Json rows = co_await query.execute();
    QList<Defect> merged = defectsFromRows(rows);
    // Newest report first; among defects reported at the same moment the open ones lead, as
    // they did when they were read before the rest.
    std::stable_partition(merged.begin(), merged.end(), [](const Defect &defect) {
        return DefectService::isOpen(defect.status);
    });
    // The sort has to be stable to keep the partition's work. Given closed A at 09:00, open B at
    // 09:00 and closed C at 10:00, the partition gives B, A, C and the sort then gives C, B, A.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Defect &a, const Defect &b) { return b.reportedAt < a.reportedAt; });
    co_return merged;
}

QCoro::Task<QList<DefectEvent>> SupabaseDefectRepository::getEventsForDefect(QString defectId)
{
    const QString companyId = m_scope.requiredCompanyId();
    // Oldest first, so the events read as a history, unlike the defect lists, which start with the
    // newest.
    const PostgrestQuery query = ofCompany(kEvents, companyId)
                                     .eq(QStringLiteral("defect_id"), defectId)
                                     .order(QStringLiteral("occurred_at"), Order::Ascending);
    const Json rows = co_await query.execute();
    QList<DefectEvent> events;
    if (rows.is_array()) {
        for (const Json &row : rows)
            events.append(SupabaseRowMappers::defectEventFromRow(row));
    }
    co_return events;
}

QCoro::Task<QList<DefectAttachment>>
SupabaseDefectRepository::getAttachmentsForDefect(QString defectId)
{
    const QString companyId = m_scope.requiredCompanyId();
    const PostgrestQuery query = ofCompany(kAttachments, companyId)
                                     .eq(QStringLiteral("defect_id"), defectId)
                                     .order(QStringLiteral("uploaded_at"), Order::Ascending);
    const Json rows = co_await query.execute();
    QList<DefectAttachment> attachments;
    if (!rows.is_array())
        co_return attachments;
    for (const Json &row : rows) {
        // Links are fetched one after another, so the time taken grows with the number of photos.
        // The try covers only the link, so a row that cannot be mapped still fails the whole read.
        DefectAttachment attachment = SupabaseRowMappers::defectAttachmentFromRow(row);
        // A photo without a link is still listed; the link is only a convenience.
        try {
            const QString url = co_await m_storage->getReadableUrl(attachment.storagePath);
            if (!url.isEmpty())
                attachment.signedUrl = url;
        } catch (...) { }
        attachments.append(std::move(attachment));
    }
    co_return attachments;
}
