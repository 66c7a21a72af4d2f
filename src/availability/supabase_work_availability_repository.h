#pragma once

#include "availability/work_availability_repository.h"
#include "backend/company_scope.h"

// The work-availability server functions of the backend, which scope every call to the
// workplace the scope names; the scope serves the role guards too. Keeps nothing between calls.
class SupabaseWorkAvailabilityRepository final : public WorkAvailabilityRepository
{
public:
    explicit SupabaseWorkAvailabilityRepository(CompanyScope scope);

    QCoro::Task<QList<WorkAvailabilityOffer>> listMyOffers(platform::DateTime from,
                                                           std::optional<platform::DateTime> to,
                                                           bool includeWithdrawn) override;
    QCoro::Task<WorkAvailabilityOffer>
    upsertMyOffer(std::optional<QString> id, platform::DateTime start, platform::DateTime end,
                  bool allDay, std::optional<QString> notes, WorkAvailabilityKind kind) override;
    QCoro::Task<WorkAvailabilityOffer> withdrawMyOffer(QString offerId) override;
    QCoro::Task<QList<WorkAvailabilityOffer>>
    listOffers(std::optional<QString> driverId, platform::DateTime from, bool includeWithdrawn,
               std::optional<platform::DateTime> to) override;

private:
    CompanyScope m_scope;
};
