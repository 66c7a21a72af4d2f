/*
 * Calls the vehicle document server functions and maps their JSON answers to records. Each method
 * follows one path: check the profile where one is demanded, build the named parameters, let
 * inWorkplace add to them from the scope, then await listCall, objectCall or writeCall with the
 * row mapper for the answer. The scope is read before the await, and afterwards only local values
 * are used. No result is cached, so each call goes to the server again.
 */
#include "fleet/supabase_vehicle_document_repository.h"

#include "backend/repository_call.h"
#include "fleet/vehicle_document_rows.h"

namespace {

using RepositoryCall::listCall;
using RepositoryCall::objectCall;
using RepositoryCall::writeCall;
using SupabaseRowMappers::StrictColumns::orNull;

// 90 days, 7,776,000 seconds: how far ahead the expiry calendar looks when the caller gives no
// end.
constexpr qint64 kCalendarSpanSeconds = 90LL * 24 * 60 * 60;

// The date part of the value's ISO-8601 text, in the value's own zone.
QString datePart(const platform::DateTime &value)
{
    // Cuts at the first T, so 2025-03-09T23:30:00 becomes 2025-03-09. The time is dropped, not
    // rounded, and no zone conversion takes place.
    return value.toIso8601String().section(QLatin1Char('T'), 0, 0);
}

// Shared by archive and restore, which differ only in the function name. The scope is taken by
// value so the coroutine has its own copy. The caller checks the profile first, because nothing
// here does.
QCoro::Task<VehicleDocument> documentWrite(CompanyScope scope, QString function, QString documentId)
{
    Json params = RepositoryCall::inWorkplace(scope, Json{{"p_document_id", documentId}});
    const VehicleDocument document = co_await writeCall(
        std::move(function), std::move(params), &SupabaseRowMappers::vehicleDocumentFromRow);
    co_return document;
}

} // namespace

// Parameters are built before the await: an initializer list must not live across a suspension.

