/*
 * Works out what a late clock-out pays and how it reads. The paid end is snapped first, and
 * extraMinutes then measures whichever paid end it is handed against the schedule.
 */
#include "attendance/overtime_decision.h"

#include <QStringList>

#include "attendance/minute_span.h"
#include "attendance/shift_time_increment.h"

platform::DateTime
OvertimeDecision::approvedActualEnd(const std::optional<platform::DateTime> &actualStart,
                                    const platform::DateTime &proposedEnd,
                                    const std::optional<platform::DateTime> &officeEnd)
{
    const platform::DateTime snapped
        = ShiftTimeIncrement::snapDateTime(officeEnd.value_or(proposedEnd));
    // Snapping can move the end back past the start: 09:05 to 09:07 snaps to 09:00, so the start
    // 09:05 is returned as it is, not snapped.
    if (actualStart && !snapped.isAfter(*actualStart))
        return *actualStart;
    return snapped;
}

int OvertimeDecision::extraMinutes(const platform::DateTime &paidEnd,
                                   const platform::DateTime &scheduledEnd)
{
    // A started minute does not count: 17:00 to 17:15:59 gives 15. An early or equal end gives 0.
    const qint64 minutes = wholeMinutesBetween(scheduledEnd, paidEnd);
    return minutes > 0 ? static_cast<int>(minutes) : 0;
}

QString OvertimeDecision::reasonLabel(const std::optional<QString> &details,
                                      const std::optional<QString> &reasonKey)
{
    QString label = QStringLiteral("Late clock-out");
    const QString key = reasonKey.value_or(QString()).trimmed();
    if (!key.isEmpty()) {
        QStringList words;
        // Empty parts are skipped, so "traffic__DELAY" also reads "Traffic Delay".
        for (const QString &part : key.split(QLatin1Char('_'), Qt::SkipEmptyParts))
            words.append(part.left(1).toUpper() + part.mid(1).toLower());
        // A key of underscores only names no reason: keep the general label.
        if (!words.isEmpty())
            label = words.join(QLatin1Char(' '));
    }
    const QString text = details.value_or(QString()).trimmed();
    return text.isEmpty() ? label : label + QStringLiteral(": ") + text;
}
