/*
 * Runs the assembled app, and some of its widgets on their own, to check behaviour that belongs to
 * no single screen. The app tests start the whole program through the shared fixture, provoke
 * something (a throw, a cleared device mode, an unknown path) and then turn the event loop until
 * the result shows in the recorded reports, the router or the snack bar. The widget tests need no
 * app: they build a small window, create the object under test beside it and send real mouse or
 * wheel events. The colour tests compare plain values and need no window.
 */
#include "app/ui/plimsorra_app.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <stdexcept>

#include "app/crash_reporting.h"
#include "app/push_notification_coordinator.h"
#include "app/ui/app_launcher.h"
#include "app/ui/app_theme.h"
#include "app/ui/dismiss_keyboard.h"
#include "app/ui/scroll_wheel_guard.h"
#include "app_flow_fixture.h"
#include "devices/device_profile.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "screens/device/device_mode_setup_screen.h"
#include "support/manual_time.h"
#include "widgets/office_style.h"

namespace {

using testsupport::pumpUntil;

// Keeps what it was asked to report.
class RecordingCrashReporter final : public CrashReporter
{
public:
    // Runs to its end without suspending, so a test that sees a new entry in contexts can rely on
    // the matching entry in messages being there too.
    QCoro::Task<> captureException(std::exception_ptr error, QString, QString context,
                                   CrashExtras) override
    {
        contexts.append(context);
        messages.append(platform::logSummaryOf(error));
        co_return;
    }
    QCoro::Task<> setUser(std::optional<QString>, QString, std::optional<QString>) override
    {
        co_return;
    }
    QCoro::Task<> clearUser() override { co_return; }

    QStringList contexts;
    QStringList messages;
};

class RootAppTest : public testsupport::AppFlowFixture
{
protected:
    // The handler is process-wide and outlives the test that set it. It is emptied before the
    // fixture takes the app down, so a task failing during or after that no longer reaches this
    // test's handler.
    void TearDown() override
    {
        platform::setDetachedFailureHandler({});
        AppFlowFixture::TearDown();
    }
};

TEST_F(RootAppTest, AFailureNobodyAwaitedIsReportedAndShownForFourSeconds)
{
    startApp();
    testsupport::ManualTimers manual;
    auto reporter = std::make_shared<RecordingCrashReporter>();
    CrashReporting::install(reporter);
    AppLauncher::installFailureHandler();

    platform::runDetached(
        []() -> QCoro::Task<> {
            // The co_return below is never reached, but it makes the lambda a coroutine: the
            // exception is stored in the task. Without it the throw would leave the call itself,
            // before runDetached had a task to watch.
            throw platform::StateError(QStringLiteral("That vehicle is no longer available."));
            co_return;
        }(),
        QStringLiteral("vehicle refresh"));

    ASSERT_TRUE(pumpUntil([&] { return !reporter->contexts.isEmpty(); }));
    EXPECT_EQ(reporter->contexts, QStringList{QStringLiteral("vehicle refresh")});
    // Looked up with no further wait, so the bar has to be up by the time the report has been
    // recorded.
    QFrame *bar = app->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->findChild<QLabel *>()->text(),
              QStringLiteral("That vehicle is no longer available."));
    // A QPointer turns null when its object is destroyed, so the last check asks for the bar to be
    // deleted, not merely hidden, and never touches a dangling pointer.
    QPointer<QFrame> shown(bar);
    // 3999 ms leaves the bar standing and 1 ms more makes 4000, which pins the limit to the
    // millisecond without a real wait.
    manual.advance(std::chrono::milliseconds(3999));
    EXPECT_FALSE(shown.isNull());
    manual.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(shown.isNull());
}

