/*
 * Holds the record of one stored file, filled by vehicleDocumentVersionFromRow and looked up by id
 * after a failed upload registration.
 */
#pragma once

#include <QString>

#include "platform/time/date_time.h"

// One uploaded file of a vehicle document.
struct VehicleDocumentVersion
{
    QString id;
    QString companyId;
    QString documentId;
    int versionNumber = 1;
    QString storagePath;
    QString originalFilename;
    QString mimeType;
    qint64 fileSizeBytes = 0;
    bool isCurrent = false;
    QString uploadedBy;
    platform::DateTime uploadedAt;
};
