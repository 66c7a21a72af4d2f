/*
 * Lets the user pick one document through the platform's file picker and returns its bytes and
 * name with a media type worked out from the name. The content is never inspected, so the media
 * type is as good as the file's ending. Cancelling is an ordinary empty result, whereas a file
 * that arrives without bytes is an error.
 */
#include "documents/document_file_picker.h"

#include <QStringList>

#include "documents/document_mime_types.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/services/file_dialogs.h"

QCoro::Task<std::optional<PickedDocumentFile>> DocumentFilePicker::pickDocument()
{
    const auto picker = platform::PlatformServices::filePicker();
    // Endings without the dot, as the picker takes them. A new one also needs a branch in
    // mimeFromName, or it would be labelled a JPEG, and its type must be in
    // DocumentMimeTypes::allowed to pass the upload checks.
    QStringList extensions{QStringLiteral("pdf"), QStringLiteral("doc"),  QStringLiteral("docx"),
                           QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("png"),
                           QStringLiteral("jpg"), QStringLiteral("jpeg")};
    const std::optional<platform::PickedFile> picked
        = co_await picker->pickFile(std::move(extensions), DocumentMimeTypes::maxUploadBytes);
    // Must come before the bytes are looked at, since there is no file to look into when nothing
    // was chosen.
    if (!picked)
        co_return std::nullopt;
    // Empty contents are the one sign of failure checked here, so the message covers both an
    // unreadable file and one over the size limit.
    if (picked->bytes.isEmpty())
        throw platform::StateError(QStringLiteral(
            "Could not read the selected file. Try a smaller file or a different format."));
    co_return PickedDocumentFile{picked->bytes, picked->name, mimeFromName(picked->name)};
}

QString DocumentFilePicker::mimeFromName(const QString &fileName)
{
    // Lower-casing makes "Report.DOCX" match ".docx". The order of the tests is free, because a
    // name ending in ".docx" does not end in ".doc".
    const QString name = fileName.toLower();
    if (name.endsWith(QLatin1String(".pdf")))
        return QStringLiteral("application/pdf");
    if (name.endsWith(QLatin1String(".doc")))
        return QStringLiteral("application/msword");
    if (name.endsWith(QLatin1String(".docx")))
        return QStringLiteral(
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    if (name.endsWith(QLatin1String(".xls")))
        return QStringLiteral("application/vnd.ms-excel");
    if (name.endsWith(QLatin1String(".xlsx")))
        return QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    if (name.endsWith(QLatin1String(".png")))
        return QStringLiteral("image/png");
    return QStringLiteral("image/jpeg");
}
