#include "rota/spreadsheet_grid.h"

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QMap>
#include <QSet>
#include <QStringDecoder>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <quazip.h>
#include <quazipfile.h>
#include <utility>

namespace {

const QString kXlsxRelationshipsNamespace
    = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

[[noreturn]] void gridRefuse(const char *sentence)
{
    throw SpreadsheetFormatError(QString::fromUtf8(sentence));
}

QString gridFormatHm(double fraction)
{
    const long long minutes = std::llround(fraction * 1440.0);
    const long long hours = (minutes / 60) % 24;
    return QStringLiteral("%1:%2")
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// One workbook part, inflated as it is read and never past its bound: a part that would
// inflate further ends the read, whatever its header claims. The reader marks where each of its
// tokens ends, and one token may not take more than its own bound from there: the XML reader
// holds a token whole, so a text of millions of characters would be held whole.
//
// Whitespace between tags is kept only up to a few kilobytes a run: a part padded with it would
// otherwise be held as one token of whitespace, which is no cell of the sheet. Every part read
// for one decode draws on one budget of inflated bytes, so that several parts each just under
// their own bound still make one bounded decode.
class XlsxBoundedPart final : public QIODevice
{
public:
    XlsxBoundedPart(QuaZipFile *source, qint64 *decodeBudget, std::stop_token stop)
        : m_source(source)
        , m_decodeBudget(decodeBudget)
        , m_stop(std::move(stop))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool exceeded() const { return m_exceeded; }
    bool tokenTooLong() const { return m_tokenTooLong; }
    bool damaged() const { return m_damaged; }
    bool cancelled() const { return m_cancelled; }
    bool isSequential() const override { return true; }
    // What is read from now on belongs to the next token.
    void markToken() { m_tokenStart = m_delivered; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_exceeded || m_tokenTooLong || m_damaged || m_cancelled)
            return -1;
        // Every inflated chunk passes here, so a stop is seen within one chunk of being asked.
        if (m_stop.stop_requested()) {
            m_cancelled = true;
            return -1;
        }
        if (m_delivered - m_tokenStart > SpreadsheetGrid::kMaxTokenBytes) {
            m_tokenTooLong = true;
            return -1;
        }
        // Padding dropped from a read may leave nothing of it: read on until something is kept.
        while (true) {
            const qint64 room
                = std::min(SpreadsheetGrid::kMaxInflatedPartBytes - m_total, *m_decodeBudget);
            const qint64 read = m_source->read(data, std::min(maxSize, room + 1));
            if (read < 0) {
                m_damaged = true;
                return -1;
            }
            m_total += read;
            *m_decodeBudget -= read;
            if (m_total > SpreadsheetGrid::kMaxInflatedPartBytes || *m_decodeBudget < 0) {
                m_exceeded = true;
                return -1;
            }
            const qint64 kept = dropPadding(data, read);
            m_delivered += kept;
            if (kept > 0 || read == 0)
                return kept;
        }
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Keeps at most kKeptPadding bytes of each run of whitespace outside the tags; returns what
    // is left of the bytes, moved to their front.
    qint64 dropPadding(char *data, qint64 size)
    {
        static constexpr qint64 kKeptPadding = 4096;
        qint64 kept = 0;
        for (qint64 i = 0; i < size; ++i) {
            const char c = data[i];
            if (m_quote != 0) {
                if (c == m_quote)
                    m_quote = 0;
            } else if (m_inTag) {
                if (c == '"' || c == '\'')
                    m_quote = c;
                else if (c == '>')
                    m_inTag = false;
            } else if (c == '<') {
                m_inTag = true;
                m_padding = 0;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                if (++m_padding > kKeptPadding)
                    continue;
            } else {
                m_padding = 0;
            }
            data[kept++] = c;
        }
        return kept;
    }

    QuaZipFile *m_source;
    qint64 *m_decodeBudget;
    std::stop_token m_stop;
    qint64 m_total = 0;
    qint64 m_delivered = 0;
    qint64 m_tokenStart = 0;
    bool m_inTag = false;
    char m_quote = 0;
    qint64 m_padding = 0;
    bool m_exceeded = false;
    bool m_tokenTooLong = false;
    bool m_damaged = false;
    bool m_cancelled = false;
};

// The archive held in memory, its entry names in archive order.
class XlsxArchive
{
public:
    XlsxArchive(const QByteArray &bytes, std::stop_token stop)
        : m_stop(std::move(stop))
    {
        m_buffer.setData(bytes);
        m_zip.setIoDevice(&m_buffer);
        if (!m_zip.open(QuaZip::mdUnzip))
            gridRefuse(SpreadsheetGridText::kDamaged);
        for (bool more = m_zip.goToFirstFile(); more; more = m_zip.goToNextFile()) {
            if (m_names.size() >= SpreadsheetGrid::kMaxArchiveEntries)
                gridRefuse(SpreadsheetGridText::kTooLarge);
            m_names.append(m_zip.getCurrentFileName());
        }
    }

    // The first entry whose name matches, letter case and slash direction aside.
    std::optional<QString> find(const QString &path) const
    {
        const QString wanted = path.toLower().replace(QLatin1Char('\\'), QLatin1Char('/'));
        for (const QString &name : m_names) {
            if (QString(name).toLower().replace(QLatin1Char('\\'), QLatin1Char('/')) == wanted)
                return name;
        }
        return std::nullopt;
    }

    const QStringList &names() const { return m_names; }

    // Opens the entry for one streamed read; the part stays open while the reader lives.
    void open(const QString &name)
    {
        m_part.reset();
        m_file.reset();
        if (!m_zip.setCurrentFile(name, QuaZip::csSensitive))
            gridRefuse(SpreadsheetGridText::kDamaged);
        m_file = std::make_unique<QuaZipFile>(&m_zip);
        if (!m_file->open(QIODevice::ReadOnly))
            gridRefuse(SpreadsheetGridText::kDamaged);
        m_part = std::make_unique<XlsxBoundedPart>(m_file.get(), &m_budget, m_stop);
    }
    XlsxBoundedPart *part() const { return m_part.get(); }

private:
    std::stop_token m_stop;
    QBuffer m_buffer;
    QuaZip m_zip;
    QStringList m_names;
    std::unique_ptr<QuaZipFile> m_file;
    std::unique_ptr<XlsxBoundedPart> m_part;
    qint64 m_budget = SpreadsheetGrid::kMaxInflatedDecodeBytes;
};

// A streamed XML read of one part that refuses document type declarations (and with them
// every entity a hostile part could declare) and reports a part past its bound as too large.
class XlsxPartReader
{
public:
    explicit XlsxPartReader(XlsxBoundedPart *part)
        : m_part(part)
        , m_reader(part)
    { }

    QXmlStreamReader &reader() { return m_reader; }

    // The next token; false at the end of the document.
    bool next()
    {
        const QXmlStreamReader::TokenType token = m_reader.readNext();
        if (token == QXmlStreamReader::DTD)
            gridRefuse(SpreadsheetGridText::kDamaged);
        check();
        // The reader keeps every open element: a part nested without end would be held whole.
        if (token == QXmlStreamReader::StartElement && ++m_depth > SpreadsheetGrid::kMaxXmlDepth)
            gridRefuse(SpreadsheetGridText::kTooLarge);
        if (token == QXmlStreamReader::EndElement)
            --m_depth;
        m_part->markToken();
        return token != QXmlStreamReader::EndDocument && token != QXmlStreamReader::Invalid;
    }

    // The text of the element just started, its descendants' included. Past the cell bound
    // only one character more is kept, which is enough to refuse it.
    QString elementText()
    {
        QString text;
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_reader.isStartElement()) {
                ++depth;
            } else if (m_reader.isEndElement()) {
                --depth;
            } else if (m_reader.isCharacters()
                       && text.size() <= SpreadsheetGrid::kMaxCellCharacters) {
                text += m_reader.text().left(SpreadsheetGrid::kMaxCellCharacters + 1 - text.size());
            }
        }
        return text;
    }