SupabaseVehicleDocumentRepository::SupabaseVehicleDocumentRepository(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<VehicleDocument>>
SupabaseVehicleDocumentRepository::listDocuments(VehicleDocumentFilter filter)
{
    // Every parameter is sent by name, with an explicit null where the filter has no value. A
    // filter with only the status expiringSoon set gives p_status "expiring_soon" and null for the
    // vehicle and the visibility. Document type and expiry bounds are not taken from the filter
    // here and are always null.
    Json params{{"p_vehicle_id", orNull(filter.vehicleId)},
                {"p_status",
                 filter.status ? Json(VehicleDocumentStatusX::wireValue(*filter.status)) : Json()},
                {"p_document_type_id", nullptr},
                {"p_visibility",
                 filter.visibility ? Json(VehicleDocumentVisibilityX::wireValue(*filter.visibility))
                                   : Json()},
                {"p_expiry_from", nullptr},
                {"p_expiry_to", nullptr}};
    const QList<VehicleDocument> documents
        = co_await listCall(QStringLiteral("list_vehicle_documents"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleDocumentFromRow);
    co_return documents;
}

QCoro::Task<QList<VehicleDocument>>
SupabaseVehicleDocumentRepository::listDriverVisibleDocuments(QString vehicleId)
{
    // The one list here that demands a driver profile. The check has no result to test, so a
    // refusal can stop the call only by throwing, and it stands ahead of the request for that
    // reason.
    m_scope.requireDriverProfile();
    Json params{{"p_vehicle_id", vehicleId}};
    const QList<VehicleDocument> documents
        = co_await listCall(QStringLiteral("list_driver_visible_vehicle_documents"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleDocumentFromRow);
    co_return documents;
}

QCoro::Task<QList<VehicleDocumentVersion>>
SupabaseVehicleDocumentRepository::listVersions(QString documentId)
{
    Json params{{"p_document_id", documentId}};
    const QList<VehicleDocumentVersion> versions
        = co_await listCall(QStringLiteral("list_vehicle_document_versions"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleDocumentVersionFromRow);
    co_return versions;
}

QCoro::Task<QList<VehicleDocumentHistoryEntry>>
SupabaseVehicleDocumentRepository::listHistory(QString documentId)
{
    // The inner braces form one name and value pair, so this is an object with a single member;
    // inWorkplace completes it below.
    Json params{{"p_document_id", documentId}};
    const QList<VehicleDocumentHistoryEntry> history
        = co_await listCall(QStringLiteral("list_vehicle_document_history"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleDocumentHistoryFromRow);
    co_return history;
}

QCoro::Task<VehicleDocument> SupabaseVehicleDocumentRepository::archiveDocument(QString documentId)
{
    // Must stay ahead of documentWrite, which sends the request without looking at the profile.
    m_scope.requireOfficeProfile();
    const VehicleDocument document
        = co_await documentWrite(m_scope, QStringLiteral("archive_vehicle_document"), documentId);
    co_return document;
}

QCoro::Task<VehicleDocument> SupabaseVehicleDocumentRepository::restoreDocument(QString documentId)
{
    m_scope.requireOfficeProfile();
    const VehicleDocument document
        = co_await documentWrite(m_scope, QStringLiteral("restore_vehicle_document"), documentId);
    co_return document;
}

QCoro::Task<VehicleDocument>
SupabaseVehicleDocumentRepository::registerVersion(VehicleDocumentVersionRegistration registration)
{
    m_scope.requireOfficeProfile();
    // Only the storage path and facts about the file are sent, not its content, so the bytes have
    // to reach storage by another route. The answer is the whole document, not the version just
    // registered.
    Json params{{"p_document_id", registration.documentId},
                {"p_version_id", registration.versionId},
                {"p_storage_path", registration.storagePath},
                {"p_original_filename", registration.originalFilename},
                {"p_mime_type", registration.mimeType},
                {"p_file_size_bytes", registration.fileSizeBytes},
                {"p_replace", registration.replace}};
    const VehicleDocument document
        = co_await writeCall(QStringLiteral("register_vehicle_document_version"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::vehicleDocumentFromRow);
    co_return document;
}

QCoro::Task<QList<VehicleDocumentType>>
SupabaseVehicleDocumentRepository::listDocumentTypes(bool includeInactive)
{
    Json params{{"p_include_inactive", includeInactive}};
    const QList<VehicleDocumentType> types
        = co_await listCall(QStringLiteral("list_vehicle_document_types"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleDocumentTypeFromRow);
    co_return types;
}

QCoro::Task<VehicleDocumentType>
SupabaseVehicleDocumentRepository::upsertDocumentType(VehicleDocumentTypeDraft type)
{
    m_scope.requireOfficeProfile();
    // Id and description go as null when absent. The other fields are sent on every save, so the
    // server cannot tell an edited field from an untouched one: fill the draft with the type's
    // present values before changing any.
    Json params{{"p_id", orNull(type.id)},
                {"p_name", type.name},
                {"p_description", orNull(type.description)},
                {"p_requires_expiry", type.requiresExpiry},
                {"p_reminder_days", type.reminderDays},
                {"p_active", type.active},
                {"p_display_order", type.displayOrder}};
    const VehicleDocumentType saved
        = co_await writeCall(QStringLiteral("upsert_vehicle_document_type"),
                             RepositoryCall::inWorkplace(m_scope, std::move(params)),
                             &SupabaseRowMappers::vehicleDocumentTypeFromRow);
    co_return saved;
}

QCoro::Task<QList<VehicleDocumentCalendarEntry>>
SupabaseVehicleDocumentRepository::listExpiryCalendar(std::optional<platform::DateTime> from,
                                                      std::optional<platform::DateTime> to)
{
    // Read once, so that both defaults below count from the same instant even if midnight passes
    // in between.
    const platform::DateTime now = platform::DateTime::nowUtc();
    // Each bound falls back on its own, and the default end counts from now, not from the given
    // start. With neither given, a call on 2025-01-01 UTC asks for 2025-01-01 to 2025-04-01.
    // Default dates are UTC days, while a given value keeps the day of its own zone.
    Json params{{"p_from", datePart(from.value_or(now))},
                {"p_to", datePart(to.value_or(now.addSeconds(kCalendarSpanSeconds)))},
                {"p_vehicle_id", nullptr}};
    const QList<VehicleDocumentCalendarEntry> entries
        = co_await listCall(QStringLiteral("list_vehicle_document_expiry_calendar"),
                            RepositoryCall::inWorkplace(m_scope, std::move(params)),
                            &SupabaseRowMappers::vehicleDocumentCalendarFromRow);
    co_return entries;
}

QCoro::Task<VehicleDocumentDashboardSummary>
SupabaseVehicleDocumentRepository::getDashboardSummary()
{
    Json params{{"p_vehicle_id", nullptr}};
    // The answer is one object of counts, hence objectCall with a mapper for the whole object
    // instead of one per row.
    const VehicleDocumentDashboardSummary summary
        = co_await objectCall(QStringLiteral("get_vehicle_document_dashboard_summary"),
                              RepositoryCall::inWorkplace(m_scope, std::move(params)),
                              &SupabaseRowMappers::vehicleDocumentDashboardFromRow);
    co_return summary;
}
