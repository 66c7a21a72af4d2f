/*
 * Passes each job operation to a repository built for the service's company scope and returns its
 * answer. Only listMyOpenJobs adds logic of its own: it checks the profile before asking and
 * filters what comes back. No jobs are kept between calls, so after a change the caller must use
 * the returned record or list again. Each method reads m_scope before its await and works with
 * locals afterwards.
 */
#include "fleet/driver_vehicle_job_service.h"

#include "backend/repository_factory.h"

// Each coroutine keeps its repository alive across its own await.

DriverVehicleJobService::DriverVehicleJobService(CompanyScope scope)
    : m_scope(std::move(scope))
{ }

QCoro::Task<QList<DriverVehicleJob>>
DriverVehicleJobService::listJobs(bool mineOnly, std::optional<DriverVehicleJobStatus> status,
                                  std::optional<DriverVehicleJobKind> kind)
{
    // The factory takes the scope by value, so the repository gets its own copy and m_scope
    // remains for the next call.
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    const QList<DriverVehicleJob> jobs = co_await repository->listJobs(mineOnly, status, kind);
    co_return jobs;
}

QCoro::Task<QList<DriverVehicleJob>> DriverVehicleJobService::listMyOpenJobs()
{
    const std::optional<AppUser> user = m_scope.currentProfile();
    // An empty id has to stop here too: a job without a driver also carries an empty driverId and
    // would pass the filter below.
    if (!user || user->id.isEmpty())
        co_return QList<DriverVehicleJob>();
    // Copied before the await, because the signed-in profile can change while the call is under
    // way.
    const QString driverId = user->id;
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    const QList<DriverVehicleJob> jobs
        = co_await repository->listJobs(true, DriverVehicleJobStatus::open, std::nullopt);
    // The backend answers for the session's user, which may no longer be the one asked for.
    QList<DriverVehicleJob> mine;
    for (const DriverVehicleJob &job : jobs) {
        // If one driver asked and another is signed in when the backend answers, the second
        // driver's jobs fail this test and the first gets an empty list.
        if (job.driverId == driverId)
            mine.append(job);
    }
    co_return mine;
}

QCoro::Task<DriverVehicleJob> DriverVehicleJobService::getJob(QString jobId)
{
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    const DriverVehicleJob job = co_await repository->getJob(jobId);
    co_return job;
}

QCoro::Task<DriverVehicleJob>
DriverVehicleJobService::allocateJob(DriverVehicleJobAllocation allocation)
{
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    // A failure here does not prove that no job was made: the repository allocates first and adds
    // the cover in a second call, so repeating the whole call could allocate twice.
    const DriverVehicleJob job = co_await repository->allocateJob(std::move(allocation));
    co_return job;
}

QCoro::Task<DriverVehicleJob>
DriverVehicleJobService::setJobClockOutCover(QString jobId, std::optional<int> extendMinutes,
                                             std::optional<QString> zoneId)
{
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    // The repository takes the job id last, whereas this method takes it first; keep the two
    // orders in mind when changing either signature.
    const DriverVehicleJob job = co_await repository->setJobClockOutCover(
        std::move(extendMinutes), std::move(zoneId), std::move(jobId));
    co_return job;
}

QCoro::Task<DriverVehicleJob> DriverVehicleJobService::cancelJob(QString jobId)
{
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    const DriverVehicleJob job = co_await repository->cancelJob(jobId);
    co_return job;
}

QCoro::Task<DriverVehicleJob>
DriverVehicleJobService::startRunOut(QString jobId, double startMileage, FuelLevelReading fuel,
                                     std::optional<AdBlueLevelReading> adBlue)
{
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    const DriverVehicleJob job
        = co_await repository->startRunOut(jobId, startMileage, fuel, adBlue);
    co_return job;
}

QCoro::Task<DriverVehicleJob> DriverVehicleJobService::completeJob(
    QString jobId, std::optional<QString> notes, std::optional<double> endMileage,
    std::optional<FuelLevelReading> fuel, std::optional<AdBlueLevelReading> adBlue)
{
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    // Every reading is optional here, unlike in startRunOut, which demands mileage and fuel.
    // Absent values are passed on as absent, with no check against the job's kind.
    const DriverVehicleJob job
        = co_await repository->completeJob(jobId, notes, endMileage, fuel, adBlue);
    co_return job;
}

QCoro::Task<std::optional<DriverVehicleJob>>
DriverVehicleJobService::allocateEndOfUseSweepingMopping(ShiftVehicleUsage usage)
{
    const auto repository = RepositoryFactory::driverVehicleJobs(m_scope);
    // An empty optional is a normal answer, distinct from a failure, which is raised as an
    // exception.
    const std::optional<DriverVehicleJob> job
        = co_await repository->allocateEndOfUseSweepingMopping(std::move(usage));
    co_return job;
}
