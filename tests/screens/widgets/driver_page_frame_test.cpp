/*
 * Tests the page frame and the tab column, the two scrolling layouts that hold a centred column of
 * limited width. Pages are shown in real windows and measured after they are exposed, since sizes
 * and positions are only settled then. Reloads run as coroutines that wait on a gate held by the
 * test, so the state during a reload can be checked before it is allowed to finish. Changes that
 * arrive through the event loop are awaited with pumpUntil instead of being read at once.
 */
#include "widgets/driver_page_frame.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <gtest/gtest.h>
#include <qcoro/qcorosignal.h>

#include "app/target_platform.h"
#include "app/ui/app_theme.h"
#include "platform/async/time_limit.h"
#include "support/await_task.h"
#include "support/phone_width.h"

namespace driver_page_frame_test {

namespace {

using testsupport::pumpUntil;

// A reload that lasts until the test opens the gate.
struct GatedReload
{
    // One gate serves successive reloads: a reload waits for the next signal after it started, so
    // each needs its own notify.
    platform::detail::Settled gate;
    int started = 0;

    // The returned function keeps a pointer to this struct, so the struct must outlive any reload
    // that is still waiting. The counter rises before the wait, which lets a test see a start at
    // once.
    std::function<QCoro::Task<>()> reload()
    {
        return [this]() -> QCoro::Task<> {
            ++started;
            platform::detail::Settled *waitOn = &gate;
            co_await qCoro(waitOn, &platform::detail::Settled::settled);
        };
    }
};

} // namespace

TEST(DriverPageFrame, TheColumnIsAtMost720WideAndCentred)
{
    DriverPageFrame frame(QStringLiteral("Odometer"));
    frame.content()->addWidget(new QLabel(QStringLiteral("Body")));
    frame.resize(1200, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto *column = frame.findChild<QWidget *>(QStringLiteral("pageColumn"));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->width(), DriverPageFrame::maxContentWidth);
    const int left = column->mapTo(frame.scrollArea()->viewport(), QPoint(0, 0)).x();
    // What is left of the viewport on the right of the column. With a viewport of 1200 and a
    // column of 720 both sides would be 240; the tolerance of 2 allows for rounding when the rest
    // is odd.
    const int right = frame.scrollArea()->viewport()->width() - left - column->width();
    EXPECT_LE(std::abs(left - right), 2);
    EXPECT_EQ(frame.findChild<QLabel *>(QStringLiteral("pageTitle"))->text(), "Odometer");
}

TEST(DriverPageFrame, TheTitleIsTheAppBarsLargeLeftAlignedHeading)
{
    DriverPageFrame frame(QStringLiteral("Shift"));
    frame.resize(testsupport::kPhoneWidth, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto *title = frame.findChild<QLabel *>(QStringLiteral("pageTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->font().pixelSize(), DriverPageFrame::titlePixelSize);
    EXPECT_GE(title->font().weight(), QFont::DemiBold);
    EXPECT_LE(title->mapTo(&frame, QPoint(0, 0)).x(), 24) << "at the bar's leading edge";
    auto *bar = frame.findChild<QWidget *>(QStringLiteral("driverAppBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->height(), DriverPageFrame::appBarHeight);

    // A page that stands its own header where the title was leaves no empty band.
    title->hide();
    // Hiding the title only asks for a new layout, so the bar shrinks some events later and has to
    // be waited for.
    ASSERT_TRUE(pumpUntil([&] { return bar->height() < DriverPageFrame::appBarHeight / 2; }));
}

TEST(DriverPageFrame, OnThePhoneTheColumnScrollsWithAThinBarWithoutArrows)
{
    struct Case
    {
        const char *name;
        TargetPlatform platform;
        bool thin;
    };
    for (const Case &c : {Case{"desktop", TargetPlatform::desktop, false},
                          Case{"phone", TargetPlatform::phone, true}}) {
        SCOPED_TRACE(c.name);
        // The platform is overridden only while the style sheet is built and restored right after.
        // The frame then differs between the cases by its sheet alone, and the override does not
        // leak into other tests.
        setBuildTargetPlatformForTests(c.platform);
        const QString sheet = AppTheme::lightStyleSheet();
        setBuildTargetPlatformForTests(std::nullopt);
        DriverPageFrame frame(QStringLiteral("Odometer"));
        frame.setStyleSheet(sheet);
        auto *tall = new QWidget;
        // Far taller than the 700 high window, so that the vertical scroll bar has a reason to
        // appear.
        tall->setMinimumHeight(3000);
        frame.content()->addWidget(tall);
        frame.resize(testsupport::kPhoneWidth, 700);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        QScrollBar *bar = frame.scrollArea()->verticalScrollBar();
        ASSERT_TRUE(pumpUntil([&] { return bar->isVisible(); }));
        EXPECT_EQ(bar->width() <= 4, c.thin) << bar->width();
        // The style needs the orientation and the range to place the parts of the bar, and
        // initFrom fills in only the general widget state.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        // This is the rectangle of the arrow at the end of the bar. An empty one means that the
        // style draws no arrow there.
        const QRect arrow = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                         QStyle::SC_ScrollBarAddLine, bar);
        EXPECT_EQ(arrow.isEmpty(), c.thin) << "arrows only on the desktop";
    }
}

TEST(DriverPageFrame, F5AndAPullReloadOnceAndTheIndicatorStaysUntilTheLoadEnds)
{
    DriverPageFrame frame(QStringLiteral("Readings"));
    GatedReload load;
    frame.setReload(load.reload());
    frame.resize(400, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    auto *indicator = frame.findChild<QLabel *>(QStringLiteral("refreshIndicatorLabel"));

    QTest::keyClick(&frame, Qt::Key_F5);
    // The reload runs up to its gate inside the key event, so the count and the indicator can be
    // checked without waiting.
    EXPECT_EQ(load.started, 1);
    EXPECT_TRUE(frame.isReloading());
    EXPECT_TRUE(indicator->isVisible());
    QTest::keyClick(&frame, Qt::Key_F5);
    EXPECT_EQ(load.started, 1) << "no second reload while one runs";
    load.gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return !frame.isReloading(); }));
    EXPECT_FALSE(indicator->isVisible());

    QWidget *viewport = frame.scrollArea()->viewport();
    // No move event is sent, so the pull is the distance between press and release. Here it is 20
    // and starts nothing; the next one is exactly pullDistance, which is already enough.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 20 + 20));
    EXPECT_EQ(load.started, 1) << "a short pull does nothing";
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 20));
    QTest::mouseRelease(viewport, Qt::LeftButton, {},
                        QPoint(100, 20 + DriverPageFrame::pullDistance));
    EXPECT_EQ(load.started, 2);
    EXPECT_TRUE(indicator->isVisible());
    load.gate.notify();
    ASSERT_TRUE(pumpUntil([&] { return !frame.isReloading(); }));
    EXPECT_FALSE(indicator->isVisible());
}

TEST(DriverTabColumn, ItFitsAPhoneAndStaysACentredColumnOnWiderWindows)
{
    for (const int width : {testsupport::kPhoneWidth, 800, 1280}) {
        SCOPED_TRACE(width);
        QWidget tab;
        const DriverTabColumn parts
            = driverTabColumn(&tab, QStringLiteral("Vehicle"), QStringLiteral("tabScroll"), [] {});
        parts.column->addWidget(driverPageLabel(
            QStringLiteral("A line long enough to wrap on a narrow phone rather than push the "
                           "column wider than its window"),
            16, QFont::Normal, Qt::black, "lineLabel"));
        tab.resize(width, 600);
        tab.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
        // Both helpers return a text naming what they find, so an empty text is the passing
        // result.
        EXPECT_EQ(testsupport::sidewaysOverflow(&tab), "");
        EXPECT_EQ(testsupport::cutOnTheRight(&tab), "");
        EXPECT_EQ(parts.scroll->objectName(), "tabScroll");
        QWidget *column = parts.column->parentWidget();
        // The column follows the window until the maximum width and then stays at it, with the
        // rest split evenly on both sides.
        EXPECT_EQ(column->width(), std::min(width, DriverPageFrame::maxContentWidth));
        QWidget *viewport = parts.scroll->viewport();
        const int left = column->mapTo(viewport, QPoint()).x();
        EXPECT_LE(std::abs(left - (viewport->width() - left - column->width())), 2) << "centred";
        auto *title = tab.findChild<QLabel *>(QStringLiteral("pageTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), "Vehicle");
        // The title label exists but stays hidden in a tab; the same text is given to the tab as
        // its accessible name.
        EXPECT_FALSE(title->isVisible());
        EXPECT_EQ(tab.accessibleName(), "Vehicle");
    }
}

TEST(DriverTabColumn, F5OnAnythingInTheTabRefreshesItAndOtherKeysPassOn)
{
    QWidget tab;
    int refreshes = 0;
    const DriverTabColumn parts = driverTabColumn(
        &tab, QStringLiteral("Home"), QStringLiteral("homeScroll"), [&refreshes] { ++refreshes; });
    auto *line = new QLabel(QStringLiteral("Shift"));
    parts.column->addWidget(line);
    tab.resize(testsupport::kPhoneWidth, 600);
    tab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    // A plain label does not handle the key, so Qt passes the event on to its parents until the
    // tab takes it. This is how F5 works wherever the focus is on such a widget.
    QTest::keyClick(line, Qt::Key_F5);
    EXPECT_EQ(refreshes, 1) << "the key a label lets through reaches the tab";
    QTest::keyClick(&tab, Qt::Key_F5);
    EXPECT_EQ(refreshes, 2);
    QTest::keyClick(&tab, Qt::Key_F6);
    EXPECT_EQ(refreshes, 2);
}

} // namespace driver_page_frame_test
