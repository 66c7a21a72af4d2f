#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/work_availability_offer.h"

class WorkAvailabilityRepository;

// Drivers offering (or ruling out) extra work, for the screens: withdrawn offers are never
// listed, and every offer a driver saves is a new all-day one. Repository failures pass
// through unchanged.
class WorkAvailabilityService
{
public:
    // Over a repository with its own scope over the process-wide session.
    WorkAvailabilityService();
    explicit WorkAvailabilityService(std::unique_ptr<WorkAvailabilityRepository> repository);
    ~WorkAvailabilityService();
    WorkAvailabilityService(WorkAvailabilityService &&) noexcept;
    WorkAvailabilityService &operator=(WorkAvailabilityService &&) noexcept;

    QCoro::Task<QList<WorkAvailabilityOffer>>
    listMyOffers(platform::DateTime from, std::optional<platform::DateTime> to = std::nullopt);
    QCoro::Task<WorkAvailabilityOffer> upsertMyOffer(platform::DateTime start,
                                                     platform::DateTime end,
                                                     WorkAvailabilityKind kind,
                                                     std::optional<QString> notes);
    QCoro::Task<WorkAvailabilityOffer> withdrawMyOffer(QString offerId);
    // Every driver's offers from the instant on, without an end.
    QCoro::Task<QList<WorkAvailabilityOffer>> listOffers(platform::DateTime from);

private:
    std::unique_ptr<WorkAvailabilityRepository> m_repository;
};
