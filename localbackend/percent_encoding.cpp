/*
 * Converts between percent-encoded URL text and QString, for single strings, query pairs and path
 * segments. Raw input is cut at its separators first and percentDecode then runs on the pieces, so
 * an encoded separator stays data. One bad piece makes the whole query or path come back as
 * nullopt.
 */
#include "localbackend/percent_encoding.h"

#include <QStringDecoder>
#include <QUrl>

namespace localbackend {

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

std::optional<QString> percentDecode(QByteArrayView encoded, bool plusIsSpace)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (c == '%') {
            // Two more characters must follow the '%': "%4" has size 2, so 0 + 2 >= 2 refuses it,
            // while "%41" passes and becomes the byte 0x41.
            if (i + 2 >= encoded.size())
                return std::nullopt;
            const int high = hexValue(encoded[i + 1]);
            const int low = hexValue(encoded[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes.append(char(high * 16 + low));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            bytes.append(' ');
        } else {
            bytes.append(c);
        }
    }
    // Stateless makes a multi-byte sequence cut off at the end an error; a stateful decoder would
    // hold the bytes back and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QList<QPair<QString, QString>>> decodeQuery(QByteArrayView rawQuery)
{
    QList<QPair<QString, QString>> pairs;
    if (rawQuery.isEmpty())
        return pairs;
    const QByteArray raw = rawQuery.toByteArray();
    for (const QByteArray &part : raw.split('&')) {
        if (part.isEmpty())
            continue;
        const qsizetype equals = part.indexOf('=');
        const QByteArray rawKey = equals < 0 ? part : part.left(equals);
        // "a" and "a=" decode alike, to an empty value.
        const QByteArray rawValue = equals < 0 ? QByteArray() : part.mid(equals + 1);
        auto key = percentDecode(rawKey, true);
        auto value = percentDecode(rawValue, true);
        if (!key || !value)
            return std::nullopt;
        pairs.append({*key, *value});
    }
    return pairs;
}

std::optional<QStringList> decodePathSegments(QByteArrayView rawPath)
{
    QStringList segments;
    const QByteArray raw = rawPath.toByteArray();
    // A leading, trailing or doubled '/' yields an empty part, which is refused below, so the path
    // must arrive without its leading slash.
    for (const QByteArray &part : raw.split('/')) {
        auto segment = percentDecode(part, false);
        // Tested after decoding, so "%2e%2e" is refused just as ".." is.
        if (!segment || segment->isEmpty() || *segment == QLatin1String(".")
            || *segment == QLatin1String("..") || segment->contains(QLatin1Char('/'))
            || segment->contains(QChar(0)))
            return std::nullopt;
        segments.append(*segment);
    }
    return segments;
}

QByteArray encodePathSegment(const QString &segment)
{
    return QUrl::toPercentEncoding(segment);
}

} // namespace localbackend
