/*
 * Exercises the defect report form through the router and the backend fixture: choosing a vehicle
 * and category, showing and clearing field errors, limiting and replacing photos, and sending. A
 * successful send stores a defect row with its attachments, goes to the driver route and leaves
 * nothing in the pending store. A refused send keeps a failed entry there, and the retry reuses
 * its operation id. A company that cannot be read stops the flow before report_defect is called.
 * The lookup helpers search the current view, so open() has to run before them.
 */
#include "screens/driver/walkaround/driver_report_defect_screen.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/target_platform.h"
#include "app/ui/app_router.h"
#include "checks/pending_operations_store.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/picker_sheet.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/phone_width.h"
#include "support/scripted_file_dialogs.h"
#include "support/window_clicks.h"
#include "widgets/driver_home_views.h"

namespace driver_report_defect_screen_test {

namespace {

using checkstest::kVan;
using platform::ui::ActionDialog;
using testsupport::pumpUntil;

// A vehicle id outside the listed vehicles. The choice offers it only when the route also carries
// a registration; with an empty registration nothing is selected.
const QString kUnlisted = QStringLiteral("5a000000-0000-4000-8000-0000000000ee");

class DriverReportDefectTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        // Installed before a screen exists, so that the photo button receives scripted paths and
        // not a native dialog.
        platform::PlatformServices::setFileSelector(files);
    }
    void TearDown() override
    {
        // The view goes before the router it was built on, and both go before the base class tears
        // down the backend side. The platform override is cleared after each test, so the phone
        // layout cannot carry over into the next one.
        view.reset();
        router.reset();
        setBuildTargetPlatformForTests(std::nullopt);
        ChecksBackendFixture::TearDown();
    }

