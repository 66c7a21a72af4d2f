/*
 * Turns a tree of elements into measured layouts and paints them, either through the direct PDF
 * writer or through QPainter. An element is a reusable description; its layout call takes a width,
 * lays out any children and returns a Laid with a known height. That result is painted whole or
 * split into pieces to be spread over pages, with boxes and tables leaving notes in the pieces so
 * that backgrounds, borders, header rows and column rules can be drawn per page. Some layouts
 * point back into their elements, so the elements must outlive them.
 */
#include "platform/pdf/pdf_elements.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QTextLayout>
#include <QVarLengthArray>
#include <algorithm>
#include <cmath>

#include "platform/pdf/pdf_layout.h"

namespace platform::pdf {

// ---- fonts, measuring, painting ----

FontCache::Face &FontCache::faceOf(const TextStyle &style)
{
    // Size in hundredths of a point, doubled, with the lowest bit for bold: 9.5 regular gives 1900
    // and 9.5 bold 1901. Sizes that round to the same hundredth share the face made first.
    const int key = int(std::lround(style.size * 100)) * 2 + (style.bold ? 1 : 0);
    for (const auto &face : m_faces) {
        if (face->key == key)
            return *face;
    }
    QFont font;
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    // Without shaping, Latin text keeps one glyph per letter: no ligatures, which would come
    // back out of the file as "ﬁ" and defeat searching for "fi", and no kerning, so a measured
    // run and the drawn one agree. It is also much faster to lay out.
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    QFontMetricsF metrics(font, m_device);
    // Each face has its own allocation, so references handed out earlier stay valid when the list
    // grows.
    auto face = std::make_unique<Face>(
        Face{key, font, metrics, metrics.ascent(), metrics.descent(), {}, {}});
    m_faces.push_back(std::move(face));
    return *m_faces.back();
}

// Widths are remembered per face and text, so repeated cell values are measured once. Empty text
// returns before a face is looked up or made.
double FontCache::width(const TextStyle &style, const QString &text)
{
    if (text.isEmpty())
        return 0;
    Face &face = faceOf(style);
    const auto found = face.widths.constFind(text);
    if (found != face.widths.constEnd())
        return found.value();
    const double width = face.metrics.horizontalAdvance(text);
    face.widths.insert(text, width);
    return width;
}

// The same shaping QPainter::drawText does (one unwrapped line in the device's font), kept:
// the glyphs and advances it gives are the ones the text would have been drawn with.
const ShapedText &FontCache::shaped(const TextStyle &style, const QString &text)
{
    // The result refers to an entry in the face's cache, and a later insertion may move it.
    // Callers should finish with one text's runs before asking for the next, as drawTexts does.
    Face &face = faceOf(style);
    const auto found = face.shaped.constFind(text);
    if (found != face.shaped.constEnd())
        return found.value();
    ShapedText shaped;
    QTextLayout layout(text, face.font, m_device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (line.isValid()) {
        // Positions are stored relative to the start of the baseline, so the same shaped text can
        // be drawn anywhere by adding the point it is placed at.
        const double baseline = line.y() + line.ascent();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        // One text can give several runs, since Qt switches to another font for characters the
        // chosen one lacks; each run therefore keeps its own raw font.
        for (const QGlyphRun &run : runs) {
            ShapedText::Run each;
            each.font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            each.glyphs.assign(glyphs.cbegin(), glyphs.cend());
            each.positions.reserve(std::size_t(positions.size()));
            for (const QPointF &position : positions)
                each.positions.emplace_back(position.x() - line.x(), position.y() - baseline);
            // Each glyph's character, for the file's text: the first of the text the font maps
            // to that glyph (without shaping, one glyph is one character).
            const QList<quint32> forText = each.font.glyphIndexesForString(text);
            // Zero stays where no character of the text maps to the glyph. When two characters
            // share a glyph, both places get the one that comes first in the text.
            each.unicodes.assign(each.glyphs.size(), 0);
            for (std::size_t g = 0; g < each.glyphs.size(); ++g) {
                for (qsizetype c = 0; c < forText.size() && c < text.size(); ++c) {
                    if (forText[c] == each.glyphs[g]) {
                        each.unicodes[g] = text[c].unicode();
                        break;
                    }
                }
            }
            shaped.runs.push_back(std::move(each));
        }
    }
    return face.shaped.insert(text, std::move(shaped)).value();
}

double LayoutContext::textWidth(const TextStyle &style, const QString &text)
{
    return m_fonts.width(style, text);
}

// The style's factor multiplies the font size but cannot squeeze the line below ascent plus
// descent. Size 10 with factor 1.5 asks for 15; with ascent 9 and descent 3 that beats 12, while a
// factor of 1 would still give 12. Zero or less means the natural height.
double LayoutContext::lineHeight(const TextStyle &style)
{
    const FontCache::Face &face = m_fonts.face(style);
    const double natural = face.ascent + face.descent;
    return style.lineHeight > 0 ? std::max(natural, style.size * style.lineHeight) : natural;
}

// Splits the extra height evenly above and below the glyphs. With a line height of 15, ascent 9
// and descent 3, the baseline lies (15 - 12) / 2 + 9 = 10.5 below the line's top.
double LayoutContext::baseline(const TextStyle &style)
{
    const FontCache::Face &face = m_fonts.face(style);
    return (lineHeight(style) - face.ascent - face.descent) / 2 + face.ascent;
}

// Greedy line breaking, one paragraph at a time. Empty text still gives one empty line, so it
// keeps a line's height. If five equal letters fit, "to abcdefgh" becomes "to", "abcde" and "fgh".
// Widths come straight from the metrics, so the trial lines do not fill the width cache.
QStringList LayoutContext::wrap(const TextStyle &style, const QString &text, double width)
{
    const QFontMetricsF &metrics = m_fonts.face(style).metrics;
    QStringList lines;
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (const QString &paragraph : paragraphs) {
        if (metrics.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(candidate) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            line = word;
            // A word wider than the line breaks where it must.
            while (line.size() > 1 && metrics.horizontalAdvance(line) > width) {
                // Tries ever shorter prefixes but keeps at least one character, so the outer loop
                // advances even when the width is narrower than a single letter.
                qsizetype fit = line.size() - 1;
                while (fit > 1 && metrics.horizontalAdvance(line.left(fit)) > width)
                    --fit;
                lines.append(line.left(fit));
                line = line.mid(fit);
            }
        }
        // The unfinished line is kept open until here so that further words could join it,
        // including after the tail of a broken word.
        lines.append(line);
    }
    return lines;
}

// On the writer this is a batch of one. On QPainter the font is set only when the face differs
// from the last one used here.
void PaintContext::drawText(const TextStyle &style, QPointF baseline, const QString &text)
{
    if (text.isEmpty())
        return;
    if (m_writer) {
        const PlacedText placed{baseline, &text};
        drawTexts(style, &placed, 1);
        return;
    }
    const FontCache::Face &face = m_fonts.face(style);
    if (face.key != m_fontKey) {
        m_painter->setFont(face.font);
        m_fontKey = face.key;
    }
    // Text needs only the pen's colour. Passing the current width back lets usePen skip the change
    // when the colour matches too; 1 stands in while the stored width is negative.
    usePen(style.color, m_penWidth < 0 ? 1 : m_penWidth);
    m_painter->drawText(baseline, text);
}

// Draws many texts of one style. The entries hold pointers to their strings, which must stay alive
// until this returns. The writer gets the runs one by one; for QPainter they are merged by font,
// so a table row usually needs few draw calls.
void PaintContext::drawTexts(const TextStyle &style, const PlacedText *texts, qsizetype count)
{
    if (m_writer) {
        bool coloured = false;
        for (qsizetype i = 0; i < count; ++i) {
            if (texts[i].text->isEmpty())
                continue;
            // The fill colour is set just before the first text that has content, so a call with
            // nothing but empty texts writes nothing.
            if (!coloured) {
                m_writer->setFill(style.color);
                coloured = true;
            }
            for (const ShapedText::Run &run : m_fonts.shaped(style, *texts[i].text).runs)
                m_writer->drawGlyphs(run.font, texts[i].baseline, run.glyphs.data(),
                                     run.positions.data(), run.unicodes.data(),
                                     qsizetype(run.glyphs.size()));
        }
        return;
    }
    // The batches are emptied but kept for the next call. Entries from index used onward are
    // leftovers whose font must not be matched, which is why the search below stops at used.
    for (Batch &batch : m_batches) {
        batch.glyphs.clear();
        batch.positions.clear();
    }
    std::size_t used = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (texts[i].text->isEmpty())
            continue;
        const QPointF origin = texts[i].baseline;
        for (const ShapedText::Run &run : m_fonts.shaped(style, *texts[i].text).runs) {
            std::size_t b = 0;
            while (b < used && !(m_batches[b].font == run.font))
                ++b;
            if (b == used) {
                if (used == m_batches.size())
                    m_batches.emplace_back();
                m_batches[b].font = run.font;
                ++used;
            }
            Batch &batch = m_batches[b];
            batch.glyphs.insert(batch.glyphs.end(), run.glyphs.cbegin(), run.glyphs.cend());
            // The placement is added to each glyph here because a batch mixes glyphs from several
            // texts; the merged run is then drawn at (0, 0).
            for (const QPointF &position : run.positions)
                batch.positions.push_back(origin + position);
        }
    }
    if (used == 0)
        return;
    usePen(style.color, m_penWidth < 0 ? 1 : m_penWidth);
    for (std::size_t b = 0; b < used; ++b) {
        const Batch &batch = m_batches[b];
        if (batch.glyphs.empty())
            continue;
        QGlyphRun run;
        run.setRawFont(batch.font);
        // setRawData does not copy, so the batch's arrays must stay unchanged until drawGlyphRun
        // has returned.
        run.setRawData(batch.glyphs.data(), batch.positions.data(), int(batch.glyphs.size()));
        m_painter->drawGlyphRun(QPointF(0, 0), run);
    }
}

double PaintContext::textWidth(const TextStyle &style, const QString &text)
{
    return m_fonts.width(style, text);
}

// Remembers the last colour and width and does nothing when both are unchanged. Pen changes have
// to come through here, or the remembered state no longer matches the output.
void PaintContext::usePen(const QColor &colour, double width)
{
    if (colour == m_penColour && width == m_penWidth)
        return;
    m_penColour = colour;
    m_penWidth = width;
    if (m_writer) {
        m_writer->setStroke(colour, width);
        return;
    }
    QPen pen(colour);
    pen.setWidthF(width);
    // The square cap lengthens each end by half the pen width. Rules that are drawn half a width
    // short at both ends therefore reach the table's edge.
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_painter->setPen(pen);
}

void PaintContext::fillRect(const QRectF &rect, const QColor &colour)
{
    if (m_writer) {
        m_writer->setFill(colour);
        m_writer->fillRect(rect);
        return;
    }
    m_painter->fillRect(rect, colour);
}

// A box without a fill colour paints nothing, and a radius of zero or less takes the plain
// rectangle route.
void PaintContext::fillBox(const QRectF &rect, const BoxStyle &style)
{
    if (!style.fill)
        return;
    if (style.radius <= 0) {
        fillRect(rect, *style.fill);
        return;
    }
    if (m_writer) {
        m_writer->setFill(*style.fill);
        m_writer->fillRoundedRect(rect, style.radius);
        return;
    }
    QPainterPath path;
    path.addRoundedRect(rect, style.radius, style.radius);
    m_painter->fillPath(path, *style.fill);
}

void PaintContext::strokeBox(const QRectF &rect, const BoxStyle &style)
{
    if (style.borderWidth <= 0)
        return;
    // A stroke is centred on its path, so the path moves inward by half the width and the border
    // stays inside the box. A border of 2 with radius 6 is drawn 1 further in with radius 5, which
    // keeps the outer corner at 6.
    const double half = style.borderWidth / 2;
    const QRectF edge = rect.adjusted(half, half, -half, -half);
    usePen(style.borderColor, style.borderWidth);
    const double radius = std::max(0.0, style.radius - half);
    if (m_writer) {
        if (style.radius > 0)
            m_writer->strokeRoundedRect(edge, radius);
        else
            m_writer->strokeRect(edge);
        return;
    }
    // Without this the shape would also be filled with whatever brush the painter has, covering
    // the content already drawn.
    m_painter->setBrush(Qt::NoBrush);
    if (style.radius > 0)
        m_painter->drawRoundedRect(edge, radius, radius);
    else
        m_painter->drawRect(edge);
}

// Draws with the pen set last, so callers choose it through usePen first.
void PaintContext::drawLines(const QLineF *lines, qsizetype count)
{
    if (m_writer)
        m_writer->strokeLines(lines, count);
    else
        m_painter->drawLines(lines, int(count));
}

// Shifts the piece by the insets of the open boxes and, unless it names a box itself, assigns it
// to the innermost open one. The returned index is what a table's rows use to refer to their
// header.
int PieceSink::add(Piece piece)
{
    piece.x += m_x;
    if (piece.decoration < 0)
        piece.decoration = m_decoration;
    m_pieces.append(piece);
    return int(m_pieces.size()) - 1;
}

// Records the box at the current offset and only then moves the offset inward for its content.
// With nested insets of 10 and 5, the outer box is at 0, the inner one at 10 and the content at
// 15.
int PieceSink::openDecoration(const BoxStyle *style, double width, double inset)
{
    m_decorations.push_back(Decoration{style, m_x, width, m_decoration});
    m_decoration = int(m_decorations.size()) - 1;
    m_x += inset;
    return m_decoration;
}

// Undoes openDecoration, so boxes must be closed in reverse order and with the same inset.
// Otherwise later pieces get the wrong offset or parent.
void PieceSink::closeDecoration(int index, double inset)
{
    m_x -= inset;
    m_decoration = m_decorations[std::size_t(index)].parent;
}

// By default a layout is one indivisible piece, which moves to the next page as a whole. Layouts
// that may break across pages override this.
void Laid::split(PieceSink &sink) const
{
    Piece piece;
    piece.node = this;
    piece.height = height;
    sink.add(piece);
}

namespace {

// Width a container gives a child: all of it when the child stretches, otherwise its natural
// width, capped at what is available.
double childWidth(LayoutContext &context, const Element &child, double width)
{
    return child.stretches() ? width : std::min(child.naturalWidth(context), width);
}

// ---- text ----

class TextLaid final : public Laid
{
public:
    void paint(PaintContext &context, QPointF at) const override
    {
        double y = at.y() + m_baseline;
        for (qsizetype i = 0; i < m_lines.size(); ++i, y += m_lineHeight) {
            double x = at.x();
            if (m_align != Align::start) {
                // With a width of 100 and a line of 60, the free 40 shifts a centred line by 20
                // and an end-aligned one by 40.
                const double free = width - m_widths[i];
                x += m_align == Align::center ? free / 2 : free;
            }
            context.drawText(m_style, QPointF(x, y), m_lines[i]);
        }
    }

