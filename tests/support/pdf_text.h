#pragma once

#include <QByteArray>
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

} // namespace testsupport
