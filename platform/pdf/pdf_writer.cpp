/*
 * Builds a PDF document in memory, with pages of rectangles, lines and glyph runs, and embeds a
 * cut-down copy of each TrueType face drawn. Drawing calls append operators to m_content, the
 * current page's content, and endPage compresses that into m_out as finished objects. Glyph use
 * gathers in a Font across pages, so the fonts can only be written by finish, after the last page.
 * The expected order is beginPage, drawing, endPage for each page, then finish once. m_offsets
 * holds the byte position of each object in m_out. Ids 1 to 4 are set aside for the catalog, page
 * tree, resources and document information, so pages can refer to them before they are written.
 */
#include "platform/pdf/pdf_writer.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <zlib.h>

#include "platform/errors/errors.h"

namespace platform::pdf {

namespace {

// Streams are compressed fast: on a month's hours table zlib's default level takes a quarter
// longer over the whole document for a file a sixth smaller.
constexpr int kCompressionLevel = 1;
// Glyphs closer than this (in points) to where the font's widths put them are left there: the
// shaper's positions are rounded to 1/64 of a point, so they stray from the widths by a little
// on every glyph, and correcting each would double the text written.
constexpr double kPositionTolerance = 0.05;
// Length of a corner curve's control handles as a share of the radius, which brings one Bézier
// curve very close to a quarter circle.
constexpr double kKappa = 0.5522847498;

// ---- numbers and strings ----

void appendInt(QByteArray &out, qint64 value)
{
    // Digits are produced lowest first, so they are filled in from the end of the buffer
    // backwards. 24 bytes are enough for the 19 digits and sign of a 64-bit value.
    char buffer[24];
    char *end = buffer + sizeof buffer;
    char *p = end;
    const bool negative = value < 0;
    quint64 magnitude = negative ? quint64(-value) : quint64(value);
    // The body runs at least once, so that zero is written as "0" and not as nothing.
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = '-';
    out.append(p, end - p);
}

// Three decimals at most, no trailing zeros, then a space.
void appendNumber(QByteArray &out, double value)
{
    // PDF has no notation for infinity or NaN, so either becomes 0.
    if (!std::isfinite(value))
        value = 0;
    // Rounding happens once, on the whole value, so a carry reaches the integer part: 1.9996
    // becomes 2000 thousandths and is written "2 ".
    const qint64 thousandths = std::llround(value * 1000);
    qint64 whole = thousandths / 1000;
    qint64 fraction = thousandths % 1000;
    // The sign is written separately because the integer part can be zero and lose it: -0.5 gives
    // whole 0 and fraction -500, and comes out as "-0.5 ". A value that rounds to zero gets no
    // sign.
    if (thousandths < 0) {
        out.append('-');
        whole = -whole;
        fraction = -fraction;
    }
    appendInt(out, whole);
    if (fraction != 0) {
        // The fraction is padded to three digits and then trimmed from the right: 1.25 gives
        // ".250", cut to ".25". The loop stops before the point because a fraction other than zero
        // has a digit other than zero.
        char digits[4] = {char('.'), char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                          char('0' + fraction % 10)};
        int length = 4;
        while (digits[length - 1] == '0')
            --length;
        out.append(digits, length);
    }
    out.append(' ');
}

void appendColour(QByteArray &out, const QColor &colour)
{
    appendNumber(out, colour.redF());
    appendNumber(out, colour.greenF());
    appendNumber(out, colour.blueF());
}

// A glyph id as two bytes of a literal string.
void appendGlyph(QByteArray &out, quint32 glyph)
{
    // High byte first, as Identity-H reads codes. Brackets and backslashes would upset the
    // string's syntax, and a reader turns a bare carriage return into a line feed, which would
    // change the glyph. Glyph 40 (0x0028) is thus written as a zero byte, a backslash and "(".
    const char bytes[2] = {char((glyph >> 8) & 0xFF), char(glyph & 0xFF)};
    for (char byte : bytes) {
        if (byte == '(' || byte == ')' || byte == '\\')
            out.append('\\').append(byte);
        else if (byte == '\r')
            out.append("\\r", 2);
        else
            out.append(byte);
    }
}

void appendHex16(QByteArray &out, quint32 value)
{
    static const char digits[] = "0123456789ABCDEF";
    const char text[4] = {digits[(value >> 12) & 0xF], digits[(value >> 8) & 0xF],
                          digits[(value >> 4) & 0xF], digits[value & 0xF]};
    out.append(text, 4);
}

// Hexadecimal UTF-16 with a leading byte order mark, which tells readers that the string is
// Unicode. Characters beyond 16 bits come out as their two surrogates, as QString stores them.
QByteArray textString(const QString &text)
{
    QByteArray out("<FEFF");
    for (const QChar c : text)
        appendHex16(out, c.unicode());
    out.append('>');
    return out;
}

QByteArray literalString(const QByteArray &latin)
{
    QByteArray out("(");
    for (const char c : latin) {
        if (c == '(' || c == ')' || c == '\\')
            out.append('\\');
        out.append(c);
    }
    out.append(')');
    return out;
}

QByteArray compressed(const QByteArray &data)
{
    // size goes into compress2 as the room available and comes back as the length used, hence the
    // resize afterwards. compressBound gives the worst case, so data that does not shrink still
    // fits.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()),
                  kCompressionLevel)
        != Z_OK)
        throw StateError(QStringLiteral("The PDF document could not be written."));
    out.resize(qsizetype(size));
    return out;
}