    QStringList m_lines;
    QList<double> m_widths; // only when not aligned to the start
    TextStyle m_style;
    Align m_align = Align::start;
    double m_lineHeight = 0;
    double m_baseline = 0;
};

// Text with explicit line breaks and automatic wrapping. Its layout does not override split, so a
// long text stays in one piece; content that should break over pages has to be given as several
// elements.
class TextElement final : public Element
{
public:
    TextElement(QString content, TextStyle style, Align align)
        : m_content(std::move(content))
        , m_style(std::move(style))
        , m_align(align)
    { }

    // The widest line when only the explicit breaks apply, which is the width at which nothing
    // wraps.
    double naturalWidth(LayoutContext &context) const override
    {
        double widest = 0;
        const QStringList lines = m_content.split(QLatin1Char('\n'));
        for (const QString &line : lines)
            widest = std::max(widest, context.textWidth(m_style, line));
        return widest;
    }

    std::unique_ptr<Laid> layout(LayoutContext &context, double width) const override
    {
        auto laid = std::make_unique<TextLaid>();
        laid->m_lines = context.wrap(m_style, m_content, width);
        laid->m_style = m_style;
        laid->m_align = m_align;
        laid->m_lineHeight = context.lineHeight(m_style);
        laid->m_baseline = context.baseline(m_style);
        // These widths match m_lines index by index and are measured only when alignment needs
        // them; paint does not read them for start-aligned text.
        if (m_align != Align::start) {
            for (const QString &line : std::as_const(laid->m_lines))
                laid->m_widths.append(context.textWidth(m_style, line));
        }
        laid->width = width;
        laid->height = laid->m_lineHeight * double(laid->m_lines.size());
        return laid;
    }

private:
    QString m_content;
    TextStyle m_style;
    Align m_align;
};

// ---- spacer and rule ----

class GapLaid final : public Laid
{
public:
    void paint(PaintContext &context, QPointF at) const override
    {
        if (m_colour)
            context.fillRect(QRectF(at.x(), at.y(), width, height), *m_colour);
    }
    void split(PieceSink &sink) const override
    {
        Piece piece;
        piece.node = this;
        piece.height = height;
        // A gap without colour is mere distance and vanishes at the top of a page. A coloured one
        // is a visible rule and is kept there.
        piece.discardAtTop = !m_colour;
        sink.add(piece);
    }