    // Each call builds a new router and view, so a test can visit several locations in turn. It
    // waits for the form to finish loading because the tests look up fields as soon as it returns.
    void open(const QString &location)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 1000);
        router->go(location);
        view->show();
        ASSERT_TRUE(pumpUntil([&] { return screen() && !screen()->isLoading(); }));
    }

    DriverReportDefectScreen *screen() const
    {
        return view->findChild<DriverReportDefectScreen *>();
    }
    // Looks below the screen by object name and type, and gives null when there is no such child,
    // which a test uses to show that the vehicle choice is absent. The screen itself must exist.
    template <typename T> T *field(const char *name) const
    {
        return screen()->findChild<T *>(QString::fromLatin1(name));
    }
    QStringList vehicleEntries() const
    {
        QStringList entries;
        auto *combo = field<QComboBox>("vehicleCombo");
        // The null check sits in the loop condition, so a missing combo box gives an empty list.
        for (int i = 0; combo && i < combo->count(); ++i)
            entries.append(combo->itemText(i));
        return entries;
    }
    QString snack() const
    {
        // Searched from the window and not from the screen, so the text can still be read after a
        // send has left the form. An empty result stands for no snack bar.
        auto *bar = view->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
        return bar ? bar->findChild<QLabel *>()->text() : QString();
    }

    QStringList imageFiles(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            // The widths run 200, 201 and so on, so the files of one call differ from each other.
            // A later call reuses the names: imageFiles(2) writes over defect0.png and defect1.png
            // from imageFiles(5).
            QImage image(200 + i, 100, QImage::Format_RGB32);
            image.fill(Qt::darkYellow);
            paths.append(QDir(folder.path()).filePath(QStringLiteral("defect%1.png").arg(i)));
            EXPECT_TRUE(image.save(paths.last(), "PNG"));
        }
        return paths;
    }

    // Presses the photo button and answers the source question with the library.
    void pickFromLibrary(const QStringList &paths)
    {
        // The answer is queued before the click, since the click is what leads to the file
        // request.
        files->answerOpen(paths);
        QTest::mouseClick(field<QPushButton>("photoButton"), Qt::LeftButton);
        ActionDialog *question = nullptr;
        // The question appears only after the click, so it is looked up again on each poll and
        // must be visible before its buttons are pressed.
        ASSERT_TRUE(pumpUntil([&] {
            question = screen()->findChild<ActionDialog *>();
            return question && question->isVisible();
        }));
        // If no button has this text, nothing is clicked and the caller's wait for the photo count
        // fails instead.
        for (QPushButton *button : question->actionButtons()) {
            if (button->text() == QLatin1String("Photo library"))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    }

    QTemporaryDir folder;
    // Shared with the platform services, so a test can go on scripting answers after the selector
    // is installed.
    std::shared_ptr<testsupport::ScriptedFileSelector> files
        = std::make_shared<testsupport::ScriptedFileSelector>();
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(DriverReportDefectTest, TheVehicleChoiceListsUsableVehiclesAndTheAssignedOne)
{
    open(AppRoutes::driverReportDefectFor(QStringLiteral("ZZ99 ASG"), kUnlisted));
    // The route's id is not among the listed vehicles, so its registration is added as a third
    // entry with the assigned suffix, and that entry is selected.
    EXPECT_EQ(vehicleEntries(),
              QStringList({"AB12 CDE", "RS12 TRC (restricted)", "ZZ99 ASG (assigned)"}));
    EXPECT_EQ(field<QComboBox>("vehicleCombo")->currentText(),
              QStringLiteral("ZZ99 ASG (assigned)"));

    open(AppRoutes::driverReportDefectFor(QString(), kUnlisted));
    // With no registration to show for the unlisted id, the choice starts empty. The description
    // is then filled in so that the vehicle is what holds the submit back.
    EXPECT_EQ(field<QComboBox>("vehicleCombo")->currentIndex(), -1);
    QTest::keyClicks(field<QPlainTextEdit>("descriptionEdit"), "Wing mirror loose");
    QTest::mouseClick(field<DriverPremiumCtaButton>("submitDefectButton"), Qt::LeftButton);
    testsupport::drainEvents();
    // isVisibleTo asks whether the label would show if the screen were shown, so the result does
    // not depend on the window being exposed, which open() does not wait for.
    EXPECT_TRUE(field<QLabel>("vehicleErrorLabel")->isVisibleTo(screen()));
    EXPECT_EQ(field<QLabel>("vehicleErrorLabel")->text(), QStringLiteral("Select a vehicle"));

    // With the third argument true the vehicle is a plain text field, and the combo box is absent,
    // not merely disabled.
    open(AppRoutes::driverReportDefectFor(QStringLiteral("AB12 CDE"), kVan, true));
    EXPECT_EQ(field<QLineEdit>("vehicleField")->text(), QStringLiteral("AB12 CDE"));
    EXPECT_EQ(field<QComboBox>("vehicleCombo"), nullptr);
}

TEST_F(DriverReportDefectTest, OnThePhoneTheVehicleAndCategoryAreChosenFromTouchSheets)
{
    // Set before open(), so that the form is built with the phone already in force.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    open(AppRoutes::driverReportDefectFor(QString(), kUnlisted));
    view->resize(testsupport::kPhoneWidth, 844);
    // The page lays itself out anew for the phone's width before the driver taps.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    struct Case
    {
        const char *field;
        const char *title;
        const char *choice;
    };
    // Each case gives the combo box's object name, the sheet's title and the row to pick. Wheels &
    // Tyres differs from Exterior, which an untouched form sends, so the stored category shows
    // that the pick took effect.
    for (const Case &c : {Case{"vehicleCombo", "Vehicle", "AB12 CDE"},
                          Case{"categoryCombo", "Category", "Wheels & Tyres"}}) {
        SCOPED_TRACE(c.field);
        auto *combo = field<QComboBox>(c.field);
        ASSERT_NE(combo, nullptr);
        testsupport::clickInWindow(combo);
        platform::ui::PickerSheet *sheet = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            sheet = view->findChild<platform::ui::PickerSheet *>();
            return sheet != nullptr && sheet->isVisible();
        }));
        EXPECT_FALSE(combo->view()->isVisible()) << "no desktop pop-up list";
        EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetTitle"))->text(),
                  QString::fromLatin1(c.title));
        // The panel spans the whole width, which depends on the resize above and not on the 420
        // set by open().
        EXPECT_EQ(sheet->panel()->geometry().width(), testsupport::kPhoneWidth);
        QPushButton *choice = nullptr;
        for (QPushButton *row :
             sheet->findChildren<QPushButton *>(QStringLiteral("pickerSheetOption"))) {
            if (row->accessibleName() == QLatin1String(c.choice))
                choice = row;
        }
        ASSERT_NE(choice, nullptr);
        testsupport::clickInWindow(choice);
        // The answered sheet goes once the event loop is at rest.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        // Waits for the sheet to be gone as well as for the text, because a leftover sheet would
        // be found by the next case's lookup and taken for its own.
        ASSERT_TRUE(pumpUntil([&] {
            return combo->currentText() == QLatin1String(c.choice)
                && view->findChild<platform::ui::PickerSheet *>() == nullptr;
        }));
    }
    // What the sheets chose is what the report sends.
    QTest::keyClicks(field<QPlainTextEdit>("descriptionEdit"), "Brake light out");
    QTest::mouseClick(field<DriverPremiumCtaButton>("submitDefectButton"), Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return backend().rows(QStringLiteral("defects")).size() == 1; }));
    const Json defect = backend().rows(QStringLiteral("defects")).front();
    EXPECT_EQ(platform::json::stringAt(defect, "category"), QStringLiteral("Wheels & Tyres"));
    EXPECT_EQ(platform::json::stringAt(defect, "vehicle_id"), checkstest::kVan);
}

