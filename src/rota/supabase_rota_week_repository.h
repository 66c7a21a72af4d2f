#pragma once

#include "backend/company_scope.h"
#include "rota/rota_week_repository.h"
#include "time/company_clock.h"

// The rota_weeks table and the republish server function, over the caller's scope; the clock
// places each instant in its company week.
class SupabaseRotaWeekRepository final : public RotaWeekRepository
{
public:
    SupabaseRotaWeekRepository(CompanyClock clock, CompanyScope scope);

    QCoro::Task<std::optional<RotaWeek>> getRotaWeek(platform::DateTime weekInstant) override;
    QCoro::Task<QList<RotaWeek>> getRotaWeeksBetween(platform::DateTime firstWeekInstant,
                                                     platform::DateTime lastWeekInstant) override;
    QCoro::Task<RotaWeek> getOrCreateRotaWeek(platform::DateTime weekInstant) override;
    QCoro::Task<RotaWeek> setPublished(bool published, platform::DateTime weekInstant) override;
    QCoro::Task<int> republish(platform::DateTime weekInstant) override;

private:
    QString weekKey(const platform::DateTime &weekInstant) const;

    CompanyClock m_clock;
    CompanyScope m_scope;
};
