/*
 * Drives the office rota page with mouse clicks, drags and key presses, then checks both what the
 * page shows and which rows the backend holds. A test first seeds rows, then opens the page,
 * queues the answer to a dialog before the click or key that asks for it, and waits for a signal
 * or a visible result instead of assuming the work is done. Both the page's and the backend's time
 * come from the fixture, so expected labels such as "Tue 4 Mar" follow from one fixed Tuesday. The
 * first fixture shows the page wide, with the week grid. The second puts it in a host window of a
 * chosen width and chrome, where the page may show a list of one day instead.
 */
#include "screens/office/rota/office_rota_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "platform/time/clock.h"
#include "rota/rota_service.h"
#include "rota/shift_service.h"
#include "screens/office/rota/office_rota_day_views.h"
#include "screens/office/rota/office_rota_grid.h"
#include "screens/office/rota/shift_editor_dialog.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"

namespace office_rota_screen_test {

using platform::json::stringAt;
using testsupport::kCompany;
using testsupport::pumpUntil;

namespace {

// Tuesday 4 March 2025, 10:00 in London (still on GMT): the week starts on Monday 3 March.
const QDateTime kRotaTestNow(QDate(2025, 3, 4), QTime(10, 0), QTimeZone::utc());

// Builds a March 2025 time in UTC, which is also London wall time on the days used here. So
// rotaTestIso(4, 8) gives "2025-03-04T08:00:00.000Z", which the page shows as Tue 4 Mar 08:00.
QString rotaTestIso(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, day), QTime(hour, minute), QTimeZone::utc())
        .toString(Qt::ISODateWithMs);
}

} // namespace

