#include "widgets/unit_suffix.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "checks/check_formatters.h"
#include "widgets/tyre_tread_depth_card.h"

namespace unit_suffix_test {

namespace {

// Whether some pixel of the image is within a small distance of the colour: the strokes of a
// drawn digit hold the pen's colour exactly at their core.
bool drawsColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (qAbs(pixel.red() - colour.red()) + qAbs(pixel.green() - colour.green())
                    + qAbs(pixel.blue() - colour.blue())
                < 24)
                return true;
        }
    }
    return false;
}

// The case draws under the app's own style sheet, which is what hid these colours before.
class ThemedSheet
{
public:
    ThemedSheet()
        : m_before(qApp->styleSheet())
    {
        qApp->setStyleSheet(AppTheme::lightStyleSheet());
    }
    ~ThemedSheet() { qApp->setStyleSheet(m_before); }
    ThemedSheet(const ThemedSheet &) = delete;
    ThemedSheet &operator=(const ThemedSheet &) = delete;

private:
    QString m_before;
};

TEST(UnitSuffix, TheUnitIsDrawnAtTheFieldsRightEdgeAndTheTextKeepsClearOfIt)
{
    ThemedSheet sheet;
    QLineEdit field(QStringLiteral("84210"));
    field.resize(240, 44);
    UnitSuffix::set(&field, QStringLiteral("km"));
    field.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
    QLabel *label = UnitSuffix::labelOf(&field);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), QStringLiteral("km"));
    EXPECT_EQ(field.property("unitSuffix").toString(), QStringLiteral("km"));
    EXPECT_GT(label->x(), field.width() / 2);
    EXPECT_LE(label->geometry().right(), field.width());
    EXPECT_GE(field.textMargins().right(), label->width());
    // The unit is really painted: its corner of the field is not blank.
    const QImage drawn = field.grab().toImage();
    const QImage corner = drawn.copy(label->geometry());
    EXPECT_TRUE(drawsColour(corner, QColor(0x6B, 0x72, 0x80)));

    // A later resize keeps it at the edge; no unit hides it and gives the room back.
    field.resize(320, 44);
    EXPECT_GT(label->x(), 320 / 2);
    UnitSuffix::set(&field, QString());
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(field.textMargins().right(), 0);
}

TEST(UnitSuffix, ATreadRowShowsMillimetresAndColoursShallowDepths)
{
    ThemedSheet sheet;
    const QColor red = QColor::fromRgba(AppPaletteArgb::red);
    const QColor amber = QColor::fromRgba(AppPaletteArgb::amber);
    struct Case
    {
        const char *name;
        double millimetres;
        bool red;
        bool amber;
    };
    for (const Case &c : {Case{"below the legal minimum", 0.5, true, false},
                          Case{"below the advisory limit", 1.5, false, true},
                          Case{"a safe depth", 4, false, false}}) {
        SCOPED_TRACE(c.name);
        TyreTreadDepthRow row(
            TyreTreadReading{QStringLiteral("Nearside front"), c.millimetres, false},
            QStringLiteral("Nearside front"), false);
        row.resize(360, 90);
        row.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
        QLabel *unit = UnitSuffix::labelOf(row.field());
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->isVisible());
        EXPECT_EQ(unit->text(), QStringLiteral("mm"));
        const QImage drawn = row.field()->grab().toImage();
        EXPECT_EQ(drawsColour(drawn, red), c.red);
        EXPECT_EQ(drawsColour(drawn, amber), c.amber);
    }
}

TEST(UnitSuffix, ATreadRowLeftOutShowsNoUnit)
{
    TyreTreadDepthRow row(TyreTreadReading{QStringLiteral("Spare wheel"), std::nullopt, true},
                          QStringLiteral("Spare wheel"), true);
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    QLabel *unit = UnitSuffix::labelOf(row.field());
    ASSERT_NE(unit, nullptr);
    EXPECT_FALSE(unit->isVisible());
}

} // namespace

} // namespace unit_suffix_test