    void skipElement()
    {
        int depth = 1;
        while (depth > 0 && next()) {
            if (m_reader.isStartElement())
                ++depth;
            else if (m_reader.isEndElement())
                --depth;
        }
    }

private:
    void check()
    {
        if (!m_reader.hasError())
            return;
        if (m_part->cancelled())
            throw SpreadsheetDecodeCancelled();
        if (m_part->exceeded())
            gridRefuse(SpreadsheetGridText::kTooLarge);
        if (m_part->tokenTooLong())
            gridRefuse(SpreadsheetGridText::kCellTooLong);
        if (m_part->damaged())
            gridRefuse(SpreadsheetGridText::kDamaged);
        gridRefuse(SpreadsheetGridText::kDamaged);
    }

    XlsxBoundedPart *m_part;
    QXmlStreamReader m_reader;
    int m_depth = 0;
};

bool xlsxIsStart(QXmlStreamReader &reader, QLatin1String localName)
{
    return reader.isStartElement() && reader.name() == localName;
}

// The shared texts as cells show them, trimmed once here so that every cell using one shares
// its text; the entries past the cell bound are kept empty and listed.
struct XlsxSharedStrings
{
    QStringList texts;
    QSet<qsizetype> tooLong;
};

XlsxSharedStrings xlsxSharedStrings(XlsxArchive &archive)
{
    XlsxSharedStrings table;
    const std::optional<QString> entry = archive.find(QStringLiteral("xl/sharedStrings.xml"));
    if (!entry)
        return table;
    archive.open(*entry);
    XlsxPartReader part(archive.part());
    QXmlStreamReader &reader = part.reader();
    while (part.next()) {
        if (!xlsxIsStart(reader, QLatin1String("si")))
            continue;
        if (table.texts.size() >= SpreadsheetGrid::kMaxSharedStrings)
            gridRefuse(SpreadsheetGridText::kTooManyTexts);
        QString text;
        bool tooLong = false;
        int depth = 1;
        while (depth > 0 && part.next()) {
            if (xlsxIsStart(reader, QLatin1String("t"))) {
                const QString run = part.elementText();
                if (tooLong)
                    continue;
                text += run;
                if (text.size() > SpreadsheetGrid::kMaxCellCharacters) {
                    tooLong = true;
                    text.clear();
                }
            } else if (reader.isStartElement()) {
                ++depth;
            } else if (reader.isEndElement()) {
                --depth;
            }
        }
        if (tooLong)
            table.tooLong.insert(table.texts.size());
        table.texts.append(std::move(text).trimmed());
    }
    return table;
}