// Keeps the clock, the scripted answers and the page of one test together with the helpers that
// seed rows and work the page. The page is made by open() and not by SetUp(), so that a test can
// seed rows or change the signed-in user first.
class OfficeRotaScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base class goes first: the lines below need its backend, and the two driver ids come
        // from there.
        SignedInBackendFixture::SetUp();
        platform::Clock::setFixedNow(platform::DateTime::fromQDateTime(kRotaTestNow));
        // The lambda reads the member again at each call, so the backend follows when advance()
        // changes it. The app's clock was given a plain value on the line above and has to be set
        // again.
        backend().setClock([this] { return now; });
        driverProfile(amy, "Amy Driver");
        driverProfile(ben, "Ben Driver");
    }

    void TearDown() override
    {
        // The page goes first, while the fixed clock and the backend are still there for whatever
        // its destruction touches.
        screen.reset();
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // Inserts a driver's profile straight into the table. Passing false for active gives a profile
    // that exists but must not get a row in the rota.
    void driverProfile(const QString &id, const char *name, bool active = true)
    {
        seed(QStringLiteral("company_user_profiles"),
             Json{{"company_id", kCompany},
                  {"user_id", id},
                  {"role", "driver"},
                  {"display_name", name},
                  {"active", active},
                  {"created_at", "2025-01-01T09:00:00.000Z"}});
    }

    // Seeds the record of the week starting Monday 3 March and returns its id. Without publishedAt
    // the key is left out of the row altogether.
    QString week(bool published, const char *publishedAt = nullptr)
    {
        Json row{
            {"company_id", kCompany}, {"week_start_date", "2025-03-03"}, {"published", published}};
        if (publishedAt != nullptr)
            row["published_at"] = publishedAt;
        return stringAt(seed(QStringLiteral("rota_weeks"), row).front(), "id");
    }

    // Seeds a timed shift and returns its id. The one stamp fills both created_at and updated_at,
    // and its default of 1 March 09:00 lies before the publish times used in these tests, so an
    // untouched shift does not count as changed since then.
    QString shift(const QString &driver, const QString &start, const QString &end,
                  const QString &weekId = {}, const char *stamped = "2025-03-01T09:00:00.000Z")
    {
        Json row{{"company_id", kCompany}, {"driver_id", driver},  {"scheduled_start", start},
                 {"scheduled_end", end},   {"kind", "timed"},      {"status", "scheduled"},
                 {"created_at", stamped},  {"updated_at", stamped}};
        if (!weekId.isEmpty())
            row["rota_week_id"] = weekId;
        return stringAt(seed(QStringLiteral("shifts"), row).front(), "id");
    }

    // Seeds an unconfirmed standby and returns its id. The stored times are 06:00 to 06:15
    // whatever the period is, so "morning" and "evening" differ only in standby_period.
    QString standby(const QString &driver, int day, const char *period)
    {
        Json row{{"company_id", kCompany},
                 {"driver_id", driver},
                 {"scheduled_start", rotaTestIso(day, 6)},
                 {"scheduled_end", rotaTestIso(day, 6, 15)},
                 {"kind", "standby"},
                 {"standby_period", period},
                 {"status", "scheduled"}};
        return stringAt(seed(QStringLiteral("shifts"), row).front(), "id");
    }

    // Builds the page without a parent and returns once its first load has ended, well or badly. A
    // failed ASSERT here leaves only this helper, as in the other void helpers, so the calling
    // test still runs on.
    void open()
    {
        OfficeRotaScreen::Options options;
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeRotaScreen>(options, nullptr);
        screen->resize(1600, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    // Runs an action and waits for the load it sets off to end. The signal is connected before the
    // action, so a load that ends while the action still runs is not missed. The connection is cut
    // before returning because the lambda writes to a local variable.
    void reloaded(const std::function<void()> &action)
    {
        bool settled = false;
        const QMetaObject::Connection connection = QObject::connect(
            screen.get(), &OfficeRotaScreen::loadSettled, [&settled] { settled = true; });
        action();
        EXPECT_TRUE(pumpUntil([&] { return settled; }));
        QObject::disconnect(connection);
    }

    // Looks through the whole page by object name and gives null when nothing matches. Several
    // tests rely on that null to show that a control is absent.
    template <typename T> T *find(const char *name) const
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }

    // Fails on a null widget instead of crashing, so a find() can be passed in directly. Events
    // posted by the click are handled before it returns, but work that takes longer still has to
    // be awaited.
    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }

    // Takes a rectangle in the coordinates of the grid's viewport. The grid answers with an empty
    // rectangle for a control it does not show, and the check turns that into a failure instead of
    // a click at a stray point.
    void clickInGrid(const QRect &rect)
    {
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(screen->grid()->viewport(), Qt::LeftButton, {}, rect.center());
        QApplication::processEvents();
    }

    // Presses, moves twice and releases. From (100, 40) to (100, 140) the moves go to (100, 90)
    // and then (100, 140), so the grid sees the pointer travel before the drop.
    void dragInGrid(const QPoint &from, const QPoint &to)
    {
        QWidget *viewport = screen->grid()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        const QPoint middle = (from + to) / 2;
        for (const QPoint &point : {middle, to}) {
            // The move is built by hand so that it names the left button as held down while no
            // button caused the event, which is how a drag looks to a widget.
            QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }

    // Waits for a shift editor to be visible under the page. On a timeout it returns whatever the
    // last look found, which is null if no dialog was ever made, so callers check the pointer
    // before using it.
    ShiftEditorDialog *editor() const
    {
        ShiftEditorDialog *found = nullptr;
        pumpUntil([&] {
            found = screen->findChild<ShiftEditorDialog *>();
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    // The grid of the settled page, with the keyboard in it: the window is made active and the
    // grid focused when it is not already. None when the page never gets there.
    OfficeRotaGrid *keyboardGrid()
    {
        screen->activateWindow();
        // A widget has the keyboard only inside the active window, so activation is awaited before
        // focus is asked for. The grid may be null while a week loads, hence the check ahead of
        // isVisible().
        const bool ready = pumpUntil([&] {
            return QApplication::activeWindow() == screen.get() && !screen->isLoading()
                && screen->grid() && screen->grid()->isVisible();
        });
        if (!ready)
            return nullptr;
        if (!screen->grid()->hasFocus())
            screen->grid()->setFocus(Qt::TabFocusReason);
        // The grid is fetched again at each look, because a reload can put a new one in place
        // during the wait.
        if (!pumpUntil([&] { return screen->grid() && screen->grid()->hasFocus(); }))
            return nullptr;
        return screen->grid();
    }

    // One key on the grid that has the keyboard now; a reload may replace the grid after any
    // key, so none is kept from one press to the next.
    void pressInGrid(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        OfficeRotaGrid *grid = keyboardGrid();
        ASSERT_NE(grid, nullptr);
        QTest::keyClick(grid, key, modifiers);
    }

    // Searches from the window and not from the page, since the bar need not lie inside the page:
    // in the narrow tests the window is the host around it. No bar and a bar without a label both
    // give an empty text, so a wait can simply compare.
    QString snackText() const
    {
        const QWidget *bar = screen->window()->findChild<QWidget *>(QStringLiteral("snackBar"));
        const QLabel *label = bar != nullptr ? bar->findChild<QLabel *>() : nullptr;
        return label != nullptr ? label->text() : QString();
    }

    QString badgeText() const
    {
        auto *badge = find<StatusBadge>("rotaPublishStatusBadge");
        return badge != nullptr ? badge->label() : QString();
    }

    // Reads the rows from the backend, not from the page, so that a check proves what was stored.
    // The cast is there because backend() cannot be called on a const fixture.
    QList<Json> shiftRows() const
    {
        return const_cast<OfficeRotaScreenTest *>(this)->backend().rows(QStringLiteral("shifts"));
    }

    // The position in the shown drivers is also the row number that the grid's rectangle methods
    // take. It needs a loaded week, as shownData() is dereferenced unchecked, and gives -1 for a
    // driver who is not shown.
    int rowOf(const QString &driverId) const
    {
        const QList<AppUser> &drivers = screen->shownData()->drivers;
        for (int i = 0; i < drivers.size(); ++i) {
            if (drivers.at(i).id == driverId)
                return i;
        }
        return -1;
    }

    // The app's and the backend's clocks, moved on together.
    void advance(int seconds)
    {
        // The backend's clock reads this member, so changing it is enough there, while the app's
        // clock needs the new value handed over. After advance(60) from the start both stand at
        // 10:01.
        now = now.addSecs(seconds);
        platform::Clock::setFixedNow(platform::DateTime::fromQDateTime(now));
    }

    QDateTime now = kRotaTestNow;
    // Declared before the page, which holds a pointer to it through its options, so that it is
    // also destroyed after the page.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeRotaScreen> screen;
};

// No week is seeded, so the single draft row checked below was written by opening the page. The
// test then goes through a refused publish, a real publish and an unpublish, checking the badge
// and the stored flag each time.
TEST_F(OfficeRotaScreenTest, AnUnrecordedWeekOpensAsADraftAndPublishingAsksEachTime)
{
    open();
    EXPECT_EQ(find<QLabel>("rotaWeekLabel")->text(), QStringLiteral("Week of 3 Mar 2025"));
    EXPECT_EQ(badgeText(), QStringLiteral("Draft"));
    EXPECT_EQ(find<QPushButton>("rotaPublishUpdatesButton"), nullptr);
    const QList<Json> weeks = backend().rows(QStringLiteral("rota_weeks"));
    ASSERT_EQ(weeks.size(), 1u);
    EXPECT_EQ(stringAt(weeks.front(), "week_start_date"), QStringLiteral("2025-03-03"));
    EXPECT_FALSE(weeks.front()["published"].get<bool>());

    dialogs.answer(QStringLiteral("Cancel"));
    click(find<QPushButton>("rotaPublishButton"));
    // A cancelled publish loads nothing, so there is no loadSettled to wait for. The recorded
    // question shows that the click was handled.
    ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == 1; }));
    EXPECT_EQ(dialogs.questions().back().title, QStringLiteral("Publish this rota?"));
    EXPECT_FALSE(backend().rows(QStringLiteral("rota_weeks")).front()["published"].get<bool>());

    dialogs.answer(QStringLiteral("Publish"));
    reloaded([&] { click(find<QPushButton>("rotaPublishButton")); });
    EXPECT_EQ(badgeText(), QStringLiteral("Published"));
    EXPECT_NE(find<QPushButton>("rotaPublishUpdatesButton"), nullptr);
    EXPECT_TRUE(backend().rows(QStringLiteral("rota_weeks")).front()["published"].get<bool>());

    dialogs.answer(QStringLiteral("Unpublish"));
    reloaded([&] { click(find<QPushButton>("rotaUnpublishButton")); });
    EXPECT_EQ(dialogs.questions().back().title, QStringLiteral("Unpublish this rota?"));
    EXPECT_EQ(badgeText(), QStringLiteral("Draft"));
    EXPECT_FALSE(backend().rows(QStringLiteral("rota_weeks")).front()["published"].get<bool>());
}

// The shifts are stamped 1 March 09:00 and the week was published on 2 March at 12:00, so at first
// there is nothing to tell anyone. Amy's edit then makes exactly one driver due, and the last
// round shows that the same edit is not sent again.
TEST_F(OfficeRotaScreenTest, PublishingUpdatesNotifiesOnlyDriversWhoseShiftsChanged)
{
    const QString weekId = week(true, "2025-03-02T12:00:00.000Z");
    const QString amyShift = shift(amy, rotaTestIso(5, 8), rotaTestIso(5, 16), weekId);
    shift(ben, rotaTestIso(5, 8), rotaTestIso(5, 16), weekId);
    open();
    ASSERT_EQ(screen->shownData()->shifts.size(), 2);

    dialogs.answer(QStringLiteral("Publish updates"));
    click(find<QPushButton>("rotaPublishUpdatesButton"));
    // No snack has been shown yet, so waiting for any text is enough. The later waits compare the
    // whole sentence, because the previous one may still be on screen.
    ASSERT_TRUE(pumpUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), QStringLiteral("No shift changes to send."));
    EXPECT_EQ(dialogs.questions().back().title, QStringLiteral("Publish rota updates?"));

    // Amy's shift changes after the publish: she alone hears of it, and only once.
    Shift changed = testsupport::awaitTask(ShiftService().getShiftById(amyShift)).value();
    // Any changed field would do. The edit goes through ShiftService and not into the table, so it
    // takes the path a real change takes.
    changed.breakMinutes = 45;
    advance(60);
    testsupport::awaitTask(ShiftService().updateShift(changed));
    // The edit is made at 10:01 and published at 10:02. On a fixed clock the two would otherwise
    // fall at the same moment, and it would be unclear which came first.
    advance(60);
    dialogs.answer(QStringLiteral("Publish updates"));
    click(find<QPushButton>("rotaPublishUpdatesButton"));
    ASSERT_TRUE(pumpUntil(
        [&] { return snackText() == QStringLiteral("1 driver notified of the rota update."); }));

    dialogs.answer(QStringLiteral("Publish updates"));
    click(find<QPushButton>("rotaPublishUpdatesButton"));
    ASSERT_TRUE(
        pumpUntil([&] { return snackText() == QStringLiteral("No shift changes to send."); }));
}

TEST_F(OfficeRotaScreenTest, AWorkplaceWithoutActiveDriversShowsTheEmptyStateUnderAWorkingToolbar)
{
    // SetUp() has already added two active drivers, so the table is emptied first. One inactive
    // profile is put back to show that it is the active flag, and not an empty table, that
    // decides.
    backend().clearTable(QStringLiteral("company_user_profiles"));
    driverProfile(amy, "Amy Driver", false);
    open();
    EXPECT_EQ(screen->grid(), nullptr);
    ASSERT_NE(find<QLabel>("rotaEmptyTitleLabel"), nullptr);
    EXPECT_EQ(find<QLabel>("rotaEmptyTitleLabel")->text(), QStringLiteral("No active drivers"));
    // The toolbar must still work without a grid, so the week is published from this state too.
    dialogs.answer(QStringLiteral("Publish"));
    reloaded([&] { click(find<QPushButton>("rotaPublishButton")); });
    EXPECT_EQ(badgeText(), QStringLiteral("Published"));
}

