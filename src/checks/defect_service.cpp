/*
 * Carries defect calls from the screens to a repository made for the stored company scope. Each
 * call that needs the backend builds its own repository, awaits one operation and returns the
 * result, so the scope is the only state shared between calls. Reporting is the exception in
 * length: it creates the defect first and then attaches photos one at a time. Errors are not
 * caught here, so a repository's exception reaches whoever awaits the task.
 */
#include "checks/defect_service.h"

#include <memory>

#include "backend/repository_factory.h"
#include "checks/defect_repository.h"

DefectService::DefectService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

bool DefectService::isOpen(DefectStatus status)
{
    // Written as an exclusion, so a status added to the enum later counts as open until it is
    // named here. Reviewed and assigned are open by this test, though the repository's own
    // description of getOpenDefects does not list them.
    return status != DefectStatus::repaired && status != DefectStatus::verified
        && status != DefectStatus::closed;
}

QString DefectService::photoFileName(int index)
{
    // The name depends on the position alone. That is what lets a retry be recognised: the
    // repository compares file names, so the same photo must get the same name again.
    return QStringLiteral("photo_%1.jpg").arg(index);
}

// The parameters are taken by value because the coroutine may still need them after the caller's
// own variables are gone.
QCoro::Task<Defect> DefectService::reportDefect(Vehicle vehicle, QString category,
                                                QString description,
                                                std::optional<QString> driverNotes,
                                                QList<QByteArray> photos, QString clientOperationId)
{
    // The repository is a local of the coroutine, so it stays alive across every await below and
    // is destroyed when the task ends.
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    DefectRepository::Report report;
    report.category = std::move(category);
    report.clientOperationId = std::move(clientOperationId);
    report.description = std::move(description);
    report.driverNotes = std::move(driverNotes);
    // Shift, check and checklist item stay unset in the report, as it is made outside a check.
    report.severity = DefectSeverity::minor;
    report.vehicle = std::move(vehicle);
    // The photos need the stored defect, so this comes first; if it throws, no photo is sent.
    const Defect defect = co_await repository->reportDefect(std::move(report));
    // With seven photos, indexes 0 to 4 are sent and the last two are left out without an error. A
    // retry must pass the photos in the same order, or a stored name would stand for a different
    // picture.
    for (qsizetype i = 0; i < photos.size() && i < maxReportPhotos; ++i)
        co_await repository->attachPhoto(photos.at(i), std::nullopt, defect,
                                         photoFileName(static_cast<int>(i)));
    // This is the defect as answered before the photos went up, so its attachmentIds do not
    // include those newly stored by this call.
    co_return defect;
}

QCoro::Task<QList<Defect>> DefectService::getDefects(std::optional<QString> vehicleId,
                                                     std::optional<QString> driverId)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    // The order changes here: this method takes the vehicle first, the repository the driver. Both
    // have the same type, so the compiler would not notice a swap.
    const QList<Defect> defects = co_await repository->getDefects(driverId, vehicleId);
    co_return defects;
}

QCoro::Task<QList<Defect>> DefectService::getOpenDefects()
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    const QList<Defect> defects = co_await repository->getOpenDefects();
    co_return defects;
}

QCoro::Task<QList<Defect>> DefectService::getOpenDefectsForVehicle(QString vehicleId)
{
    // The repository treats an empty id as no filter, so without this test the caller would get
    // the defects of every vehicle.
    if (vehicleId.isEmpty())
        co_return QList<Defect>();
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    // Fetches the vehicle's defects in every status and drops the finished ones below; the
    // repository's newest-first order is kept.
    const QList<Defect> defects = co_await repository->getDefects(std::nullopt, vehicleId);
    QList<Defect> open;
    for (const Defect &defect : defects) {
        if (isOpen(defect.status))
            open.append(defect);
    }
    co_return open;
}

QCoro::Task<QList<Defect>> DefectService::getDefectsForReportPeriod(platform::DateTime start,
                                                                    platform::DateTime end)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    // The end is exclusive, so a report on March passes the start of 1 March and the start of 1
    // April.
    const QList<Defect> defects = co_await repository->getDefectsForReportPeriod(start, end);
    co_return defects;
}

QCoro::Task<std::optional<Defect>> DefectService::getDefectById(QString defectId)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    const std::optional<Defect> defect = co_await repository->getDefectById(defectId);
    co_return defect;
}

QCoro::Task<QList<DefectAttachment>> DefectService::getAttachmentsForDefect(QString defectId)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    // The links in the records expire, so fetch the list again rather than keeping it for long.
    const QList<DefectAttachment> attachments
        = co_await repository->getAttachmentsForDefect(defectId);
    co_return attachments;
}

QCoro::Task<QList<DefectEvent>> DefectService::getEventsForDefect(QString defectId)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    const QList<DefectEvent> events = co_await repository->getEventsForDefect(defectId);
    co_return events;
}

QCoro::Task<Defect> DefectService::acknowledge(QString defectId)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    // As with the other changes below, the answer is the stored defect, which should replace the
    // copy the caller holds.
    const Defect defect = co_await repository->acknowledge(defectId);
    co_return defect;
}

QCoro::Task<Defect> DefectService::assign(QString defectId, QString assignedTo)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    const Defect defect = co_await repository->assign(defectId, assignedTo);
    co_return defect;
}

QCoro::Task<Defect> DefectService::addOfficeNote(QString defectId, QString note)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    const Defect defect = co_await repository->addOfficeNote(defectId, note);
    co_return defect;
}

QCoro::Task<Defect> DefectService::updateSeverity(QString defectId, DefectSeverity severity)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    const Defect defect = co_await repository->updateSeverity(defectId, severity);
    co_return defect;
}

QCoro::Task<Defect> DefectService::updateStatus(QString defectId, DefectStatus status,
                                                std::optional<QString> notes)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    // The status is passed on as given; the table in DefectLifecycle is not consulted here.
    const Defect defect = co_await repository->updateStatus(defectId, status, notes);
    co_return defect;
}

QCoro::Task<Defect> DefectService::updateVehicleStatusOnDefect(QString defectId,
                                                               VehicleOperationalStatus status)
{
    const std::unique_ptr<DefectRepository> repository = RepositoryFactory::defect(m_scope);
    // Only a Defect comes back; a Vehicle object the caller already holds is not altered.
    const Defect defect = co_await repository->updateVehicleStatusOnDefect(defectId, status);
    co_return defect;
}
