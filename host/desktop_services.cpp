#include "host/desktop_services.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

#include "platform/errors/errors.h"

namespace host {

namespace {

QWidget *dialogParent()
{
    return QApplication::activeWindow();
}

// Shows the dialog without a nested event loop and waits for the user's answer.
QCoro::Task<QStringList> askDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> guard(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (!guard || result != QDialog::Accepted)
        co_return QStringList();
    co_return guard->selectedFiles();
}

QString filterFor(const QString &mediaType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mediaType);
    return type.isValid() ? type.filterString() : QString();
}

} // namespace

QCoro::Task<std::optional<platform::PickedFile>> DialogFilePicker::pickFile(QStringList extensions)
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
    QFile file(chosen.first());
    if (!file.open(QIODevice::ReadOnly))
        throw platform::StateError(
            QStringLiteral("Could not read the file: %1").arg(file.errorString()));
    co_return platform::PickedFile{QFileInfo(file).fileName(), chosen.first(), file.readAll()};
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

QCoro::Task<> ClipboardShareSheet::shareText(QString text, QString subject)
{
    QApplication::clipboard()->setText(subject.isEmpty() ? text
                                                         : subject + QStringLiteral("\n\n") + text);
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
