/*
 * Drives the office calendar page through its buttons, filters, mouse and keyboard, and checks the
 * period, the events and the pages it opens. Tests on the full shell seed rows, call open() and
 * then wait on the running count of settled loads after a step that reloads. A second fixture
 * hosts the page alone over a scripted service, so that a failing or slow read can be staged.
 * Plain widget tests in their own namespaces cover the agenda's row times and the labels of
 * crowded blocks, and a last fixture repeats the page's checks in its phone and desktop forms.
 */
#include "screens/office/calendar/office_operations_calendar_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

#include "availability/driver_availability_repository.h"
#include "backend/repository_factory.h"
#include "maintenance/maintenance_schedule_form_logic.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/time/timer.h"
#include "rota/operations_calendar_service.h"
#include "screens/office/calendar/operations_calendar_views.h"
#include "screens/office/maintenance/maintenance_item_detail_sheet.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"
#include "support/await_task.h"
#include "support/desktop_build_form.h"
#include "support/expect_error.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"

#include "calendar_screen_fixture.h"

namespace office_operations_calendar_screen_test {

using testsupport::awaitTask;
using testsupport::drainEvents;
using testsupport::kCompany;
using testsupport::pumpUntil;
using View = OperationsCalendarViewMode;

// Finds the page's widgets by object name and acts on them as a user would. Most helpers go
// through screen(), which is null while another page is on top, so they need the calendar to be
// the current page.
class CalendarScreenTest : public testsupport::CalendarScreenFixture
{
protected:
    QString periodLabel() const
    {
        return screen()->findChild<QLabel *>(QStringLiteral("calendarPeriodLabel"))->text();
    }

    template <typename T> T *find(const char *name) const
    {
        return screen()->findChild<T *>(QString::fromLatin1(name));
    }

    // Sorted, so that a test can compare whole lists without depending on the order in which the
    // page holds its events.
    QStringList eventTitles() const
    {
        QStringList titles;
        for (const OperationsCalendarEvent &event : screen()->events())
            titles.append(event.title);
        titles.sort();
        return titles;
    }

    void choose(const char *combo, const char *text)
    {
        // Picks the entry by its visible text, so a text that the box does not offer fails here
        // and not later as a load that never comes.
        auto *box = find<QComboBox>(combo);
        ASSERT_NE(box, nullptr);
        const int index = box->findText(QString::fromLatin1(text));
        ASSERT_GE(index, 0);
        box->setCurrentIndex(index);
        // Qt emits activated for a user's choice and not for setCurrentIndex(), so the signal is
        // sent by hand to make this count as one.
        Q_EMIT box->activated(index);
    }

    // Clicks the middle of the block of the event with the title, in whichever canvas draws it.
    void clickBlock(const QString &title)
    {
        // Searches again on each turn, because the canvases are rebuilt by a reload and may not
        // have laid out their blocks yet. The canvas and the point are set together in the turn
        // that finds the title, and the click follows without running events in between.
        OperationsCalendarEventCanvas *canvas = nullptr;
        QPointF at;
        ASSERT_TRUE(pumpUntil([&] {
            for (auto *candidate : screen()->findChildren<OperationsCalendarEventCanvas *>()) {
                for (const auto &block : candidate->blocks()) {
                    if (block.event.title == title) {
                        canvas = candidate;
                        at = block.rect.center();
                        return true;
                    }
                }
            }
            return false;
        })) << title.toStdString();
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at.toPoint());
    }

    // Makes the calendar's window the active one and puts the keyboard on the widget, waiting
    // for both: a window that takes the keyboard back after a sheet does so on a later turn.
    bool keyboardOn(QWidget *widget)
    {
        // Running events may delete the widget, so it is held through a QPointer; a widget that
        // has gone makes the waits fail instead of being read.
        const QPointer<QWidget> target = widget;
        target->window()->activateWindow();
        if (!pumpUntil([&] {
                return target && QApplication::activeWindow() == target->window()
                    && target->isVisible();
            }))
            return false;
        // Asked for after the window is active and the widget visible, since Qt gives the keyboard
        // focus to a widget in the active window. The Tab reason makes it arrive as it would from
        // the keyboard.
        target->setFocus(Qt::TabFocusReason);
        return pumpUntil([&] { return target && target->hasFocus(); });
    }

    // Finds a child by type, and by object name when one is given. The lookup is repeated on each
    // turn, as a dialog may be created a few turns after the click that asks for it. The result is
    // what the last lookup found, null when there was no such child.
    template <typename T> T *shownChild(const char *name = nullptr)
    {
        T *found = nullptr;
        pumpUntil([&] {
            found = name ? screen()->findChild<T *>(QString::fromLatin1(name))
                         : screen()->findChild<T *>();
            return found != nullptr && found->isVisible();
        });
        return found;
    }
};

TEST_F(CalendarScreenTest, OpensOnTheCompanysWeekThoughTheUtcDateIsTheDayBefore)
{
    // Monday 00:30 in London summer time is still Sunday in UTC (and in New York).
    setNow(platform::DateTime::utc(2025, 6, 29, 23, 30));
    // Goes to the route directly, because open() waits until the load has settled and the states
    // before that are what this test looks at.
    router->go(QStringLiteral("/office/calendar"));
    ASSERT_NE(screen(), nullptr);
    EXPECT_EQ(screen()->view(), View::agenda) << "the first frame";
    // The page leaves the agenda for the week while its first load is still running, so the label
    // below is read before the company's time zone has arrived.
    ASSERT_TRUE(pumpUntil([this] { return screen()->view() == View::week; }));
    EXPECT_TRUE(screen()->isLoading());
    // Sunday 29 June closes the week that began on the 23rd. Once the company is loaded, today
    // becomes Monday the 30th and the page moves on to the next week by itself.
    EXPECT_EQ(periodLabel(), QStringLiteral("23–29 June 2025")) << "the UTC date's week";
    ASSERT_TRUE(pumpUntil([this] { return !screen()->isLoading(); }));
    EXPECT_EQ(screen()->focusDay(), QDate(2025, 6, 30));
    EXPECT_EQ(periodLabel(), QString::fromUtf8("30 June – 6 July 2025"));
    const auto *grid = screen()->findChild<OperationsCalendarTimeGrid *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->markedToday(), QDate(2025, 6, 30)) << "the company's today, not the UTC date";
}

TEST_F(CalendarScreenTest, EveryMoveViewAndFilterReloadsTheShownPeriod)
{
    // Seeded before open(), so that the first load brings both events.
    const QString van = vehicle("SF23 VAN");
    maintenanceItem(van, "mot", "Annual MOT", "2026-12-17");
    shift(amy, "Amy", "2026-12-15T08:00:00Z", "2026-12-15T16:00:00Z");
    open();
    EXPECT_EQ(periodLabel(), QStringLiteral("14–20 December 2026"));
    EXPECT_EQ(eventTitles(), QStringList({"Amy shift", "Annual MOT"}));

    // A button to press, or a filter and the entry to choose in it.
    const struct
    {
        const char *name;
        const char *control;
        const char *entry;
        const char *label;
    } steps[] = {
        {"next", "calendarNextButton", nullptr, "21–27 December 2026"},
        {"next again", "calendarNextButton", nullptr, "28 December – 3 January 2027"},
        {"today", "calendarTodayButton", nullptr, "14–20 December 2026"},
        {"previous", "calendarPreviousButton", nullptr, "7–13 December 2026"},
        {"month", "calendarViewMonth", nullptr, "December 2026"},
        {"day", "calendarViewDay", nullptr, "Wednesday 9 December 2026"},
        {"agenda", "calendarViewAgenda", nullptr, "Wednesday 9 December 2026"},
        {"agenda steps a day", "calendarNextButton", nullptr, "Thursday 10 December 2026"},
        {"week", "calendarViewWeek", nullptr, "7–13 December 2026"},
        {"today once more", "calendarTodayButton", nullptr, "14–20 December 2026"},
        {"category", "calendarCategoryFilter", "Maintenance", "14–20 December 2026"},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // Read before the step, so that the wait below asks for a load which this step caused.
        const int before = loads;
        if (step.entry != nullptr)
            choose(step.control, step.entry);
        else
            clickButton(step.control);
        ASSERT_TRUE(settledAfter(before + 1));
        // The expected labels hold an en dash, which is more than one byte in UTF-8 and would be
        // garbled by fromLatin1().
        EXPECT_EQ(periodLabel(), QString::fromUtf8(step.label));
    }
    // The last step of the table left the category on Maintenance, which hides Amy's shift.
    EXPECT_EQ(eventTitles(), QStringList({"Annual MOT"}));
    choose("calendarCategoryFilter", "All");
    // Reading loads after the choice works as long as the load settles on a later turn; choose()
    // itself runs no events.
    ASSERT_TRUE(settledAfter(loads + 1));
    choose("calendarStatusFilter", "Due soon");
    ASSERT_TRUE(settledAfter(loads + 1));
    // The MOT is due tomorrow by the fixed clock and so counts as due soon, while the shift drops
    // out.
    EXPECT_EQ(eventTitles(), QStringList({"Annual MOT"}));
    choose("calendarKindFilter", "PMI");
    ASSERT_TRUE(settledAfter(loads + 1));
    // The filters add up: the status is still Due soon, and the MOT that passes it is not a PMI.
    EXPECT_TRUE(screen()->events().isEmpty());
}

