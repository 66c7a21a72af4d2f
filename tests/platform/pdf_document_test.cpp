/*
 * Renders small documents to PDF bytes and reads them back through the testsupport helpers, so the
 * checks see what a reader of the file would see and not the layout's own data. The tests build
 * elements, place them in sections with a4Section() and pass these to render(). They then look at
 * the extracted text by page, the document info, the font list or the position of words. Covered
 * are page breaks in tables and boxes, numbering across sections, wrapping, character mapping and
 * right alignment.
 */
#include "platform/pdf/pdf_document.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "support/pdf_text.h"

namespace pdf = platform::pdf;
using testsupport::pdfDrawingComplaints;
using testsupport::pdfFonts;
using testsupport::pdfInfo;
using testsupport::pdfPages;
using testsupport::pdfText;
using testsupport::pdfWords;

namespace {

// Sets the margins and the body and leaves the page size at the section's default, which the first
// test expects to be A4.
pdf::PdfSection a4Section(pdf::ElementPtr body)
{
    pdf::PdfSection section;
    section.margins = QMarginsF(32, 32, 32, 32);
    section.body = std::move(body);
    return section;
}

// Takes the list by value because each section is moved into the document. The order of the list
// is the order of the pages.
QByteArray render(QList<pdf::PdfSection> sections)
{
    pdf::PdfDocument document;
    document.setTitle(QStringLiteral("Layout test"));
    for (pdf::PdfSection &section : sections)
        document.addSection(std::move(section));
    return document.toPdf();
}

pdf::TableSpec numberedTable(int rows)
{
    pdf::TableSpec spec;
    spec.headers = {QStringLiteral("Driver"), QStringLiteral("Shift"), QStringLiteral("Hours")};
    spec.headerStyle = {9, true};
    spec.cellStyle = {8};
    spec.headerFill = QColor(0xEA, 0xF6, 0xFC);
    // Numbers are padded to four digits so that no row's name is the beginning of another's:
    // unpadded, a search for "Driver 1" would also find "Driver 10".
    for (int i = 0; i < rows; ++i)
        spec.rows.append({QStringLiteral("Driver %1").arg(i, 4, 10, QLatin1Char('0')),
                          QStringLiteral("Mon 3 Mar"), QStringLiteral("8h")});
    return spec;
}

} // namespace

TEST(PdfDocument, StyledTextBoxesFlowsAndRowsComeBackAsSearchableText)
{
    pdf::BoxStyle tile;
    tile.padding = QMarginsF(8, 8, 8, 8);
    tile.borderWidth = 1;
    tile.borderColor = QColor(0xD6, 0xEA, 0xF2);
    tile.radius = 4;
    tile.fill = QColor(0xF3, 0xF8, 0xFC);
    QList<pdf::ElementPtr> tiles;
    for (const QString &label :
         {QStringLiteral("Expected"), QStringLiteral("Late"), QStringLiteral("Missed")})
        tiles.append(pdf::box(pdf::column({pdf::text(label, {9, false, QColor(0x6B, 0x72, 0x80)}),
                                           pdf::text(QStringLiteral("12"), {12, true})}),
                              tile));
    const QByteArray bytes = render({a4Section(pdf::column(
        {pdf::text(QStringLiteral("Northern Depot Ltd"), {18, true}), pdf::spacer(4),
         pdf::row({{pdf::text(QStringLiteral("Left side")), true},
                   {pdf::text(QStringLiteral("Right side"))}}),
         pdf::spacer(16), pdf::flow(tiles, 12, 8), pdf::rule(2, QColor(0x1D, 0x4E, 0x89))}))});

    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    const QString text = pdfText(bytes);
    EXPECT_TRUE(text.contains(QStringLiteral("Northern Depot Ltd"))) << text.toStdString();
    // The pattern leaves open how much space the extraction puts between the two texts, but wants
    // nothing else between them, so both ends of the row have to come out next to each other.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Left side\\s+Right side"))));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Expected\\s+Late\\s+Missed"))))
        << "tiles of a flow stand side by side: " << text.toStdString();
    const QString info = pdfInfo(bytes);
    // The blanks are part of the info text's column layout and have to match exactly.
    EXPECT_TRUE(info.contains(QStringLiteral("Pages:           1")));
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Layout test")));
}

