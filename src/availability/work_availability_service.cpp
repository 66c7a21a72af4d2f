/*
 * Passes each call on to the one repository the service owns, filling in the arguments its callers
 * are not offered, and hands back the awaited result. Nothing is cached between calls, so a list
 * already fetched shows a save or withdrawal only after another listing call.
 */
#include "availability/work_availability_service.h"

#include "availability/work_availability_repository.h"
#include "backend/repository_factory.h"

WorkAvailabilityService::WorkAvailabilityService()
    : WorkAvailabilityService(RepositoryFactory::workAvailability())
{ }

WorkAvailabilityService::WorkAvailabilityService(
    std::unique_ptr<WorkAvailabilityRepository> repository)
    : m_repository(std::move(repository))
{ }

// Defaulted here, not in the header, because the header only forward-declares the repository and
// unique_ptr needs the complete type to delete it.
WorkAvailabilityService::~WorkAvailabilityService() = default;
WorkAvailabilityService::WorkAvailabilityService(WorkAvailabilityService &&) noexcept = default;
WorkAvailabilityService &
WorkAvailabilityService::operator=(WorkAvailabilityService &&) noexcept = default;

QCoro::Task<QList<WorkAvailabilityOffer>>
WorkAvailabilityService::listMyOffers(platform::DateTime from, std::optional<platform::DateTime> to)
{
    QList<WorkAvailabilityOffer> offers
        = co_await m_repository->listMyOffers(from, std::move(to), false);
    co_return offers;
}

QCoro::Task<WorkAvailabilityOffer>
WorkAvailabilityService::upsertMyOffer(platform::DateTime start, platform::DateTime end,
                                       WorkAvailabilityKind kind, std::optional<QString> notes)
{
    // The empty id asks for a new offer, so calling twice with the same dates sends two creations,
    // not an edit of the first.
    WorkAvailabilityOffer offer = co_await m_repository->upsertMyOffer(
        std::nullopt, start, end, true, std::move(notes), kind);
    co_return offer;
}

QCoro::Task<WorkAvailabilityOffer> WorkAvailabilityService::withdrawMyOffer(QString offerId)
{
    WorkAvailabilityOffer offer = co_await m_repository->withdrawMyOffer(std::move(offerId));
    co_return offer;
}

QCoro::Task<QList<WorkAvailabilityOffer>>
WorkAvailabilityService::listOffers(platform::DateTime from)
{
    // The first nullopt is the driver filter, the last the end of the period.
    QList<WorkAvailabilityOffer> offers
        = co_await m_repository->listOffers(std::nullopt, from, false, std::nullopt);
    co_return offers;
}
