#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>

// The user closed the save dialog without choosing a place. Callers treat it as a silent no-op.
class ReportExportCancelled final : public std::exception
{
public:
    const char *what() const noexcept override { return "report export cancelled"; }
};

// Saves a generated file (CSV, PDF, a photo, a template) where the user chooses and returns the
// saved file's local path. A failing dialog or write reaches the caller unchanged.
class ReportFileExporter
{
public:
    virtual ~ReportFileExporter() = default;
    // UTF-8 without a byte-order mark, offered as CSV.
    virtual QCoro::Task<QString> exportText(QString contents, QString suggestedFileName) = 0;
    virtual QCoro::Task<QString> exportBytes(QByteArray bytes, QString suggestedFileName,
                                             QString mediaType)
        = 0;
};

// Asks the platform's save dialog for the place and writes the file there, replacing one that
// is there.
class IoReportFileExporter final : public ReportFileExporter
{
public:
    QCoro::Task<QString> exportText(QString contents, QString suggestedFileName) override;
    QCoro::Task<QString> exportBytes(QByteArray bytes, QString suggestedFileName,
                                     QString mediaType) override;
};

std::unique_ptr<ReportFileExporter> createReportFileExporter();
