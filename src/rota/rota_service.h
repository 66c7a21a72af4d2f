#pragma once

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "platform/time/date_time.h"
#include "rota/rota_week.h"
#include "rota/shift.h"
#include "rota/shift_service.h"
#include "time/company_clock.h"

// The office's rota weeks, each addressed by any instant inside it (its company-local Monday
// 00:00 is the key): finding or creating a week, publishing it, re-sending a published week's
// changes and listing its shifts. Repositories are built on every call.
class RotaService
{
public:
    explicit RotaService(CompanyClock clock);

    platform::DateTime weekStartForInstant(const platform::DateTime &instant) const;
    QCoro::Task<std::optional<RotaWeek>> getRotaWeek(platform::DateTime instant);
    QCoro::Task<RotaWeek> getOrCreateRotaWeek(platform::DateTime instant);
    QCoro::Task<RotaWeek> setPublished(platform::DateTime instant, bool published);
    // A week that is not published yet is refused before anything is sent; answers how many
    // drivers were told.
    QCoro::Task<int> republish(platform::DateTime instant);
    // Every driver's shifts from the week's Monday 00:00 up to the next Monday 00:00, in
    // company time.
    QCoro::Task<QList<Shift>> getShiftsForWeek(platform::DateTime instant);

private:
    CompanyScope m_scope;
    CompanyClock m_clock;
    ShiftService m_shifts;
};
