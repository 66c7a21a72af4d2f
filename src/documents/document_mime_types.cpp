/*
 * Checks a file against the accepted media types and the size limit before it is uploaded, giving
 * back a message to show or nothing when it passes. The two checks share the type list and the
 * size range and differ in how they treat the name. One needs a name fit to be a path segment, the
 * other a name with a known document ending.
 */
#include "documents/document_mime_types.h"

#include <algorithm>

#include "backend/storage_object_path.h"

const QStringList &DocumentMimeTypes::allowed()
{
    // Compared as whole strings, so "image/PNG" or a type with parameters after it is refused. The
    // picker's own mapping gives "image/jpeg" for JPEGs; "image/jpg" is accepted as a second
    // spelling.
    static const QStringList types{
        QStringLiteral("application/pdf"),
        QStringLiteral("application/msword"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"),
        QStringLiteral("application/vnd.ms-excel"),
        QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"),
        QStringLiteral("image/png"),
        QStringLiteral("image/jpeg"),
        QStringLiteral("image/jpg"),
    };
    return types;
}

std::optional<QString> DocumentMimeTypes::validateUpload(const QString &fileName, qint64 sizeBytes,
                                                         const QString &mimeType)
{
    if (!allowed().contains(mimeType, Qt::CaseSensitive))
        return QStringLiteral("File type is not supported.");
    // Both bounds are inclusive: 20 * 1024 * 1024 = 20,971,520 bytes passes and one byte more is
    // refused, as is an empty file.
    if (sizeBytes < 1 || sizeBytes > maxUploadBytes)
        return QStringLiteral("File must be between 1 byte and 20 MB.");
    // Trimming serves just the blank test. The path check sees the name untrimmed, as it would
    // stand in the path.
    if (fileName.trimmed().isEmpty() || !StorageObjectPath::isSafeSegment(fileName))
        return QStringLiteral("Choose a valid file name.");
    return std::nullopt;
}

std::optional<QString> DocumentMimeTypes::validateLabelledUpload(const QString &fileName,
                                                                 qint64 sizeBytes,
                                                                 const QString &mimeType)
{
    // Needed beside the type check because DocumentMimeTypes sees "notes.txt" from the picker as
    // "image/jpeg", which is an accepted type.
    static const QStringList endings{QStringLiteral(".pdf"),  QStringLiteral(".doc"),
                                     QStringLiteral(".docx"), QStringLiteral(".xls"),
                                     QStringLiteral(".xlsx"), QStringLiteral(".png"),
                                     QStringLiteral(".jpg"),  QStringLiteral(".jpeg")};
    const QString name = fileName.trimmed().toLower();
    const bool knownEnding = std::any_of(endings.cbegin(), endings.cend(), [&](const QString &end) {
        // The name must be longer than the ending: ".pdf" alone has 4 characters, not more than 4,
        // and is refused, while "a.pdf" passes.
        return name.size() > end.size() && name.endsWith(end);
    });
    if (!knownEnding || !allowed().contains(mimeType, Qt::CaseSensitive))
        return QStringLiteral("File type is not supported.");
    if (sizeBytes < 1 || sizeBytes > maxUploadBytes)
        return QStringLiteral("File must be between 1 byte and 20 MB.");
    return std::nullopt;
}
