#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"

// A file already stored for a compliance record, to be registered as its evidence.
struct ComplianceEvidenceRegistration
{
    QString recordId;
    // Chosen by the app: the last segment of the storage path.
    QString evidenceId;
    QString storagePath;
    QString originalFilename;
    QString mimeType;
    qint64 fileSizeBytes = 0;
};

// Driver compliance records, the company's compliance types, evidence, history, the expiry
// calendar and the dashboard counts. The server functions scope every call to the caller's
// workplace, so no workplace is sent. Role guards run before anything is sent. The writes turn
// failures into StateErrors carrying the sentence to show; everything else passes failures on
// as raised. Filters the backend takes but no screen sets (compliance type, depot, notes of a
// verification) always go as null, so they are not taken here.
class DriverComplianceRepository
{
public:
    virtual ~DriverComplianceRepository() = default;

    // No guard: drivers reach their own records through listMyRecords.
    virtual QCoro::Task<QList<DriverComplianceRecord>>
    listRecords(std::optional<QString> driverId = std::nullopt,
                std::optional<ComplianceRecordStatus> status = std::nullopt)
        = 0;
    // Driver only: the signed-in driver's records.
    virtual QCoro::Task<QList<DriverComplianceRecord>> listMyRecords() = 0;
    // Office only; the bounds go as the calendar days they carry in their own zone.
    virtual QCoro::Task<QList<ComplianceCalendarEntry>>
    listExpiryCalendar(std::optional<platform::DateTime> from = std::nullopt,
                       std::optional<platform::DateTime> to = std::nullopt)
        = 0;
    // Office only.
    virtual QCoro::Task<ComplianceDashboardSummary> getDashboardSummary() = 0;
    virtual QCoro::Task<QList<DriverComplianceHistoryEntry>> listHistory(QString recordId) = 0;
    virtual QCoro::Task<QList<ComplianceEvidence>> listEvidence(QString recordId) = 0;
    // The record's driver or the office: a file already stored becomes the record's current
    // evidence.
    virtual QCoro::Task<ComplianceEvidence>
    registerEvidence(ComplianceEvidenceRegistration registration) = 0;
    virtual QCoro::Task<QList<ComplianceType>> listComplianceTypes(bool includeInactive) = 0;

    // Office only, from here on.
    // Always a new record without dates, notes or reminder days; the reference goes as given.
    virtual QCoro::Task<DriverComplianceRecord>
    upsertRecord(QString complianceTypeId, QString driverId, QString referenceNumber) = 0;
    virtual QCoro::Task<DriverComplianceRecord> verifyRecord(ComplianceVerificationAction action,
                                                             QString recordId)
        = 0;
    virtual QCoro::Task<DriverComplianceRecord> archiveRecord(QString recordId) = 0;
    // No id creates a type, an id updates it.
    virtual QCoro::Task<ComplianceType>
    upsertComplianceType(std::optional<QString> id, QString name,
                         std::optional<QString> description, bool requiresExpiry,
                         bool requiresEvidence, bool active, int displayOrder, int reminderDays)
        = 0;
};