    std::optional<QColor> m_colour;
};

class GapElement final : public Element
{
public:
    GapElement(double height, std::optional<QColor> colour)
        : m_height(height)
        , m_colour(std::move(colour))
    { }

    double naturalWidth(LayoutContext &) const override { return 0; }
    std::unique_ptr<Laid> layout(LayoutContext &, double width) const override
    {
        auto laid = std::make_unique<GapLaid>();
        laid->m_colour = m_colour;
        laid->width = width;
        laid->height = m_height;
        return laid;
    }

private:
    double m_height;
    std::optional<QColor> m_colour;
};

// ---- column ----

class ColumnLaid final : public Laid
{
public:
    void paint(PaintContext &context, QPointF at) const override
    {
        double y = at.y();
        for (const auto &child : m_children) {
            child->paint(context, QPointF(at.x(), y));
            y += child->height + m_spacing;
        }
    }
    // Lets a page break fall between children and, where a child can be split, inside it. The
    // spacing becomes pieces without a node, which take up height but paint nothing, and which are
    // dropped at the top of a page.
    void split(PieceSink &sink) const override
    {
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            if (i > 0 && m_spacing > 0) {
                Piece gap;
                gap.height = m_spacing;
                gap.discardAtTop = true;
                sink.add(gap);
            }
            m_children[i]->split(sink);
        }
    }

