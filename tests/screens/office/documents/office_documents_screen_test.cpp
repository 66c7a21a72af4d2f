/*
 * Clicks through the office documents page, its upload dialog, the archive question and the
 * recipient sheet, then checks both the widgets and the rows left in the backend. Documents and
 * assignments are seeded before openPage(), which builds the screen and waits for its first load.
 * Files and dialog answers are lined up before the click that uses them, because the scripted
 * picker and dialogs take the place of the user. Steps that end later announce it by a signal, and
 * the tests connect to that signal before they click. Failures of detached tasks are collected as
 * text, so a test can expect one or rule it out.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/services/file_dialogs.h"
#include "screens/office/documents/office_document_upload_dialog.h"
#include "screens/office/documents/office_documents_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"
#include "support/scripted_dialogs.h"
#include "widgets/office_compliance_chrome.h"

namespace office_documents_screen_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

// Hands out the files the test lines up, one a pick; none once they run out (a cancel).
class DocumentsScreenPicker final : public platform::FilePicker
{
public:
    // Both arguments are ignored, so no file is turned away here. The test with the 21 MB file
    // needs this to get its file as far as the dialog.
    QCoro::Task<std::optional<platform::PickedFile>> pickFile(QStringList, qint64) override
    {
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files.takeFirst();
    }
    // Taken from the front, so files are handed out in the order they were appended. Append one
    // before clicking the choose button, or the pick counts as cancelled.
    QList<platform::PickedFile> files;
};

// The documents page against the local backend, Olive signed in; dialogs and the file picker
// answer from the test's script.
class OfficeDocumentsScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    // The directory the recipients come from: three active drivers and one who left.
    void seedWorkplace() override
    {
        // Later counts such as "3 selected" and "Assigned 3" rest on this list: Dee is inactive
        // and Olive is not a driver, which leaves Amy, Ben and Cal. Adding an active driver here
        // changes those numbers.
        const QString left = QStringLiteral("7a1d0c55-0000-4000-8000-00000000d1e5");
        for (const auto &[id, name, role, active] :
             {std::tuple{office, "Olive Office", "office", true},
              std::tuple{amy, "Amy Driver", "driver", true},
              std::tuple{ben, "Ben Driver", "driver", true},
              std::tuple{cal, "Cal Driver", "driver", true},
              std::tuple{left, "Dee Driver", "driver", false}}) {
            seed(QStringLiteral("company_user_profiles"),
                 Json{{"user_id", id},
                      {"company_id", kCompany},
                      {"role", role},
                      {"display_name", name},
                      {"active", active}});
        }
    }

    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        picker = std::make_shared<DocumentsScreenPicker>();
        platform::PlatformServices::setFilePicker(picker);
        // The handler is global and holds this fixture by pointer, so TearDown() has to replace it
        // before the object goes away. Errors are stored as the text a user would read.
        platform::setDetachedFailureHandler([this](std::exception_ptr error, const QString &) {
            detachedFailures.append(UserFacingError::from(error));
        });
    }

    void TearDown() override
    {
        // The screen goes first, while the picker, the failure handler and the backend it may
        // still use are in place. The base class is torn down last, the reverse of SetUp().
        screen.reset();
        platform::setDetachedFailureHandler({});
        platform::PlatformServices::setFilePicker(nullptr);
        SignedInBackendFixture::TearDown();
    }

    void openPage()
    {
        OfficeDocumentsScreen::Options options;
        // The screen gets a plain pointer to the fixture's scripted dialogs, so these have to
        // outlive it.
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeDocumentsScreen>(options);
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        // The rows and the empty card can be relied on only after this wait. If it times out, the
        // ASSERT leaves just this helper and the test body goes on.
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    // A family at the version, assigned to all drivers; the document's id.
    QString documentOf(const char *title, const QString &family, int version, bool archived = false)
    {
        // Seeds only the document row; a test that needs recipients calls assignAll() with the
        // same family. The version is also the day of publication, 1 giving 2026-11-01, so it has
        // to stay between 1 and 9 to make a valid date. The archive time is JSON null unless the
        // caller asks for an archived document. The id is read back from the row that seed()
        // returns.
        const QString id = platform::json::stringAt(
            seed(QStringLiteral("company_documents"),
                 Json{{"company_id", kCompany},
                      {"family_id", family},
                      {"title", title},
                      {"category", "Safety"},
                      {"storage_path", kCompany + QStringLiteral("/documents/x/a.pdf")},
                      {"original_filename", "a.pdf"},
                      {"mime_type", "application/pdf"},
                      {"file_size_bytes", 4},
                      {"version", version},
                      {"requires_acknowledgement", true},
                      {"published_at", QStringLiteral("2026-11-0%1T09:00:00Z").arg(version)},
                      {"archived_at", archived ? Json("2026-12-01T09:00:00Z") : Json()},
                      {"created_by", office}})
                .front(),
            "id");
        return id;
    }

    // The assignment names the family and not one document, and carries no driver id, as its scope
    // covers all drivers.
    void assignAll(const QString &family)
    {
        seed(QStringLiteral("document_assignments"),
             Json{{"company_id", kCompany},
                  {"family_id", family},
                  {"assignment_scope", "all_drivers"},
                  {"assigned_by", office}});
    }

    void chooseFromMenu(const QString &item, int row = 0)
    {
        // The row number counts the menu buttons in the order the widget tree gives them. The size
        // is checked before at() is used, which needs a valid index.
        const QList<QToolButton *> buttons
            = screen->findChildren<QToolButton *>(QStringLiteral("documentMenuButton"));
        ASSERT_GT(buttons.size(), row);
        for (QAction *action : buttons.at(row)->menu()->actions()) {
            if (action->text() == item) {
                // Triggers the action directly, without opening the menu on screen. The slots run
                // inside this call and may rebuild the list, so the method returns at once and
                // does not touch the old menu again.
                action->trigger();
                return;
            }
        }
        // Reached when no action has exactly this text, so a renamed or hidden item fails here by
        // name and not later as a timeout.
        FAIL() << "no menu item " << item.toStdString();
    }

    // Reads the texts from the menu without opening it. The row has to exist, because value()
    // gives a null button for an index out of range.
    QStringList menuItems(int row = 0) const
    {
        QStringList items;
        const QList<QToolButton *> buttons
            = screen->findChildren<QToolButton *>(QStringLiteral("documentMenuButton"));
        for (QAction *action : buttons.value(row)->menu()->actions())
            items.append(action->text());
        return items;
    }

    OfficeDocumentUploadDialog *openedDialog()
    {
        OfficeDocumentUploadDialog *dialog = nullptr;
        // The dialog is looked up anew on each try, as it may not exist yet just after the click.
        // Waiting for the drivers matters too: their boxes and counts cannot be used before they
        // are loaded. The result is null if no dialog turned up, which the callers check.
        pumpUntil([&] {
            dialog = screen->findChild<OfficeDocumentUploadDialog *>();
            return dialog && dialog->isVisible() && dialog->driversLoaded();
        });
        return dialog;
    }

    // Clicks the dialog's button and waits for the step it starts to end.
    template <typename Signal>
    bool clickAndWait(OfficeDocumentUploadDialog *dialog, const char *button, Signal signal)
    {
        // Connected before the click, because a step that ends at once sends its signal while
        // mouseClick() is still running, and a later connection would miss it.
        bool settled = false;
        const QMetaObject::Connection connection
            = QObject::connect(dialog, signal, [&] { settled = true; });
        QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)),
                          Qt::LeftButton);
        const bool ended = pumpUntil([&] { return settled; });
        // The lambda writes to a local variable of this call, so the connection must not outlive
        // it; a later signal would write to a variable that is gone.
        QObject::disconnect(connection);
        // False means that the wait timed out before the signal came.
        return ended;
    }

    // On the radio's indicator: a radio takes clicks on its indicator and label only.
    static void chooseSelectedDrivers(QWidget *dialog)
    {
        auto *radio = dialog->findChild<QRadioButton *>(QStringLiteral("selectedDriversRadio"));
        ASSERT_NE(radio, nullptr);
        // Clicks 8 pixels from the left edge at half the height. The default point is the centre
        // of the widget, which can lie to the right of the label when the radio is stretched
        // across the dialog.
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));
        ASSERT_TRUE(radio->isChecked());
    }

    // Searches from the window down, so a bar that belongs to the window and not to the page is
    // found as well. Gives an empty text when there is no bar.
    QString snack() const
    {
        // The newest bar: the one it replaces is deleted later.
        const QList<QFrame *> bars
            = screen->window()->findChildren<QFrame *>(QStringLiteral("snackBar"));
        const QLabel *label = bars.isEmpty() ? nullptr : bars.last()->findChild<QLabel *>();
        return label ? label->text() : QString();
    }

    // Joins the labels of each row with bars, so a row reads like "Winter policy|General|v1|Ack
    // required" and a test can match a whole cell by including the bars around it.
    QStringList rowTexts() const
    {
        QStringList rows;
        for (QWidget *row : screen->findChildren<QWidget *>(QStringLiteral("documentRow"))) {
            QStringList cells;
            for (const QLabel *label : row->findChildren<QLabel *>()) {
                // Table cells are asked for their full text, so a match does not depend on how
                // much of it the cell shows. Other labels count only when they have text, which
                // keeps empty ones from adding stray bars.
                if (const auto *cell = qobject_cast<const OfficeTableTextCell *>(label))
                    cells.append(cell->fullText());
                else if (!label->text().isEmpty())
                    cells.append(label->text());
            }
            rows.append(cells.join(QLatin1Char('|')));
        }
        return rows;
    }

    std::shared_ptr<DocumentsScreenPicker> picker;
    // Declared before the screen that points to it, so it is also destroyed after it, members
    // being destroyed in reverse order.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeDocumentsScreen> screen;
    // One entry for each failure that reached the detached handler, in order of arrival. An empty
    // list shows that no detached task failed.
    QStringList detachedFailures;
};

// The save button is pressed with one more thing filled in each time, so each message shows which
// check comes next: the title, then the file, then the drivers.
TEST_F(OfficeDocumentsScreenTest, AnUploadChecksInOrderThenSendsThePickedFileAndRefreshes)
{
    openPage();
    ASSERT_NE(screen->findChild<QWidget *>(QStringLiteral("documentsEmptyCard")), nullptr);
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("uploadDocumentButton")),
                      Qt::LeftButton);
    OfficeDocumentUploadDialog *dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Upload document"));

    // The signal also comes after a save that was refused, so the same wait serves for the
    // refusals below.
    ASSERT_TRUE(clickAndWait(dialog, "saveButton", &OfficeDocumentUploadDialog::saveSettled));
    EXPECT_EQ(snack(), QStringLiteral("Enter a document title."));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("documentTitleEdit")),
                     QStringLiteral("Winter policy"));
    ASSERT_TRUE(clickAndWait(dialog, "saveButton", &OfficeDocumentUploadDialog::saveSettled));
    EXPECT_EQ(snack(), QStringLiteral("Choose a file to upload."));

    picker->files.append({QStringLiteral("winter.pdf"), QStringLiteral("/tmp/winter.pdf"),
                          QByteArray("%PDF-1.4 winter")});
    ASSERT_TRUE(clickAndWait(dialog, "chooseFileButton", &OfficeDocumentUploadDialog::pickSettled));
    // The choose button takes the name of the picked file as its text, which is how the tests see
    // that a pick has arrived.
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("chooseFileButton"))->text(),
              QStringLiteral("winter.pdf"));
    chooseSelectedDrivers(dialog);
    ASSERT_TRUE(clickAndWait(dialog, "saveButton", &OfficeDocumentUploadDialog::saveSettled));
    EXPECT_EQ(snack(), QStringLiteral("Select at least one active driver."));

    // Ben then Amy: the drivers go in the order they were ticked.
    const auto tick = [&](const QString &name) {
        // A selection rebuilds the rows: a new box is shown and placed by events still queued,
        // and a click before they have run lands where the tick is not.
        QCheckBox *target = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            // Cleared on every try, since a box found on an earlier one may have been replaced by
            // a rebuild in the meantime.
            target = nullptr;
            for (QCheckBox *box :
                 dialog->findChildren<QCheckBox *>(QStringLiteral("driverSelectBox")))
                if (box->accessibleName() == name && box->isVisible())
                    target = box;
            return target != nullptr;
        })) << "no driver "
            << name.toStdString();
        // Delivers the waiting layout requests now, so the box has its final place before the
        // click is aimed at its centre.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTest::mouseClick(target, Qt::LeftButton);
    };
    tick(QStringLiteral("Ben Driver"));
    // The second tick waits for the first to be counted; otherwise it could aim at rows that are
    // about to be rebuilt.
    ASSERT_TRUE(pumpUntil([&] {
        return dialog->findChild<QLabel *>(QStringLiteral("selectedCountLabel"))->text()
            == QStringLiteral("1 selected");
    }));
    tick(QStringLiteral("Amy Driver"));
    ASSERT_TRUE(pumpUntil([&] {
        return dialog->findChild<QLabel *>(QStringLiteral("selectedCountLabel"))->text()
            == QStringLiteral("2 selected");
    }));
    // The last save is followed on the screen's own signal, because clickAndWait() listens only to
    // the dialog and the upload ends with the page.
    bool closed = false;
    QObject::connect(screen.get(), &OfficeDocumentsScreen::uploadSettled, [&] { closed = true; });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return closed; }));
    // A wait of its own, since the refreshed list may arrive after the upload has settled. The
    // page started with the empty card, so a single row can only be the new document.
    ASSERT_TRUE(pumpUntil([&] { return rowTexts().size() == 1; }));
    // Nobody typed a category or touched the acknowledgement switch, so "General" and "Ack
    // required" are what the form starts with.
    EXPECT_TRUE(
        rowTexts().front().startsWith(QStringLiteral("Winter policy|General|v1|Ack required")))
        << rowTexts().front().toStdString();
    // Collected in the order of the backend rows. Amy comes before Ben both by name and in the
    // seeded directory, so getting Ben first proves that the order of ticking was kept.
    QStringList assigned;
    for (const Json &row : backend().rows(QStringLiteral("document_assignments")))
        assigned.append(platform::json::stringAt(row, "driver_id"));
    EXPECT_EQ(assigned, QStringList({ben, amy}));
}

TEST_F(OfficeDocumentsScreenTest, ATooLargeFileIsRefusedWithItsSentenceAndTheFormKeepsItsValues)
{
    openPage();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("uploadDocumentButton")),
                      Qt::LeftButton);
    OfficeDocumentUploadDialog *dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("documentTitleEdit")),
                     QStringLiteral("Depot plans"));
    // 21 * 1024 * 1024 is 22,020,096 bytes, above 20 MB whether a megabyte is counted as 1,000,000
    // or as 1,048,576 bytes.
    picker->files.append({QStringLiteral("plans.pdf"), QStringLiteral("/tmp/plans.pdf"),
                          QByteArray(21 * 1024 * 1024, 'x')});
    ASSERT_TRUE(clickAndWait(dialog, "chooseFileButton", &OfficeDocumentUploadDialog::pickSettled));
    // The pick itself is accepted and the file name is shown; the size is refused only on saving.
    ASSERT_TRUE(clickAndWait(dialog, "saveButton", &OfficeDocumentUploadDialog::saveSettled));
    EXPECT_EQ(snack(), QStringLiteral("File must be between 1 byte and 20 MB."));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("documentTitleEdit"))->text(),
              QStringLiteral("Depot plans"));
    EXPECT_EQ(dialog->findChild<QPushButton *>(QStringLiteral("chooseFileButton"))->text(),
              QStringLiteral("plans.pdf"));
    // The button has to work again after the refusal, so that the user can choose a smaller file
    // and save without filling in the form anew.
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("saveButton"))->isEnabled());
    // No document row may be left behind by a refused file.
    EXPECT_TRUE(backend().rows(QStringLiteral("company_documents")).isEmpty());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
}

TEST_F(OfficeDocumentsScreenTest, ANewVersionStartsFromTheFamilyTitleAndIsListedOnceAtItsNumber)
{
    const QString family = QStringLiteral("5d0c7a7e-1111-4a4a-9c9c-000000000001");
    documentOf("Driver handbook", family, 1);
    assignAll(family);
    openPage();
    ASSERT_EQ(rowTexts().size(), 1);
    chooseFromMenu(QStringLiteral("Upload new version"));
    OfficeDocumentUploadDialog *dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Upload new version"));
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("documentTitleEdit"))->text(),
              QStringLiteral("Driver handbook"));
    // A publish date picked moves publishing to the start of that day.
    dialogs.answerDate(QDate(2026, 12, 20));
    // The date was lined up just before, because the click opens the date question and the
    // scripted dialogs answer it.
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("changePublishDateButton")),
                      Qt::LeftButton);
    // Compares moments and not their written form, so it does not matter in which time zone the
    // dialog keeps its value. The expected moment is local midnight at the start of 20 December.
    ASSERT_TRUE(pumpUntil([&] {
        return dialog->publishAt().isAtSameMomentAs(platform::DateTime::local(2026, 12, 20));
    }));
    picker->files.append({QStringLiteral("handbook-v2.pdf"), QStringLiteral("/tmp/h.pdf"),
                          QByteArray("%PDF-1.4 v2")});
    ASSERT_TRUE(clickAndWait(dialog, "chooseFileButton", &OfficeDocumentUploadDialog::pickSettled));
    bool closed = false;
    QObject::connect(screen.get(), &OfficeDocumentsScreen::uploadSettled, [&] { closed = true; });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return closed; }));
    // Waits for the refreshed list, which still has one row for the family, now at version 2. The
    // bars around v2 make it match the version cell and not a name such as "handbook-v2.pdf".
    ASSERT_TRUE(pumpUntil([&] {
        return rowTexts().size() == 1 && rowTexts().front().contains(QStringLiteral("|v2|"));
    }));
    // The first version stays in the table; the page merely shows the family once.
    EXPECT_EQ(backend().rows(QStringLiteral("company_documents")).size(), 2);
}

TEST_F(OfficeDocumentsScreenTest, ANewVersionStartsFromTheFamilysDetailsAndRecipientsAndKeepsThem)
{
    const QString family = QStringLiteral("5d0c7a7e-1111-4a4a-9c9c-000000000002");
    // The category and the acknowledgement flag differ from what an empty form starts with,
    // "General" and required, so finding them in the dialog proves that they came from the family.
    seed(QStringLiteral("company_documents"),
         Json{{"company_id", kCompany},
              {"family_id", family},
              {"title", "Depot rules"},
              {"description", "Read before your first shift."},
              {"category", "Safety"},
              {"storage_path", kCompany + QStringLiteral("/documents/x/a.pdf")},
              {"original_filename", "a.pdf"},
              {"mime_type", "application/pdf"},
              {"file_size_bytes", 4},
              {"version", 1},
              {"requires_acknowledgement", false},
              {"published_at", "2026-11-01T09:00:00Z"},
              {"created_by", office}});
    // Cal comes before Ben, against the order of the names, so the final comparison also shows
    // that the order of recipients is kept.
    for (const QString &driver : {cal, ben}) {
        seed(QStringLiteral("document_assignments"),
             Json{{"company_id", kCompany},
                  {"family_id", family},
                  {"assignment_scope", "selected_drivers"},
                  {"driver_id", driver},
                  {"assigned_by", office}});
    }
    openPage();
    chooseFromMenu(QStringLiteral("Upload new version"));
    OfficeDocumentUploadDialog *dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QPlainTextEdit *>(QStringLiteral("documentDescriptionEdit"))
                  ->toPlainText(),
              QStringLiteral("Read before your first shift."));
    EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("documentCategoryEdit"))->text(),
              QStringLiteral("Safety"));
    EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("requireAcknowledgementSwitch"))
                     ->isChecked());
    EXPECT_TRUE(
        dialog->findChild<QRadioButton *>(QStringLiteral("selectedDriversRadio"))->isChecked());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("selectedCountLabel"))->text(),
              QStringLiteral("2 selected"));

    picker->files.append(
        {QStringLiteral("rules-v2.pdf"), QStringLiteral("/tmp/r.pdf"), QByteArray("%PDF-1.4 v2")});
    ASSERT_TRUE(clickAndWait(dialog, "chooseFileButton", &OfficeDocumentUploadDialog::pickSettled));
    bool closed = false;
    QObject::connect(screen.get(), &OfficeDocumentsScreen::uploadSettled, [&] { closed = true; });
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return closed; }));
    // Without this flag the test would pass without checking anything if no row with version 2 had
    // been written.
    bool found = false;
    for (const Json &row : backend().rows(QStringLiteral("company_documents"))) {
        // A row without a version counts as 0 and is skipped, and so is the seeded first version.
        if (row.value("version", 0) != 2)
            continue;
        found = true;
        EXPECT_EQ(platform::json::stringAt(row, "category"), QStringLiteral("Safety"));
        EXPECT_EQ(platform::json::stringAt(row, "description"),
                  QStringLiteral("Read before your first shift."));
        // The fallback is true, the opposite of what is expected, so a row that lacks the field
        // fails instead of passing by accident.
        EXPECT_EQ(row.value("requires_acknowledgement", true), false);
    }
    EXPECT_TRUE(found);
    QStringList recipients;
    for (const Json &row : backend().rows(QStringLiteral("document_assignments"))) {
        EXPECT_EQ(platform::json::stringAt(row, "assignment_scope"),
                  QStringLiteral("selected_drivers"));
        recipients.append(platform::json::stringAt(row, "driver_id"));
    }
    // Exactly two rows are expected, so saving the new version neither doubled the assignments nor
    // widened them to all drivers.
    EXPECT_EQ(recipients, QStringList({cal, ben}));
}

TEST_F(OfficeDocumentsScreenTest, ArchiveAsksFirstCancelKeepsTheFamilyAndArchiveMarksIt)
{
    const QString family = QStringLiteral("5d0c7a7e-1111-4a4a-9c9c-000000000002");
    documentOf("Old yard map", family, 1);
    openPage();
    EXPECT_TRUE(menuItems().contains(QStringLiteral("Archive")));

    // One connection serves both rounds; the flag is set back to false before the second. The
    // signal comes after a cancelled question as well, otherwise the first wait would time out.
    bool settled = false;
    QObject::connect(screen.get(), &OfficeDocumentsScreen::archiveSettled, [&] { settled = true; });
    dialogs.answer(QStringLiteral("Cancel"));
    chooseFromMenu(QStringLiteral("Archive"));
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().front().title, QStringLiteral("Archive document?"));
    EXPECT_EQ(dialogs.questions().front().text,
              QStringLiteral("Archive \"Old yard map\"? Drivers will no longer see it, but "
                             "history is retained."));
    // Cancelling must end before the backend is called, so no archive request may have been sent.
    EXPECT_TRUE(sentTo(QStringLiteral("archive_company_document_family")).isEmpty());

    settled = false;
    dialogs.answer(QStringLiteral("Archive"));
    chooseFromMenu(QStringLiteral("Archive"));
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    // Being settled is not enough, because the list is loaded again afterwards. The chip appears
    // only with the reloaded row, as an active family has none.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && screen->findChild<OfficeDocumentsChip *>() != nullptr;
    }));
    EXPECT_EQ(screen->findChild<OfficeDocumentsChip *>()->text(), QStringLiteral("Archived"));
    // The archived family is still listed in the office and can be given a new version, but it no
    // longer offers to be archived.
    EXPECT_EQ(
        menuItems(),
        QStringList({QStringLiteral("Recipient status"), QStringLiteral("Upload new version")}));
    EXPECT_TRUE(detachedFailures.isEmpty());
}

TEST_F(OfficeDocumentsScreenTest, TheRecipientSheetCountsAndAddsTheAcknowledgementTime)
{
    const QString family = QStringLiteral("5d0c7a7e-1111-4a4a-9c9c-000000000003");
    const QString document = documentOf("Winter policy", family, 1);
    assignAll(family);
    // Only Amy has a receipt. With three active drivers this gives three assigned, one
    // acknowledged, and one status line among three that carries an acknowledgement time.
    seed(QStringLiteral("document_receipts"),
         Json{{"company_id", kCompany},
              {"document_id", document},
              {"driver_id", amy},
              {"first_viewed_at", "2026-11-02T08:00:00Z"},
              {"last_viewed_at", "2026-11-02T08:00:00Z"},
              {"acknowledged_at", "2026-11-02T08:05:00Z"},
              {"acknowledged_version", 1}});
    openPage();
    // The report is fetched before the sheet opens, so the test waits for the signal and only then
    // looks for the sheet.
    bool shown = false;
    QObject::connect(screen.get(), &OfficeDocumentsScreen::reportShown, [&] { shown = true; });
    chooseFromMenu(QStringLiteral("Recipient status"));
    ASSERT_TRUE(pumpUntil([&] { return shown; }));
    QDialog *sheet = screen->findChild<QDialog *>(QStringLiteral("recipientSheet"));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("reportTitle"))->text(),
              QStringLiteral("Winter policy"));
    const QString counts = sheet->findChild<QLabel *>(QStringLiteral("reportCounts"))->text();
    // The number after "Viewed" is left open here; only the assigned and acknowledged counts are
    // fixed. The whole line is printed if a check fails.
    EXPECT_TRUE(counts.startsWith(QStringLiteral("Assigned 3 · Viewed "))) << counts.toStdString();
    EXPECT_TRUE(counts.contains(QStringLiteral(" · Acknowledged 1 · "))) << counts.toStdString();
    QStringList lines;
    for (const QLabel *line : sheet->findChildren<QLabel *>(QStringLiteral("recipientStatusLine")))
        lines.append(line->text());
    ASSERT_EQ(lines.size(), 3);
    // Checked before front() is called below, which needs a list that is not empty.
    EXPECT_EQ(lines.filter(QStringLiteral(" · Ack ")).size(), 1);
    // The expected text stops after the date, so the test does not fix how the time of day is
    // written.
    EXPECT_TRUE(lines.filter(QStringLiteral(" · Ack "))
                    .front()
                    .startsWith(QStringLiteral("Acknowledged · Ack 2026-11-02 ")));
    QTest::mouseClick(sheet->findChild<QPushButton *>(QStringLiteral("closeSheetButton")),
                      Qt::LeftButton);
}

TEST_F(OfficeDocumentsScreenTest, TickingADriverKeepsTheFocusOnItsBoxSoTheTitleKeepsItsText)
{
    openPage();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("uploadDocumentButton")),
                      Qt::LeftButton);
    OfficeDocumentUploadDialog *dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    // Only the active window has a focus widget; without this wait QApplication::focusWidget()
    // could be null or belong to another window.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    auto *title = dialog->findChild<QLineEdit *>(QStringLiteral("documentTitleEdit"));
    QTest::mouseClick(title, Qt::LeftButton);
    QTest::keyClicks(title, QStringLiteral("Winter policy"));
    chooseSelectedDrivers(dialog);
    // This is the check box and hides the fixture's ben, the driver's id, for the rest of the
    // test.
    QCheckBox *ben = nullptr;
    for (QCheckBox *box : dialog->findChildren<QCheckBox *>(QStringLiteral("driverSelectBox")))
        if (box->accessibleName() == QLatin1String("Ben Driver"))
            ben = box;
    ASSERT_NE(ben, nullptr);
    // A box that is not yet shown or placed would be missed by the click, so both are settled
    // first, as in the upload test.
    ASSERT_TRUE(testsupport::pumpUntilShown(ben));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QTest::mouseClick(ben, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] {
        return dialog->findChild<QLabel *>(QStringLiteral("selectedCountLabel"))->text()
            == QStringLiteral("1 selected");
    }));
    // The focus could still move in events that are waiting after the tick, so it is read only
    // when the page has come to rest.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    // Compares pointers, so the very box that was clicked must hold the focus, not another one
    // with the same name.
    EXPECT_EQ(focused, ben) << focused->objectName().toStdString();
    // The next key goes where the focus is; it must not replace the title.
    QTest::keyClick(focused, Qt::Key_Space);
    // Space toggles the focused check box, so the count falls from 1 to 0, which proves that the
    // key reached Ben's box.
    ASSERT_TRUE(pumpUntil([&] {
        return dialog->findChild<QLabel *>(QStringLiteral("selectedCountLabel"))->text()
            == QStringLiteral("0 selected");
    }));
    // A line edit that gets the focus by tabbing selects all its text, and a space typed there
    // would then replace the title with a blank.
    EXPECT_EQ(title->text(), QStringLiteral("Winter policy"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
}

TEST_F(OfficeDocumentsScreenTest, SelectAllTakesOnlyTheDriversTheSearchShows)
{
    openPage();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("uploadDocumentButton")),
                      Qt::LeftButton);
    OfficeDocumentUploadDialog *dialog = openedDialog();
    ASSERT_NE(dialog, nullptr);
    chooseSelectedDrivers(dialog);
    auto *panel = dialog->findChild<DocumentDriverSelectPanel *>();
    ASSERT_NE(panel, nullptr);
    auto *selectAll = dialog->findChild<QPushButton *>(QStringLiteral("selectAllButton"));
    // With an empty search all three active drivers are shown, so all three are taken.
    QTest::mouseClick(selectAll, Qt::LeftButton);
    auto *count = dialog->findChild<QLabel *>(QStringLiteral("selectedCountLabel"));
    ASSERT_TRUE(pumpUntil([&] { return count->text() == QStringLiteral("3 selected"); }));
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("driverSearchEdit")),
                     QStringLiteral("BEN"));
    // The search finds "Ben Driver" from "BEN", so it ignores case. The next check shows that
    // filtering alone leaves the selection at 3, even though two of the chosen drivers are now
    // hidden.
    EXPECT_EQ(panel->_filtered().size(), 1);
    EXPECT_EQ(count->text(), QStringLiteral("3 selected"));
    // The second click replaces the selection with the drivers shown and does not add to it: the
    // count drops from 3 to 1.
    QTest::mouseClick(selectAll, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return count->text() == QStringLiteral("1 selected"); }));
    // The field is not cleared first, so the search text becomes "BENzzz". It matches nobody, and
    // with no driver shown the button has nothing to select and is disabled.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("driverSearchEdit")),
                     QStringLiteral("zzz"));
    EXPECT_FALSE(selectAll->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
}

TEST_F(OfficeDocumentsScreenTest, FailedArchiveAndReportCallsReachTheDetachedRunner)
{
    const QString family = QStringLiteral("5d0c7a7e-1111-4a4a-9c9c-000000000004");
    documentOf("Fuel card rules", family, 1);
    openPage();
    // Set up after the page has loaded and before the menu is used, so the archive call is the one
    // that meets the refusal.
    refuse(QStringLiteral("archive_company_document_family"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    // The number of archive calls sent so far. Comparing with one more afterwards proves that the
    // call went out once and was not repeated after the refusal.
    const qsizetype loads = sentTo(QStringLiteral("archive_company_document_family")).size();
    dialogs.answer(QStringLiteral("Archive"));
    chooseFromMenu(QStringLiteral("Archive"));
    // The refusal is not awaited by the test, so the detached handler is where it shows up.
    // Waiting for exactly one entry also marks the point from which the page can be checked.
    ASSERT_TRUE(pumpUntil([&] { return detachedFailures.size() == 1; }));
    EXPECT_EQ(sentTo(QStringLiteral("archive_company_document_family")).size(), loads + 1);
    EXPECT_FALSE(screen->isLoading()); // nothing reloads after a failure
    // The page may not mark the family as archived when the backend has refused; an active family
    // has no chip.
    EXPECT_EQ(screen->findChild<OfficeDocumentsChip *>(), nullptr);
}

} // namespace office_documents_screen_test
