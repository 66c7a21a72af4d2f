/*
 * Checks a table whose columns either share the space by weight or have a fixed width. The static
 * helpers for cell text, column widths and line cutting are tested on plain values first. Headers,
 * rows and text cells are then placed in shown windows, because cell positions and cut text depend
 * on the layout having run. Header and row are built from the same column list, which is what lets
 * their cells line up.
 */
#include "widgets/office_weighted_table.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace office_weighted_table_test {

// Each entry is a heading, a weight and, for Actions, a fixed width of 88 px. A fixed column takes
// no part in the sharing, so its weight of 1 has no effect on the widths expected below.
const QList<OfficeTableColumn> kWeightedTableTestColumns = {{QStringLiteral("Driver"), 3},
                                                            {QStringLiteral("Contact"), 3},
                                                            {QStringLiteral("Account"), 2},
                                                            {QStringLiteral("Actions"), 1, 88}};

TEST(OfficeWeightedTable, EmptyAndBlankCellsShowADash)
{
    EXPECT_EQ(OfficeWeightedTable::cellText(QString()), QStringLiteral("\u2014"));
    EXPECT_EQ(OfficeWeightedTable::cellText(QStringLiteral("  \t")), QStringLiteral("\u2014"));
    // Whitespace counts only when deciding whether the text is blank; other text comes back with
    // its spaces untouched.
    EXPECT_EQ(OfficeWeightedTable::cellText(QStringLiteral(" a ")), QStringLiteral(" a "));
}

TEST(OfficeWeightedTable, FixedColumnsKeepTheirWidthAndTheRestIsSharedByWeight)
{
    struct Case
    {
        const char *name;
        int innerWidth;
        QList<int> expected;
    };
    // Gaps: three of 12 px. 1,100 - 36 - 88 = 976 shared 3:3:2.
    const Case cases[] = {
        {"wide", 1100, {366, 366, 244, 88}},
        {"rounding goes to the last weighted column", 1101, {366, 366, 245, 88}},
        {"too narrow for the fixed column", 50, {0, 0, 0, 14}},
        {"nothing", 0, {0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // At 1101 there are 977 px to share: 3/8 is 366.4, cut to 366 twice, and the last weighted
        // column takes the remaining 245. At 50 the gaps use 36, which leaves 14 for the fixed
        // column and nothing for the rest. Widths stop at zero and do not go negative.
        const QList<int> widths
            = OfficeWeightedTable::columnWidths(kWeightedTableTestColumns, c.innerWidth);
        EXPECT_EQ(widths, c.expected);
    }
}

TEST(OfficeWeightedTable, AColumnThatNeedsMoreThanItsShareKeepsItsNeedAndTheRestShareByWeight)
{
    struct Case
    {
        const char *name;
        int innerWidth;
        // Needs are given for the three weighted columns; the fixed one at the end has no entry.
        QList<int> needed;
        QList<int> expected;
    };
    // 1,100 - 36 - 88 = 976 to share 3:3:2 (366, 366, 244).
    const Case cases[] = {
        {"every share covers its need", 1100, {100, 100, 100}, {366, 366, 244, 88}},
        {"the narrow column keeps its need", 1100, {0, 0, 300}, {338, 338, 300, 88}},
        {"two columns keep theirs", 1100, {500, 0, 300}, {500, 176, 300, 88}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In the second case Account needs 300, more than its 244, so it keeps 300 and the other
        // 676 px split evenly into 338 each. In the third, 500 and 300 are kept and Contact gets
        // the 176 left over.
        EXPECT_EQ(
            OfficeWeightedTable::columnWidths(kWeightedTableTestColumns, c.innerWidth, c.needed),
            c.expected);
    }
    // The sum is 16 px of padding at either end, three gaps, the needs and the fixed column: 956
    // px. Contact's need of 0 adds nothing.
    EXPECT_EQ(OfficeWeightedTable::minimumRowWidth(kWeightedTableTestColumns, {500, 0, 300}),
              2 * 16 + 3 * 12 + 500 + 300 + 88);
}

TEST(OfficeWeightedTable, LongTextIsCutToTheLineLimitWithAnEllipsis)
{
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const QFontMetrics metrics(font);
    const QString longText
        = QStringLiteral("Today 08:00\u201316:00 \u00b7 AB12 CDE \u00b7 3 alerts "
                         "and a great deal more that cannot fit");
    // The limit is measured from a prefix of the same text in the same font, so the test holds
    // whatever the real glyph widths are.
    const int width
        = metrics.horizontalAdvance(QStringLiteral("Today 08:00\u201316:00 \u00b7 AB12"));

    const QString two = OfficeWeightedTable::cutToLines(longText, font, width, 2);
    const QStringList lines = two.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026)));
    for (const QString &line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line), width);

    const QString shortText = QStringLiteral("Today");
    EXPECT_EQ(OfficeWeightedTable::cutToLines(shortText, font, width, 2), shortText);
    // Line breaks already in the text are kept and count towards the limit; three short lines
    // within a limit of three get no ellipsis.
    EXPECT_EQ(OfficeWeightedTable::cutToLines(QStringLiteral("one\ntwo\nthree"), font, width, 3),
              QStringLiteral("one\ntwo\nthree"));
    const QString oneLine = OfficeWeightedTable::cutToLines(longText, font, width, 1);
    EXPECT_FALSE(oneLine.contains(QLatin1Char('\n')));
    EXPECT_TRUE(oneLine.endsWith(QChar(0x2026)));
}

