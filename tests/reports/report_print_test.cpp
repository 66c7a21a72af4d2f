/*
 * Drives ReportPrint::printPdf against a recording printer and checks what reaches that printer
 * and what comes back to the caller. SetUp installs the fixture's printer in PlatformServices and
 * TearDown resets the services, so the scripted answer and the recorded jobs stay within one test.
 */
#include "reports/report_print.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/registry/platform_services.h"
#include "platform/services/outward_services.h"
#include "support/await_task.h"
#include "support/expect_error.h"

using platform::PlatformServices;

namespace {

class ReportPrintTest : public ::testing::Test
{
protected:
    void SetUp() override { PlatformServices::setPdfPrinter(m_printer); }
    void TearDown() override { PlatformServices::reset(); }

    std::shared_ptr<platform::RecordingPdfPrinter> m_printer
        = std::make_shared<platform::RecordingPdfPrinter>();
};

} // namespace

TEST_F(ReportPrintTest, PrinterGetsTheReadyBytesUnderTheJobNameDocumentPrintedOrCancelled)
{
    const QByteArray pdf("%PDF-1.4 built once");
    for (const bool printed : {true, false}) {
        SCOPED_TRACE(printed);
        // The answer is scripted before the call: true for printed, false for cancelled. A
        // cancelled job is recorded too, hence two jobs below.
        m_printer->answer(printed);
        testsupport::awaitTask(ReportPrint::printPdf(pdf));
    }
    ASSERT_EQ(m_printer->jobs().size(), 2);
    for (const auto &job : m_printer->jobs()) {
        EXPECT_EQ(job.pdf, pdf);
        EXPECT_EQ(job.jobName, QStringLiteral("Document"));
    }
}

TEST_F(ReportPrintTest, FailingPrinterReachesTheCallerWithItsMessage)
{
    m_printer->failWith(QStringLiteral("No printer is available."));
    testsupport::expectStateError(
        [] { testsupport::awaitTask(ReportPrint::printPdf(QByteArray("%PDF"))); },
        "No printer is available.");
}
