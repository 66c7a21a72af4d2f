#pragma once

// The machinery between elements and pages: fonts measured once per style, laid-out content,
// and the pieces pagination moves between pages. Only the PDF layer's own sources use it.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPointF>
#include <QRawFont>
#include <memory>
#include <vector>

#include "platform/pdf/pdf_elements.h"
#include "platform/pdf/pdf_writer.h"

class QPaintDevice;

namespace platform::pdf {

// A text shaped once: its glyphs, by the font that holds them, placed from the start of its
// baseline.
struct ShapedText
{
    struct Run
    {
        QRawFont font;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
        std::vector<char16_t> unicodes; // the character of each glyph, 0 when unknown
    };
    std::vector<Run> runs;
};

// One font and its metrics per distinct size and weight, and per distinct text its width and
// its glyphs: a large table repeats the same names, days and times on row after row, and
// measuring and shaping are its hot path.
class FontCache
{
public:
    struct Face
    {
        int key = 0;
        QFont font;
        QFontMetricsF metrics;
        double ascent = 0;
        double descent = 0;
        QHash<QString, double> widths;
        QHash<QString, ShapedText> shaped;
    };

    explicit FontCache(QPaintDevice *device)
        : m_device(device)
    { }
    const Face &face(const TextStyle &style) { return faceOf(style); }
    double width(const TextStyle &style, const QString &text);
    // Valid until the next text of the style is shaped.
    const ShapedText &shaped(const TextStyle &style, const QString &text);

private:
    Face &faceOf(const TextStyle &style);

    QPaintDevice *m_device;
    std::vector<std::unique_ptr<Face>> m_faces;
};

class LayoutContext
{
public:
    explicit LayoutContext(QPaintDevice *device)
        : m_fonts(device)
    { }

    FontCache &fonts() { return m_fonts; }
    double textWidth(const TextStyle &style, const QString &text);
    double lineHeight(const TextStyle &style);
    // From the top of a line to its baseline.
    double baseline(const TextStyle &style);
    // The text broken into lines no wider than the width.
    QStringList wrap(const TextStyle &style, const QString &text, double width);

private:
    FontCache m_fonts;
};

// Draws on a page of the PDF writer, or through a painter on Qt's PDF engine when a font
// cannot be embedded by the writer. Sets fonts and pens only when they change: each change is
// written to the file.
class PaintContext
{
public:
    PaintContext(QPainter &painter, FontCache &fonts)
        : m_painter(&painter)
        , m_fonts(fonts)
    { }
    PaintContext(PdfWriter &writer, FontCache &fonts)
        : m_writer(&writer)
        , m_fonts(fonts)
    { }

    void drawText(const TextStyle &style, QPointF baseline, const QString &text);

    struct PlacedText
    {
        QPointF baseline;
        const QString *text = nullptr;
    };
    // Texts of one style drawn together, as one glyph run per font: the cells of a table row
    // become one text object of the file instead of one each, and stay real, selectable text.
    void drawTexts(const TextStyle &style, const PlacedText *texts, qsizetype count);
    double textWidth(const TextStyle &style, const QString &text);
    void usePen(const QColor &colour, double width);
    void fillRect(const QRectF &rect, const QColor &colour);
    // Fill and border of a box whose outer edges are the rectangle.
    void fillBox(const QRectF &rect, const BoxStyle &style);
    void strokeBox(const QRectF &rect, const BoxStyle &style);
    // In the current pen.
    void drawLines(const QLineF *lines, qsizetype count);

private:
    struct Batch
    {
        QRawFont font;
        std::vector<quint32> glyphs;
        std::vector<QPointF> positions;
    };

    QPainter *m_painter = nullptr;
    PdfWriter *m_writer = nullptr;
    FontCache &m_fonts;
    int m_fontKey = -1;
    QColor m_penColour;
    double m_penWidth = -1;
    std::vector<Batch> m_batches; // kept between calls for their capacity
};

class Laid;

// An unbreakable strip of content, at a horizontal offset from the page's content edge.
struct Piece
{
    const Laid *node = nullptr; // none: the padding and border of a box split over pages
    double x = 0;
    double height = 0;
    int decoration = -1; // innermost split box the piece lies in
    int repeatHeader = -1; // the piece to repeat above this one at the top of a page
    // Drawn once over the pieces it owns on each page (a table's column rules), after them.
    const class Laid *span = nullptr;
    bool discardAtTop = false; // a gap, dropped where a page begins
    bool keepWithNext = false;
};

// A box split over pages: drawn around its pieces on each page they reach.
struct Decoration
{
    const BoxStyle *style = nullptr;
    double x = 0;
    double width = 0;
    int parent = -1;
};

class PieceSink
{
public:
    explicit PieceSink(double pageHeight)
        : m_pageHeight(pageHeight)
    { }

    double pageHeight() const { return m_pageHeight; }
    // Returns the piece's index.
    int add(Piece piece);
    int openDecoration(const BoxStyle *style, double width, double inset);
    void closeDecoration(int index, double inset);
    const QList<Piece> &pieces() const { return m_pieces; }
    const std::vector<Decoration> &decorations() const { return m_decorations; }

private:
    double m_pageHeight;
    double m_x = 0;
    int m_decoration = -1;
    QList<Piece> m_pieces;
    std::vector<Decoration> m_decorations;
};

// Content laid out at a width. Its height is final.
class Laid
{
public:
    virtual ~Laid() = default;
    virtual void paint(PaintContext &context, QPointF at) const = 0;
    // Splits into pieces the pages may divide; by default the whole is one piece.
    virtual void split(PieceSink &sink) const;
    // What the pieces naming this one as their span share on a page: x is the content edge the
    // pieces are offset from, top and bottom the span's extent on the page.
    virtual void paintSpan(PaintContext &, double, double, double) const { }

    double width = 0;
    double height = 0;
};

} // namespace platform::pdf
