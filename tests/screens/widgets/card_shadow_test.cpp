/*
 * Checks that a card's shadow, which is a sibling widget beneath the card, keeps up with it
 * through layout, hiding and reparenting, and that it paints where it should. The cards make their
 * shadows themselves, so the tests look them up among the parent's children. Events are drained
 * after showing or resizing, because layouts settle through posted events.
 */
#include "widgets/card_shadow.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/manual_time.h"
#include "widgets/surface_cards.h"

namespace card_shadow_test {

namespace {

// Compares card() because several cards can share a parent; a card without a parent gives null.
CardShadow *shadowOf(QWidget *card)
{
    if (!card->parentWidget())
        return nullptr;
    for (auto *shadow : card->parentWidget()->findChildren<CardShadow *>()) {
        if (shadow->card() == card)
            return shadow;
    }
    return nullptr;
}

// Qt keeps sibling widgets in stacking order in children(), so a higher index lies nearer the top.
int stackIndex(QWidget *widget)
{
    return int(widget->parentWidget()->children().indexOf(widget));
}

} // namespace

TEST(CardShadow, FollowsItsCardsPlaceSizeStackingAndVisibilityInTheLayout)
{
    QWidget page;
    page.resize(400, 300);
    auto *layout = new QVBoxLayout(&page);
    auto *first = new OfficeDashboardSurfaceCard();
    auto *second = new OfficeDashboardSurfaceCard();
    layout->addWidget(first);
    layout->addWidget(second);
    page.show();
    testsupport::drainEvents();

    CardShadow *shadow = shadowOf(second);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->isVisible());
    // Grown by 18 on each side, then moved down 6: a card at (10, 10) sized 100 by 50 has its
    // shadow at (-8, -2) sized 136 by 86.
    EXPECT_EQ(shadow->geometry(), second->geometry().adjusted(-18, -18, 18, 18).translated(0, 6));
    EXPECT_EQ(stackIndex(shadow) + 1, stackIndex(second)) << "just beneath its card";
    EXPECT_TRUE(shadow->testAttribute(Qt::WA_TransparentForMouseEvents));

    page.resize(500, 400);
    testsupport::drainEvents();
    EXPECT_EQ(shadow->geometry(), second->geometry().adjusted(-18, -18, 18, 18).translated(0, 6));

    second->raise();
    EXPECT_EQ(stackIndex(shadow) + 1, stackIndex(second));

    second->hide();
    EXPECT_FALSE(shadow->isVisible());
    second->show();
    EXPECT_TRUE(shadow->isVisible());
}

TEST(CardShadow, MovesWithItsCardToANewParentAndGoesWithIt)
{
    QWidget before;
    QWidget after;
    auto *card = new OfficeHubSurfaceCard(nullptr, {}, false, 12, &before);
    before.show();
    after.show();
    testsupport::drainEvents();
    QPointer<CardShadow> shadow = shadowOf(card);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->look().cornerRadius, 12);

    card->setParent(&after);
    // setParent() hides a widget, so the card has to be shown again.
    card->show();
    EXPECT_EQ(shadow->parentWidget(), &after);
    EXPECT_TRUE(shadow->isVisible());

    card->setParent(nullptr);
    EXPECT_EQ(shadow->parentWidget(), nullptr);
    EXPECT_FALSE(shadow->isVisible()) << "never a window of its own";

    delete card;
    testsupport::drainEvents();
    EXPECT_TRUE(shadow.isNull());
}

TEST(CardShadow, DarkensBelowTheCardMoreThanAboveAndFadesOutWithinTheBlur)
{
    QWidget page;
    // On white, darkness() is 0 wherever nothing was painted.
    page.setAutoFillBackground(true);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::white);
    page.setPalette(palette);
    page.resize(300, 300);
    auto *card = new OfficeDashboardSurfaceCard(nullptr, {}, false, false, &page);
    card->setGeometry(100, 100, 100, 100);
    page.show();
    testsupport::drainEvents();

    const QImage image = page.grab().toImage();
    const auto darkness = [&](int x, int y) { return 255 - qGray(image.pixel(x, y)); };
    // The card covers rows 100 to 199, so the lower sample lies one row farther out than the upper
    // and must still be darker.
    EXPECT_GT(darkness(150, 203), darkness(150, 97)) << "the shadow falls below";
    EXPECT_GT(darkness(150, 203), 0);
    EXPECT_EQ(darkness(150, 100 + 100 + 6 + 18 + 2), 0) << "nothing past the blur";
    EXPECT_EQ(darkness(150, 150), 0) << "the card itself stays white";
}

} // namespace card_shadow_test