    std::vector<std::unique_ptr<Laid>> m_children;
    double m_spacing = 0;
};

class ColumnElement final : public Element
{
public:
    ColumnElement(QList<ElementPtr> children, double spacing)
        : m_children(std::move(children))
        , m_spacing(spacing)
    { }

    double naturalWidth(LayoutContext &context) const override
    {
        double widest = 0;
        for (const ElementPtr &child : m_children)
            widest = std::max(widest, child->naturalWidth(context));
        return widest;
    }

    // Children are stacked at their own widths and the spacing is added between them, not after
    // the last. Heights of 10, 20 and 30 with spacing 5 give 70. Children must not be null.
    std::unique_ptr<Laid> layout(LayoutContext &context, double width) const override
    {
        auto laid = std::make_unique<ColumnLaid>();
        laid->m_spacing = m_spacing;
        laid->width = width;
        for (const ElementPtr &child : m_children) {
            laid->m_children.push_back(child->layout(context, childWidth(context, *child, width)));
            laid->height += laid->m_children.back()->height;
        }
        if (m_children.size() > 1)
            laid->height += m_spacing * double(m_children.size() - 1);
        return laid;
    }

private:
    QList<ElementPtr> m_children;
    double m_spacing;
};

// ---- row ----

class PlacedLaid : public Laid
{
public:
    void paint(PaintContext &context, QPointF at) const override
    {
        for (const auto &child : m_children)
            child.laid->paint(context, at + child.offset);
    }

    // A child with its offset from the parent's top left corner. Rows and the runs of a flow use
    // this layout; it keeps the default split, so a page break does not cut through them.
    struct Child
    {
        std::unique_ptr<Laid> laid;
        QPointF offset;
    };
    std::vector<Child> m_children;
};

class RowElement final : public Element
{
public:
    RowElement(QList<RowItem> items, double spacing)
        : m_items(std::move(items))
        , m_spacing(spacing)
    { }

    // Expanding items count with their natural width too, so a row offered this width has room for
    // all its content side by side.
    double naturalWidth(LayoutContext &context) const override
    {
        double total = 0;
        for (const RowItem &item : m_items)
            total += item.element->naturalWidth(context);
        return total + gaps();
    }

    std::unique_ptr<Laid> layout(LayoutContext &context, double width) const override
    {
        QList<double> widths;
        double fixed = gaps();
        int expanding = 0;
        for (const RowItem &item : m_items) {
            if (item.expand) {
                ++expanding;
                widths.append(0);
            } else {
                widths.append(item.element->naturalWidth(context));
                fixed += widths.back();
            }
        }
        // What the fixed items and gaps leave is shared equally. At width 200 with spacing 10, a
        // fixed item of 50 and two expanding ones, the fixed part is 50 + 20 = 70 and each share
        // is 65. When nothing is left the share is 0, not negative.
        const double share = expanding > 0 ? std::max(0.0, width - fixed) / expanding : 0;
        auto laid = std::make_unique<PlacedLaid>();
        laid->width = width;
        double x = 0;
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            // A fixed item is capped at the room to the right of x. At width 100 with spacing 10,
            // two items of natural width 70 get 70 and then 20, in which the second has to wrap or
            // be cramped.
            const double itemWidth
                = m_items[i].expand ? share : std::min(widths[i], std::max(0.0, width - x));
            laid->m_children.push_back({m_items[i].element->layout(context, itemWidth), {x, 0}});
            laid->height = std::max(laid->height, laid->m_children.back().laid->height);
            x += itemWidth + m_spacing;
        }
        // Centres the children vertically. This needs a second pass because the row's height is
        // that of its tallest child, known only after the last one is laid out.
        for (auto &child : laid->m_children)
            child.offset.setY((laid->height - child.laid->height) / 2);
        return laid;
    }

private:
    double gaps() const { return m_items.size() > 1 ? m_spacing * double(m_items.size() - 1) : 0; }