TEST(PdfDocument, LongTableContinuesOnLaterPagesWithItsHeaderRowOnEach)
{
    const int rows = 200;
    const QByteArray bytes = render({a4Section(pdf::column(
        {pdf::text(QStringLiteral("Hours"), {18, true}), pdf::spacer(16),
         pdf::table(numberedTable(rows)), pdf::text(QStringLiteral("End note"), {8})}))});

    const QStringList pages = pdfPages(bytes);
    ASSERT_GE(pages.size(), 3);
    const QRegularExpression header(QStringLiteral("Driver\\s+Shift\\s+Hours"));
    // The number of the next row to look for. It runs on from page to page and so ends as the
    // count of rows found.
    int seen = 0;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        const QString &page = pages[p];
        const QRegularExpressionMatch first = header.match(page);
        ASSERT_TRUE(first.hasMatch()) << page.toStdString();
        // The header stands above every row of the page.
        const qsizetype firstRow = page.indexOf(QStringLiteral("Driver 0"));
        // The rows run from "Driver 0000" to "Driver 0199", so "Driver 0" finds a row and not the
        // header, where "Shift" follows. A page without rows gives -1 and has nothing to compare.
        if (firstRow >= 0) {
            EXPECT_LT(first.capturedStart(), firstRow);
        }
        // Every row exactly once, in order, across the pages.
        qsizetype from = 0;
        // Each search starts behind the row found last. If "Driver 0057" were missing or out of
        // place, seen would stay at 57 on the remaining pages and the final count would fall short
        // of 200.
        while (true) {
            const QString expected = QStringLiteral("Driver %1").arg(seen, 4, 10, QLatin1Char('0'));
            const qsizetype at = page.indexOf(expected, from);
            if (at < 0)
                break;
            from = at + expected.size();
            ++seen;
        }
    }
    EXPECT_EQ(seen, rows);
    EXPECT_TRUE(pages.back().contains(QStringLiteral("End note")));
    EXPECT_FALSE(pages.front().contains(QStringLiteral("End note")));
}

TEST(PdfDocument, HeadersAndFootersNumberThePagesOfTheWholeDocument)
{
    auto section = [](const QString &name, int rows) {
        pdf::PdfSection s = a4Section(pdf::table(numberedTable(rows)));
        // The name is captured by copy, because the header is built during toPdf(), long after
        // this lambda's reference parameter has gone.
        s.header = [name](const pdf::PageContext &) {
            return pdf::column({pdf::text(QStringLiteral("Header of ") + name), pdf::spacer(8)});
        };
        // A function and not a finished element: the text differs from page to page, and the total
        // is not known until all sections are laid out.
        s.footer = [](const pdf::PageContext &page) {
            return pdf::row(
                {{pdf::text(QStringLiteral("Generated today")), true},
                 {pdf::text(
                     QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount))}});
        };
        return s;
    };
    // The first section needs two pages, the second one.
    const QStringList pages = pdfPages(
        render({section(QStringLiteral("first"), 70), section(QStringLiteral("second"), 3)}));

    // Must hold before the loop, which uses the page index to look up one of the three expected
    // headers.
    ASSERT_EQ(pages.size(), 3);
    const QStringList headers{QStringLiteral("Header of first"), QStringLiteral("Header of first"),
                              QStringLiteral("Header of second")};
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(headers[p])) << pages[p].left(400).toStdString();
        // Numbers and total cover the whole document: the second section's single page reads "Page
        // 3 of 3" and not "Page 1 of 1".
        EXPECT_TRUE(pages[p].contains(
            QRegularExpression(QStringLiteral("Generated today\\s+Page %1 of 3").arg(p + 1))))
            << pages[p].toStdString();
    }
    // The second section starts a page of its own.
    EXPECT_FALSE(pages[1].contains(QStringLiteral("Header of second")));
}

TEST(PdfDocument, BoxTallerThanAPageContinuesWithAllItsContent)
{
    QList<pdf::ElementPtr> lines;
    // 120 lines of size 10 need at least 1200 points if set without gaps, while an A4 page is
    // about 842 points high, so the box cannot fit on one page.
    for (int i = 0; i < 120; ++i)
        lines.append(
            pdf::text(QStringLiteral("Item line %1").arg(i, 3, 10, QLatin1Char('0')), {10}));
    pdf::BoxStyle frame;
    frame.borderWidth = 1;
    frame.radius = 6;
    frame.padding = QMarginsF(10, 6, 10, 6);
    const QStringList pages = pdfPages(render({a4Section(pdf::box(pdf::column(lines), frame))}));

    ASSERT_EQ(pages.size(), 2);
    // The pages are joined because the test does not care where the break falls, as long as no
    // line is lost there. That the last line is on page two is checked separately.
    const QString all = pages.join(QString());
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(all.contains(QStringLiteral("Item line %1").arg(i, 3, 10, QLatin1Char('0'))))
            << i;
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Item line 119")));
}

TEST(PdfDocument, TextTooWideForItsPlaceWrapsInsteadOfLosingWords)
{
    const QString sentence = QStringLiteral(
        "Operational hours derived from attendance review before payroll use and never an "
        "authoritative payroll calculation of any kind whatsoever");
    pdf::TableSpec wide;
    wide.headers = {QStringLiteral("Note"), QStringLiteral("Other")};
    wide.rows = {{sentence + QStringLiteral(" again and again and again"), QStringLiteral("x")}};
    pdf::BoxStyle narrow;
    // Far narrower than the sentence, which forces the box to wrap. The table gets a longer
    // version of the sentence, so that its first column has to wrap as well.
    narrow.width = 150;
    const QString text = pdfText(render(
        {a4Section(pdf::column({pdf::box(pdf::text(sentence), narrow), pdf::table(wide)}))}));

    // Looks for single words, since line breaks fall inside the sentence and the neighbouring cell
    // may be mixed in.
    QString words = text.simplified();
    for (const QString &word : sentence.split(QLatin1Char(' ')))
        EXPECT_TRUE(words.contains(word)) << word.toStdString();
    // The paragraph took several lines in the narrow box.
    EXPECT_FALSE(text.contains(sentence));
    // "whatsoever" closes the sentence, once in the box and once in the table cell. If either
    // place cut off its last lines, a single one would be left.
    EXPECT_GE(text.count(QStringLiteral("whatsoever")), 2);
}