TEST_F(OfficeRotaScreenTest, AFailedLoadShowsItsSentenceInTheErrorCard)
{
    // A driver may read the rota but not open a week that has no record yet.
    signInAs(UserRole::driver, amy);
    // The expected sentence comes from making the same refused call directly and translating its
    // error, so the test does not fix the wording. If the call did not throw, the text would stay
    // empty and the check below would stop the test.
    QString expected;
    try {
        testsupport::awaitTask(RotaService(CompanyClock::forTimezone())
                                   .getOrCreateRotaWeek(platform::Clock::nowUtc()));
    } catch (const std::exception &error) {
        expected = UserFacingError::from(error);
    }
    ASSERT_FALSE(expected.isEmpty());
    // The refusal depends on the week having no record, since a driver may read one that exists.
    // Clearing the table makes sure of that just before the page opens.
    backend().clearTable(QStringLiteral("rota_weeks"));
    open();
    auto *card = screen->findChild<AsyncStateCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), expected);
    EXPECT_EQ(find<QWidget>("rotaWeekToolbar"), nullptr);
}

TEST_F(OfficeRotaScreenTest, ShiftsAndStandbysAreAddedFromACellAndAClashingStandbyIsRefused)
{
    open();
    // Rows follow the order of the shown drivers, so the number is looked up and not assumed. Day
    // columns count from Monday as 0, which makes column 1 Tuesday 4 March and column 2 Wednesday
    // 5 March.
    const int amyRow = rowOf(amy);
    ASSERT_GE(amyRow, 0);

    // Adding takes two dialogs: a scripted question about what to add, which this answers, and
    // then the real editor, which the test works itself.
    dialogs.answer(QStringLiteral("Custom shift"));
    clickInGrid(screen->grid()->addButtonRect(amyRow, 1));
    ShiftEditorDialog *dialog = editor();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialogs.questions().back().title, QStringLiteral("Add shift"));
    reloaded([&] { click(dialog->findChild<QPushButton *>(QStringLiteral("shiftSaveButton"))); });
    ASSERT_EQ(shiftRows().size(), 1u);
    EXPECT_EQ(stringAt(shiftRows().front(), "driver_id"), amy);
    EXPECT_EQ(screen->shownData()->shifts.size(), 1);
    EXPECT_FALSE(screen->grid()->chipRect(screen->shownData()->shifts.front().id).isEmpty());

    // The same standby is saved twice in one cell. The first save must go in, and the second must
    // be refused because the driver already has that period on that day.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialogs.answer(QStringLiteral("Standby"));
        clickInGrid(screen->grid()->addButtonRect(amyRow, 2));
        dialog = editor();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->fields().standby);
        click(dialog->findChild<QPushButton *>(QStringLiteral("shiftSaveButton")));
        // Only the first save changes the week. Waiting until two shifts are shown keeps the
        // second round from clicking in a grid that is about to be replaced. The page can be
        // without data during the reload, so that is checked first.
        if (attempt == 0) {
            ASSERT_TRUE(pumpUntil(
                [&] { return screen->shownData() && screen->shownData()->shifts.size() == 2; }));
        }
    }
    ASSERT_TRUE(pumpUntil([&] {
        return snackText() == QStringLiteral("This driver already has a morning standby that day.");
    }));
    // The custom shift and the first standby: the refused one left no row.
    EXPECT_EQ(shiftRows().size(), 2u);
}

TEST_F(OfficeRotaScreenTest, ARefusedSaveKeepsEveryField)
{
    open();
    dialogs.answer(QStringLiteral("Custom shift"));
    clickInGrid(screen->grid()->addButtonRect(rowOf(ben), 3));
    ShiftEditorDialog *dialog = editor();
    ASSERT_NE(dialog, nullptr);
    auto *jobType = dialog->findChild<QComboBox *>(QStringLiteral("shiftJobTypeCombo"));
    const int custom = jobType->findData(ShiftEditorRules::kCustomJobType);
    jobType->setCurrentIndex(custom);
    // Qt sends activated() only when a user picks an entry, not when code sets the index. The test
    // sends it so that the editor reacts as it would to a real choice, here by showing the note
    // field.
    Q_EMIT jobType->activated(custom);
    auto *note = dialog->findChild<QPlainTextEdit *>(QStringLiteral("shiftCustomNoteEdit"));
    ASSERT_TRUE(note->isVisible());
    note->setPlainText(QStringLiteral("Collect pallets"));
    auto *breakEdit = dialog->findChild<QLineEdit *>(QStringLiteral("shiftBreakEdit"));
    // The one invalid value in the form. The other fields are set to something other than their
    // defaults, so a form that was reset would be noticed.
    breakEdit->setText(QStringLiteral("-5"));
    click(dialog->findChild<QPushButton *>(QStringLiteral("shiftSaveButton")));

    // The save is refused inside the editor: it stays open with the message beside the field, and
    // the checks that follow go through the typed and chosen values one by one.
    EXPECT_TRUE(dialog->isVisible());
    auto *breakError = dialog->findChild<QLabel *>(QStringLiteral("shiftBreakErrorLabel"));
    EXPECT_TRUE(breakError->isVisible());
    EXPECT_EQ(breakError->text(), QStringLiteral("Cannot be negative"));
    EXPECT_EQ(breakEdit->text(), QStringLiteral("-5"));
    EXPECT_EQ(note->toPlainText(), QStringLiteral("Collect pallets"));
    EXPECT_EQ(jobType->currentIndex(), custom);
    EXPECT_EQ(dialog->fields().driverId, ben);
    // Column 3 counted from Monday 3 March is Thursday 6 March, so the editor still has the day of
    // the cell it was opened from.
    EXPECT_EQ(dialog->fields().startDate, QDate(2025, 3, 6));
    click(dialog->findChild<QPushButton *>(QStringLiteral("shiftCancelButton")));
    EXPECT_TRUE(shiftRows().empty());
}

TEST_F(OfficeRotaScreenTest, ATypedBreakStaysWhenAnotherControlIsUsedAndIsTheOneSaved)
{
    // The editor offers a chip for a vehicle, and without this row there would be none to click.
    seed(QStringLiteral("vehicles"),
         Json{{"company_id", kCompany}, {"registration", "BR34 KES"}, {"is_active", true}});
    open();
    // In the second case the editor has already refused a value and shown its error when the good
    // value is typed, a state that could otherwise bring the old text back.
    const struct
    {
        const char *name;
        bool refusedFirst;
    } cases[] = {{"a new value", false}, {"a new value after a refused abc", true}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        dialogs.answer(QStringLiteral("Custom shift"));
        // The second case uses Friday's column instead of Thursday's, so it does not meet the
        // shift that the first case saved for the same driver.
        clickInGrid(screen->grid()->addButtonRect(rowOf(ben), row.refusedFirst ? 4 : 3));
        ShiftEditorDialog *dialog = editor();
        ASSERT_NE(dialog, nullptr);
        auto *breakEdit = dialog->findChild<QLineEdit *>(QStringLiteral("shiftBreakEdit"));
        auto *save = dialog->findChild<QPushButton *>(QStringLiteral("shiftSaveButton"));
        if (row.refusedFirst) {
            // With everything selected, the typed keys replace the old value instead of being
            // added to it. Real key presses are used here because the test is about typed text.
            breakEdit->selectAll();
            QTest::keyClicks(breakEdit, QStringLiteral("abc"));
            click(save);
            ASSERT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftBreakErrorLabel"))->text(),
                      QStringLiteral("Enter a whole number"));
        }
        breakEdit->selectAll();
        QTest::keyClicks(breakEdit, QStringLiteral("45"));
        auto *chip = dialog->findChild<QPushButton *>(QStringLiteral("shiftVehicleChip"));
        ASSERT_NE(chip, nullptr);
        // This is the other control of the test: clicking it must not put the break field back to
        // an earlier value.
        click(chip);
        EXPECT_TRUE(chip->isChecked());
        EXPECT_EQ(breakEdit->text(), QStringLiteral("45"));
        // Counted anew in each round, because the first case leaves its shift behind for the
        // second.
        const std::size_t before = shiftRows().size();
        reloaded([&] { click(save); });
        ASSERT_EQ(shiftRows().size(), before + 1);
        // A missing break_minutes reads as null and so fails the comparison just as a wrong number
        // does.
        EXPECT_EQ(shiftRows().back().value("break_minutes", Json()), Json(45));
    }
}

