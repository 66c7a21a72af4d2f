// The rota page's shift actions, its template tools and its spreadsheet import, clicked
// offscreen against the local backend.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

#include "app/build_config.h"
#include "backend/demo_mode.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "platform/registry/platform_services.h"
#include "platform/services/file_dialogs.h"
#include "platform/time/clock.h"
#include "rota/rota_spreadsheet_parser.h"
#include "screens/office/rota/office_rota_grid.h"
#include "screens/office/rota/office_rota_screen.h"
#include "screens/office/rota/office_shift_templates_sheet.h"
#include "screens/office/rota/rota_import_candidates_view.h"
#include "screens/office/rota/rota_spreadsheet_import_dialog.h"
#include "screens/office/rota/shift_template_assign_dialog.h"
#include "screens/office/rota/shift_template_editor_dialog.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/phone_width.h"
#include "support/scripted_dialogs.h"
#include "support/scripted_file_dialogs.h"
#include "support/window_clicks.h"
#include "widgets/office_exact_time_picker.h"

namespace office_rota_actions_test {

using platform::json::stringAt;
using testsupport::kCompany;
using testsupport::pumpUntil;

namespace {

// Tuesday 4 March 2025, 10:00 in London: the week starts on Monday 3 March.
const QDateTime kRotaActionsNow(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::utc());

// Builds a UTC timestamp in March 2025 with milliseconds, so (5, 8) gives
// "2025-03-05T08:00:00.000Z". London is still on GMT in the first week of March, so the hour
// passed here is also the hour the page shows.
QString rotaActionsIso(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone::utc())
        .toString(Qt::ISODateWithMs);
}

// Hands out the files a test queues, one per pick; none when the queue says so.
class RotaActionsFilePicker final : public platform::FilePicker
{
public:
    // Notes the extensions, takes the front entry off the queue and answers with it. An entry
    // without a value stands for a user who closed the file dialog, and it passes through to the
    // page as no file.
    QCoro::Task<std::optional<platform::PickedFile>> pickFile(QStringList extensions,
                                                              qint64 maxBytes) override
    {
        asked.append(extensions);
        // A pick nobody queued is a test failure, but the coroutine still returns no file, so the
        // page carries on as after a closed dialog instead of hanging.
        if (files.isEmpty()) {
            ADD_FAILURE() << "unanswered file pick";
            co_return std::nullopt;
        }
        // The entry leaves the queue before its size is looked at, so a file that is refused as
        // too large is used up as well and the next pick gets the next entry.
        std::optional<platform::PickedFile> file = files.takeFirst();
        // As the desktop's picker does, a file past the bound is refused unread.
        if (file && file->bytes.size() > maxBytes)
            throw platform::FileTooLargeError(maxBytes);
        co_return file;
    }

    // Answered front first. A test has to append its entry before it clicks the import button.
    QList<std::optional<platform::PickedFile>> files;
    // One entry per pick, the unanswered ones included, so its size tells a test how many file
    // dialogs the page opened.
    QList<QStringList> asked;
};

} // namespace