TEST_F(CalendarScreenTest, TheToolbarKeepsOneRowFromElevenHundredPixels)
{
    open();
    OperationsCalendarToolbar *toolbar = screen()->toolbar();
    QWidget *filters = find<QWidget>("calendarFilters");
    QWidget *label = find<QLabel>("calendarPeriodLabel");
    // 1100 is the narrowest width that keeps one row and 1099 the widest that breaks it. Going on
    // to 1400 checks that the toolbar also returns to one row after it has been split.
    for (const auto &[width, oneRow] : {std::pair{1100, true}, {1099, false}, {1400, true}}) {
        SCOPED_TRACE(width);
        toolbar->resize(width, 200);
        // Applies the new width at once, so the positions below are not those of the former
        // layout.
        toolbar->layout()->activate();
        EXPECT_EQ(toolbar->isOneRow(), oneRow);
        // Both edges are mapped into the toolbar's coordinates, which makes them comparable
        // whatever widgets lie between. On two rows the filters start below the label's bottom
        // edge; on one row they do not.
        const int filtersTop = filters->mapTo(toolbar, QPoint(0, 0)).y();
        const int labelBottom = label->mapTo(toolbar, QPoint(0, label->height())).y();
        EXPECT_EQ(filtersTop > labelBottom, !oneRow);
    }
}

TEST_F(CalendarScreenTest, AMaintenanceEventOpensItsSheetAndADeletedOneItsRoute)
{
    const QString van = vehicle("SF23 VAN");
    maintenanceItem(van, "mot", "Annual MOT", "2026-12-17");
    open();
    // The item has a due date and no time of day, so its block is found in the all-day canvas;
    // clickBlock() looks through them all.
    clickBlock(QStringLiteral("Annual MOT"));
    auto *sheet = shownChild<MaintenanceItemDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->item().title, QStringLiteral("Annual MOT"));
    const int before = loads;
    // The sheet is dismissed without a change, and the calendar reloads all the same.
    sheet->reject();
    ASSERT_TRUE(settledAfter(before + 1)) << "closing the sheet reloads";

    // The row goes away after that reload, so the page still draws the block from the events it
    // holds. The click then finds no item to show in a sheet and falls back to the maintenance
    // page.
    backend().clearTable(QStringLiteral("vehicle_maintenance_items"));
    clickBlock(QStringLiteral("Annual MOT"));
    ASSERT_TRUE(pumpUntil(
        [this] { return router->currentLocation() == QLatin1String("/office/maintenance"); }));
    EXPECT_EQ(router->stack().size(), 2) << "pushed over the calendar";
}

TEST_F(CalendarScreenTest, NewEventChoicesOpenTheirPagesAndReloadOnlyWhereTheyMayAddEvents)
{
    open();
    // Allocating a job can add an event to the calendar, so coming back from it reloads. The other
    // three pages are left without a new load.
    const struct
    {
        const char *key;
        const char *location;
        bool reloads;
    } cases[] = {
        {"cleaning", "/office/driver-jobs/allocate?kind=cleaning", true},
        {"run_out", "/office/driver-jobs/allocate?kind=run_out", true},
        {"shift", "/office/rota", false},
        {"training", "/office/driver-availability", false},
        {"announcement", "/office/announcements/create", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.key);
        clickButton("calendarNewEventButton");
        auto *picker = shownChild<OperationsCalendarNewEventPicker>();
        ASSERT_NE(picker, nullptr);
        // rowFor() finds the picker's row by its key, so the test does not depend on the wording
        // or the order of the choices.
        click(picker->rowFor(QString::fromLatin1(row.key)));
        ASSERT_TRUE(pumpUntil(
            [&] { return router->currentLocation() == QString::fromLatin1(row.location); }));
        // Taken while the other page is on top, so that a load counted after this comes from the
        // return and not from the way there.
        const int before = loads;
        router->pop();
        // screen() is null until the calendar is the current page again.
        ASSERT_TRUE(pumpUntil([this] { return screen() != nullptr; }));
        if (row.reloads) {
            EXPECT_TRUE(settledAfter(before + 1));
        } else {
            // Gives an unwanted reload the chance to begin. The count alone would not show one
            // that has begun but not settled, hence the isLoading() check as well.
            drainEvents();
            EXPECT_EQ(loads, before);
            EXPECT_FALSE(screen()->isLoading());
        }
    }

    clickButton("calendarNewEventButton");
    auto *picker = shownChild<OperationsCalendarNewEventPicker>();
    ASSERT_NE(picker, nullptr);
    // Unlike the choices above, this one opens a form over the calendar, with the service type
    // already filled in, and leaves the route alone.
    click(picker->rowFor(QStringLiteral("service")));
    auto *form = shownChild<MaintenanceScheduleFormDialog>("maintenanceScheduleFormDialog");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->data().scheduleType, MaintenanceScheduleType::minorService);
    const int before = loads;
    form->reject();
    drainEvents();
    EXPECT_EQ(loads, before) << "nothing saved, nothing to reload";

    clickButton("calendarNewEventButton");
    picker = shownChild<OperationsCalendarNewEventPicker>();
    ASSERT_NE(picker, nullptr);
    picker->reject();
    drainEvents();
    EXPECT_EQ(loads, before);
    // Neither the dismissed form nor the dismissed picker has pushed a page.
    EXPECT_EQ(router->stack().size(), 1);
}

// The calendar over reads the case controls: the company read fails while failing is set, and
// each shift read waits as long as the next delay in the queue before it answers.
struct CalendarScriptedReads
{
    bool companyFails = false;
    // Taken by position: the first read uses the first delay, the second read the next one. A read
    // past the end of the list answers without waiting.
    QList<int> shiftDelaysMs;
    // Matched to the reads in the same way, with Amy for a read past the end. The name ends up in
    // the event's title, which tells a test whose result is on show.
    QList<QString> shiftDrivers;
    // Raised when a read starts, before its wait, so a test can tell that a read is under way.
    int shiftReads = 0;
};