TEST_F(OfficeRotaScreenTest, AnOverlappingShiftIsSavedOnlyAfterSaveAnyway)
{
    // Tuesday 15:00 to 20:00. A new shift in the same cell starts at 08:00 by default and runs
    // into it, so the editor's own values are enough to cause the overlap.
    shift(amy, rotaTestIso(4, 15), rotaTestIso(4, 20));
    open();
    // "Go back" comes first because it must leave the single seeded row. After "Save anyway" there
    // are two, and the next round's question would list more than the one shift.
    for (const char *answer : {"Go back", "Save anyway"}) {
        SCOPED_TRACE(answer);
        dialogs.answer(QStringLiteral("Custom shift"));
        clickInGrid(screen->grid()->addButtonRect(rowOf(amy), 1));
        ShiftEditorDialog *dialog = editor();
        ASSERT_NE(dialog, nullptr);
        // Queued only now, when the question about what to add has already used up the answer
        // before it.
        dialogs.answer(QString::fromLatin1(answer));
        click(dialog->findChild<QPushButton *>(QStringLiteral("shiftSaveButton")));
        // In the second round the latest question is "Add shift" until the new warning appears, so
        // the warning of the first round cannot end this wait early.
        ASSERT_TRUE(pumpUntil([&] {
            return !dialogs.questions().isEmpty()
                && dialogs.questions().back().title == QStringLiteral("Overlapping shift");
        }));
        EXPECT_TRUE(
            dialogs.questions().back().text.contains(QStringLiteral("• Tue 4 Mar 15:00–20:00")));
        if (QLatin1String(answer) == QLatin1String("Go back")) {
            QApplication::processEvents();
            EXPECT_EQ(shiftRows().size(), 1u);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return shiftRows().size() == 2u; }));
        }
    }
}

TEST_F(OfficeRotaScreenTest, DraggingAShiftMovesItAndAFailedMoveSaysWhy)
{
    const QString moved = shift(amy, rotaTestIso(4, 8), rotaTestIso(4, 16));
    open();
    OfficeRotaGrid *grid = screen->grid();
    // Dropping it on its own cell changes nothing.
    const QRect chip = grid->chipRect(moved);
    // The drop lies 10 to the right of the chip's centre and 20 below it, which is still in Amy's
    // Tuesday cell. The drag is real, but its target is where the shift already is.
    dragInGrid(chip.center(), chip.center() + QPoint(10, 20));
    QApplication::processEvents();
    EXPECT_TRUE(snackText().isEmpty());

    // Same column, other row: the move changes the driver and keeps the day, which the snack's
    // "Ben Driver · Tue 4 Mar" reflects.
    const QRect target = grid->cellRect(rowOf(ben), 1);
    bool settled = false;
    QObject::connect(screen.get(), &OfficeRotaScreen::loadSettled, [&settled] { settled = true; });
    dragInGrid(grid->chipRect(moved).center(), target.center());
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    EXPECT_EQ(snackText(), QStringLiteral("Moved to Ben Driver · Tue 4 Mar"));
    EXPECT_EQ(stringAt(shiftRows().front(), "driver_id"), ben);

    // Signed out of the office role, the next move is refused by the backend.
    signInAs(UserRole::driver, amy);
    QString expected;
    try {
        // The shift is sent back unchanged. The refusal is about the user's role, so the contents
        // do not matter for getting the sentence.
        Shift attempt = screen->shownData()->shifts.front();
        testsupport::awaitTask(ShiftService().updateShift(attempt));
    } catch (const std::exception &error) {
        expected = UserFacingError::from(error);
    }
    ASSERT_FALSE(expected.isEmpty());
    // The successful move loaded the week again, so the grid is fetched anew instead of using the
    // earlier pointer.
    grid = screen->grid();
    dragInGrid(grid->chipRect(moved).center(), grid->cellRect(rowOf(ben), 3).center());
    ASSERT_TRUE(pumpUntil([&] { return snackText() == expected; }));
    // The drop was on Thursday's cell, but the first ten characters of the stored start, its date,
    // still say Tuesday. Nothing of the refused move was written.
    EXPECT_EQ(stringAt(shiftRows().front(), "scheduled_start").left(10),
              QStringLiteral("2025-03-04"));
}

// An office user who works from the keyboard reaches a cell or a shift with the arrows, adds
// and opens with Insert and Return, moves with Ctrl and an arrow and cancels with Delete; the
// grid names where it stands for assistive tools. Each write reloads the week into a new grid,
// which takes the keyboard over at the same shift without being asked.
TEST_F(OfficeRotaScreenTest, TheKeyboardAddsOpensMovesAndCancelsShiftsInTheGrid)
{
    const QString moved = shift(amy, rotaTestIso(4, 8), rotaTestIso(4, 16));
    open();
    const int amyRow = rowOf(amy);
    const int benRow = rowOf(ben);
    // Ctrl+Down moves a shift by one row, so Ben has to come directly after Amy for the later
    // checks to hold.
    ASSERT_EQ(benRow, amyRow + 1) << "the case moves the shift one row down";
    for (int i = 0; i < amyRow; ++i)
        pressInGrid(Qt::Key_Down);

    // To Tuesday's cell, then onto its shift.
    pressInGrid(Qt::Key_Right);
    EXPECT_EQ(screen->grid()->accessibleDescription(),
              QStringLiteral("Amy Driver, Tue 4 Mar: 1 shift"));
    // In a cell that has shifts, Down goes onto the first of them and not to the next driver. The
    // chip number then counts from 0, while -1 stands for the cell itself.
    pressInGrid(Qt::Key_Down);
    EXPECT_EQ(screen->grid()->keyFocus().chip, 0);
    EXPECT_TRUE(screen->grid()->accessibleDescription().startsWith(
        QStringLiteral("Amy Driver, Tue 4 Mar: ")))
        << screen->grid()->accessibleDescription().toStdString();
    testsupport::saveShotIfAsked(screen.get(), QStringLiteral("rota_keyboard_focus"));

    // Return opens the shift's editor, not the choice of what to add.
    pressInGrid(Qt::Key_Return);
    // A guarded pointer turns null if the dialog is deleted as it closes. The wait after the
    // cancel click accepts either that or a dialog that is merely hidden.
    const QPointer<ShiftEditorDialog> opened = editor();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(dialogs.questions().isEmpty());
    click(opened->findChild<QPushButton *>(QStringLiteral("shiftCancelButton")));
    ASSERT_TRUE(pumpUntil([&] { return !opened || !opened->isVisible(); }));

    // Ctrl+Down moves it to Ben on the same day; the reloaded grid has the keyboard on it there.
    bool settled = false;
    QObject::connect(screen.get(), &OfficeRotaScreen::loadSettled, screen.get(),
                     [&settled] { settled = true; });
    pressInGrid(Qt::Key_Down, Qt::ControlModifier);
    // Focus is read directly here and not through keyboardGrid(), which would set it when missing
    // and so hide a new grid that failed to take the keyboard over.
    ASSERT_TRUE(pumpUntil([&] {
        return settled && !screen->isLoading() && screen->grid() && screen->grid()->hasFocus();
    }));
    EXPECT_EQ(snackText(), QStringLiteral("Moved to Ben Driver · Tue 4 Mar"));
    EXPECT_EQ(stringAt(shiftRows().front(), "driver_id"), ben);
    // Both the driver and the day are checked, and keyPlace() further down ties the place to the
    // shift's id, as a position alone could belong to another shift.
    const OfficeRotaGrid::KeyFocus place = screen->grid()->keyFocus();
    EXPECT_EQ(place.row, benRow);
    EXPECT_EQ(place.day, 1);
    EXPECT_EQ(place.chip, 0);
    EXPECT_EQ(screen->grid()->keyPlace().shiftId, moved);

    // Delete on the moved shift cancels it, and the keyboard stays on it.
    settled = false;
    dialogs.answerText(QString());
    pressInGrid(Qt::Key_Delete);
    ASSERT_TRUE(pumpUntil([&] {
        return settled && !screen->isLoading() && screen->grid() && screen->grid()->hasFocus()
            && stringAt(shiftRows().front(), "status") == "cancelled";
    }));
    EXPECT_EQ(screen->grid()->keyPlace().shiftId, moved);

    // Insert on an empty cell starts adding a shift there.
    pressInGrid(Qt::Key_Right);
    // Right leaves the shift and lands on Wednesday's cell itself, so no chip is chosen there.
    EXPECT_EQ(screen->grid()->keyFocus().chip, -1);
    // Earlier steps have already asked questions, so the wait is for one more than now and not for
    // a fixed number.
    const qsizetype asked = dialogs.questions().size();
    // The question is closed without a choice. That is enough to prove that Insert asks, and the
    // row count below shows that nothing was added.
    dialogs.dismiss();
    pressInGrid(Qt::Key_Insert);
    ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == asked + 1; }));
    EXPECT_EQ(shiftRows().size(), 1u);
    EXPECT_EQ(moved, stringAt(shiftRows().front(), "id"));
}

