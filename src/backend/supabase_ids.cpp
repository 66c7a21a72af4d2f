#include "backend/supabase_ids.h"

#include <QRandomGenerator>
#include <array>

namespace {

QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString dateKeyOf(int year, int month, int day)
{
    return pad(year, 4) + QLatin1Char('-') + pad(month, 2) + QLatin1Char('-') + pad(day, 2);
}

} // namespace

QString SupabaseIds::newUuidV4()
{
    // Client operation ids let the backend recognise a repeated submission, so they must not
    // be guessable: QRandomGenerator::system() reads the operating system's secure source.
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    std::array<quint8, 16> bytes{};
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<quint8>(words[i / 4] >> (8 * (i % 4)));
    bytes[6] = static_cast<quint8>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<quint8>((bytes[8] & 0x3F) | 0x80);

    static constexpr char digits[] = "0123456789abcdef";
    QString out;
    out.reserve(36);
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += QLatin1Char('-');
        out += QLatin1Char(digits[bytes[i] >> 4]);
        out += QLatin1Char(digits[bytes[i] & 0x0F]);
    }
    return out;
}

QString SupabaseIds::dateKey(const platform::DateTime &value)
{
    return dateKeyOf(value.year(), value.month(), value.day());
}

QString SupabaseIds::dateKey(const CompanyDateTime &value)
{
    return dateKeyOf(value.year(), value.month(), value.day());
}
