#include "host/desktop_services.h"

#include <algorithm>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

#include "platform/errors/errors.h"

namespace host {

namespace {

QWidget *dialogParent()
{
    // A window that was closed can still be the active one; a dialog over it would never show.
    QWidget *window = QApplication::activeWindow();
    return window && window->isVisible() ? window : nullptr;
}

// Shows the dialog without a nested event loop and waits for the user's answer. The dialog is
// deleted only once the answer is in: the awaited signal arrives queued with the dialog as its
// context, so a dialog deleted on closing would drop it and the wait would never end.
QCoro::Task<QStringList> askDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard)
        co_return QStringList();
    const QStringList chosen = result == QDialog::Accepted ? guard->selectedFiles() : QStringList();
    guard->deleteLater();
    co_return chosen;
}

QString filterFor(const QString &mediaType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mediaType);
    return type.isValid() ? type.filterString() : QString();
}

} // namespace

QCoro::Task<std::optional<platform::PickedFile>> DialogFilePicker::pickFile(QStringList extensions,
                                                                            qint64 maxBytes)
{
    auto *dialog = new QFileDialog(dialogParent());
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!extensions.isEmpty()) {
        QStringList patterns;
        for (const QString &extension : extensions)
            patterns.append(QStringLiteral("*.") + extension);
        dialog->setNameFilter(patterns.join(QLatin1Char(' ')));
    }
    const QStringList chosen = co_await askDialog(dialog);
    if (chosen.isEmpty())
        co_return std::nullopt;
    const QString path = chosen.first();
    QByteArray bytes = platform::readPickedFile(path, maxBytes);
    co_return platform::PickedFile{QFileInfo(path).fileName(), path, std::move(bytes)};
}

QCoro::Task<std::optional<QString>> DialogFileSelector::getSaveLocation(QString suggestedName,
                                                                        QString mediaType)
{
    auto *dialog = new QFileDialog(dialogParent());
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(suggestedName);
    const QString filter = filterFor(mediaType);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    const QStringList chosen = co_await askDialog(dialog);
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<QStringList> DialogFileSelector::openImageFiles(bool multiple)
{
    auto *dialog = new QFileDialog(dialogParent());
    dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.jpg *.jpeg *.png *.heic *.webp)"));
    co_return co_await askDialog(dialog);
}

QString safeFileStem(const QString &name, const QString &fallback)
{
    QString stem = name;
    stem.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("-"));
    while (stem.startsWith(QLatin1Char('.')) || stem.startsWith(QLatin1Char('-')))
        stem.remove(0, 1);
    return stem.isEmpty() ? fallback : stem;
}

QCoro::Task<bool> SystemViewerPdfPrinter::printPdf(QByteArray pdf, QString jobName)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation)
        + QStringLiteral("/plimsorra_print");
    if (!QDir().mkpath(folder))
        co_return false;
    QSaveFile file(folder + QLatin1Char('/') + safeFileStem(jobName, QStringLiteral("PlimSorra"))
                   + QStringLiteral(".pdf"));
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        co_return false;
    co_return QDesktopServices::openUrl(QUrl::fromLocalFile(file.fileName()));
}

QCoro::Task<bool> DialogPdfPrinter::printPdf(QByteArray pdf, QString jobName)
{
    // Read from memory rather than from a temporary copy, so no print leaves a file behind.
    QBuffer source(&pdf);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw platform::StateError(QStringLiteral("The document could not be read for printing."));

    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(true);
    auto *dialog = new QPrintDialog(printer.get(), dialogParent());
    // The dialog works on the printer for as long as it lives: the connection, dropped with the
    // dialog, holds the printer until then.
    QObject::connect(dialog, &QObject::destroyed, dialog, [printer] {});
    QPointer<QPrintDialog> guard(dialog);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    // The theme's buttons are wider than the platform's; Qt's own layout of this dialog would
    // squeeze "Properties" below its label and cut it.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        button->setMinimumWidth(button->sizeHint().width());
    // Deleted only once the answer is in, as the file dialogs are: a dialog deleted on closing
    // would drop the queued answer, and the print would never end.
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;

    int first = 0;
    int last = document.pageCount() - 1;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        first = std::clamp(printer->fromPage() - 1, 0, last);
        last = std::clamp(printer->toPage() - 1, first, last);
    }
    QPainter painter;
    if (!painter.begin(printer.get()))
        throw platform::StateError(QStringLiteral("The printer could not be started."));
    // Pages go to the printer as images; 300 dots per inch is a printer's full detail without
    // a page of a high-resolution printer taking hundreds of megabytes.
    const double dpi = std::min(300, printer->resolution());
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer->newPage();
        const QSizeF points = document.pagePointSize(page);
        const QImage image = document.render(page, (points * dpi / 72.0).toSize());
        const QRectF target = printer->pageLayout().fullRectPixels(printer->resolution());
        painter.drawImage(target, image);
    }
    painter.end();
    co_return true;
}

QCoro::Task<> ClipboardShareSheet::shareText(QString text, QString subject)
{
    QApplication::clipboard()->setText(subject.isEmpty() ? text
                                                         : subject + QStringLiteral("\n\n") + text);
    co_return;
}

QCoro::Task<> SystemClipboard::setText(QString text)
{
    QApplication::clipboard()->setText(text);
    co_return;
}

QCoro::Task<bool> SystemUrlLauncher::canLaunch(QUrl url)
{
    // Phone settings links have nothing to open on a desktop.
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                     QStringLiteral("mailto"), QStringLiteral("tel"),
                                     QStringLiteral("file")};
    co_return url.isValid() && schemes.contains(url.scheme(), Qt::CaseInsensitive);
}

QCoro::Task<bool> SystemUrlLauncher::launch(QUrl url)
{
    const bool launchable = co_await canLaunch(url);
    co_return launchable &&QDesktopServices::openUrl(url);
}

} // namespace host