// Builds a calendar service whose sources answer from the script. The script is shared with the
// test, so a change made between two loads shows in the next one. Just the company and the shifts
// are filled in, and a successful load therefore yields a single event.
std::shared_ptr<OperationsCalendarService>
calendarScriptedService(std::shared_ptr<CalendarScriptedReads> reads)
{
    OperationsCalendarSources sources;
    sources.currentCompany = [reads]() -> QCoro::Task<Company> {
        // The co_return below makes this lambda a coroutine, so the exception does not leave the
        // call itself; it is kept in the task and reaches whoever awaits it.
        if (reads->companyFails)
            throw platform::StateError(QStringLiteral("Unable to load the company."));
        Company company;
        company.id = kCompany;
        company.timezone = QStringLiteral("Europe/London");
        co_return company;
    };
    sources.shifts
        = [reads](platform::DateTime start, platform::DateTime) -> QCoro::Task<QList<Shift>> {
        // The index, the delay and the driver are read before the wait. A second read that starts
        // meanwhile gets an index of its own, and nothing after the wait uses the captured script,
        // which belongs to the lambda and not to the coroutine's frame.
        const int index = reads->shiftReads++;
        const int delay = reads->shiftDelaysMs.value(index, 0);
        const QString driver = reads->shiftDrivers.value(index, QStringLiteral("Amy"));
        if (delay > 0)
            co_await platform::sleepFor(std::chrono::milliseconds(delay));
        Shift shift;
        shift.id = QStringLiteral("shift-%1").arg(index);
        shift.driverNameSnapshot = driver;
        // Counted from the start of the requested period: 9 × 3600 seconds in and 17 × 3600
        // seconds in. The shift thus falls on the first day of whichever week is asked for, and a
        // move to another week still finds one.
        shift.scheduledStart = start.addSeconds(9 * 3600);
        shift.scheduledEnd = start.addSeconds(17 * 3600);
        co_return QList<Shift>{shift};
    };
    return std::make_shared<OperationsCalendarService>(std::move(sources));
}

// Hosts the page by itself instead of through the router, because the scripted service has to be
// passed in when the page is made. It counts loads in settled; the base's loads, screen() and
// open() belong to the routed page and are not used here.
class ScriptedCalendarTest : public testsupport::CalendarScreenFixture
{
protected:
    void openScripted()
    {
        // The script must be set before this is called, since the first load reads it.
        OfficeOperationsCalendarScreen::Options options;
        options.service = calendarScriptedService(reads);
        page = std::make_unique<OfficeOperationsCalendarScreen>(options, nullptr);
        // Connected before the page is shown, so the first load is counted too, whether it
        // succeeds or fails.
        QObject::connect(page.get(), &OfficeOperationsCalendarScreen::loadSettled, page.get(),
                         [this] { ++settled; });
        page->resize(1400, 900);
        testsupport::standInOfficeShell(page.get());
        page->show();
    }

    void TearDown() override
    {
        // The page goes while the timers and the fixed clock it runs on are still there; the base
        // takes those away.
        page.reset();
        CalendarScreenFixture::TearDown();
    }

    std::shared_ptr<CalendarScriptedReads> reads = std::make_shared<CalendarScriptedReads>();
    std::unique_ptr<OfficeOperationsCalendarScreen> page;
    int settled = 0;
};

TEST_F(ScriptedCalendarTest, AFailedLoadShowsItsErrorAndTodayTriesAgain)
{
    reads->companyFails = true;
    openScripted();
    // A failed load settles as well, so this count does not mean success.
    ASSERT_TRUE(pumpUntil([this] { return settled == 1; }));
    EXPECT_EQ(page->error(), QStringLiteral("Unable to load the company."));
    const auto *card = page->findChild<AsyncStateCard *>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->message(), QStringLiteral("Unable to load the company."));
    // Today has to stay usable after a failure, as it is the way to try again.
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("calendarTodayButton"))->isEnabled());

    // The service holds this same script, so the next load succeeds without a new page.
    reads->companyFails = false;
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("calendarTodayButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([this] { return settled == 2; }));
    EXPECT_FALSE(page->error().has_value());
    EXPECT_EQ(page->events().size(), 1);
    // The week's grid is back where the error card stood.
    EXPECT_NE(page->findChild<OperationsCalendarTimeGrid *>(), nullptr);
}

TEST_F(ScriptedCalendarTest, AnOlderSlowLoadNeverReplacesANewerOne)
{
    // The first week's read takes 1000 ms and the next week's 10 ms, so the load that starts last
    // finishes first.
    reads->shiftDelaysMs = {1000, 10};
    reads->shiftDrivers = {QStringLiteral("Slow"), QStringLiteral("Quick")};
    openScripted();
    // Waits until the first read has started and taken its place in the script. Pressing Next
    // sooner could leave the slow answer to the wrong week.
    ASSERT_TRUE(pumpUntil([this] { return reads->shiftReads == 1; }));
    QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("calendarNextButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([this] { return reads->shiftReads == 2; }));
    // Enough for the quick read and far short of the slow one, which has 990 ms to go.
    advance(10);
    ASSERT_TRUE(pumpUntil([this] { return settled == 1; }));
    ASSERT_EQ(page->events().size(), 1);
    EXPECT_EQ(page->events().front().title, QStringLiteral("Quick shift"));
    // Takes the clock to 1010 ms, past the slow read's end. Its answer now arrives, and the page
    // must drop it.
    advance(1000);
    drainEvents();
    drainEvents();
    // The overtaken load does not even report that it settled, so the count stays where the quick
    // one left it.
    EXPECT_EQ(settled, 1);
    EXPECT_EQ(page->events().front().title, QStringLiteral("Quick shift"));
    // Next moved the focus a week on from the 16th, and the late answer did not move it back.
    EXPECT_EQ(page->focusDay(), QDate(2026, 12, 23));
}

TEST_F(CalendarScreenTest, TheWeekAgendaSlidesInInsetsTheGridAndGoesAwayAfterClosing)
{
    shift(amy, "Amy", "2026-12-15T08:00:00Z", "2026-12-15T16:00:00Z");
    open();
    clickButton("calendarAgendaToggle");
    OperationsCalendarWeekAgendaPanel *panel = screen()->agendaPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->parentWidget(), screen()) << "inside the page, under banner and header";
    // No time has passed since the click, so the slide is still under way; it moves with the
    // hand-driven timers.
    EXPECT_LT(panel->slide(), 1.0);
    advance(OperationsCalendarWeekAgendaPanel::kSlideMs);
    EXPECT_DOUBLE_EQ(panel->slide(), 1.0);
    // Fully in, the panel touches the page's right edge.
    EXPECT_EQ(panel->x(), screen()->width() - OperationsCalendarWeekAgendaPanel::kWidth);
    EXPECT_EQ(panel->geometry(),
              QRect(screen()->width() - OperationsCalendarWeekAgendaPanel::kWidth, 0,
                    OperationsCalendarWeekAgendaPanel::kWidth, screen()->height()));
    // The grid makes room for the open panel instead of lying under it.
    EXPECT_EQ(screen()->bodyInset(), OfficeOperationsCalendarScreen::kAgendaInset);
    EXPECT_EQ(find<QPushButton>("calendarAgendaToggle")->text(), QStringLiteral("Hide agenda"));
    // One row, for Amy's shift, the one event of the week.
    ASSERT_EQ(panel->findChildren<OperationsCalendarAgendaRow *>().size(), 1);

    click(panel->findChild<QPushButton *>(QStringLiteral("calendarAgendaCloseButton")));
    // One millisecond short of the removal. The panel still exists, but the grid already has its
    // full width back, because the inset ends when the panel is closed and not when it is removed.
    advance(OfficeOperationsCalendarScreen::kAgendaRemovalMs - 1);
    EXPECT_NE(screen()->agendaPanel(), nullptr) << "still sliding out";
    EXPECT_EQ(screen()->bodyInset(), 0);
    advance(1);
    EXPECT_EQ(screen()->agendaPanel(), nullptr);

    // Open, close and open again inside the removal delay: one panel, still open.
    clickButton("calendarAgendaToggle");
    clickButton("calendarAgendaToggle");
    // The second click has started the removal delay and the third comes 100 ms into it. Advancing
    // by the full delay afterwards passes the moment when the first removal was due, which must
    // not take the reopened panel with it.
    advance(100);
    clickButton("calendarAgendaToggle");
    advance(OfficeOperationsCalendarScreen::kAgendaRemovalMs);
    drainEvents();
    // Counted over the whole window, so a second panel with another parent would be found too.
    EXPECT_EQ(screen()->window()->findChildren<OperationsCalendarWeekAgendaPanel *>().size(), 1);
    ASSERT_NE(screen()->agendaPanel(), nullptr);
    EXPECT_TRUE(screen()->agendaPanel()->isVisible());
    EXPECT_TRUE(screen()->isAgendaOpen());
}

