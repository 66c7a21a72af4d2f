#include "platform/text/padding.h"

namespace platform::text {

QString zeroPadded(qint64 value, int width)
{
    // QString::arg pads a negative number as "00-5", so the sign is written apart. The magnitude
    // is taken unsigned so that the smallest qint64 has one too.
    const quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

} // namespace platform::text
