#include "sites/boundary_number_text.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace BoundaryNumberText {

std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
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
    if (!std::isfinite(value) || decimals < 0 || decimals > 12)
        return QString::number(value, 'f', std::max(0, decimals));
    // printf writes the stored binary value exactly and breaks ties to even; the digit after the
    // last kept one decides here instead, so an exact half always goes away from zero.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.*f", decimals + 30, std::fabs(value));
    QByteArray text(digits);
    const qsizetype point = text.indexOf('.');
    const QByteArray whole = text.left(point);
    const QByteArray kept = text.mid(point + 1, decimals);
    const bool roundUp = text.at(point + 1 + decimals) >= '5';
    // Carried through the kept digits as text, so large values keep every digit.
    QByteArray units = whole + kept;
    if (roundUp) {
        qsizetype index = units.size() - 1;
        while (index >= 0 && units.at(index) == '9') {
            units[index] = '0';
            --index;
        }
        if (index < 0)
            units.prepend('1');
        else
            units[index] = char(units.at(index) + 1);
    }
    const bool zero = units.count('0') == units.size();
    QByteArray out = units.left(units.size() - decimals);
    if (decimals > 0)
        out += '.' + units.right(decimals);
    if (value < 0 && !zero)
        out.prepend('-');
    return QString::fromLatin1(out);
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
