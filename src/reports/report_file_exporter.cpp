/*
 * Saves text or bytes at a place the user picks: text is encoded and passed to the byte path, so
 * the dialog, the write and the errors are handled in one method.
 */
#include "reports/report_file_exporter.h"

#include <QSaveFile>
#include <optional>

#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"

QCoro::Task<QString> IoReportFileExporter::exportText(QString contents, QString suggestedFileName)
{
    // QString::toUtf8 never writes a byte-order mark.
    QByteArray bytes = contents.toUtf8();
    co_return co_await exportBytes(std::move(bytes), std::move(suggestedFileName),
                                   QStringLiteral("text/csv"));
}

QCoro::Task<QString> IoReportFileExporter::exportBytes(QByteArray bytes, QString suggestedFileName,
                                                       QString mediaType)
{
    const std::shared_ptr<platform::FileSelector> selector
        = platform::PlatformServices::fileSelector();
    const std::optional<QString> path
        = co_await selector->getSaveLocation(std::move(suggestedFileName), std::move(mediaType));
    if (!path)
        throw ReportExportCancelled();
    // Written whole or not at all: a failed write leaves the file that was there.
    QSaveFile file(*path);
    // The order matters, as the first step to fail skips the rest. A short write, or the -1 of a
    // failed one, differs from the size and so is not committed; QSaveFile then drops its
    // temporary file when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw platform::StateError(
            QStringLiteral("Could not save the file: %1").arg(file.errorString()));
    co_return *path;
}

std::unique_ptr<ReportFileExporter> createReportFileExporter()
{
    return std::make_unique<IoReportFileExporter>();
}
