#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/vehicle_document.h"
#include "fleet/vehicle_document_calendar_entry.h"
#include "fleet/vehicle_document_dashboard_summary.h"
#include "fleet/vehicle_document_history_entry.h"
#include "fleet/vehicle_document_type.h"
#include "fleet/vehicle_document_version.h"

// A new (no id) or edited vehicle document type as the type editor gives it.
struct VehicleDocumentTypeDraft
{
    std::optional<QString> id;
    QString name;
    std::optional<QString> description;
    bool requiresExpiry = true;
    int reminderDays = 30;
    bool active = true;
    int displayOrder = 0;
};

// A file already stored for a document, to be registered as its new current version.
struct VehicleDocumentVersionRegistration
{
    QString documentId;
    // Chosen by the app: the last segment of the storage path.
    QString versionId;
    QString storagePath;
    QString originalFilename;
    QString mimeType;
    qint64 fileSizeBytes = 0;
    // In place of the current file rather than a further one.
    bool replace = false;
};

// The office's vehicle document filters; absent ones do not narrow the list.
struct VehicleDocumentFilter
{
    std::optional<QString> vehicleId;
    std::optional<VehicleDocumentStatus> status;
    std::optional<VehicleDocumentVisibility> visibility;
};

// MOT, insurance and the other documents of vehicles, all through server functions that scope
// the data to the active workplace each call names. Role checks fail before anything is sent. The
// writes fail with a StateError carrying the sentence to show; reads pass failures on as
// raised (a TypeError for an answer of the wrong shape).
class VehicleDocumentRepository
{
public:
    virtual ~VehicleDocumentRepository() = default;

    virtual QCoro::Task<QList<VehicleDocument>> listDocuments(VehicleDocumentFilter filter) = 0;
    // Drivers only.
    virtual QCoro::Task<QList<VehicleDocument>> listDriverVisibleDocuments(QString vehicleId) = 0;
    virtual QCoro::Task<QList<VehicleDocumentVersion>> listVersions(QString documentId) = 0;
    virtual QCoro::Task<QList<VehicleDocumentHistoryEntry>> listHistory(QString documentId) = 0;
    // Office only, as is the type editor.
    virtual QCoro::Task<VehicleDocument> archiveDocument(QString documentId) = 0;
    virtual QCoro::Task<VehicleDocument> restoreDocument(QString documentId) = 0;
    // The document as it stands with the new version current.
    virtual QCoro::Task<VehicleDocument>
    registerVersion(VehicleDocumentVersionRegistration registration) = 0;
    virtual QCoro::Task<QList<VehicleDocumentType>> listDocumentTypes(bool includeInactive) = 0;
    virtual QCoro::Task<VehicleDocumentType> upsertDocumentType(VehicleDocumentTypeDraft type) = 0;
    // Dates, not instants: from today (UTC) to 90 days on unless bounds are given.
    virtual QCoro::Task<QList<VehicleDocumentCalendarEntry>>
    listExpiryCalendar(std::optional<platform::DateTime> from, std::optional<platform::DateTime> to)
        = 0;
    virtual QCoro::Task<VehicleDocumentDashboardSummary> getDashboardSummary() = 0;
};