TEST_F(CalendarScreenTest, TheWeekAgendaFollowsTheWeekAndHidesUnderOtherPages)
{
    shift(amy, "Amy", "2026-12-15T08:00:00Z", "2026-12-15T16:00:00Z");
    open();
    clickButton("calendarAgendaToggle");
    advance(OperationsCalendarWeekAgendaPanel::kSlideMs);
    // Becomes null when the panel is deleted, which is how its removal is checked further down.
    QPointer<OperationsCalendarWeekAgendaPanel> panel = screen()->agendaPanel();
    ASSERT_TRUE(panel);

    clickButton("calendarNextButton");
    // The first load came from open() and toggling the agenda adds none, so the totals here are
    // plain numbers: 2 for Next, 3 for the month and 4 for the return to the week.
    ASSERT_TRUE(settledAfter(2));
    drainEvents();
    // The week of 21–27 December has no events. The open panel took up the new week by itself and
    // says that nothing is scheduled.
    EXPECT_EQ(panel->findChildren<OperationsCalendarAgendaRow *>().size(), 0);
    EXPECT_NE(panel->findChild<QLabel *>(QStringLiteral("calendarNothingScheduled")), nullptr);

    router->push(QStringLiteral("/office/rota"));
    // The panel is hidden and not closed, so it comes back with the calendar when the rota page is
    // popped.
    ASSERT_TRUE(pumpUntil([&] { return !panel->isVisible(); })) << "a pushed page covers it";
    router->pop();
    ASSERT_TRUE(pumpUntil([&] { return panel->isVisible(); })) << "back on top";

    clickButton("calendarViewMonth");
    ASSERT_TRUE(settledAfter(3));
    // Leaving the week closes the agenda for good and hides its button; the panel itself stays
    // until the removal delay has run out.
    EXPECT_FALSE(screen()->isAgendaOpen());
    EXPECT_FALSE(find<QPushButton>("calendarAgendaToggle")->isVisible());
    advance(OfficeOperationsCalendarScreen::kAgendaRemovalMs);
    drainEvents();
    EXPECT_TRUE(panel.isNull());
    EXPECT_EQ(screen()->bodyInset(), 0);
    clickButton("calendarViewWeek");
    ASSERT_TRUE(settledAfter(4));
    EXPECT_EQ(screen()->agendaPanel(), nullptr) << "back in the week, the panel stays closed";
}

TEST_F(CalendarScreenTest, GridBlocksShowTheirTooltipLateAndTheDayFollowsAQuickSwipe)
{
    shift(amy, "Amy Adams", "2026-12-16T08:00:00Z", "2026-12-16T16:00:00Z", "Airport run");
    open();
    clickButton("calendarViewDay");
    ASSERT_TRUE(settledAfter(2));
    auto *canvas = screen()->findChild<OperationsCalendarTimedCanvas *>();
    ASSERT_NE(canvas, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return canvas->blocks().size() == 1; }));
    const QPoint middle = canvas->blocks().front().rect.center().toPoint();
    // A move with no button held is a hover. It is sent straight to the canvas, so the test does
    // not depend on where the real pointer is.
    QMouseEvent hover(QEvent::MouseMove, QPointF(middle), QPointF(canvas->mapToGlobal(middle)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &hover);
    // One millisecond before the delay ends there is still no tooltip; the next one brings it.
    advance(OperationsCalendarEventCanvas::kTooltipDelayMs - 1);
    EXPECT_TRUE(canvas->shownTooltip().isEmpty());
    advance(1);
    EXPECT_EQ(canvas->shownTooltip(), QStringLiteral("08:00  Amy Adams · Airport run"));

    // The focus carries over from one swipe to the next: the slow drag leaves it on the 16th, the
    // fling left goes to the 17th and the fling right comes back. Distance alone does not decide,
    // as the first two rows cover the same 200 pixels, at roughly 100 and 2000 pixels a second.
    const struct
    {
        const char *name;
        int dx;
        int ms;
        QDate focus;
    } swipes[] = {
        {"slow drag", -200, 2000, QDate(2026, 12, 16)},
        {"fling left", -200, 100, QDate(2026, 12, 17)},
        {"fling right", 200, 100, QDate(2026, 12, 16)},
    };
    for (const auto &swipe : swipes) {
        SCOPED_TRACE(swipe.name);
        // Looked up again for each swipe, since the load after a fling rebuilds the view and the
        // former canvas is gone.
        auto *target = screen()->findChild<OperationsCalendarAllDayCanvas *>();
        ASSERT_NE(target, nullptr);
        const QPoint from(target->width() / 2, target->height() / 2);
        const int before = loads;
        const QDate focusBefore = screen()->focusDay();
        QTest::mousePress(target, Qt::LeftButton, {}, from);
        // QTest waits for the given time before it sends the release, and that wait sets the speed
        // of the swipe.
        QTest::mouseRelease(target, Qt::LeftButton, {}, from + QPoint(swipe.dx, 0), swipe.ms);
        // A swipe that should leave the day alone starts no load, and waiting for one would time
        // out.
        if (swipe.focus != focusBefore) {
            ASSERT_TRUE(settledAfter(before + 1));
        }
        EXPECT_EQ(screen()->focusDay(), swipe.focus);
    }
}

// The day, week and month views take the room below the toolbar and never less than the
// window's canvas height (its height less 272, 520 to 1600): their box starts right below the
// toolbar, the view fills the box with no band above or below it, and a window too short for
// the canvas scrolls the box instead of squeezing the view.
TEST_F(CalendarScreenTest, TheViewsFillTheRoomBelowTheToolbarAndTakeAtLeastTheCanvasHeight)
{
    open();
    // The last number is the window's height less 272, held between 520 and 1600: 800 gives 528,
    // 1100 gives 828, and 700 gives 428, which is raised to 520. Neighbouring rows differ in their
    // view, so each click is a real change of view.
    const struct
    {
        const char *view;
        int width;
        int height;
        int canvas;
    } cases[] = {
        {"Month", 1280, 800, 528},  {"Week", 1280, 800, 528}, {"Day", 1280, 800, 528},
        {"Month", 800, 700, 520},   {"Week", 800, 700, 520},  {"Day", 800, 700, 520},
        {"Month", 1280, 1100, 828},
    };
    for (const auto &c : cases) {
        const QString name
            = QStringLiteral("%1 at %2x%3").arg(QLatin1String(c.view)).arg(c.width).arg(c.height);
        SCOPED_TRACE(name.toStdString());
        // The phone build takes its narrow views in a narrow window (NarrowCalendarTest's).
        if (testsupport::onlyTheDesktopBuildsFormAt(true, c.width))
            continue;
        const int before = loads;
        // Resized before the view is chosen, so the canvas is built for the new window height.
        view->resize(c.width, c.height);
        const QByteArray button = QByteArray("calendarView") + c.view;
        clickButton(button.constData());
        ASSERT_TRUE(settledAfter(before + 1));
        auto *scroll = find<QScrollArea>("calendarCanvasScroll");
        ASSERT_NE(scroll, nullptr);
        QWidget *body = scroll->widget();
        ASSERT_NE(body, nullptr);
        QWidget *toolbar = screen()->toolbar();
        // A month is never shorter than its rows need for four chips a day.
        const auto *month = qobject_cast<OperationsCalendarMonthCanvas *>(body);
        // The month can ask for more than the window's share, and the larger of the two is then
        // its least height.
        const int least = month ? std::max(c.canvas, month->neededHeight()) : c.canvas;
        // The layout settles over several turns, so the sizes are waited for. The box begins 12
        // pixels below the toolbar once it has.
        ASSERT_TRUE(pumpUntil([&] {
            return scroll->isVisible() && body->isVisible() && screen()->height() > 0
                && body->height() >= least && scroll->viewport()->height() > 100
                && scroll->mapTo(screen(), QPoint()).y()
                == toolbar->mapTo(screen(), QPoint(0, toolbar->height())).y() + 12;
        }));
        EXPECT_EQ(body->minimumHeight(), least);
        // When the box has more room than the canvas needs, the canvas grows to fill it; when it
        // has less, the canvas keeps its least height and the box scrolls.
        EXPECT_EQ(body->height(), std::max(least, scroll->viewport()->height()));
        EXPECT_EQ(body->y(), 0);
        EXPECT_EQ(scroll->viewport()->y(), 0);
        // The box reaches the bottom of the page's room, so nothing is left empty below it.
        QWidget *page = find<QWidget>("calendarPage");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(scroll->mapTo(page, QPoint(0, scroll->height())).y(), page->height());
        testsupport::saveShotIfAsked(view.get(),
                                     QStringLiteral("calendar_%1_%2x%3")
                                         .arg(QString::fromLatin1(c.view).toLower())
                                         .arg(c.width)
                                         .arg(c.height));
    }
}