    QList<RowItem> m_items;
    double m_spacing;
};

// ---- flow ----

class FlowLaid final : public Laid
{
public:
    void paint(PaintContext &context, QPointF at) const override
    {
        double y = at.y();
        for (const auto &run : m_runs) {
            run->paint(context, QPointF(at.x(), y));
            y += run->height + m_runSpacing;
        }
    }
    // Breaks between runs but not within one, with the same disposable gaps as a column.
    void split(PieceSink &sink) const override
    {
        for (std::size_t i = 0; i < m_runs.size(); ++i) {
            if (i > 0 && m_runSpacing > 0) {
                Piece gap;
                gap.height = m_runSpacing;
                gap.discardAtTop = true;
                sink.add(gap);
            }
            m_runs[i]->split(sink);
        }
    }

    std::vector<std::unique_ptr<PlacedLaid>> m_runs;
    double m_runSpacing = 0;
};

class FlowElement final : public Element
{
public:
    FlowElement(QList<ElementPtr> children, double spacing, double runSpacing)
        : m_children(std::move(children))
        , m_spacing(spacing)
        , m_runSpacing(runSpacing)
    { }

    // The width at which all children fit in a single run.
    double naturalWidth(LayoutContext &context) const override
    {
        double total = 0;
        for (const ElementPtr &child : m_children)
            total += child->naturalWidth(context);
        return total + (m_children.size() > 1 ? m_spacing * double(m_children.size() - 1) : 0);
    }

    std::unique_ptr<Laid> layout(LayoutContext &context, double width) const override
    {
        auto laid = std::make_unique<FlowLaid>();
        laid->m_runSpacing = m_runSpacing;
        laid->width = width;
        std::unique_ptr<PlacedLaid> run;
        double x = 0;
        for (const ElementPtr &child : m_children) {
            // Children get their natural width even if they would stretch elsewhere; one that is
            // wider than the flow is capped and laid out at the full width.
            const double childNatural = std::min(child->naturalWidth(context), width);
            // At width 100 with spacing 10, children of 40, 40 and 30 start at 0, 50 and 100; the
            // third would end at 130 and opens a new run. The check needs an existing run, so a
            // first child is placed whatever its width and no run is empty.
            if (run && x + childNatural > width + 1e-6) {
                laid->m_runs.push_back(std::move(run));
                run.reset();
            }
            if (!run) {
                run = std::make_unique<PlacedLaid>();
                run->width = width;
                x = 0;
            }
            run->m_children.push_back({child->layout(context, childNatural), {x, 0}});
            run->height = std::max(run->height, run->m_children.back().laid->height);
            x += childNatural + m_spacing;
        }
        // The last run has not been closed by a following child, so it is added here.
        if (run)
            laid->m_runs.push_back(std::move(run));
        for (const auto &each : laid->m_runs)
            laid->height += each->height;
        if (laid->m_runs.size() > 1)
            laid->height += m_runSpacing * double(laid->m_runs.size() - 1);
        return laid;
    }

private:
    QList<ElementPtr> m_children;
    double m_spacing;
    double m_runSpacing;
};

// ---- box ----

class BoxLaid final : public Laid
{
public:
    // The border comes after the content so that nothing inside the box covers it.
    void paint(PaintContext &context, QPointF at) const override
    {
        const QRectF outer(at.x(), at.y(), width, height);
        context.fillBox(outer, *m_style);
        m_child->paint(context, at + QPointF(m_insetLeft, m_insetTop));
        context.strokeBox(outer, *m_style);
    }

    // A box that fits on one page stays whole and moves to the next page if necessary. A taller
    // one is recorded as a decoration, its content is split, and the page painter draws the
    // background and border around the part on each page.
    void split(PieceSink &sink) const override
    {
        if (height <= sink.pageHeight()) {
            Laid::split(sink);
            return;
        }
        const int decoration = sink.openDecoration(m_style, width, m_insetLeft);
        Piece top;
        top.height = m_insetTop;
        // Ties the upper inset to the first piece of the content, so that an empty strip of the
        // box does not stay behind at the foot of a page.
        top.keepWithNext = true;
        top.decoration = decoration;
        sink.add(top);
        m_child->split(sink);
        sink.closeDecoration(decoration, m_insetLeft);
        Piece bottom;
        // What remains is the lower padding plus the lower border. The box is already closed in
        // the sink, so the piece must name its decoration itself or it would belong to the parent
        // box.
        bottom.height = height - m_insetTop - m_child->height;
        bottom.decoration = decoration;
        sink.add(bottom);
    }

    // Points into the BoxElement, which must therefore live at least as long as this layout.
    const BoxStyle *m_style = nullptr;
    std::unique_ptr<Laid> m_child;
    double m_insetLeft = 0;
    double m_insetTop = 0;
};

