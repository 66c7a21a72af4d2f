#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

// Printing of a report document that is already built: the same bytes as the PDF download,
// whatever page format the printer is set to.
namespace ReportPrint {

inline const QString jobName = QStringLiteral("Document");

// Hands the document to the platform's printer service and completes when its dialog closes,
// printed or cancelled alike: neither is an error. A failing service reaches the caller.
QCoro::Task<> printPdf(QByteArray pdf);

} // namespace ReportPrint
