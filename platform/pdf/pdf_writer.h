#pragma once

// Writes a PDF file itself: pages of rectangles, lines and text, the text in the TrueType fonts
// it was shaped with, embedded as subsets. Qt's PDF engine writes every glyph with a move of its
// own, which for a long table is most of the file and most of the time spent compressing it;
// here a run of text is one string placed once, and the font's own widths space its glyphs.
// Only the PDF layer's own sources use it.

#include <QByteArray>
#include <QColor>
#include <QLineF>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <stdexcept>
#include <vector>

namespace platform::pdf {

// A font whose outlines cannot be embedded by this writer (no TrueType glyph table): the
// document is then written by Qt's PDF engine instead.
class UnembeddableFont : public std::runtime_error
{
public:
    UnembeddableFont()
        : std::runtime_error("font without TrueType outlines")
    { }
};

class PdfWriter
{
public:
    PdfWriter();
    ~PdfWriter();
    PdfWriter(const PdfWriter &) = delete;
    PdfWriter &operator=(const PdfWriter &) = delete;

    // Coordinates on a page run from its top left corner, in points, as the layout's do.
    void beginPage(QSizeF size);
    void endPage();

    // Colours are opaque; their alpha is not written.
    void setFill(const QColor &colour);
    // Square caps and mitred joins, as the layout draws its rules and borders.
    void setStroke(const QColor &colour, double width);
    void fillRect(const QRectF &rect);
    void fillRoundedRect(const QRectF &rect, double radius);
    void strokeRect(const QRectF &rect);
    void strokeRoundedRect(const QRectF &rect, double radius);
    void strokeLines(const QLineF *lines, qsizetype count);

    // Glyphs of one font placed from origin (each position relative to it, on the baseline);
    // unicodes holds the character of each glyph (0 when unknown) for copying and searching.
    // In the fill colour. Throws UnembeddableFont.
    void drawGlyphs(const QRawFont &font, QPointF origin, const quint32 *glyphs,
                    const QPointF *positions, const char16_t *unicodes, qsizetype count);

    QByteArray finish(const QString &title, const QString &creator);

private:
    struct Font;
    struct State;

    Font &fontOf(const QRawFont &raw);
    void endText();
    int newObject();
    void beginObject(int id);
    void writeStream(int id, const QByteArray &data, const QByteArray &extraEntries = {});
    void writeFont(Font &font);

    QByteArray m_out;
    std::vector<qint64> m_offsets; // by object number; 0: not written yet
    std::vector<int> m_pages;
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::vector<std::pair<QRawFont, Font *>> m_rawFonts;
    std::unique_ptr<State> m_state;
    QByteArray m_content;
    QByteArray m_scratch;
    QSizeF m_pageSize;
};

} // namespace platform::pdf
