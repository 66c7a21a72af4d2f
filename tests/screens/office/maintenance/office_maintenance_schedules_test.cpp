/*
 * Exercises the office page for vehicle maintenance schedules, with its add sheet, schedule form
 * and completion form, against a local backend whose clock stands still. SetUp seeds two vehicles
 * and three schedules with different due dates, and a test adds what else it needs before it opens
 * the page. Helpers find rows by title and then use their menus, filters and buttons as a user
 * would. Counts of list and save requests in the backend's log show whether an action fetched,
 * saved or stayed on the page. Errors that escape from detached tasks are collected, so a test can
 * expect one or prove that there was none.
 */
#include "screens/office/maintenance/office_maintenance_schedules_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <gtest/gtest.h>

#include "backend/user_facing_error.h"
#include "localbackend/local_backend.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"

namespace office_maintenance_schedules_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

class MaintenanceSchedulesScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Fixes the backend's day so that due states don't drift with the real date. Against it
        // the MOT is six days overdue, the PMI is due in four days and the minor service is months
        // away.
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        // Vehicles come before schedules, since a schedule row needs the id that seeding a vehicle
        // returns.
        van = vehicle("SF23 VAN");
        truck = vehicle("SF71 HGV");
        schedule(van, "mot", "Annual MOT", "2026-12-10");
        schedule(truck, "preventative_maintenance_inspection", "Six-weekly PMI", "2026-12-20");
        schedule(truck, "minor_service", "Minor Service", "2027-06-01");
        platform::setDetachedFailureHandler([this](std::exception_ptr error, const QString &) {
            escaped.append(UserFacingError::from(error));
        });
    }

    void TearDown() override
    {
        // Ends the page while the backend, the scripted dialogs and the failure handler it may use
        // are still there. A test that has already destroyed the page is fine, as resetting an
        // empty pointer does nothing.
        screen.reset();
        platform::setDetachedFailureHandler({});
        SignedInBackendFixture::TearDown();
    }

    // Returns the id of the new row, read from what seed() hands back, for use as a schedule's
    // vehicle_id.
    QString vehicle(const char *registration)
    {
        return platform::json::stringAt(
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", kCompany}, {"registration", registration}})
                .front(),
            "id");
    }

    // Each schedule gets 14 reminder days. The PMI, four days off, is thus inside its reminder
    // window, while the minor service, more than five months off, is outside it.
    void schedule(const QString &vehicleId, const char *type, const char *title, const char *due,
                  bool archived = false)
    {
        Json row{{"company_id", kCompany}, {"vehicle_id", vehicleId}, {"schedule_type", type},
                 {"title", title},         {"next_due_date", due},    {"reminder_days", 14},
                 {"created_by", office}};
        if (archived)
            row["archived_at"] = "2026-12-01T08:00:00Z";
        seed(QStringLiteral("vehicle_maintenance_items"), row);
    }

    void open()
    {
        OfficeMaintenanceSchedulesScreen::Options options;
        // The page keeps to these scripted dialogs, so a test can answer a question without a real
        // window.
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeMaintenanceSchedulesScreen>(options, nullptr);
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    // Counts list requests since the fixture began, as the log isn't cleared here. Tests compare
    // two readings instead of relying on a total.
    int listRequests()
    {
        int count = 0;
        for (const auto &request : backend().requestLog())
            count += request.path.endsWith(QLatin1String("list_vehicle_maintenance_items"));
        return count;
    }

    QStringList shownTitles() const
    {
        QStringList titles;
        for (MaintenanceAdminTableRow *row : screen->findChildren<MaintenanceAdminTableRow *>(
                 QStringLiteral("maintenanceAdminRow")))
            if (row->property("title").isValid())
                titles.append(row->property("title").toString());
        return titles;
    }

    // Gives the entries in menu order. The list is empty when no row has the title, so a missing
    // row doesn't crash a wait that polls this.
    QStringList menuOf(const char *title) const
    {
        QStringList texts;
        if (QMenu *menu = rowMenu(title)) {
            for (QAction *action : menu->actions())
                texts.append(action->text());
        }
        return texts;
    }

    // Finds the first row with the title, so titles should be unique within a test. The menu
    // belongs to its row and should be fetched again after a reload.
    QMenu *rowMenu(const char *title) const
    {
        for (MaintenanceAdminTableRow *row : screen->findChildren<MaintenanceAdminTableRow *>(
                 QStringLiteral("maintenanceAdminRow"))) {
            if (row->property("title").toString() == QLatin1String(title))
                return row->findChild<QToolButton *>(QStringLiteral("scheduleActions"))->menu();
        }
        return nullptr;
    }

    void trigger(const char *title, const char *entry)
    {
        QMenu *menu = rowMenu(title);
        ASSERT_NE(menu, nullptr) << title;
        for (QAction *action : menu->actions()) {
            if (action->text() == QLatin1String(entry)) {
                action->trigger();
                QApplication::processEvents();
                // Leaves as soon as the entry has run; falling out of the loop means that no entry
                // had this text and fails the test.
                return;
            }
        }
        FAIL() << entry;
    }

    // Takes the result of findChild directly: a widget that wasn't found fails here with an
    // assertion instead of a null access.
    void click(QWidget *widget) const
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        QApplication::processEvents();
    }

    void choose(const char *combo, const QString &text) const
    {
        auto *box = screen->findChild<QComboBox *>(QString::fromLatin1(combo));
        ASSERT_NE(box, nullptr);
        // findText gives -1 for a text the box doesn't hold, which the next line turns into a
        // failure that names the text.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Qt emits activated only when a user picks an entry, not when code sets the index. It is
        // sent by hand so that a page listening for a user's choice reacts.
        Q_EMIT box->activated(index);
        QApplication::processEvents();
    }

    // Counts attempts to save a schedule, whether or not the backend accepted them.
    int upserts()
    {
        int count = 0;
        for (const auto &request : backend().requestLog())
            count += request.path.endsWith(QLatin1String("upsert_vehicle_maintenance_item"));
        return count;
    }

    // Opens the form directly for the van, without going through the add sheet, and waits until it
    // is visible. Returns null if it never appears, so callers assert on the result.
    MaintenanceScheduleFormDialog *openForm(MaintenanceScheduleFormPreset preset)
    {
        MaintenanceScheduleFormRequest request;
        request.initialVehicleId = van;
        request.preset = preset;
        platform::runDetached(
            [](QPointer<QWidget> parent, platform::ui::Dialogs *dialogs,
               MaintenanceScheduleFormRequest request) -> QCoro::Task<> {
                // Lives in the coroutine's frame, so it lasts as long as the awaited dialog does.
                MaintenanceDialogServices services;
                co_await showMaintenanceScheduleFormDialog(parent, *dialogs, services, request);
            }(screen.get(), &dialogs, request),
            QStringLiteral("schedule form"));
        MaintenanceScheduleFormDialog *form = nullptr;
        pumpUntil([&] {
            form = screen->findChild<MaintenanceScheduleFormDialog *>(
                QStringLiteral("maintenanceScheduleFormDialog"));
            return form != nullptr && form->isVisible();
        });
        return form;
    }

    // Declared before the screen, which holds a pointer to it. Members are destroyed in reverse
    // order, so the dialogs outlast the page even without the reset in TearDown.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeMaintenanceSchedulesScreen> screen;
    QStringList escaped;
    QString van;
    QString truck;
};

