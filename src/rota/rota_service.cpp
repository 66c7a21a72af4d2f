/*
 * Turns any instant into the company-local Monday of its week and hands that key to a week
 * repository, so two instants in one week reach the same record. Shifts are listed through the
 * inner shift service instead, which is given the same clock. Each coroutine holds its repository
 * as a local, so it lives on across the co_await until the result is in.
 */
#include "rota/rota_service.h"

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "rota/rota_week_repository.h"

namespace {

ShiftServiceOptions innerShiftOptions(const CompanyClock &clock)
{
    ShiftServiceOptions options;
    options.clock = clock;
    return options;
}

} // namespace

RotaService::RotaService(CompanyClock clock)
    : m_clock(clock)
    , m_shifts(innerShiftOptions(clock))
{ }

platform::DateTime RotaService::weekStartForInstant(const platform::DateTime &instant) const
{
    return m_clock.mondayOfWeek(instant).instant();
}

QCoro::Task<std::optional<RotaWeek>> RotaService::getRotaWeek(platform::DateTime instant)
{
    const std::unique_ptr<RotaWeekRepository> repository
        = RepositoryFactory::rotaWeek(m_clock, m_scope);
    std::optional<RotaWeek> week = co_await repository->getRotaWeek(weekStartForInstant(instant));
    co_return week;
}

QCoro::Task<RotaWeek> RotaService::getOrCreateRotaWeek(platform::DateTime instant)
{
    const std::unique_ptr<RotaWeekRepository> repository
        = RepositoryFactory::rotaWeek(m_clock, m_scope);
    RotaWeek week = co_await repository->getOrCreateRotaWeek(weekStartForInstant(instant));
    co_return week;
}

QCoro::Task<RotaWeek> RotaService::setPublished(platform::DateTime instant, bool published)
{
    const std::unique_ptr<RotaWeekRepository> repository
        = RepositoryFactory::rotaWeek(m_clock, m_scope);
    RotaWeek week = co_await repository->setPublished(published, weekStartForInstant(instant));
    co_return week;
}

QCoro::Task<int> RotaService::republish(platform::DateTime instant)
{
    // Worked out once, so the published check and the sending address the same week.
    const platform::DateTime monday = weekStartForInstant(instant);
    const std::unique_ptr<RotaWeekRepository> repository
        = RepositoryFactory::rotaWeek(m_clock, m_scope);
    const std::optional<RotaWeek> week = co_await repository->getRotaWeek(monday);
    // An absent week is refused just like an unpublished one, so the repository's republish is
    // reached only for a week that was published when read.
    if (!week || !week->published)
        throw platform::StateError(QStringLiteral("Publish the rota before sending updates."));
    const int notified = co_await repository->republish(monday);
    co_return notified;
}

QCoro::Task<QList<Shift>> RotaService::getShiftsForWeek(platform::DateTime instant)
{
    const platform::DateTime monday = weekStartForInstant(instant);
    // Seven calendar days rather than 168 hours, so the end stays at local midnight in a week when
    // the clocks change.
    const platform::DateTime nextMonday = m_clock.addCalendarDays(monday, 7).instant();
    QList<Shift> shifts = co_await m_shifts.getShiftsInRange(monday, nextMonday);
    co_return shifts;
}
