/*
 * Drives the driver's mileage step with key and mouse events inside a routed view, and checks
 * which input it accepts, what it keeps as a draft and what it passes to the next route. The
 * fixture builds a router and view over the app's route table and waits for the vehicle to load;
 * its input helpers then wait for the screen's background work, so assertions read settled state.
 * Store, router and view are shared by the helpers, and the step must be open before one of them
 * looks up a widget. Backend rows and stored drafts are put in place before the step opens.
 */
#include "screens/driver/walkaround/mileage_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/app_session.h"
#include "app/session_state.h"
#include "app/ui/app_router.h"
#include "checks/pending_operations_store.h"
#include "checks/walkaround_draft.h"
#include "platform/routing/router.h"
#include "platform/ui/action_dialog.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/mileage_override_prompt.h"

namespace mileage_screen_test {

namespace {

using checkstest::kRestrictedVan;
using checkstest::kVan;
using testsupport::awaitTask;
using testsupport::pumpUntil;

// The app's own route table without its redirects, over the fixture's signed-in driver.
class MileageScreenTest : public checkstest::ChecksBackendFixture
{
protected:
    // With under, the step is opened over that page, as a walkaround is started from one.
    void open(const QString &vehicleId = kVan, const QString &registration = "AB12 CDE",
              const std::optional<QString> &under = std::nullopt)
    {
        // The old view was built on the old router, so it goes first; assigning the router first
        // would destroy it beneath a live view. Tests that open the step in a loop come through
        // here with both still set.
        view.reset();
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 900);
        // usage-1 is the value later looked for in the stored draft and in the checklist route's
        // query.
        const QString step = AppRoutes::mileageFor(vehicleId, registration, std::nullopt,
                                                   QStringLiteral("usage-1"));
        if (under) {
            router->go(*under);
            router->push(step);
        } else {
            router->go(step);
        }
        view->show();
        // The ASSERT macros return from the enclosing function, so a helper that uses them has to
        // return void.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        ASSERT_NE(screen(), nullptr);
        // Unit hint, AdBlue need and restored values depend on the vehicle and the draft, so no
        // test acts before the vehicle is loaded and the work it started has settled.
        ASSERT_TRUE(pumpUntil([&] { return screen()->vehicleLoaded(); }));
        settle();
    }

    // Looked up afresh on each call, because routing away and back may replace the widget. The
    // result is null while the view holds no mileage step, which tests check after navigating.
    MileageScreen *screen() const { return view->findChild<MileageScreen *>(); }
    // Finds a widget by object name and type below the screen; null if either does not match. The
    // screen itself must exist.
    template <typename T> T *part(const char *name) const
    {
        return screen()->findChild<T *>(QString::fromLatin1(name));
    }
    QLineEdit *odometer() const { return part<QLineEdit>("odometerEdit"); }
    QAbstractButton *continueButton() const { return part<QAbstractButton>("continueButton"); }

    // Waits until every draft write and live check has landed (a finished check may start a
    // write, hence twice).
    void settle()
    {
        ASSERT_TRUE(pumpUntil([&] { return screen()->workInFlight() == 0; }));
        // One turn of the event loop lets a finished check start its write. Without it the second
        // wait could see the same zero as the first and miss that write.
        QTest::qWait(0);
        ASSERT_TRUE(pumpUntil([&] { return screen()->workInFlight() == 0; }));
    }

    // Replaces the reading instead of adding to it. Key clicks are used because QLineEdit emits
    // textEdited only for user input, not for setText.
    void type(const QString &text)
    {
        odometer()->clear();
        QTest::keyClicks(odometer(), text);
        settle();
    }

    // A touch at a share of the bar's track.
    void touch(FluidLevelBarSelector *selector, double share)
    {
        // The track is inset 14 pixels at each end, hence 28 off the width. On a bar 388 wide it
        // spans 360: a share of 0.5 gives x = 194, while -0.05 gives -4, just left of the bar.
        QWidget *bar = selector->bar();
        const double x = 14 + share * (bar->width() - 28);
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(int(x), bar->height() / 2));
        settle();
    }

