/*
 * Saves walkaround checks and readings-only records, sends defect photos and reads stored checks
 * back through repositories. The two readings saves that depend on a company setting ask for it
 * first, then go through saveReadings, which reshapes the check and hands it to saveCheck. There
 * the check is stamped with the company, passed through the submit gate, stored, and only then
 * followed by its photos. The order matters, because photos are matched through the defect ids of
 * the stored check. The query methods build a repository, await one call and return its result.
 */
#include "checks/check_service.h"

#include <exception>
#include <memory>

#include "backend/repository_factory.h"
#include "backend/user_facing_error.h"
#include "checks/defect_repository.h"
#include "checks/operational_readings_constants.h"
#include "checks/walkaround_check_repository.h"
#include "checks/walkaround_submit_gate.h"
#include "platform/errors/errors.h"

CheckService::CheckService()
    : CheckService(CompanyScope())
{ }

// The same scope goes to the company service, so settings and checks are looked up for the same
// workplace.
CheckService::CheckService(CompanyScope scope)
    : m_scope(scope)
    , m_companies(scope)
{ }

// The index counts from 0, so five photos are named photo_0.jpg to photo_4.jpg. The name depends
// on position alone, so a retry must pass the photos in the same order to get the same names.
QString CheckService::photoFileName(int index)
{
    return QStringLiteral("photo_%1.jpg").arg(index);
}

