#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// A file picked to upload: its contents, its name and its media type.
struct PickedDocumentFile
{
    QByteArray bytes;
    QString fileName;
    QString mimeType;
};

// Picking one document file from the device: PDF, Word, Excel, PNG or JPEG.
class DocumentFilePicker
{
public:
    DocumentFilePicker() = delete;

    // None when nothing was chosen. An empty file, or one larger than an upload takes (which is
    // then not read), fails with a StateError carrying the sentence to show.
    static QCoro::Task<std::optional<PickedDocumentFile>> pickDocument();
    // By the lower-cased name's ending; anything unknown is taken for a JPEG.
    static QString mimeFromName(const QString &fileName);
};