// Every glyph is written as two bytes of a string, so the ids that read as brackets, backslashes
// and line ends must come through escaped; and each glyph's character is mapped back for copying.
TEST(PdfDocument, EveryCharacterOfTheTextComesBackAsWrittenInItsEmbeddedFont)
{
    QString printable;
    // From "!" to "~" are 94 characters, the printable ASCII range without the space. They are
    // split into two lines of 47 below, and the third line adds characters outside ASCII.
    for (char16_t c = u'!'; c <= u'~'; ++c)
        printable.append(QChar(c));
    const QStringList lines{printable.left(47), printable.mid(47),
                            QStringLiteral("£12.50 — Café · “quoted” ’ … × €")};
    QList<pdf::ElementPtr> texts;
    // Each line is set in two styles, so that both fonts have to map their glyphs back to
    // characters. This is why the count below is 2.
    for (const QString &line : lines) {
        texts.append(pdf::text(line, {10}));
        texts.append(pdf::text(line, {12, true}));
    }
    const QByteArray file = render({a4Section(pdf::column(texts, 4))});

    const QString text = pdfText(file);
    for (const QString &line : lines)
        EXPECT_EQ(text.count(line), 2) << line.toStdString() << "\n" << text.toStdString();
    const QString fonts = pdfFonts(file);
    EXPECT_TRUE(fonts.contains(QStringLiteral("CID TrueType"))) << fonts.toStdString();
    // The font list has columns of yes and no; a "no" would mean, for example, that a font is not
    // embedded in the file.
    EXPECT_FALSE(fonts.contains(QStringLiteral(" no  "))) << fonts.toStdString();
    EXPECT_EQ(pdfDrawingComplaints(file), QString());
}

// Right-aligned cells end where the layout measured them to: the file's glyph widths agree
// with the layout's, whatever the text.
TEST(PdfDocument, RightAlignedCellsEndTogetherAndLongLinesWhereTheyWereMeasured)
{
    pdf::TableSpec spec;
    spec.headers = {QStringLiteral("Driver"), QStringLiteral("Net")};
    spec.columnAlign = {pdf::Align::start, pdf::Align::end};
    // Chosen to differ in width and glyph count, such as six wide letters against twelve narrow
    // ones. Glyph widths that disagreed with the layout would shift each right edge by another
    // amount.
    const QStringList amounts{QStringLiteral("1"),      QStringLiteral("22m"),
                              QStringLiteral("8h 30m"), QStringLiteral("1,234.5"),
                              QStringLiteral("WWWWWW"), QStringLiteral("iiiiiiiiiiii")};
    for (const QString &amount : amounts)
        spec.rows.append({QStringLiteral("Driver"), amount});
    const QString line = QStringLiteral("Wide words and narrow ones alternate like this until "
                                        "the line ends near the far margin");
    // A table of one header and no rows, whose long line lets small width errors add up until they
    // exceed the tolerance.
    pdf::TableSpec single;
    single.headers = {line};
    single.columnAlign = {pdf::Align::end};
    const QByteArray file
        = render({a4Section(pdf::column({pdf::table(spec), pdf::spacer(20), pdf::table(single)}))});

    const QList<testsupport::PdfWord> words = pdfWords(file);
    QList<double> rightEdges;
    for (const testsupport::PdfWord &word : words) {
        // Words are split at blanks, so "8h 30m" never appears whole and its last part stands for
        // it. Together with the heading "Net" this gives seven edges for six amounts, which the
        // ASSERT below expects.
        if (amounts.contains(word.text) || word.text == QStringLiteral("30m")
            || word.text == QStringLiteral("Net"))
            rightEdges.append(word.xMax);
    }
    ASSERT_EQ(rightEdges.size(), amounts.size() + 1);
    for (double edge : rightEdges)
        EXPECT_NEAR(edge, rightEdges.front(), 0.1);
    // The single column spans the content width; its right-aligned line ends at the cell's
    // padding (5) inside the right margin (32), however many glyphs it has.
    ASSERT_EQ(words.back().text, QStringLiteral("margin"));
    EXPECT_NEAR(words.back().xMax, pdf::kA4Width - 32 - 5, 0.1);
}

TEST(PdfDocument, DocumentWithoutSectionsIsRefused)
{
    pdf::PdfDocument document;
    // A document without sections has no page to write, so the call must throw and not return an
    // empty file.
    EXPECT_THROW(document.toPdf(), platform::StateError);
}