    // Sets fuel to half and AdBlue to full, the values the override test expects in the next
    // route. It needs a vehicle that shows the AdBlue bar; the electric test touches the fuel bar
    // alone.
    void fillLevels()
    {
        touch(part<FuelLevelBarSelector>("fuelLevelSelector"), 0.5);
        touch(part<AdBlueLevelBarSelector>("adBlueLevelSelector"), 1.0);
    }

    // The reading belongs to kVan, the vehicle opened by default, so it has no bearing on a step
    // opened for another one.
    void seedPrevious(double mileage)
    {
        seed(QStringLiteral("vehicle_mileage_history"),
             Json{{"company_id", checkstest::kCompanyA},
                  {"vehicle_id", kVan},
                  {"mileage", mileage},
                  {"recorded_at", "2026-12-14T09:00:00Z"}});
    }

    // Reads what was stored, not what the screen holds, so it is meaningful only after settle. No
    // value means that no draft could be read.
    std::optional<WalkaroundDraft> draft()
    {
        return WalkaroundDraft::tryParse(awaitTask(store.loadWalkaroundDraft()));
    }

    // A missing, hidden or blank label all give an empty string, so an empty result means that the
    // driver sees no text. Visibility is asked relative to the screen, which leaves the window's
    // own state out of it.
    QString label(const char *name) const
    {
        auto *found = part<QLabel>(name);
        return found && found->isVisibleTo(screen()) ? found->text() : QString();
    }

    // Works on the same stored draft as the screen: what is saved here before opening is restored
    // there, and the screen's writes are read back here.
    PendingOperationsStore store;
    // Declared before the view because members are destroyed in reverse order: the view goes
    // first, then the router it was built on.
    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(MileageScreenTest, OnlyASpeedoReadingWithAtMostOneDecimalAboveZeroContinues)
{
    open();
    // With both levels set and no previous reading seeded, the typed text alone decides whether
    // Continue is enabled.
    fillLevels();
    struct Case
    {
        const char *text;
        bool accepted;
    };
    const Case cases[] = {
        {"84210.35", false}, {"0", false}, {"-5", false}, {"84210.3", true}, {"84210", true},
    };
    // All cases run on one open screen with the accepted ones last, so they also show that the
    // warning and its icon go away once a good reading replaces a refused one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        type(QString::fromLatin1(c.text));
        EXPECT_EQ(screen()->canContinue(), c.accepted);
        EXPECT_EQ(continueButton()->isEnabled(), c.accepted);
        EXPECT_EQ(label("mileageWarningLabel"),
                  c.accepted ? QString() : MileageScreen::entryWarning);
        // The warning stands beside an error icon.
        EXPECT_EQ(label("mileageWarningIcon"), c.accepted ? QString() : QStringLiteral("error"));
    }
    // The button is looked up as a plain QAbstractButton, so its concrete class needs this
    // separate check.
    EXPECT_NE(qobject_cast<DriverHomePrimaryActionButton *>(continueButton()), nullptr)
        << "Continue is the driver screens' primary action button";
}

TEST_F(MileageScreenTest, EachStopLabelStandsCentredUnderItsStopAndWhole)
{
    open();
    for (const char *name : {"fuelLevelSelector", "adBlueLevelSelector"}) {
        SCOPED_TRACE(name);
        auto *selector = part<FluidLevelBarSelector>(name);
        ASSERT_NE(selector, nullptr);
        const QList<QLabel *> labels = selector->stopLabels();
        // The fixed count also keeps the division by count - 1 below meaningful.
        ASSERT_EQ(labels.size(), 5);
        QWidget *bar = selector->bar();
        const int count = int(labels.size());
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(labels[i]->text().toStdString());
            // Label and bar positions are both mapped into the selector's coordinates, so they can
            // be compared whatever widgets lie between.
            const QRect shown(labels[i]->mapTo(selector, QPoint()), labels[i]->size());
            EXPECT_GE(shown.left(), 0);
            EXPECT_LE(shown.right(), selector->width());
            EXPECT_GE(shown.width(), labels[i]->fontMetrics().horizontalAdvance(labels[i]->text()))
                << "the whole label shows";
            // The ends may be moved in to show whole; the others stand on their stop.
            if (i == 0 || i == count - 1)
                continue;
            // Stops are spread evenly over the same inset track that touch uses. With a 388 wide
            // bar at the selector's left edge, label 1 of 0 to 4 belongs at 14 + 0.25 * 360 = 104.
            const double stop = bar->mapTo(selector, QPoint()).x() + 14
                + double(i) / (count - 1) * (bar->width() - 28);
            // Widgets sit on whole pixels, so a centre can be a fraction off its exact stop.
            EXPECT_NEAR(shown.left() + shown.width() / 2.0, stop, 1.5);
        }
    }
}

