/*
 * Checks the sign-in page's look by rendering it without the rest of the application: one test
 * samples pixels of the brand card, the other measures columns and buttons. Both build an AuthPage
 * around a form, show it and wait until it has been laid out, since sizes and colours mean nothing
 * before that. The measuring test also swaps the application-wide style sheet and puts the old one
 * back when it ends.
 */
#include "screens/auth/auth_page.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/office_style.h"

namespace auth_page_test {

namespace {

TEST(AuthPage, TheBrandCardsStripeIsCutOffByItsRoundedCornersWithNoArcsAlongTheTop)
{
    AuthPage page(nullptr, new QLabel(QStringLiteral("Form")), nullptr, nullptr,
                  TargetPlatform::desktop);
    page.resize(1280, 800);
    page.show();
    QWidget *card = nullptr;
    // Being visible is not enough: the sample points below are worked out from the card's height,
    // so the wait also asks for a laid-out size.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        card = page.findChild<QWidget *>(QStringLiteral("authBrandPanel"));
        return card != nullptr && card->isVisible() && card->height() > 100;
    }));
    QImage shot = card->grab().toImage();
    // Each channel may differ by up to 23, which absorbs blending at edges while still telling the
    // stripe from the fill.
    const auto near = [](QColor seen, QColor wanted) {
        return qAbs(seen.red() - wanted.red()) < 24 && qAbs(seen.green() - wanted.green()) < 24
            && qAbs(seen.blue() - wanted.blue()) < 24;
    };
    // The points are logical, the image is in device pixels. At a ratio of 2 the point (20, 30) is
    // read from pixel (40, 60).
    const qreal ratio = shot.devicePixelRatio();
    const auto at = [&](int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
    // The stripe runs down the left edge between the corners.
    EXPECT_TRUE(near(at(2, card->height() / 2), OfficePalette::brandBlue));
    EXPECT_TRUE(near(at(20, card->height() / 2), OfficePalette::paleBlue));
    // Right of the stripe inside the rounded left corners the card is plain pale blue: no hook of
    // the stripe bends round them.
    const int h = card->height();
    const int w = card->width();
    // The lower points mirror the upper ones: row 6 from the top matches row h - 1 - 6 = h - 7 at
    // the bottom.
    for (const QPoint &point : {QPoint(8, 6), QPoint(10, 4), QPoint(8, h - 7), QPoint(10, h - 5)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(point.x()).arg(point.y()).toStdString());
        EXPECT_TRUE(near(at(point.x(), point.y()), OfficePalette::paleBlue));
    }
    // The card's own corners are rounded on the right too: what shows there is not its fill.
    const QColor fill = at(w - 30, 30);
    // Compared exactly, without the tolerance of near, so even a partly blended corner pixel
    // counts as different from the fill.
    for (const QPoint &point : {QPoint(w - 2, 1), QPoint(w - 2, h - 2)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(point.x()).arg(point.y()).toStdString());
        EXPECT_NE(at(point.x(), point.y()), fill);
    }
}

TEST(AuthPage, APhonesSignInFormKeepsToTheCompactMeasureWithTouchSizedButtons)
{
    const struct
    {
        const char *name;
        TargetPlatform platform;
        int width;
        int columnLimit;
        int buttonHeight;
    } cases[] = {
        {"a phone held upright", TargetPlatform::phone, 412, 480, 48},
        {"a phone on its side", TargetPlatform::phone, 800, 480, 48},
        {"the desktop build in a narrow window", TargetPlatform::desktop, 700, 540, 42},
    };
    // The buttons as the application draws them.
    struct AppStyle
    {
        // Initialised before the constructor's body runs, so it holds the old sheet. The
        // destructor restores it even when an ASSERT leaves the test early.
        QString before = qApp->styleSheet();
        AppStyle() { qApp->setStyleSheet(AppTheme::lightStyleSheet()); }
        ~AppStyle() { qApp->setStyleSheet(before); }
    } appStyle;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *form = new QWidget;
        auto *rows = new QVBoxLayout(form);
        auto *filled = new QPushButton(QStringLiteral("Sign in"));
        auto *outlined = new QPushButton(QStringLiteral("Join a workplace"));
        outlined->setProperty("variant", QStringLiteral("outlined"));
        rows->addWidget(filled);
        rows->addWidget(outlined);
        AuthPage page(nullptr, form, nullptr, nullptr, c.platform);
        page.resize(c.width, 800);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        testsupport::drainEvents();

        EXPECT_EQ(AuthPage::contentWidthLimit(
                      page.isDesktopChrome(),
                      AuthPage::usesCompactPhoneMeasure(page.isDesktopChrome(), c.platform)),
                  c.columnLimit);
        const QWidget *column = page.findChild<QWidget *>(QStringLiteral("authContentColumn"));
        ASSERT_NE(column, nullptr);
        EXPECT_LE(column->width(), c.columnLimit);
        if (!page.isDesktopChrome()) {
            const QWidget *compact = page.findChild<QWidget *>(QStringLiteral("authCompactColumn"));
            ASSERT_NE(compact, nullptr);
            EXPECT_LE(compact->width(), c.columnLimit);
            // Only a window with room to spare must fill the limit exactly: 800 > 480 + 40 does,
            // while 412 does not and is held to the upper bound alone.
            if (c.width > c.columnLimit + 40) {
                EXPECT_EQ(compact->width(), c.columnLimit);
            }
        }
        EXPECT_EQ(filled->height(), c.buttonHeight);
        EXPECT_EQ(outlined->height(), c.buttonHeight);
    }
}

} // namespace

} // namespace auth_page_test
