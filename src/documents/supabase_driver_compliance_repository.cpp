/*
 * Reads and changes driver compliance records, their evidence and the compliance types through
 * named server functions. Each request builds its parameters as a Json object, adds the scope with
 * RepositoryCall::inWorkplace, and goes through listCall, objectCall or writeCall together with
 * the mapper for the answer. listRecords and listMyRecords share the helper records, which does no
 * role check itself. Where a method has a guard, it runs before any request is made. Beyond
 * m_scope the methods share no state.
 */
#include "documents/supabase_driver_compliance_repository.h"

#include "backend/repository_call.h"
#include "documents/driver_compliance_rows.h"

namespace {

using RepositoryCall::listCall;
using RepositoryCall::objectCall;
using RepositoryCall::writeCall;
using SupabaseRowMappers::StrictColumns::dateOrNull;
using SupabaseRowMappers::StrictColumns::orNull;

// Takes the scope by value, so the coroutine frame holds its own copy and does not refer back to
// the repository while suspended. A caller that needs a role check must make it before calling.
QCoro::Task<QList<DriverComplianceRecord>> records(CompanyScope scope,
                                                   std::optional<QString> driverId,
                                                   std::optional<ComplianceRecordStatus> status)
{
    // Both branches of the status conditional are wrapped in Json to give it one type; without a
    // status, the default-built Json goes out as null.
    Json params{{"p_driver_id", orNull(driverId)},
                {"p_status", status ? Json(complianceRecordStatusWireValue(*status)) : Json()},
                {"p_compliance_type_id", nullptr},
                {"p_depot_id", nullptr}};
    const QList<DriverComplianceRecord> result
        = co_await listCall(QStringLiteral("list_driver_compliance_records"),
                            RepositoryCall::inWorkplace(scope, std::move(params)),
                            &SupabaseRowMappers::driverComplianceRecordFromRow);
    // The const local is copied, not moved, into the task; for a QList that only shares the data
    // and raises a reference count.
    co_return result;
}

} // namespace

// Guards run before the first suspension; parameters are built before the await, since an
// initializer list must not live across one.

SupabaseDriverComplianceRepository::SupabaseDriverComplianceRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<DriverComplianceRecord>>
SupabaseDriverComplianceRepository::listRecords(std::optional<QString> driverId,
                                                std::optional<ComplianceRecordStatus> status)
{
    const QList<DriverComplianceRecord> result
        = co_await records(m_scope, std::move(driverId), std::move(status));
    co_return result;
}

QCoro::Task<QList<DriverComplianceRecord>> SupabaseDriverComplianceRepository::listMyRecords()
{
    // The filter id comes from the checked profile, not from an argument, so this method cannot be
    // asked for another driver's records. No status is passed on, so p_status is null.
    const AppUser driver = m_scope.requireDriverProfile();
    const QList<DriverComplianceRecord> result = co_await records(m_scope, driver.id, std::nullopt);
    co_return result;
}

QCoro::Task<QList<ComplianceCalendarEntry>>
SupabaseDriverComplianceRepository::listExpiryCalendar(std::optional<platform::DateTime> from,
                                                       std::optional<platform::DateTime> to)
{
    m_scope.requireOfficeProfile();
    // Either end of the range may be left open, and the two are not compared with each other here.
    // A depot filter is not offered, so that key is null.
    Json params{{"p_from", dateOrNull(from)}, {"p_to", dateOrNull(to)}, {"p_depot_id", nullptr}};
    const QList<ComplianceCalendarEntry> entries
        = co_await listCall(QStringLiteral("list_compliance_expiry_calendar"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::complianceCalendarEntryFromRow);
    co_return entries;
}

QCoro::Task<ComplianceDashboardSummary> SupabaseDriverComplianceRepository::getDashboardSummary()
{
    m_scope.requireOfficeProfile();
    Json params{{"p_driver_id", nullptr}, {"p_depot_id", nullptr}};
    const ComplianceDashboardSummary summary
        = co_await objectCall(QStringLiteral("get_driver_compliance_dashboard_summary"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)),
                              &SupabaseRowMappers::complianceDashboardSummaryFromJson);
    co_return summary;
}