TEST_F(MileageScreenTest, TheLevelBarsTakeTheStopUnderTheTouch)
{
    open();
    auto *fuel = part<FuelLevelBarSelector>("fuelLevelSelector");
    struct Case
    {
        double share;
        const char *header;
        FuelLevelReading level;
    };
    // Touches beyond the track count as its end stops. With five stops a quarter apart, 0.4 is
    // 0.10 from 1/2 but 0.15 from 1/4, so the nearer one, 1/2, is taken.
    const Case cases[] = {
        {-0.05, "Empty", FuelLevelReading::empty},
        {1.05, "Full", FuelLevelReading::full},
        {0.4, "1/2", FuelLevelReading::half},
    };
    // Before the first touch the header asks for a level instead of showing one as if it had been
    // chosen.
    EXPECT_EQ(fuel->headerText(), QStringLiteral("Slide marker to set fuel level"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.header);
        touch(fuel, c.share);
        EXPECT_EQ(fuel->headerText(), QString::fromLatin1(c.header));
        EXPECT_EQ(screen()->fuelLevel(), c.level);
        // The draft keeps the level by name, and touch has already waited for the write.
        EXPECT_EQ(draft()->fuelLevel, FuelLevelReadingX::name(c.level));
    }
}

TEST_F(MileageScreenTest, APreviousReadingShowsWithOneDecimal)
{
    seedPrevious(84210);
    open();
    // 84300 is above the previous reading, so the label is shown for an ordinary entry too, not
    // just for one that is too low.
    type(QStringLiteral("84300"));
    ASSERT_TRUE(pumpUntil([&] { return !label("previousReadingLabel").isEmpty(); }));
    EXPECT_EQ(label("previousReadingLabel"), QStringLiteral("Previous reading: 84210.0"));
}

