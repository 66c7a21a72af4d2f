#pragma once

#include <QString>

#include "platform/time/date_time.h"

// A photo or file of an incident, kept in object storage.
struct IncidentAttachment
{
    QString id;
    QString companyId;
    QString incidentId;
    QString storagePath;
    QString originalFilename;
    QString mimeType;
    qint64 fileSizeBytes = 0;
    QString uploadedBy;
    platform::DateTime uploadedAt;
};
