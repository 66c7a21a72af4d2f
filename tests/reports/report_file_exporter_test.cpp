/*
 * Runs report exports against real files in a temporary folder, with a scripted file selector in
 * place of the save dialog. A test first scripts the dialog's answer, then awaits the export task,
 * and last reads back the file or the question the dialog was asked. The selector is registered
 * globally before the test body and the registry is reset afterwards, so the order of fixture
 * steps matters.
 */
#include "reports/report_file_exporter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"
#include "support/scripted_file_dialogs.h"

namespace {

// The exporter member is built before SetUp registers the selector, so these tests rely on the
// exporter looking the selector up when it exports, not when it is created.
class ReportFileExporterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no export is tried without
        // a folder.
        ASSERT_TRUE(m_dir.isValid());
        platform::PlatformServices::setFileSelector(m_selector);
    }
    void TearDown() override { platform::PlatformServices::reset(); }

    QString path(const QString &name) const { return m_dir.filePath(name); }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        // The marker tells a file that was never written from one that is empty, which the empty
        // text case depends on.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir m_dir;
    // Held by the fixture as well as handed to the registry, so a test can script answers and read
    // the recorded questions.
    std::shared_ptr<testsupport::ScriptedFileSelector> m_selector
        = std::make_shared<testsupport::ScriptedFileSelector>();
    std::unique_ptr<ReportFileExporter> m_exporter = createReportFileExporter();
};

} // namespace

TEST_F(ReportFileExporterTest, TextIsSavedAsUtf8WithoutAByteOrderMarkAndOfferedAsCsv)
{
    struct Case
    {
        const char *name;
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QString(), QByteArray()},
        {"pound and en dash", QStringLiteral("Fuel,\u00a312 \u2013 diesel\n"),
         QByteArray("Fuel,\xc2\xa3"
                    "12 \xe2\x80\x93 diesel\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case name doubles as the file name, so the cases do not overwrite each other.
        const QString target = path(QString::fromLatin1(c.name) + QStringLiteral(".csv"));
        m_selector->answerSave(target);
        const QString saved
            = testsupport::awaitTask(m_exporter->exportText(c.text, QStringLiteral("hours.csv")));
        // The result is the path chosen in the dialog, not the suggested hours.csv.
        EXPECT_EQ(saved, target);
        EXPECT_EQ(contents(target), c.bytes);
    }
    // Two questions means one per case. This is an ASSERT because the lines below index into the
    // list.
    ASSERT_EQ(m_selector->saveQuestions().size(), 2);
    EXPECT_EQ(m_selector->saveQuestions().at(0).suggestedName, QStringLiteral("hours.csv"));
    EXPECT_EQ(m_selector->saveQuestions().at(0).mediaType, QStringLiteral("text/csv"));
}

TEST_F(ReportFileExporterTest, BytesReplaceAFileThatIsThere)
{
    const QString target = path(QStringLiteral("check.pdf"));
    // The old content has 24 bytes and the new 8, so a write that did not truncate would leave a
    // visible tail.
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older and longer file");
    old.close();

    m_selector->answerSave(target);
    testsupport::awaitTask(m_exporter->exportBytes(
        QByteArray("%PDF-1.4"), QStringLiteral("check.pdf"), QStringLiteral("application/pdf")));
    EXPECT_EQ(contents(target), QByteArray("%PDF-1.4"));
    // For bytes the media type comes from the caller, whereas text exports ask for text/csv by
    // themselves.
    EXPECT_EQ(m_selector->saveQuestions().at(0).mediaType, QStringLiteral("application/pdf"));
}

TEST_F(ReportFileExporterTest, CancellingTheDialogWritesNothing)
{
    // An empty answer stands for a dismissed dialog. It surfaces as an exception type of its own,
    // so callers can tell it from a failed write.
    m_selector->answerSave(std::nullopt);
    EXPECT_THROW(testsupport::awaitTask(
                     m_exporter->exportText(QStringLiteral("a,b"), QStringLiteral("r.csv"))),
                 ReportExportCancelled);
    // The folder is new for this test, so any file left in it would come from the export.
    EXPECT_TRUE(QDir(m_dir.path()).isEmpty());
}

TEST_F(ReportFileExporterTest, AFailedWriteReachesTheCaller)
{
    // The parent folder does not exist and the exporter does not create it, so the file cannot be
    // opened. The failure must come out of the awaited task.
    m_selector->answerSave(path(QStringLiteral("no-such-folder/r.csv")));
    EXPECT_THROW(testsupport::awaitTask(
                     m_exporter->exportText(QStringLiteral("a,b"), QStringLiteral("r.csv"))),
                 platform::StateError);
}
