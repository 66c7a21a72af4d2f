#include "checks/office_defect_photo_downloader.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

#include "platform/async/abort_on_quit.h"
#include "reports/report_file_exporter.h"

DefectPhotoHttpError::DefectPhotoHttpError(int statusCode)
    : platform::Error(QStringLiteral("Failed to download photo (HTTP %1)").arg(statusCode))
    , m_statusCode(statusCode)
{ }

QCoro::Task<QByteArray> fetchDefectPhotoBytes(QString url)
{
    // A client of its own per photo, gone with this frame whichever way it ends.
    auto client = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    std::unique_ptr<QNetworkReply> reply(client->get(request));
    // Its manager goes with this frame, which a quit must end while Qt is still there.
    platform::abortOnQuit(reply.get());
    co_await reply.get();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw platform::StateError(OfficeDefectPhotoDownloader::networkFailureMessage);
    const int code = status.toInt();
    if (code != 200)
        throw DefectPhotoHttpError(code);
    co_return reply->readAll();
}

QCoro::Task<QString> OfficeDefectPhotoDownloader::download(DefectAttachment attachment)
{
    const QString url = attachment.signedUrl.value_or(QString()).trimmed();
    if (url.isEmpty())
        throw platform::StateError(QStringLiteral("This photo is not available to download yet."));
    QByteArray bytes = co_await fetchDefectPhotoBytes(url);
    const std::unique_ptr<ReportFileExporter> exporter = createReportFileExporter();
    const QString name = downloadFilename(attachment);
    const QString type = mimeType(attachment);
    QString path = co_await exporter->exportBytes(std::move(bytes), name, type);
    co_return path;
}

QString OfficeDefectPhotoDownloader::mimeType(const DefectAttachment &attachment)
{
    const QString type = attachment.contentType.trimmed();
    return type.isEmpty() ? QStringLiteral("image/jpeg") : type;
}

QString OfficeDefectPhotoDownloader::bareFileName(const QString &text)
{
    QString name = text;
    const qsizetype cut
        = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    name.removeIf([](QChar c) { return c.category() == QChar::Other_Control; });
    name = name.trimmed();
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

QString OfficeDefectPhotoDownloader::downloadFilename(const DefectAttachment &attachment)
{
    const QString stored = bareFileName(attachment.fileName.trimmed());
    if (!stored.isEmpty())
        return stored;
    const QString id = bareFileName(attachment.id);
    return QStringLiteral("defect-photo-") + id + extensionForMime(mimeType(attachment));
}

QString OfficeDefectPhotoDownloader::extensionForMime(const QString &mediaType)
{
    const QString type = mediaType.toLower();
    if (type == QLatin1String("image/png"))
        return QStringLiteral(".png");
    if (type == QLatin1String("image/webp"))
        return QStringLiteral(".webp");
    if (type == QLatin1String("image/gif"))
        return QStringLiteral(".gif");
    if (type == QLatin1String("image/heic"))
        return QStringLiteral(".heic");
    if (type == QLatin1String("image/heif"))
        return QStringLiteral(".heif");
    return QStringLiteral(".jpg");
}
