#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/work_availability_offer.h"

// Drivers' offers to be available, or unavailable, for extra work over a period: drivers keep
// their own, the office lists everyone's. The role guard runs before anything is sent; every
// later failure becomes a StateError carrying the sentence to show.
class WorkAvailabilityRepository
{
public:
    virtual ~WorkAvailabilityRepository() = default;

    // Driver only.
    virtual QCoro::Task<QList<WorkAvailabilityOffer>>
    listMyOffers(platform::DateTime from, std::optional<platform::DateTime> to,
                 bool includeWithdrawn)
        = 0;
    // Driver only; no id creates an offer.
    virtual QCoro::Task<WorkAvailabilityOffer>
    upsertMyOffer(std::optional<QString> id, platform::DateTime start, platform::DateTime end,
                  bool allDay, std::optional<QString> notes, WorkAvailabilityKind kind)
        = 0;
    // Driver only.
    virtual QCoro::Task<WorkAvailabilityOffer> withdrawMyOffer(QString offerId) = 0;
    // Office only; no driver lists every driver's offers.
    virtual QCoro::Task<QList<WorkAvailabilityOffer>>
    listOffers(std::optional<QString> driverId, platform::DateTime from, bool includeWithdrawn,
               std::optional<platform::DateTime> to)
        = 0;
};
