/*
 * Drives the office maintenance dashboard through its real widgets against an in-process backend,
 * and checks the hub's text helpers on their own. The fixture fixes the clock, seeds two vehicles,
 * three maintenance items and a settings row, and offers helpers that find widgets by object name,
 * click them and wait for asynchronous work. A test puts its own seeds or failing RPC handlers in
 * place before open() when the first load must see them, because open() returns once that load has
 * ended. After that it acts on widgets and reads back widget state, the screen's filters or the
 * backend's request log. Two tests build the item detail sheet directly from an item the screen
 * has loaded.
 */
#include "screens/office/maintenance/office_maintenance_dashboard_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "backend/user_facing_error.h"
#include "fleet/vehicle_service.h"
#include "localbackend/functions/maintenance.h"
#include "localbackend/local_backend.h"
#include "maintenance/maintenance_service.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "screens/office/maintenance/maintenance_item_detail_sheet.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/manual_time.h"
#include "support/office_shell_host.h"
#include "support/phone_width.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_shell_scope.h"

namespace office_maintenance_dashboard_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

TEST(MaintenanceHubTexts, VehicleAndDueTextsFallBackAsTheHubShowsThem)
{
    Vehicle van;
    van.id = QStringLiteral("v-1");
    van.registration = QStringLiteral("SF23 VAN");
    van.nickname = QStringLiteral("Blue");
    van.odometerUnit = OdometerUnit::km;
    const QList<Vehicle> vehicles{van};
    // A known id reads as the registration with the nickname in brackets, while an id absent from
    // the list is shown as it stands, so the text is never blank.
    EXPECT_EQ(MaintenanceHubTexts::label(QStringLiteral("v-1"), vehicles),
              QStringLiteral("SF23 VAN (Blue)"));
    EXPECT_EQ(MaintenanceHubTexts::label(QStringLiteral("v-9"), vehicles), QStringLiteral("v-9"));
    EXPECT_EQ(MaintenanceHubTexts::odometerLabel(QStringLiteral("v-1"), vehicles),
              QStringLiteral("km"));
    // The one vehicle in the list counts in km, yet the unknown id gives mi: the fallback is fixed
    // and not borrowed from the list.
    EXPECT_EQ(MaintenanceHubTexts::odometerLabel(QStringLiteral("v-9"), vehicles),
              QStringLiteral("mi"));
    // Date and mileage are joined by a middle dot. When both are absent a single dash stands in
    // for the pair.
    EXPECT_EQ(MaintenanceHubTexts::formatDue(platform::DateTime::utc(2027, 1, 5), 48000,
                                             QStringLiteral("mi")),
              QStringLiteral("2027-01-05 · 48000 mi"));
    EXPECT_EQ(MaintenanceHubTexts::formatDue(std::nullopt, std::nullopt, QStringLiteral("mi")),
              QStringLiteral("—"));

    ExternalRepairProvider garage;
    garage.id = QStringLiteral("p-1");
    garage.companyName = QStringLiteral("Solent Truck Services");
    MaintenanceCompletionRecord named;
    named.maintenanceItemId = QStringLiteral("item-1");
    named.externalProviderId = QStringLiteral("p-1");
    MaintenanceCompletionRecord unknown;
    unknown.maintenanceItemId = QStringLiteral("item-2");
    // This id matches no provider in the list, so item-2 must get no entry at all. Unlike a
    // vehicle label, a provider name does not fall back to the raw id.
    unknown.externalProviderId = QStringLiteral("p-archived");
    PmiCompletionRecord later;
    later.maintenanceItemId = QStringLiteral("item-1");
    // Both this record and the first one concern item-1, but only the first names a listed
    // provider. The name already found must survive a PMI record whose provider cannot be
    // resolved.
    later.externalProviderId = QStringLiteral("p-other");
    const auto names = MaintenanceHubTexts::providerNames({named, unknown}, {later}, {garage});
    EXPECT_EQ(names.value(QStringLiteral("item-1")), QStringLiteral("Solent Truck Services"));
    EXPECT_FALSE(names.contains(QStringLiteral("item-2")));
}

class MaintenanceDashboardTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Statuses follow from due dates, so a fixed now keeps them from drifting with the real
        // date. At 16 December the MOT due on the 10th is six days late, the PMI due on the 20th
        // is four days away and inside its 14 reminder days, and the service due in June 2027 is
        // far outside them.
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        van = vehicle("SF23 VAN");
        truck = vehicle("SF71 HGV");
        schedule(van, "mot", "Annual MOT", "2026-12-10");
        schedule(truck, "preventative_maintenance_inspection", "Six-weekly PMI", "2026-12-20");
        schedule(truck, "minor_service", "Minor Service", "2027-06-01");
        // Without this row the dashboard shows its disabled notice in place of the tiles and
        // filters, so the tests that use those depend on it.
        seed(QStringLiteral("maintenance_settings"),
             Json{{"company_id", kCompany}, {"mode", "external_repair_provider"}});
    }

    void TearDown() override
    {
        // The screen goes first, while the backend it has been talking to is still standing.
        screen.reset();
        SignedInBackendFixture::TearDown();
    }

    QString vehicle(const char *registration)
    {
        return platform::json::stringAt(seed(QStringLiteral("vehicles"),
                                             Json{{"company_id", kCompany},
                                                  {"registration", registration},
                                                  {"odometer_unit", "mi"}})
                                            .front(),
                                        "id");
    }

    // Seeds one item and returns its id. The due date is an ISO text and the reminder is 14 days
    // for all of them, so the due date alone decides how near an item is.
    QString schedule(const QString &vehicleId, const char *type, const char *title, const char *due,
                     bool archived = false)
    {
        Json row{{"company_id", kCompany}, {"vehicle_id", vehicleId}, {"schedule_type", type},
                 {"title", title},         {"next_due_date", due},    {"reminder_days", 14},
                 {"created_by", office}};
        // A live item has no archived_at key at all; setting it is the one difference between an
        // archived row and a live one.
        if (archived)
            row["archived_at"] = "2026-12-01T08:00:00Z";
        return platform::json::stringAt(
            seed(QStringLiteral("vehicle_maintenance_items"), row).front(), "id");
    }

    // Shows the screen and waits for its first load, successful or not. The ASSERT leaves only
    // this helper, so after a timeout the test is marked failed but its body still runs on.
    void open()
    {
        OfficeMaintenanceDashboardScreen::Options options;
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeMaintenanceDashboardScreen>(options, nullptr);
        // Sized before it is shown, so the first layout already has the desktop width.
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    // Counts over the whole log, the first load included, so callers compare it with a count taken
    // earlier instead of with a fixed number.
    int itemListRequests()
    {
        int count = 0;
        for (const auto &request : backend().requestLog())
            count += request.path.endsWith(QLatin1String("list_vehicle_maintenance_items"));
        return count;
    }

    QStringList listedTitles() const
    {
        QStringList titles;
        for (const VehicleMaintenanceItem &item : screen->visibleItems())
            titles.append(item.title);
        // Sorted so that the expected lists state which items are shown and do not depend on the
        // order of the table.
        titles.sort();
        return titles;
    }

    // The tiles share one object name and are told apart by their label property. The result is
    // null when no tile carries the label.
    QPushButton *tile(const char *label) const
    {
        for (QPushButton *button :
             screen->findChildren<QPushButton *>(QStringLiteral("maintenanceSummaryTile"))) {
            if (button->property("label").toString() == QLatin1String(label))
                return button;
        }
        return nullptr;
    }

    template <typename T> T *find(const char *name) const
    {
        return screen->findChild<T *>(QString::fromLatin1(name));
    }

    static void click(QWidget *widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton);
        // Runs what the click has queued, so immediate effects can be checked on the next line.
        // Anything that waits for the backend still needs pumpUntil().
        QApplication::processEvents();
    }

    static void choose(QComboBox *combo, const QString &text)
    {
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        // findText() gives -1 for a missing entry, and the message then names the text that was
        // looked for.
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // QComboBox emits activated only when a user picks an entry, not from setCurrentIndex(),
        // so it is emitted by hand to reach slots that listen for a user's choice.
        Q_EMIT combo->activated(index);
        QApplication::processEvents();
    }

    // Dialogs appear some time after the click, so this pumps events until one with that name
    // exists under the screen and is visible. If nothing turned up before the timeout the result
    // is null, which the caller has to check.
    template <typename T> T *dialogOf(const char *name) const
    {
        T *found = nullptr;
        pumpUntil([&] {
            found = screen->findChild<T *>(QString::fromLatin1(name));
            return found != nullptr && found->isVisible();
        });
        return found;
    }

    QString snackText() const
    {
        // The bar is looked up from the window, because it need not be a descendant of the screen.
        // With no bar or no label the text is empty.
        const QWidget *bar = screen->window()->findChild<QWidget *>(QStringLiteral("snackBar"));
        const QLabel *label = bar != nullptr ? bar->findChild<QLabel *>() : nullptr;
        return label != nullptr ? label->text() : QString();
    }

    // Declared before the screen, which holds a pointer to it: members are destroyed in reverse
    // order, so the dialogs outlive the screen.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeMaintenanceDashboardScreen> screen;
    QString van;
    QString truck;
};