QCoro::Task<CheckService::SavedCheck>
CheckService::saveCheck(WalkaroundCheck check, std::optional<QString> clientOperationId,
                        PhotosByItem photosByItemId)
{
    // Overwrites whatever company the caller left in the check.
    check.companyId = m_scope.requiredCompanyId();
    // Stays empty when the check has no duration, so the gate receives "none" rather than 0.
    std::optional<qint64> duration;
    if (check.durationSeconds)
        duration = *check.durationSeconds;
    // Runs before the repository is built, so a refused check stores nothing.
    if (!WalkaroundSubmitGate::canSubmit(duration, check.startedAt, check.submittedAt,
                                         check.templateKey))
        throw platform::StateError(WalkaroundSubmitGate::tooEarlyMessage);
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    const QHash<QString, DefectSeverity> noSeverities;
    SavedCheck saved;
    // The check is moved from here on; later steps must use saved.check, which is what the
    // repository returned.
    saved.check = co_await repository->submitCheck(std::move(check), std::move(clientOperationId),
                                                   noSeverities);
    if (photosByItemId.isEmpty())
        co_return saved;
    // Stays null when all photos went through. Catching everything here keeps a photo error from
    // making an already stored check look unsaved.
    std::exception_ptr failure;
    try {
        co_await retryPhotos(saved.check, std::move(photosByItemId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        saved.photoFailure = UserFacingError::from(failure);
    co_return saved;
}

QCoro::Task<> CheckService::retryPhotos(WalkaroundCheck check, PhotosByItem photosByItemId)
{
    const std::unique_ptr<DefectRepository> defects = RepositoryFactory::defect(CompanyScope());
    // Photos go up one at a time, and the first exception ends the whole run, leaving later
    // defects untouched.
    for (const QString &defectId : check.defectIds) {
        const std::optional<Defect> defect = co_await defects->getDefectById(defectId);
        // Photos are keyed by checklist item, so a defect without an item id cannot be matched to
        // any.
        if (!defect || !defect->checklistItemId || defect->checklistItemId->isEmpty())
            continue;
        const QList<QByteArray> photos = photosByItemId.value(*defect->checklistItemId);
        // With seven photos, indexes 0 to 4 are sent and the last two are left out. An item
        // without photos gives an empty list and no pass.
        for (qsizetype i = 0; i < photos.size() && i < maxPhotosPerDefect; ++i)
            co_await defects->attachPhoto(photos.at(i), check.id, *defect,
                                          photoFileName(static_cast<int>(i)));
    }
}

QCoro::Task<WalkaroundCheck> CheckService::saveReadings(WalkaroundCheck check,
                                                        std::optional<QString> clientOperationId,
                                                        QString templateKey)
{
    // Clearing the items together with setting a readings key is what makes
    // CheckReadingsDerived::isReadingsOnlyCheck recognise the record later.
    check.items.clear();
    check.status = WalkaroundCheckStatus::pass;
    check.templateKey = templateKey;
    check.templateVersion = 1;
    // A missing duration becomes 0 here, so the gate in saveCheck sees a number for a readings
    // record.
    check.durationSeconds = check.durationSeconds.value_or(0);
    // Without photos saveCheck returns straight after storing, so photoFailure is empty and
    // dropping it loses nothing.
    const PhotosByItem noPhotos;
    const SavedCheck saved
        = co_await saveCheck(std::move(check), std::move(clientOperationId), noPhotos);
    co_return saved.check;
}

QCoro::Task<WalkaroundCheck>
CheckService::saveOperationalReadings(WalkaroundCheck check,
                                      std::optional<QString> clientOperationId)
{
    const Company company = co_await m_companies.getCurrentCompany();
    // Checked before saving, so a disabled setting throws with nothing stored.
    if (!company.enableDriverFuelChecks)
        throw platform::StateError(QStringLiteral("Driver fuel checks are not enabled"));
    const WalkaroundCheck stored
        = co_await saveReadings(std::move(check), std::move(clientOperationId),
                                OperationalReadingsConstants::operationalReadingsKey);
    co_return stored;
}

QCoro::Task<WalkaroundCheck>
CheckService::saveTyreTreadReadings(WalkaroundCheck check, std::optional<QString> clientOperationId)
{
    const Company company = co_await m_companies.getCurrentCompany();
    if (!company.enableTyreTreadDepthChecks)
        throw platform::StateError(QStringLiteral("Tyre tread depth checks are not enabled"));
    const WalkaroundCheck stored
        = co_await saveReadings(std::move(check), std::move(clientOperationId),
                                OperationalReadingsConstants::tyreTreadReadingsKey);
    co_return stored;
}

QCoro::Task<WalkaroundCheck>
CheckService::saveEndOfUseReadings(WalkaroundCheck check, std::optional<QString> clientOperationId)
{
    // Shares the operational readings key but, unlike saveOperationalReadings, does not ask for
    // the company's fuel check setting.
    const WalkaroundCheck stored
        = co_await saveReadings(std::move(check), std::move(clientOperationId),
                                OperationalReadingsConstants::operationalReadingsKey);
    co_return stored;
}

QCoro::Task<std::optional<WalkaroundCheck>>
CheckService::attachEndOfUseReadings(WalkaroundCheck check)
{
    if (!check.shiftVehicleUsageId || check.shiftVehicleUsageId->isEmpty())
        co_return std::nullopt;
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    // The values come from the check's mileage, fuelLevel and adblueLevel, not from its
    // endFuelLevel and endAdblueLevel.
    const std::optional<WalkaroundCheck> updated = co_await repository->attachEndOfUseReadings(
        *check.shiftVehicleUsageId, check.mileage, check.fuelLevel, check.adblueLevel);
    co_return updated;
}

QCoro::Task<QList<WalkaroundCheck>> CheckService::getChecksInRange(platform::DateTime start,
                                                                   platform::DateTime end)
{
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    const QList<WalkaroundCheck> checks = co_await repository->getChecksInRange(start, end);
    co_return checks;
}

QCoro::Task<QList<WalkaroundCheck>>
CheckService::getSubmittedChecks(std::optional<QString> driverId)
{
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    const QList<WalkaroundCheck> checks
        = co_await repository->getSubmittedChecks(driverId, std::nullopt, 100);
    co_return checks;
}

QCoro::Task<QList<WalkaroundCheck>> CheckService::getCompanyWalkaroundHistory()
{
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    const QList<WalkaroundCheck> checks
        = co_await repository->getSubmittedChecks(std::nullopt, std::nullopt, 100);
    co_return checks;
}

QCoro::Task<QList<WalkaroundCheck>> CheckService::getVehicleWalkaroundHistory(QString vehicleId)
{
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    // The vehicle id goes in the second place; the driver filter before it stays empty, so checks
    // by any driver match.
    const QList<WalkaroundCheck> checks
        = co_await repository->getSubmittedChecks(std::nullopt, vehicleId, 50);
    co_return checks;
}

QCoro::Task<std::optional<WalkaroundCheck>> CheckService::getSubmittedCheckById(QString checkId)
{
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    const std::optional<WalkaroundCheck> check
        = co_await repository->getSubmittedCheckById(checkId);
    co_return check;
}

QCoro::Task<> CheckService::updateOfficeNote(QString checkId, std::optional<QString> note)
{
    const std::unique_ptr<WalkaroundCheckRepository> repository
        = RepositoryFactory::walkaroundCheck(m_scope);
    co_await repository->updateOfficeNote(checkId, note);
}
