#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace localbackend {

// Decodes percent-encoding strictly: every '%' must start two hex digits and the bytes must be
// valid UTF-8; anything else gives nullopt rather than a guess. In query components '+' is a
// space, as HTML forms and URLSearchParams write it.
std::optional<QString> percentDecode(QByteArrayView encoded, bool plusIsSpace = false);

// Splits a raw query on '&' and each pair on its first '='; keys and values are decoded
// afterwards, so an encoded "&" or "=" inside a value never splits it. Nullopt on bad encoding.
std::optional<QList<QPair<QString, QString>>> decodeQuery(QByteArrayView rawQuery);

// Splits a raw path on '/' and decodes every segment on its own. Nullopt on bad encoding, on an
// empty, "." or ".." segment, or on a segment that decodes to a '/' or a NUL.
std::optional<QStringList> decodePathSegments(QByteArrayView rawPath);

// Encodes one path segment (everything but unreserved characters).
QByteArray encodePathSegment(const QString &segment);

} // namespace localbackend