QCoro::Task<QList<DriverComplianceHistoryEntry>>
SupabaseDriverComplianceRepository::listHistory(QString recordId)
{
    // The doubled braces are needed: the inner pair holds a key with its value, the outer one is
    // the object around it.
    Json params{{"p_record_id", recordId}};
    const QList<DriverComplianceHistoryEntry> entries
        = co_await listCall(QStringLiteral("list_driver_compliance_history"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::driverComplianceHistoryFromRow);
    co_return entries;
}

QCoro::Task<QList<ComplianceEvidence>>
SupabaseDriverComplianceRepository::listEvidence(QString recordId)
{
    Json params{{"p_record_id", recordId}};
    const QList<ComplianceEvidence> evidence
        = co_await listCall(QStringLiteral("list_compliance_evidence"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::complianceEvidenceFromRow);
    co_return evidence;
}

QCoro::Task<ComplianceEvidence>
SupabaseDriverComplianceRepository::registerEvidence(ComplianceEvidenceRegistration registration)
{
    // Sends only facts about the file, not its content. The evidence id and storage path come from
    // the caller, so both have to be settled before this call.
    Json params{{"p_record_id", registration.recordId},
                {"p_evidence_id", registration.evidenceId},
                {"p_storage_path", registration.storagePath},
                {"p_original_filename", registration.originalFilename},
                {"p_mime_type", registration.mimeType},
                {"p_file_size_bytes", registration.fileSizeBytes}};
    const ComplianceEvidence evidence
        = co_await writeCall(QStringLiteral("register_compliance_evidence"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::complianceEvidenceFromRow);
    co_return evidence;
}

QCoro::Task<QList<ComplianceType>>
SupabaseDriverComplianceRepository::listComplianceTypes(bool includeInactive)
{
    // The flag goes out either way, so false is sent as false rather than left out.
    Json params{{"p_include_inactive", includeInactive}};
    const QList<ComplianceType> types
        = co_await listCall(QStringLiteral("list_compliance_types"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::complianceTypeFromRow);
    co_return types;
}

// Only type, driver and reference number can be set here; id, dates, notes and reminder days go
// out as null, so this method names no existing record by id. The type id comes before the driver
// id and both are QString, so swapping them still compiles.
QCoro::Task<DriverComplianceRecord>
SupabaseDriverComplianceRepository::upsertRecord(QString complianceTypeId, QString driverId,
                                                 QString referenceNumber)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_id", nullptr},
                {"p_driver_id", driverId},
                {"p_compliance_type_id", complianceTypeId},
                {"p_reference_number", referenceNumber},
                {"p_issue_date", nullptr},
                {"p_expiry_date", nullptr},
                {"p_office_notes", nullptr},
                {"p_reminder_days", nullptr}};
    const DriverComplianceRecord record
        = co_await writeCall(QStringLiteral("upsert_driver_compliance_record"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::driverComplianceRecordFromRow);
    co_return record;
}

QCoro::Task<DriverComplianceRecord>
SupabaseDriverComplianceRepository::verifyRecord(ComplianceVerificationAction action,
                                                 QString recordId)
{
    m_scope.requireOfficeProfile();
    // The enum is turned into its wire text here. The method takes no notes, so p_notes is null
    // whatever the action.
    Json params{{"p_record_id", recordId},
                {"p_action", complianceVerificationActionWireValue(action)},
                {"p_notes", nullptr}};
    const DriverComplianceRecord record
        = co_await writeCall(QStringLiteral("verify_driver_compliance_record"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::driverComplianceRecordFromRow);
    co_return record;
}

QCoro::Task<DriverComplianceRecord>
SupabaseDriverComplianceRepository::archiveRecord(QString recordId)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_record_id", recordId}};
    // The server's answer is mapped to a record, so a caller can replace its old copy without a
    // second read.
    const DriverComplianceRecord record
        = co_await writeCall(QStringLiteral("archive_driver_compliance_record"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::driverComplianceRecordFromRow);
    co_return record;
}

// Keys, not positions, tie the arguments to the server: active true, displayOrder 3 and
// reminderDays 30 become p_active true, p_display_order 3 and p_reminder_days 30, though the list
// below has them in another order. The two ints are next to each other, so a swap still compiles.
// Every field is sent each time, so an edit of one must carry the current values of the others.
QCoro::Task<ComplianceType> SupabaseDriverComplianceRepository::upsertComplianceType(
    std::optional<QString> id, QString name, std::optional<QString> description,
    bool requiresExpiry, bool requiresEvidence, bool active, int displayOrder, int reminderDays)
{
    m_scope.requireOfficeProfile();
    Json params{{"p_id", orNull(id)},
                {"p_name", name},
                {"p_description", orNull(description)},
                {"p_requires_expiry", requiresExpiry},
                {"p_requires_evidence", requiresEvidence},
                {"p_reminder_days", reminderDays},
                {"p_active", active},
                {"p_display_order", displayOrder}};
    const ComplianceType type
        = co_await writeCall(QStringLiteral("upsert_compliance_type"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::complianceTypeFromRow);
    co_return type;
}
