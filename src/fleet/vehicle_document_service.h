#pragma once

#include <memory>

#include "backend/storage_gateway.h"
#include "documents/document_file_picker.h"
#include "fleet/vehicle_document_repository.h"

// Vehicle documents, their types, versions and expiry calendar. Failures pass through
// unchanged.
class VehicleDocumentService
{
public:
    // Over a repository on the process's session and the backend's storage.
    VehicleDocumentService();
    // Without storage, uploads are refused and versions have no link.
    explicit VehicleDocumentService(std::unique_ptr<VehicleDocumentRepository> repository,
                                    std::unique_ptr<StorageGateway> storage = nullptr);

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
    // Stores the picked file at the workplace's, the vehicle's, the document's and a new
    // version's ids (never the picked name, which is kept as the version's label) and registers
    // it as the document's current version: a further file, or in place of the current one.
    // A refused type or size, a replace with no current file and an archived document fail
    // with their sentence before anything is sent. When the registration fails, the stored file
    // is removed once the versions show it was not registered, so nothing is left behind.
    // Without storage: "Storage gateway is required for document uploads.", nothing sent.
    QCoro::Task<VehicleDocument> uploadVersion(QString companyId, VehicleDocument document,
                                               PickedDocumentFile file, bool replace);
    // A link to the version's file valid for an hour; none without storage or when the
    // service gives none.
    QCoro::Task<std::optional<QString>> signedUrlForVersion(VehicleDocumentVersion version);

private:
    std::unique_ptr<VehicleDocumentRepository> m_repository;
    std::unique_ptr<StorageGateway> m_storage;
};
