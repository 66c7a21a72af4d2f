#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "documents/driver_compliance.h"

class DriverComplianceRepository;

// Drivers' licences, certificates and other compliance items for both sides: drivers read their
// own records, the office keeps records, types and verification. Every operation forwards to
// the repository, whose failures pass through unchanged.
class DriverComplianceService
{
public:
    // Over a repository with its own scope over the process-wide session.
    DriverComplianceService();
    explicit DriverComplianceService(std::unique_ptr<DriverComplianceRepository> repository);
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
    // Reminders always start 30 days before expiry.
    QCoro::Task<ComplianceType> upsertComplianceType(bool active,
                                                     std::optional<QString> description,
                                                     int displayOrder, std::optional<QString> id,
                                                     QString name, bool requiresEvidence,
                                                     bool requiresExpiry);
    QCoro::Task<QList<ComplianceCalendarEntry>>
    listExpiryCalendar(std::optional<platform::DateTime> from = std::nullopt,
                       std::optional<platform::DateTime> to = std::nullopt);
    QCoro::Task<ComplianceDashboardSummary> getDashboardSummary();

    // The service has no storage for evidence files: an upload always fails with "Storage
    // gateway is required for evidence uploads." and sends nothing, and no evidence has a link.
    QCoro::Task<> uploadEvidence();
    QCoro::Task<std::optional<QString>> signedUrlForEvidence(ComplianceEvidence evidence);

private:
    std::unique_ptr<DriverComplianceRepository> m_repository;
};