// From the keyboard: Tab reaches the grid's events, the arrows step through them and Return
// opens one; in the month the arrows move the day and Return opens it. Each place is named for
// assistive tools, and a reload, which rebuilds the view, leaves the keyboard where it was.
TEST_F(CalendarScreenTest, TheKeyboardReachesOpensEventsAndMonthDays)
{
    const QString van = vehicle("SF23 VAN");
    maintenanceItem(van, "mot", "Annual MOT", "2026-12-17");
    shift(amy, "Amy Adams", "2026-12-15T08:00:00Z", "2026-12-15T16:00:00Z", "Airport run");
    shift(amy, "Amy Adams", "2026-12-16T09:00:00Z", "2026-12-16T17:00:00Z", "School run");
    open();
    auto *grid = screen()->findChild<OperationsCalendarTimeGrid *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->accessibleName(), QStringLiteral("Week"));
    OperationsCalendarTimedCanvas *timed = grid->timedCanvas();
    // The two shifts have times and stand in the timed canvas; the MOT is in the all-day row and
    // is not counted here.
    ASSERT_TRUE(pumpUntil([&] { return timed->blocks().size() == 2; }));
    EXPECT_EQ(timed->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    ASSERT_TRUE(keyboardOn(timed));
    // Arriving by Tab selects the first event without a further key press.
    EXPECT_EQ(timed->keyBlock(), 0);
    EXPECT_EQ(timed->accessibleDescription(), QStringLiteral("08:00  Amy Adams · Airport run"));
    QTest::keyClick(timed, Qt::Key_Right);
    EXPECT_EQ(timed->keyBlock(), 1);
    EXPECT_EQ(timed->accessibleDescription(), QStringLiteral("09:00  Amy Adams · School run"));
    // Right does not wrap round to the first event.
    QTest::keyClick(timed, Qt::Key_Right);
    EXPECT_EQ(timed->keyBlock(), 1) << "the last event stays";
    testsupport::saveShotIfAsked(view.get(), QStringLiteral("calendar_keyboard_focus"));

    // A reload builds a new grid: the keyboard is on the same event of it, unasked.
    int before = loads;
    screen()->refresh();
    ASSERT_TRUE(settledAfter(before + 1));
    // The grid is looked up on each turn, as the one found before the refresh is being replaced.
    // The new one must take the keyboard without help from the test.
    ASSERT_TRUE(pumpUntil([&] {
        auto *now = screen()->findChild<OperationsCalendarTimeGrid *>();
        return now && now->timedCanvas()->hasFocus() && now->timedCanvas()->keyBlock() == 1;
    }));
    // The earlier grid and its timed canvas went with the reload, so neither pointer may be used
    // after this.
    grid = screen()->findChild<OperationsCalendarTimeGrid *>();
    EXPECT_EQ(grid->timedCanvas()->accessibleDescription(),
              QStringLiteral("09:00  Amy Adams · School run"));

    // The all-day row opens the maintenance item's sheet.
    OperationsCalendarAllDayCanvas *allDay = grid->allDayCanvas();
    ASSERT_TRUE(keyboardOn(allDay));
    EXPECT_EQ(allDay->accessibleDescription(), QStringLiteral("Annual MOT"));
    QTest::keyClick(allDay, Qt::Key_Return);
    // Held weakly, because the sheet may be deleted after it is dismissed; the wait further down
    // accepts a sheet that is gone as well as one that is hidden.
    const QPointer<MaintenanceItemDetailSheet> sheet = shownChild<MaintenanceItemDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->item().title, QStringLiteral("Annual MOT"));
    before = loads;
    sheet->reject();
    ASSERT_TRUE(settledAfter(before + 1));
    // The sheet has to be out of the way before the keyboard can be put on the month.
    ASSERT_TRUE(pumpUntil([&] { return !sheet || !sheet->isVisible(); }));

    before = loads;
    clickButton("calendarViewMonth");
    ASSERT_TRUE(settledAfter(before + 1));
    auto *month = screen()->findChild<OperationsCalendarMonthCanvas *>();
    ASSERT_NE(month, nullptr);
    ASSERT_TRUE(keyboardOn(month));
    EXPECT_EQ(month->accessibleName(), QStringLiteral("Month"));
    const QDate start = month->keyDay();
    ASSERT_EQ(start.month(), 12);
    // Picks the direction that stays inside December. From the 16th, Up leads to the 9th; a day in
    // the first week goes down instead, since Up would leave the month.
    QTest::keyClick(month, start.day() > 7 ? Qt::Key_Up : Qt::Key_Down);
    EXPECT_EQ(month->keyDay(), start.addDays(start.day() > 7 ? -7 : 7));
    // Onto the 17th, a day at a time.
    const QDate target(2026, 12, 17);
    // From the 9th this takes eight presses of Right.
    while (month->keyDay() != target) {
        const QDate was = month->keyDay();
        QTest::keyClick(month, was < target ? Qt::Key_Right : Qt::Key_Left);
        // A key press that moves nothing ends the test here, where the loop would otherwise run
        // for ever.
        ASSERT_NE(month->keyDay(), was);
    }
    // The MOT is the one event on the 17th; the shifts are on the 15th and 16th.
    EXPECT_EQ(month->accessibleDescription(), QStringLiteral("Thursday 17 December 2026: 1 event"));

    // The rebuilt month keeps the keyboard on the same date.
    before = loads;
    screen()->refresh();
    ASSERT_TRUE(settledAfter(before + 1));
    ASSERT_TRUE(pumpUntil([&] {
        auto *now = screen()->findChild<OperationsCalendarMonthCanvas *>();
        return now && now->hasFocus() && now->keyDay() == target;
    }));
    month = screen()->findChild<OperationsCalendarMonthCanvas *>();
    EXPECT_EQ(month->accessibleDescription(), QStringLiteral("Thursday 17 December 2026: 1 event"));

    before = loads;
    // Return opens the day under the keyboard, and changing the view starts a load of its own.
    QTest::keyClick(month, Qt::Key_Return);
    ASSERT_TRUE(settledAfter(before + 1));
    EXPECT_EQ(screen()->view(), View::day);
    EXPECT_EQ(screen()->focusDay(), QDate(2026, 12, 17));
    // The keyboard goes on into the day it opened.
    ASSERT_TRUE(pumpUntil([&] {
        auto *day = screen()->findChild<OperationsCalendarTimeGrid *>();
        return day && day->isAncestorOf(QApplication::focusWidget());
    }));
}

