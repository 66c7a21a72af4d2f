#pragma once

#include <memory>

#include "fleet/vehicle_document_repository.h"

// Vehicle documents, their types, versions and expiry calendar. Failures pass through
// unchanged.
class VehicleDocumentService
{
public:
    // Over a repository on the process's session.
    VehicleDocumentService();
    explicit VehicleDocumentService(std::unique_ptr<VehicleDocumentRepository> repository);

    QCoro::Task<QList<VehicleDocument>>
    listDocuments(std::optional<QString> vehicleId = std::nullopt,
                  std::optional<VehicleDocumentStatus> status = std::nullopt,
                  std::optional<VehicleDocumentVisibility> visibility = std::nullopt);
    QCoro::Task<QList<VehicleDocument>> listDriverVisibleDocuments(QString vehicleId);
    QCoro::Task<QList<VehicleDocumentHistoryEntry>> listHistory(QString documentId);
    QCoro::Task<QList<VehicleDocumentVersion>> listVersions(QString documentId);
    QCoro::Task<QList<VehicleDocumentType>> listDocumentTypes(bool includeInactive = false);
    QCoro::Task<VehicleDocumentType> upsertDocumentType(VehicleDocumentTypeDraft type);
    QCoro::Task<VehicleDocument> archiveDocument(QString documentId);
    QCoro::Task<VehicleDocument> restoreDocument(QString documentId);
    QCoro::Task<QList<VehicleDocumentCalendarEntry>>
    listExpiryCalendar(std::optional<platform::DateTime> from = std::nullopt,
                       std::optional<platform::DateTime> to = std::nullopt);
    QCoro::Task<VehicleDocumentDashboardSummary> getDashboardSummary();
    // New versions cannot be uploaded from here yet: always refused, nothing is sent.
    QCoro::Task<VehicleDocument> uploadVersion();

private:
    std::unique_ptr<VehicleDocumentRepository> m_repository;
};
