/*
 * Declares the walkaround-check operations as coroutines behind the abstract repository, so
 * callers can hold the base type and await each result. The overrides take their arguments by
 * value because a coroutine may suspend, and a reference parameter could dangle by the time it
 * resumes.
 */
#pragma once

#include "backend/company_scope.h"
#include "checks/walkaround_check_repository.h"

// The walkaround_checks table and the check server functions, over the caller's scope.
class SupabaseWalkaroundCheckRepository final : public WalkaroundCheckRepository
{
public:
    static inline const QString noCheckIdMessage
        = QStringLiteral("submit_walkaround returned no check id.");
    static inline const QString notReloadedMessage
        = QStringLiteral("Submitted check could not be reloaded.");

    explicit SupabaseWalkaroundCheckRepository(CompanyScope scope);

    QCoro::Task<WalkaroundCheck>
    submitCheck(WalkaroundCheck check, std::optional<QString> clientOperationId,
                QHash<QString, DefectSeverity> severityByItem) override;
    QCoro::Task<QList<WalkaroundCheck>> getSubmittedChecks(std::optional<QString> driverId,
                                                           std::optional<QString> vehicleId,
                                                           int limit) override;
    QCoro::Task<QList<WalkaroundCheck>> getChecksInRange(platform::DateTime start,
                                                         platform::DateTime end) override;
    // An empty result is a possible answer here, so test the optional before reading the check.
    QCoro::Task<std::optional<WalkaroundCheck>> getSubmittedCheckById(QString checkId) override;
    QCoro::Task<> updateOfficeNote(QString checkId, std::optional<QString> note) override;
    QCoro::Task<std::optional<WalkaroundCheck>>
    attachEndOfUseReadings(QString usageId, double endMileage,
                           std::optional<FuelLevelReading> endFuelLevel,
                           std::optional<AdBlueLevelReading> endAdblueLevel) override;

private:
    // A member coroutine keeps only the this pointer, not a copy of this scope, so the repository
    // must outlive any task still running.
    CompanyScope m_scope;
};
