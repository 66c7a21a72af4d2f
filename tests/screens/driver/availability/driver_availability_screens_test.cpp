/*
 * Runs the driver's time-off and work-offer screens against the local backend, with the clock
 * fixed and a driver signed in. A test seeds rows, opens a route in a real router and view, clicks
 * widgets found by object name, and then compares both the screen and the stored rows with what it
 * expects. Dialogs, time picks and file picks are answered by scripted classes, so their answers
 * must be in place before the click that asks. Loading and saving finish on later turns of the
 * event loop, which is why most steps end in a pumpUntil.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/target_platform.h"
#include "app/ui/app_router.h"
#include "localbackend/functions/driver_availability.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/services/file_dialogs.h"
#include "platform/time/clock.h"
#include "platform/ui/picker_sheet.h"
#include "platform/ui/router_view.h"
#include "screens/driver/availability/driver_availability_date_range_page.h"
#include "screens/driver/availability/driver_availability_request_screen.h"
#include "screens/driver/availability/driver_availability_screen.h"
#include "screens/driver/availability/driver_work_availability_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/scripted_dialogs.h"
#include "support/window_clicks.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_availability_views.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_time_picker.h"

namespace driver_availability_screens_test {

namespace {

using platform::DateTime;
using testsupport::kCompany;
using testsupport::pumpUntil;

// Fixed ids let seedRequest refer to a type row that seedWorkplace has written.
const QString kHoliday = QStringLiteral("a1000000-0000-4000-8000-000000000001");
const QString kSickness = QStringLiteral("a1000000-0000-4000-8000-000000000002");
const QString kMedical = QStringLiteral("a1000000-0000-4000-8000-000000000003");

// Wednesday 15 July 2026, 10:00 UTC (11:00 in London).
const DateTime kNow = DateTime::utc(2026, 7, 15, 10);

// Gives the text of the last bar in child order, since earlier bars may still be on the window.
// Without a bar the result is an empty string, which matches no expected message, so a wait on it
// simply goes on.
QString availabilitySnackText(QWidget *window)
{
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty())
        return {};
    return bars.last()->findChild<QLabel *>()->text();
}

// Hands out the queued times from the front, one for each question. It keeps a pointer to the
// test's list and not a copy, so a test can refill the list after the form has taken the picker;
// the list must therefore outlive the form.
class ScriptedTimePicker final : public DriverTimePicker
{
public:
    explicit ScriptedTimePicker(QList<std::optional<QTime>> *answers)
        : m_answers(answers)
    { }
    QCoro::Task<std::optional<QTime>> pickTime(QString, QTime) override
    {
        // An unexpected question fails the test but still gets an empty answer, because takeFirst
        // must not be called on an empty list.
        EXPECT_FALSE(m_answers->isEmpty()) << "a time was asked for with no answer left";
        co_return m_answers->isEmpty() ? std::nullopt : m_answers->takeFirst();
    }

private:
    QList<std::optional<QTime>> *m_answers;
};

// Answers each question with the same small PDF, its bytes given in memory, and counts the
// questions so a test can tell whether the driver was asked again.
class OneFilePicker final : public platform::FilePicker
{
public:
    QCoro::Task<std::optional<platform::PickedFile>> pickFile(QStringList, qint64) override
    {
        ++asked;
        co_return platform::PickedFile{QStringLiteral("sick-note.pdf"),
                                       QStringLiteral("/tmp/sick-note.pdf"),
                                       QByteArray("%PDF-1.4 sick note")};
    }
    int asked = 0;
};

// Gives the same answer whenever it is asked and keeps the range text of the latest question, so a
// test can check which dates the driver was shown.
class ScriptedChoice final : public WorkAvailabilityChoiceDialog
{
public:
    explicit ScriptedChoice(std::optional<WorkAvailabilityChoice> answer)
        : m_answer(std::move(answer))
    { }
    QCoro::Task<std::optional<WorkAvailabilityChoice>> ask(QString rangeText) override
    {
        asked = rangeText;
        co_return m_answer;
    }
    QString asked;

private:
    std::optional<WorkAvailabilityChoice> m_answer;
};

// Holds one router and one view per test, with helpers that look pages up afresh on every call
// because navigation replaces and hides them. Clicks go through QTest, so a disabled button
// ignores them just as it would ignore a driver.
class AvailabilityScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, because the steps below use its backend and its session.
        SignedInBackendFixture::SetUp();
        // In July London is an hour ahead of UTC, so a time stored without conversion shows up as
        // a wrong hour.
        platform::Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Europe/London")));
        platform::Clock::setFixedNow(kNow);
        // The backend reads the same clock on each call, so the screens and the server agree on
        // what today is.
        backend().setClock([] { return platform::Clock::nowUtc().toQDateTime(); });
        // Kept by the fixture as well as registered, so that a test can read the count of
        // questions afterwards.
        files = std::make_shared<OneFilePicker>();
        platform::PlatformServices::setFilePicker(files);
        signInAs(UserRole::driver, amy);
        session.user->displayName = QStringLiteral("Amy Driver");
        // The office frame makes the app's session, which registers itself as the process's;
        // the test's session must stay the one that answers.
        AppSession::instance();
        SessionState::setInstance(&session);
    }

    void TearDown() override
    {
        // The view goes before the router it was built on. Events are drained while the backend is
        // still up, then the platform and clock overrides are lifted so they do not leak into the
        // next test, and the base is torn down last.
        view.reset();
        router.reset();
        testsupport::drainEvents();
        setBuildTargetPlatformForTests(std::nullopt);
        platform::Clock::reset();
        SignedInBackendFixture::TearDown();
    }

    // The display order matters to the tests, which choose a type by its place in the drop-down: 0
    // is Holiday, 1 is Sickness and 2 is Medical appointment. The flags differ on purpose of the
    // cases: Holiday draws on the allowance, and Medical appointment demands a file.
    void seedWorkplace() override
    {
        for (const Json &type : {Json{{"id", kHoliday},
                                      {"type_key", "holiday"},
                                      {"name", "Holiday"},
                                      {"counts_against_holiday_allowance", true},
                                      {"display_order", 1}},
                                 Json{{"id", kSickness},
                                      {"type_key", "sickness"},
                                      {"name", "Sickness"},
                                      {"counts_as_sickness", true},
                                      {"display_order", 2}},
                                 Json{{"id", kMedical},
                                      {"type_key", "medical"},
                                      {"name", "Medical appointment"},
                                      {"requires_attachment", true},
                                      {"display_order", 3}}}) {
            // Elements of a braced list are const, so the company is added to a copy.
            Json row = type;
            row["company_id"] = kCompany;
            seed(QStringLiteral("availability_types"), row);
        }
    }

    // Writes a holiday request straight into the table, so it can have a status such as approved
    // that the driver's form does not give. Days are whole UTC days with the last one included: 3
    // to 4 August runs from 3 August 00:00:00 to 4 August 23:59:59.
    void seedRequest(const QString &driverId, const char *status, QDate first, QDate last,
                     const char *reason = "Family")
    {
        seed(
            QStringLiteral("driver_availability_requests"),
            Json{
                {"company_id", kCompany},
                {"driver_id", driverId},
                {"requested_by", driverId},
                {"availability_type_id", kHoliday},
                {"start_at",
                 DateTime::utc(first.year(), first.month(), first.day()).toUtcIsoString()},
                {"end_at",
                 DateTime::utc(last.year(), last.month(), last.day(), 23, 59, 59).toUtcIsoString()},
                {"all_day", true},
                {"driver_reason", reason},
                {"status", status}});
    }

    // Nothing is used or pending, so the entitlement is also what remains: with 10, a request of 3
    // days leaves 7.
    void seedAllowance(double remaining)
    {
        seed(QStringLiteral("driver_holiday_allowances"),
             Json{{"company_id", kCompany},
                  {"driver_id", amy},
                  {"holiday_year", 2026},
                  {"entitlement_days", remaining},
                  {"used_days", 0},
                  {"pending_days", 0}});
    }

    // The location is set before the view is shown, so the window first appears on the page under
    // test.
    void open(const QString &location)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(480, 1200);
        router->go(location);
        view->show();
    }

    // Returns null while the list is hidden, for instance behind the form. Tests use that to wait
    // for the driver's return to the list, so the result should be fetched anew after each
    // navigation.
    DriverAvailabilityScreen *list()
    {
        auto *screen = view->findChild<DriverAvailabilityScreen *>();
        return screen && screen->isVisible() ? screen : nullptr;
    }

    // The dialogs can only be replaced once the screen exists, so this waits for the first load.
    // The screen takes ownership of them, and scriptedDialogs stays behind as a plain pointer for
    // queuing answers and reading questions.
    DriverAvailabilityScreen *openList()
    {
        open(AppRoutes::driverAvailability);
        EXPECT_TRUE(pumpUntil([&] { return list() && !list()->isLoading(); }));
        auto dialogs = std::make_unique<testsupport::ScriptedDialogs>();
        scriptedDialogs = dialogs.get();
        list()->setDialogs(std::move(dialogs));
        return list();
    }

    DriverAvailabilityRequestScreen *form()
    {
        auto *screen = view->findChild<DriverAvailabilityRequestScreen *>();
        return screen && screen->isVisible() ? screen : nullptr;
    }

    DriverAvailabilityDateRangePage *datePage()
    {
        auto *page = view->findChild<DriverAvailabilityDateRangePage *>();
        return page && page->isVisible() ? page : nullptr;
    }

    // Returns nothing because ASSERT_TRUE can only be used in a function without a result. The
    // scripted picker is set here, so a test that wants the real time picker has to open the form
    // itself.
    void openFormFromList()
    {
        openList();
        QTest::mouseClick(list()->findChild<QToolButton *>(QStringLiteral("newRequestButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return form() && !form()->isLoading(); }));
        form()->setTimePicker(std::make_unique<ScriptedTimePicker>(&times));
    }

    // Passes a null parent through as null, so a lookup on a page that is not showing yields null
    // instead of crashing. Tests also use a null result to prove that a widget is absent.
    template <typename W> W *in(QWidget *parent, const char *name)
    {
        return parent ? parent->findChild<W *>(QString::fromLatin1(name)) : nullptr;
    }

    QString headline() { return list()->findChild<DriverListHeader *>()->headline(); }
    // Choosing a filter may load again, so the helper returns only once the list is at rest and
    // its cards can be counted.
    void clickPill(const char *name)
    {
        QTest::mouseClick(in<QPushButton>(list(), name), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return !list()->isLoading(); }));
    }
    QList<QWidget *> cards()
    {
        // Widgets added to a shown page show on the next turn of the event loop.
        testsupport::drainEvents();
        QList<QWidget *> shown;
        for (QWidget *card : list()->findChildren<QWidget *>(QStringLiteral("requestCard"))) {
            // Asks whether the card would show if the list did, so only cards hidden inside the
            // list are left out.
            if (card->isVisibleTo(list()))
                shown.append(card);
        }
        return shown;
    }
    // The index is the row's place in the backend's table, in the order of storing, and not the
    // card's place on the screen.
    QString requestStatus(int index)
    {
        return platform::json::stringAt(
            backend().rows(QStringLiteral("driver_availability_requests")).at(index), "status");
    }
    void click(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    QString snack() { return availabilitySnackText(view->window()); }

    std::shared_ptr<OneFilePicker> files;
    // Null until openList has run, and valid only as long as the list screen that owns the
    // dialogs.
    testsupport::ScriptedDialogs *scriptedDialogs = nullptr;
    // Answers for the scripted time picker, used up from the front. Fill it before clicking a time
    // button.
    QList<std::optional<QTime>> times;
    std::unique_ptr<platform::Router> router;
    // Declared after the router, so it is destroyed first even without the resets in TearDown.
    std::unique_ptr<platform::ui::RouterView> view;
};

} // namespace

TEST_F(AvailabilityScreensTest, FiltersShowTheirRequestsAndOnlyDraftsCarryActions)
{
    seedRequest(amy, "draft", QDate(2026, 8, 3), QDate(2026, 8, 4));
    seedRequest(amy, "draft", QDate(2026, 8, 10), QDate(2026, 8, 10));
    seedRequest(amy, "submitted", QDate(2026, 9, 1), QDate(2026, 9, 2));
    seedRequest(amy, "approved", QDate(2026, 7, 20), QDate(2026, 7, 24));
    seedRequest(amy, "approved", QDate(2026, 6, 1), QDate(2026, 6, 2));
    // Another driver's draft, which must not be counted under any filter below.
    seedRequest(ben, "draft", QDate(2026, 8, 3), QDate(2026, 8, 4));
    openList();
    // With today at 15 July, only the approved request of 20 to 24 July is upcoming: the approved
    // one in June is past and the others are not approved.
    EXPECT_EQ(list()->filter(), DriverAvailabilityFilter::upcoming);
    EXPECT_EQ(headline(), QStringLiteral("1 upcoming request"));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(in<QLabel>(cards()[0], "requestMetaLabel")->text(),
              QStringLiteral("20/07/2026 – 24/07/2026 · Approved"));
    EXPECT_EQ(list()->findChild<DriverHolidayBalanceCard *>(), nullptr)
        << "no allowance row: no balance card";

    clickPill("pendingPill");
    // Amy's two drafts and her submitted request.
    EXPECT_EQ(headline(), QStringLiteral("3 requests waiting"));
    ASSERT_EQ(cards().size(), 3);
    int withActions = 0;
    for (QWidget *card : cards()) {
        const bool draft = in<QPushButton>(card, "submitButton") != nullptr;
        // The two buttons come as a pair: a card has both or neither.
        EXPECT_EQ(draft, in<QPushButton>(card, "deleteButton") != nullptr);
        withActions += draft ? 1 : 0;
    }
    EXPECT_EQ(withActions, 2);

    clickPill("historyPill");
    // History holds all five of Amy's requests, whatever their status or date.
    EXPECT_EQ(cards().size(), 5);
    clickPill("rejectedPill");
    EXPECT_EQ(headline(), QStringLiteral("No rejected requests"));
    EXPECT_EQ(in<AsyncStateCard>(list(), "emptyCard")->message(),
              QStringLiteral("No rejected requests."));
}

TEST_F(AvailabilityScreensTest, ADraftIsSubmittedOrDeletedFromItsCard)
{
    seedRequest(amy, "draft", QDate(2026, 8, 3), QDate(2026, 8, 4));
    seedRequest(amy, "draft", QDate(2026, 8, 10), QDate(2026, 8, 10));
    // A row with no days still brings up the balance card, with a headline that says so, whereas a
    // missing row brings up no card.
    seedAllowance(0);
    openList();
    ASSERT_NE(list()->findChild<DriverHolidayBalanceCard *>(), nullptr);
    EXPECT_EQ(list()->findChild<DriverHolidayBalanceCard *>()->headline(),
              QStringLiteral("No holiday allowance set"));
    clickPill("pendingPill");

    // First the driver declines. The stored row is then checked, since an unchanged screen alone
    // would not prove that nothing was sent.
    scriptedDialogs->answer(QStringLiteral("Keep"));
    click(in<QPushButton>(cards()[1], "deleteButton"));
    testsupport::drainEvents();
    EXPECT_EQ(requestStatus(0), QStringLiteral("draft"));

    scriptedDialogs->answer(QStringLiteral("Delete"));
    click(in<QPushButton>(cards()[1], "deleteButton"));
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Draft deleted."); }));
    // The message and the reloaded list arrive separately, so the list is awaited on its own
    // before its cards are used.
    ASSERT_TRUE(pumpUntil([&] { return !list()->isLoading() && cards().size() == 1; }));
    EXPECT_EQ(list()->filter(), DriverAvailabilityFilter::pending);
    EXPECT_EQ(scriptedDialogs->questions().last().title, QStringLiteral("Delete draft?"));

    click(in<QPushButton>(cards()[0], "submitButton"));
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Request submitted."); }));
    ASSERT_TRUE(pumpUntil([&] { return !list()->isLoading(); }));
    EXPECT_EQ(list()->filter(), DriverAvailabilityFilter::pending);
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(in<QPushButton>(cards()[0], "submitButton"), nullptr);
    // Newest first on the list: the second card was the August 3 draft, stored first.
    EXPECT_EQ(requestStatus(0), QStringLiteral("cancelled"));
    EXPECT_EQ(requestStatus(1), QStringLiteral("submitted"));
}

TEST_F(AvailabilityScreensTest, AFailedListLoadShowsTheFailuresOwnText)
{
    // Set before the list opens, because opening it sends the first request.
    refuse(QStringLiteral("list_my_availability_requests"), QStringLiteral("Service paused."),
           "P0001");
    openList();
    auto *card = in<AsyncStateCard>(list(), "errorCard");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->message().contains(QStringLiteral("Service paused.")))
        << card->message().toStdString();
    EXPECT_EQ(headline(), QStringLiteral("Nothing coming up."));
}

TEST_F(AvailabilityScreensTest, ANoticedHolidayIsPickedOnTheDatePageAndSubmittedToPending)
{
    seedAllowance(10);
    openFormFromList();
    EXPECT_EQ(in<QLabel>(form(), "noticeHintLabel")->text(),
              QStringLiteral("This request needs 7 days' notice."));
    // The first date a holiday may start is offered: 15 July plus 7 days is 22 July.
    EXPECT_EQ(in<QPushButton>(form(), "datesButton")->text(), QStringLiteral("22/07/2026"));
    auto *type = in<QComboBox>(form(), "typeCombo");
    EXPECT_EQ(type->currentText(), QStringLiteral("Holiday"));
    auto *balance = form()->findChild<DriverHolidayBalanceCard *>();
    ASSERT_NE(balance, nullptr);
    // One day out of the seeded ten leaves nine.
    EXPECT_EQ(balance->impactLine(), QStringLiteral("This request is 1 day · 9 left if approved."));

    // Sickness needs no notice: the page opens from today.
    ASSERT_TRUE(testsupport::chooseInDropDown(type, type->itemText(1)));
    // Both the notice hint and the balance belong to the holiday type and must go when another
    // type is chosen.
    EXPECT_TRUE(in<QLabel>(form(), "noticeHintLabel")->isHidden());
    EXPECT_EQ(form()->findChild<DriverHolidayBalanceCard *>(), nullptr);
    click(in<QPushButton>(form(), "datesButton"));
    ASSERT_TRUE(pumpUntil([&] { return datePage() != nullptr; }));
    EXPECT_FALSE(datePage()->cellFor(QDate(2026, 7, 15))->isEnabled() == false);
    // Yesterday cannot be chosen even for a type that needs no notice.
    EXPECT_FALSE(datePage()->cellFor(QDate(2026, 7, 14))->isEnabled());
    EXPECT_EQ(in<QLabel>(datePage(), "hintLabel")->text(),
              QStringLiteral("Tap a start date, then an end date."));
    // The first tap already makes a complete one-day period, and a later date tapped next extends
    // it. Both ends count, so 16 to 18 July is 3 days.
    click(datePage()->cellFor(QDate(2026, 7, 16)));
    EXPECT_EQ(in<QLabel>(datePage(), "daysSelectedLabel")->text(),
              QStringLiteral("1 day selected"));
    EXPECT_EQ(in<QLabel>(datePage(), "hintLabel")->text(),
              QStringLiteral("Tap an end date, or save for a single day."));
    click(datePage()->cellFor(QDate(2026, 7, 18)));
    EXPECT_EQ(in<QLabel>(datePage(), "daysSelectedLabel")->text(),
              QStringLiteral("3 days selected"));
    click(in<QWidget>(datePage(), "saveDatesButton"));
    // The form is hidden while the date page is open, so form() has to be checked before its
    // button is read.
    ASSERT_TRUE(pumpUntil([&] {
        return form()
            && in<QPushButton>(form(), "datesButton")->text()
            == QStringLiteral("16/07/2026 – 18/07/2026");
    }));

    // Back to a holiday: the period moves to the first noticed date and keeps its length.
    ASSERT_TRUE(testsupport::chooseInDropDown(type, type->itemText(0)));
    EXPECT_EQ(in<QPushButton>(form(), "datesButton")->text(),
              QStringLiteral("22/07/2026 – 24/07/2026"));
    EXPECT_EQ(form()->findChild<DriverHolidayBalanceCard *>()->impactLine(),
              QStringLiteral("This request is 3 days · 7 left if approved."));

    // The spaces around the text are there to show that it is trimmed before it is stored.
    in<QPlainTextEdit>(form(), "reasonEdit")->setPlainText(QStringLiteral("  Family holiday "));
    click(in<QWidget>(form(), "submitButton"));
    ASSERT_TRUE(pumpUntil([&] {
        return list() && list()->filter() == DriverAvailabilityFilter::pending
            && !list()->isLoading();
    }));
    ASSERT_EQ(cards().size(), 1);
    const Json stored = backend().rows(QStringLiteral("driver_availability_requests")).at(0);
    EXPECT_EQ(platform::json::stringAt(stored, "status"), QStringLiteral("submitted"));
    EXPECT_EQ(platform::json::stringAt(stored, "driver_reason"), QStringLiteral("Family holiday"));
    // An all-day period is stored as UTC days and not as London days: midnight in London would
    // have been 21 July 23:00 UTC.
    EXPECT_EQ(DateTime::parseIso8601(platform::json::stringAt(stored, "start_at")),
              DateTime::utc(2026, 7, 22));
    EXPECT_EQ(DateTime::parseIso8601(platform::json::stringAt(stored, "end_at")),
              DateTime::utc(2026, 7, 24, 23, 59, 59));
}

// Saving a draft ends on the history filter, while submitting ends on the pending one. The draft
// here covers part of a day, so the picked hours have to reach the backend.
TEST_F(AvailabilityScreensTest, APartDayDraftIsSavedAndTheListOpensOnHistory)
{
    openFormFromList();
    {
        auto *type = in<QComboBox>(form(), "typeCombo");
        ASSERT_TRUE(testsupport::chooseInDropDown(type, type->itemText(1)));
    }
    in<QCheckBox>(form(), "allDaySwitch")->setChecked(false);
    // Used in the order of the clicks: the start takes 09:30 and the end takes 12:00.
    times = {QTime(9, 30), QTime(12, 0)};
    click(in<QPushButton>(form(), "startTimeButton"));
    click(in<QPushButton>(form(), "endTimeButton"));
    ASSERT_TRUE(pumpUntil([&] {
        return in<QPushButton>(form(), "endTimeButton")->text()
            == QStringLiteral("End time  12:00");
    }));
    in<QPlainTextEdit>(form(), "reasonEdit")->setPlainText(QStringLiteral("GP appointment"));
    click(in<QPushButton>(form(), "draftButton"));
    ASSERT_TRUE(pumpUntil([&] {
        return list() && list()->filter() == DriverAvailabilityFilter::history
            && !list()->isLoading();
    }));
    ASSERT_EQ(cards().size(), 1);
    EXPECT_EQ(in<QLabel>(cards()[0], "requestMetaLabel")->text(),
              QStringLiteral("22/07/2026 · Draft"));
    const Json stored = backend().rows(QStringLiteral("driver_availability_requests")).at(0);
    // The default is true, so a row without the field fails the check too.
    EXPECT_FALSE(stored.value("all_day", true));
    // The holiday's noticed date stays when sickness is chosen; the times picked in London
    // summer time are stored in UTC.
    EXPECT_EQ(DateTime::parseIso8601(platform::json::stringAt(stored, "start_at")),
              DateTime::utc(2026, 7, 22, 8, 30));
    // 12:00 in London in July is 11:00 UTC.
    EXPECT_EQ(DateTime::parseIso8601(platform::json::stringAt(stored, "end_at")),
              DateTime::utc(2026, 7, 22, 11));
}

TEST_F(AvailabilityScreensTest, OnThePhoneATimeIsPickedFromHourAndMinuteColumnsNotATimeField)
{
    // Set before the screens are built. The form is opened by hand below and not with
    // openFormFromList, which would replace the picker under test.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    openList();
    click(in<QToolButton>(list(), "newRequestButton"));
    ASSERT_TRUE(pumpUntil([&] { return form() && !form()->isLoading(); }));
    in<QCheckBox>(form(), "allDaySwitch")->setChecked(false);
    click(in<QPushButton>(form(), "startTimeButton"));
    platform::ui::PickerSheet *sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        sheet = view->findChild<platform::ui::PickerSheet *>();
        return sheet != nullptr && sheet->isVisible();
    }));
    EXPECT_EQ(view->findChild<QTimeEdit *>(), nullptr) << "no desktop time field";
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetTitle"))->text(),
              QStringLiteral("Start time"));
    auto *hours = sheet->findChild<QListWidget *>(QStringLiteral("pickerSheetHourList"));
    auto *minutes = sheet->findChild<QListWidget *>(QStringLiteral("pickerSheetMinuteList"));
    ASSERT_NE(hours, nullptr);
    ASSERT_NE(minutes, nullptr);
    // The rows count from zero, so row 7 is hour 07 and row 15 is minute 15, which gives the 07:15
    // expected below.
    for (const auto &[list, row] : {std::pair{hours, 7}, std::pair{minutes, 15}}) {
        // The item's rectangle is relative to the visible part of the list, so the row is scrolled
        // into view first; otherwise the click could land outside. The click goes to the viewport
        // because that is the widget which receives a list's mouse events.
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    click(sheet->findChild<QPushButton *>(QStringLiteral("pickerSheetConfirmButton")));
    ASSERT_TRUE(pumpUntil([&] {
        return in<QPushButton>(form(), "startTimeButton")->text()
            == QStringLiteral("Start time  07:15");
    }));
}

TEST_F(AvailabilityScreensTest, GoingBackFromTheDatePageKeepsTheDates)
{
    openFormFromList();
    click(in<QPushButton>(form(), "datesButton"));
    ASSERT_TRUE(pumpUntil([&] { return datePage() != nullptr; }));
    // Chosen on the date page but not saved, so the form must still show the date it had before.
    click(datePage()->cellFor(QDate(2026, 7, 28)));
    click(datePage()->findChild<DriverHubLeadingAction *>());
    ASSERT_TRUE(pumpUntil([&] { return form() != nullptr; }));
    testsupport::drainEvents();
    EXPECT_EQ(in<QPushButton>(form(), "datesButton")->text(), QStringLiteral("22/07/2026"));
}

// The cases share one form and run in order, each curing the fault of the one before: the second
// fills in the reason, and the third moves the end past the start. So each message can only come
// from the check that the case is named after, and reordering the cases would break them.
TEST_F(AvailabilityScreensTest, TheFormRefusesWhatTheOfficeCannotRecord)
{
    openFormFromList();
    auto *reason = in<QPlainTextEdit>(form(), "reasonEdit");
    auto *type = in<QComboBox>(form(), "typeCombo");
    struct Case
    {
        const char *name;
        std::function<void()> arrange;
        const char *message;
    };
    const Case cases[] = {
        {"a blank reason", [&] { reason->setPlainText(QStringLiteral("   ")); },
         "Add a short reason for this request."},
        {"a part day ending at its start",
         [&] {
             reason->setPlainText(QStringLiteral("Dentist"));
             in<QCheckBox>(form(), "allDaySwitch")->setChecked(false);
             // An end of 12:30 lies before the start of 13:00.
             times = {QTime(13, 0), QTime(12, 30)};
             click(in<QPushButton>(form(), "startTimeButton"));
             click(in<QPushButton>(form(), "endTimeButton"));
             testsupport::drainEvents();
         },
         "End must be after start."},
        {"evidence missing",
         [&] {
             // One answer is enough, since only the end is asked for again; the start stays at
             // 13:00.
             times = {QTime(14, 0)};
             click(in<QPushButton>(form(), "endTimeButton"));
             testsupport::drainEvents();
             ASSERT_TRUE(testsupport::chooseInDropDown(type, type->itemText(2)));
         },
         "This type needs an attachment."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        click(in<QWidget>(form(), "submitButton"));
        // The messages all differ, so a bar left over from the previous case cannot end the wait.
        ASSERT_TRUE(pumpUntil([&] { return snack() == QString::fromLatin1(c.message); }))
            << snack().toStdString();
    }
    // A refusal leaves the driver's entries as they were, and nothing has reached the backend.
    EXPECT_EQ(in<QPushButton>(form(), "endTimeButton")->text(), QStringLiteral("End time  14:00"));
    EXPECT_TRUE(backend().rows(QStringLiteral("driver_availability_requests")).isEmpty());
}

// A draft stored by a save whose later step failed is updated, not stored again, and its file
// is not sent twice.
TEST_F(AvailabilityScreensTest, ARetryAfterAFailedSubmissionUpdatesTheStoredDraft)
{
    openFormFromList();
    {
        auto *type = in<QComboBox>(form(), "typeCombo");
        // Medical appointment is the type that demands a file, which brings the upload into the
        // save.
        ASSERT_TRUE(testsupport::chooseInDropDown(type, type->itemText(2)));
    }
    click(in<QPushButton>(form(), "attachButton"));
    ASSERT_TRUE(pumpUntil([&] {
        return in<QPushButton>(form(), "attachButton")->text() == QStringLiteral("sick-note.pdf");
    }));
    in<QPlainTextEdit>(form(), "reasonEdit")->setPlainText(QStringLiteral("Hospital"));
    // Only the last step is refused, so the draft and its file are stored before the save fails.
    refuse(QStringLiteral("submit_driver_availability_request"), QStringLiteral("Try later."),
           "P0001");
    click(in<QWidget>(form(), "submitButton"));
    ASSERT_TRUE(pumpUntil([&] { return !form()->isSaving() && !snack().isEmpty(); }));
    ASSERT_EQ(backend().rows(QStringLiteral("driver_availability_requests")).size(), 1);

    // Registering the functions again replaces the refusal, and clearing the log makes the checks
    // below count the retry's requests alone.
    localbackend::functions::registerDriverAvailabilityFunctions(backend());
    backend().clearRequestLog();
    click(in<QWidget>(form(), "submitButton"));
    ASSERT_TRUE(pumpUntil([&] { return list() && !list()->isLoading(); }));
    const QList<Json> rows = backend().rows(QStringLiteral("driver_availability_requests"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(platform::json::stringAt(rows[0], "status"), QStringLiteral("submitted"));
    // The retry has to send the id of the stored row, which is what turns the second save into an
    // update.
    EXPECT_EQ(platform::json::stringAt(
                  sentOnceTo(QStringLiteral("upsert_driver_availability_request")), "p_id"),
              platform::json::stringAt(rows[0], "id"));
    EXPECT_TRUE(sentTo(QStringLiteral("register_driver_availability_attachment")).isEmpty());
    // One question and one stored attachment over both attempts: the file chosen the first time is
    // still held by the form.
    EXPECT_EQ(files->asked, 1);
    EXPECT_EQ(backend().rows(QStringLiteral("driver_availability_attachments")).size(), 1);
}

TEST_F(AvailabilityScreensTest, WorkOffersAreOnlyForZeroHoursDrivers)
{
    open(AppRoutes::driverWorkAvailability);
    auto *screen = view->findChild<DriverWorkAvailabilityScreen *>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    EXPECT_NE(in<AsyncStateCard>(screen, "notForYouCard"), nullptr);
    EXPECT_EQ(in<QPushButton>(screen, "setDatesButton"), nullptr);

    // Changed before the route is opened again, so that the new screen loads for a zero-hours
    // driver. The screen is then looked up again, as the earlier one belonged to the replaced
    // view.
    session.user->employmentType = EmploymentType::zeroHours;
    open(AppRoutes::driverWorkAvailability);
    screen = view->findChild<DriverWorkAvailabilityScreen *>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    EXPECT_NE(in<AsyncStateCard>(screen, "emptyCard"), nullptr);
    auto choice = std::make_unique<ScriptedChoice>(
        WorkAvailabilityChoice{WorkAvailabilityKind::unavailable, std::nullopt});
    // Taken before the dialog is moved into the screen, which owns it from then on. It is used
    // further down to read the question.
    ScriptedChoice *asked = choice.get();
    screen->setChoiceDialog(std::move(choice));
    click(in<QPushButton>(screen, "setDatesButton"));
    ASSERT_TRUE(pumpUntil([&] { return datePage() != nullptr; }));
    // A single tap followed by saving offers one whole day, stored from 17 July 00:00:00 to
    // 23:59:59 UTC.
    click(datePage()->cellFor(QDate(2026, 7, 17)));
    click(in<QWidget>(datePage(), "saveDatesButton"));
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Marked unavailable."); }));
    // The message can appear while the screen is still refreshing, so the label checks wait until
    // it is no longer busy.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isBusy(); }));
    EXPECT_EQ(asked->asked, QStringLiteral("17/07/2026"));
    const Json offer = backend().rows(QStringLiteral("work_availability_offers")).at(0);
    EXPECT_EQ(DateTime::parseIso8601(platform::json::stringAt(offer, "start_at")),
              DateTime::utc(2026, 7, 17));
    EXPECT_EQ(DateTime::parseIso8601(platform::json::stringAt(offer, "end_at")),
              DateTime::utc(2026, 7, 17, 23, 59, 59));
    EXPECT_EQ(platform::json::stringAt(offer, "kind"), QStringLiteral("unavailable"));
    EXPECT_TRUE(offer.value("notes", Json()).is_null());
    ASSERT_NE(in<QLabel>(screen, "offerRangeLabel"), nullptr);
    EXPECT_EQ(in<QLabel>(screen, "offerRangeLabel")->text(), QStringLiteral("17/07/2026"));
    EXPECT_EQ(in<QLabel>(screen, "offerStatusLabel")->text(), QStringLiteral("Unavailable"));
}

TEST_F(AvailabilityScreensTest, ADoubleTapOnADraftsSubmitOrDeleteRunsItOnceAndShowsItRunning)
{
    seedRequest(amy, "draft", QDate(2026, 8, 3), QDate(2026, 8, 4));
    seedRequest(amy, "draft", QDate(2026, 8, 10), QDate(2026, 8, 10));
    openList();
    clickPill("pendingPill");
    ASSERT_EQ(cards().size(), 2);
    // Collects every bar on the window and not just the latest, so a second message from a second
    // request could not go unnoticed.
    const auto snacks = [&] {
        QStringList texts;
        for (QFrame *bar : view->window()->findChildren<QFrame *>(QStringLiteral("snackBar")))
            texts << bar->findChild<QLabel *>()->text();
        return texts;
    };

    // Submit: the button says it is under way and a second tap sends nothing more.
    QWidget *first = cards()[0];
    QPushButton *submit = in<QPushButton>(first, "submitButton");
    QPushButton *itsDelete = in<QPushButton>(first, "deleteButton");
    // Read before the click, because the reload after submitting may replace the card.
    const QString submitted = first->property("requestId").toString();
    click(submit);
    // Checked with no event processing after the click: the button must be disabled within the
    // click itself, or a quick second tap would get through.
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(submit->text(), QStringLiteral("Submitting…"));
    EXPECT_FALSE(itsDelete->isEnabled()) << "nor may the draft be deleted meanwhile";
    click(submit);
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Request submitted."); }));
    // Waiting for rest gives a second request time to show up before the messages are counted.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_EQ(snacks(), QStringList{QStringLiteral("Request submitted.")});

    // Delete: one question however often it is tapped, and one cancellation.
    QWidget *draft = nullptr;
    // The submitted request stays under this filter, so the remaining draft is recognised by its
    // delete button.
    for (QWidget *card : cards()) {
        if (in<QPushButton>(card, "deleteButton") != nullptr)
            draft = card;
    }
    ASSERT_NE(draft, nullptr);
    ASSERT_NE(draft->property("requestId").toString(), submitted);
    scriptedDialogs->answer(QStringLiteral("Delete"));
    QPushButton *remove = in<QPushButton>(draft, "deleteButton");
    click(remove);
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_EQ(remove->text(), QStringLiteral("Deleting…"));
    click(remove);
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Draft deleted."); }));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    // The second tap must not even open another dialog, so exactly one question is on record.
    EXPECT_EQ(scriptedDialogs->questions().size(), 1);
    QStringList statuses;
    for (const Json &row : backend().rows(QStringLiteral("driver_availability_requests")))
        statuses << platform::json::stringAt(row, "status");
    // Sorted because the test is about one request of each status and not about their order in the
    // table.
    statuses.sort();
    EXPECT_EQ(statuses, (QStringList{QStringLiteral("cancelled"), QStringLiteral("submitted")}));
}

TEST_F(AvailabilityScreensTest, KeepingADraftGivesItsButtonsBack)
{
    seedRequest(amy, "draft", QDate(2026, 8, 3), QDate(2026, 8, 4));
    openList();
    clickPill("pendingPill");
    ASSERT_EQ(cards().size(), 1);
    scriptedDialogs->answer(QStringLiteral("Keep"));
    // The same button is held across the question: it is disabled while the question is open and
    // must come back with its old text once the driver keeps the draft.
    QPushButton *remove = in<QPushButton>(cards()[0], "deleteButton");
    click(remove);
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_EQ(remove->text(), QStringLiteral("Delete"));
    EXPECT_TRUE(in<QPushButton>(cards()[0], "submitButton")->isEnabled());
}

TEST_F(AvailabilityScreensTest, AWithdrawalIsAskedOnceHoweverOftenItIsTappedAndShowsItRuns)
{
    session.user->employmentType = EmploymentType::zeroHours;
    // Seeded as submitted and for a day after the fixed today, so the screen lists it with a
    // withdraw button.
    seed(QStringLiteral("work_availability_offers"),
         Json{{"company_id", kCompany},
              {"driver_id", amy},
              {"start_at", DateTime::utc(2026, 7, 20).toUtcIsoString()},
              {"end_at", DateTime::utc(2026, 7, 20, 23, 59, 59).toUtcIsoString()},
              {"all_day", true},
              {"kind", "available"},
              {"status", "submitted"}});
    open(AppRoutes::driverWorkAvailability);
    auto *screen = view->findChild<DriverWorkAvailabilityScreen *>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    auto dialogs = std::make_unique<testsupport::ScriptedDialogs>();
    // Kept as a plain pointer, because the screen takes ownership in the next step.
    testsupport::ScriptedDialogs *asked = dialogs.get();
    screen->setDialogs(std::move(dialogs));
    testsupport::drainEvents();
    QPushButton *withdraw = in<QPushButton>(screen, "withdrawButton");
    ASSERT_NE(withdraw, nullptr);
    asked->answer(QStringLiteral("Withdraw"));
    click(withdraw);
    // As with the drafts, the button has to be disabled before any event is processed, so that the
    // second click below does nothing.
    EXPECT_FALSE(withdraw->isEnabled());
    EXPECT_EQ(withdraw->text(), QStringLiteral("Withdrawing…"));
    click(withdraw);
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Availability withdrawn."); }));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_EQ(asked->questions().size(), 1);
    // The count of questions alone would miss a request sent twice after one answer, so the
    // backend's log is checked as well.
    EXPECT_EQ(sentTo(QStringLiteral("withdraw_my_work_availability_offer")).size(), 1);
    EXPECT_EQ(in<QPushButton>(screen, "withdrawButton"), nullptr) << "the offer left the list";
}

// The save stood: the driver hears so, and the failed refresh shows where the list would be.
TEST_F(AvailabilityScreensTest, AnOfferSavedBeforeAFailingRefreshReportsItsSuccess)
{
    session.user->employmentType = EmploymentType::zeroHours;
    open(AppRoutes::driverWorkAvailability);
    auto *screen = view->findChild<DriverWorkAvailabilityScreen *>();
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    screen->setChoiceDialog(std::make_unique<ScriptedChoice>(
        WorkAvailabilityChoice{WorkAvailabilityKind::available, QStringLiteral("Mornings")}));
    // Refused only after the first load has succeeded, so the failure hits the refresh that
    // follows the save.
    refuse(QStringLiteral("list_my_work_availability_offers"), QStringLiteral("Busy."), "P0001");
    click(in<QPushButton>(screen, "setDatesButton"));
    ASSERT_TRUE(pumpUntil([&] { return datePage() != nullptr; }));
    // No date is tapped, so the period the page opens with is what gets saved.
    click(in<QWidget>(datePage(), "saveDatesButton"));
    ASSERT_TRUE(pumpUntil([&] { return snack() == QStringLiteral("Marked available."); }));
    ASSERT_TRUE(pumpUntil([&] { return !screen->isBusy(); }));
    // Checked again once the refresh has failed, to show that its error did not replace the
    // success message.
    EXPECT_EQ(snack(), QStringLiteral("Marked available."));
    EXPECT_NE(in<AsyncStateCard>(screen, "errorCard"), nullptr);
    EXPECT_EQ(backend().rows(QStringLiteral("work_availability_offers")).size(), 1);
}

} // namespace driver_availability_screens_test