TEST_F(MaintenanceDashboardTest, TilesResetTheCategoryTheStatusListKeepsItAndOnlyArchivedReloads)
{
    // Long past due as well as archived, so it would raise the overdue count if archived items
    // were counted. The checks at the end rely on that.
    schedule(van, "mot", "Old MOT", "2025-01-01", true);
    open();
    EXPECT_EQ(listedTitles(), QStringList({"Annual MOT", "Minor Service", "Six-weekly PMI"}));
    const QLabel *overdueCount = tile("Overdue")->findChild<QLabel *>("maintenanceSummaryCount");
    EXPECT_EQ(overdueCount->text(), QStringLiteral("1"));

    // Taken after the first load, so that any later growth comes from the filters.
    const int loads = itemListRequests();
    click(find<QPushButton>("maintenance_filter_mot"));
    EXPECT_EQ(screen->filters().category, MaintenanceHubCategoryFilter::mot);
    click(tile("Overdue"));
    // The titles alone could not show the reset, since the only overdue item is itself an MOT and
    // would be listed under either category.
    EXPECT_EQ(screen->filters().category, MaintenanceHubCategoryFilter::all);
    EXPECT_EQ(listedTitles(), QStringList({"Annual MOT"}));

    click(find<QPushButton>("maintenance_filter_mot"));
    // The same status as the tile, but chosen from the list, which leaves the category alone.
    choose(find<QComboBox>("maintenanceStatusFilter"), QStringLiteral("Overdue"));
    EXPECT_EQ(screen->filters().category, MaintenanceHubCategoryFilter::mot);
    click(tile("Scheduled"));
    // Scheduled is not a status of its own here: the tile removes the status filter and leaves it
    // without a value.
    EXPECT_FALSE(screen->filters().status.has_value());
    EXPECT_EQ(itemListRequests(), loads) << "filters work on the loaded list";

    click(find<QPushButton>("maintenanceIncludeArchived"));
    ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    // Archived items are not part of the loaded list, so this filter has to ask the backend again,
    // exactly once.
    EXPECT_EQ(itemListRequests(), loads + 1);
    // Four items are loaded by now and no status is set, yet the PMI and the minor service stay
    // out. The MOT category chosen earlier is still narrowing the list.
    EXPECT_EQ(listedTitles(), QStringList({"Annual MOT", "Old MOT"}));
    EXPECT_EQ(tile("Overdue")->findChild<QLabel *>("maintenanceSummaryCount")->text(),
              QStringLiteral("1"))
        << "archived items count nowhere";
}

TEST_F(MaintenanceDashboardTest, ADisabledModeShowsItsNoticeAndStillSchedules)
{
    // Removes the row seeded in SetUp(). It has to happen before open(), which loads the settings.
    backend().clearTable(QStringLiteral("maintenance_settings"));
    open();
    EXPECT_NE(find<QWidget>("maintenanceDisabledState"), nullptr);
    EXPECT_EQ(find<QWidget>("maintenanceSummaryStrip"), nullptr);
    EXPECT_EQ(find<QWidget>("maintenanceFilterBar"), nullptr);
    click(find<QPushButton>("schedule_maintenance_action"));
    auto *picker = dialogOf<ScheduleMaintenanceTypePicker>("scheduleMaintenanceTypePicker");
    ASSERT_NE(picker, nullptr);
    picker->reject();
    // Waits until the picker is really gone, so that a form opened by its closing would have had
    // time to appear before the next check.
    ASSERT_TRUE(pumpUntil([&] {
        return find<ScheduleMaintenanceTypePicker>("scheduleMaintenanceTypePicker") == nullptr;
    }));
    EXPECT_EQ(find<MaintenanceScheduleFormDialog>("maintenanceScheduleFormDialog"), nullptr);
}

