#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The text of a PDF as a reader would copy it, read back with poppler's pdftotext in its layout
// mode (columns kept on one line). Throws when the tool is missing or refuses the file.
QString pdfText(const QByteArray &pdf);
// The text of each page, in order.
QStringList pdfPages(const QByteArray &pdf);
// pdfinfo's report of the file (page count, page size, title).
QString pdfInfo(const QByteArray &pdf);

// A word as pdftotext places it: its box in points from the page's top left corner.
struct PdfWord
{
    int page = 0; // from 0
    QString text;
    double xMin = 0;
    double yMin = 0;
    double xMax = 0;
    double yMax = 0;
};
QList<PdfWord> pdfWords(const QByteArray &pdf);
// pdffonts' table of the fonts in the file.
QString pdfFonts(const QByteArray &pdf);
// What poppler complains of while drawing every page (pdftoppm's error output); empty when
// the file draws cleanly.
QString pdfDrawingComplaints(const QByteArray &pdf);

} // namespace testsupport
