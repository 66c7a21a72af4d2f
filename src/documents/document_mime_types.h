#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The files the office may publish as company documents.
class DocumentMimeTypes
{
public:
    DocumentMimeTypes() = delete;

    static constexpr qint64 maxUploadBytes = 20 * 1024 * 1024;

    // PDF, Word, Excel, PNG and JPEG, spelled exactly as listed (the check is case-sensitive).
    static const QStringList &allowed();

    // The first failing message, or none when the file may be uploaded. The name becomes one
    // segment of the stored object's path as it is, so a name that cannot stand there safely
    // (empty, "." or "..", a slash, a backslash, a control character) is refused.
    static std::optional<QString> validateUpload(const QString &fileName, qint64 sizeBytes,
                                                 const QString &mimeType);
    // For a file stored under a path made of ids (vehicle document versions, drivers' compliance
    // evidence), where the picked name is only a label: the type must be an accepted one and
    // the name must end as such a file does, since the picker takes an unknown ending for a
    // JPEG; then the size as above.
    static std::optional<QString> validateLabelledUpload(const QString &fileName, qint64 sizeBytes,
                                                         const QString &mimeType);
};