TEST_F(OfficeRotaScreenTest, AFailedWriteAfterItsDialogClosedShowsItsSentenceAndKeepsTheWeek)
{
    open();
    // Kept to compare by address later: a reload would bring a new object. Holding on to this one
    // also keeps its address from being used again, so equal pointers do mean the same data.
    const std::shared_ptr<const OfficeRotaData> loaded = screen->shownData();
    // Out of the office role, every write of the page is refused by the backend.
    signInAs(UserRole::driver, amy);
    QString expected;
    try {
        testsupport::awaitTask(
            RotaService(CompanyClock::forTimezone()).setPublished(platform::Clock::nowUtc(), true));
    } catch (const std::exception &error) {
        expected = UserFacingError::from(error);
    }
    ASSERT_FALSE(expected.isEmpty());

    dialogs.answer(QStringLiteral("Publish"));
    click(find<QPushButton>("rotaPublishButton"));
    ASSERT_TRUE(pumpUntil([&] { return snackText() == expected; }));
    EXPECT_EQ(screen->shownData(), loaded) << "the week was reloaded";
    EXPECT_EQ(badgeText(), QStringLiteral("Draft"));

    dialogs.answer(QStringLiteral("Standby"));
    clickInGrid(screen->grid()->addButtonRect(rowOf(amy), 4));
    ShiftEditorDialog *dialog = editor();
    ASSERT_NE(dialog, nullptr);
    bool settled = false;
    // A failed write does not load the week again, so loadSettled would not come. This signal
    // reports the end of the write itself, and it is connected before the save can start.
    QObject::connect(screen.get(), &OfficeRotaScreen::operationSettled,
                     [&settled] { settled = true; });
    click(dialog->findChild<QPushButton *>(QStringLiteral("shiftSaveButton")));
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    EXPECT_FALSE(snackText().isEmpty());
    EXPECT_EQ(screen->shownData(), loaded);
    EXPECT_TRUE(shiftRows().empty());
}

// Both standbys lie on Wednesday 5 March, one waiting and one confirmed, so the test can show that
// the swap is offered for one and not for the other. The swap must rewrite the row it started
// from, not add a new one.
TEST_F(OfficeRotaScreenTest, SwappingAConfirmedStandbyTurnsItIntoATimedShiftUnderItsOwnId)
{
    const QString waiting = standby(amy, 5, "morning");
    const QString confirmed = standby(ben, 5, "evening");
    // The helper seeds standbys unconfirmed, so the rows are read out, the table is emptied and
    // they are put back with a confirmation on Ben's. They keep their ids, which is why the two
    // names above still fit.
    QList<Json> rows = backend().rows(QStringLiteral("shifts"));
    backend().clearTable(QStringLiteral("shifts"));
    for (Json &stored : rows) {
        if (stringAt(stored, "id") == confirmed)
            stored["standby_confirmed_at"] = rotaTestIso(4, 9);
        backend().insertRows(QStringLiteral("shifts"), stored);
    }
    open();
    OfficeRotaGrid *grid = screen->grid();
    EXPECT_TRUE(grid->swapButtonRect(waiting).isEmpty()) << "an unconfirmed standby has no swap";
    clickInGrid(grid->swapButtonRect(confirmed));
    ShiftEditorDialog *dialog = editor();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftEditorTitleLabel"))->text(),
              QStringLiteral("Swap for shift"));
    reloaded([&] { click(dialog->findChild<QPushButton *>(QStringLiteral("shiftSaveButton"))); });
    // The rows are searched by id because their order is not what is being tested.
    for (const Json &stored : shiftRows()) {
        if (stringAt(stored, "id") != confirmed)
            continue;
        EXPECT_EQ(stringAt(stored, "kind"), QStringLiteral("timed"));
        EXPECT_TRUE(stored["standby_period"].is_null());
        EXPECT_TRUE(stored["standby_confirmed_at"].is_null());
        // The editor proposed 08:00 on the standby's own day instead of its stored 06:00. The
        // first sixteen characters keep the date, hour and minute and drop the rest.
        EXPECT_EQ(stringAt(stored, "scheduled_start").left(16), QStringLiteral("2025-03-05T08:00"));
    }
    // Still two rows: the standby became the shift and was not left beside it.
    EXPECT_EQ(shiftRows().size(), 2u);
}

TEST_F(OfficeRotaScreenTest, TheKeyboardConfirmsAStandbyAndSwapsItOnceConfirmed)
{
    const QString waiting = standby(amy, 5, "morning");
    open();
    for (int i = 0; i < rowOf(amy); ++i)
        pressInGrid(Qt::Key_Down);
    // Wednesday's cell, then onto its standby.
    pressInGrid(Qt::Key_Right);
    // The first Right went from Monday to Tuesday and this one goes on to Wednesday. Down then
    // enters the cell, because it holds the standby.
    pressInGrid(Qt::Key_Right);
    pressInGrid(Qt::Key_Down);
    ASSERT_EQ(screen->grid()->keyPlace().shiftId, waiting);
    // The description ends with the key that applies to the standby as it is now. It changes from
    // C to S once the standby is confirmed, as checked below.
    EXPECT_TRUE(screen->grid()->accessibleDescription().endsWith(QStringLiteral(". C confirms")))
        << screen->grid()->accessibleDescription().toStdString();

    // S does nothing before the standby is confirmed.
    pressInGrid(Qt::Key_S);
    // There is no event to wait for when nothing should happen, so the page gets 50 ms in which a
    // wrongly opened editor could appear.
    QTest::qWait(50);
    EXPECT_EQ(screen->findChild<ShiftEditorDialog *>(), nullptr);

    dialogs.answer(QStringLiteral("Confirm"));
    // Confirming writes and loads the week again. The check on keyPlace() below then shows that
    // the new grid stands on the same standby without further arrow keys.
    reloaded([&] { pressInGrid(Qt::Key_C); });
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading() && screen->grid(); }));
    EXPECT_FALSE(shiftRows().front()["standby_confirmed_at"].is_null());
    EXPECT_EQ(screen->grid()->keyPlace().shiftId, waiting);
    EXPECT_TRUE(screen->grid()->accessibleDescription().endsWith(QStringLiteral(". S swaps")))
        << screen->grid()->accessibleDescription().toStdString();

    pressInGrid(Qt::Key_S);
    ShiftEditorDialog *dialog = editor();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("shiftEditorTitleLabel"))->text(),
              QStringLiteral("Swap for shift"));
    // Guarded, because the editor may be deleted as well as hidden when it closes.
    const QPointer<ShiftEditorDialog> closing = dialog;
    click(dialog->findChild<QPushButton *>(QStringLiteral("shiftCancelButton")));
    ASSERT_TRUE(pumpUntil([&] { return !closing || !closing->isVisible(); }));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