TEST_F(CalendarScreenTest, TappingAMonthDayOpensThatDay)
{
    open();
    clickButton("calendarViewMonth");
    ASSERT_TRUE(settledAfter(2));
    auto *month = screen()->findChild<OperationsCalendarMonthCanvas *>();
    ASSERT_NE(month, nullptr);
    // December 2026 begins on a Tuesday, so its Monday weeks run from 30 November to 3 January,
    // which makes five rows.
    EXPECT_EQ(month->layout().rows, 5);
    // A day other than the focused 16th, so that the check below shows the tap moved the focus.
    const QRectF cell = month->cellRect(QDate(2026, 12, 14));
    QTest::mouseClick(month, Qt::LeftButton, {}, cell.center().toPoint());
    ASSERT_TRUE(settledAfter(3));
    EXPECT_EQ(screen()->view(), View::day);
    EXPECT_EQ(screen()->focusDay(), QDate(2026, 12, 14));
}

TEST_F(CalendarScreenTest, TheAvailabilityCalendarListsOnlyTheCallersWorkplaceToTheOffice)
{
    const QString other = QStringLiteral("7a3c1f0e-2b4d-4e6f-8a9b-0c1d2e3f4a5b");
    // A second company whose request must stay out of the lists below.
    seed(QStringLiteral("companies"), Json{{"id", other}, {"name", "Other Haulage"}});
    const QString type = platform::json::stringAt(
        seed(QStringLiteral("availability_types"),
             Json{{"company_id", kCompany}, {"name", "Holiday"}, {"type_key", "holiday"}})
            .front(),
        "id");
    seed(QStringLiteral("driver_availability_requests"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"availability_type_id", type},
              {"requested_by", amy},
              {"status", "approved"},
              {"start_at", "2026-12-17T00:00:00Z"},
              {"end_at", "2026-12-19T00:00:00Z"},
              {"all_day", true}});
    // Falls in the same week with the same status and type as Amy's, so what sets it apart is the
    // company and its driver.
    seed(QStringLiteral("driver_availability_requests"),
         Json{{"company_id", other},
              {"driver_id", ben},
              {"availability_type_id", type},
              {"requested_by", ben},
              {"status", "approved"},
              {"start_at", "2026-12-16T00:00:00Z"},
              {"end_at", "2026-12-18T00:00:00Z"},
              {"all_day", true}});
    const std::unique_ptr<DriverAvailabilityRepository> repository
        = RepositoryFactory::driverAvailability();
    const QList<AvailabilityCalendarEntry> entries = awaitTask(repository->listCalendar(
        platform::DateTime::utc(2026, 12, 14), platform::DateTime::utc(2026, 12, 21), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt));
    // Both requests touch the week of the 14th to the 21st, so a listing that ignored the company
    // would return two.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front().driverId, amy);
    EXPECT_EQ(entries.front().typeName, QStringLiteral("Holiday"));
    EXPECT_EQ(entries.front().status, AvailabilityRequestStatus::approved);

    // The week after, which neither request reaches: the listing keeps to its dates as well as to
    // the company.
    const QList<AvailabilityCalendarEntry> outside = awaitTask(repository->listCalendar(
        platform::DateTime::utc(2026, 12, 21), platform::DateTime::utc(2026, 12, 28), std::nullopt,
        std::nullopt, std::nullopt, std::nullopt));
    EXPECT_TRUE(outside.isEmpty());

    open();
    const QStringList titles = eventTitles();
    // The page is held to the same rule. Counting the titles that end in the type's name would
    // give two if Ben's request came through.
    EXPECT_EQ(std::count_if(titles.cbegin(), titles.cend(),
                            [](const QString &title) { return title.endsWith(u"— Holiday"); }),
              1)
        << titles.join(u',').toStdString();
}

} // namespace office_operations_calendar_screen_test

namespace office_operations_calendar_agenda_dates_test {

// Makes a one-hour shift in December 2026, when London keeps UTC, so the hour given is the hour
// that the row shows. The hour has to be below 23 for the end to stay on the same day.
OperationsCalendarEvent agendaDatesEvent(const char *id, const char *title, int day, int hour)
{
    OperationsCalendarEvent event;
    event.id = QString::fromLatin1(id);
    event.kind = OperationsCalendarEventKind::shift;
    event.title = QString::fromLatin1(title);
    event.start = platform::DateTime::utc(2026, 12, day, hour);
    event.end = platform::DateTime::utc(2026, 12, day, hour + 1);
    return event;
}

// Maps each row's title to its time text. The titles must differ, because a second row with the
// same title would replace the first in the map.
QMap<QString, QString> agendaDatesTimes(const QWidget &root)
{
    QMap<QString, QString> times;
    for (const OperationsCalendarAgendaRow *row :
         root.findChildren<OperationsCalendarAgendaRow *>())
        times.insert(row->event().title,
                     row->findChild<QLabel *>(QStringLiteral("calendarAgendaRowTime"))->text());
    return times;
}

TEST(OperationsCalendarAgenda, RowsOfSeveralDaysNameTheirDayAboveTheTime)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QList<OperationsCalendarEvent> events{
        agendaDatesEvent("shift:a", "Today's run", 14, 9),
        agendaDatesEvent("shift:b", "Tomorrow's run", 15, 10),
        agendaDatesEvent("shift:c", "Thursday's run", 17, 11),
        agendaDatesEvent("shift:d", "Saturday's run", 19, 7)};

    // The agenda's "Today" and "Tomorrow" name their day in the heading; "Upcoming" spans days.
    OperationsCalendarAgendaList agenda(clock, QDate(2026, 12, 14), events);
    EXPECT_EQ(agendaDatesTimes(agenda),
              (QMap<QString, QString>{{"Today's run", "09:00"},
                                      {"Tomorrow's run", "10:00"},
                                      {"Thursday's run", "Thu 17 Dec\n11:00"},
                                      {"Saturday's run", "Sat 19 Dec\n07:00"}}));

    // The week panel lists the whole week.
    QWidget window;
    window.resize(1200, 800);
    OperationsCalendarWeekAgendaPanel panel(&window);
    panel.setContent(clock, events);
    const QMap<QString, QString> week = agendaDatesTimes(panel);
    // Even the event of the 14th carries its date here, since the panel has no heading that names
    // a day as today.
    EXPECT_EQ(week.value("Today's run"), QStringLiteral("Mon 14 Dec\n09:00"));
    EXPECT_EQ(week.value("Saturday's run"), QStringLiteral("Sat 19 Dec\n07:00"));
}

} // namespace office_operations_calendar_agenda_dates_test

namespace office_operations_calendar_narrow_blocks_test {

// The pixels inside the rectangle drawn in the calendar's text colour, give or take
// antialiasing, and the rows they span from the first to the last (0 when there are none).
struct NarrowBlocksInk
{
    int pixels = 0;
    int rows = 0;
};

// Scans the rectangle, edges included, and remembers the first and last row with a dark pixel.
// Rows without ink in between count towards the span: ink at heights 10 and 20 gives 11 rows. The
// rectangle must lie inside the image.
NarrowBlocksInk narrowBlocksInkIn(const QImage &image, const QRect &rect)
{
    NarrowBlocksInk ink;
    int first = -1;
    int last = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The limits leave room for the lighter pixels at the edges of letters, with a little
            // more for blue than for red and green.
            if (pixel.red() < 90 && pixel.green() < 90 && pixel.blue() < 110) {
                ++ink.pixels;
                first = first < 0 ? y : first;
                last = y;
            }
        }
    }
    ink.rows = first < 0 ? 0 : last - first + 1;
    return ink;
}

