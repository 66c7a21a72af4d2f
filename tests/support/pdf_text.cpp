/*
 * Reads a PDF back through poppler's command line tools, so that its text, word positions, fonts
 * and drawing errors can be checked. Each function picks a tool and its options and hands them to
 * one runner, which writes the bytes to a temporary file, waits for the process and throws when it
 * fails. Page splitting and word parsing work on the text that the runner returns.
 */
#include "support/pdf_text.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <stdexcept>

namespace testsupport {

namespace {

QString runTool(const QString &tool, QStringList arguments, const QByteArray &pdf,
                QString *errors = nullptr)
{
    QTemporaryFile file;
    // The flush matters because another process opens the file by name and would miss bytes still
    // buffered here.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw std::runtime_error("could not write the PDF to a temporary file");
    arguments.append(file.fileName());
    // Without the dash pdftotext writes its text to a file of its own rather than to standard
    // output.
    if (tool == QStringLiteral("pdftotext"))
        arguments.append(QStringLiteral("-"));
    // Holds the page images that pdftoppm draws; the directory and the PDF copy are deleted when
    // this function returns or throws.
    QTemporaryDir images;
    if (tool == QStringLiteral("pdftoppm"))
        arguments.append(images.filePath(QStringLiteral("page")));
    QProcess process;
    process.start(tool, arguments);
    // The wait also fails when the tool could not be started, so a missing tool and one running
    // past 30 seconds both end here.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error((tool + QStringLiteral(" failed (is poppler-utils installed?): ")
                                  + QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    if (errors)
        *errors = QString::fromLocal8Bit(process.readAllStandardError());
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

QList<PdfWord> pdfWords(const QByteArray &pdf)
{
    const QString html
        = runTool(QStringLiteral("pdftotext"),
                  {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf);
    // Matches either a page's opening tag or a whole word, so one pass in document order tells
    // which page each word is on.
    static const QRegularExpression item(QStringLiteral(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    QList<PdfWord> words;
    // The first page tag raises this to 0 before any word is read.
    int page = -1;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (match.captured(0).startsWith(QStringLiteral("<page"))) {
            ++page;
            continue;
        }
        QString text = match.captured(5);
        // The ampersand comes last: "&amp;lt;" must end as the literal "&lt;", and decoding it
        // first would turn that into "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({page, text, match.captured(1).toDouble(), match.captured(2).toDouble(),
                      match.captured(3).toDouble(), match.captured(4).toDouble()});
    }
    return words;
}

QString pdfFonts(const QByteArray &pdf)
{
    return runTool(QStringLiteral("pdffonts"), {}, pdf);
}

QString pdfDrawingComplaints(const QByteArray &pdf)
{
    QString errors;
    // At 36 dpi a page 600 points wide is drawn 300 pixels wide, which keeps the run short; only
    // the error output is kept.
    runTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("36")}, pdf, &errors);
    return errors;
}

} // namespace testsupport
