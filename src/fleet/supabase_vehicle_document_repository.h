/*
 * Awaitable access to a vehicle's documents, their versions, history and types, and the expiry
 * overviews. Changes return the record as the server answered it, so callers should replace the
 * one they hold with the result.
 */
#pragma once

#include "backend/company_scope.h"
#include "fleet/vehicle_document_repository.h"

// The vehicle document server functions; none takes a company id.
class SupabaseVehicleDocumentRepository final : public VehicleDocumentRepository
{
public:
    explicit SupabaseVehicleDocumentRepository(CompanyScope scope);

    QCoro::Task<QList<VehicleDocument>> listDocuments(VehicleDocumentFilter filter) override;
    QCoro::Task<QList<VehicleDocument>> listDriverVisibleDocuments(QString vehicleId) override;
    QCoro::Task<QList<VehicleDocumentVersion>> listVersions(QString documentId) override;
    QCoro::Task<QList<VehicleDocumentHistoryEntry>> listHistory(QString documentId) override;
    QCoro::Task<VehicleDocument> archiveDocument(QString documentId) override;
    QCoro::Task<VehicleDocument> restoreDocument(QString documentId) override;
    QCoro::Task<VehicleDocument>
    registerVersion(VehicleDocumentVersionRegistration registration) override;
    QCoro::Task<QList<VehicleDocumentType>> listDocumentTypes(bool includeInactive) override;
    QCoro::Task<VehicleDocumentType> upsertDocumentType(VehicleDocumentTypeDraft type) override;
    // A missing start means today and a missing end means 90 days from now, so an empty optional
    // does not leave the range open.
    QCoro::Task<QList<VehicleDocumentCalendarEntry>>
    listExpiryCalendar(std::optional<platform::DateTime> from,
                       std::optional<platform::DateTime> to) override;
    QCoro::Task<VehicleDocumentDashboardSummary> getDashboardSummary() override;

private:
    // Used at the start of each call, before the request is awaited.
    CompanyScope m_scope;
};
