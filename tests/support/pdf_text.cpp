#include "support/pdf_text.h"

#include <QProcess>
#include <QTemporaryFile>
#include <stdexcept>

namespace testsupport {

namespace {

QString runTool(const QString &tool, QStringList arguments, const QByteArray &pdf)
{
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw std::runtime_error("could not write the PDF to a temporary file");
    arguments.append(file.fileName());
    if (tool == QStringLiteral("pdftotext"))
        arguments.append(QStringLiteral("-"));
    QProcess process;
    process.start(tool, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error((tool + QStringLiteral(" failed (is poppler-utils installed?): ")
                                  + QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString pdfText(const QByteArray &pdf)
{
    return runTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")},
                   pdf);
}

QStringList pdfPages(const QByteArray &pdf)
{
    QStringList pages = pdfText(pdf).split(QLatin1Char('\f'));
    // pdftotext ends every page with a form feed, the last one included.
    if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfInfo(const QByteArray &pdf)
{
    return runTool(QStringLiteral("pdfinfo"), {}, pdf);
}

} // namespace testsupport