TEST_F(MileageScreenTest, ALowerReadingNeedsAConfirmedReasonWhichTravelsAndAnEditClears)
{
    seedPrevious(84210);
    open();
    fillLevels();
    type(QStringLiteral("84000.5"));
    ASSERT_TRUE(pumpUntil(
        [&] { return label("mileageWarningLabel") == "The reading is below the last one."; }));

    // Continue stays clickable for a lower reading, but it opens the prompt instead of moving on.
    QTest::mouseClick(continueButton(), Qt::LeftButton);
    MileageOverridePrompt *prompt = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        prompt = screen()->findChild<MileageOverridePrompt *>();
        return prompt != nullptr && prompt->isVisible();
    }));
    EXPECT_EQ(prompt->windowModality(), Qt::WindowModal);
    // The prompt groups thousands and drops the decimal, unlike the step's own label, which shows
    // 84210.0.
    EXPECT_EQ(prompt->findChild<QLabel *>(QStringLiteral("overridePreviousLabel"))->text(),
              QStringLiteral("Previous reading: 84,210 miles"));
    auto *confirm = prompt->findChild<QPushButton *>(QStringLiteral("overrideConfirmButton"));
    auto *reason = prompt->findChild<QPlainTextEdit *>(QStringLiteral("overrideReasonEdit"));
    QTest::keyClicks(reason, QStringLiteral("   "));
    QTest::mouseClick(confirm, Qt::LeftButton);
    // Gives any queued reaction to the click a chance to run, so that the prompt still being open
    // means something.
    QTest::qWait(0);
    EXPECT_TRUE(prompt->isVisible()) << "a blank reason does nothing";
    EXPECT_FALSE(screen()->overrideConfirmed());

    reason->clear();
    // The spaces around the reason are there to be trimmed: the route below carries it without
    // them.
    QTest::keyClicks(reason, QStringLiteral(" odometer replaced "));
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return router->currentLocation().startsWith("/driver/checklist"); }));
    const platform::RouteMatch &match = *router->current().match;
    EXPECT_EQ(match.queryText("mileage"), QStringLiteral("84000.5"));
    EXPECT_EQ(match.queryText("mileageOverrideReason"), QStringLiteral("odometer replaced"));
    EXPECT_EQ(match.queryText("mileageOverrideConfirmed"), QStringLiteral("true"));
    // Compared as a number, so the way the route writes 84210 does not matter.
    EXPECT_EQ(match.queryText("previousMileageRecorded").toDouble(), 84210.0);
    EXPECT_EQ(match.queryText("fuelLevel"), QStringLiteral("half"));
    EXPECT_EQ(match.queryText("adblueLevel"), QStringLiteral("full"));
    EXPECT_EQ(match.queryText("shiftVehicleUsageId"), QStringLiteral("usage-1"));
    // queryValue tells an absent parameter from an empty one; with no shift given, shiftId must be
    // left out altogether.
    EXPECT_EQ(match.queryValue("shiftId"), std::nullopt);

    // Going back to the step must bring back the confirmation along with it, so the driver need
    // not give the reason twice.
    router->pop();
    ASSERT_NE(screen(), nullptr);
    EXPECT_TRUE(screen()->overrideConfirmed());
    EXPECT_FALSE(label("overrideConfirmedLabel").isEmpty());
    // A single key without clearing first: even the smallest edit voids the confirmation, since
    // the reason was given for the earlier reading.
    QTest::keyClicks(odometer(), QStringLiteral("1"));
    settle();
    EXPECT_FALSE(screen()->overrideConfirmed()) << "an edit clears the confirmation";
}

TEST_F(MileageScreenTest, TheDraftKeepsItsStartForTheSameVehicleAndIsReplacedForAnother)
{
    struct Case
    {
        const char *name;
        QString storedVehicle;
        const char *storedStep;
        bool keepsStartAndId;
        bool untouched;
    };
    // A draft for another vehicle is replaced with a new start and operation id; one for the same
    // vehicle keeps both while its reading is updated. A draft already at the checklist is not
    // written at all. That last case leaves the loop early, so its keepsStartAndId is not read.
    const Case cases[] = {
        {"another vehicle", kRestrictedVan, "mileage", false, false},
        {"the same vehicle", kVan, "mileage", true, false},
        {"a later step of the same vehicle", kVan, "checklist", true, true},
    };
    const QString earlier = QStringLiteral("2026-12-15T07:30:00.000");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Saving anew in each round overwrites the draft left by the round before.
        awaitTask(store.saveWalkaroundDraft(Json{{"vehicleId", c.storedVehicle.toStdString()},
                                                 {"registration", "OLD"},
                                                 {"mileage", "100"},
                                                 {"resumeStep", c.storedStep},
                                                 {"startedAt", earlier.toStdString()},
                                                 {"clientOperationId", "op-1"}}));
        open();
        type(QStringLiteral("84210.3"));
        const std::optional<WalkaroundDraft> stored = draft();
        ASSERT_TRUE(stored.has_value());
        if (c.untouched) {
            EXPECT_EQ(stored->mileage, QStringLiteral("100"));
            EXPECT_EQ(stored->resumeStep, WalkaroundResumeStep::checklist);
            continue;
        }
        EXPECT_EQ(stored->vehicleId, kVan);
        EXPECT_EQ(stored->mileage, QStringLiteral("84210.3"));
        EXPECT_EQ(stored->resumeStep, WalkaroundResumeStep::mileage);
        EXPECT_EQ(stored->shiftVehicleUsageId, QStringLiteral("usage-1"));
        // Comparing equality with the flag checks both directions: a kept draft must have the old
        // start, a replaced one must not.
        EXPECT_EQ(stored->startedAt == earlier, c.keepsStartAndId);
        EXPECT_EQ(stored->clientOperationId == QStringLiteral("op-1"), c.keepsStartAndId);
        // A replaced draft must have a start of its own, not merely lack the old one.
        EXPECT_TRUE(stored->startedAt.has_value());
    }
}