TEST_F(MaintenanceSchedulesScreenTest, OnlyIncludeArchivedFetchesAndAnArchivedRowOnlyRestores)
{
    schedule(van, "mot", "Old MOT", "2025-01-01", true);
    open();
    EXPECT_EQ(shownTitles(), QStringList({"Annual MOT", "Six-weekly PMI", "Minor Service"}));
    // Taken after the first load, as the mark that the later counts are measured against.
    const int loads = listRequests();
    choose("schedulesStatusFilter", QStringLiteral("dueSoon"));
    // Only the PMI is left: the MOT is already past its date and the minor service isn't within
    // its 14 days yet.
    EXPECT_EQ(shownTitles(), QStringList({"Six-weekly PMI"}));
    click(screen->findChild<QPushButton *>(QStringLiteral("schedulesServiceOnly")));
    // The two filters add up. The PMI is the only schedule due soon and it isn't a service, so
    // nothing passes both.
    EXPECT_TRUE(shownTitles().isEmpty());
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("schedulesFilterBar")), nullptr)
        << "the filter bar stays above the empty card";
    const auto *empty = screen->findChild<AsyncStateCard *>(QStringLiteral("schedulesEmptyState"));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->message(), QStringLiteral("No schedules match these filters."));
    choose("schedulesStatusFilter", QStringLiteral("All statuses"));
    // The second click turns the service filter off again, so only the sort remains in force for
    // the next steps.
    click(screen->findChild<QPushButton *>(QStringLiteral("schedulesServiceOnly")));
    choose("schedulesSortFilter", QStringLiteral("Sort: title"));
    EXPECT_EQ(listRequests(), loads) << "filters and sorts work on the loaded list";

    click(screen->findChild<QPushButton *>(QStringLiteral("schedulesIncludeArchived")));
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    // Archived rows weren't part of the first load, so this switch has to ask the backend, and it
    // does so exactly once.
    EXPECT_EQ(listRequests(), loads + 1);
    // The sort by title outlasts the reload: the archived row takes its alphabetical place and
    // isn't put at the end.
    EXPECT_EQ(shownTitles(),
              QStringList({"Annual MOT", "Minor Service", "Old MOT", "Six-weekly PMI"}));
    EXPECT_EQ(menuOf("Old MOT"), QStringList({"Restore"}));
    EXPECT_EQ(menuOf("Annual MOT"), QStringList({"Edit", "Complete", "Archive"}));

    trigger("Old MOT", "Restore");
    // The page isn't loading just after the trigger either, so the wait also needs the row's menu
    // to have changed. The exact entries are checked after it.
    ASSERT_TRUE(pumpUntil(
        [&] { return !screen->isLoading() && menuOf("Old MOT") != QStringList({"Restore"}); }));
    EXPECT_EQ(menuOf("Old MOT"), QStringList({"Edit", "Complete", "Archive"}));
    EXPECT_TRUE(escaped.isEmpty());
}

