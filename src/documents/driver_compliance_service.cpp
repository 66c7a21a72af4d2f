#include "documents/driver_compliance_service.h"

#include "backend/repository_factory.h"
#include "documents/driver_compliance_repository.h"
#include "platform/errors/errors.h"

DriverComplianceService::DriverComplianceService()
    : DriverComplianceService(RepositoryFactory::driverCompliance())
{ }

DriverComplianceService::DriverComplianceService(
    std::unique_ptr<DriverComplianceRepository> repository)
    : m_repository(std::move(repository))
{ }

DriverComplianceService::~DriverComplianceService() = default;
DriverComplianceService::DriverComplianceService(DriverComplianceService &&) noexcept = default;
DriverComplianceService &
DriverComplianceService::operator=(DriverComplianceService &&) noexcept = default;

QCoro::Task<QList<DriverComplianceRecord>> DriverComplianceService::listMyRecords()
{
    QList<DriverComplianceRecord> records = co_await m_repository->listMyRecords();
    co_return records;
}

QCoro::Task<QList<DriverComplianceRecord>>
DriverComplianceService::listRecords(std::optional<QString> driverId,
                                     std::optional<ComplianceRecordStatus> status)
{
    QList<DriverComplianceRecord> records
        = co_await m_repository->listRecords(std::move(driverId), status);
    co_return records;
}

QCoro::Task<DriverComplianceRecord> DriverComplianceService::upsertRecord(QString complianceTypeId,
                                                                          QString driverId,
                                                                          QString referenceNumber)
{
    DriverComplianceRecord record = co_await m_repository->upsertRecord(
        std::move(complianceTypeId), std::move(driverId), std::move(referenceNumber));
    co_return record;
}

QCoro::Task<DriverComplianceRecord>
DriverComplianceService::verifyRecord(ComplianceVerificationAction action, QString recordId)
{
    DriverComplianceRecord record
        = co_await m_repository->verifyRecord(action, std::move(recordId));
    co_return record;
}

QCoro::Task<DriverComplianceRecord> DriverComplianceService::archiveRecord(QString recordId)
{
    DriverComplianceRecord record = co_await m_repository->archiveRecord(std::move(recordId));
    co_return record;
}

QCoro::Task<QList<DriverComplianceHistoryEntry>>
DriverComplianceService::listHistory(QString recordId)
{
    QList<DriverComplianceHistoryEntry> entries
        = co_await m_repository->listHistory(std::move(recordId));
    co_return entries;
}

QCoro::Task<QList<ComplianceEvidence>> DriverComplianceService::listEvidence(QString recordId)
{
    QList<ComplianceEvidence> evidence = co_await m_repository->listEvidence(std::move(recordId));
    co_return evidence;
}

QCoro::Task<QList<ComplianceType>>
DriverComplianceService::listComplianceTypes(bool includeInactive)
{
    QList<ComplianceType> types = co_await m_repository->listComplianceTypes(includeInactive);
    co_return types;
}

QCoro::Task<ComplianceType> DriverComplianceService::upsertComplianceType(
    bool active, std::optional<QString> description, int displayOrder, std::optional<QString> id,
    QString name, bool requiresEvidence, bool requiresExpiry)
{
    ComplianceType type = co_await m_repository->upsertComplianceType(
        std::move(id), std::move(name), std::move(description), requiresExpiry, requiresEvidence,
        active, displayOrder);
    co_return type;
}

QCoro::Task<QList<ComplianceCalendarEntry>>
DriverComplianceService::listExpiryCalendar(std::optional<platform::DateTime> from,
                                            std::optional<platform::DateTime> to)
{
    QList<ComplianceCalendarEntry> entries
        = co_await m_repository->listExpiryCalendar(std::move(from), std::move(to));
    co_return entries;
}

QCoro::Task<ComplianceDashboardSummary> DriverComplianceService::getDashboardSummary()
{
    ComplianceDashboardSummary summary = co_await m_repository->getDashboardSummary();
    co_return summary;
}

QCoro::Task<> DriverComplianceService::uploadEvidence()
{
    throw platform::StateError(QStringLiteral("Storage gateway is required for evidence uploads."));
    co_return;
}

QCoro::Task<std::optional<QString>>
DriverComplianceService::signedUrlForEvidence(ComplianceEvidence /*evidence*/)
{
    co_return std::nullopt;
}
