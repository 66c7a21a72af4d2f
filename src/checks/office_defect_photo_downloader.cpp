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

namespace office_defect_photo_downloader_detail {

// Deletes on the next turn of the event loop. The frame that owns a download may end inside one
// of the reply's own calls: an abort (on quit, or of a photo past its bound) announces the end at
// once, which resumes the frame, and goes on using the reply afterwards.
struct DeleteOnNextTurn
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace office_defect_photo_downloader_detail

QCoro::Task<QByteArray> fetchDefectPhotoBytes(QString url, qint64 maxBytes)
{
    // A client of its own per photo, gone with this frame whichever way it ends; the reply is
    // its child and goes with it.
    const std::unique_ptr<QNetworkAccessManager,
                          office_defect_photo_downloader_detail::DeleteOnNextTurn>
        client(new QNetworkAccessManager);
    QNetworkRequest request{QUrl(url)};
    QNetworkReply *reply = client->get(request);
    // Its manager goes with this frame, which a quit must end while Qt is still there.
    platform::abortOnQuit(reply);
    // Shared with the reply's handlers, which may outlive this frame by a turn of the loop.
    const auto tooLarge = std::make_shared<bool>(false);
    if (maxBytes > 0) {
        const auto refuse = [reply, tooLarge] {
            if (*tooLarge)
                return;
            *tooLarge = true;
            // Not from inside the reply's own signal.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, refuse] {
            bool announced = false;
            const qint64 size
                = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&announced);
            if (announced && size > maxBytes)
                refuse();
        });
        // Each part as it arrives, unread by us, so what the reply holds is all that came.
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBytes, refuse] {
            if (reply->bytesAvailable() > maxBytes)
                refuse();
        });
    }
    co_await reply;
    if (*tooLarge)
        throw platform::StateError(QStringLiteral("This photo is too large to show."));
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
