/*
 * Makes invite codes by drawing 128 random bits, laying them out as 16 bytes and writing those as
 * one base 36 number behind a fixed prefix.
 */
#include "workplace/invite_code.h"

#include <QRandomGenerator>
#include <array>

namespace InviteCode {

QString fromRandomBytes(const QByteArray &bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Repeated division of the big-endian number by 36, most significant byte first.
    QByteArray number = bytes;
    QString reversed;
    // Starts true so that one pass runs even for empty or all-zero bytes, which give "QV-0".
    bool nonZero = true;
    // Bytes 01 00 are 256: the first pass leaves 7 with remainder 4, the second 0 with remainder
    // 7, so reversed is "47" and the code "QV-74".
    while (nonZero) {
        nonZero = false;
        unsigned remainder = 0;
        for (char &byte : number) {
            const unsigned value = (remainder << 8) | static_cast<unsigned char>(byte);
            // The remainder stays below 36, so value is at most 9215 and the quotient still fits a
            // byte.
            byte = static_cast<char>(value / 36);
            remainder = value % 36;
            nonZero = nonZero || byte != 0;
        }
        reversed.append(QLatin1Char(kDigits[remainder]));
    }
    QString digits;
    digits.reserve(reversed.size());
    for (qsizetype i = reversed.size() - 1; i >= 0; --i)
        digits.append(reversed.at(i));
    return QStringLiteral("QV-") + digits;
}

QString generate()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    QByteArray bytes;
    bytes.reserve(16);
    for (const quint32 word : words) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.append(static_cast<char>((word >> shift) & 0xFF));
    }
    return fromRandomBytes(bytes);
}

} // namespace InviteCode