// Runs one rota page against the signed-in local backend. A test seeds rows, calls open(), queues
// answers for the dialogs it is about to cause, clicks, and then reads the backend's rows. Rows
// seeded before open() are part of the page's first load. Rows seeded after it are known to the
// backend but not to the page until that loads again.
class OfficeRotaActionsTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // The page's clock and the backend's clock are set to the same instant. If just one were
        // fixed, "today" and the week on show could differ from the times the backend works with.
        platform::Clock::setFixedNow(platform::DateTime::fromQDateTime(kRotaActionsNow));
        backend().setClock([] { return kRotaActionsNow; });
        profile(amy, "Amy Driver");
        profile(ben, "Ben Driver");
        profile(cal, "Cal Driver");
        // This is the address in the allowlist that open() uses by default, so a test that passes
        // no list gets the import button.
        session.user->email = QStringLiteral("olive@alpha.example");
        // The fixture keeps its own shared pointer to each picker after handing it to the platform
        // services, so a test can still queue answers and read what was asked.
        picker = std::make_shared<RotaActionsFilePicker>();
        platform::PlatformServices::setFilePicker(picker);
        files = std::make_shared<testsupport::ScriptedFileSelector>();
        platform::PlatformServices::setFileSelector(files);
    }

    void TearDown() override
    {
        // The page goes first, while the pickers, the fixed clock and the backend it was built
        // with are still in place. The remaining steps then undo SetUp in a state where no widget
        // can call into them.
        screen.reset();
        platform::PlatformServices::setFilePicker(nullptr);
        platform::PlatformServices::setFileSelector(nullptr);
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    void profile(const QString &id, const char *name)
    {
        seed(QStringLiteral("company_user_profiles"),
             Json{{"company_id", kCompany},
                  {"user_id", id},
                  {"role", "driver"},
                  {"display_name", name},
                  {"active", true},
                  {"created_at", "2025-01-01T09:00:00.000Z"}});
    }

    // Seeds one shift that starts and ends on the same day of March 2025 and returns its id. The
    // name snapshot is Amy's for amy and Ben's for every other id, so a test that reads the name
    // off a shift should use one of those two.
    QString shift(const QString &driver, int day, int startHour, int endHour,
                  const char *status = "scheduled")
    {
        Json row{{"company_id", kCompany},
                 {"driver_id", driver},
                 {"driver_name_snapshot", driver == amy ? "Amy Driver" : "Ben Driver"},
                 {"scheduled_start", rotaActionsIso(day, startHour)},
                 {"scheduled_end", rotaActionsIso(day, endHour)},
                 {"kind", "timed"},
                 {"status", status}};
        return stringAt(seed(QStringLiteral("shifts"), row).front(), "id");
    }

    // Seeds a standby of 06:00 to 06:15. Without a period the standby_period key is left out of
    // the row altogether, which is what the test of the fallback wording relies on.
    QString standby(const QString &driver, int day, std::optional<const char *> period)
    {
        Json row{{"company_id", kCompany},
                 {"driver_id", driver},
                 {"driver_name_snapshot", "Amy Driver"},
                 {"scheduled_start", rotaActionsIso(day, 6)},
                 {"scheduled_end", rotaActionsIso(day, 6, 15)},
                 {"kind", "standby"},
                 {"status", "scheduled"}};
        if (period)
            row["standby_period"] = *period;
        return stringAt(seed(QStringLiteral("shifts"), row).front(), "id");
    }

    // Every template made here runs from 06:00 to 14:00 with a 30 minute break. Tests that need an
    // overlap place the other shift inside those hours.
    QString shiftTemplate(const char *name, bool active = true)
    {
        return stringAt(seed(QStringLiteral("shift_templates"),
                             Json{{"company_id", kCompany},
                                  {"name", name},
                                  {"start_time", "06:00:00"},
                                  {"end_time", "14:00:00"},
                                  {"break_minutes", 30},
                                  {"active", active}})
                            .front(),
                        "id");
    }

    // Builds and shows the page, then waits until its first load has ended. No allowlist at all is
    // a different case from a list that lacks the address: the demo test passes std::nullopt to
    // leave the decision to the build's own list and demo mode.
    void open(std::optional<QStringList> allowlist
              = QStringList{QStringLiteral("olive@alpha.example")},
              RotaSpreadsheetDecoder decoder = {})
    {
        OfficeRotaScreen::Options options;
        // The page gets a plain pointer to the fixture's scripted dialogs, so the fixture has to
        // keep them alive for as long as the page exists.
        options.dialogs = &dialogs;
        options.importAllowlist = std::move(allowlist);
        options.decodeSpreadsheet = std::move(decoder);
        screen = std::make_unique<OfficeRotaScreen>(options, nullptr);
        screen->resize(1600, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        // An ASSERT in a helper returns from the helper alone. If the load does not end in time
        // the failure is recorded here, and the calling test goes on with its next line.
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    // Runs an action and waits for the load that follows it. The connection is made before the
    // action, so a load that settles while the click is still being processed counts too.
    void reloaded(const std::function<void()> &action)
    {
        bool settled = false;
        const QMetaObject::Connection connection = QObject::connect(
            screen.get(), &OfficeRotaScreen::loadSettled, [&settled] { settled = true; });
        action();
        EXPECT_TRUE(pumpUntil([&] { return settled; }));
        // The slot writes to a local variable by reference, so it has to be cut off before this
        // function returns. A later load would otherwise write to a dead stack frame.
        QObject::disconnect(connection);
    }

    template <typename T> T *find(const char *name) const
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }

    // Waits until a T under the page is visible and returns it, or null when the wait runs out.
    // Dialogs that were closed but not yet deleted are skipped because they are hidden. With
    // several visible, the last one in child order is returned.
    template <typename T> T *shown() const
    {
        T *found = nullptr;
        pumpUntil([&] {
            // Each pass starts from null, so a pointer found in an earlier pass cannot outlive the
            // widget it pointed to.
            found = nullptr;
            for (T *candidate : screen->findChildren<T *>()) {
                if (candidate->isVisible())
                    found = candidate;
            }
            return found != nullptr;
        });
        return found;
    }

    // Looks once, without running events. It suits checks that something is absent, where shown()
    // would sit out its whole wait before it could answer null.
    template <typename T> bool anyShown() const
    {
        for (T *candidate : screen->findChildren<T *>()) {
            if (candidate->isVisible())
                return true;
        }
        return false;
    }

    // Sends the click straight to the widget and runs the pending events once. Work that needs
    // longer, such as a load or a coroutine that resumes later, has to be awaited by the caller.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Takes a rectangle in the viewport's coordinates, as the grid's button functions return it.
    // An empty one means the grid offers no such button, so it is refused here rather than clicked
    // as a meaningless point.
    void clickInGrid(const QRect &rect)
    {
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

    // Gives an empty string when there is no bar, when the bar has no label and when the label is
    // blank, so a test can use isEmpty() for "nothing was said". The bar is looked up from the
    // top-level window, not from the page.
    QString snackText() const
    {
        const QWidget *bar = screen->window()->findChild<QWidget *>(QStringLiteral("snackBar"));
        const QLabel *label = bar != nullptr ? bar->findChild<QLabel *>() : nullptr;
        return label != nullptr ? label->text() : QString();
    }

    // The review's candidates, as its list shows them.
    static QListView *candidateList(const RotaSpreadsheetImportDialog *review)
    {
        return review->findChild<QListView *>(QStringLiteral("importCandidateList"));
    }

    // Returns null when the review has no list, which callers assert on before they read any rows.
    static const QAbstractItemModel *candidateRows(const RotaSpreadsheetImportDialog *review)
    {
        const QListView *list = candidateList(review);
        return list != nullptr ? list->model() : nullptr;
    }

    // A click where the row's tick box is drawn, the row scrolled into sight first.
    static void clickCandidateBox(const RotaSpreadsheetImportDialog *review, int row)
    {
        QListView *list = candidateList(review);
        ASSERT_NE(list, nullptr);
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        // The rectangle is asked for after the scroll because visualRect() depends on the scroll
        // position. The check below it matters as well: a point outside the viewport would land on
        // some other widget or on nothing.
        const QRect box = RotaImportCandidateDelegate::checkBoxRect(list->visualRect(index), list);
        ASSERT_TRUE(list->viewport()->rect().contains(box.center()));
        testsupport::clickInWindow(list->viewport(), box.center());
        QApplication::processEvents();
    }

    // Finds the first question with this title. When the same question is put twice in a test, the
    // earlier one is returned, so checks on its text speak of the first time.
    const platform::ui::DialogRequest *question(const char *title) const
    {
        for (const platform::ui::DialogRequest &asked : dialogs.questions()) {
            if (asked.title == QLatin1String(title))
                return &asked;
        }
        return nullptr;
    }

    // Runs events until the question turns up, since a click may return before the page has put
    // it.
    bool asked(const char *title) const
    {
        return pumpUntil([&] { return question(title) != nullptr; });
    }

    QList<Json> shiftRows() const
    {
        // The cast lets this const helper call backend(). The rows are read afresh at each call,
        // so a test sees the state after its latest action.
        return const_cast<OfficeRotaActionsTest *>(this)->backend().rows(QStringLiteral("shifts"));
    }

    // Turns a driver's id into the row number the grid's functions take, which is the driver's
    // place in the loaded list. Gives -1 when the driver is not among them.
    int rowOf(const QString &driverId) const
    {
        const QList<AppUser> &drivers = screen->shownData()->drivers;
        for (int i = 0; i < drivers.size(); ++i) {
            if (drivers.at(i).id == driverId)
                return i;
        }
        return -1;
    }

    void pick(const char *name, const QByteArray &bytes)
    {
        picker->files.append(platform::PickedFile{QString::fromLatin1(name), {}, bytes});
    }

    // Declared ahead of the page, so it is destroyed after it: members go in reverse order, and
    // the page holds a pointer to this object.
    testsupport::ScriptedDialogs dialogs;
    std::shared_ptr<RotaActionsFilePicker> picker;
    std::shared_ptr<testsupport::ScriptedFileSelector> files;
    std::unique_ptr<OfficeRotaScreen> screen;
};

TEST_F(OfficeRotaActionsTest, CancellingWithABlankReasonCancelsWithoutOneAndKeepShiftLeavesIt)
{
    const QString id = shift(amy, 5, 8, 16);
    open();
    // No text stands for "Keep shift". The answer is queued before the click because the question
    // may be put and answered while the click is still being handled.
    dialogs.answerText(std::nullopt);
    clickInGrid(screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::cancel));
    QApplication::processEvents();
    ASSERT_EQ(dialogs.textQuestions().size(), 1);
    EXPECT_EQ(dialogs.textQuestions().back().title, QStringLiteral("Cancel shift"));
    EXPECT_EQ(dialogs.textQuestions().back().label, QStringLiteral("Reason (optional)"));
    EXPECT_EQ(dialogs.textQuestions().back().cancelLabel, QStringLiteral("Keep shift"));
    EXPECT_EQ(stringAt(shiftRows().front(), "status"), QStringLiteral("scheduled"));

    // Three spaces are an answer, unlike the missing value above, so the shift is cancelled. The
    // blank reason is stored as null and not as a string of spaces.
    dialogs.answerText(QStringLiteral("   "));
    reloaded([&] {
        clickInGrid(screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::cancel));
    });
    EXPECT_EQ(stringAt(shiftRows().front(), "status"), QStringLiteral("cancelled"));
    EXPECT_TRUE(shiftRows().front()["cancellation_reason"].is_null());
    // A cancelled chip offers deleting, not cancelling.
    EXPECT_TRUE(screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::cancel).isEmpty());
    EXPECT_FALSE(
        screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::remove).isEmpty());
}

