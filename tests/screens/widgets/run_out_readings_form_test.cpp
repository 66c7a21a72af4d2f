/*
 * Drives the run-out readings form as a driver would, finding its parts by object name, typing and
 * clicking, then checking the blocking message, the submit button and the value the submit
 * callback gets. The harness owns a shown form whose callback appends to a list, so a test
 * submits, pumps the event loop and reads the list. One test builds the form inside a page
 * instead, because it measures where the button sits. Owner state goes in through setState,
 * setFurtherCondition and setVehicle.
 */
#include "widgets/run_out_readings_form.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/driver_home_views.h"
#include "widgets/fluid_level_bar_selector.h"

namespace run_out_readings_form_test {

namespace {

struct RunOutHarness
{
    // Declared before the form, so it is built first and destroyed last: the form's callback
    // captures this and appends here.
    QList<RunOutReadingsValue> received;
    RunOutReadingsForm form{QStringLiteral("Start of run"),
                            {QStringLiteral("run-out-start-mileage"),
                             QStringLiteral("run-out-start-fuel"),
                             QStringLiteral("run-out-start-adblue")},
                            QStringLiteral("Start run out"),
                            [this](RunOutReadingsValue value) -> QCoro::Task<> {
                                // The co_return makes the lambda a coroutine, as its Task return
                                // type needs; nothing is awaited, so the append and the return
                                // happen in one go.
                                received.append(value);
                                co_return;
                            }};

    RunOutHarness()
    {
        // The size gives the level bars a real width, which touch() turns into click positions.
        form.resize(400, 700);
        form.show();
    }

    QLineEdit *field() const
    {
        return form.findChild<QLineEdit *>(QStringLiteral("run-out-start-mileage"));
    }
    QAbstractButton *button() const
    {
        return form.findChild<QAbstractButton *>(QStringLiteral("runOutSubmitButton"));
    }
    // A share of 0.0 is the left end and 1.0 the right, with 14 pixels kept clear at each side. On
    // a bar 228 wide, 0.5 gives 14 + 0.5 * 200 = 114, the middle. The name must be one of the two
    // level ids given to the form, as the selector is used straight away.
    void touch(const char *name, double share)
    {
        auto *selector = form.findChild<FluidLevelBarSelector *>(QString::fromLatin1(name));
        QWidget *bar = selector->bar();
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          QPoint(int(14 + share * (bar->width() - 28)), bar->height() / 2));
    }
};

} // namespace

TEST(RunOutReadingsForm, TheOdometerFieldShowsASpeedometerBeforeTheReading)
{
    RunOutHarness h;
    QAction *icon = nullptr;
    for (QAction *action : h.field()->actions()) {
        if (action->objectName() == QLatin1String("speedometerIcon"))
            icon = action;
    }
    // Stops the test here when no action matched, before the icon is dereferenced.
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->icon().isNull());
}

TEST(RunOutReadingsForm, TheButtonStaysPutAsTheLastReadingClearsTheMessage)
{
    // On a page, as the job screen holds it: the form at the top, the rest of the page below.
    QWidget page;
    // The layout makes the form a child of the page, so the page on the stack deletes it and the
    // test must not.
    auto *column = new QVBoxLayout(&page);
    RunOutReadingsForm *form = new RunOutReadingsForm(
        QStringLiteral("Start of run"),
        {QStringLiteral("run-out-start-mileage"), QStringLiteral("run-out-start-fuel"),
         QStringLiteral("run-out-start-adblue")},
        QStringLiteral("Start run out"), [](RunOutReadingsValue) -> QCoro::Task<> { co_return; });
    column->addWidget(form);
    // Takes up spare height below, so the form is not alone in filling the page.
    column->addStretch(1);
    page.resize(400, 900);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Both levels are set first, which leaves the mileage as the one missing reading: the message
    // is still up, and the typing below is what clears it.
    for (const char *name : {"run-out-start-fuel", "run-out-start-adblue"}) {
        auto *selector = form->findChild<FluidLevelBarSelector *>(QString::fromLatin1(name));
        QWidget *bar = selector->bar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() / 2));
    }
    auto *message = form->findChild<QLabel *>(QStringLiteral("runOutBlockingLabel"));
    auto *button = form->findChild<QAbstractButton *>(QStringLiteral("runOutSubmitButton"));
    // Layout changes arrive as posted events, so they have to run before a position is read, both
    // here and after the typing.
    testsupport::drainEvents();
    EXPECT_TRUE(message->isVisible());
    // Measured against the page, not the button's parent, so a move of anything in between counts
    // as well.
    const QPoint before = button->mapTo(&page, QPoint());
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("run-out-start-mileage")),
                     QStringLiteral("1204.5"));
    testsupport::drainEvents();
    EXPECT_TRUE(message->isHidden());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->mapTo(&page, QPoint()), before);
}

