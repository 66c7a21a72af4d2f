#pragma once

#include <QString>
#include <QStringList>

// Object paths inside a storage bucket: segments joined with "/". Nothing from outside (a picked
// file name, an id) may shape a path unchecked, so segments are vetted before they are joined:
// no empty segment, no "." or "..", no "/" or "\" inside one, no control characters. Percent-
// encoding happens when the request is built.
namespace StorageObjectPath {

bool isSafeSegment(const QString &segment);
// Whether every "/"-separated segment of the path is safe.
bool isSafePath(const QString &path);
// The segments joined with "/"; ArgumentError naming the first unsafe segment.
QString join(const QStringList &segments);
// The path unchanged when safe; ArgumentError otherwise.
QString checked(const QString &path);

} // namespace StorageObjectPath