TEST_F(OfficeRotaActionsTest, AReloadAfterCancellingKeepsTheGridWhereItWasScrolled)
{
    // Fourteen extra drivers, "Yard Driver A" to "Yard Driver N". Adding 10 keeps the number at
    // two digits, 10 to 23, so each id keeps the full length of a UUID.
    for (int i = 0; i < 14; ++i)
        profile(QStringLiteral("5d000000-0000-4000-8000-0000000000%1").arg(i + 10),
                QStringLiteral("Yard Driver %1").arg(QChar(u'A' + i)).toUtf8().constData());
    // Ends in 99, clear of the 10 to 23 used in the loop. The name puts this driver behind the
    // others in the alphabet, and the test needs the row to be in view once the grid is scrolled
    // to its end.
    const QString zed = QStringLiteral("5d000000-0000-4000-8000-000000000099");
    profile(zed, "Zed Driver");
    const QString id = shift(zed, 5, 8, 16);
    open();
    // Made smaller than the size open() gives, so that both scroll bars have a range. The two
    // assertions below guard this: with nothing to scroll, the test would pass without proving
    // anything.
    screen->resize(900, 700);
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    OfficeRotaGrid *grid = screen->grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_GT(grid->verticalScrollBar()->maximum(), 0) << "more drivers than the window holds";
    ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0) << "a week wider than the window";
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    const QPoint scrolled(grid->horizontalScrollBar()->value(), grid->verticalScrollBar()->value());
    // Read after both bars have moved, since the rectangle is in viewport coordinates and an
    // earlier one would point at the wrong place.
    const QRect cancel = grid->actionButtonRect(id, OfficeRotaGrid::ChipButton::cancel);
    ASSERT_TRUE(grid->viewport()->rect().contains(cancel)) << "the shift is in view";
    dialogs.answerText(QStringLiteral("Sick"));
    reloaded([&] { clickInGrid(cancel); });
    ASSERT_EQ(stringAt(shiftRows().back(), "status"), QStringLiteral("cancelled"));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    // The grid is fetched again after the reload, so the checks do not depend on the earlier
    // pointer still being the widget on show.
    grid = screen->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(QPoint(grid->horizontalScrollBar()->value(), grid->verticalScrollBar()->value()),
              scrolled);
    // The same chip now carries the delete button, and it has to be inside the viewport. This
    // checks what the user sees in addition to the two scroll values.
    EXPECT_TRUE(grid->viewport()->rect().contains(
        grid->actionButtonRect(id, OfficeRotaGrid::ChipButton::remove)));
}

TEST_F(OfficeRotaActionsTest, ACancelledShiftIsDeletedOnlyAfterDeletePermanently)
{
    const QString id = shift(amy, 5, 8, 16, "cancelled");
    open();
    // The first pass turns the deletion down. The row has to survive it, which the size check
    // shows before the second pass confirms the deletion.
    dialogs.answer(QStringLiteral("Keep"));
    clickInGrid(screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::remove));
    ASSERT_TRUE(asked("Delete cancelled shift?"));
    // The name and the times come from the seeded row: amy's snapshot and 8 to 16 o'clock.
    // "Related" records are promised in the wording, but this test checks the shift row alone.
    EXPECT_EQ(question("Delete cancelled shift?")->text,
              QStringLiteral("This permanently deletes the cancelled shift for Amy Driver "
                             "(08:00–16:00). Related attendance and vehicle-usage records for "
                             "this shift are removed too. This cannot be undone."));
    EXPECT_EQ(shiftRows().size(), 1u);

    dialogs.answer(QStringLiteral("Delete permanently"));
    reloaded([&] {
        clickInGrid(screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::remove));
    });
    EXPECT_TRUE(shiftRows().empty());
    EXPECT_EQ(snackText(), QStringLiteral("Cancelled shift deleted"));
}

TEST_F(OfficeRotaActionsTest,
       ConfirmingAStandbyWithoutAPeriodSpeaksOfAMorningAndSaysTheDriverIsTold)
{
    // Without a period the page still has to name one, and it speaks of a morning. The date in the
    // message follows from the seed: 4 March 2025 is a Tuesday, so the 5th reads "Wed 5 Mar".
    const QString id = standby(amy, 5, std::nullopt);
    open();
    dialogs.answer(QStringLiteral("Confirm"));
    reloaded([&] {
        clickInGrid(screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::confirm));
    });
    ASSERT_NE(question("Confirm standby?"), nullptr);
    EXPECT_EQ(question("Confirm standby?")->text,
              QStringLiteral("Amy Driver will be notified that their morning standby on Wed 5 "
                             "Mar is confirmed."));
    EXPECT_EQ(snackText(), QStringLiteral("Standby confirmed. The driver has been notified."));
    EXPECT_FALSE(shiftRows().front()["standby_confirmed_at"].is_null());
    EXPECT_TRUE(
        screen->grid()->actionButtonRect(id, OfficeRotaGrid::ChipButton::confirm).isEmpty());
    // Confirming takes the confirm button off the chip, while the swap button is there on the
    // confirmed standby.
    EXPECT_FALSE(screen->grid()->swapButtonRect(id).isEmpty());
}

TEST_F(OfficeRotaActionsTest, WithoutTemplatesAssigningOffersManageTemplatesWhichOpensTheSheet)
{
    open();
    // The answer to the "No templates" question is the way into the sheet here, with no click on
    // the templates button.
    dialogs.answer(QStringLiteral("Manage templates"));
    click(find<QPushButton>("rotaAssignTemplateButton"));
    ASSERT_TRUE(asked("No templates"));
    EXPECT_EQ(question("No templates")->text,
              QStringLiteral("Create a shift template first, then assign it to drivers."));
    auto *sheet = shown<OfficeShiftTemplatesSheet>();
    ASSERT_NE(sheet, nullptr);
    // The label for an empty list is looked up once the sheet's own load has ended. It loads
    // separately from the page, so the page being ready says nothing about it.
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isLoading(); }));
    auto *empty = sheet->findChild<QLabel *>(QStringLiteral("templatesEmptyLabel"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("No templates yet. Create your first preset."));
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesCloseButton")));
}

TEST_F(OfficeRotaActionsTest, TheSheetCreatesDeactivatesAndReactivatesTemplates)
{
    shiftTemplate("Late", false);
    open();
    click(find<QPushButton>("rotaTemplatesButton"));
    auto *sheet = shown<OfficeShiftTemplatesSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isLoading(); }));
    // Multiplying before dividing keeps the whole-number arithmetic exact: a window 900 high asks
    // for 900 * 40 / 100 = 360, whereas 40 / 100 on its own would be 0.
    EXPECT_GE(sheet->height(), screen->window()->height() * 40 / 100);
    // Collects the subtitles anew at every call, so each comparison sees the labels that exist
    // after the latest reload and none from before it.
    const auto subtitles = [&] {
        QStringList texts;
        for (QLabel *label : sheet->findChildren<QLabel *>(QStringLiteral("templateSubtitleLabel")))
            texts.append(label->text());
        return texts;
    };
    EXPECT_EQ(subtitles(), QStringList{QStringLiteral("06:00–14:00 · Inactive")});
    ASSERT_NE(sheet->findChild<QLabel *>(QStringLiteral("templateInactiveIcon")), nullptr);

    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesNewButton")));
    auto *editor = shown<ShiftTemplateEditorDialog>();
    ASSERT_NE(editor, nullptr);
    // Just the name is filled in. The 08:00–16:00 expected further down is what the editor starts
    // with when nobody touches its times.
    editor->findChild<QLineEdit *>(QStringLiteral("templateNameEdit"))
        ->setText(QStringLiteral("Early"));
    bool reloadedList = false;
    // One connection serves the whole test. The flag is put back to false before each later
    // action, otherwise the wait would be met by the load of the action before.
    QObject::connect(sheet, &OfficeShiftTemplatesSheet::loadSettled, [&] { reloadedList = true; });
    click(editor->findChild<QPushButton *>(QStringLiteral("templateSaveButton")));
    ASSERT_TRUE(pumpUntil([&] { return reloadedList; }));
    EXPECT_EQ(
        subtitles(),
        (QStringList{QStringLiteral("08:00–16:00"), QStringLiteral("06:00–14:00 · Inactive")}));

    // The menu of the first row, the new active template: deactivating it takes effect at once.
    const auto menuOf = [&](int row) {
        // Gathers the menu buttons in child order and gives the menu of the chosen row.
        // QList::value() yields null for a row that does not exist, so a missing row ends as a
        // null menu rather than an access past the end.
        QList<QToolButton *> buttons;
        for (QToolButton *button :
             sheet->findChildren<QToolButton *>(QStringLiteral("templateMenuButton")))
            buttons.append(button);
        return buttons.value(row) != nullptr ? buttons.value(row)->menu() : nullptr;
    };
    QMenu *menu = menuOf(0);
    ASSERT_NE(menu, nullptr);
    QStringList labels;
    for (QAction *action : menu->actions())
        labels.append(action->text());
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Edit"), QStringLiteral("Deactivate")}));
    reloadedList = false;
    // The second entry switches the state either way: it deactivates an active template, and
    // further down the same position reactivates an inactive one.
    menu->actions().at(1)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return reloadedList; }));
    EXPECT_EQ(subtitles(),
              (QStringList{QStringLiteral("08:00–16:00 · Inactive"),
                           QStringLiteral("06:00–14:00 · Inactive")}));
    reloadedList = false;
    // The menu is looked up again instead of reusing the earlier pointer, because the list has
    // been reloaded since. The expected order afterwards shows that switching a state does not
    // move the row: the inactive 08:00 one stays above the active 06:00 one.
    menuOf(1)->actions().at(1)->trigger();
    ASSERT_TRUE(pumpUntil([&] { return reloadedList; }));
    EXPECT_EQ(
        subtitles(),
        (QStringList{QStringLiteral("08:00–16:00 · Inactive"), QStringLiteral("06:00–14:00")}));
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesCloseButton")));
}