TEST_F(MileageScreenTest, AStoredMileageStepDraftOfTheVehicleIsRestored)
{
    awaitTask(store.saveWalkaroundDraft(Json{{"vehicleId", kVan.toStdString()},
                                             {"registration", "AB12 CDE"},
                                             {"mileage", "84210.3"},
                                             {"resumeStep", "mileage"},
                                             {"fuelLevel", "quarter"},
                                             {"adblueLevel", "empty"}}));
    open();
    // Nothing is typed or touched here, so Continue can become available only through the restored
    // reading and both restored levels.
    ASSERT_TRUE(pumpUntil([&] { return screen()->canContinue(); }));
    EXPECT_EQ(odometer()->text(), QStringLiteral("84210.3"));
    EXPECT_EQ(screen()->fuelLevel(), FuelLevelReading::quarter);
    EXPECT_EQ(screen()->adBlueLevel(), AdBlueLevelReading::empty);
}

TEST_F(MileageScreenTest, AnElectricVehicleAsksNoAdBlueAndCarriesNa)
{
    const QString ev = QStringLiteral("5a000000-0000-4000-8000-0000000000e1");
    seed(QStringLiteral("vehicles"),
         Json{{"id", ev},
              {"company_id", checkstest::kCompanyA},
              {"registration", "EV12 VAN"},
              {"operational_status", "available"},
              {"fuel_type", "Hybrid electric"},
              {"odometer_unit", "km"},
              {"vehicle_type", "van"}});
    open(ev, QStringLiteral("EV12 VAN"));
    EXPECT_FALSE(screen()->adBlueRequired());
    EXPECT_FALSE(part<AdBlueLevelBarSelector>("adBlueLevelSelector")->isVisible());
    EXPECT_FALSE(label("noAdBlueGaugeLabel").isEmpty());
    EXPECT_EQ(screen()->adBlueLevel(), AdBlueLevelReading::na);
    EXPECT_TRUE(part<QLabel>("odometerUnitHintLabel")->text().contains("(km)"));
    type(QStringLiteral("120.5"));
    // A share of 0.0 is the Empty stop, which counts as a chosen level just like the others.
    touch(part<FuelLevelBarSelector>("fuelLevelSelector"), 0.0);
    EXPECT_TRUE(screen()->canContinue());
    QTest::mouseClick(continueButton(), Qt::LeftButton);
    ASSERT_TRUE(
        pumpUntil([&] { return router->currentLocation().startsWith("/driver/checklist"); }));
    EXPECT_EQ(router->current().match->queryText("adblueLevel"), QStringLiteral("na"));
    // No earlier reading exists for this vehicle, so no override took place and the parameter is
    // absent.
    EXPECT_EQ(router->current().match->queryValue("mileageOverrideConfirmed"), std::nullopt);
}

TEST_F(MileageScreenTest, ACompanyRequiringTreadOnEveryCheckContinuesToTheTreadStep)
{
    struct Case
    {
        bool enabled;
        bool required;
        const char *next;
    };
    // Enabling tread checks is not enough to change the route; the step is inserted when they are
    // also required on the walkaround.
    const Case cases[] = {
        {true, false, "/driver/checklist"},
        {true, true, "/driver/walkaround-tread"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.next);
        // Changes the two settings in a copy of the backend's data and puts the whole copy back,
        // so the other rows stay as they were. This comes before opening, so that the screen loads
        // the new settings.
        Json snapshot = backend().snapshot();
        for (Json &row : snapshot["tables"]["companies"]) {
            row["enable_tyre_tread_depth_checks"] = c.enabled;
            row["require_tyre_tread_depth_on_walkaround"] = c.required;
        }
        backend().restore(snapshot);
        open();
        type(QStringLiteral("84210.3"));
        fillLevels();
        QTest::mouseClick(continueButton(), Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return router->currentLocation().startsWith(c.next); }));
    }
}