TEST(OfficeWeightedTable, ATextTooWideForItsCellEndsInAnEllipsisRatherThanLosingLetters)
{
    // A cell's own 14-pixel font, larger than the application's: an email address that would
    // fit in the application's font but not in the cell's.
    QWidget window;
    window.resize(400, 100);
    auto *layout = new QVBoxLayout(&window);
    const QString email = QStringLiteral("akhan@drivers.example.invalid");
    auto *cell = new OfficeTableTextCell(email);
    layout->addWidget(cell);
    // The width is measured in the cell's own font and set 12 px short, so the address is certain
    // not to fit.
    cell->setFixedWidth(QFontMetrics(cell->font()).horizontalAdvance(email) - 12);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Lets pending resize and layout events reach the cell, so that text() has been cut for its
    // final width.
    QApplication::processEvents();
    EXPECT_TRUE(cell->text().endsWith(QChar(0x2026))) << cell->text().toStdString();
    EXPECT_LE(QFontMetrics(cell->font()).horizontalAdvance(cell->text()), cell->width());
}

TEST(OfficeWeightedTableRow, CellsLineUpWithTheHeaderAndMissingCellsShowADash)
{
    QWidget page;
    auto *layout = new QVBoxLayout(&page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *header = new OfficeWeightedTableHeader(kWeightedTableTestColumns);
    // Two cells are given for four columns. The row has to fill the other two itself, and the last
    // checks expect a dash there.
    auto *row = new OfficeWeightedTableRow(
        kWeightedTableTestColumns,
        {new OfficeTableTextCell(QStringLiteral("Amira Khan")), new OfficeTableTextCell(QString())},
        {.tint = QColor(Qt::red), .divider = false, .clickable = true});
    layout->addWidget(header);
    layout->addWidget(row);
    // 1132 px less 16 px of padding on either side is the 1100 px inner width computed above,
    // which is why 244 and 88 are expected again below.
    page.resize(1132, 200);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    for (int i = 0; i < kWeightedTableTestColumns.size(); ++i) {
        SCOPED_TRACE(i);
        // These positions are relative to different parents, the row and the header. They can be
        // compared because the page layout has no margins and puts both at the same left edge.
        EXPECT_EQ(row->cell(i)->geometry().left(), header->headingLabels()[i]->geometry().left());
        EXPECT_EQ(row->cell(i)->width(), header->headingLabels()[i]->width());
    }
    EXPECT_EQ(row->cell(2)->width(), 244);
    EXPECT_EQ(row->cell(3)->width(), 88);
    auto *contact = qobject_cast<OfficeTableTextCell *>(row->cell(1));
    ASSERT_NE(contact, nullptr);
    EXPECT_EQ(contact->text(), QStringLiteral("\u2014"));
    auto *missing = qobject_cast<OfficeTableTextCell *>(row->cell(3));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->text(), QStringLiteral("\u2014"));

    int clicks = 0;
    QObject::connect(row, &QAbstractButton::clicked, &page, [&clicks] { ++clicks; });
    // x = 5 lies within the 16 px left padding, so the press lands on the row itself and not on a
    // cell.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, row->height() / 2));
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    EXPECT_EQ(clicks, 2);
}

TEST(OfficeWeightedTableRow, APlainRowIsNoControl)
{
    // Default options leave the row unclickable but with its divider on.
    OfficeWeightedTableRow row(kWeightedTableTestColumns, {}, {});
    row.resize(800, 52);
    int clicks = 0;
    QObject::connect(&row, &QAbstractButton::clicked, &row, [&clicks] { ++clicks; });
    QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(5, 20));
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(row.hasDivider());
    EXPECT_EQ(row.focusPolicy(), Qt::NoFocus);
}

TEST(OfficeTableTextCell, TheCutTextKeepsTheWholeInItsTooltip)
{
    OfficeTableTextCell cell(QStringLiteral("A long activity summary that will not fit in a narrow "
                                            "cell of the table at all, not even on two lines"),
                             2);
    cell.resize(120, 40);
    cell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cell));
    // The cell was limited to two lines, so its text may hold one line break at most.
    EXPECT_LE(cell.text().count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(cell.text().endsWith(QChar(0x2026)));
    EXPECT_EQ(cell.toolTip(), cell.fullText());
    // The tooltip goes with the cut: once the text fits, it is shown whole and the tooltip is
    // cleared.
    cell.setFullText(QStringLiteral("Short"));
    EXPECT_EQ(cell.text(), QStringLiteral("Short"));
    EXPECT_TRUE(cell.toolTip().isEmpty());
}

} // namespace office_weighted_table_test