// A template's times read on the clock the system keeps: hours and minutes on a 24-hour clock
// (the C locale of a bare system included, whose short form would add seconds), the locale's own
// form on a 12-hour one.
TEST_F(OfficeRotaActionsTest, TheTemplateEditorWritesItsTimesAsTheSystemDoes)
{
    seed(QStringLiteral("shift_templates"),
         Json{{"company_id", kCompany},
              {"name", "Split"},
              {"start_time", "08:00:00"},
              {"end_time", "16:00:00"},
              {"non_working_start_time", "12:00:00"},
              {"non_working_end_time", "12:30:00"},
              {"break_minutes", 0},
              {"active", true}});
    // On a 24-hour clock the texts are compared whole. For the 12-hour locale they are just the
    // beginnings, such as "4:00" for 16:00, and the AM or PM is checked separately.
    const struct
    {
        QLocale locale;
        QStringList texts; // start, end, non-working start, non-working finish
    } cases[] = {
        {QLocale::c(), {"08:00", "16:00", "12:00", "12:30"}},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), {"08:00", "16:00", "12:00", "12:30"}},
        {QLocale(QLocale::German, QLocale::Germany), {"08:00", "16:00", "12:00", "12:30"}},
        {QLocale(QLocale::English, QLocale::UnitedStates), {"8:00", "4:00", "12:00", "12:30"}},
    };
    // A default-constructed QLocale is a copy of the current default, so it has to be taken before
    // the loop first changes that default.
    const QLocale previous;
    open();
    click(find<QPushButton>("rotaTemplatesButton"));
    auto *sheet = shown<OfficeShiftTemplatesSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isLoading(); }));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Set before the editor is opened, so that the editor writes its times under this locale
        // from the start.
        QLocale::setDefault(c.locale);
        auto *menu = sheet->findChild<QToolButton *>(QStringLiteral("templateMenuButton"));
        ASSERT_NE(menu, nullptr);
        ASSERT_NE(menu->menu(), nullptr);
        menu->menu()->actions().at(0)->trigger();
        auto *editor = shown<ShiftTemplateEditorDialog>();
        ASSERT_NE(editor, nullptr);
        const auto valueOf = [&](const char *row) {
            auto *button = editor->findChild<QPushButton *>(QString::fromLatin1(row));
            auto *value
                = button ? button->findChild<QLabel *>(QStringLiteral("fieldRowValue")) : nullptr;
            return value ? value->text() : QStringLiteral("<none>");
        };
        const QStringList shown{valueOf("templateStartButton"), valueOf("templateEndButton"),
                                valueOf("templateNonWorkingStartButton"),
                                valueOf("templateNonWorkingEndButton")};
        // All four texts have been read by now, so the default goes back before the checks.
        // Nothing after this point in the round, closing the editor included, runs under the
        // foreign locale.
        QLocale::setDefault(previous);
        // Qt writes the AM/PM marker in a time format as "AP" or "ap", so a letter a in the short
        // format means a 12-hour clock. The formats with "HH" have none.
        const bool twelveHour
            = c.locale.timeFormat(QLocale::ShortFormat).contains(u'a', Qt::CaseInsensitive);
        for (qsizetype i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            if (!twelveHour) {
                EXPECT_EQ(shown.at(i).toStdString(), c.texts.at(i).toStdString());
                continue;
            }
            // Just the start is compared because the space in front of AM or PM can be an ordinary
            // or a narrow no-break one, depending on the locale data.
            EXPECT_TRUE(shown.at(i).startsWith(c.texts.at(i))) << shown.at(i).toStdString();
            // The first text is 08:00, the one morning time. The others, 16:00, 12:00 and 12:30,
            // all fall after noon.
            EXPECT_TRUE(shown.at(i).contains(i == 0 ? QStringLiteral("AM") : QStringLiteral("PM")))
                << shown.at(i).toStdString();
            // Seconds would show up as in "8:00:00 AM", which contains ":00:". "8:00 AM" does not.
            EXPECT_FALSE(shown.at(i).contains(QStringLiteral(":00:"))) << shown.at(i).toStdString();
        }
        // A QPointer turns null when the dialog is deleted, so the wait below can cover both a
        // hidden and a destroyed dialog. The wait is needed because the next round calls shown()
        // and must not be given this editor again.
        const QPointer<ShiftTemplateEditorDialog> closing = editor;
        click(editor->findChild<QPushButton *>(QStringLiteral("templateCancelButton")));
        ASSERT_TRUE(pumpUntil([&] { return !closing || !closing->isVisible(); }));
    }
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesCloseButton")));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

// The editor's column fits its scroll area: the body scrolls up and down, never sideways.
TEST_F(OfficeRotaActionsTest, TheTemplateEditorsBodyScrollsOnlyUpAndDown)
{
    // A fleet whose registrations make the body taller than the dialog.
    for (int i = 0; i < 40; ++i)
        seed(QStringLiteral("vehicles"),
             Json{{"company_id", kCompany},
                  {"registration", QStringLiteral("SF%1 HGV").arg(10 + i).toStdString()},
                  {"vehicle_type", "tractorUnit"}});
    open();
    click(find<QPushButton>("rotaTemplatesButton"));
    auto *sheet = shown<OfficeShiftTemplatesSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isLoading(); }));
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesNewButton")));
    auto *editor = shown<ShiftTemplateEditorDialog>();
    ASSERT_NE(editor, nullptr);
    // As short as the dialog goes, so that the body scrolls.
    editor->resize(editor->width(), editor->minimumHeight());
    // The resize has to reach the layouts before anything is measured, otherwise the scroll ranges
    // could still be those of the old height.
    testsupport::drainEvents();
    EXPECT_EQ(testsupport::sidewaysOverflow(editor), "");
    auto *body = editor->findChild<QScrollArea *>();
    ASSERT_NE(body, nullptr);
    // A maximum of 0 means the bar has no range, so the body cannot be moved sideways by any
    // means. The check after it proves that the body really does scroll vertically, so the dialog
    // is under pressure while this holds.
    EXPECT_EQ(body->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(body->verticalScrollBar()->maximum(), 0) << "the body is taller than the dialog";
    const QPointer<ShiftTemplateEditorDialog> closing = editor;
    click(editor->findChild<QPushButton *>(QStringLiteral("templateCancelButton")));
    ASSERT_TRUE(pumpUntil([&] { return !closing || !closing->isVisible(); }));
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesCloseButton")));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

TEST_F(OfficeRotaActionsTest, ATemplateRefusesABreakAsLongAsTheShiftAndMessagesGoOncePutRight)
{
    open();
    click(find<QPushButton>("rotaTemplatesButton"));
    auto *sheet = shown<OfficeShiftTemplatesSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isLoading(); }));
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesNewButton")));
    auto *editor = shown<ShiftTemplateEditorDialog>();
    ASSERT_NE(editor, nullptr);
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("templateNameEdit"));
    auto *breakEdit = editor->findChild<QLineEdit *>(QStringLiteral("templateBreakEdit"));
    auto *nameError = editor->findChild<QLabel *>(QStringLiteral("templateNameErrorLabel"));
    auto *breakError = editor->findChild<QLabel *>(QStringLiteral("templateBreakErrorLabel"));
    ASSERT_NE(breakEdit, nullptr);
    // Replaces the text through the keyboard. Typing emits textEdited as well as textChanged,
    // while setText() emits the second alone, so the editor reacts as it would to a user. The
    // field is empty for a moment in between.
    const auto retype = [](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    };
    // The name has not been entered yet, so this save is refused.
    click(editor->findChild<QPushButton *>(QStringLiteral("templateSaveButton")));
    ASSERT_TRUE(pumpUntil([&] { return nameError->isVisible(); }));
    EXPECT_EQ(nameError->text(), QStringLiteral("Enter a name"));
    retype(name, QStringLiteral("Early"));
    EXPECT_FALSE(nameError->isVisible()) << "the name is there now";

    // 08:00 to 16:00 with a break of 600 minutes leaves no working time.
    retype(breakEdit, QStringLiteral("600"));
    // The shift lasts 8 hours, or 480 minutes, and the name is valid by now, so the break is what
    // this save is refused for.
    click(editor->findChild<QPushButton *>(QStringLiteral("templateSaveButton")));
    ASSERT_TRUE(pumpUntil([&] { return breakError->isVisible(); }));
    EXPECT_EQ(breakError->text(), QStringLiteral("Must be shorter than the shift"));
    EXPECT_TRUE(editor->isVisible());
    retype(breakEdit, QStringLiteral("45"));
    EXPECT_FALSE(breakError->isVisible());
    bool reloadedList = false;
    // Connected after the two refused saves, so the flag speaks for the one save that should go
    // through.
    QObject::connect(sheet, &OfficeShiftTemplatesSheet::loadSettled, [&] { reloadedList = true; });
    click(editor->findChild<QPushButton *>(QStringLiteral("templateSaveButton")));
    ASSERT_TRUE(pumpUntil([&] { return reloadedList; }));
    const QList<Json> stored = backend().rows(QStringLiteral("shift_templates"));
    // One row after three presses of Save: the two refused ones wrote nothing.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.front().at("break_minutes").get<int>(), 45);
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesCloseButton")));
}

