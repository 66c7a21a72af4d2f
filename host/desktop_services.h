#pragma once

#include "platform/services/file_dialogs.h"
#include "platform/services/outward_services.h"

namespace host {

// The desktop's halves of the platform services that need the window system.

class DialogFilePicker final : public platform::FilePicker
{
public:
    QCoro::Task<std::optional<platform::PickedFile>> pickFile(QStringList extensions,
                                                              qint64 maxBytes) override;
};

class DialogFileSelector final : public platform::FileSelector
{
public:
    QCoro::Task<std::optional<QString>> getSaveLocation(QString suggestedName,
                                                        QString mediaType) override;
    QCoro::Task<QStringList> openImageFiles(bool multiple) override;
};

// Hands the PDF to the system's viewer, whose print command prints it.
class SystemViewerPdfPrinter final : public platform::PdfPrinter
{
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
};

// Shows the system print dialog (A4 offered, the job named as asked) and prints the document's
// pages as they are: the document is already laid out, whatever page format is chosen. False
// when the dialog is cancelled.
class DialogPdfPrinter final : public platform::PdfPrinter
{
public:
    QCoro::Task<bool> printPdf(QByteArray pdf, QString jobName) override;
};

// A desktop has no share sheet: the text goes to the clipboard.
class ClipboardShareSheet final : public platform::ShareSheet
{
public:
    QCoro::Task<> shareText(QString text, QString subject) override;
};

// The system clipboard, as plain text.
class SystemClipboard final : public platform::Clipboard
{
public:
    QCoro::Task<> setText(QString text) override;
};

class SystemUrlLauncher final : public platform::UrlLauncher
{
public:
    QCoro::Task<bool> canLaunch(QUrl url) override;
    QCoro::Task<bool> launch(QUrl url) override;
};

// The part of a job name that may stand in a file name.
QString safeFileStem(const QString &name, const QString &fallback);

} // namespace host