TEST_F(OfficeRotaScreenTest, TheShiftEditorsRowsShowTheirValueAtTheRightWithACalendarEditIcon)
{
    open();
    dialogs.answer(QStringLiteral("Custom shift"));
    clickInGrid(screen->grid()->addButtonRect(rowOf(amy), 1));
    ShiftEditorDialog *dialog = editor();
    ASSERT_NE(dialog, nullptr);
    // These rows share one layout, so each is checked for the same three labels and the same order
    // from left to right.
    for (const char *name : {"shiftStartDateButton", "shiftStartTimeButton", "shiftEndDateButton",
                             "shiftEndTimeButton", "shiftNonWorkingStartButton"}) {
        SCOPED_TRACE(name);
        auto *row = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(row, nullptr);
        auto *label = row->findChild<QLabel *>(QStringLiteral("fieldRowLabel"));
        auto *value = row->findChild<QLabel *>(QStringLiteral("fieldRowValue"));
        auto *icon = row->findChild<QLabel *>(QStringLiteral("fieldRowIcon"));
        ASSERT_TRUE(label && value && icon);
        EXPECT_EQ(icon->text(), QStringLiteral("edit_calendar"));
        EXPECT_FALSE(value->text().isEmpty());
        // Compares the end of one label with the start of the next, so text that overlaps fails
        // even when the order is right.
        EXPECT_LT(label->geometry().right(), value->geometry().left());
        EXPECT_LT(value->geometry().right(), icon->geometry().left());
        // Allows less than 40 pixels after the icon: in a row 400 wide, its right edge has to lie
        // beyond 360.
        EXPECT_GT(icon->geometry().right(), row->width() - 40) << "the icon ends the row";
    }
    auto *startTime = dialog->findChild<QPushButton *>(QStringLiteral("shiftStartTimeButton"));
    EXPECT_EQ(startTime->findChild<QLabel *>(QStringLiteral("fieldRowValue"))->text(),
              QStringLiteral("08:00"));
    const QPointer<ShiftEditorDialog> closing = dialog;
    click(dialog->findChild<QPushButton *>(QStringLiteral("shiftCancelButton")));
    ASSERT_TRUE(pumpUntil([&] { return !closing || !closing->isVisible(); }));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

TEST_F(OfficeRotaScreenTest, OnlyTheNewestWeekLoadIsShown)
{
    open();
    // Copied, as the page's own week start moves with the calls below.
    const CompanyDateTime first = *screen->weekStart();
    // Both loads start before either ends: the first one's answer must not win.
    screen->shiftWeek(1);
    // No events are handled between the two calls, so the first load is still under way when the
    // second one starts.
    screen->shiftWeek(1);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    // Gives a late answer of the first load a chance to arrive, so the checks below would notice
    // if it replaced the newer week.
    QApplication::processEvents();
    // Two steps of seven days from Monday 3 March give 17 March. The week start, the label and the
    // loaded data are checked separately, since a stale answer might change only some of them.
    EXPECT_EQ(screen->weekStart()->date(), first.date().addDays(14));
    EXPECT_EQ(find<QLabel>("rotaWeekLabel")->text(), QStringLiteral("Week of 17 Mar 2025"));
    EXPECT_EQ(screen->shownData()->week.weekStartDate.date(), QDate(2025, 3, 17));
}

} // namespace office_rota_screen_test

namespace office_rota_screen_test {

// The rota in a frame that has no desktop chrome (the phone's compact office shell), or in the
// desktop one, at a width.
class NarrowRotaScreenTest : public OfficeRotaScreenTest
{
protected:
    void SetUp() override
    {
        OfficeRotaScreenTest::SetUp();
        // The running app's palette and style sheet, whose fonts and buttons decide what fits.
        previousPalette = qApp->palette();
        // The style sheet and palette belong to the whole application, so the earlier ones are
        // kept for TearDown() to put back for tests that run later.
        previousStyleSheet = qApp->styleSheet();
        qApp->setPalette(AppTheme::lightPalette());
        qApp->setStyleSheet(AppTheme::lightStyleSheet());
    }

    void TearDown() override
    {
        // The page has two owners: this pointer and, as its parent, the host. It must go first,
        // because deleting the host would delete the page too and leave the pointer to delete it a
        // second time. The base class then finds nothing left to reset.
        screen.reset();
        host.reset();
        qApp->setStyleSheet(previousStyleSheet);
        qApp->setPalette(previousPalette);
        OfficeRotaScreenTest::TearDown();
    }

    // Opens the page inside a new host window of the given width. It may be called several times
    // in one test, each call taking the place of the last page and host.
    void openIn(bool desktopChrome, int width)
    {
        // The page goes before its old host is replaced, for the same reason of ownership as in
        // TearDown().
        screen.reset();
        host = std::make_unique<QWidget>();
        // Belongs to the host and is there before the page is made, so the page can find out which
        // frame it stands in from the start.
        new OfficeShellScope(desktopChrome, host.get());
        auto *layout = new QVBoxLayout(host.get());
        // Without margins the page gets the full width asked for, and the widths in the tests are
        // those of the page itself.
        layout->setContentsMargins(0, 0, 0, 0);
        OfficeRotaScreen::Options options;
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeRotaScreen>(options, host.get());
        layout->addWidget(screen.get());
        host->resize(width, 800);
        host->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
        testsupport::drainEvents();
    }

    // What runs off the page, leaving out the two parts laid to scroll sideways: a phone's day
    // chips and the desktop grid, whose day columns never shrink below their width.
    std::string overflowBesidesScrollers() const
    {
        QStringList kept;
        // Carries over from line to line: a line without a leading double space starts a new
        // entry, and the indented ones after it belong to that entry. When an "OfficeRotaGrid"
        // line starts one, its indented lines are dropped as well, until the next line that is not
        // indented decides anew.
        bool skipping = false;
        for (const QString &line : QString::fromStdString(testsupport::sidewaysOverflow(host.get()))
                                       .split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(QLatin1String("  ")))
                skipping = line.contains(QLatin1String("rotaDayChipsScroll"))
                    || line.startsWith(QLatin1String("OfficeRotaGrid"));
            if (!skipping)
                kept.append(line);
        }
        return kept.join(u'\n').toStdString();
    }

    // The names in the order of the day list's widgets, so that a comparison also checks the order
    // of the drivers.
    QStringList driverNames() const
    {
        QStringList names;
        for (const QLabel *label :
             screen->findChildren<QLabel *>(QStringLiteral("rotaDayDriverName")))
            names.append(label->text());
        return names;
    }

    // The ids of the shift cards in the driver's cell of the shown day.
    QStringList cardsOf(const QString &driverId) const
    {
        // Stays empty both for a driver without cards and for one who has no cell, so a caller who
        // needs to tell them apart has to look for the cell.
        QStringList ids;
        for (const QWidget *cell : screen->findChildren<QWidget *>(QStringLiteral("rotaDayCell"))) {
            if (cell->property("driverId").toString() != driverId)
                continue;
            for (const QWidget *card :
                 cell->findChildren<QWidget *>(QStringLiteral("rotaShiftCard")))
                ids.append(card->property("shiftId").toString());
        }
        return ids;
    }

    // Only cards of the shown day exist, so this gives null for a shift on another day. After a
    // reload a card has to be looked up again by its id.
    QWidget *card(const QString &shiftId) const
    {
        for (QWidget *found : screen->findChildren<QWidget *>(QStringLiteral("rotaShiftCard"))) {
            if (found->property("shiftId").toString() == shiftId)
                return found;
        }
        return nullptr;
    }

