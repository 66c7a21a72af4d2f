#include "fleet/vehicle_document_service.h"

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"

VehicleDocumentService::VehicleDocumentService()
    : VehicleDocumentService(RepositoryFactory::vehicleDocuments())
{ }

VehicleDocumentService::VehicleDocumentService(
    std::unique_ptr<VehicleDocumentRepository> repository)
    : m_repository(std::move(repository))
{ }

QCoro::Task<QList<VehicleDocument>>
VehicleDocumentService::listDocuments(std::optional<QString> vehicleId,
                                      std::optional<VehicleDocumentStatus> status,
                                      std::optional<VehicleDocumentVisibility> visibility)
{
    VehicleDocumentFilter filter;
    filter.vehicleId = std::move(vehicleId);
    filter.status = status;
    filter.visibility = visibility;
    const QList<VehicleDocument> documents = co_await m_repository->listDocuments(filter);
    co_return documents;
}

QCoro::Task<QList<VehicleDocument>>
VehicleDocumentService::listDriverVisibleDocuments(QString vehicleId)
{
    const QList<VehicleDocument> documents
        = co_await m_repository->listDriverVisibleDocuments(vehicleId);
    co_return documents;
}

QCoro::Task<QList<VehicleDocumentHistoryEntry>>
VehicleDocumentService::listHistory(QString documentId)
{
    const QList<VehicleDocumentHistoryEntry> history
        = co_await m_repository->listHistory(documentId);
    co_return history;
}

QCoro::Task<QList<VehicleDocumentVersion>> VehicleDocumentService::listVersions(QString documentId)
{
    const QList<VehicleDocumentVersion> versions = co_await m_repository->listVersions(documentId);
    co_return versions;
}

QCoro::Task<QList<VehicleDocumentType>>
VehicleDocumentService::listDocumentTypes(bool includeInactive)
{
    const QList<VehicleDocumentType> types
        = co_await m_repository->listDocumentTypes(includeInactive);
    co_return types;
}

QCoro::Task<VehicleDocumentType>
VehicleDocumentService::upsertDocumentType(VehicleDocumentTypeDraft type)
{
    const VehicleDocumentType saved = co_await m_repository->upsertDocumentType(std::move(type));
    co_return saved;
}

QCoro::Task<VehicleDocument> VehicleDocumentService::archiveDocument(QString documentId)
{
    const VehicleDocument document = co_await m_repository->archiveDocument(documentId);
    co_return document;
}

QCoro::Task<VehicleDocument> VehicleDocumentService::restoreDocument(QString documentId)
{
    const VehicleDocument document = co_await m_repository->restoreDocument(documentId);
    co_return document;
}

QCoro::Task<QList<VehicleDocumentCalendarEntry>>
VehicleDocumentService::listExpiryCalendar(std::optional<platform::DateTime> from,
                                           std::optional<platform::DateTime> to)
{
    const QList<VehicleDocumentCalendarEntry> entries
        = co_await m_repository->listExpiryCalendar(from, to);
    co_return entries;
}

QCoro::Task<VehicleDocumentDashboardSummary> VehicleDocumentService::getDashboardSummary()
{
    const VehicleDocumentDashboardSummary summary = co_await m_repository->getDashboardSummary();
    co_return summary;
}

QCoro::Task<VehicleDocument> VehicleDocumentService::uploadVersion()
{
    throw platform::StateError(QStringLiteral("Storage gateway is required for document uploads."));
    co_return VehicleDocument();
}
