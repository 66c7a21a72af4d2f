#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/document_file_picker.h"
#include "documents/driver_compliance.h"

class DriverComplianceRepository;
class StorageGateway;

// Drivers' licences, certificates and other compliance items for both sides: drivers read their
// own records, the office keeps records, types and verification. Every operation forwards to
// the repository, whose failures pass through unchanged.
class DriverComplianceService
{
public:
    // Over a repository with its own scope over the process-wide session, and the backend's
    // storage.
    DriverComplianceService();
    // Without storage, evidence uploads are refused and evidence has no link.
    explicit DriverComplianceService(std::unique_ptr<DriverComplianceRepository> repository);
    DriverComplianceService(std::unique_ptr<DriverComplianceRepository> repository,
                            std::unique_ptr<StorageGateway> storage);
    ~DriverComplianceService();
    DriverComplianceService(DriverComplianceService &&) noexcept;
    DriverComplianceService &operator=(DriverComplianceService &&) noexcept;

    // The signed-in driver's records.
    QCoro::Task<QList<DriverComplianceRecord>> listMyRecords();
    QCoro::Task<QList<DriverComplianceRecord>>
    listRecords(std::optional<QString> driverId = std::nullopt,
                std::optional<ComplianceRecordStatus> status = std::nullopt);
    // A new record carrying only its reference number.
    QCoro::Task<DriverComplianceRecord> upsertRecord(QString complianceTypeId, QString driverId,
                                                     QString referenceNumber);
    QCoro::Task<DriverComplianceRecord> verifyRecord(ComplianceVerificationAction action,
                                                     QString recordId);
    QCoro::Task<DriverComplianceRecord> archiveRecord(QString recordId);
    QCoro::Task<QList<DriverComplianceHistoryEntry>> listHistory(QString recordId);
    QCoro::Task<QList<ComplianceEvidence>> listEvidence(QString recordId);
    QCoro::Task<QList<ComplianceType>> listComplianceTypes(bool includeInactive = false);
    // Reminders start reminderDays before expiry: a new type's editor sends 30, an edited
    // type its own, so saving a type never resets its lead time.
    QCoro::Task<ComplianceType> upsertComplianceType(bool active,
                                                     std::optional<QString> description,
                                                     int displayOrder, std::optional<QString> id,
                                                     QString name, int reminderDays,
                                                     bool requiresEvidence, bool requiresExpiry);
    QCoro::Task<QList<ComplianceCalendarEntry>>
    listExpiryCalendar(std::optional<platform::DateTime> from = std::nullopt,
                       std::optional<platform::DateTime> to = std::nullopt);
    QCoro::Task<ComplianceDashboardSummary> getDashboardSummary();

    // Stores the picked file at the workplace's, the driver's, the record's and a new
    // evidence id (never the picked name, kept as the file's label) and registers it as the
    // record's current evidence. A refused type or size fails with its sentence before anything
    // is sent; when the registration fails, the stored file is removed once the record's
    // evidence shows it was not registered. Without storage: "Storage gateway is required for
    // evidence uploads.", nothing sent.
    QCoro::Task<ComplianceEvidence> uploadEvidence(DriverComplianceRecord record, QString companyId,
                                                   QString driverId, PickedDocumentFile file);
    // A link to the evidence file valid for an hour; none without storage or when the service
    // gives none.
    QCoro::Task<std::optional<QString>> signedUrlForEvidence(ComplianceEvidence evidence);

private:
    std::unique_ptr<DriverComplianceRepository> m_repository;
    std::unique_ptr<StorageGateway> m_storage;
};