TEST(OperationsCalendarTimedCanvas, EveryBlockOfACrowdedHourKeepsItsLabelOnOneLine)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QDate day(2026, 12, 14);
    QList<OperationsCalendarEvent> events;
    const char *const drivers[] = {"Priya Sharma",    "Callum MacLeod", "Gareth Hughes",
                                   "Siobhan O'Neill", "Dan Whitfield",  "Amy Adams"};
    // Six shifts with the same hours overlap completely, so each has to share the column's width
    // with the other five.
    for (int i = 0; i < 6; ++i) {
        OperationsCalendarEvent event;
        event.id = QStringLiteral("shift:%1").arg(i);
        event.kind = OperationsCalendarEventKind::shift;
        event.title = QStringLiteral("Early shift");
        event.driverName = QString::fromLatin1(drivers[i]);
        event.start = platform::DateTime::utc(2026, 12, 14, 6);
        event.end = platform::DateTime::utc(2026, 12, 14, 14);
        events.append(event);
    }
    // One day of a week grid: its column is as narrow as a week's in a 1280-pixel window.
    OperationsCalendarTimedCanvas canvas(clock, {day}, {{day, events}},
                                         OperationsCalendarHourRange{6, 20});
    // Past the hour axis there are 130 pixels for six blocks, a little under 22 each, which is why
    // the test expects strips narrower than 24.
    canvas.resize(OperationsCalendarTimedCanvas::kAxisWidth + 130, 600);
    canvas.show();
    // The canvas has to be on screen before its blocks and its picture are taken.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    ASSERT_EQ(canvas.blocks().size(), 6);
    const QImage image = canvas.grab().toImage();
    // Rebuilds the label's font, bold at 11 points, to learn how tall one line of it is.
    QFont labelFont = canvas.font();
    labelFont.setBold(true);
    labelFont.setPointSizeF(11);
    const int lineHeight = QFontMetrics(labelFont).height();
    for (const auto &block : canvas.blocks()) {
        SCOPED_TRACE(block.event.driverName->toStdString());
        EXPECT_LT(block.rect.width(), 24) << "a crowded hour's strip";
        // Inside the left accent bar's edge, so only the label can be dark there: a line of
        // it ending in "…", not a label turned to run up the tall strip.
        const QRect inside = block.rect.toAlignedRect().adjusted(4, 2, -1, -2);
        const NarrowBlocksInk ink = narrowBlocksInkIn(image, inside);
        EXPECT_GT(ink.pixels, 20) << "the label is drawn";
        EXPECT_GT(ink.rows, 0);
        // Letters turned on their side would run up the strip and span many more rows than one
        // line is high.
        EXPECT_LE(ink.rows, lineHeight);
    }
}

} // namespace office_operations_calendar_narrow_blocks_test

namespace office_operations_calendar_screen_test {

// The calendar in the compact office shell of a phone, or the desktop shell at a width.
class NarrowCalendarTest : public CalendarScreenTest
{
protected:
    void TearDown() override
    {
        // The platform override is not part of the fixture and would otherwise stay in force for
        // the tests that follow.
        setBuildTargetPlatformForTests(std::nullopt);
        CalendarScreenTest::TearDown();
    }

    // The platform and the width are set before the page is opened, so it is built in the wanted
    // form from the start. Rows for the first load have to be seeded before this call.
    void openAt(bool phone, int width)
    {
        setBuildTargetPlatformForTests(phone ? TargetPlatform::phone : TargetPlatform::desktop);
        view->resize(width, 800);
        open();
    }

    void checkEveryView(bool phone, int width);

    void showView(const char *button)
    {
        // The count is taken before the click, and events are drained after the load so that the
        // new view is laid out before it is measured.
        const int before = loads;
        clickButton(button);
        ASSERT_TRUE(settledAfter(before + 1));
        drainEvents();
    }

    // What would run off the page's edge, leaving out the category pills, the one row laid to
    // scroll sideways (its bar shows that it does).
    std::string overflowBesidesChips() const
    {
        QStringList kept;
        bool inChips = false;
        for (const QString &line : QString::fromStdString(testsupport::sidewaysOverflow(view.get()))
                                       .split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(QLatin1String("  ")))
                inChips = line.contains(QLatin1String("calendarCategoryChipsScroll"));
            if (!inChips)
                kept.append(line);
        }
        return kept.join(u'\n').toStdString();
    }
};

// Every view at one width: the narrow forms on a phone, the desktop ones in the desktop shell,
// and nothing running off the page or cut without its "…".
void NarrowCalendarTest::checkEveryView(bool phone, int width)
{
    const QString van = vehicle("SF23 VAN");
    maintenanceItem(van, "mot", "Annual MOT for the long wheelbase van", "2026-12-17");
    shift(amy, "Amy", "2026-12-15T08:00:00Z", "2026-12-15T16:00:00Z");
    shift(ben, "Ben", "2026-12-16T08:00:00Z", "2026-12-16T16:00:00Z");
    // A day of five events: four chips and "+1" wide, two and "+3" narrow.
    for (const char *start :
         {"2026-12-18T06:00:00Z", "2026-12-18T08:00:00Z", "2026-12-18T10:00:00Z",
          "2026-12-18T12:00:00Z", "2026-12-18T14:00:00Z"})
        shift(amy, "Amy", start, "2026-12-18T20:00:00Z");
    // Comes after the seeding, as it opens the page and waits for the first load.
    openAt(phone, width);
    // The form follows the platform here and not the width, so a desktop window of 800 pixels
    // still counts as wide.
    EXPECT_EQ(screen()->isWide(), !phone);
    EXPECT_EQ(find<QWidget>("calendarCategoryChips")->isVisibleTo(screen()), phone);
    EXPECT_EQ(find<QWidget>("calendarFilters")->isVisibleTo(screen()), !phone);
    // The week agenda stands beside a desktop week only.
    EXPECT_EQ(find<QPushButton>("calendarAgendaToggle")->isVisibleTo(screen()), !phone);
    const QString shot = QStringLiteral("calendar_%1_").arg(width);
    for (const char *button :
         {"calendarViewWeek", "calendarViewDay", "calendarViewMonth", "calendarViewAgenda"}) {
        SCOPED_TRACE(button);
        showView(button);
        testsupport::saveShotIfAsked(view.get(), shot + QString::fromLatin1(button));
        // The three checks look for different things: content past the page's edge, widgets cut at
        // the right, and labels shortened without showing it.
        EXPECT_EQ(overflowBesidesChips(), "");
        EXPECT_EQ(testsupport::cutOnTheRight(screen()), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(view.get()), QStringList());
    }
    showView("calendarViewWeek");
    auto *columns = find<OperationsCalendarWeekColumns>("calendarWeekColumns");
    EXPECT_EQ(columns != nullptr, phone);
    EXPECT_EQ(find<OperationsCalendarTimeGrid>("calendarWeekGrid") != nullptr, !phone);
    if (columns) {
        // A little over half the window high, each event in its own day's column.
        EXPECT_EQ(columns->height(),
                  OperationsCalendarPresentation::narrowCanvasHeight(columns->window()->height()));
        // Marks each block with 1 when its middle lies in the second column, Tuesday the 15th, and
        // with -1 otherwise. Amy also works on the 18th, so her title appears with both marks, and
        // the check asks whether the list contains the Tuesday one.
        QStringList placed;
        for (const auto &block : columns->blocks())
            placed.append(QStringLiteral("%1@%2")
                              .arg(block.event.title)
                              .arg(columns->columnRect(1).contains(block.rect.center()) ? 1 : -1));
        EXPECT_TRUE(placed.contains(QStringLiteral("Amy shift@1")))
            << placed.join(u',').toStdString();
    }
    showView("calendarViewDay");
    auto *list = find<OperationsCalendarDayList>("calendarDayList");
    EXPECT_EQ(list != nullptr, phone);
    EXPECT_EQ(find<OperationsCalendarTimeGrid>("calendarDayGrid") != nullptr, !phone);
    if (list) {
        EXPECT_EQ(find<QLabel>("calendarDayListDate")->text(), QStringLiteral("2026-12-16"));
        QStringList rows;
        for (const auto *row : list->findChildren<OperationsCalendarAgendaRow *>())
            rows.append(row->event().title);
        // The day view opens on the 16th, where Ben has the one shift; Amy's are on the 15th and
        // the 18th.
        EXPECT_EQ(rows, QStringList({QStringLiteral("Ben shift")}));
    }
    showView("calendarViewMonth");
    auto *month = find<OperationsCalendarMonthCanvas>("calendarMonthGrid");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->isWide(), !phone);
    EXPECT_EQ(month->chipsShown(), phone ? 2 : 4);
    // The cell knows all five events, though it draws two or four chips and sums up the rest.
    ASSERT_EQ(month->eventsOn(QDate(2026, 12, 18)).size(), 5);
    EXPECT_EQ(month->chipsDrawnOn(QDate(2026, 12, 18)), phone ? 2 : 4);
    if (phone) {
        // Rows as tall as their cells need: a week without events is a blank row's height.
        EXPECT_EQ(month->cellRect(QDate(2026, 12, 28)).height(),
                  OperationsCalendarMonthCanvas::kNarrowBlankHeight);
    }
}