TEST_F(DriverReportDefectTest, TheFieldSentencesGoAsTheFieldsAreFilledAndTheSubmitStaysPut)
{
    open(AppRoutes::driverReportDefectFor(QString(), kUnlisted));
    auto *submit = field<DriverPremiumCtaButton>("submitDefectButton");
    // The loaded form laid out first.
    testsupport::drainEvents();
    // Taken before any error shows, then compared once the errors have appeared and again once
    // they have gone. It would shift if the labels took up extra room above the button.
    const QPoint before = submit->mapTo(screen(), QPoint());
    QTest::mouseClick(submit, Qt::LeftButton);
    testsupport::drainEvents();
    auto *description = field<QLabel>("descriptionErrorLabel");
    auto *vehicle = field<QLabel>("vehicleErrorLabel");
    EXPECT_TRUE(description->isVisibleTo(screen()));
    EXPECT_TRUE(vehicle->isVisibleTo(screen()));
    // A second tap lands where the first did.
    EXPECT_EQ(submit->mapTo(screen(), QPoint()), before);

    // One character is enough to remove the description's sentence without another submit, while
    // the vehicle's stays: each error clears with its own field.
    QTest::keyClicks(field<QPlainTextEdit>("descriptionEdit"), "W");
    EXPECT_FALSE(description->isVisibleTo(screen()));
    EXPECT_TRUE(vehicle->isVisibleTo(screen()));
    auto *combo = field<QComboBox>("vehicleCombo");
    combo->setFocus();
    // The focused combo box starts with nothing selected, so this key makes the first choice of a
    // vehicle.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_FALSE(vehicle->isVisibleTo(screen()));
    testsupport::drainEvents();
    EXPECT_EQ(submit->mapTo(screen(), QPoint()), before);
    EXPECT_TRUE(backend().rows(QStringLiteral("defects")).isEmpty());
}

TEST_F(DriverReportDefectTest,
       AReportKeepsThreeOfFivePhotosAPickReplacesThemAndTheSendNamesTheCount)
{
    open(AppRoutes::driverReportDefectFor(QStringLiteral("AB12 CDE"), kVan));
    pickFromLibrary(imageFiles(5));
    ASSERT_TRUE(pumpUntil([&] { return screen()->photos().size() == 3; }));
    EXPECT_EQ(field<QPushButton>("photoButton")->text(), QStringLiteral("3 photo(s) attached"));
    // Three photos are already attached. Adding two more under the limit of three would leave the
    // count at three, so a count of two proves that the new pick replaced the old one.
    pickFromLibrary(imageFiles(2));
    ASSERT_TRUE(pumpUntil([&] { return screen()->photos().size() == 2; }));

    // The vehicle and photos are in place, so only the missing description holds this submit back,
    // and nothing may be written.
    QTest::mouseClick(field<DriverPremiumCtaButton>("submitDefectButton"), Qt::LeftButton);
    testsupport::drainEvents();
    EXPECT_EQ(field<QLabel>("descriptionErrorLabel")->text(),
              QStringLiteral("Description is required"));
    EXPECT_TRUE(backend().rows(QStringLiteral("defects")).isEmpty());

    // Spaces around the description are trimmed before it is stored, while notes made only of
    // spaces are stored as null and not as an empty string.
    QTest::keyClicks(field<QPlainTextEdit>("descriptionEdit"), "  Cracked nearside mirror ");
    QTest::keyClicks(field<QPlainTextEdit>("notesEdit"), "   ");
    QTest::mouseClick(field<DriverPremiumCtaButton>("submitDefectButton"), Qt::LeftButton);
    // Reaching the driver route marks a successful send. The form may be gone from here on, so the
    // checks below use only the window, the router and the backend.
    ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::driver; }));
    EXPECT_EQ(snack(), QStringLiteral("Defect reported with 2 photo(s)."));
    const QList<Json> defects = backend().rows(QStringLiteral("defects"));
    ASSERT_EQ(defects.size(), 1);
    EXPECT_EQ(platform::json::stringAt(defects.front(), "description"),
              QStringLiteral("Cracked nearside mirror"));
    EXPECT_EQ(platform::json::stringAt(defects.front(), "category"), QStringLiteral("Exterior"));
    EXPECT_TRUE(defects.front()["driver_notes"].is_null());
    EXPECT_EQ(backend().rows(QStringLiteral("defect_attachments")).size(), 2);
    // A separate store object reads what the form's own handling left behind, so this checks the
    // kept state and not a value in memory on the screen.
    PendingOperationsStore store;
    EXPECT_FALSE(testsupport::awaitTask(store.loadPendingDefect()).has_value());
}