// A text of a cell of the sheet being read is refused past the cell bound.
void xlsxCheckCellText(const QString &text)
{
    if (text.size() > SpreadsheetGrid::kMaxCellCharacters)
        gridRefuse(SpreadsheetGridText::kCellTooLong);
}

QString xlsxSheetPath(XlsxArchive &archive)
{
    const std::optional<QString> workbook = archive.find(QStringLiteral("xl/workbook.xml"));
    const std::optional<QString> rels = archive.find(QStringLiteral("xl/_rels/workbook.xml.rels"));
    if (!workbook || !rels) {
        for (const QString &name : archive.names()) {
            const QString lower = name.toLower();
            if (lower.contains(QLatin1String("xl/worksheets/sheet"))
                && lower.endsWith(QLatin1String(".xml")))
                return name;
        }
        gridRefuse(SpreadsheetGridText::kNoWorksheets);
    }
    QHash<QString, QString> targets;
    {
        archive.open(*rels);
        XlsxPartReader part(archive.part());
        QXmlStreamReader &reader = part.reader();
        while (part.next()) {
            if (!xlsxIsStart(reader, QLatin1String("Relationship")))
                continue;
            if (targets.size() >= SpreadsheetGrid::kMaxSheets)
                gridRefuse(SpreadsheetGridText::kTooLarge);
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.hasAttribute(QLatin1String("Id"))
                && attributes.hasAttribute(QLatin1String("Target")))
                targets.insert(attributes.value(QLatin1String("Id")).toString(),
                               attributes.value(QLatin1String("Target")).toString());
        }
    }
    QStringList preferred;
    QStringList others;
    archive.open(*workbook);
    XlsxPartReader part(archive.part());
    QXmlStreamReader &reader = part.reader();
    while (part.next()) {
        if (!xlsxIsStart(reader, QLatin1String("sheet")))
            continue;
        if (preferred.size() + others.size() >= SpreadsheetGrid::kMaxSheets)
            gridRefuse(SpreadsheetGridText::kTooLarge);
        const QXmlStreamAttributes attributes = reader.attributes();
        std::optional<QString> id;
        if (attributes.hasAttribute(QLatin1String("id")))
            id = attributes.value(QLatin1String("id")).toString();
        else if (attributes.hasAttribute(QLatin1String("r:id")))
            id = attributes.value(QLatin1String("r:id")).toString();
        else if (attributes.hasAttribute(kXlsxRelationshipsNamespace, QLatin1String("id")))
            id = attributes.value(kXlsxRelationshipsNamespace, QLatin1String("id")).toString();
        if (!id || !targets.contains(*id))
            continue;
        QString target = targets.value(*id);
        if (target.startsWith(QLatin1Char('/')))
            target.remove(0, 1);
        else if (!target.startsWith(QLatin1String("xl/")))
            target.prepend(QStringLiteral("xl/"));
        const QString name = attributes.value(QLatin1String("name")).toString().toLower();
        if (name.contains(QLatin1String("import")) || name.contains(QLatin1String("plimsorra")))
            preferred.append(target);
        else
            others.append(target);
    }
    if (!preferred.isEmpty())
        return preferred.first();
    if (!others.isEmpty())
        return others.first();
    gridRefuse(SpreadsheetGridText::kNoWorksheets);
}