// The last guard at the event loop's edge: a slot that throws (as the maintenance interval once
// did) fails only the action, with one sentence, and the program goes on.
TEST_F(RootAppTest, AnExceptionThatReachesTheEventLoopFailsTheActionNotTheProgram)
{
    startApp();
    auto reporter = std::make_shared<RecordingCrashReporter>();
    CrashReporting::install(reporter);
    AppLauncher::installFailureHandler();
    // The program's own route: no handler of the test's in the way.
    platform::setEventLoopFailureHandler(nullptr);

    auto *button = new QPushButton(QStringLiteral("Recalculate"), app->window());
    int pressed = 0;
    QObject::connect(button, &QPushButton::clicked, button, [&pressed] {
        ++pressed;
        // Unlike a StateError, whose own text reaches the user, a standard exception is shown as
        // the general sentence checked below.
        throw std::out_of_range("a date past any calendar");
    });
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return !reporter->contexts.isEmpty(); }));
    EXPECT_EQ(reporter->contexts,
              QStringList{QString::fromLatin1(platform::kEventLoopFailureContext)});
    QFrame *bar = app->window()->findChild<QFrame *>(QStringLiteral("snackBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->findChild<QLabel *>()->text(),
              QStringLiteral("That action could not be completed."));

    // A timer's handler is guarded as well, and the button still answers.
    QTimer::singleShot(0, button, [] {
        throw platform::StateError(QStringLiteral("That vehicle is no longer available."));
    });
    ASSERT_TRUE(pumpUntil([&] { return reporter->contexts.size() == 2; }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return reporter->contexts.size() == 3; }));
    // Three reports but two presses: click, timer, click. The timer's throw does not touch the
    // counter.
    EXPECT_EQ(pressed, 2);
    // The slot refers to the local counter while the window owns the button, so the button goes
    // before the counter leaves scope.
    delete button;
}

TEST_F(RootAppTest, TheRootAppFollowsTheDeviceProfileWithoutANavigation)
{
    // Has to precede the start: with no mode stored, the router leads to device setup instead of
    // sign-in.
    setStoredDeviceMode(QStringLiteral("personal"));
    startApp();
    ASSERT_EQ(location(), QStringLiteral("/login"));

    // Clearing the mode elsewhere moves the router on by itself.
    testsupport::awaitTask(DeviceProfile::instance().clearMode());
    ASSERT_TRUE(pumpUntil([&] { return page<DeviceModeSetupScreen>() != nullptr; }));
    EXPECT_EQ(location(), QStringLiteral("/device-setup"));
    EXPECT_FALSE(app->isBusyLayerShown());
}

TEST_F(RootAppTest, AnUnknownPathShowsNotFoundWhoseHomeLeadsThroughSignIn)
{
    setStoredDeviceMode(QStringLiteral("personal"));
    startApp();
    // The push coordinator was handed the same router, for the messages that open the app.
    EXPECT_EQ(PushNotificationCoordinator::instance().router(), &app->router());
    app->router().go(QStringLiteral("/no-such-page"));
    ASSERT_TRUE(pumpUntil([&] { return app->router().current().notFound(); }));
    auto *home = app->view().currentPage()->findChild<QPushButton *>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->text(), QStringLiteral("Home"));
    click(home);
    // Nobody has signed in during this test, so the way home ends at the sign-in page.
    ASSERT_TRUE(pumpUntil([&] { return location() == QStringLiteral("/login"); }));
}

TEST(DismissKeyboard, APressOutsideTheFieldTakesItsFocusAndStillReachesTheButton)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    auto *button = new QPushButton(QStringLiteral("Go"));
    // A button that accepted focus would take it from the field on a click, and the test would
    // pass even if DismissKeyboard did nothing.
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(field);
    layout->addWidget(button);
    // Nothing calls it afterwards; existing is enough for it to act on presses in the window.
    DismissKeyboard dismiss;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    field->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, &window, [&] { ++clicks; });

    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_TRUE(field->hasFocus());

    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_FALSE(field->hasFocus());
    // The press that cleared the focus was not swallowed: it still arrived as one click.
    EXPECT_EQ(clicks, 1);
}

TEST(AppColors, StatusFillAndBorderAreTheColourAtTheirDefaultStrengths)
{
    const QColor brand = OfficePalette::brandBlue;
    // Alpha is held in 16 bits.
    const double step = 1.0 / 65535;
    // An exact comparison would fail: 0.12 × 65535 is 7864.2, held as 7864, which reads back about
    // 0.2 of a step low.
    EXPECT_NEAR(AppColors::statusBackground(brand).alphaF(), 0.12, step);
    EXPECT_NEAR(AppColors::statusBorder(brand).alphaF(), 0.4, step);
    // rgb() leaves the alpha out, so this compares the colour channels alone.
    EXPECT_EQ(AppColors::statusBackground(brand).rgb(), brand.rgb());
    EXPECT_NEAR(AppColors::statusBorder(brand, 0.25).alphaF(), 0.25, step);
}

