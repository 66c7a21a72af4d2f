/*
 * Checks how a row moves from one background tint to the next. setTint changes the target at once,
 * while shownTint follows over about 200 ms. An invalid QColor stands for no tint, so the cases
 * cover a tint replaced, appearing and disappearing.
 */
#include "widgets/office_tinted_row.h"

#include <QColor>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include "support/await_task.h"

namespace office_tinted_row_test {

using testsupport::pumpUntil;

// fromRgba reads the top byte as alpha: 0x0F is 15 of 255, about 6%, and 0x14 below is 20, about
// 8%.
const QColor kTintedRowRed = QColor::fromRgba(0x0FDC2626);
const QColor kTintedRowAmber = QColor::fromRgba(0x14F59E0B);

TEST(OfficeTintedTapRow, ANewTintIsReachedOverTwoHundredMillisecondsFromTheOneShown)
{
    struct Case
    {
        const char *name;
        QColor from;
        QColor to;
    };
    const Case cases[] = {
        {"amber to red", kTintedRowAmber, kTintedRowRed},
        {"none to red", QColor(), kTintedRowRed},
        {"red to none", kTintedRowRed, QColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OfficeTintedTapRow row(c.from);
        row.resize(200, 40);
        row.show();
        EXPECT_EQ(row.shownTint(), c.from);
        QElapsedTimer elapsed;
        elapsed.start();
        row.setTint(c.to);
        EXPECT_EQ(row.tint(), c.to);
        const QColor first = row.shownTint();
        EXPECT_NE(first, c.to) << "the change starts from the tint shown";
        // Halfway, or as near as a busy machine lets the wait end: between the two; a tint
        // coming or going fades on its own colour rather than through black.
        QTest::qWait(60);
        const QColor between = row.shownTint();
        // Past 180 ms the change may already be complete, so the in-between checks are skipped
        // when the wait overran.
        if (elapsed.elapsed() < 180) {
            EXPECT_NE(between, c.to);
            EXPECT_NE(between, c.from);
            if (!c.from.isValid() || !c.to.isValid()) {
                const QColor hue = c.to.isValid() ? c.to : c.from;
                // rgb() leaves out alpha, so this compares the colour alone while the opacity is
                // still changing.
                EXPECT_EQ(between.rgb(), hue.rgb());
            }
        }
        ASSERT_TRUE(pumpUntil([&] { return row.shownTint() == c.to; }));
        // Ten milliseconds of slack below the nominal 200 allow for timer granularity.
        EXPECT_GE(elapsed.elapsed(), 190);
    }
}

TEST(OfficeTintedTapRow, SettingTheTintItHasChangesNothing)
{
    OfficeTintedTapRow row(kTintedRowRed);
    row.setTint(kTintedRowRed);
    EXPECT_EQ(row.shownTint(), kTintedRowRed);
}

} // namespace office_tinted_row_test
