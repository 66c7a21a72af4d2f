/*
 * Prints a small generated PDF through host::DialogPdfPrinter and works the Qt print dialog as a
 * user would. The dialog shows while printPdf is under way, so its answer is either queued
 * beforehand as a timer that waits for it, or given by the test while it holds the unfinished
 * task. One case checks the result, the written file and the temporary folder; the other measures
 * the dialog's buttons under a style sheet like the app's.
 */
#include "host/desktop_services.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/pdf/pdf_document.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/pdf_text.h"

namespace desktop_pdf_printer_test {

// Written as the reports are, so that the print path reads the files the reports make.
QByteArray twoPageDocument()
{
    // Each section starts a page of its own, so two sections give the two pages that the printed
    // file is later checked for.
    platform::pdf::PdfDocument document;
    for (const QString &text : {QStringLiteral("First page"), QStringLiteral("Second page")}) {
        platform::pdf::PdfSection section;
        section.margins = QMarginsF(200, 200, 32, 32);
        section.body = platform::pdf::text(text);
        document.addSection(std::move(section));
    }
    return document.toPdf();
}

// Null while no print dialog is visible. Hidden ones are passed over, so a dialog already answered
// but not yet deleted is not taken for the next one.
QPrintDialog *shownPrintDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QPrintDialog *>(widget);
        if (dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Answers the print dialog once it shows, with its own buttons: Cancel when there is no file,
// else Print after choosing to print to that file.
void answerPrintDialog(const QString &file)
{
    // Has to be called before the print is awaited. Until a dialog shows, each firing queues a new
    // timer and returns, so the wait goes through the event loop and the stack does not grow.
    QTimer::singleShot(0, [file] {
        QPrintDialog *dialog = shownPrintDialog();
        if (dialog == nullptr) {
            answerPrintDialog(file);
            return;
        }
        auto *buttons = dialog->findChild<QDialogButtonBox *>();
        ASSERT_NE(buttons, nullptr);
        if (file.isEmpty()) {
            QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            return;
        }
        auto *printers = dialog->findChild<QComboBox *>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        const int toFile = printers->findText(QStringLiteral("Print to File (PDF)"));
        // findText gives -1 when the entry is missing, and setCurrentIndex(-1) would merely clear
        // the choice, so the index is checked first.
        ASSERT_GE(toFile, 0);
        printers->setCurrentIndex(toFile);
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        ASSERT_NE(name, nullptr);
        // Typed in whole: the field's file-name completer would pop up over keystrokes.
        name->setText(file);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

// Temporary files go to a folder of the case's own while it runs.
class TemporaryFolderScope
{
public:
    // Both members are read in the initialiser list, before the body overwrites TMPDIR.
    explicit TemporaryFolderScope(const QString &path)
        : m_previous(qgetenv("TMPDIR"))
        , m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", path.toLocal8Bit());
    }
    // A variable that was not set is removed again instead of being left behind as an empty one.
    ~TemporaryFolderScope()
    {
        if (m_had)
            qputenv("TMPDIR", m_previous);
        else
            qunsetenv("TMPDIR");
    }

private:
    QByteArray m_previous;
    // Needed beside m_previous, because qgetenv gives an empty array both for an unset variable
    // and for an empty one.
    bool m_had;
};

// Takes one printer through a cancelled print and then a print to a file. Either way the awaited
// result must tell which it was, the dialog must go, and no copy may stay in the temporary folder.
TEST(DesktopPdfPrinter, ACancelledOrFilePrintEndsTheWaitAndLeavesNoTemporaryCopy)
{
    QTemporaryDir temporary;
    QTemporaryDir saved;
    ASSERT_TRUE(temporary.isValid() && saved.isValid());
    // Declared after the two folders, so it is destroyed before them and TMPDIR is put back while
    // the folder it names still exists.
    const TemporaryFolderScope scope(temporary.path());
    // Shows that the redirection took effect. If temporary files went elsewhere, the empty listing
    // below would prove nothing.
    ASSERT_EQ(QDir::tempPath(), QDir::cleanPath(temporary.path()));

    struct Case
    {
        const char *name;
        QString file;
        bool printed;
    };
    const Case cases[] = {
        {"cancelled", QString(), false},
        {"printed to a file", saved.filePath(QStringLiteral("report.pdf")), true},
    };
    host::DialogPdfPrinter printer;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        answerPrintDialog(c.file);
        EXPECT_EQ(
            testsupport::awaitTask(printer.printPdf(twoPageDocument(), QStringLiteral("Document"))),
            c.printed);
        // The dialog may outlast the awaited result by some events. Waiting here keeps the next
        // case's answer from going to the old one.
        EXPECT_TRUE(testsupport::pumpUntil([] { return shownPrintDialog() == nullptr; }));
        // The printed report goes to the other folder, so even the successful case must leave this
        // listing empty.
        EXPECT_EQ(QDir(temporary.path())
                      .entryList({QStringLiteral("plimsorra_print*"), QStringLiteral("*.pdf")}),
                  QStringList());
        if (!c.printed)
            continue;
        QFile file(c.file);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The word boundary makes the count exact: "Pages: 2" matches, "Pages: 20" does not.
        EXPECT_TRUE(testsupport::pdfInfo(file.readAll())
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\b"))));
    }
}

// Opens the dialog under large button padding and compares each visible button with its own size
// hint, which follows from its label, font and padding. The style sheet belongs to the whole
// application, so it is put back at the end.
TEST(DesktopPdfPrinter, ThePrintDialogsButtonsAreNeverNarrowerThanTheirLabels)
{
    // Buttons and fields as the theme draws them: the dialog's own layout cut "Properties".
    const QString theme = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; min-height: 48px; min-width: 48px; padding: 0 20px; "
        "font-weight: 600; } QLineEdit { border: 1px solid #D6EAF2; border-radius: 16px; "
        "min-height: 46px; padding: 0 14px; }"));
    host::DialogPdfPrinter printer;
    // Kept as a task and not awaited yet, since the dialog must stay open while its buttons are
    // measured.
    auto printed = printer.printPdf(twoPageDocument(), QStringLiteral("Widths"));
    QPrintDialog *dialog = nullptr;
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        dialog = shownPrintDialog();
        return dialog != nullptr;
    }));
    // Lets pending layout and style events run, so the widths read below are the settled ones.
    testsupport::drainEvents();
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (!button->isVisible())
            continue;
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_GE(button->width(), button->sizeHint().width());
    }
    QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel),
                      Qt::LeftButton);
    // Cancelling ends the print that was started above, and its result is false as for any
    // cancelled dialog.
    EXPECT_FALSE(testsupport::awaitTask(std::move(printed)));
    EXPECT_TRUE(testsupport::pumpUntil([] { return shownPrintDialog() == nullptr; }));
    qApp->setStyleSheet(theme);
}

} // namespace desktop_pdf_printer_test