// ---- TrueType tables ----

quint16 u16(const QByteArray &table, qsizetype at)
{
    // A read past the end gives 0 instead of failing, so the table parsers below can follow
    // offsets found in the font without checking each one. Table values are big-endian.
    if (at + 2 > table.size())
        return 0;
    const auto *p = reinterpret_cast<const uchar *>(table.constData() + at);
    return quint16((p[0] << 8) | p[1]);
}

qint16 s16(const QByteArray &table, qsizetype at)
{
    return qint16(u16(table, at));
}

quint32 u32(const QByteArray &table, qsizetype at)
{
    return (quint32(u16(table, at)) << 16) | u16(table, at + 2);
}

void put16(QByteArray &out, quint32 value)
{
    out.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}

void put32(QByteArray &out, quint32 value)
{
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
}

// Overwrites two bytes in place, where put16 appends; a position past the end is ignored.
void set16(QByteArray &table, qsizetype at, quint32 value)
{
    if (at + 2 > table.size())
        return;
    table[at] = char((value >> 8) & 0xFF);
    table[at + 1] = char(value & 0xFF);
}

// Sum of the table's big-endian 32-bit words, wrapping on overflow. A short tail counts as if
// padded with zeros, matching the padding subset writes: bytes 01 02 03 add 0x01020300.
quint32 checksum(const QByteArray &table)
{
    quint32 sum = 0;
    for (qsizetype i = 0; i < table.size(); i += 4) {
        quint32 word = 0;
        for (int b = 0; b < 4; ++b)
            word = (word << 8) | (i + b < table.size() ? uchar(table[i + b]) : 0);
        sum += word;
    }
    return sum;
}

// The PostScript name of the font (name id 6), or its family without spaces.
QByteArray postScriptName(const QRawFont &raw)
{
    // The table has a 6-byte header and then 12-byte records, whose string offsets count from the
    // storage position in the header. The result serves both as the name in the PDF and as part of
    // the key by which fontOf recognises a face.
    const QByteArray names = raw.fontTable("name");
    const quint16 count = u16(names, 2);
    const quint16 storage = u16(names, 4);
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype record = 6 + qsizetype(i) * 12;
        const quint16 platform = u16(names, record);
        const quint16 nameId = u16(names, record + 6);
        const quint16 length = u16(names, record + 8);
        const qsizetype offset = qsizetype(storage) + u16(names, record + 10);
        if (nameId != 6 || offset + length > names.size())
            continue;
        QByteArray name;
        // Platforms 0 and 3 store two-byte characters and platform 1 single bytes. Just printable
        // ASCII without spaces is kept, since a space would end a PDF name; a record that leaves
        // nothing lets the search go on.
        if (platform == 3 || platform == 0) {
            for (qsizetype c = 0; c + 1 < length; c += 2) {
                const quint16 unit = u16(names, offset + c);
                if (unit > 32 && unit < 127)
                    name.append(char(unit));
            }
        } else if (platform == 1) {
            for (qsizetype c = 0; c < length; ++c) {
                const char ch = names[offset + c];
                if (ch > 32 && ch < 127)
                    name.append(ch);
            }
        }
        if (!name.isEmpty())
            return name;
    }
    QByteArray fallback;
    for (const QChar c : raw.familyName() + raw.styleName()) {
        if (c.unicode() > 32 && c.unicode() < 127 && c != QLatin1Char(' '))
            fallback.append(char(c.unicode()));
    }
    return fallback.isEmpty() ? QByteArray("Font") : fallback;
}

} // namespace

// ---- fonts ----

struct PdfWriter::Font
{
    QRawFont raw;
    int number = 0; // the /F resource name
    int object = 0; // the Type0 font's object, referred to from the resources
    QByteArray name;
    QByteArray head, hhea, maxp, hmtx, loca, glyf;
    QList<QByteArray> extraTags; // hinting tables, copied as they are
    QList<QByteArray> extraTables;
    int glyphCount = 0;
    int unitsPerEm = 1000;
    std::vector<quint16> advances; // font units, by glyph
    // Not zero for glyphs to embed, by glyph number. drawGlyphs marks what is drawn, and subset
    // adds glyph 0 and the components of composites.
    std::vector<uchar> used;
    // The UTF-16 unit each glyph stands for, by glyph number, or 0 if none was given; writeFont
    // makes the text extraction map from it.
    std::vector<char16_t> unicodes;