    QPushButton *dayChip(const QDate &date) const
    {
        for (QPushButton *chip :
             screen->findChildren<QPushButton *>(QStringLiteral("rotaDayChip"))) {
            if (chip->property("date").toDate() == date)
                return chip;
        }
        return nullptr;
    }

    // The top-level window around the page and also its parent, which is why the page is always
    // reset before it.
    std::unique_ptr<QWidget> host;
    QPalette previousPalette;
    QString previousStyleSheet;
};

TEST_F(NarrowRotaScreenTest, EachFrameShowsItsWeekFormAndCutsNothing)
{
    // One shift on the day shown first, so that the narrow forms have a card whose texts and
    // buttons could be cut.
    shift(amy, rotaTestIso(4, 8), rotaTestIso(4, 16));
    // Narrow says that the week appears as a day list and not as a grid, compact that it has the
    // phone's controls. The tablet at 700 is the case that has the first without the second.
    const struct
    {
        const char *name;
        bool desktopChrome;
        int width;
        bool narrow;
        bool compact;
        // Published: "Publish updates" and "Unpublish" share the phone's row.
        bool published;
    } cases[] = {
        {"phone", false, testsupport::kPhoneWidth, true, true, false},
        {"tablet at 700", false, 700, true, false, false},
        {"desktop at 800", true, 800, false, false, false},
        {"desktop at 1280", true, 1280, false, false, false},
        {"phone, published week", false, testsupport::kPhoneWidth, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.published) {
            // Opening the page in the earlier cases left a draft record for this week. It is
            // removed so that the published one is the only one.
            backend().clearTable(QStringLiteral("rota_weeks"));
            week(true, "2025-03-02T09:00:00.000Z");
        }
        openIn(c.desktopChrome, c.width);
        EXPECT_EQ(badgeText(), c.published ? QStringLiteral("Published") : QStringLiteral("Draft"));
        testsupport::saveShotIfAsked(
            host.get(),
            QStringLiteral("rota_%1%2").arg(c.width).arg(c.published ? "_published" : ""));
        EXPECT_EQ(overflowBesidesScrollers(), "");
        EXPECT_EQ(testsupport::cutOnTheRight(screen.get()), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(host.get()), QStringList());
        EXPECT_EQ(testsupport::squeezedButtons(host.get()), "");
        // The grid with its toolbar and the day list with its own exclude each other, so these
        // four checks together show that no frame builds both forms or neither.
        EXPECT_EQ(screen->grid() != nullptr, !c.narrow);
        EXPECT_EQ(find<QWidget>("rotaWeekToolbar") != nullptr, !c.narrow);
        EXPECT_EQ(find<QWidget>("rotaMobileWeekToolbar") != nullptr, c.narrow);
        EXPECT_EQ(screen->findChild<OfficeRotaDayList *>() != nullptr, c.narrow);
        auto *today = find<QPushButton>("rotaTodayButton");
        ASSERT_NE(today, nullptr);
        // A phone has the icon button "Go to today"; every other frame the outlined "Today".
        EXPECT_EQ(today->accessibleName(),
                  c.compact ? QStringLiteral("Go to today") : QStringLiteral("Today"));
        // The checks that follow concern the day list, which the desktop frames do not have.
        if (!c.narrow)
            continue;
        EXPECT_EQ(find<QScrollArea>("rotaDayChipsScroll") != nullptr, c.compact);
        EXPECT_EQ(screen->findChildren<QPushButton *>(QStringLiteral("rotaDayChip")).size(), 7);
        EXPECT_EQ(driverNames(), QStringList({"Amy Driver", "Ben Driver"}));
        EXPECT_EQ(cardsOf(amy).size(), 1);
        EXPECT_EQ(cardsOf(ben).size(), 0);
        EXPECT_EQ(find<QPushButton>("rotaAssignTemplateButton")->text(), QStringLiteral("Assign"));
        // The badge shares its row with the publishing buttons.
        auto *bar = find<QWidget>("rotaMobileWeekToolbar");
        auto *badge = find<QWidget>("rotaPublishStatusBadge");
        auto *toggle = find<QPushButton>(c.published ? "rotaUnpublishButton" : "rotaPublishButton");
        ASSERT_NE(toggle, nullptr);
        // Both rectangles are brought into the toolbar's coordinates, as the two widgets may sit
        // in different containers whose positions cannot be compared directly.
        const QRect badgeArea(badge->mapTo(bar, QPoint()), badge->size());
        const QRect toggleArea(toggle->mapTo(bar, QPoint()), toggle->size());
        // Two widgets share a row when their heights overlap. A badge from 60 to 83 and a button
        // from 56 to 91 do, as 60 < 91 and 56 < 83. A button starting at 95 would fail the second
        // part.
        EXPECT_TRUE(badgeArea.top() < toggleArea.bottom() && toggleArea.top() < badgeArea.bottom())
            << "badge at " << badgeArea.top() << ", button at " << toggleArea.top();
        EXPECT_LT(badgeArea.right(), toggleArea.left());
        for (QWidget *cell : screen->findChildren<QWidget *>(QStringLiteral("rotaDayCell")))
            EXPECT_GE(cell->height(), OfficeRotaDayList::kMinimumCellHeight);
    }
}

TEST_F(NarrowRotaScreenTest, TheChosenDayStartsOnTodayAndANewWeekOpensOnItsMondayOrToday)
{
    // One shift on each of two days, so the cards shown tell which day is really on the page and
    // not just which chip is marked.
    const QString tuesday = shift(amy, rotaTestIso(4, 8), rotaTestIso(4, 16));
    const QString wednesday = shift(amy, rotaTestIso(5, 9), rotaTestIso(5, 17));
    openIn(false, testsupport::kPhoneWidth);
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 4));
    ASSERT_NE(dayChip(QDate(2025, 3, 4)), nullptr);
    EXPECT_TRUE(dayChip(QDate(2025, 3, 4))->property("selected").toBool());
    EXPECT_EQ(dayChip(QDate(2025, 3, 4))->text(), QStringLiteral("Tue 4 Mar"));
    EXPECT_EQ(cardsOf(amy), QStringList({tuesday}));

    // Choosing a day shows it without loading the week again.
    click(dayChip(QDate(2025, 3, 5)));
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 5));
    EXPECT_TRUE(dayChip(QDate(2025, 3, 5))->property("selected").toBool());
    EXPECT_FALSE(dayChip(QDate(2025, 3, 4))->property("selected").toBool());
    EXPECT_EQ(cardsOf(amy), QStringList({wednesday}));

    // Another week opens on its Monday; back in this week, on today again.
    reloaded([&] { click(find<QPushButton>("rotaNextWeekButton")); });
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 10));
    EXPECT_TRUE(dayChip(QDate(2025, 3, 10))->property("selected").toBool());
    reloaded([&] { click(find<QPushButton>("rotaPreviousWeekButton")); });
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 4));
    // Leaves the week once more so that the Today button has to bring back both the week and the
    // day.
    reloaded([&] { click(find<QPushButton>("rotaNextWeekButton")); });
    reloaded([&] { click(find<QPushButton>("rotaTodayButton")); });
    EXPECT_EQ(screen->selectedDay(), QDate(2025, 3, 4));
    EXPECT_EQ(cardsOf(amy), QStringList({tuesday}));
}