TEST(AppTheme, AStyleSheetNamesPaletteColoursThatAreWrittenAsTheColoursTheyName)
{
    // The rules' own braces must survive: "{ background" opens a block, while "{amber}" is a name.
    // An unknown name does not stop later ones, as {ink} after {nothing} shows.
    const struct
    {
        const char *name;
        QString rules;
        QString written;
    } cases[] = {
        {"one name", QStringLiteral("color: {slate};"), QStringLiteral("color: #6b7280;")},
        {"names inside rules",
         QStringLiteral("QLabel { background: {plateYellow}; border: 1px solid {amber}; }"),
         QStringLiteral("QLabel { background: #fde68a; border: 1px solid #f59e0b; }")},
        {"a name that is no colour stays", QStringLiteral("color: {nothing}; width: {ink}"),
         QStringLiteral("color: {nothing}; width: #1f2937")},
        {"arguments are left for arg", QStringLiteral("color: %1; border-color: {borderBlue};"),
         QStringLiteral("color: %1; border-color: #d6eaf2;")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppTheme::sheet(c.rules), c.written);
    }
}

TEST(AppTheme, ThePaletteIsTheColoursTheRulesNameByTheirValues)
{
    const struct
    {
        QColor colour;
        quint32 argb;
    } cases[] = {
        {AppPalette::brandBlue, AppPaletteArgb::brandBlue},
        {AppPalette::red, AppPaletteArgb::red},
        {AppPalette::plateYellow, AppPaletteArgb::plateYellow},
        {AppPalette::cardShadow, AppPaletteArgb::cardShadow},
    };
    // rgba() includes the alpha, so a palette entry with the right colour but another opacity
    // fails as well.
    for (const auto &c : cases)
        EXPECT_EQ(c.colour.rgba(), c.argb) << std::hex << c.argb;
}

} // namespace

namespace root_app_test_wheel {

// Sends one notch down: -120 eighths of a degree, or 15 degrees. The pixel delta is left empty,
// and sendEvent delivers at once, so callers can check the effect on the next line.
void turnWheelDown(QWidget *target)
{
    const QPointF at = target->rect().center();
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &wheel);
}

} // namespace root_app_test_wheel

TEST(ScrollWheelGuard, AWheelOverAnUnfocusedBoxScrollsThePageAndAFocusedBoxTakesIt)
{
    ScrollWheelGuard guard;
    QScrollArea area;
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *choice = new QComboBox;
    choice->addItems({QStringLiteral("Open"), QStringLiteral("Closed"), QStringLiteral("All")});
    // Starts in the middle, as the spin box does at 5 of 0 to 10, so a turn has room to change the
    // value. At the end of its range a box could stay put for the wrong reason.
    choice->setCurrentIndex(1);
    auto *number = new QSpinBox;
    number->setRange(0, 10);
    number->setValue(5);
    // The window's first focus goes to the field, not to a box.
    auto *field = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(choice);
    layout->addWidget(number);
    // Makes the page far taller than the 200-pixel area, so there is something to scroll.
    layout->addSpacing(3000);
    area.setWidget(page);
    area.resize(300, 200);
    area.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
    area.activateWindow();
    field->setFocus();
    ASSERT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
    // Both box types default to WheelFocus, under which a wheel turn alone would give them focus.
    // Nothing here sets the policy, so StrongFocus, which allows tab and click, comes from the
    // guard.
    EXPECT_EQ(choice->focusPolicy(), Qt::StrongFocus);

    const auto valueOf
        = [&](QWidget *box) { return box == choice ? choice->currentIndex() : number->value(); };
    for (QWidget *box : {static_cast<QWidget *>(choice), static_cast<QWidget *>(number)}) {
        SCOPED_TRACE(box->metaObject()->className());
        area.verticalScrollBar()->setValue(0);
        const int before = valueOf(box);
        root_app_test_wheel::turnWheelDown(box);
        EXPECT_EQ(valueOf(box), before);
        EXPECT_GT(area.verticalScrollBar()->value(), 0);

        box->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return box->hasFocus(); }));
        // The unfocused turn left the page scrolled; back at 0, any movement found below must come
        // from the focused turn.
        area.verticalScrollBar()->setValue(0);
        root_app_test_wheel::turnWheelDown(box);
        EXPECT_NE(valueOf(box), before);
        EXPECT_EQ(area.verticalScrollBar()->value(), 0);
        // Hands the focus back to the field, so the next box is tested from the same state as the
        // first.
        field->setFocus();
        ASSERT_TRUE(pumpUntil([&] { return field->hasFocus(); }));
    }
}