TEST_F(NarrowCalendarTest, OnAPhoneEachViewTakesItsNarrowFormAndCutsNothing)
{
    checkEveryView(true, testsupport::kPhoneWidth);
}

// 800 pixels is narrow for a desktop window, yet the page keeps its grids and filters and must
// still fit.
TEST_F(NarrowCalendarTest, InADesktopWindowOf800EachViewKeepsItsGridAndCutsNothing)
{
    checkEveryView(false, 800);
}

TEST_F(NarrowCalendarTest, InADesktopWindowOf1280EachViewKeepsItsGridAndCutsNothing)
{
    checkEveryView(false, 1280);
}

// A busy day on a phone: the list grows past the canvas height and the canvas scrolls to its
// end, each row keeping the room its two lines ask for instead of being drawn over the next.
TEST_F(NarrowCalendarTest, ADayOfMoreEventsThanTheCanvasHoldsKeepsEachRowWholeAndScrolls)
{
    // Fourteen half-hour shifts, from 06:00 to 19:00, with Amy on the even hours and Ben on the
    // odd ones.
    for (int hour = 6; hour < 20; ++hour) {
        // Padded to two digits, so 6 becomes 06. The text is held in a named array because shift()
        // takes a plain pointer into it.
        const QByteArray start
            = QStringLiteral("2026-12-16T%1:00:00Z").arg(hour, 2, 10, QLatin1Char('0')).toLatin1();
        const QByteArray end
            = QStringLiteral("2026-12-16T%1:30:00Z").arg(hour, 2, 10, QLatin1Char('0')).toLatin1();
        shift(hour % 2 == 0 ? amy : ben, hour % 2 == 0 ? "Amy" : "Ben", start.constData(),
              end.constData());
    }
    openAt(true, testsupport::kPhoneWidth);
    showView("calendarViewDay");
    auto *list = find<QWidget>("calendarDayList");
    ASSERT_NE(list, nullptr);
    const QList<OperationsCalendarAgendaRow *> rows
        = list->findChildren<OperationsCalendarAgendaRow *>();
    ASSERT_EQ(rows.size(), 14);
    testsupport::saveShotIfAsked(view.get(), QStringLiteral("calendar_busy_day"));
    // One under the other, each as tall as its lines.
    for (qsizetype index = 1; index < rows.size(); ++index)
        EXPECT_GE(rows.at(index)->geometry().top(), rows.at(index - 1)->geometry().bottom());
    EXPECT_EQ(testsupport::silentlyCutLabels(list), QStringList());
    auto *scroll = find<QScrollArea>("calendarCanvasScroll");
    ASSERT_NE(scroll, nullptr);
    // A scroll range above zero means that the list is taller than its box.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(testsupport::cutAtTheBottom(screen()), "");
}

TEST_F(NarrowCalendarTest, ThePillsFilterByCategoryAndAllClearsTheFilter)
{
    const QString van = vehicle("SF23 VAN");
    maintenanceItem(van, "mot", "Annual MOT", "2026-12-17");
    shift(amy, "Amy", "2026-12-15T08:00:00Z", "2026-12-15T16:00:00Z");
    openAt(true, testsupport::kPhoneWidth);
    EXPECT_EQ(eventTitles(), QStringList({"Amy shift", "Annual MOT"}));
    auto *chips = find<OperationsCalendarFilterChips>("calendarCategoryChips");
    ASSERT_NE(chips, nullptr);
    QStringList labels;
    for (const QPushButton *chip : chips->findChildren<QPushButton *>())
        labels.append(chip->text());
    EXPECT_EQ(labels,
              QStringList({"All", "Drivers", "Fleet", "Maintenance", "Compliance", "Jobs",
                           "Attendance", "Notifications"}));
    // Asking for no category gives the All pill, which is selected when the page opens.
    EXPECT_TRUE(chips->chipFor(std::nullopt)->property("selected").toBool());

    // Read once for both filter changes, so the second wait below asks for two more loads than
    // this.
    const int before = loads;
    click(chips->chipFor(OperationsCalendarCategory::maintenance));
    ASSERT_TRUE(settledAfter(before + 1));
    EXPECT_EQ(eventTitles(), QStringList({"Annual MOT"}));
    EXPECT_TRUE(
        chips->chipFor(OperationsCalendarCategory::maintenance)->property("selected").toBool());
    // Choosing a category takes the mark off All.
    EXPECT_FALSE(chips->chipFor(std::nullopt)->property("selected").toBool());

    click(chips->chipFor(std::nullopt));
    ASSERT_TRUE(settledAfter(before + 2));
    EXPECT_EQ(eventTitles(), QStringList({"Amy shift", "Annual MOT"}));
    EXPECT_TRUE(chips->chipFor(std::nullopt)->property("selected").toBool());
}

TEST_F(NarrowCalendarTest, ATapShowsTheEventsSheetWhoseOpenDetailOpensItsRecord)
{
    shift(amy, "Amy", "2026-12-15T08:00:00Z", "2026-12-15T16:00:00Z");
    openAt(true, testsupport::kPhoneWidth);
    // A copy, so that its status and route can still be compared after the page has been left.
    std::optional<OperationsCalendarEvent> amyShift;
    for (const OperationsCalendarEvent &event : screen()->events()) {
        if (event.title == QLatin1String("Amy shift"))
            amyShift = event;
    }
    ASSERT_TRUE(amyShift.has_value());

    // Dismissed, the sheet opens nothing.
    clickBlock(QStringLiteral("Amy shift"));
    auto *sheet = shownChild<OperationsCalendarEventDetailSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->property("dialogShellPresentation").toString(), QStringLiteral("sheet"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("calendarEventDetailTitle"))->text(),
              QStringLiteral("Amy shift"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("calendarEventDetailKind"))->text(),
              QStringLiteral("Shift"));
    const auto *status = sheet->findChild<QLabel *>(QStringLiteral("calendarEventDetailStatus"));
    // The status line exists just when the event has a status with text in it, so a missing label
    // is right for an event without one.
    EXPECT_EQ(status != nullptr, amyShift->status && !amyShift->status->isEmpty());
    if (status) {
        EXPECT_EQ(status->text(), QStringLiteral("Status: ") + *amyShift->status);
    }
    sheet->reject();
    drainEvents();
    // Dismissing the sheet leaves the user on the calendar.
    EXPECT_EQ(router->currentLocation(), QStringLiteral("/office/calendar"));

    clickBlock(QStringLiteral("Amy shift"));
    // Waits for a sheet that is visible, as the one dismissed a moment ago was of the same type.
    ASSERT_TRUE(pumpUntil([this] {
        auto *open = screen()->findChild<OperationsCalendarEventDetailSheet *>();
        return open && open->isVisible();
    }));
    click(screen()->findChild<OperationsCalendarEventDetailSheet *>()->openDetailButton());
    // Open detail leads to the route that the event itself carries.
    ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == *amyShift->route; }));

    // "New Event" rises as a sheet on the phone.
    router->pop();
    ASSERT_TRUE(pumpUntil([this] { return screen() != nullptr; }));
    clickButton("calendarNewEventButton");
    auto *picker = shownChild<OperationsCalendarNewEventPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->property("dialogShellPresentation").toString(), QStringLiteral("sheet"));
    // Risen from the bottom with the sheet's drag handle at its top.
    EXPECT_NE(picker->findChild<QWidget *>(QStringLiteral("dialogShellHandle")), nullptr);
    // Closed before the test ends, so that the view is not torn down with a sheet still open.
    picker->reject();
    drainEvents();
}

} // namespace office_operations_calendar_screen_test