TEST_F(OfficeRotaActionsTest, ANightTemplateIsRefusedOnSaveAndTheSameDayEndIsSaved)
{
    open();
    testsupport::clickInWindow(find<QPushButton>("rotaTemplatesButton"));
    auto *sheet = shown<OfficeShiftTemplatesSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isLoading(); }));
    testsupport::clickInWindow(
        sheet->findChild<QPushButton *>(QStringLiteral("templatesNewButton")));
    auto *editor = shown<ShiftTemplateEditorDialog>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor->findChild<QLineEdit *>(QStringLiteral("templateNameEdit")),
                     QStringLiteral("Nights"));
    // A time row opens the exact time dialog; its hour is chosen and Set pressed.
    const auto pickHour = [&](const char *row, const QString &hour) {
        auto *button = editor->findChild<QPushButton *>(QString::fromLatin1(row));
        ASSERT_NE(button, nullptr);
        testsupport::clickInWindow(button);
        OfficeExactTimeDialog *picker = nullptr;
        // The time dialog is searched for inside the wait because it may not exist yet when the
        // click returns.
        ASSERT_TRUE(pumpUntil([&] {
            picker = editor->findChild<OfficeExactTimeDialog *>();
            return picker && picker->isVisible();
        }));
        ASSERT_TRUE(testsupport::chooseInDropDown(
            picker->findChild<QComboBox *>(QStringLiteral("exactTimeHourCombo")), hour));
        // The next call looks for a time dialog under the same editor. Waiting until this one is
        // hidden or gone keeps the two from being mixed up.
        const QPointer<OfficeExactTimeDialog> closing = picker;
        testsupport::clickInWindow(
            picker->findChild<QPushButton *>(QStringLiteral("exactTimeSetButton")));
        ASSERT_TRUE(pumpUntil([&] { return !closing || !closing->isVisible(); }));
    };
    auto *error = editor->findChild<QLabel *>(QStringLiteral("templateErrorLabel"));
    ASSERT_NE(error, nullptr);
    auto *save = editor->findChild<QPushButton *>(QStringLiteral("templateSaveButton"));
    struct Case
    {
        const char *name;
        const char *start;
        const char *end;
    };
    // Refused: past midnight, and no length at all.
    const Case refused[] = {{"22:00 to 06:00", "22", "06"}, {"09:00 to 09:00", "09", "09"}};
    // Both cases use the same open editor, so the second begins with the 22:00 and 06:00 that the
    // first left there, and each sets both times itself.
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        pickHour("templateStartButton", QString::fromLatin1(c.start));
        pickHour("templateEndButton", QString::fromLatin1(c.end));
        testsupport::clickInWindow(save);
        ASSERT_TRUE(pumpUntil([&] { return error->isVisible(); }));
        EXPECT_EQ(error->text(), QStringLiteral("End time must be after the start time."));
        EXPECT_TRUE(editor->isVisible()) << "the dialog stays open with what was entered";
        EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("templateNameEdit"))->text(),
                  QStringLiteral("Nights"));
        // Checked in each round, so a refusal that still wrote a row is caught at the case that
        // caused it.
        EXPECT_TRUE(backend().rows(QStringLiteral("shift_templates")).isEmpty());
    }

    // 22:00 to 23:00 the same evening is a template.
    pickHour("templateStartButton", QStringLiteral("22"));
    pickHour("templateEndButton", QStringLiteral("23"));
    bool reloadedList = false;
    QObject::connect(sheet, &OfficeShiftTemplatesSheet::loadSettled, [&] { reloadedList = true; });
    testsupport::clickInWindow(save);
    ASSERT_TRUE(pumpUntil([&] { return reloadedList; }));
    const QList<Json> stored = backend().rows(QStringLiteral("shift_templates"));
    ASSERT_EQ(stored.size(), 1);
    // The times are stored with seconds, "22:00:00", though the dialog deals in hours and minutes.
    EXPECT_EQ(stringAt(stored.front(), "start_time"), QStringLiteral("22:00:00"));
    EXPECT_EQ(stringAt(stored.front(), "end_time"), QStringLiteral("23:00:00"));
    testsupport::clickInWindow(
        sheet->findChild<QPushButton *>(QStringLiteral("templatesCloseButton")));
}

TEST_F(OfficeRotaActionsTest, AFailedTemplateSaveSaysWhyAndKeepsTheList)
{
    open();
    click(find<QPushButton>("rotaTemplatesButton"));
    auto *sheet = shown<OfficeShiftTemplatesSheet>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isLoading(); }));
    // Out of the office role, the backend refuses the write.
    signInAs(UserRole::driver, amy);
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesNewButton")));
    auto *editor = shown<ShiftTemplateEditorDialog>();
    ASSERT_NE(editor, nullptr);
    editor->findChild<QLineEdit *>(QStringLiteral("templateNameEdit"))
        ->setText(QStringLiteral("Early"));
    bool settled = false;
    // Waits for the end of the action and not for a load, since a save that fails gives no reason
    // to expect the list to load again.
    QObject::connect(sheet, &OfficeShiftTemplatesSheet::actionSettled, [&] { settled = true; });
    click(editor->findChild<QPushButton *>(QStringLiteral("templateSaveButton")));
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    EXPECT_FALSE(snackText().isEmpty());
    // The sheet still shows its empty list, so the refused template was not added to what is on
    // screen.
    EXPECT_NE(sheet->findChild<QLabel *>(QStringLiteral("templatesEmptyLabel")), nullptr);
    click(sheet->findChild<QPushButton *>(QStringLiteral("templatesCloseButton")));
}

