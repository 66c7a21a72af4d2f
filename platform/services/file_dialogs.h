#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/errors/errors.h"

namespace platform {

// A picked file larger than its caller takes; nothing of it was read.
class FileTooLargeError final : public StateError
{
public:
    explicit FileTooLargeError(qint64 maxBytes);
    qint64 maxBytes() const { return m_maxBytes; }

private:
    qint64 m_maxBytes;
};

// A picked file's bytes when it holds at most maxBytes. Its size is asked before anything is
// read, and the read stops past the bound for a file that grows meanwhile or tells no size.
// Throws FileTooLargeError past the bound, and a StateError when the file cannot be read.
QByteArray readPickedFile(const QString &path, qint64 maxBytes);

// A file the user picked: its name, its local path and its contents.
struct PickedFile
{
    QString name;
    QString path;
    QByteArray bytes;
};

// Picking files to read, by extension (documents, rota spreadsheets). None when the user
// cancels.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // Extensions without the dot ("pdf", "xlsx"); empty allows any file. A file of more than
    // maxBytes is not read: the pick fails with FileTooLargeError.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions, qint64 maxBytes)
        = 0;
};

// The system's open and save dialogs. None when the user cancels.
class FileSelector
{
public:
    virtual ~FileSelector() = default;
    // A place to save to, suggested name and media type given; no initial folder.
    virtual QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName,
                                                                QString mediaType)
        = 0;
    // Image files to open (the photo picker's library choice).
    virtual QCoro::Task<QStringList> openImageFiles(bool multiple) = 0;
};

} // namespace platform