TEST_F(MaintenanceDashboardTest, ThePmiChoiceOpensItsPresetAndCustomShowsItsErrors)
{
    open();
    click(find<QPushButton>("schedule_maintenance_action"));
    auto *picker = dialogOf<ScheduleMaintenanceTypePicker>("scheduleMaintenanceTypePicker");
    ASSERT_NE(picker, nullptr);
    click(picker->rowFor(ScheduleMaintenanceTypeChoice::pmi));
    auto *form = dialogOf<MaintenanceScheduleFormDialog>("maintenanceScheduleFormDialog");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->data().title, QStringLiteral("PMI"));
    EXPECT_EQ(form->data().intervalValue, 28);
    EXPECT_EQ(form->data().reminderDays, 7);
    EXPECT_EQ(form->selectedPmiPreset(), MaintenanceScheduleFormPreset::pmi28Days);
    // Collects all the checked chips, which proves that 28 days is the only one checked and not
    // just one among several.
    QStringList checked;
    for (QPushButton *chip : form->findChildren<QPushButton *>(QStringLiteral("pmiPresetChip"))) {
        if (chip->isChecked())
            checked.append(chip->text());
    }
    EXPECT_EQ(checked, QStringList({"28 days"}));
    form->reject();
    // The second form carries the same object name, so dialogOf() could return this one if it were
    // still alive.
    ASSERT_TRUE(pumpUntil([&] {
        return find<MaintenanceScheduleFormDialog>("maintenanceScheduleFormDialog") == nullptr;
    }));

    click(find<QPushButton>("schedule_maintenance_action"));
    picker = dialogOf<ScheduleMaintenanceTypePicker>("scheduleMaintenanceTypePicker");
    click(picker->rowFor(ScheduleMaintenanceTypeChoice::custom));
    form = dialogOf<MaintenanceScheduleFormDialog>("maintenanceScheduleFormDialog");
    ASSERT_NE(form, nullptr);
    // A new custom form opens with what it still needs already under its fields.
    for (const char *name : {"scheduleVehicleError", "scheduleTitleError", "scheduleIntervalError"})
        EXPECT_TRUE(form->findChild<QLabel *>(name)->isVisible()) << name;
    EXPECT_EQ(form->findChild<QLabel *>("scheduleTitleError")->text(),
              QStringLiteral("Enter a custom title."));
    // The form placed and laid out in its window first.
    testsupport::drainEvents();
    auto *save = form->findChild<QPushButton *>("scheduleSaveButton");
    // Save's place on the screen before the failed attempt, kept for comparison once messages have
    // come and gone.
    const QPoint saveAt = save->mapToGlobal(QPoint());
    // From here the log holds only what the attempt to save causes, which the loop at the end
    // searches for an upsert.
    backend().clearRequestLog();
    click(form->findChild<QPushButton *>("scheduleSaveButton"));
    EXPECT_EQ(form->findChild<QLabel *>("scheduleVehicleError")->text(),
              QStringLiteral("Select a vehicle."));
    EXPECT_EQ(form->findChild<QLabel *>("scheduleTitleError")->text(),
              QStringLiteral("Enter a custom title."));
    EXPECT_EQ(form->findChild<QLabel *>("scheduleIntervalError")->text(),
              QStringLiteral("Enter a positive interval."));
    EXPECT_TRUE(form->findChild<QLabel *>("scheduleVehicleError")->isVisible());
    // Three fields are wrong but the message names one, the vehicle.
    EXPECT_EQ(snackText(), QStringLiteral("Select a vehicle."));
    // Neither the sentences nor the message inside the form move Save from under the finger.
    testsupport::drainEvents();
    // One pixel of slack allows for rounding in the layout.
    EXPECT_NEAR(save->mapToGlobal(QPoint()).y(), saveAt.y(), 1);
    EXPECT_NEAR(save->mapToGlobal(QPoint()).x(), saveAt.x(), 1);
    // Each sentence goes as its field is put right.
    QTest::keyClicks(form->findChild<QLineEdit *>("scheduleTitleField"),
                     QStringLiteral("Tail lift"));
    EXPECT_FALSE(form->findChild<QLabel *>("scheduleTitleError")->isVisible());
    testsupport::drainEvents();
    EXPECT_NEAR(save->mapToGlobal(QPoint()).y(), saveAt.y(), 1);
    // Correcting the title clears its own sentence only; the vehicle is still missing and still
    // says so.
    EXPECT_TRUE(form->findChild<QLabel *>("scheduleVehicleError")->isVisible());
    EXPECT_TRUE(form->isVisible());
    for (const auto &request : backend().requestLog())
        EXPECT_FALSE(request.path.contains(QLatin1String("upsert"))) << "nothing sent";
    form->reject();
}

