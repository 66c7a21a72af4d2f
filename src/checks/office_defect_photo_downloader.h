#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include "checks/defect.h"
#include "platform/errors/errors.h"

// A photo answered with a status other than 200. The message names the status only: the
// signed link is a credential for an hour and is never put in a message or a log.
class DefectPhotoHttpError final : public platform::Error
{
public:
    explicit DefectPhotoHttpError(int statusCode);

    int statusCode() const noexcept { return m_statusCode; }

private:
    int m_statusCode;
};

// The body of a successful GET of the link; a fixed sentence for a network failure (whose own
// text would carry the link). With a bound above 0, a body larger than it is refused and never
// held whole: one announced larger is given up as its head arrives, before any of it is read;
// one that does not say its size is given up as soon as more than the bound has arrived.
QCoro::Task<QByteArray> fetchDefectPhotoBytes(QString url, qint64 maxBytes = 0);

// Fetches a defect photo from its signed link and saves it where the user chooses.
class OfficeDefectPhotoDownloader
{
public:
    OfficeDefectPhotoDownloader() = delete;

    static inline const QString networkFailureMessage
        = QStringLiteral("The photo could not be reached. Check the connection and try again.");

    // The saved file's path. Throws ReportExportCancelled when the save dialog is closed.
    static QCoro::Task<QString> download(DefectAttachment attachment);

    // The stored content type, trimmed, in its own letter case; "image/jpeg" when blank.
    static QString mimeType(const DefectAttachment &attachment);
    // The stored file name cut to a bare name (no folders, "..", or control characters), else
    // "defect-photo-<id>" and the media type's extension.
    static QString downloadFilename(const DefectAttachment &attachment);
    static QString extensionForMime(const QString &mediaType);
    // The last path segment of the text without control characters; empty when that leaves no
    // name ("", ".", "..").
    static QString bareFileName(const QString &text);
};