TEST_F(MaintenanceSchedulesScreenTest, ARefusedArchiveShowsItsSentenceAndTheListStays)
{
    open();
    const platform::RestError refusal(QStringLiteral("Archive refused."), QStringLiteral("P0001"));
    backend().registerRpc(QStringLiteral("archive_vehicle_maintenance_item"),
                          [refusal](const localbackend::RpcCall &) -> Json { throw refusal; });
    // Read after open(), so any later rise would mean that the refused archive had made the page
    // load again.
    const int loads = listRequests();
    trigger("Annual MOT", "Archive");
    ASSERT_TRUE(pumpUntil([&] { return !escaped.isEmpty(); }));
    EXPECT_EQ(escaped, QStringList({UserFacingError::from(refusal)}));
    // Gives a reload that was wrongly queued the chance to reach the log before the count is
    // compared.
    QApplication::processEvents();
    EXPECT_EQ(listRequests(), loads);
    EXPECT_EQ(shownTitles(), QStringList({"Annual MOT", "Six-weekly PMI", "Minor Service"}));
}

TEST_F(MaintenanceSchedulesScreenTest,
       AddingUnderAVehicleFilterPreselectsItAndCaptionsChooseNothing)
{
    open();
    // Sets the filter whose vehicle the new schedule's form is expected to take over.
    choose("schedulesVehicleFilter", QStringLiteral("SF23 VAN"));
    EXPECT_EQ(shownTitles(), QStringList({"Annual MOT"}));
    click(screen->findChild<QPushButton *>(QStringLiteral("schedulesAddButton")));
    MaintenanceScheduleAddSheet *sheet = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        sheet
            = screen->findChild<MaintenanceScheduleAddSheet *>(QStringLiteral("scheduleAddSheet"));
        return sheet != nullptr && sheet->isVisible();
    }));
    // Clicks each caption in the sheet in turn, since one that reacted would close the sheet or
    // open a form.
    for (QLabel *caption : sheet->findChildren<QLabel *>(QStringLiteral("scheduleAddCaption")))
        click(caption);
    EXPECT_TRUE(sheet->isVisible()) << "a caption is not a choice";
    EXPECT_EQ(screen->findChild<MaintenanceScheduleFormDialog *>(), nullptr);
    QPushButton *minor = nullptr;
    // The entries share one object name, so the right one is found by its text. If none matches,
    // `minor` stays null and click() reports it.
    for (QPushButton *entry :
         sheet->findChildren<QPushButton *>(QStringLiteral("scheduleAddEntry")))
        if (entry->text() == QLatin1String("Minor service"))
            minor = entry;
    click(minor);
    MaintenanceScheduleFormDialog *form = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        form = screen->findChild<MaintenanceScheduleFormDialog *>(
            QStringLiteral("maintenanceScheduleFormDialog"));
        return form != nullptr && form->isVisible();
    }));
    // The form was given no vehicle by hand: the id can only have come from the page's filter, and
    // the type from the entry clicked.
    EXPECT_EQ(form->data().vehicleId, van);
    EXPECT_EQ(form->data().scheduleType, MaintenanceScheduleType::minorService);
    form->reject();
    // Waits until the form is destroyed and not just hidden, so that the filter is next used on a
    // page without a dialog.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<MaintenanceScheduleFormDialog *>(
                   QStringLiteral("maintenanceScheduleFormDialog"))
            == nullptr;
    }));

    choose("schedulesVehicleFilter", QStringLiteral("All vehicles"));
    // The entry for all vehicles stands for an empty id. QString compares null and empty as equal,
    // so either form passes.
    EXPECT_EQ(screen->filters().vehicleId, QString());
    EXPECT_EQ(shownTitles().size(), 3);
}