QString xlsxNumberText(const std::optional<QString> &value)
{
    if (!value || value->trimmed().isEmpty())
        return {};
    return excelSerialToDisplay(*value);
}

// A row number of a reference or attribute; none when absent, not a whole number or below 1.
std::optional<qint64> xlsxRowNumber(QStringView text)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < 1)
        return std::nullopt;
    return number;
}

} // namespace

QString excelSerialToDisplay(const QString &value)
{
    const QString trimmed = value.trimmed();
    bool ok = false;
    const double number = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return trimmed;
    if (number > 0 && number < 1)
        return gridFormatHm(number);
    if (number < 20000 || number >= 80000) {
        if (number == std::floor(number) && std::abs(number) < 9e15)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    const qint64 millis = std::llround((number - 25569.0) * 86400000.0);
    QString text = QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc())
                       .date()
                       .toString(QStringLiteral("yyyy-MM-dd"));
    const double fraction = number - std::floor(number);
    if (24 * 60 * fraction >= 0.5)
        text += QLatin1Char(' ') + gridFormatHm(fraction);
    return text;
}

bool SpreadsheetGrid::looksLikeZip(const QByteArray &bytes)
{
    return bytes.size() >= 4 && bytes.at(0) == 0x50 && bytes.at(1) == 0x4B && bytes.at(2) == 0x03
        && bytes.at(3) == 0x04;
}

std::optional<int> SpreadsheetGrid::columnIndex(const QString &reference)
{
    qsizetype letters = 0;
    while (letters < reference.size() && reference.at(letters).unicode() < 128
           && reference.at(letters).isLetter())
        ++letters;
    if (letters == 0)
        return std::nullopt;
    // Past the bound no stored cell could be kept: the value stops growing there.
    if (letters > kMaxColumnLetters)
        return std::numeric_limits<int>::max();
    int value = 0;
    for (qsizetype i = 0; i < letters; ++i)
        value = value * 26 + (reference.at(i).toUpper().unicode() - 64);
    return value - 1;
}

QChar SpreadsheetGrid::detectDelimiter(const QString &normalisedText)
{
    QString sample = normalisedText;
    for (const QString &line : normalisedText.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            sample = line;
            break;
        }
    }
    bool quoted = false;
    int commas = 0;
    int semicolons = 0;
    int tabs = 0;
    for (const QChar c : sample) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char(','))
            ++commas;
        else if (!quoted && c == QLatin1Char(';'))
            ++semicolons;
        else if (!quoted && c == QLatin1Char('\t'))
            ++tabs;
    }
    if (tabs > commas && tabs > semicolons)
        return QLatin1Char('\t');
    if (semicolons > commas)
        return QLatin1Char(';');
    return QLatin1Char(',');
}