class BoxElement final : public Element
{
public:
    BoxElement(ElementPtr child, BoxStyle style)
        : m_child(std::move(child))
        , m_style(std::move(style))
    { }

    // Without a fixed width a box takes all the width its container offers.
    bool stretches() const override { return !m_style.width; }

    double naturalWidth(LayoutContext &context) const override
    {
        if (m_style.width)
            return *m_style.width;
        return m_child->naturalWidth(context) + horizontalInsets();
    }

    std::unique_ptr<Laid> layout(LayoutContext &context, double width) const override
    {
        auto laid = std::make_unique<BoxLaid>();
        laid->m_style = &m_style;
        // A fixed width wins over the width offered, even a narrower one. With width 100, padding
        // of 10 on each side and a border of 1, the child gets 100 - 20 - 2 = 78.
        laid->width = m_style.width.value_or(width);
        const double inner = std::max(0.0, laid->width - horizontalInsets());
        laid->m_child = m_child->layout(context, childWidth(context, *m_child, inner));
        laid->m_insetLeft = m_style.borderWidth + m_style.padding.left();
        laid->m_insetTop = m_style.borderWidth + m_style.padding.top();
        laid->height = laid->m_child->height + m_style.padding.top() + m_style.padding.bottom()
            + 2 * m_style.borderWidth;
        return laid;
    }

private:
    double horizontalInsets() const
    {
        return m_style.padding.left() + m_style.padding.right() + 2 * m_style.borderWidth;
    }

    ElementPtr m_child;
    BoxStyle m_style;
};

// ---- table ----

class TableLaid;

// One row, or the header when m_row is negative. It stores no cell text unless a cell wraps; paint
// reads the strings from the table's spec through m_table.
class TableRowLaid final : public Laid
{
public:
    void paint(PaintContext &context, QPointF at) const override;

    const TableLaid *m_table = nullptr;
    int m_row = -1; // -1: the header
    // Only for rows with a cell that wraps: the lines of every cell.
    QList<QStringList> m_wrapped;
};

// The laid out table. Pieces and rows keep pointers to this object and to elements of m_rows, so
// neither may be moved or resized once the table has been laid out and split.
class TableLaid final : public Laid
{
public:
    // For a table drawn in one go, for instance inside a box that fits on a page. Paged tables
    // have their rows painted piece by piece and paintSpan called once per page; the result looks
    // the same.
    void paint(PaintContext &context, QPointF at) const override
    {
        double y = at.y();
        m_header.paint(context, QPointF(at.x(), y));
        y += m_header.height;
        for (const TableRowLaid &row : m_rows) {
            row.paint(context, QPointF(at.x(), y));
            y += row.height;
        }
        paintSpan(context, at.x(), at.y(), y);
    }

    // The column rules run unbroken from the first row on the page to the last, and close the
    // table's foot there: one line each, not one per row, keeps a long table's file small.
    void paintSpan(PaintContext &context, double x, double top, double bottom) const override
    {
        if (m_spec->borderWidth <= 0)
            return;
        context.usePen(m_spec->borderColor, m_spec->borderWidth);
        const double half = m_spec->borderWidth / 2;
        const qsizetype columns = m_columnX.size() - 1;
        QVarLengthArray<QLineF, 16> lines;
        for (qsizetype c = 0; c <= columns; ++c) {
            // Inner rules are centred on the column boundary. The two outer ones move inward by
            // half the rule's width so that they do not stick out of the table.
            double lineX = x + m_columnX[c];
            if (c == 0)
                lineX += half;
            else if (c == columns)
                lineX -= half;
            lines.append(QLineF(lineX, top, lineX, bottom));
        }
        lines.append(QLineF(x + half, bottom - half, x + width - half, bottom - half));
        context.drawLines(lines.constData(), lines.size());
    }

    void split(PieceSink &sink) const override
    {
        Piece header;
        header.node = &m_header;
        header.height = m_header.height;
        // Keeps the header with the first row; a table without rows has nothing to keep it with.
        header.keepWithNext = !m_rows.empty();
        header.span = this;
        const int headerIndex = sink.add(header);
        for (const TableRowLaid &row : m_rows) {
            Piece piece;
            piece.node = &row;
            piece.height = row.height;
            // Tells the paginator which piece to put above this row when the row starts a new
            // page.
            piece.repeatHeader = headerIndex;
            piece.span = this;
            sink.add(piece);
        }
    }

    // Points into the TableElement, so the element must outlive the layout.
    const TableSpec *m_spec = nullptr;
    QList<double> m_columnX; // left edges, then the right edge of the last column
    TableRowLaid m_header;
    std::vector<TableRowLaid> m_rows;
    double m_headerLineHeight = 0;
    double m_headerBaseline = 0;
    double m_cellLineHeight = 0;
    double m_cellBaseline = 0;
};