TEST_F(MaintenanceDashboardTest, ARefusedSaveKeepsTheFormAndAnEmptiedIntervalIsAnError)
{
    open();
    click(find<QPushButton>("schedule_maintenance_action"));
    auto *picker = dialogOf<ScheduleMaintenanceTypePicker>("scheduleMaintenanceTypePicker");
    click(picker->rowFor(ScheduleMaintenanceTypeChoice::mot));
    auto *form = dialogOf<MaintenanceScheduleFormDialog>("maintenanceScheduleFormDialog");
    ASSERT_NE(form, nullptr);
    // The vehicles arrive asynchronously, and before that the list has no entry for choose() to
    // find.
    ASSERT_TRUE(pumpUntil([&] { return form->vehiclesAnswered(); }));
    choose(form->findChild<QComboBox *>("scheduleVehicleField"), QStringLiteral("SF23 VAN"));

    auto *interval = form->findChild<QLineEdit *>("scheduleIntervalField");
    // Emptied with key presses as a user would do it, because QLineEdit emits textEdited for those
    // but not for a text set from code.
    interval->selectAll();
    QTest::keyClick(interval, Qt::Key_Backspace);
    QApplication::processEvents();
    // An emptied field gives no value at all instead of keeping the preset's number, which would
    // be saved without being visible.
    EXPECT_FALSE(form->data().intervalValue.has_value()) << "the form saves what it shows";
    EXPECT_EQ(form->findChild<QLabel *>("scheduleIntervalError")->text(),
              QStringLiteral("Enter a positive interval."));
    // Makes the form valid again, so that the save below gets past the form's own checks and
    // reaches the backend.
    QTest::keyClicks(interval, QStringLiteral("12"));

    // Takes the place of the handler of the same name, so the save is sent and then refused.
    backend().registerRpc(QStringLiteral("upsert_vehicle_maintenance_item"),
                          [](const localbackend::RpcCall &) -> Json {
                              throw platform::RestError(QStringLiteral("Schedule refused."),
                                                        QStringLiteral("P0001"));
                          });
    auto *save = form->findChild<QPushButton *>("scheduleSaveButton");
    click(save);
    ASSERT_TRUE(pumpUntil([&] { return !form->isSaving(); }));
    EXPECT_TRUE(form->isVisible());
    // Text and enabled state are back to normal after the refusal and the chosen vehicle is kept,
    // so the user can try again without filling in the form anew.
    EXPECT_EQ(save->text(), QStringLiteral("Save schedule"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_FALSE(snackText().isEmpty());
    EXPECT_EQ(form->data().vehicleId, van);
    form->reject();
}

TEST_F(MaintenanceDashboardTest, TheSheetsActionsCarryTheirIconsAndTheHistoryLoadsUnderASpinner)
{
    open();
    VehicleMaintenanceItem service;
    for (const VehicleMaintenanceItem &item : screen->visibleItems()) {
        if (item.title == QLatin1String("Minor Service"))
            service = item;
    }
    MaintenanceDialogServices services{std::make_shared<MaintenanceService>(),
                                       std::make_shared<VehicleService>()};
    auto sheet = std::make_unique<MaintenanceItemDetailSheet>(dialogs, service, services,
                                                              QStringLiteral("SF71 HGV"));
    sheet->show();
    auto *edit = sheet->findChild<QPushButton *>("maintenanceSheetEdit");
    auto *complete = sheet->findChild<QPushButton *>("maintenanceSheetComplete");
    ASSERT_TRUE(edit && complete);
    EXPECT_FALSE(edit->icon().isNull());
    EXPECT_FALSE(complete->icon().isNull());
    EXPECT_EQ(complete->property("variant").toString(), QStringLiteral("tonal"));

    click(sheet->findChild<QPushButton *>("maintenanceSheetHistory"));
    // Checked straight after the click, before pumpUntil() gives the load time to finish.
    EXPECT_NE(sheet->findChild<QWidget *>("maintenanceHistorySpinner"), nullptr)
        << "a spinner while the history loads";
    for (QLabel *line : sheet->findChildren<QLabel *>("maintenanceHistoryLine"))
        EXPECT_NE(line->text(), QStringLiteral("Loading…"));
    // The item has no seeded completion, so a finished load must replace the spinner with at least
    // one line even when there is no history to list.
    ASSERT_TRUE(pumpUntil([&] {
        return sheet->findChild<QWidget *>("maintenanceHistorySpinner") == nullptr
            && !sheet->findChildren<QLabel *>("maintenanceHistoryLine").isEmpty();
    }));
}

TEST_F(MaintenanceDashboardTest, TheSheetArchivesAndCompletesAndTheDashboardReloads)
{
    open();
    ASSERT_NE(find<QTableView>("maintenanceTable"), nullptr);
    VehicleMaintenanceItem service;
    for (const VehicleMaintenanceItem &item : screen->visibleItems()) {
        if (item.title == QLatin1String("Minor Service"))
            service = item;
    }
    MaintenanceDialogServices services{std::make_shared<MaintenanceService>(),
                                       std::make_shared<VehicleService>()};
    auto sheet = std::make_unique<MaintenanceItemDetailSheet>(dialogs, service, services,
                                                              QStringLiteral("SF71 HGV"));
    sheet->show();
    auto *archive = sheet->findChild<QPushButton *>("maintenanceSheetArchive");
    click(archive);
    // Waits for the sheet's own item to change, not just for the request to end, since the button
    // texts and states checked next depend on it.
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isBusy() && sheet->item().archivedAt; }));
    EXPECT_TRUE(sheet->changed());
    EXPECT_EQ(sheet->findChild<QPushButton *>("maintenanceSheetArchive")->text(),
              QStringLiteral("Restore"));
    // An archived item cannot be completed; restoring it enables the button again.
    EXPECT_FALSE(sheet->findChild<QPushButton *>("maintenanceSheetComplete")->isEnabled());
    click(sheet->findChild<QPushButton *>("maintenanceSheetArchive"));
    ASSERT_TRUE(pumpUntil([&] { return !sheet->isBusy() && !sheet->item().archivedAt; }));
    EXPECT_TRUE(sheet->findChild<QPushButton *>("maintenanceSheetComplete")->isEnabled());

    click(sheet->findChild<QPushButton *>("maintenanceSheetComplete"));
    MaintenanceCompletionFormDialog *completion = nullptr;
    // dialogOf() searches under the screen, but this form belongs to the sheet, so the wait is
    // written out here.
    ASSERT_TRUE(pumpUntil([&] {
        completion
            = sheet->findChild<MaintenanceCompletionFormDialog *>("maintenanceCompletionDialog");
        return completion != nullptr && completion->isVisible();
    }));
    auto *odometer = completion->findChild<QLineEdit *>("completionOdometerField");
    // The odometer takes whole numbers, so a decimal is refused by the form itself.
    QTest::keyClicks(odometer, QStringLiteral("12.5"));
    click(completion->findChild<QPushButton *>("completionSubmitButton"));
    EXPECT_EQ(completion->findChild<QLabel *>("completionOdometerError")->text(),
              QStringLiteral("Enter a valid odometer."));

    backend().registerRpc(QStringLiteral("complete_vehicle_maintenance_schedule"),
                          [](const localbackend::RpcCall &) -> Json {
                              throw platform::RestError(QStringLiteral("Completion refused."),
                                                        QStringLiteral("P0001"));
                          });
    // keyClicks() types after what is already there, so without clearing the field would read
    // 12.5120000.
    odometer->clear();
    QTest::keyClicks(odometer, QStringLiteral("120000"));
    click(completion->findChild<QPushButton *>("completionSubmitButton"));
    ASSERT_TRUE(pumpUntil([&] { return !completion->isSaving(); }));
    EXPECT_TRUE(completion->isVisible()) << "a refused completion keeps its form";
    // The expected text goes through the same conversion as the form's, so the test does not
    // depend on its wording.
    EXPECT_EQ(completion->findChild<QLabel *>("completionFailure")->text(),
              UserFacingError::from(platform::RestError(QStringLiteral("Completion refused."),
                                                        QStringLiteral("P0001"))));
    EXPECT_EQ(odometer->text(), QStringLiteral("120000"));

    // Registers the ordinary maintenance functions again, which replaces the refusing handler. The
    // same form, still holding 120000, can then be submitted with success.
    localbackend::functions::registerMaintenanceFunctions(backend());
    click(completion->findChild<QPushButton *>("completionSubmitButton"));
    // The mileage on the sheet's item shows that the completion was stored and that the sheet took
    // up the updated item.
    ASSERT_TRUE(pumpUntil([&] { return sheet->item().mileageAtLastCompletion == 120000; }));
    EXPECT_FALSE(
        sheet->findChild<MaintenanceCompletionFormDialog *>("maintenanceCompletionDialog"));
    EXPECT_EQ(sheet->findChild<QPushButton *>("maintenanceSheetHistory")->text(),
              QStringLiteral("View history"));
    click(sheet->findChild<QPushButton *>("maintenanceSheetHistory"));
    ASSERT_TRUE(pumpUntil([&] {
        for (QLabel *line : sheet->findChildren<QLabel *>("maintenanceHistoryLine")) {
            if (line->text().contains(QStringLiteral("120000 miles · passed")))
                return true;
        }
        return false;
    }));
}

