/*
 * Turns typed form text into numbers, or none if unusable, and formats numbers for the fields.
 */
#include "sites/boundary_number_text.h"

#include <cmath>
#include <limits>

#include "platform/text/fixed_decimals.h"

namespace BoundaryNumberText {

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // "12.5" fails here, and so does 3000000000, which does not fit an int.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> decimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString fixed(double value, int decimals)
{
    return platform::text::fixedDecimals(value, decimals);
}

QString coordinate(double value)
{
    return fixed(value, 6);
}

QString wholeMetres(double value)
{
    return fixed(value, 0);
}

} // namespace BoundaryNumberText