    // Width in points at the given size: 1024 units in a 2048-unit font at size 10 give 5. A glyph
    // outside the font has no width.
    double advance(quint32 glyph, double size) const
    {
        const quint16 units = glyph < advances.size() ? advances[glyph] : 0;
        return double(units) * size / double(unitsPerEm);
    }

    // Start of a glyph's data in glyf; its end is the next glyph's offset. Byte 50 of head selects
    // the loca format, and the short one stores half the offset, so 30 means byte 60.
    quint32 glyphOffset(quint32 glyph) const
    {
        return u16(head, 50) == 0 ? quint32(u16(loca, qsizetype(glyph) * 2)) * 2
                                  : u32(loca, qsizetype(glyph) * 4);
    }

    // The glyph table of the used glyphs (and the parts of composite ones) under their own
    // numbers; every other glyph is left empty.
    QByteArray subset()
    {
        // Works as a stack: each composite popped may push components, which may be composites
        // themselves. A component is marked in used before it is pushed, so shared or circular
        // references are followed once.
        std::vector<quint32> pending;
        for (quint32 g = 0; g < used.size(); ++g) {
            if (used[g])
                pending.push_back(g);
        }
        used[0] = 1; // .notdef
        pending.push_back(0);
        while (!pending.empty()) {
            const quint32 g = pending.back();
            pending.pop_back();
            const quint32 start = glyphOffset(g);
            const quint32 end = glyphOffset(g + 1);
            // Empty glyphs and ranges outside glyf are passed over. A contour count of zero or
            // more means a simple outline with no components; a negative one marks a composite.
            if (end <= start || end > quint32(glyf.size()) || s16(glyf, start) >= 0)
                continue;
            // A composite: its components are glyphs too.
            qsizetype at = qsizetype(start) + 10;
            for (;;) {
                const quint16 flags = u16(glyf, at);
                const quint16 component = u16(glyf, at + 2);
                if (component < used.size() && !used[component]) {
                    used[component] = 1;
                    pending.push_back(component);
                }
                // Flags and component number take 4 bytes, the two arguments 4 or 2 more, then
                // comes an optional transform of 2, 4 or 8. Flags 0x0029 mean word arguments, one
                // scale and another component to follow, so the step is 4 + 4 + 2 = 10 bytes.
                at += 4 + ((flags & 0x0001) ? 4 : 2);
                if (flags & 0x0008)
                    at += 2;
                else if (flags & 0x0040)
                    at += 4;
                else if (flags & 0x0080)
                    at += 8;
                if (!(flags & 0x0020) || at >= qsizetype(end))
                    break;
            }
        }

        // Glyphs keep their numbers, so component references inside composites, the copied hmtx
        // table and the codes already written on the pages all stay valid. An unused glyph costs
        // one loca entry, equal to the next one, which marks it as empty.
        QByteArray newGlyf;
        QByteArray newLoca;
        for (int g = 0; g < glyphCount; ++g) {
            put32(newLoca, quint32(newGlyf.size()));
            if (!used[std::size_t(g)])
                continue;
            const quint32 start = glyphOffset(quint32(g));
            const quint32 end = glyphOffset(quint32(g) + 1);
            if (end > start && end <= quint32(glyf.size())) {
                newGlyf.append(glyf.constData() + start, end - start);
                while (newGlyf.size() % 4 != 0)
                    newGlyf.append('\0');
            }
        }
        // The extra last entry gives the end of the final glyph.
        put32(newLoca, quint32(newGlyf.size()));

        // The new loca has 32-bit offsets whatever the original used, so head has to say so. The
        // change is made on a copy because glyphOffset still reads the original format from head.
        QByteArray newHead = head;
        set16(newHead, 50, 1); // long offsets
        set16(newHead, 8, 0); // checksum adjustment, left out
        set16(newHead, 10, 0);

        // The table directory must be sorted by tag, and this list is already in that order. A
        // hinting table the font lacks comes back from value() as an empty array and is dropped
        // below.
        QList<QByteArray> tags{"cvt ", "fpgm", "glyf", "head", "hhea",
                               "hmtx", "loca", "maxp", "prep"};
        QList<QByteArray> tables;
        for (const QByteArray &tag : tags) {
            if (tag == "glyf")
                tables.append(newGlyf);
            else if (tag == "head")
                tables.append(newHead);
            else if (tag == "hhea")
                tables.append(hhea);
            else if (tag == "hmtx")
                tables.append(hmtx);
            else if (tag == "loca")
                tables.append(newLoca);
            else if (tag == "maxp")
                tables.append(maxp);
            else
                tables.append(extraTables.value(extraTags.indexOf(tag)));
        }
        // Runs backwards so that removing an entry does not shift those still to be looked at, and
        // removes from both lists to keep tags and tables in step.
        for (qsizetype i = tables.size() - 1; i >= 0; --i) {
            if (tables[i].isEmpty()) {
                tables.removeAt(i);
                tags.removeAt(i);
            }
        }

        // The header describes a binary search over the directory, based on the largest power of
        // two not above the table count. For 9 tables power is 8 and log2 is 3, and the fields
        // written are 128, 3 and 16.
        const int count = int(tables.size());
        int power = 1;
        int log2 = 0;
        while (power * 2 <= count) {
            power *= 2;
            ++log2;
        }
        QByteArray file;
        put32(file, 0x00010000);
        put16(file, quint32(count));
        put16(file, quint32(power * 16));
        put16(file, quint32(log2));
        put16(file, quint32(count * 16 - power * 16));
        // Data starts after the 12-byte header and 16 bytes per directory entry, at 156 for 9
        // tables. The directory gives each table's true length, while offsets move on by the
        // length rounded up to 4, just as the tables are padded when appended below.
        quint32 offset = quint32(12 + 16 * count);
        for (int i = 0; i < count; ++i) {
            file.append(tags[i]);
            put32(file, checksum(tables[i]));
            put32(file, offset);
            put32(file, quint32(tables[i].size()));
            offset += quint32((tables[i].size() + 3) / 4 * 4);
        }
        for (const QByteArray &table : std::as_const(tables)) {
            file.append(table);
            while (file.size() % 4 != 0)
                file.append('\0');
        }
        return file;
    }
};