TEST_F(MaintenanceDashboardTest, TheTableShowsEachStatusAsItsPillInColumnsWeighted3322222)
{
    open();
    auto *table = find<QTableView>("maintenanceTable");
    ASSERT_NE(table, nullptr);
    // The widths follow the table's own size, which it has once it is laid out and shown.
    ASSERT_TRUE(pumpUntil([&] { return table->isVisible() && table->columnWidth(0) > 0; }));
    const QList<VehicleMaintenanceItem> items = screen->visibleItems();
    ASSERT_FALSE(items.isEmpty());
    for (int row = 0; row < int(items.size()); ++row) {
        SCOPED_TRACE(items.at(row).title.toStdString());
        // Column 3 holds the status. The badge is a widget set on the cell and not text in the
        // model, so it is reached through indexWidget(), and rows are expected in the order of
        // visibleItems().
        QWidget *cell = table->indexWidget(table->model()->index(row, 3));
        ASSERT_NE(cell, nullptr);
        auto *badge = cell->findChild<MaintenanceStatusBadge *>();
        ASSERT_NE(badge, nullptr);
        EXPECT_EQ(badge->label(), MaintenanceStatusBadge::labelOf(items.at(row).status));
    }
    const int widths[] = {3, 3, 2, 2, 2, 2, 2};
    // The weights add up to 16. A viewport 1600 wide gives a unit of 100, so the columns come to
    // 300, 300 and five times 200, with two pixels of slack for rounding.
    const double unit = table->viewport()->width() / 16.0;
    for (int column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        EXPECT_NEAR(table->columnWidth(column), widths[column] * unit, 2.0);
    }
}