TEST_F(OfficeRotaActionsTest, ThreeDriversOverTwoDaysGiveFiveShiftsAndTheBusyDriversReason)
{
    shiftTemplate("Early");
    // Ben works from 07:00 to 09:00 on the 4th, inside the template's 06:00 to 14:00. That one
    // pair of driver and day is meant to clash.
    shift(ben, 4, 7, 9);
    open();
    // Queued for the add-date button, which is clicked much later in the test.
    dialogs.answerDate(QDate(2025, 3, 5));
    click(find<QPushButton>("rotaAssignTemplateButton"));
    auto *assign = shown<ShiftTemplateAssignDialog>();
    ASSERT_NE(assign, nullptr);
    // In the week that holds today, today is chosen; no driver yet, so "Assign" waits.
    EXPECT_EQ(assign->fields().dates, QSet<QDate>{QDate(2025, 3, 4)});
    auto *assignButton = assign->findChild<QPushButton *>(QStringLiteral("assignButton"));
    EXPECT_FALSE(assignButton->isEnabled());
    auto *search = assign->findChild<QLineEdit *>(QStringLiteral("assignDriverSearchEdit"));
    // The search ignores case, so "BEN" leaves Ben Driver in the list. Selecting all then takes
    // the filtered drivers and not the whole fleet.
    QTest::keyClicks(search, QStringLiteral("BEN"));
    click(assign->findChild<QPushButton *>(QStringLiteral("assignSelectAllButton")));
    EXPECT_EQ(assign->fields().driverIds, QSet<QString>{ben});
    click(assign->findChild<QPushButton *>(QStringLiteral("assignClearButton")));
    EXPECT_TRUE(assign->fields().driverIds.isEmpty());
    // With the filter gone, the same button takes in all three drivers of the fixture.
    search->clear();
    click(assign->findChild<QPushButton *>(QStringLiteral("assignSelectAllButton")));
    EXPECT_EQ(assign->findChild<QLabel *>(QStringLiteral("assignDriverCountLabel"))->text(),
              QStringLiteral("3 selected"));
    click(assign->findChild<QPushButton *>(QStringLiteral("assignAddDateButton")));
    ASSERT_TRUE(pumpUntil([&] { return assign->fields().dates.size() == 2; }));
    EXPECT_EQ(assign->findChild<QLabel *>(QStringLiteral("assignDaysSelectedLabel"))->text(),
              QStringLiteral("2 days selected"));
    EXPECT_TRUE(assignButton->isEnabled());

    dialogs.answer(QStringLiteral("OK"));
    // Three drivers on two days make 6 pairs. Ben on the 4th is refused, which leaves the 5
    // created shifts that the message names.
    reloaded([&] { click(assignButton); });
    const platform::ui::DialogRequest *result = question("Assignment results");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text,
              QStringLiteral("• Created 5 shift(s).\n• Ben Driver: Overlapping "
                             "shift already scheduled."));
    // The 5 new shifts and the one Ben had from the start.
    EXPECT_EQ(shiftRows().size(), 6u);
}

TEST_F(OfficeRotaActionsTest, FromTemplateInACellTicksThatDriverAndDay)
{
    shiftTemplate("Early");
    open();
    dialogs.answer(QStringLiteral("From template"));
    // Columns count from 0 at Monday 3 March, so column 3 is Thursday the 6th, the date expected
    // in the dialog below.
    clickInGrid(screen->grid()->addButtonRect(rowOf(cal), 3));
    auto *assign = shown<ShiftTemplateAssignDialog>();
    ASSERT_NE(assign, nullptr);
    ASSERT_FALSE(dialogs.questions().isEmpty());
    // Collects the buttons drawn as filled. Comparing the whole list shows that "From template"
    // stands out and that no other button does.
    QStringList filled;
    for (const platform::ui::DialogAction &action : dialogs.questions().last().actions) {
        if (action.style == platform::ui::DialogActionStyle::filled)
            filled.append(action.label);
    }
    EXPECT_EQ(filled, QStringList{QStringLiteral("From template")});
    EXPECT_EQ(assign->fields().dates, QSet<QDate>{QDate(2025, 3, 6)});
    EXPECT_EQ(assign->fields().driverIds, QSet<QString>{cal});
    EXPECT_TRUE(assign->findChild<QPushButton *>(QStringLiteral("assignButton"))->isEnabled());
    click(assign->findChild<QPushButton *>(QStringLiteral("assignCancelButton")));
    EXPECT_TRUE(shiftRows().empty());
}

TEST_F(OfficeRotaActionsTest, TheImportIsOfferedOnlyToListedAddressesWhateverTheirCase)
{
    open({QStringList{QStringLiteral("someone@else.example")}});
    EXPECT_EQ(find<QPushButton>("rotaImportSpreadsheetButton"), nullptr);
    // The old page goes before the new one is built. Assigning a new page to the pointer would
    // construct it first, and for a moment two would exist.
    screen.reset();
    // Besides the mixed case, the entry has spaces around it, so this also shows that the list's
    // entries are trimmed before they are compared.
    open({QStringList{QStringLiteral("  OLIVE@Alpha.Example ")}});
    EXPECT_NE(find<QPushButton>("rotaImportSpreadsheetButton"), nullptr);
}

TEST_F(OfficeRotaActionsTest, ADemoBuildWithABlankListOffersTheImportToTheDemoOfficeAlone)
{
    // With no list passed in, the page falls back on the one built into the program. When that one
    // names somebody, the expectations below do not apply, so the test steps aside.
    if (*BuildConfig::rotaImportAllowlist != '\0')
        GTEST_SKIP() << "this build names who is offered the import";
    // Not the demo: a blank list offers it to nobody.
    open(std::nullopt);
    EXPECT_EQ(find<QPushButton>("rotaImportSpreadsheetButton"), nullptr);
    screen.reset();

    // The demo address differs in case from the signed-in one and still has to match it.
    DemoMode::activate({QStringLiteral("Olive@Alpha.example"), QStringLiteral("demo password")});
    // Demo mode is switched through static functions and would outlast this test. The destructor
    // switches it off however the test is left.
    struct DemoEnds
    {
        // Declaring the copy constructor, even as deleted, takes away the implicit default
        // constructor, so it has to be asked for here.
        DemoEnds() = default;
        DemoEnds(const DemoEnds &) = delete;
        DemoEnds &operator=(const DemoEnds &) = delete;
        ~DemoEnds() { DemoMode::resetForTests(); }
    } demoEnds;
    open(std::nullopt);
    EXPECT_NE(find<QPushButton>("rotaImportSpreadsheetButton"), nullptr);
    screen.reset();

    // The first demo is ended before the second starts under another address. The signed-in user
    // stays the same, so what changes is whether that user is the demo's office.
    DemoMode::resetForTests();
    DemoMode::activate({QStringLiteral("someone@else.example"), QStringLiteral("demo password")});
    open(std::nullopt);
    EXPECT_EQ(find<QPushButton>("rotaImportSpreadsheetButton"), nullptr)
        << "only the demo's own office";
}

