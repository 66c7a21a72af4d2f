#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include "rota/shift.h"

// How overlapping shifts of one driver at one depot share one stay on site: the earlier open
// shift carries the arrival of a later one, and the later-ending shift takes the departure.
class OverlapAttendance
{
public:
    OverlapAttendance() = delete;

    // Another open shift of the same driver, workplace and depot, not cancelled, that started
    // no later than this one and overlaps it (touching ends do not overlap).
    static bool coveredByOpenShift(const QSet<QString> &openShiftIds, const Shift &shift,
                                   const QList<Shift> &shifts);
    // Another shift of the same driver, workplace and depot, not cancelled, that ends strictly
    // after this one and starts before this one ends: the clock-out waits for that shift.
    static bool defersClockOut(const Shift &shift, const QList<Shift> &shifts);
};
