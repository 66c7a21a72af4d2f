/*
 * Makes keys from the names of late clock-out reasons and sets default flags by comparing with the
 * one special word "other". Clock-out flags compare a finished key exactly, while the clock-in
 * check normalises a label first.
 */
#include "attendance/late_clock_out_reason.h"

namespace {

const QString kOther = QStringLiteral("other");

bool isKeyCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
        || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

QString LateClockOutReasonDefaults::reasonKeyForName(const QString &name)
{
    // "  Traffic / Delay! " becomes "traffic / delay!", then "traffic_delay_", and the final chop
    // leaves "traffic_delay".
    const QString lower = name.trimmed().toLower();
    QString key;
    key.reserve(lower.size());
    for (const QChar c : lower) {
        if (isKeyCharacter(c))
            key.append(c);
        else if (!key.isEmpty() && !key.endsWith(QLatin1Char('_')))
            key.append(QLatin1Char('_'));
    }
    if (key.endsWith(QLatin1Char('_')))
        key.chop(1);
    return key.isEmpty() ? QStringLiteral("reason") : key;
}

bool LateClockOutReasonDefaults::requiresDetailsForKey(const QString &key)
{
    return key == kOther;
}

bool LateClockOutReasonDefaults::countsAsOvertimeForKey(const QString &key)
{
    return key != kOther;
}

bool LateClockInReasonDefaults::requiresDetails(const QString &label)
{
    return label.trimmed().toLower() == kOther;
}