// What the page's content has set, so that each change is written once.
struct PdfWriter::State
{
    // Empty until a colour is set on the page, so the first setFill or setStroke is written
    // whatever its colour.
    std::optional<QRgb> fill;
    std::optional<QRgb> stroke;
    // Must agree with the "1 w" that beginPage writes, or a first width of 1 would be wrongly
    // skipped.
    double lineWidth = 1;
    bool inText = false;
    const Font *textFont = nullptr;
    double textSize = 0;
    bool haveLine = false;
    // Where the last string began, not where it ended, because Td moves from the start of the
    // line.
    QPointF lineStart;
};

// The offset list starts with five entries: the free entry 0 and the fixed objects 1 to 4, so
// newObject hands out ids from 5. The four high bytes in the second line mark the file as binary
// for programs that would otherwise treat it as text.
PdfWriter::PdfWriter()
    : m_offsets(5, 0)
    , m_state(std::make_unique<State>())
{
    m_out.reserve(1 << 20);
    m_out.append("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

// Defined here because the owning pointers need the full definitions of Font and State to delete
// them.
PdfWriter::~PdfWriter() = default;

// Reserves an id without writing anything, so that other objects can refer to it early.
// beginObject has to follow before finish, or the cross-reference table would list offset 0 for
// it.
int PdfWriter::newObject()
{
    m_offsets.push_back(0);
    return int(m_offsets.size()) - 1;
}

// Records the current end of m_out as the object's position, so nothing may later be inserted or
// removed ahead of it. The previous object must already be closed.
void PdfWriter::beginObject(int id)
{
    m_offsets[std::size_t(id)] = m_out.size();
    appendInt(m_out, id);
    m_out.append(" 0 obj\n");
}

void PdfWriter::writeStream(int id, const QByteArray &data, const QByteArray &extraEntries)
{
    // Compression comes before beginObject because it can throw, and then no half-written object
    // is left in m_out. It also gives the packed length that /Length needs.
    const QByteArray packed = compressed(data);
    beginObject(id);
    m_out.append("<< /Length ");
    appendInt(m_out, packed.size());
    m_out.append(" /Filter /FlateDecode ").append(extraEntries).append(">>\nstream\n");
    m_out.append(packed);
    m_out.append("\nendstream\nendobj\n");
}

void PdfWriter::beginPage(QSizeF size)
{
    // Each page is a content stream of its own and starts from PDF's default graphics state, so
    // what the last page had set must be forgotten.
    m_pageSize = size;
    *m_state = State{};
    m_content.clear();
    m_content.reserve(1 << 16);
    // The layout's top-down coordinates; square caps and mitred joins throughout.
    m_content.append("1 0 0 -1 0 ");
    // Together with the "-1" this maps y to height - y: on a page 842 points high, y = 100 from
    // the top becomes 742 from the bottom.
    appendNumber(m_content, size.height());
    m_content.append("cm\n2 J 0 j 1 w\n");
}

void PdfWriter::endPage()
{
    endText();
    // The content stream is written first, then the page object that refers to it. Parent 2 and
    // resources 3 are written by finish, which also lists the page from m_pages.
    const int contents = newObject();
    writeStream(contents, m_content);
    const int page = newObject();
    beginObject(page);
    m_out.append("<< /Type /Page /Parent 2 0 R /Resources 3 0 R /MediaBox [0 0 ");
    appendNumber(m_out, m_pageSize.width());
    appendNumber(m_out, m_pageSize.height());
    m_out.append("] /Contents ");
    appendInt(m_out, contents);
    m_out.append(" 0 R >>\nendobj\n");
    m_pages.push_back(page);
    m_content.clear();
}

// Paths may not be drawn between BT and ET, so every shape method calls this first. Forgetting the
// font makes the next drawGlyphs write it again after opening a new text object.
void PdfWriter::endText()
{
    if (!m_state->inText)
        return;
    m_content.append("ET\n");
    m_state->inText = false;
    m_state->textFont = nullptr;
}

// Text is left open here, since colour operators are allowed inside a text object; runs in
// different colours can share one.
void PdfWriter::setFill(const QColor &colour)
{
    const QRgb rgb = colour.rgb();
    if (m_state->fill == rgb)
        return;
    appendColour(m_content, colour);
    m_content.append("rg\n");
    m_state->fill = rgb;
}

void PdfWriter::setStroke(const QColor &colour, double width)
{
    const QRgb rgb = colour.rgb();
    if (m_state->stroke != rgb) {
        appendColour(m_content, colour);
        m_content.append("RG\n");
        m_state->stroke = rgb;
    }
    if (m_state->lineWidth != width) {
        appendNumber(m_content, width);
        m_content.append("w\n");
        m_state->lineWidth = width;
    }
}

namespace {

// The rectangle, then how it is painted ("f" fills, "S" strokes).
void appendRect(QByteArray &out, const QRectF &rect, const char *paint)
{
    appendNumber(out, rect.x());
    appendNumber(out, rect.y());
    appendNumber(out, rect.width());
    appendNumber(out, rect.height());
    out.append("re ").append(paint).append('\n');
}

// Appends a closed path, clockwise on the page from the left end of the top edge, and leaves it to
// the caller to fill or stroke it.
void appendRoundedRect(QByteArray &out, const QRectF &rect, double radius)
{
    // A radius above half the shorter side would make opposite corners overlap: a 100 by 20
    // rectangle with radius 15 gets 10.
    const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    const double k = r * kKappa;
    const double left = rect.left();
    const double top = rect.top();
    const double right = rect.right();
    const double bottom = rect.bottom();
    auto point = [&out](double x, double y) {
        appendNumber(out, x);
        appendNumber(out, y);
    };
    point(left + r, top);
    out.append("m\n");
    point(right - r, top);
    out.append("l\n");
    point(right - r + k, top);
    point(right, top + r - k);
    point(right, top + r);
    out.append("c\n");
    point(right, bottom - r);
    out.append("l\n");
    point(right, bottom - r + k);
    point(right - r + k, bottom);
    point(right - r, bottom);
    out.append("c\n");
    point(left + r, bottom);
    out.append("l\n");
    point(left + r - k, bottom);
    point(left, bottom - r + k);
    point(left, bottom - r);
    out.append("c\n");
    point(left, top + r);
    out.append("l\n");
    point(left, top + r - k);
    point(left + r - k, top);
    point(left + r, top);
    out.append("c\nh\n");
}

} // namespace

void PdfWriter::fillRect(const QRectF &rect)
{
    endText();
    appendRect(m_content, rect, "f");
}

void PdfWriter::strokeRect(const QRectF &rect)
{
    endText();
    appendRect(m_content, rect, "S");
}

void PdfWriter::fillRoundedRect(const QRectF &rect, double radius)
{
    endText();
    appendRoundedRect(m_content, rect, radius);
    m_content.append("f\n");
}

void PdfWriter::strokeRoundedRect(const QRectF &rect, double radius)
{
    endText();
    appendRoundedRect(m_content, rect, radius);
    m_content.append("S\n");
}

// Every line is a subpath of its own, and one S at the end strokes them all together. An empty
// list returns early, which also leaves an open text object alone.
void PdfWriter::strokeLines(const QLineF *lines, qsizetype count)
{
    if (count <= 0)
        return;
    endText();
    for (qsizetype i = 0; i < count; ++i) {
        appendNumber(m_content, lines[i].x1());
        appendNumber(m_content, lines[i].y1());
        m_content.append("m ");
        appendNumber(m_content, lines[i].x2());
        appendNumber(m_content, lines[i].y2());
        m_content.append("l\n");
    }
    m_content.append("S\n");
}

// Finds or creates the Font for a raw font. An exact match in m_rawFonts is the quick way;
// otherwise a face with the same name, weight and style is reused and the new raw font remembered
// for it. The reference stays valid as m_fonts grows, because each Font has its own allocation.
PdfWriter::Font &PdfWriter::fontOf(const QRawFont &raw)
{
    for (const auto &[known, font] : m_rawFonts) {
        if (known == raw)
            return *font;
    }
    // One embedded font per face, whatever the sizes it is drawn at.
    const QByteArray name = postScriptName(raw);
    for (const auto &font : m_fonts) {
        if (font->name == name && font->raw.weight() == raw.weight()
            && font->raw.style() == raw.style()) {
            m_rawFonts.emplace_back(raw, font.get());
            return *font;
        }
    }
    auto font = std::make_unique<Font>();
    font->raw = raw;
    font->name = name;
    font->head = raw.fontTable("head");
    font->hhea = raw.fontTable("hhea");
    font->maxp = raw.fontTable("maxp");
    font->hmtx = raw.fontTable("hmtx");
    font->loca = raw.fontTable("loca");
    font->glyf = raw.fontTable("glyf");
    // These minimum sizes cover the fixed positions read from the three header tables. Both throws
    // come before newObject and before the font is stored, so a rejected font leaves nothing
    // behind in the document.
    if (font->head.size() < 54 || font->hhea.size() < 36 || font->maxp.size() < 6
        || font->hmtx.isEmpty() || font->loca.isEmpty() || font->glyf.isEmpty())
        throw UnembeddableFont();
    for (const char *tag : {"cvt ", "fpgm", "prep"}) {
        const QByteArray table = raw.fontTable(tag);
        if (!table.isEmpty()) {
            font->extraTags.append(QByteArray(tag));
            font->extraTables.append(table);
        }
    }
    font->glyphCount = u16(font->maxp, 4);
    // The lower limit keeps the divisions by unitsPerEm away from zero.
    font->unitsPerEm = std::max<int>(16, u16(font->head, 18));
    const int metrics = std::max<int>(1, u16(font->hhea, 34));
    font->advances.resize(std::size_t(font->glyphCount));
    // hmtx has full 4-byte entries just for the first glyphs, and the rest share the last advance.
    // With 3 metrics and 5 glyphs, glyphs 3 and 4 take the width of glyph 2.
    quint16 last = 0;
    for (int g = 0; g < font->glyphCount; ++g) {
        if (g < metrics)
            last = u16(font->hmtx, qsizetype(g) * 4);
        font->advances[std::size_t(g)] = last;
    }
    // Short entries take 2 bytes and long ones 4. One more entry than there are glyphs is needed
    // because glyphOffset(g + 1) is read for the last glyph too; a glyph count above zero lets
    // subset mark glyph 0.
    const qsizetype locaEntries = font->loca.size() / (u16(font->head, 50) == 0 ? 2 : 4);
    if (font->glyphCount <= 0 || locaEntries < font->glyphCount + 1)
        throw UnembeddableFont();
    font->used.assign(std::size_t(font->glyphCount), 0);
    font->unicodes.assign(std::size_t(font->glyphCount), 0);
    font->number = int(m_fonts.size()) + 1;
    // Reserved now and written by writeFont, when the objects it refers to have their ids.
    font->object = newObject();
    m_fonts.push_back(std::move(font));
    m_rawFonts.emplace_back(raw, m_fonts.back().get());
    return *m_fonts.back();
}

// Draws glyphs at origin plus their positions, in page coordinates, as one string for each
// baseline. unicodes may be null, and a zero in it means that no character is known for that
// glyph. Glyphs are marked as used here, which is what gets them embedded.
void PdfWriter::drawGlyphs(const QRawFont &raw, QPointF origin, const quint32 *glyphs,
                           const QPointF *positions, const char16_t *unicodes, qsizetype count)
{
    if (count <= 0)
        return;
    Font &font = fontOf(raw);
    const double size = raw.pixelSize();
    State &state = *m_state;
    QByteArray &out = m_content;
    if (!state.inText) {
        out.append("BT\n");
        state.inText = true;
        state.textFont = nullptr;
        state.haveLine = false;
    }
    // Sizes of one face share a Font, so the size has to be compared as well as the font.
    if (state.textFont != &font || state.textSize != size) {
        out.append("/F");
        appendInt(out, font.number);
        out.append(' ');
        appendNumber(out, size);
        out.append("Tf\n");
        state.textFont = &font;
        state.textSize = size;
    }

    QByteArray &shown = m_scratch;
    qsizetype i = 0;
    while (i < count) {
        // One string from here, as long as the glyphs keep to one baseline, placed from where
        // the previous one began.
        const QPointF start = origin + positions[i];
        if (state.haveLine) {
            // Td moves relative to the start of the previous line, along the axes of the text
            // matrix. That matrix has y flipped, so the vertical difference is taken the other way
            // round: going from y = 100 to 112 writes -12.
            appendNumber(out, start.x() - state.lineStart.x());
            appendNumber(out, state.lineStart.y() - start.y());
            out.append("Td\n");
        } else {
            // The first string in a text object sets the matrix outright. Its -1 cancels the
            // page's own flip; without it the glyphs would stand upside down.
            out.append("1 0 0 -1 ");
            appendNumber(out, start.x());
            appendNumber(out, start.y());
            out.append("Tm\n");
            state.haveLine = true;
        }
        state.lineStart = start;

        shown.clear();
        bool adjusted = false;
        bool open = false;
        double pen = start.x();
        qsizetype j = i;
        for (; j < count; ++j) {
            const QPointF at = origin + positions[j];
            // The first glyph is exempt from the test, so each pass takes at least one and the
            // outer loop always moves on.
            if (j > i && std::abs(at.y() - start.y()) > 1e-6)
                break;
            // A glyph number the font does not have is left out. pen stays where it was, so the
            // next glyph's shift covers the gap.
            const quint32 glyph = glyphs[j];
            if (glyph >= quint32(font.glyphCount))
                continue;
            // pen is where a reader puts this glyph: after the previous one by its width.
            const double shift = at.x() - pen;
            if (std::abs(shift) > kPositionTolerance) {
                if (open) {
                    shown.append(')');
                    open = false;
                }
                // TJ numbers are thousandths of the font size and are subtracted from the
                // position, so moving right needs a negative one. At size 10, a glyph 0.3 points
                // beyond pen gets -30.
                appendNumber(shown, -shift * 1000 / size);
                adjusted = true;
                // Starting again from the true position keeps small deviations from adding up
                // along the line.
                pen = at.x();
            }
            if (!open) {
                shown.append('(');
                open = true;
            }
            appendGlyph(shown, glyph);
            font.used[glyph] = 1;
            // The first character seen for a glyph is kept, as the map written later has one entry
            // per glyph.
            if (unicodes && unicodes[j] && !font.unicodes[glyph])
                font.unicodes[glyph] = unicodes[j];
            pen += font.advance(glyph, size);
        }
        if (open)
            shown.append(')');
        // With adjustments, shown is a mix of strings and numbers and needs the array form.
        // Otherwise it is a single string, or empty if all the glyphs were left out, and then
        // nothing is drawn.
        if (adjusted)
            out.append('[').append(shown).append("] TJ\n");
        else if (!shown.isEmpty())
            out.append(shown).append(" Tj\n");
        i = j;
    }
}

// Writes the objects for one face: font file, descriptor, descendant font, character map and
// finally the Type0 font that the resources name. It must wait until the last page is drawn, when
// used and unicodes are complete.
void PdfWriter::writeFont(Font &font)
{
    // Comes first because it adds glyph 0 and the composite parts to used, which the width list
    // below goes through.
    const QByteArray program = font.subset();
    const int file = newObject();
    // The length of the font file before compression, which PDF asks for beside the packed
    // /Length.
    QByteArray length1("/Length1 ");
    appendInt(length1, program.size());
    writeStream(file, program, length1 + ' ');

    // PDF gives font measures in thousandths of the em: 1229 units in a 2048-unit font become
    // 600.098.
    const double scale = 1000.0 / double(font.unitsPerEm);
    // A subset's name starts with six capitals and a plus sign. The last two letters come from the
    // font number, to tell the faces apart: number 1 gives PLMSAB and number 27 gives PLMSBB.
    const QByteArray baseName = "PLMS" + QByteArray(1, char('A' + (font.number / 26) % 26))
        + QByteArray(1, char('A' + font.number % 26)) + '+' + font.name;

    const int descriptor = newObject();
    beginObject(descriptor);
    m_out.append("<< /Type /FontDescriptor /FontName /").append(baseName);
    m_out.append(" /Flags 32 /FontBBox [");
    for (int at = 36; at <= 42; at += 2)
        appendNumber(m_out, s16(font.head, at) * scale);
    m_out.append("] /ItalicAngle 0 /Ascent ");
    appendNumber(m_out, s16(font.hhea, 4) * scale);
    m_out.append("/Descent ");
    appendNumber(m_out, s16(font.hhea, 6) * scale);
    m_out.append("/CapHeight ");
    appendNumber(m_out, s16(font.hhea, 4) * scale);
    m_out.append("/StemV 80 /FontFile2 ");
    appendInt(m_out, file);
    m_out.append(" 0 R >>\nendobj\n");

    const int cid = newObject();
    beginObject(cid);
    m_out.append("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /").append(baseName);
    m_out.append(" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
                 " /FontDescriptor ");
    appendInt(m_out, descriptor);
    m_out.append(" 0 R /CIDToGIDMap /Identity /W [");
    // Each used glyph gets an entry of its own, its number followed by a one-element width array.
    // These must be the same advances that drawGlyphs adds to pen, or the text would drift from
    // its laid-out positions.
    for (int g = 0; g < font.glyphCount; ++g) {
        if (!font.used[std::size_t(g)])
            continue;
        appendInt(m_out, g);
        m_out.append(" [");
        appendNumber(m_out, double(font.advances[std::size_t(g)]) * scale);
        m_out.append("] ");
    }
    m_out.append("] >>\nendobj\n");

    // Maps glyph codes back to characters so that text can be searched and copied; it has no
    // effect on how the page looks.
    QByteArray cmap("/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                    "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                    "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n");
    std::vector<int> mapped;
    for (int g = 0; g < font.glyphCount; ++g) {
        if (font.used[std::size_t(g)] && font.unicodes[std::size_t(g)])
            mapped.push_back(g);
    }
    // One bfchar block may hold at most 100 entries, so 250 mapped glyphs are split into 100, 100
    // and 50.
    for (std::size_t from = 0; from < mapped.size(); from += 100) {
        const std::size_t to = std::min(mapped.size(), from + 100);
        appendInt(cmap, qint64(to - from));
        cmap.append(" beginbfchar\n");
        for (std::size_t k = from; k < to; ++k) {
            cmap.append('<');
            appendHex16(cmap, quint32(mapped[k]));
            cmap.append("> <");
            appendHex16(cmap, font.unicodes[std::size_t(mapped[k])]);
            cmap.append(">\n");
        }
        cmap.append("endbfchar\n");
    }
    cmap.append("endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    const int toUnicode = newObject();
    writeStream(toUnicode, cmap);

    beginObject(font.object);
    m_out.append("<< /Type /Font /Subtype /Type0 /BaseFont /").append(baseName);
    m_out.append(" /Encoding /Identity-H /DescendantFonts [");
    appendInt(m_out, cid);
    m_out.append(" 0 R] /ToUnicode ");
    appendInt(m_out, toUnicode);
    m_out.append(" 0 R >>\nendobj\n");
}

// Completes the document and returns it. Content drawn since the last endPage is not included. It
// is meant to be called once, since a second call would append all of this to m_out again.
QByteArray PdfWriter::finish(const QString &title, const QString &creator)
{
    endText();
    // Writing fonts creates new objects, so it has to be over before the cross-reference table
    // lists m_offsets.
    for (const auto &font : m_fonts)
        writeFont(*font);

    beginObject(3);
    m_out.append("<< /ProcSet [/PDF /Text] /Font <<");
    for (const auto &font : m_fonts) {
        m_out.append(" /F");
        appendInt(m_out, font->number);
        m_out.append(' ');
        appendInt(m_out, font->object);
        m_out.append(" 0 R");
    }
    m_out.append(" >> >>\nendobj\n");

    beginObject(2);
    m_out.append("<< /Type /Pages /Kids [");
    for (int page : m_pages) {
        appendInt(m_out, page);
        m_out.append(" 0 R ");
    }
    m_out.append("] /Count ");
    appendInt(m_out, qint64(m_pages.size()));
    m_out.append(" >>\nendobj\n");

    beginObject(1);
    m_out.append("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");

    beginObject(4);
    m_out.append("<< /Title ").append(textString(title));
    m_out.append(" /Creator ").append(textString(creator));
    m_out.append(" /Producer ").append(literalString("PlimSorra"));
    // The quotes make Qt copy D: and Z as they are. Z marks the time as UTC, which is why the
    // clock is read in UTC.
    m_out.append(" /CreationDate ")
        .append(literalString(QDateTime::currentDateTimeUtc()
                                  .toString(QStringLiteral("'D:'yyyyMMddHHmmss'Z'"))
                                  .toLatin1()));
    m_out.append(" >>\nendobj\n");

    // Taken before the table is written, since startxref must give the position of the word "xref"
    // itself.
    const qint64 xref = m_out.size();
    m_out.append("xref\n0 ");
    appendInt(m_out, qint64(m_offsets.size()));
    m_out.append("\n0000000000 65535 f \n");
    for (std::size_t id = 1; id < m_offsets.size(); ++id) {
        char entry[21];
        // Readers find entries by position, so each must be exactly 20 bytes: ten digits, a space,
        // five digits, a space, n, a space and a line feed. The 21st byte of the buffer holds
        // snprintf's terminator and is not copied.
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                      static_cast<long long>(m_offsets[id]));
        m_out.append(entry, 20);
    }
    m_out.append("trailer\n<< /Size ");
    appendInt(m_out, qint64(m_offsets.size()));
    m_out.append(" /Root 1 0 R /Info 4 0 R >>\nstartxref\n");
    appendInt(m_out, xref);
    m_out.append("\n%%EOF\n");
    return m_out;
}

} // namespace platform::pdf