QList<QStringList> SpreadsheetGrid::parseCsv(const QString &input, std::stop_token stop)
{
    QString text = input;
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QList<QStringList> rows;
    if (text.trimmed().isEmpty())
        return rows;
    const QChar delimiter = detectDelimiter(text);
    QStringList row;
    QString field;
    bool quoted = false;
    const auto addToField = [&field](QChar c) {
        if (field.size() >= kMaxCellCharacters)
            gridRefuse(SpreadsheetGridText::kCellTooLong);
        field += c;
    };
    // Blank fields past the column bound are the trailing separators spreadsheet programs write
    // out to the widest row; only one with text in it makes the row too wide, as in a workbook.
    bool pastBound = false;
    const auto endField = [&row, &field, &pastBound] {
        if (row.size() >= kMaxColumns) {
            if (!field.trimmed().isEmpty())
                gridRefuse(SpreadsheetGridText::kTooLarge);
            pastBound = true;
        } else {
            row.append(field);
        }
        field.clear();
    };
    const auto endRow = [&rows, &row, &pastBound] {
        if (rows.size() >= kMaxRows)
            gridRefuse(SpreadsheetGridText::kTooLarge);
        rows.append(row);
        row.clear();
        pastBound = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i % 65536 == 0 && stop.stop_requested())
            throw SpreadsheetDecodeCancelled();
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    addToField(QLatin1Char('"'));
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                addToField(c);
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == delimiter) {
            endField();
        } else if (c == QLatin1Char('\n')) {
            endField();
            endRow();
        } else {
            addToField(c);
        }
    }
    if (!field.isEmpty() || !row.isEmpty()) {
        endField();
        endRow();
    }
    return rows;
}

QList<QStringList> SpreadsheetGrid::decodeXlsx(const QByteArray &bytes, std::stop_token stop)
{
    XlsxArchive archive(bytes, stop);
    const XlsxSharedStrings sharedStrings = xlsxSharedStrings(archive);
    const std::optional<QString> sheet = archive.find(xlsxSheetPath(archive));
    if (!sheet)
        gridRefuse(SpreadsheetGridText::kNoWorksheet);
    archive.open(*sheet);
    XlsxPartReader part(archive.part());
    QXmlStreamReader &reader = part.reader();

    QMap<int, QMap<int, QString>> cells;
    int maxRow = 0;
    int maxColumn = 0;
    bool stored = false;
    while (part.next()) {
        if (!xlsxIsStart(reader, QLatin1String("row")))
            continue;
        const std::optional<qint64> rowNumber
            = xlsxRowNumber(reader.attributes().value(QLatin1String("r")));
        qint64 rowIndex = rowNumber ? *rowNumber - 1 : maxRow;
        int depth = 1;
        while (depth > 0 && part.next()) {
            if (reader.isEndElement()) {
                --depth;
                continue;
            }
            if (!reader.isStartElement())
                continue;
            if (depth > 1 || reader.name() != QLatin1String("c")) {
                ++depth;
                continue;
            }
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString reference = attributes.value(QLatin1String("r")).toString();
            const QString type = attributes.value(QLatin1String("t")).toString();
            const std::optional<int> column = columnIndex(reference);
            if (!column) {
                part.skipElement();
                continue;
            }
            if (!rowNumber) {
                qsizetype digits = reference.size();
                while (digits > 0 && reference.at(digits - 1).isDigit())
                    --digits;
                if (digits < reference.size()) {
                    if (const std::optional<qint64> number
                        = xlsxRowNumber(QStringView(reference).mid(digits)))
                        rowIndex = *number - 1;
                }
            }
            std::optional<QString> value;
            QString runs;
            int cellDepth = 1;
            while (cellDepth > 0 && part.next()) {
                if (xlsxIsStart(reader, QLatin1String("v"))) {
                    const QString text = part.elementText();
                    xlsxCheckCellText(text);
                    if (!value)
                        value = text;
                } else if (xlsxIsStart(reader, QLatin1String("t"))) {
                    runs += part.elementText();
                    xlsxCheckCellText(runs);
                } else if (reader.isStartElement()) {
                    ++cellDepth;
                } else if (reader.isEndElement()) {
                    --cellDepth;
                }
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const qint64 index = value ? value->trimmed().toLongLong(&ok) : -1;
                if (ok && index >= 0 && index < sharedStrings.texts.size()) {
                    if (sharedStrings.tooLong.contains(index))
                        gridRefuse(SpreadsheetGridText::kCellTooLong);
                    text = sharedStrings.texts.at(index);
                }
            } else if (type == QLatin1String("inlineStr") || type == QLatin1String("str")) {
                text = runs.trimmed();
                if (text.isEmpty())
                    text = xlsxNumberText(value);
            } else {
                text = xlsxNumberText(value);
            }
            if (text.isEmpty())
                continue;
            if (rowIndex >= kMaxRows || *column >= kMaxColumns)
                gridRefuse(SpreadsheetGridText::kTooLarge);
            cells[int(rowIndex)].insert(*column, text);
            maxRow = std::max(maxRow, int(rowIndex));
            maxColumn = std::max(maxColumn, *column);
            stored = true;
        }
    }
    QList<QStringList> rows;
    if (!stored)
        return rows;
    rows.reserve(maxRow + 1);
    for (int row = 0; row <= maxRow; ++row) {
        QStringList line(maxColumn + 1);
        const auto found = cells.constFind(row);
        if (found != cells.cend()) {
            for (auto cell = found->cbegin(); cell != found->cend(); ++cell)
                line[cell.key()] = cell.value();
        }
        rows.append(line);
    }
    return rows;
}