TEST_F(MaintenanceDashboardTest, TheHeaderRefreshesOpensSettingsAndSchedulesEachWithItsIcon)
{
    open();
    auto *refresh = find<QPushButton>("maintenanceRefreshButton");
    auto *settings = find<QPushButton>("maintenanceSettingsButton");
    auto *schedule = find<QPushButton>("schedule_maintenance_action");
    ASSERT_NE(refresh, nullptr);
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Refresh"));
    EXPECT_EQ(settings->text(), QStringLiteral("Settings"));
    EXPECT_FALSE(settings->icon().isNull()) << "a settings icon";
    EXPECT_EQ(schedule->text(), QStringLiteral("Schedule maintenance"));
    EXPECT_FALSE(schedule->icon().isNull()) << "an add icon";
    // Every action stands in the header's row, refresh first.
    EXPECT_LT(refresh->mapTo(screen.get(), QPoint(0, 0)).x(),
              settings->mapTo(screen.get(), QPoint(0, 0)).x());
    EXPECT_LT(settings->mapTo(screen.get(), QPoint(0, 0)).x(),
              schedule->mapTo(screen.get(), QPoint(0, 0)).x());
    QStringList pushed;
    // The handler is shared by the whole program. This one records the location in place of
    // navigating and holds a reference to a local list, so the previous one must be put back
    // before the test ends.
    const OfficeNavigation::GoHandler previous = OfficeNavigation::setPushHandler(
        [&pushed](const QString &location) { pushed.append(location); });
    click(settings);
    OfficeNavigation::setPushHandler(previous);
    EXPECT_EQ(pushed, QStringList({QStringLiteral("/office/maintenance/settings")}));
}

