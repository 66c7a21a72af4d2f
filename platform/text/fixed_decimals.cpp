#include "platform/text/fixed_decimals.h"

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace platform::text {

QString fixedDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 12)
        return QString::number(value, 'f', std::max(0, decimals));
    // printf rounds to even on the written digits; written far enough (1100 decimals hold any
    // double exactly) the digit after the kept ones decides instead, so a tie goes up in size.
    std::array<char, 1500> exact{};
    std::snprintf(exact.data(), exact.size(), "%.1100f", std::fabs(value));
    const QByteArray digits(exact.data());
    const qsizetype point = digits.indexOf('.');
    const QByteArray fraction = digits.mid(point + 1);
    const bool up = fraction.at(decimals) >= '5';
    // Carried through the kept digits as text, so large values keep every digit.
    QByteArray kept = digits.left(point) + fraction.left(decimals);
    if (up) {
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept.at(i) == '9') {
            kept[i] = '0';
            --i;
        }
        if (i < 0)
            kept.prepend('1');
        else
            kept[i] = static_cast<char>(kept.at(i) + 1);
    }
    const bool zero = kept.count('0') == kept.size();
    QByteArray out = kept.left(kept.size() - decimals);
    if (decimals > 0)
        out += '.' + kept.right(decimals);
    if (value < 0 && !zero)
        out.prepend('-');
    return QString::fromLatin1(out);
}

} // namespace platform::text
