/*
 * Vets object paths one segment at a time and refuses a bad one by throwing, without repairing it.
 * One segment test serves both directions: join applies it to the pieces before gluing them,
 * checked to the pieces of a finished path.
 */
#include "backend/storage_object_path.h"

#include <algorithm>

#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace StorageObjectPath {

bool isSafeSegment(const QString &segment)
{
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        return false;
    for (const QChar c : segment) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

bool isSafePath(const QString &path)
{
    // The split keeps empty parts, so "", "/a", "a/" and "a//b" each yield an empty segment and
    // are refused.
    const QStringList segments = path.split(QLatin1Char('/'));
    return std::all_of(segments.cbegin(), segments.cend(), isSafeSegment);
}

QString join(const QStringList &segments)
{
    if (segments.isEmpty())
        throw platform::ArgumentError(QStringLiteral("A storage path needs at least one segment."));
    for (const QString &segment : segments) {
        if (!isSafeSegment(segment))
            throw platform::ArgumentError(
                QStringLiteral("Not a usable storage path segment: \"%1\"").arg(segment));
    }
    return segments.join(QLatin1Char('/'));
}

QString checked(const QString &path)
{
    if (!isSafePath(path))
        throw platform::ArgumentError(
            QStringLiteral("Not a usable storage path: \"%1\"").arg(path));
    return path;
}

} // namespace StorageObjectPath
