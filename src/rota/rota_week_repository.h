#pragma once

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/time/date_time.h"
#include "rota/rota_week.h"

// The published state of the active workplace's rota weeks. A week is addressed by any instant
// in it: its key is the date of its Monday in company time. Reads pass the backend's failure on
// as raised; writes fail with a StateError carrying the sentence to show.
class RotaWeekRepository
{
public:
    virtual ~RotaWeekRepository() = default;

    virtual QCoro::Task<std::optional<RotaWeek>> getRotaWeek(platform::DateTime weekInstant) = 0;
    // The stored weeks from the week of the first instant to that of the last, both included, in
    // one read; a week with no row is not listed.
    virtual QCoro::Task<QList<RotaWeek>> getRotaWeeksBetween(platform::DateTime firstWeekInstant,
                                                             platform::DateTime lastWeekInstant)
        = 0;
    // Creates the week unpublished when it is missing; losing a creation race to another office
    // answers the winner's week.
    virtual QCoro::Task<RotaWeek> getOrCreateRotaWeek(platform::DateTime weekInstant) = 0;
    // Publishing stamps the publication time, unpublishing clears it.
    virtual QCoro::Task<RotaWeek> setPublished(bool published, platform::DateTime weekInstant) = 0;
    // Sends the week's changes to its drivers; answers how many were notified.
    virtual QCoro::Task<int> republish(platform::DateTime weekInstant) = 0;
};
