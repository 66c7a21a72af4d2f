/*
 * Reads a picked file into memory under a byte limit and words the error for one that exceeds it.
 * The limit is tested before opening, after opening and after each chunk.
 */
#include "platform/services/file_dialogs.h"

#include <algorithm>

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace platform {

namespace {

QString fileTooLargeSentence(qint64 maxBytes)
{
    const double megabytes = double(maxBytes) / (1024.0 * 1024.0);
    // Four significant digits, trailing zeros dropped: 10485760 bytes gives 10, 1572864 gives 1.5.
    return QStringLiteral("The selected file is larger than %1 MB.")
        .arg(QLocale::c().toString(megabytes, 'g', 4));
}

} // namespace

FileTooLargeError::FileTooLargeError(qint64 maxBytes)
    : StateError(fileTooLargeSentence(maxBytes))
    , m_maxBytes(maxBytes)
{ }

QByteArray readPickedFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    // A pipe or a device has no size to ask, and opening a pipe waits for a writer.
    if (!info.isFile())
        throw StateError(QStringLiteral("Could not read the file: it is not a regular file."));
    if (info.size() > maxBytes)
        throw FileTooLargeError(maxBytes);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StateError(QStringLiteral("Could not read the file: %1").arg(file.errorString()));
    if (file.size() > maxBytes)
        throw FileTooLargeError(maxBytes);
    QByteArray bytes;
    bytes.reserve(file.size());
    constexpr qint64 kChunkBytes = 256 * 1024;
    while (true) {
        // Asks for up to one byte beyond the limit: with maxBytes 10 and 10 bytes held it reads 1,
        // so a file of exactly 10 passes and an 11th byte is noticed.
        const QByteArray chunk = file.read(std::min(kChunkBytes, maxBytes + 1 - bytes.size()));
        if (chunk.isEmpty())
            break;
        bytes += chunk;
        if (bytes.size() > maxBytes)
            throw FileTooLargeError(maxBytes);
    }
    // An empty chunk means end of file or a failed read; the error state tells them apart.
    if (file.error() != QFileDevice::NoError)
        throw StateError(QStringLiteral("Could not read the file: %1").arg(file.errorString()));
    return bytes;
}

} // namespace platform
