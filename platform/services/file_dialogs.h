#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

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
    // Extensions without the dot ("pdf", "xlsx"); empty allows any file.
    virtual QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) = 0;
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