TEST_F(MileageScreenTest, TheBackKeyNeverLeavesTheStepByItselfButCancelsAsCancelPlimsorraDoes)
{
    // The driver home a cancel leads to makes the app's session, which registers itself as the
    // process's; the test's session must stay the one that answers.
    AppSession::instance();
    // Has to follow the call above: in the other order, the app's session would take this one's
    // place when it registers itself.
    SessionState::setInstance(&session);
    struct Case
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    const Case keys[] = {
        {"escape", Qt::Key_Escape, Qt::NoModifier},
        {"alt left", Qt::Key_Left, Qt::AltModifier},
    };
    // Waits for a visible question and returns null if none appears in time, so callers assert on
    // the result. The screen is checked on each poll because it may be gone after navigation.
    const auto question = [&]() -> platform::ui::ActionDialog * {
        // The one shown: an earlier one may still wait to be deleted.
        platform::ui::ActionDialog *found = nullptr;
        pumpUntil([&] {
            found = nullptr;
            if (screen()) {
                for (auto *dialog : screen()->findChildren<platform::ui::ActionDialog *>()) {
                    if (dialog->isVisible())
                        found = dialog;
                }
            }
            return found != nullptr;
        });
        return found;
    };
    // Clicks the action with exactly this text. If no button matches, nothing is clicked and the
    // caller's next wait fails.
    const auto press = [](platform::ui::ActionDialog *dialog, const char *label) {
        for (QPushButton *button : dialog->actionButtons()) {
            if (button->text() == QLatin1String(label))
                QTest::mouseClick(button, Qt::LeftButton);
        }
    };
    // Each round ends by cancelling, which removes the draft, so the next key also starts with
    // nothing entered.
    for (const Case &key : keys) {
        SCOPED_TRACE(key.name);
        // Escape from the field the driver typed in; Alt+Left moves a field's cursor, so from
        // the page.
        const auto back = [&] {
            QWidget *to = key.key == Qt::Key_Escape ? static_cast<QWidget *>(odometer()) : screen();
            QTest::keyClick(to, key.key, key.modifiers);
        };
        // Nothing entered: nothing to lose, so the walkaround is left at once, for home.
        open(kVan, QStringLiteral("AB12 CDE"), AppRoutes::driverVehicleStatus);
        // The step lies over the vehicle status page, so arriving at the driver home shows that
        // the key does more than pop to the page beneath.
        back();
        ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::driver; }))
            << router->currentLocation().toStdString();
        EXPECT_FALSE(draft().has_value());

        // With a reading typed, back asks first, once however often it is pressed.
        open(kVan, QStringLiteral("AB12 CDE"), AppRoutes::driverVehicleStatus);
        type(QStringLiteral("84210.3"));
        back();
        platform::ui::ActionDialog *asked = question();
        ASSERT_NE(asked, nullptr);
        QTest::keyClick(screen(), key.key, key.modifiers);
        QTest::qWait(0);
        // Only visible dialogs are counted, since a closed one may still be a child of the screen.
        int shown = 0;
        for (auto *dialog : screen()->findChildren<platform::ui::ActionDialog *>())
            shown += dialog->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 1) << "one question however often back is pressed";
        EXPECT_EQ(asked->findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(),
                  QStringLiteral("Cancel plimsorra?"));
        press(asked, "Keep going");
        ASSERT_TRUE(pumpUntil([&] { return !asked->isVisible(); }));
        // The location also carries the step's query, so only its beginning is compared.
        EXPECT_TRUE(router->currentLocation().startsWith(AppRoutes::driverMileage));
        EXPECT_TRUE(draft().has_value()) << "kept going, the draft stays";

        // Lets events left over from closing the first question run before back is pressed again.
        testsupport::drainEvents();
        back();
        asked = question();
        ASSERT_NE(asked, nullptr);
        press(asked, "Cancel plimsorra");
        ASSERT_TRUE(pumpUntil([&] { return router->currentLocation() == AppRoutes::driver; }));
        // The draft survived Keep going, so its absence now is the work of the cancel.
        EXPECT_FALSE(draft().has_value());
    }
}

} // namespace

} // namespace mileage_screen_test
