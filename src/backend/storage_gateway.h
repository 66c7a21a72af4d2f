#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// What an upload does when an object is already at its path.
enum class ExistingObject { replace, refuse };

// Puts files into the backend's object storage and hands out time-limited links to read them.
// Paths are relative to the bucket; answers are signed URLs valid for one hour.
class StorageGateway
{
public:
    virtual ~StorageGateway() = default;

    // Bucket "defect-evidence"; an object already at the path is replaced unless refused, and a
    // refusal fails with the storage service's error (status 409).
    virtual QCoro::Task<QString>
    uploadDefectPhotoAtPath(QByteArray bytes, QString contentType, QString path,
                            ExistingObject existing = ExistingObject::replace)
        = 0;
    virtual QCoro::Task<QString> getReadableUrl(QString path) = 0;

    // Bucket "driver-availability-evidence"; an object already at the path is replaced.
    virtual QCoro::Task<QString>
    uploadDriverAvailabilityEvidenceAtPath(QByteArray bytes, QString contentType, QString path) = 0;
    virtual QCoro::Task<QString> getDriverAvailabilityEvidenceReadableUrl(QString path) = 0;

    // Bucket "company-documents"; an object already at the path makes the upload fail.
    virtual QCoro::Task<std::optional<QString>>
    uploadCompanyDocumentAtPath(QByteArray bytes, QString contentType, QString path) = 0;
    virtual QCoro::Task<std::optional<QString>> getCompanyDocumentReadableUrl(QString path) = 0;

    // Bucket "vehicle-documents": the files of vehicle document versions. An object already at
    // the path makes the upload fail, so a stored version is never overwritten.
    virtual QCoro::Task<> uploadVehicleDocumentAtPath(QByteArray bytes, QString contentType,
                                                      QString path)
        = 0;
    virtual QCoro::Task<std::optional<QString>> getVehicleDocumentReadableUrl(QString path) = 0;
    virtual QCoro::Task<> removeVehicleDocumentAtPath(QString path) = 0;

    // Bucket "driver-compliance-evidence": drivers' evidence files, refused like vehicle
    // documents when an object is already at the path.
    virtual QCoro::Task<> uploadComplianceEvidenceAtPath(QByteArray bytes, QString contentType,
                                                         QString path)
        = 0;
    virtual QCoro::Task<std::optional<QString>> getComplianceEvidenceReadableUrl(QString path) = 0;
    virtual QCoro::Task<> removeComplianceEvidenceAtPath(QString path) = 0;
};