SpreadsheetGrid SpreadsheetGrid::decode(const QByteArray &bytes, const QString &fileName,
                                        std::stop_token stop)
{
    if (bytes.isEmpty())
        gridRefuse(SpreadsheetGridText::kEmpty);
    if (bytes.size() > kMaxFileBytes)
        gridRefuse(SpreadsheetGridText::kTooLarge);
    const QString name = fileName.toLower();
    const bool zip = looksLikeZip(bytes);
    if (name.endsWith(QLatin1String(".xls")) && !zip)
        gridRefuse(SpreadsheetGridText::kOldXls);
    SpreadsheetGrid grid;
    if (name.endsWith(QLatin1String(".xlsx")) || zip)
        grid.rows = decodeXlsx(bytes, stop);
    else
        grid.rows = parseCsv(csvText(bytes), stop);
    return grid;
}

QString SpreadsheetGrid::csvText(const QByteArray &bytes)
{
    const auto decodedAs = [](QStringConverter::Encoding encoding, QByteArrayView text) {
        QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
        QString decoded = decoder.decode(text);
        if (decoder.hasError())
            gridRefuse(SpreadsheetGridText::kUnsupportedEncoding);
        return decoded;
    };
    const QByteArrayView view(bytes);
    // A byte-order mark names the encoding; UTF-32's begin as UTF-16's do, so they come first.
    if (view.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4)))
        return decodedAs(QStringConverter::Utf32LE, view.sliced(4));
    if (view.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)))
        return decodedAs(QStringConverter::Utf32BE, view.sliced(4));
    if (view.startsWith("\xFF\xFE"))
        return decodedAs(QStringConverter::Utf16LE, view.sliced(2));
    if (view.startsWith("\xFE\xFF"))
        return decodedAs(QStringConverter::Utf16BE, view.sliced(2));
    // Wide text without a mark cannot be told apart reliably: refused, never read as noise.
    if (view.contains('\0'))
        gridRefuse(SpreadsheetGridText::kUnsupportedEncoding);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the Windows code page Excel saves "CSV (Comma delimited)" in on Western
    // systems, where 0x80-0x9F are letters and signs rather than control codes.
    static constexpr char16_t kHighControls[32]
        = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
           0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
           0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QString windows;
    windows.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x80 && code < 0xA0) {
            // The five bytes the code page leaves undefined are no Windows text.
            if (kHighControls[code - 0x80] == 0)
                gridRefuse(SpreadsheetGridText::kUnsupportedEncoding);
            windows.append(QChar(kHighControls[code - 0x80]));
        } else {
            windows.append(QChar(code));
        }
    }
    return windows;
}
