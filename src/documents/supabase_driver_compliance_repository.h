/*
 * Declares the data source for driver compliance: records with their history and evidence, the
 * expiry calendar, the summary and the compliance types. Methods return QCoro tasks and take their
 * arguments by value, so that a suspended coroutine does not refer to objects of the caller. The
 * changing methods return the row the server answers with, which lets a caller refresh what it
 * shows without another read.
 */
#pragma once

#include "backend/company_scope.h"
#include "documents/driver_compliance_repository.h"

// The driver-compliance server functions of the backend; the scope serves the role guards.
// Keeps nothing between calls.
class SupabaseDriverComplianceRepository final : public DriverComplianceRepository
{
public:
    explicit SupabaseDriverComplianceRepository(CompanyScope scope);

    QCoro::Task<QList<DriverComplianceRecord>>
    listRecords(std::optional<QString> driverId,
                std::optional<ComplianceRecordStatus> status) override;
    // Has no driver parameter: the id is taken from the profile that the scope's driver guard
    // returns.
    QCoro::Task<QList<DriverComplianceRecord>> listMyRecords() override;
    QCoro::Task<QList<ComplianceCalendarEntry>>
    listExpiryCalendar(std::optional<platform::DateTime> from,
                       std::optional<platform::DateTime> to) override;
    QCoro::Task<ComplianceDashboardSummary> getDashboardSummary() override;
    QCoro::Task<QList<DriverComplianceHistoryEntry>> listHistory(QString recordId) override;
    QCoro::Task<QList<ComplianceEvidence>> listEvidence(QString recordId) override;
    QCoro::Task<ComplianceEvidence>
    registerEvidence(ComplianceEvidenceRegistration registration) override;
    QCoro::Task<QList<ComplianceType>> listComplianceTypes(bool includeInactive) override;
    QCoro::Task<DriverComplianceRecord> upsertRecord(QString complianceTypeId, QString driverId,
                                                     QString referenceNumber) override;
    QCoro::Task<DriverComplianceRecord> verifyRecord(ComplianceVerificationAction action,
                                                     QString recordId) override;
    QCoro::Task<DriverComplianceRecord> archiveRecord(QString recordId) override;
    QCoro::Task<ComplianceType> upsertComplianceType(std::optional<QString> id, QString name,
                                                     std::optional<QString> description,
                                                     bool requiresExpiry, bool requiresEvidence,
                                                     bool active, int displayOrder,
                                                     int reminderDays) override;

private:
    // Set in the constructor only. Supplies the guards, the scope part of each request and, for
    // listMyRecords, the driver's id.
    CompanyScope m_scope;
};