TEST_F(NarrowRotaScreenTest, TheDayListsCardsOfferTheGridsActions)
{
    const QString timed = shift(amy, rotaTestIso(4, 8), rotaTestIso(4, 16));
    const QString waiting = standby(ben, 4, "morning");
    // Written out in full because shift() stores the status "scheduled", and a cancelled shift is
    // needed to see that its card offers other buttons.
    const QString cancelled = stringAt(seed(QStringLiteral("shifts"),
                                            Json{{"company_id", kCompany},
                                                 {"driver_id", ben},
                                                 {"scheduled_start", rotaTestIso(4, 12)},
                                                 {"scheduled_end", rotaTestIso(4, 14)},
                                                 {"kind", "timed"},
                                                 {"status", "cancelled"}})
                                           .front(),
                                       "id");
    openIn(false, testsupport::kPhoneWidth);
    // Collects the button texts of a card in order, so a comparison fails on a missing, an extra
    // or a misplaced button. The card has to be on the page, because its pointer is used
    // unchecked.
    const auto buttons = [this](const QString &id) {
        QStringList texts;
        for (const QPushButton *button : card(id)->findChildren<QPushButton *>())
            texts.append(button->text());
        return texts;
    };
    ASSERT_NE(card(waiting), nullptr);
    ASSERT_NE(card(cancelled), nullptr);
    EXPECT_EQ(buttons(timed), QStringList({"Cancel"}));
    EXPECT_EQ(buttons(waiting), QStringList({"Confirm", "Cancel"}));
    EXPECT_EQ(buttons(cancelled), QStringList({"Delete"}));

    // A tap on a live card edits its shift; on a cancelled one it does nothing.
    QTest::mouseClick(card(cancelled), Qt::LeftButton, {}, QPoint(8, 8));
    testsupport::drainEvents();
    EXPECT_EQ(screen->findChild<ShiftEditorDialog *>(), nullptr);
    QTest::mouseClick(card(timed), Qt::LeftButton, {}, QPoint(8, 8));
    ShiftEditorDialog *opened = editor();
    ASSERT_NE(opened, nullptr);
    opened->reject();
    // Waits until the dialog is deleted and not just hidden, so that the next editor() cannot come
    // upon this one.
    ASSERT_TRUE(pumpUntil([this] { return screen->findChild<ShiftEditorDialog *>() == nullptr; }));

    // "Add" under a driver opens the editor for that driver and day.
    QPushButton *add = nullptr;
    // Each driver's cell has an add button under the same name, so Amy's cell is found first and
    // only searched inside.
    for (QWidget *cell : screen->findChildren<QWidget *>(QStringLiteral("rotaDayCell"))) {
        if (cell->property("driverId").toString() == amy)
            add = cell->findChild<QPushButton *>(QStringLiteral("rotaDayAddButton"));
    }
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->height(), OfficeRotaDayList::kAddButtonHeight);
    dialogs.answer(QStringLiteral("Custom shift"));
    click(add);
    opened = editor();
    ASSERT_NE(opened, nullptr);
    opened->reject();

    // "Confirm" confirms the standby, once asked, and the week is loaded again.
    dialogs.answer(QStringLiteral("Confirm"));
    reloaded([&] {
        for (QPushButton *button : card(waiting)->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Confirm"))
                click(button);
        }
    });
    ASSERT_NE(card(waiting), nullptr);
    // The card is looked up again after the reload. Once confirmed, the standby offers Swap where
    // Confirm was, and it can still be cancelled.
    EXPECT_EQ(buttons(waiting), QStringList({"Swap", "Cancel"}));
}

// On a phone the day chips scroll sideways, each as wide as its own label: the app's minimum
// button width must not hold a chip to a width that cuts its day off.
TEST_F(NarrowRotaScreenTest, APhonesDayChipsShowTheirWholeLabelsInARowThatScrolls)
{
    openIn(false, testsupport::kPhoneWidth);
    const QList<QPushButton *> chips
        = screen->findChildren<QPushButton *>(QStringLiteral("rotaDayChip"));
    ASSERT_EQ(chips.size(), 7);
    for (qsizetype i = 0; i < chips.size(); ++i) {
        QPushButton *chip = chips.at(i);
        SCOPED_TRACE(chip->text().toStdString());
        // Asks the style for the area left to the label after borders and padding. The button's
        // full width would not tell whether the text fits.
        QStyleOptionButton option;
        option.initFrom(chip);
        option.text = chip->text();
        const QRect room
            = chip->style()->subElementRect(QStyle::SE_PushButtonContents, &option, chip);
        const int needed = chip->fontMetrics().horizontalAdvance(chip->text());
        EXPECT_LE(needed, room.width());
        // The upper limit: a label 60 wide may have a chip of at most 92. Together with the check
        // above, a chip can neither cut its text nor be held to a general minimum width.
        EXPECT_LE(chip->width(), needed + 32);
        EXPECT_EQ(chip->font().pixelSize(), 12);
        if (i > 0) {
            // A QRect's right() is its last pixel, one less than x plus width. A chip at 0 with
            // width 80 ends at 79, so with the next at 88 the gap is 88 - 79 - 1 = 8.
            EXPECT_EQ(chip->x() - chips.at(i - 1)->geometry().right() - 1, 8);
        }
    }
    auto *scroll = find<QScrollArea>("rotaDayChipsScroll");
    ASSERT_NE(scroll, nullptr);
    // The row is wider than the part that can be seen, so there really is something to scroll on a
    // phone.
    EXPECT_GT(scroll->widget()->width(), scroll->viewport()->width());
}

// The narrow day list moves a shift as the grid does: a card dragged onto another driver's cell
// is dropped there, onto its own cell it is refused and nothing is written.
TEST_F(NarrowRotaScreenTest, ADayListCardDraggedOntoAnotherDriverMovesItsShift)
{
    const QString moved = shift(amy, rotaTestIso(4, 8), rotaTestIso(4, 16));
    openIn(false, testsupport::kPhoneWidth);
    const auto cellOf = [this](const QString &driverId) -> QWidget * {
        for (QWidget *cell : screen->findChildren<QWidget *>(QStringLiteral("rotaDayCell"))) {
            if (cell->property("driverId").toString() == driverId)
                return cell;
        }
        return nullptr;
    };
    auto *list = screen->findChild<OfficeRotaDayList *>();
    ASSERT_NE(list, nullptr);
    // Presses and moves go to the card, which keeps the pointer while it is held.
    const auto drag = [&](QWidget *source, QWidget *target, const std::function<void()> &held) {
        const QPoint from(12, 12);
        QTest::mousePress(source, Qt::LeftButton, {}, from);
        // The events go to the card, so the target's centre is taken through global coordinates
        // into the card's own. The result may lie well outside the card's rectangle.
        const QPoint to = source->mapFromGlobal(target->mapToGlobal(target->rect().center()));
        // The first move goes 20 pixels down, so the drag is under way before the pointer reaches
        // the target.
        for (const QPoint &point : {from + QPoint(0, 20), to}) {
            QMouseEvent move(QEvent::MouseMove, point, source->mapToGlobal(point), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(source, &move);
        }
        held();
        QTest::mouseRelease(source, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    };

    // Amy's own cell is no place to drop, so there is no target while the card is over it. The
    // lines below check that the release writes nothing and is not taken for a tap that opens the
    // editor.
    drag(card(moved), cellOf(amy), [&] { EXPECT_EQ(list->dropTarget(), std::nullopt); });
    testsupport::drainEvents();
    EXPECT_TRUE(snackText().isEmpty());
    EXPECT_EQ(screen->findChild<ShiftEditorDialog *>(), nullptr);
    EXPECT_EQ(stringAt(shiftRows().front(), "driver_id"), amy);

    bool settled = false;
    QObject::connect(screen.get(), &OfficeRotaScreen::loadSettled, [&settled] { settled = true; });
    // The card is looked up again here, and this time the list names Ben as the target before the
    // release. The reload that follows shows that the move was carried out.
    drag(card(moved), cellOf(ben), [&] { EXPECT_EQ(list->dropTarget(), std::optional(ben)); });
    ASSERT_TRUE(pumpUntil([&] { return settled; }));
    EXPECT_EQ(snackText(), QStringLiteral("Moved to Ben Driver · Tue 4 Mar"));
    EXPECT_EQ(stringAt(shiftRows().front(), "driver_id"), ben);
    // Ben's cell holds the same shift id as before, so the shift was moved and not copied.
    EXPECT_EQ(cardsOf(ben), QStringList({moved}));
    EXPECT_EQ(screen->findChild<ShiftEditorDialog *>(), nullptr);
}

} // namespace office_rota_screen_test
