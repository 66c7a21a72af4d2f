/*
 * Checks that text passed through plainToolTip() is displayed literally, by working out what a
 * tool tip would draw and comparing that with the input.
 */
#include "platform/ui/plain_tool_tip.h"

#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// What a tool tip draws of its text: the text itself, or what its markup reads as.
QString shownToolTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// Both halves matter: the drawn text must equal the input, and the tip may differ from the input
// only where Qt would read it as markup. A tag after the first line break does not trigger that
// reading, so "one\n<b>two</b>" stays unchanged.
TEST(PlainToolTip, EveryTextShowsAsWrittenAndPlainTextIsHandedOverAsItIs)
{
    struct Case
    {
        const char *name;
        QString text;
        bool unchanged;
    };
    const Case cases[] = {
        {"a plain name", QStringLiteral("Jane Reid"), true},
        {"markup", QStringLiteral("<font size=7 color=green>SAFE</font>"), false},
        {"markup after words", QStringLiteral("Tom & Jerry <b>bold</b>"), false},
        {"an escaped sign", QStringLiteral("a &lt; b"), false},
        {"runs of spaces in markup", QStringLiteral("<i>two  spaces</i>  here"), false},
        {"markup on a later line only", QStringLiteral("one\n<b>two</b>"), true},
        {"a line break in markup", QStringLiteral("<b>one</b>\ntwo"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString tip = platform::ui::plainToolTip(c.text);
        EXPECT_EQ(shownToolTip(tip), c.text);
        EXPECT_EQ(tip == c.text, c.unchanged);
    }
}

} // namespace