TEST(RunOutReadingsForm, TheButtonWaitsForValidReadingsAnEditableFormAndTheOwnersGate)
{
    RunOutHarness h;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.form));
    EXPECT_EQ(h.field()->property("unitSuffix").toString(), QStringLiteral("km"));
    QTest::keyClicks(h.field(), QStringLiteral("12.34"));
    EXPECT_FALSE(h.button()->isEnabled());
    // The rejected 12.34 counts as missing beside the two untouched levels, hence 3. Once both
    // levels are set, one reading is left and the message names it instead of counting.
    EXPECT_EQ(h.form.blockingMessage(),
              QStringLiteral("Complete all readings before saving (3 remaining)."));
    h.touch("run-out-start-fuel", 1.0);
    h.touch("run-out-start-adblue", 0.5);
    EXPECT_EQ(h.form.blockingMessage(), QStringLiteral("Complete Mileage before saving."));
    EXPECT_FALSE(h.button()->isEnabled());
    // Cleared first because keyClicks adds to the text already in the field.
    h.field()->clear();
    QTest::keyClicks(h.field(), QStringLiteral("1204.5"));
    EXPECT_TRUE(h.form.blockingMessage().isEmpty());
    EXPECT_TRUE(h.button()->isEnabled());

    struct Case
    {
        const char *name;
        bool enabled;
        bool saving;
        bool further;
    };
    // Each row breaks one condition and leaves the other two met, so a disabled button can be laid
    // to that condition alone.
    const Case cases[] = {
        {"disabled", false, false, true},
        {"saving", true, true, true},
        {"the owner's gate closed", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        h.form.setState(c.enabled, c.saving);
        h.form.setFurtherCondition(c.further);
        EXPECT_FALSE(h.button()->isEnabled());
        // The field follows the two setState flags only. In the last row it stays editable, true
        // && !false, while the button is off.
        EXPECT_EQ(h.field()->isEnabled(), c.enabled && !c.saving);
        EXPECT_TRUE(h.form.blockingMessage().isEmpty()) << "the readings themselves are valid";
    }
    // All three conditions are met again; otherwise the click would land on a disabled button and
    // nothing would be received.
    h.form.setState(true, false);
    h.form.setFurtherCondition(true);
    QTest::mouseClick(h.button(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return h.received.size() == 1; }));
    EXPECT_EQ(h.received[0].mileage, 1204.5);
    EXPECT_EQ(h.received[0].fuelLevel, FuelLevelReading::full);
    EXPECT_EQ(h.received[0].adblueLevel, AdBlueLevelReading::half);
}

TEST(RunOutReadingsForm, WhileTheOwnerSavesTheButtonSpinsAndReadsSavingThenComesBack)
{
    RunOutHarness h;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.form));
    // The harness returns the base class; the cast is needed to ask about the spinner.
    auto *button = qobject_cast<DriverPremiumCtaButton *>(h.button());
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->showsSpinner());
    h.form.setState(true, true);
    EXPECT_TRUE(button->showsSpinner());
    // The same pointer is checked again after saving ends, so the spinner has to be hidden at that
    // point, not deleted.
    QWidget *spinner = button->findChild<QWidget *>(QStringLiteral("actionBarSpinner"));
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(button->isEnabled());
    h.form.setState(true, false);
    EXPECT_FALSE(button->showsSpinner());
    EXPECT_FALSE(spinner->isVisible());
    EXPECT_EQ(button->text(), QStringLiteral("Start run out"));
}

TEST(RunOutReadingsForm, AVehicleWithoutAGaugeCarriesNa)
{
    RunOutHarness h;
    Vehicle vehicle;
    vehicle.id = QStringLiteral("v1");
    vehicle.odometerUnit = OdometerUnit::miles;
    // With this feature set, the AdBlue level needs no touch: mileage and fuel alone enable the
    // button, and the submitted value carries na.
    vehicle.features = VehicleFeatures({{QStringLiteral("adBlueNoLevelGauge"), true}});
    h.form.setVehicle(vehicle);
    EXPECT_EQ(h.field()->property("unitSuffix").toString(), QStringLiteral("mi"));
    QTest::keyClicks(h.field(), QStringLiteral("88"));
    // A share of 0.0 clicks at x = 14, the low end, which counts as a reading given and not as one
    // missing.
    h.touch("run-out-start-fuel", 0.0);
    ASSERT_TRUE(h.button()->isEnabled());
    QTest::mouseClick(h.button(), Qt::LeftButton);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return h.received.size() == 1; }));
    EXPECT_EQ(h.received[0].adblueLevel, AdBlueLevelReading::na);
}

} // namespace run_out_readings_form_test
