#include "screens/auth/auth_page.h"

#include <QImage>
#include <QLabel>
#include <gtest/gtest.h>

#include "support/await_task.h"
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
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        card = page.findChild<QWidget *>(QStringLiteral("authBrandPanel"));
        return card != nullptr && card->isVisible() && card->height() > 100;
    }));
    QImage shot = card->grab().toImage();
    const auto near = [](QColor seen, QColor wanted) {
        return qAbs(seen.red() - wanted.red()) < 24 && qAbs(seen.green() - wanted.green()) < 24
            && qAbs(seen.blue() - wanted.blue()) < 24;
    };
    const qreal ratio = shot.devicePixelRatio();
    const auto at = [&](int x, int y) { return shot.pixelColor(int(x * ratio), int(y * ratio)); };
    // The stripe runs down the left edge between the corners.
    EXPECT_TRUE(near(at(2, card->height() / 2), OfficePalette::brandBlue));
    EXPECT_TRUE(near(at(20, card->height() / 2), OfficePalette::paleBlue));
    // Right of the stripe inside the rounded left corners the card is plain pale blue: no hook of
    // the stripe bends round them.
    const int h = card->height();
    const int w = card->width();
    for (const QPoint &point : {QPoint(8, 6), QPoint(10, 4), QPoint(8, h - 7), QPoint(10, h - 5)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(point.x()).arg(point.y()).toStdString());
        EXPECT_TRUE(near(at(point.x(), point.y()), OfficePalette::paleBlue));
    }
    // The card's own corners are rounded on the right too: what shows there is not its fill.
    const QColor fill = at(w - 30, 30);
    for (const QPoint &point : {QPoint(w - 2, 1), QPoint(w - 2, h - 2)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(point.x()).arg(point.y()).toStdString());
        EXPECT_NE(at(point.x(), point.y()), fill);
    }
}

} // namespace

} // namespace auth_page_test