TEST_F(OfficeRotaActionsTest, UnreadableFilesSayWhyAndNothingIsImported)
{
    open();
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString message;
    };
    // The sizes matter as well as the contents: the first file has no bytes at all, and the large
    // one is a single byte over 20 * 1024 * 1024 = 20,971,520, which the picker refuses by
    // throwing before any decoding starts.
    const Case cases[] = {
        {"rota.csv",
         {},
         QStringLiteral("Could not read the selected spreadsheet. Try saving it as CSV or .xlsx.")},
        {"rota.xls", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(32, '\0'),
         QStringLiteral("Save the rota as .xlsx or CSV and import that file. Older .xls files "
                        "are not supported.")},
        {"huge.csv", QByteArray(20 * 1024 * 1024 + 1, 'a'),
         QStringLiteral("The selected file is larger than 20 MB.")},
        {"damaged.xlsx", QByteArray::fromHex("504B0304") + QByteArray(64, '\x07'),
         QStringLiteral("This file could not be read as a spreadsheet. Save it again as .xlsx or "
                        "CSV and import that file.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        pick(c.name, c.bytes);
        click(find<QPushButton>("rotaImportSpreadsheetButton"));
        // The four messages all differ, so the text left by the case before cannot satisfy this
        // wait.
        ASSERT_TRUE(pumpUntil([&] { return snackText() == c.message; }));
    }
    EXPECT_EQ(picker->asked.first(),
              (QStringList{QStringLiteral("csv"), QStringLiteral("xlsx"), QStringLiteral("xls")}));
    // Closing the file dialog does nothing at all.
    picker->files.append(std::nullopt);
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    QApplication::processEvents();
    // Not one of the five attempts put a question. The unreadable files were reported in the snack
    // bar alone.
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_TRUE(shiftRows().empty());
}

TEST_F(OfficeRotaActionsTest, AHeaderWithoutRowsFindsNoShifts)
{
    open();
    // The file itself reads well and has no faulty row to report, so the page answers with a
    // question in place of the review. A file whose one row is faulty does open the review, as the
    // template download test shows.
    pick("rota.csv", "date,start,end,driver\n");
    dialogs.answer(QStringLiteral("OK"));
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    ASSERT_TRUE(asked("No shifts found"));
    EXPECT_EQ(question("No shifts found")->text,
              QStringLiteral("Use one row per shift with columns date, start, end, and driver. "
                             "Driver can be a name or initials. Download the template from the "
                             "import window."));
}

TEST_F(OfficeRotaActionsTest, TheReviewTicksOnlyReadyRowsAndNamesAnUnmatchedDriverAsWritten)
{
    // Seeded before the page opens, so the review can find the overlap from the week it already
    // holds.
    shift(ben, 6, 7, 9);
    open();
    // The dates are day first, so 5/3/2025 is 5 March. An empty job, as in the last two rows,
    // leaves the title with the name alone.
    pick("week.csv",
         "date,start,end,driver,job\n"
         "5/3/2025,06:00,14:00,Amy Driver,Trunk run\n"
         "6/3/2025,08:00,12:00,Ben Driver,\n"
         "6/3/2025,13:00,17:00,ZZ,\n");
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    auto *review = shown<RotaSpreadsheetImportDialog>();
    ASSERT_NE(review, nullptr);
    // Ben's row overlaps a shift the week already has, and ZZ is nobody: both are blocked.
    EXPECT_EQ(review->selectedCount(), 1);
    auto *add = review->findChild<QPushButton *>(QStringLiteral("importAddButton"));
    EXPECT_EQ(add->text(), QStringLiteral("Add 1 shift"));
    const QAbstractItemModel *rows = candidateRows(review);
    ASSERT_NE(rows, nullptr);
    QStringList titles;
    for (int row = 0; row < rows->rowCount(); ++row)
        titles.append(rows->index(row, 0).data(Qt::DisplayRole).toString());
    EXPECT_EQ(titles,
              (QStringList{QStringLiteral("Amy Driver · Trunk run"), QStringLiteral("Ben Driver"),
                           QStringLiteral("ZZ")}));
    QList<bool> enabled;
    // A blocked row lacks the flag that lets a user tick it, so it is locked, which is more than
    // starting out unticked.
    for (int row = 0; row < rows->rowCount(); ++row)
        enabled.append(rows->index(row, 0).flags().testFlag(Qt::ItemIsUserCheckable));
    EXPECT_EQ(enabled, (QList<bool>{true, false, false}));
    click(review->findChild<QPushButton *>(QStringLiteral("importCancelButton")));
    // The one row is the shift seeded for Ben. Cancelling the review adds nothing, not even the
    // row that was ticked.
    EXPECT_EQ(shiftRows().size(), 1u);
}

TEST_F(OfficeRotaActionsTest, ClickedBoxesTickAndUntickRowsAndOnlyTheTickedOnesAreAdded)
{
    open();
    pick("week.csv",
         "date,start,end,driver\n"
         "5/3/2025,06:00,14:00,Amy Driver\n"
         "6/3/2025,08:00,12:00,Ben Driver\n"
         "6/3/2025,13:00,17:00,Cal Driver\n"
         "7/3/2025,13:00,17:00,ZZ\n");
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    auto *review = shown<RotaSpreadsheetImportDialog>();
    ASSERT_NE(review, nullptr);
    auto *add = review->findChild<QPushButton *>(QStringLiteral("importAddButton"));
    const QAbstractItemModel *rows = candidateRows(review);
    ASSERT_NE(rows, nullptr);
    // Reads the ticks from the model's check state, so the comparison covers every row at once and
    // also notices a click that changed a neighbour.
    const auto ticks = [&] {
        QList<bool> ticked;
        for (int row = 0; row < rows->rowCount(); ++row)
            ticked.append(rows->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
        return ticked;
    };
    struct Step
    {
        int row;
        QList<bool> ticked;
        const char *label;
        bool enabled;
    };
    // The steps build on each other. From ticked, ticked, ticked, unticked, the click on row 1
    // leaves rows 0 and 2 and "Add 2 shifts". The later steps empty the selection and fill it
    // again, ending with rows 1 and 2.
    const Step steps[] = {
        {1, {true, false, true, false}, "Add 2 shifts", true},
        {0, {false, false, true, false}, "Add 1 shift", true},
        {2, {false, false, false, false}, "Add shifts", false},
        // ZZ is nobody: its box stays unticked whatever is clicked.
        {3, {false, false, false, false}, "Add shifts", false},
        {2, {false, false, true, false}, "Add 1 shift", true},
        {1, {false, true, true, false}, "Add 2 shifts", true},
    };
    EXPECT_EQ(ticks(), (QList<bool>{true, true, true, false}));
    EXPECT_EQ(add->text(), QStringLiteral("Add 3 shifts"));
    for (const Step &step : steps) {
        SCOPED_TRACE(step.row);
        clickCandidateBox(review, step.row);
        EXPECT_EQ(ticks(), step.ticked);
        EXPECT_EQ(add->text(), QString::fromUtf8(step.label));
        EXPECT_EQ(add->isEnabled(), step.enabled);
    }
    dialogs.answer(QStringLiteral("OK"));
    reloaded([&] { click(add); });
    const platform::ui::DialogRequest *result = question("Shifts imported");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text, QStringLiteral("• Added 2 shift(s)."));
    QStringList drivers;
    for (const Json &row : shiftRows())
        drivers.append(stringAt(row, "driver_id"));
    // Both lists are sorted because the order in which the shifts were stored is no part of what
    // is tested.
    drivers.sort();
    QStringList expected{ben, cal};
    expected.sort();
    EXPECT_EQ(drivers, expected);
}

TEST_F(OfficeRotaActionsTest, ThreeTickedRowsWhereOneDriverIsBusyAddTwoAndNameTheOverlap)
{
    open();
    // Ben's shift arrives after the week loaded: only the backend's overlap test sees it.
    shift(ben, 6, 7, 9);
    // Ben's row runs from 08:00 to 12:00 and meets his 07:00 to 09:00 shift. The page loaded
    // before that shift existed, so all three rows start out ticked.
    pick("week.csv",
         "date,start,end,driver,job\n"
         "5/3/2025,06:00,14:00,Amy Driver,Trunk run\n"
         "6/3/2025,08:00,12:00,Ben Driver,\n"
         "6/3/2025,13:00,17:00,Cal Driver,\n");
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    auto *review = shown<RotaSpreadsheetImportDialog>();
    ASSERT_NE(review, nullptr);
    auto *add = review->findChild<QPushButton *>(QStringLiteral("importAddButton"));
    EXPECT_EQ(add->text(), QStringLiteral("Add 3 shifts"));
    dialogs.answer(QStringLiteral("OK"));
    reloaded([&] { click(add); });
    // The title depends on the outcome: "Import results" when a row was refused, "Shifts imported"
    // when all of them went in.
    const platform::ui::DialogRequest *result = question("Import results");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text,
              QStringLiteral("• Added 2 shift(s).\n• Ben Driver: overlaps an "
                             "existing shift."));
    // Ben's seeded shift and the two that were added. The refusal of one row does not undo the
    // others.
    EXPECT_EQ(shiftRows().size(), 3u);
    // The typed job is remembered as a job type.
    bool remembered = false;
    for (const Json &preset : backend().rows(QStringLiteral("shift_note_presets")))
        remembered = remembered || stringAt(preset, "name") == QLatin1String("Trunk run");
    EXPECT_TRUE(remembered);
}

