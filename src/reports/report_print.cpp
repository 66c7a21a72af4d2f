/*
 * Passes a finished PDF and the fixed job name to the platform's printer service and waits.
 */
#include "reports/report_print.h"

#include "platform/registry/platform_services.h"

namespace ReportPrint {

QCoro::Task<> printPdf(QByteArray pdf)
{
    const std::shared_ptr<platform::PdfPrinter> printer = platform::PlatformServices::pdfPrinter();
    co_await printer->printPdf(std::move(pdf), jobName);
}

} // namespace ReportPrint