TEST_F(MaintenanceDashboardTest, AFailedLoadShowsItsSentence)
{
    // Only the summary fails, and that is enough to replace the tiles with the failure card. It is
    // registered before open() so that the first load meets it.
    backend().registerRpc(QStringLiteral("get_maintenance_dashboard_summary"),
                          [](const localbackend::RpcCall &) -> Json {
                              throw platform::RestError(QStringLiteral("Summary unavailable."),
                                                        QStringLiteral("P0001"));
                          });
    open();
    // A null name becomes a null QString, which findChild() takes as any name, so this finds the
    // first card whatever it is called.
    const auto *card = find<AsyncStateCard>(nullptr);
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isLoading());
    EXPECT_EQ(card->message(),
              UserFacingError::from(platform::RestError(QStringLiteral("Summary unavailable."),
                                                        QStringLiteral("P0001"))));
    EXPECT_EQ(find<QWidget>("maintenanceSummaryStrip"), nullptr);
}

TEST_F(MaintenanceDashboardTest, InAnEightHundredWindowTheLinksAndFiltersKeepTheirTextsWhole)
{
    // Beside the 248-wide sidebar an 800 window leaves the page 552; the filters then stood
    // four to a line and the chip showed "lude archiv".
    for (const int width : {552, 800, 1280}) {
        SCOPED_TRACE(width);
        // Each width gets a fresh screen, which open() lays out at 1400 first, so the filters and
        // links have to reflow after the resize.
        open();
        screen->resize(width, 900);
        testsupport::drainEvents();
        auto *chip = find<QPushButton>("maintenanceIncludeArchived");
        ASSERT_NE(chip, nullptr);
        EXPECT_GE(chip->width(), chip->sizeHint().width());
        // Measured from the text itself plus room around it, so a size hint that is too small
        // cannot let a cut text pass.
        EXPECT_GE(chip->width(), chip->fontMetrics().horizontalAdvance(chip->text()) + 28);
        // A chip of full width could still be cut off if it stuck out of its parent.
        EXPECT_TRUE(chip->parentWidget()->rect().contains(chip->geometry()));
        // The admin links' titles read whole too (two tiles to a row there gave "PMI ad…").
        const auto titles = screen->findChildren<ElidedLabel *>(QStringLiteral("hubTitleLabel"));
        EXPECT_EQ(titles.size(), 4);
        for (const ElidedLabel *title : titles)
            EXPECT_FALSE(title->isElided()) << title->fullText().toStdString();
        EXPECT_EQ(testsupport::cutOnTheRight(screen.get()), "");
        // Destroyed here because open() builds the next screen before it releases the one it
        // replaces, and two would otherwise exist at once.
        screen.reset();
    }
}

} // namespace office_maintenance_dashboard_test