TEST_F(OfficeRotaActionsTest, RowsThatAllSucceedAreShiftsImported)
{
    open();
    pick("week.csv", "date,start,end,driver\n5/3/2025,22:00,06:00,JR\n");
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    auto *review = shown<RotaSpreadsheetImportDialog>();
    ASSERT_NE(review, nullptr);
    // JR is nobody here: the row is blocked and the add button waits.
    EXPECT_FALSE(review->findChild<QPushButton *>(QStringLiteral("importAddButton"))->isEnabled());
    click(review->findChild<QPushButton *>(QStringLiteral("importCancelButton")));

    // The same overnight times, now with a driver the page knows, so the hours were not what
    // blocked the first file.
    pick("week.csv", "date,start,end,driver\n5/3/2025,22:00,06:00,Amy Driver\n");
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    review = shown<RotaSpreadsheetImportDialog>();
    ASSERT_NE(review, nullptr);
    dialogs.answer(QStringLiteral("OK"));
    reloaded([&] { click(review->findChild<QPushButton *>(QStringLiteral("importAddButton"))); });
    const platform::ui::DialogRequest *result = question("Shifts imported");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->text, QStringLiteral("• Added 1 shift(s)."));
    ASSERT_EQ(shiftRows().size(), 1u);
    // An end before the start is taken as the next morning: 22:00 on the 5th to 06:00 ends on the
    // 6th. The first 16 characters hold the date, hour and minute, which leaves seconds and zone
    // out of the comparison.
    EXPECT_EQ(stringAt(shiftRows().front(), "scheduled_end").left(16),
              QStringLiteral("2025-03-06T06:00"));
}

TEST_F(OfficeRotaActionsTest, TheTemplateDownloadSavesTheTemplateFileExactly)
{
    open();
    pick("week.csv", "date,start,end,driver\nnonsense,06:00,14:00,Amy Driver\n");
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    auto *review = shown<RotaSpreadsheetImportDialog>();
    ASSERT_NE(review, nullptr);
    QStringList issues;
    for (QLabel *label : review->findChildren<QLabel *>(QStringLiteral("importRowIssueLabel")))
        issues.append(label->text());
    // Rows are counted as in the file, with the header as row 1, so the first row of data is row
    // 2.
    EXPECT_EQ(issues, QStringList{QStringLiteral("Row 2: Could not read date \"nonsense\".")});
    EXPECT_NE(review->findChild<QLabel *>(QStringLiteral("importNoRowsLabel")), nullptr);

    // The folder and the saved file in it are deleted when this object goes out of scope.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("template.csv"));
    files->answerSave(path);
    bool settled = false;
    // Connected once for both saves below. The flag is reset before the second, so each wait
    // belongs to its own save.
    QObject::connect(review, &RotaSpreadsheetImportDialog::templateSaveSettled,
                     [&] { settled = true; });
    auto *download
        = review->findChild<QPushButton *>(QStringLiteral("importDownloadTemplateButton"));
    click(download);
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    ASSERT_EQ(files->saveQuestions().size(), 1);
    EXPECT_EQ(files->saveQuestions().front().suggestedName,
              QStringLiteral("plimsorra_rota_import.csv"));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), RotaSpreadsheetParser::templateCsv());
    // The button is back to its normal label once the save has settled.
    EXPECT_EQ(download->text(), QStringLiteral("Download template"));

    // Closing the save dialog shows nothing and gives the button back.
    settled = false;
    files->answerSave(std::nullopt);
    click(download);
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    EXPECT_TRUE(download->isEnabled());
    EXPECT_TRUE(snackText().isEmpty());
    click(review->findChild<QPushButton *>(QStringLiteral("importCancelButton")));
}

// A decode as slow as a large workbook's: it runs until the test lets it end or a stop is asked.
struct RotaActionsSlowDecode
{
    // Set by the test's thread and read by the decoding one, hence atomic, like the two members
    // below it.
    std::atomic<bool> release = false;
    std::atomic<bool> sawStop = false;
    // Null until a read has begun. Afterwards it holds the thread that the latest read ran on.
    std::atomic<QThread *> thread = nullptr;

    // The returned function keeps a pointer to this object, so the object has to outlive every
    // read made with it. The test using it sees both of its reads end before it returns.
    RotaSpreadsheetDecoder decoder()
    {
        return [this](const QByteArray &bytes, const QString &name, std::stop_token stop) {
            thread = QThread::currentThread();
            while (!release && !stop.stop_requested())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // Assigned at the end of each wait and not merely raised on a stop, so a read that was
            // released normally leaves it false.
            sawStop = stop.stop_requested();
            // A real decode sees the stop only at its next chunk: the read comes back a little
            // after the note has closed.
            if (sawStop)
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
            return SpreadsheetGrid::decode(bytes, name, stop);
        };
    }
};

TEST_F(OfficeRotaActionsTest, ALongReadRunsBesideThePageAndItsCancelStopsItWithNothingImported)
{
    RotaActionsSlowDecode decode;
    open({QStringList{QStringLiteral("olive@alpha.example")}}, decode.decoder());
    const QByteArray rota = "date,start,end,driver\n5/3/2025,06:00,14:00,Amy Driver\n";
    pick("week.csv", rota);
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    auto *note = shown<RotaSpreadsheetReadingDialog>();
    ASSERT_NE(note, nullptr);
    EXPECT_NE(decode.thread.load(), nullptr);
    // The decode has to run off the thread that the test and the widgets use, otherwise the page
    // could not respond to Cancel while it waits.
    EXPECT_NE(decode.thread.load(), QThread::currentThread());
    EXPECT_EQ(note->findChild<QLabel *>(QStringLiteral("importReadingFileLabel"))->text(),
              QStringLiteral("week.csv"));
    // The button is ignored while its import runs: no second file is asked for.
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    EXPECT_EQ(picker->asked.size(), 1);

    click(note->findChild<QPushButton *>(QStringLiteral("importReadingCancelButton")));
    ASSERT_TRUE(pumpUntil([&] { return decode.sawStop.load(); }));
    // The note closes at the click; the import ends once the stopped read has come back, and
    // the note goes with it.
    ASSERT_TRUE(pumpUntil(
        [&] { return screen->findChildren<RotaSpreadsheetReadingDialog *>().isEmpty(); }));
    // One more round of events gives a review or a question that was still on its way the chance
    // to appear before the checks say there is none.
    QApplication::processEvents();
    EXPECT_FALSE(anyShown<RotaSpreadsheetImportDialog>());
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_TRUE(snackText().isEmpty());

    // The next import runs again, and a read that ends while its note is up leads to the review.
    decode.sawStop = false;
    pick("week.csv", rota);
    click(find<QPushButton>("rotaImportSpreadsheetButton"));
    ASSERT_NE(shown<RotaSpreadsheetReadingDialog>(), nullptr);
    // Set once the note is up. Released earlier, the read could end before the note was seen, and
    // the path from note to review would go untested.
    decode.release = true;
    auto *review = shown<RotaSpreadsheetImportDialog>();
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(decode.sawStop.load());
    EXPECT_FALSE(anyShown<RotaSpreadsheetReadingDialog>());
    EXPECT_EQ(review->selectedCount(), 1);
    click(review->findChild<QPushButton *>(QStringLiteral("importCancelButton")));
    EXPECT_TRUE(shiftRows().empty());
}

} // namespace office_rota_actions_test
