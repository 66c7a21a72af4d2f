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
    // Inside the rounded top-left corner, right of the stripe, the card is plain pale blue.
    for (const QPoint &point : {QPoint(12, 6), QPoint(24, 2), QPoint(12, card->height() - 6),
                                QPoint(24, card->height() - 2)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2").arg(point.x()).arg(point.y()).toStdString());
        EXPECT_FALSE(near(at(point.x(), point.y()), OfficePalette::brandBlue));
    }
}

} // namespace

} // namespace auth_page_test
