#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "workplace/company.h"

// Which of a driver's shifts an arrival at a depot belongs to.
class ShiftMatcher
{
public:
    ShiftMatcher() = delete;

    // Among the driver's scheduled, timed shifts at the depot that have no arrival yet, are not
    // carried by an open shift and whose window (start minus the early-arrival minutes, up to
    // but not including the end) holds the arrival, the one starting nearest to it; a tie keeps
    // the list's order.
    static std::optional<Shift> matchShift(const QSet<QString> &arrivedShiftIds,
                                           const Company &company, const QString &depotId,
                                           const platform::DateTime &at, const QString &driverId,
                                           const QSet<QString> &openShiftIds,
                                           const QList<Shift> &shifts);
};