TEST_F(DriverReportDefectTest, ARefusedReportStaysOnTheDeviceAndItsRetrySendsTheSameId)
{
    QStringList sentIds;
    backend().registerRpc(
        QStringLiteral("report_defect"), [&](const localbackend::RpcCall &call) -> Json {
            // The id is recorded before the throw, so a refused attempt still leaves it for
            // comparison. The error's own text is not what the driver sees; the snack bar shows a
            // broader sentence.
            sentIds.append(platform::json::stringAt(call.params, "p_client_operation_id"));
            throw platform::RestError(QStringLiteral("Vehicle not found"), QString());
        });
    open(AppRoutes::driverReportDefectFor(QStringLiteral("AB12 CDE"), kVan));
    QTest::keyClicks(field<QPlainTextEdit>("descriptionEdit"), "Brake light out");
    auto *submit = field<DriverPremiumCtaButton>("submitDefectButton");
    // The time is fixed because the id ends in milliseconds. The second attempt runs 60 * (2 - 1)
    // = 60 seconds later, so a newly made id would end in a number 60000 higher.
    const platform::DateTime first = *platform::DateTime::parseIso8601("2026-12-15T10:00:00Z");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // The retry comes a minute later; the id must still be the first attempt's.
        platform::Clock::setFixedNow(first.addSeconds(60 * (attempt - 1)));
        QTest::mouseClick(submit, Qt::LeftButton);
        // The id is recorded before the error gets back to the form, so the count alone would end
        // the wait too early.
        ASSERT_TRUE(
            pumpUntil([&] { return sentIds.size() == attempt && !screen()->isSubmitting(); }));
        EXPECT_EQ(snack(), QStringLiteral("Invalid driver, depot, or vehicle for this company."));
        PendingOperationsStore store;
        const std::optional<Json> pending = testsupport::awaitTask(store.loadPendingDefect());
        ASSERT_TRUE(pending.has_value());
        // The refused report is kept as failed together with the id that was sent, which is what
        // allows the next attempt to use the same one.
        EXPECT_EQ(platform::json::stringAt(*pending, "status"), QStringLiteral("failed"));
        EXPECT_EQ(platform::json::stringAt(*pending, "clientOperationId"), sentIds.last());
    }
    platform::Clock::reset();
    EXPECT_EQ(sentIds.at(0), sentIds.at(1));
    // The id ends in the first attempt's epoch milliseconds even after the retry, and begins with
    // defect_, amy and the vehicle id joined by underscores.
    EXPECT_TRUE(sentIds.at(0).endsWith(QString::number(first.millisecondsSinceEpoch())));
    EXPECT_TRUE(sentIds.at(0).startsWith(QStringLiteral("defect_") + amy + QLatin1Char('_') + kVan))
        << sentIds.at(0).toStdString();
    EXPECT_EQ(router->currentLocation(),
              AppRoutes::driverReportDefectFor(QStringLiteral("AB12 CDE"), kVan))
        << "the driver stays on the form";
}

TEST_F(DriverReportDefectTest, AWorkplaceThatCannotBeReadStopsTheReportBeforeAnythingIsKept)
{
    open(AppRoutes::driverReportDefectFor(QStringLiteral("AB12 CDE"), kVan));
    QTest::keyClicks(field<QPlainTextEdit>("descriptionEdit"), "Brake light out");
    // Emptied only after the form has loaded, so the failed read happens during the submit and not
    // while the page opens.
    backend().clearTable(QStringLiteral("companies"));
    QTest::mouseClick(field<DriverPremiumCtaButton>("submitDefectButton"), Qt::LeftButton);
    // A vanished form also ends the wait, so an unwanted navigation shows up in the location check
    // at the end and not as a timeout.
    ASSERT_TRUE(pumpUntil([&] { return !screen() || !screen()->isSubmitting(); }));
    EXPECT_TRUE(sentTo(QStringLiteral("report_defect")).isEmpty());
    EXPECT_TRUE(backend().rows(QStringLiteral("defects")).isEmpty());
    EXPECT_FALSE(snack().isEmpty());
    PendingOperationsStore store;
    const std::optional<Json> pending = testsupport::awaitTask(store.loadPendingDefect());
    // Passes with no entry at all or with one in another status; only an entry marked pendingSync
    // is ruled out.
    EXPECT_FALSE(pending.has_value()
                 && platform::json::stringAt(*pending, "status") == "pendingSync");
    EXPECT_EQ(router->currentLocation(),
              AppRoutes::driverReportDefectFor(QStringLiteral("AB12 CDE"), kVan));
}

} // namespace

} // namespace driver_report_defect_screen_test
