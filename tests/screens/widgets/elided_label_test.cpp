/*
 * Checks a label that shortens its text to the width it is given while keeping the whole text to
 * hand. Two tests put the label in a real window, since its width comes from the layout, and wait
 * for the window to be exposed before reading what it shows. The last one needs no window and
 * checks that markup is left as plain text.
 */
#include "widgets/elided_label.h"

#include <QHBoxLayout>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "support/plain_labels.h"

namespace elided_label_test {

const QString kElidedLabelLongName
    = QStringLiteral("Solent Freight Haulage and Distribution Services Limited");

TEST(ElidedLabel, TextCutToItsWidthEndsInAnEllipsisAndShowsWholeAsItsTooltip)
{
    struct Case
    {
        const char *name;
        int maxLines;
        int width;
        bool cut;
    };
    const Case cases[] = {
        {"one line, narrow", 1, 120, true},
        {"two lines, narrow", 2, 120, true},
        {"one line, wide enough", 1, 900, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        // Without margins the label gets the full window width, so the widths in the table are the
        // widths it is measured at.
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new ElidedLabel(kElidedLabelLongName, c.maxLines);
        row->addWidget(label);
        window.resize(c.width, 80);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(label->isElided(), c.cut);
        if (c.cut) {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
            // Two lines are separated by one newline, so the count may reach maxLines minus one.
            EXPECT_LE(label->text().count(QLatin1Char('\n')), c.maxLines - 1);
            // Section -1 is the text after the last newline, the line that carries the ellipsis;
            // it must fit inside the label.
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text().section(u'\n', -1)),
                      label->contentsRect().width());
            EXPECT_EQ(label->toolTip(), kElidedLabelLongName);
        } else {
            EXPECT_EQ(label->text(), kElidedLabelLongName);
            EXPECT_TRUE(label->toolTip().isEmpty());
        }
        EXPECT_EQ(label->fullText(), kElidedLabelLongName);
    }
}

TEST(ElidedLabel, ARowOfFixedControlsSqueezesItAndWideningBringsTheWholeTextBack)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    auto *label = new ElidedLabel(kElidedLabelLongName);
    row->addWidget(label, 1);
    auto *fixed = new QWidget;
    fixed->setFixedWidth(200);
    row->addWidget(fixed);
    // The fixed widget takes 200 of the 320 pixels, which leaves the label less than 120 once
    // margins and spacing are taken off.
    window.resize(320, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(label->isElided());
    EXPECT_EQ(fixed->width(), 200);

    window.resize(1400, 60);
    // The new size arrives through events, so the test waits for the label to catch up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !label->isElided(); }));
    EXPECT_EQ(label->text(), kElidedLabelLongName);
    EXPECT_TRUE(label->toolTip().isEmpty());

    // A new text is measured again at the width the label has.
    label->setFullText(QStringList(6, kElidedLabelLongName).join(u' '));
    EXPECT_TRUE(label->isElided());
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
}

TEST(ElidedLabel, TypedMarkupIsShownAsWritten)
{
    ElidedLabel label(testsupport::kTypedMarkup);
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), testsupport::kTypedMarkup);
}

} // namespace elided_label_test