TEST_F(MaintenanceSchedulesScreenTest, APageLeftWhileItLoadsIsNeverTouched)
{
    open();
    click(screen->findChild<QPushButton *>(QStringLiteral("schedulesIncludeArchived")));
    // The test means something only if the answer is still on its way when the page is destroyed,
    // so a load that had already ended stops it here.
    ASSERT_TRUE(screen->isLoading());
    screen.reset();
    // The answer arrives for a page that is gone.
    QTest::qWait(0);
    // The first request came from open() and the second from the archived switch. Its presence in
    // the log shows that the call really was made for the page that has gone.
    EXPECT_TRUE(pumpUntil([&] { return listRequests() >= 2; }));
}

// The interval was once read past what a date holds: the due date's sum threw out of the field's
// handler and ended the program, and a value past int's range wrapped round.
TEST_F(MaintenanceSchedulesScreenTest, AnIntervalPastAHundredYearsIsRefusedAtItsField)
{
    open();
    MaintenanceScheduleFormRequest request;
    request.initialVehicleId = van;
    request.preset = MaintenanceScheduleFormPreset::mot;
    platform::runDetached(
        [](QPointer<QWidget> parent, platform::ui::Dialogs *dialogs,
           MaintenanceScheduleFormRequest request) -> QCoro::Task<> {
            MaintenanceDialogServices services;
            co_await showMaintenanceScheduleFormDialog(parent, *dialogs, services, request);
        }(screen.get(), &dialogs, request),
        QStringLiteral("schedule form"));
    MaintenanceScheduleFormDialog *form = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        form = screen->findChild<MaintenanceScheduleFormDialog *>(
            QStringLiteral("maintenanceScheduleFormDialog"));
        return form != nullptr && form->isVisible();
    }));
    // The answer has to be in place before the click, because the button asks for a date through
    // the scripted dialogs.
    dialogs.answerDate(QDate(2026, 3, 2));
    click(form->findChild<QPushButton *>(QStringLiteral("scheduleLastDateTextButton")));
    ASSERT_TRUE(pumpUntil([&] { return form->data().lastCompletedDate.has_value(); }));
    // Read once the last date is set, so a later difference in this text comes from the interval
    // and not from the date.
    const QString dueBefore
        = form->findChild<QLabel *>(QStringLiteral("scheduleNextDateText"))->text();

    auto *interval = form->findChild<QLineEdit *>(QStringLiteral("scheduleIntervalField"));
    auto *error = form->findChild<QLabel *>(QStringLiteral("scheduleIntervalError"));
    ASSERT_NE(interval, nullptr);
    const struct
    {
        const char *typed;
        const char *error;
    } cases[] = {
        {"12000000", "Enter an interval of at most 1,200 months."},
        {"3000000000", "Enter an interval of at most 1,200 months."},
        {"1201", "Enter an interval of at most 1,200 months."},
        {"1200", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // With all the text selected, the first key replaces the previous case's value instead of
        // adding to it.
        interval->selectAll();
        QTest::keyClicks(interval, QString::fromLatin1(c.typed));
        QApplication::processEvents();
        EXPECT_EQ(error->text(), QString::fromUtf8(c.error));
        // isVisibleTo asks about the label relative to the form, so the answer doesn't depend on
        // whether the form's own window is showing.
        EXPECT_EQ(error->isVisibleTo(form), *c.error != '\0');
    }
    EXPECT_NE(form->findChild<QLabel *>(QStringLiteral("scheduleNextDateText"))->text(), dueBefore)
        << "a hundred years on is a due date the form still works out";
    EXPECT_TRUE(escaped.isEmpty()) << escaped.join(QLatin1Char('\n')).toStdString();
    form->reject();
}

