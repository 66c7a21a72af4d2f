/*
 * Takes one check from choosing the vehicle to the completion screen by clicks and typed keys,
 * then reads the backend tables to see what was stored. One router and one view serve the whole
 * run, so each step is reached by finishing the one before it. Widgets are found by type or object
 * name in the current tree, and the test waits for routes and background work between steps. The
 * clock, the timers and the file picker are replaced, so the run needs neither real waiting nor a
 * system dialog.
 */
#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/ui/app_router.h"
#include "checks/pending_operations_store.h"
#include "checks/tyre_checklist_helper.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/router_view.h"
#include "screens/driver/walkaround/check_complete_screen.h"
#include "screens/driver/walkaround/checklist_screen.h"
#include "screens/driver/walkaround/driver_vehicle_selection_screen.h"
#include "screens/driver/walkaround/mileage_screen.h"
#include "screens/driver/walkaround/walkaround_tread_screen.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/scripted_file_dialogs.h"
#include "widgets/checklist_views.h"
#include "widgets/defect_details_panel.h"
#include "widgets/defect_photo_tiles.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/tyre_tread_depth_card.h"

namespace whole_walkaround_test {

namespace {

using testsupport::pumpUntil;

// A driver's whole walkaround on the local backend, screen after screen as the app routes them:
// the vehicle, the readings, the tread depths and the checklist with one defect and its photo.
class WholeWalkaroundTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        // The photo is written to this folder later, so a folder that could not be created stops
        // the test here.
        ASSERT_TRUE(folder.isValid());
        // The fixture keeps its own share of the selector, so the test can queue an answer after
        // handing it over.
        platform::PlatformServices::setFileSelector(files);
        // The snapshot is a copy: the tread settings changed in its company rows take effect only
        // once it is restored.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            row["enable_tyre_tread_depth_checks"] = true;
            row["require_tyre_tread_depth_on_walkaround"] = true;
        }
        backend().restore(snapshot);
        // Amy's shift, in a published week, on its own day.
        seed(QStringLiteral("rota_weeks"),
             Json{{"company_id", checkstest::kCompanyA},
                  {"week_start_date", "2026-12-14"},
                  {"published", true}});
        // Half past seven UTC on the second day of the week seeded above. The fixed time applies
        // to the whole process, which is why TearDown resets it.
        platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 7, 30));
    }
    void TearDown() override
    {
        // The view refers to the router, so it is destroyed first. Both are gone before the real
        // clock returns and the base fixture is taken down.
        view.reset();
        router.reset();
        platform::Clock::reset();
        ChecksBackendFixture::TearDown();
    }

    // Searches the whole view and returns null when there is no such widget. During a page change
    // the outgoing page may still be found.
    template <typename T> T *shown() const { return view->findChild<T *>(); }
    template <typename T> T *part(const char *name) const
    {
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    // Compares just the start of the location, because the steps carry their arguments in the
    // query behind the path.
    bool reached(const char *path) const
    {
        return pumpUntil([&] { return router->currentLocation().startsWith(path); });
    }
    // Turns a share from 0 to 1 into a click on the bar, leaving 14 pixels free at either end. On
    // a bar 228 pixels wide, 0.5 gives 14 + 100 = 114 and 1.0 gives 214. The wait at the end asks
    // the mileage screen, so this works only while that screen is in the view.
    void touch(FluidLevelBarSelector *selector, double share)
    {
        QWidget *bar = selector->bar();
        const double x = 14 + share * (bar->width() - 28);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(int(x), bar->height() / 2));
        ASSERT_TRUE(pumpUntil([&] { return shown<MileageScreen>()->workInFlight() == 0; }));
    }

    // A missing label gives an empty string, so the comparison fails with a readable message
    // instead of a null pointer being used.
    QString valueOf(const char *name) const
    {
        auto *label = part<QLabel>(name);
        return label ? label->text() : QString();
    }

    QTemporaryDir folder;
    std::shared_ptr<testsupport::ScriptedFileSelector> files
        = std::make_shared<testsupport::ScriptedFileSelector>();
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(WholeWalkaroundTest, AVehicleItsReadingsTreadAndAChecklistWithOneDefectReachTheOffice)
{
    // Created before the router and the view, so that it is in place before the screens start
    // their timers. The submit button's waiting time is later passed through it.
    testsupport::ManualTimers timers;
    router = std::make_unique<platform::Router>(appRouteTable());
    view = std::make_unique<platform::ui::RouterView>(*router);
    view->resize(420, 900);
    router->go(AppRoutes::selectVehicleFor(checkstest::kAmysShift));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));

    // The vehicle.
    ASSERT_TRUE(pumpUntil([&] {
        auto *selection = shown<DriverVehicleSelectionScreen>();
        return selection
            && selection->loadState() == DriverVehicleSelectionScreen::LoadState::loaded;
    }));
    // The card is chosen by its registration property, so the order of the list does not matter.
    for (QPushButton *card : view->findChildren<QPushButton *>(QStringLiteral("vehicleCardButton")))
        if (card->property("registration").toString() == QLatin1String("AB12 CDE"))
            QTest::mouseClick(card, Qt::LeftButton);
    ASSERT_TRUE(reached("/driver/mileage"));
    // Kept from the route so that the submitted check can be compared with this very usage at the
    // end.
    const std::optional<QString> usageId
        = router->current().match->queryValue(QStringLiteral("shiftVehicleUsageId"));
    ASSERT_TRUE(usageId.has_value());

    // The readings.
    ASSERT_TRUE(pumpUntil([&] { return shown<MileageScreen>()->vehicleLoaded(); }));
    QTest::keyClicks(part<QLineEdit>("odometerEdit"), "84210.3");
    ASSERT_TRUE(pumpUntil([&] { return shown<MileageScreen>()->workInFlight() == 0; }));
    touch(part<FuelLevelBarSelector>("fuelLevelSelector"), 0.5);
    touch(part<AdBlueLevelBarSelector>("adBlueLevelSelector"), 1.0);
    QTest::mouseClick(part<QAbstractButton>("continueButton"), Qt::LeftButton);
    ASSERT_TRUE(reached("/driver/walkaround-tread"));

    // The tread depths.
    ASSERT_TRUE(pumpUntil([&] { return shown<WalkaroundTreadScreen>()->vehicleLoaded(); }));
    // The number of rows is used again after submitting, when the stored depths are counted. The
    // row pointers serve just for the typing here, since the step is left soon after.
    const QList<TyreTreadDepthRow *> rows = shown<TyreTreadDepthCard>()->rows();
    ASSERT_FALSE(rows.isEmpty());
    for (TyreTreadDepthRow *row : rows)
        QTest::keyClicks(row->field(), "6");
    ASSERT_TRUE(pumpUntil([&] { return shown<WalkaroundTreadScreen>()->workInFlight() == 0; }));
    // The mileage step may still be in the tree on its way out: its own button is not this one.
    QTest::mouseClick(shown<WalkaroundTreadScreen>()->findChild<QAbstractButton *>(
                          QStringLiteral("continueButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(reached("/driver/checklist"));

    // The checklist: every item answered, one a defect with notes and a photo.
    ChecklistScreen *checklist = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        checklist = shown<ChecklistScreen>();
        return checklist && !checklist->isLoading() && checklist->workInFlight() == 0;
    }));
    EXPECT_EQ(checklist->statusMessage(), QString()) << "nothing was restored on the way in";
    QPushButton *submit = checklist->bottomBar()->submitButton();
    EXPECT_TRUE(submit->text().startsWith(QStringLiteral("Send from "))) << "the gate is closed";
    QString defectId;
    ChecklistItemCard *defectCard = nullptr;
    // Makes the first item that needs no tyre position the defect and answers the others OK.
    // Collapsed sections are opened first so that their cards can be clicked.
    for (ChecklistSectionCard *section : checklist->sectionCards()) {
        if (!section->isExpanded())
            QTest::mouseClick(section->headerButton(), Qt::LeftButton);
        for (ChecklistItemCard *card : section->cards()) {
            // Starts as true so that a card without a matching item is answered OK and never
            // picked as the defect.
            bool positioned = true;
            for (const ChecklistItem &item : checklist->items()) {
                if (item.id == card->itemId())
                    positioned = TyreChecklistHelper::requiresPositionedDefect(item);
            }
            if (!defectCard && !positioned) {
                defectCard = card;
                defectId = card->itemId();
                QTest::mouseClick(card->answerControl()->defectButton(), Qt::LeftButton);
                QTest::keyClicks(card->defectPanel()->descriptionEdit(), "Wiper blade split");
            } else {
                QTest::mouseClick(card->answerControl()->okButton(), Qt::LeftButton);
            }
        }
    }
    ASSERT_NE(defectCard, nullptr);
    // A real PNG is written to disk, so the path given to the picker leads to an image that can be
    // read.
    QImage image(160, 90, QImage::Format_RGB32);
    image.fill(Qt::darkRed);
    const QString photo = QDir(folder.path()).filePath(QStringLiteral("wiper.png"));
    ASSERT_TRUE(image.save(photo, "PNG"));
    // The answer is queued before the tile is clicked, because choosing the photo library asks the
    // selector for a file.
    files->answerOpen({photo});
    testsupport::drainEvents();
    QTest::mouseClick(defectCard->defectPanel()->findChild<AddPhotoTile *>(), Qt::LeftButton);
    platform::ui::ActionDialog *source = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        source = checklist->findChild<platform::ui::ActionDialog *>();
        return source && source->isVisible();
    }));
    for (QPushButton *button : source->actionButtons()) {
        if (button->text() == QLatin1String("Photo library"))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    // Photos are kept by checklist item id, so this also shows that the picture landed on the
    // defect's item. The next wait lets the remaining work finish before time moves on.
    ASSERT_TRUE(pumpUntil([&] { return checklist->photos().value(defectId).size() == 1; }));
    ASSERT_TRUE(pumpUntil([&] { return checklist->workInFlight() == 0; }));
    // Read now, because the checklist screen is left once the check is submitted.
    const int itemCount = int(checklist->items().size());

    // Fifteen minutes on, the button opens by itself.
    timers.advance(std::chrono::minutes(15));
    ASSERT_EQ(submit->text(), QStringLiteral("Submit check"));
    QTest::mouseClick(submit, Qt::LeftButton);
    ASSERT_TRUE(reached("/driver/check-complete"));
    ASSERT_TRUE(pumpUntil([&] { return shown<CheckCompleteScreen>() != nullptr; }));
    // Exactly one item was made a defect, so the rest count as satisfactory: 20 items would show
    // 19 checks.
    EXPECT_EQ(valueOf("satisfactoryValueLabel"), QStringLiteral("%1 checks").arg(itemCount - 1));
    EXPECT_EQ(valueOf("defectsValueLabel"), QStringLiteral("1 item"));
    EXPECT_EQ(valueOf("summaryWarningLabel"),
              QStringLiteral("1 defect reported. The office will review."));

    // What the office has: the check on the driver's use, its tread, the defect and its photo.
    const QList<Json> checks = backend().rows(QStringLiteral("walkaround_checks"));
    ASSERT_EQ(checks.size(), 1);
    const Json &check = checks.front();
    EXPECT_EQ(platform::json::stringAt(check, "status"), QStringLiteral("defectReported"));
    EXPECT_EQ(platform::json::stringAt(check, "shift_vehicle_usage_id"), *usageId);
    EXPECT_EQ(check.value("tyre_tread_depths", Json()).size(), size_t(rows.size()));
    const QList<Json> defects = backend().rows(QStringLiteral("defects"));
    ASSERT_EQ(defects.size(), 1);
    EXPECT_EQ(platform::json::stringAt(defects.front(), "checklist_item_id"), defectId);
    EXPECT_EQ(platform::json::stringAt(defects.front(), "driver_notes"),
              QStringLiteral("Wiper blade split"));
    EXPECT_EQ(backend().rows(QStringLiteral("defect_attachments")).size(), 1);
    int usages = 0;
    // The rows are counted as well as compared, because with no usage rows the loop would check
    // nothing and still pass. The single usage must list this check's id and no other.
    for (const Json &usage : backend().rows(QStringLiteral("shift_vehicle_usage"))) {
        ++usages;
        EXPECT_EQ(usage.value("walkaround_check_ids", Json()),
                  Json::array({platform::json::stringAt(check, "id").toStdString()}));
    }
    EXPECT_EQ(usages, 1);
    // A separate store reads the draft, which must be gone once the check has been sent.
    PendingOperationsStore store;
    EXPECT_FALSE(testsupport::awaitTask(store.loadWalkaroundDraft()).has_value());
}

} // namespace

} // namespace whole_walkaround_test