void TableRowLaid::paint(PaintContext &context, QPointF at) const
{
    const TableSpec &spec = *m_table->m_spec;
    const bool header = m_row < 0;
    // Rows may have fewer cells than the table has columns; a missing cell is left blank further
    // down.
    const QStringList &cells = header ? spec.headers : spec.rows[m_row];
    const TextStyle &style = header ? spec.headerStyle : spec.cellStyle;
    const double lineHeight = header ? m_table->m_headerLineHeight : m_table->m_cellLineHeight;
    const double baseline = header ? m_table->m_headerBaseline : m_table->m_cellBaseline;
    const QList<double> &columnX = m_table->m_columnX;
    const qsizetype columns = columnX.size() - 1;

    if (header && spec.headerFill)
        context.fillRect(QRectF(at.x(), at.y(), width, height), *spec.headerFill);

    // The entries point at strings in the spec or in m_wrapped, both of which outlast the
    // drawTexts call below, so no text is copied.
    QVarLengthArray<PaintContext::PlacedText, 16> texts;
    auto place = [&](qsizetype c, const QString *lines, qsizetype count) {
        const double left = at.x() + columnX[c] + spec.cellPadding;
        const double inner = columnX[c + 1] - columnX[c] - 2 * spec.cellPadding;
        // Centres the block of lines in the row. In a row 30 high, two lines of 10 with their
        // baseline at 8 start 5 down, which puts the first baseline at 13 and the second at 23.
        double y = at.y() + (height - lineHeight * double(count)) / 2 + baseline;
        // Columns past the end of the alignment list are aligned to the start.
        const Align align = c < spec.columnAlign.size() ? spec.columnAlign[c] : Align::start;
        for (qsizetype i = 0; i < count; ++i, y += lineHeight) {
            const QString &line = lines[i];
            if (line.isEmpty())
                continue;
            double x = left;
            if (align != Align::start) {
                const double free = inner - context.textWidth(style, line);
                x += align == Align::center ? free / 2 : free;
            }
            texts.append({QPointF(x, y), &line});
        }
    };
    for (qsizetype c = 0; c < columns; ++c) {
        // When one cell wraps, m_wrapped has an entry for every column, so it replaces the spec's
        // cells for the entire row.
        if (!m_wrapped.isEmpty())
            place(c, m_wrapped[c].constData(), m_wrapped[c].size());
        else if (c < cells.size())
            place(c, &cells[c], 1);
    }
    context.drawTexts(style, texts.constData(), texts.size());

    // Only the rule above the row: the column rules and the foot are the table's, per page.
    if (spec.borderWidth <= 0)
        return;
    context.usePen(spec.borderColor, spec.borderWidth);
    const double half = spec.borderWidth / 2;
    const QLineF above(at.x() + half, at.y() + half, at.x() + width - half, at.y() + half);
    context.drawLines(&above, 1);
}

class TableElement final : public Element
{
public:
    explicit TableElement(TableSpec spec)
        : m_spec(std::move(spec))
    { }

    double naturalWidth(LayoutContext &context) const override
    {
        double total = 0;
        for (double width : naturalColumns(context, nullptr))
            total += width;
        return total;
    }

    std::unique_ptr<Laid> layout(LayoutContext &context, double width) const override
    {
        // Text widths from the natural pass, header first and then row by row. They let layout
        // decide about wrapping without measuring the cells again.
        std::vector<float> cellWidths;
        const QList<double> natural = naturalColumns(context, &cellWidths);
        const qsizetype columns = natural.size();
        auto laid = std::make_unique<TableLaid>();
        laid->m_spec = &m_spec;
        laid->width = width;
        laid->m_headerLineHeight = context.lineHeight(m_spec.headerStyle);
        laid->m_headerBaseline = context.baseline(m_spec.headerStyle);
        laid->m_cellLineHeight = context.lineHeight(m_spec.cellStyle);
        laid->m_cellBaseline = context.baseline(m_spec.cellStyle);

        const QList<double> widths = columnWidths(natural, width);
        laid->m_columnX.append(0);
        double x = 0;
        for (double each : widths) {
            x += each;
            laid->m_columnX.append(x);
        }
        // Pins the last edge to the exact width, as adding up the columns can leave a rounding
        // error at the table's right side.
        laid->m_columnX.back() = width;

        const double padding = 2 * m_spec.cellPadding;
        // Lays out the header and the rows alike. The cells are wrapped only if one is too wide or
        // holds a line break; otherwise m_wrapped stays empty and the row is one line high.
        auto layRow = [&](TableRowLaid &row, const QStringList &cells, const TextStyle &style,
                          double lineHeight, const float *measured) {
            row.m_table = laid.get();
            row.width = width;
            bool wraps = false;
            for (qsizetype c = 0; c < columns && !wraps; ++c) {
                const double inner = laid->m_columnX[c + 1] - laid->m_columnX[c] - padding;
                // The measured width was rounded to float while the column was sized in double.
                // The tolerance stops a cell that exactly fills its column from wrapping over that
                // difference.
                wraps = measured[c] > inner + 1e-3
                    || (c < cells.size() && cells[c].contains(QLatin1Char('\n')));
            }
            qsizetype lines = 1;
            if (wraps) {
                for (qsizetype c = 0; c < columns; ++c) {
                    const double inner = laid->m_columnX[c + 1] - laid->m_columnX[c] - padding;
                    // At least 1 is passed on, because the padding can use up a narrow column and
                    // leave a width of zero or less.
                    row.m_wrapped.append(context.wrap(
                        style, c < cells.size() ? cells[c] : QString(), std::max(1.0, inner)));
                    lines = std::max(lines, row.m_wrapped.back().size());
                }
            }
            // The tallest cell sets the height: two lines of 12 with a cell padding of 4 give 24 +
            // 8 = 32.
            row.height = lineHeight * double(lines) + padding;
        };

        layRow(laid->m_header, m_spec.headers, m_spec.headerStyle, laid->m_headerLineHeight,
               cellWidths.data());
        laid->m_header.m_row = -1;
        // Sized once before the rows are filled in, so that their addresses stay fixed for the
        // pieces that will point to them.
        laid->m_rows.resize(std::size_t(m_spec.rows.size()));
        for (qsizetype r = 0; r < m_spec.rows.size(); ++r) {
            TableRowLaid &row = laid->m_rows[std::size_t(r)];
            row.m_row = int(r);
            // Row r starts at (r + 1) * columns in the measured widths, since the header occupies
            // the first block.
            layRow(row, m_spec.rows[r], m_spec.cellStyle, laid->m_cellLineHeight,
                   cellWidths.data() + std::size_t(r + 1) * std::size_t(columns));
        }
        laid->height = laid->m_header.height;
        for (const TableRowLaid &row : laid->m_rows)
            laid->height += row.height;
        return laid;
    }

private:
    // Stretched in proportion when the content fits. When it does not, the narrow columns keep
    // their natural widths and only the widest share what is left, wrapping: a long text column
    // should not make every date and count in the table break over lines.
    static QList<double> columnWidths(const QList<double> &natural, double width)
    {
        const qsizetype columns = natural.size();
        double total = 0;
        for (double each : natural)
            total += each;
        QList<double> widths(columns, 0.0);
        if (columns == 0)
            return widths;
        if (total <= width) {
            // Natural widths of 60 and 40 in a table of 200 become 120 and 80. If every natural
            // width is zero there is no proportion to follow, and the columns are made equal.
            for (qsizetype c = 0; c < columns; ++c)
                widths[c] = total > 0 ? natural[c] * width / total : width / double(columns);
            return widths;
        }
        QList<bool> settled(columns, false);
        double remaining = width;
        qsizetype open = columns;
        bool changed = true;
        // Each pass settles columns that need no more than an equal share; what they leave over
        // raises the share, so further columns may fit in the next pass. With 50, 120 and 400 in
        // 300, the share is 100 and 50 settles; then 250 / 2 = 125 and 120 settles; the last
        // column gets the remaining 130.
        while (changed && open > 0) {
            changed = false;
            const double share = remaining / double(open);
            for (qsizetype c = 0; c < columns; ++c) {
                if (!settled[c] && natural[c] <= share) {
                    settled[c] = true;
                    widths[c] = natural[c];
                    remaining -= natural[c];
                    --open;
                    changed = true;
                }
            }
        }
        for (qsizetype c = 0; c < columns; ++c) {
            if (!settled[c])
                widths[c] = remaining / double(open);
        }
        return widths;
    }