// Reminder days once wrapped round (4294967303 saved as 7), a huge last mileage overflowed the
// next due sum, and negative mileages went out as typed.
TEST_F(MaintenanceSchedulesScreenTest, NumbersOutOfBoundsSayWhyAtTheirFieldAndAreNotSaved)
{
    open();
    const struct
    {
        const char *field;
        const char *typed;
        const char *error;
        const char *message;
    } cases[] = {
        {"scheduleReminderDaysField", "4294967303", "scheduleReminderDaysError",
         "Enter reminder days from 0 to 36,500."},
        {"scheduleReminderDaysField", "-3", "scheduleReminderDaysError",
         "Enter reminder days from 0 to 36,500."},
        {"scheduleLastMileageField", "9223372036854775807", "scheduleLastMileageError",
         "Enter a mileage from 0 to 9,999,999."},
        {"scheduleLastMileageField", "-50", "scheduleLastMileageError",
         "Enter a mileage from 0 to 9,999,999."},
        {"scheduleNextMileageField", "-1", "scheduleNextMileageError",
         "Enter a mileage from 0 to 9,999,999."},
        {"scheduleReminderMileageField", "-500", "scheduleReminderMileageError",
         "Enter a reminder mileage from 0 to 9,999,999."},
        {"scheduleMileageIntervalField", "99999999999", "scheduleMileageIntervalError",
         "Enter a mileage interval of at most 9,999,999."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        MaintenanceScheduleFormDialog *form
            = openForm(MaintenanceScheduleFormPreset::pmiWhicheverFirst);
        ASSERT_NE(form, nullptr);
        auto *field = form->findChild<QLineEdit *>(QString::fromLatin1(c.field));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QApplication::processEvents();
        auto *error = form->findChild<QLabel *>(QString::fromLatin1(c.error));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->text(), QString::fromUtf8(c.message));
        EXPECT_TRUE(error->isVisibleTo(form));
        EXPECT_EQ(field->text(), QString::fromLatin1(c.typed)) << "the field keeps what was typed";

        // Counted anew for each case, so the check below concerns this click alone.
        const int before = upserts();
        click(form->findChild<QPushButton *>(QStringLiteral("scheduleSaveButton")));
        // A request that must not happen can't be waited for, so the test allows a short time in
        // which a wrong save would show up in the log.
        QTest::qWait(50);
        EXPECT_EQ(upserts(), before);
        EXPECT_TRUE(form->isVisible());

        field->selectAll();
        // 40 lies within the bounds of all the fields in the table, so one value serves to show
        // that a correction takes the message away.
        QTest::keyClicks(field, QStringLiteral("40"));
        QApplication::processEvents();
        EXPECT_NE(error->text(), QString::fromUtf8(c.message));
        // A QPointer turns null when its object is destroyed. Waiting for that keeps the next
        // openForm(), which searches by object name, from finding the form of this case.
        const QPointer<MaintenanceScheduleFormDialog> closing = form;
        form->reject();
        ASSERT_TRUE(pumpUntil([&] { return closing.isNull(); }));
    }
    EXPECT_TRUE(escaped.isEmpty()) << escaped.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MaintenanceSchedulesScreenTest, ACompletionOdometerBelowZeroOrPastSevenDigitsIsRefused)
{
    open();
    trigger("Minor Service", "Complete");
    MaintenanceCompletionFormDialog *form = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        form = screen->findChild<MaintenanceCompletionFormDialog *>(
            QStringLiteral("maintenanceCompletionDialog"));
        return form != nullptr && form->isVisible();
    }));
    auto *odometer = form->findChild<QLineEdit *>(QStringLiteral("completionOdometerField"));
    auto *error = form->findChild<QLabel *>(QStringLiteral("completionOdometerError"));
    // Counted with the form already open, so whatever was sent to open it doesn't matter. The
    // whole log is compared, so a request of any kind would fail the test.
    const int before = static_cast<int>(backend().requestLog().size());
    // One value below zero, the smallest number with eight digits and the largest signed 64-bit
    // value: each must be refused in the same words.
    for (const char *typed : {"-120", "10000000", "9223372036854775807"}) {
        SCOPED_TRACE(typed);
        odometer->selectAll();
        QTest::keyClicks(odometer, QString::fromLatin1(typed));
        click(form->findChild<QPushButton *>(QStringLiteral("completionSubmitButton")));
        EXPECT_EQ(error->text(), QStringLiteral("Enter a valid odometer."));
        // A refused value must stop the submit before saving starts, so this holds straight after
        // the click without a wait.
        EXPECT_FALSE(form->isSaving());
    }
    EXPECT_EQ(backend().requestLog().size(), before);
    form->reject();
    // Lets the work left by the closing form finish before TearDown destroys the screen.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

} // namespace office_maintenance_schedules_test
