#pragma once

#include "backend/storage_gateway.h"

// The storage gateway over the process's backend client. Stateless: the client is obtained
// per call, so an unconfigured backend fails each operation before any traffic. Storage
// failures reach the caller as the storage service raised them; nothing is retried.
class SupabaseStorageGateway final : public StorageGateway
{
public:
    static constexpr int signedUrlSeconds = 3600;

    QCoro::Task<QString>
    uploadDefectPhotoAtPath(QByteArray bytes, QString contentType, QString path,
                            ExistingObject existing = ExistingObject::replace) override;
    QCoro::Task<QString> getReadableUrl(QString path) override;

    QCoro::Task<QString> uploadDriverAvailabilityEvidenceAtPath(QByteArray bytes,
                                                                QString contentType,
                                                                QString path) override;
    QCoro::Task<QString> getDriverAvailabilityEvidenceReadableUrl(QString path) override;

    QCoro::Task<std::optional<QString>>
    uploadCompanyDocumentAtPath(QByteArray bytes, QString contentType, QString path) override;
    QCoro::Task<std::optional<QString>> getCompanyDocumentReadableUrl(QString path) override;

    QCoro::Task<> uploadVehicleDocumentAtPath(QByteArray bytes, QString contentType,
                                              QString path) override;
    QCoro::Task<std::optional<QString>> getVehicleDocumentReadableUrl(QString path) override;
    QCoro::Task<> removeVehicleDocumentAtPath(QString path) override;

    QCoro::Task<> uploadComplianceEvidenceAtPath(QByteArray bytes, QString contentType,
                                                 QString path) override;
    QCoro::Task<std::optional<QString>> getComplianceEvidenceReadableUrl(QString path) override;
    QCoro::Task<> removeComplianceEvidenceAtPath(QString path) override;
};