    // The widest cell of each column, padded; every cell's own text width goes to cellWidths
    // (header first, row by row) so that layout does not measure twice.
    QList<double> naturalColumns(LayoutContext &context, std::vector<float> *cellWidths) const
    {
        // The longest row decides the number of columns, even when there are fewer headers.
        qsizetype columns = m_spec.headers.size();
        for (const QStringList &cells : m_spec.rows)
            columns = std::max(columns, cells.size());
        QList<double> widths(columns, 0.0);
        if (cellWidths)
            cellWidths->assign(std::size_t(columns) * std::size_t(m_spec.rows.size() + 1), 0.0f);
        auto measure = [&](const QStringList &cells, const TextStyle &style, std::size_t row) {
            for (qsizetype c = 0; c < cells.size(); ++c) {
                double width = 0;
                if (cells[c].contains(QLatin1Char('\n'))) {
                    const QStringList lines = cells[c].split(QLatin1Char('\n'));
                    for (const QString &line : lines)
                        width = std::max(width, context.textWidth(style, line));
                } else {
                    width = context.textWidth(style, cells[c]);
                }
                // Column widths include the padding, whereas the stored cell widths below do not;
                // layout subtracts the padding from the column before comparing them.
                widths[c] = std::max(widths[c], width + 2 * m_spec.cellPadding);
                if (cellWidths)
                    (*cellWidths)[row * std::size_t(columns) + std::size_t(c)] = float(width);
            }
        };
        measure(m_spec.headers, m_spec.headerStyle, 0);
        for (qsizetype r = 0; r < m_spec.rows.size(); ++r)
            measure(m_spec.rows[r], m_spec.cellStyle, std::size_t(r + 1));
        return widths;
    }

    TableSpec m_spec;
};

} // namespace

ElementPtr text(QString content, TextStyle style, Align align)
{
    return std::make_shared<TextElement>(std::move(content), std::move(style), align);
}

// Without a colour the gap is disposable, so a spacer that would land at the top of a page
// disappears.
ElementPtr spacer(double height)
{
    return std::make_shared<GapElement>(height, std::nullopt);
}

// The colour makes it a visible line that is kept at the top of a page, unlike a spacer.
ElementPtr rule(double height, QColor colour)
{
    return std::make_shared<GapElement>(height, std::move(colour));
}

ElementPtr column(QList<ElementPtr> children, double spacing)
{
    return std::make_shared<ColumnElement>(std::move(children), spacing);
}

ElementPtr row(QList<RowItem> items, double spacing)
{
    return std::make_shared<RowElement>(std::move(items), spacing);
}

ElementPtr flow(QList<ElementPtr> children, double spacing, double runSpacing)
{
    return std::make_shared<FlowElement>(std::move(children), spacing, runSpacing);
}

ElementPtr box(ElementPtr child, BoxStyle style)
{
    return std::make_shared<BoxElement>(std::move(child), std::move(style));
}

// The element owns the spec, and layouts refer to it instead of copying, so the returned pointer
// must be held until painting is done.
ElementPtr table(TableSpec spec)
{
    return std::make_shared<TableElement>(std::move(spec));
}

} // namespace platform::pdf
