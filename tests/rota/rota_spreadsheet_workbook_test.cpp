// Workbooks read whole: real ones written by openpyxl in a CTest fixture step, and hostile ones
// built here byte by byte.
#include <QBuffer>
#include <QFile>
#include <QStringEncoder>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include "rota/rota_spreadsheet_parser.h"
#include "rota/spreadsheet_grid.h"
#include "support/sanitizer.h"

namespace {

// Compared word for word with the message a refusal carries. The cases on grid bounds, deep
// nesting, too many sheets and too many inflated bytes all expect this one sentence, so a change
// to its wording must be made here as well.
const QString kWorkbookTooLarge = QStringLiteral(
    "This spreadsheet is too large to import. Use at most 20,000 rows and 50 columns.");

// Gives the bytes of a fixture workbook. ROTA_WORKBOOK_DIR has to be a string literal, since it is
// joined to the slash at compile time. A file that cannot be opened records a failure but does not
// end the test, which goes on with an empty array.
QByteArray workbookFixture(const char *name)
{
    QFile file(QStringLiteral(ROTA_WORKBOOK_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing " << name
                      << ": ctest writes the workbooks (rota_workbooks_written) first";
        return {};
    }
    return file.readAll();
}

// An entry deflated ahead of zipping: a head, a chunk repeated and a tail.
struct WorkbookDeflatedEntry
{
    QString name;
    QByteArray deflated;
    // Taken over the inflated bytes, as a zip entry records it, though only the deflated ones are
    // kept.
    uLong crc = 0;
    qint64 inflatedSize = 0;
};

// Each chunk ends in a full flush, which resets the compressor: from then on every chunk
// deflates to the same bytes, so those are deflated once and repeated. An entry that inflates to
// a gigabyte costs a megabyte here and is never held inflated.
WorkbookDeflatedEntry workbookRepeatedEntry(const QString &name, const QByteArray &head,
                                            const QByteArray &chunk, int chunks,
                                            const QByteArray &tail)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream, without the zlib header and checksum, which
    // is the form a zip entry holds.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    WorkbookDeflatedEntry entry{name, {}, 0, 0};
    QByteArray out(256 * 1024, '\0');
    const auto feed = [&](const QByteArray &input, int flush) {
        // The cast only satisfies zlib's non-const pointer; deflate reads the input and does not
        // write to it.
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        // A full output buffer means deflate may hold more, so it is called again with the same
        // flush until it leaves room. Stopping earlier would cut the entry short and leave the
        // flush unfinished.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            entry.deflated.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    QByteArray repeated;
    // Chunk 0 can still carry bytes of the head that deflate held back, so its output is not the
    // one to repeat. Chunk 1 is the first to start from a reset state and is kept, chunk 2 proves
    // that the output repeats, and from chunk 3 on the kept bytes are appended without running the
    // compressor.
    for (int i = 0; i < chunks; ++i) {
        if (i >= 3) {
            entry.deflated += repeated;
            continue;
        }
        const qsizetype from = entry.deflated.size();
        feed(chunk, Z_FULL_FLUSH);
        if (i == 1) {
            repeated = entry.deflated.mid(from);
        } else if (i == 2) { // The reset state deflates the chunk alike each time.
            EXPECT_EQ(entry.deflated.mid(from), repeated);
        }
    }
    // The compressor never saw the chunks that were appended as copies. That does no harm, because
    // after a full flush nothing it writes refers back to earlier data. Z_FINISH also writes the
    // closing block, so an empty tail still ends the stream properly.
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    const auto crcOf = [](const QByteArray &bytes) {
        return crc32(0, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size()));
    };
    entry.crc = crcOf(head);
    const uLong chunkCrc = crcOf(chunk);
    // crc32_combine works out the checksum of two joined pieces from their checksums and the
    // length of the second. The chunk is thus summed once and folded in once per repeat, and the
    // inflated whole is never needed.
    for (int i = 0; i < chunks; ++i)
        entry.crc = crc32_combine(entry.crc, chunkCrc, chunk.size());
    entry.crc = crc32_combine(entry.crc, crcOf(tail), tail.size());
    // Widened before the multiplication, so that the product is worked out in 64 bits.
    entry.inflatedSize = head.size() + qint64(chunk.size()) * chunks + tail.size();
    return entry;
}

// A zip of the entries deflated ahead, then the others deflated here, in the order given.
QByteArray workbookZipOf(const QList<WorkbookDeflatedEntry> &deflated,
                         const QList<std::pair<QString, QByteArray>> &entries)
{
    // The inner scope closes and destroys the archive before the buffer is read. Closing writes
    // the central directory at the end of a zip, and without it the bytes would not open as one.
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        for (const WorkbookDeflatedEntry &entry : deflated) {
            QuaZipNewInfo info(entry.name);
            // The entry is written raw, as the last argument of open says, so QuaZip sees only
            // deflated bytes and cannot work out the inflated size or the checksum. Both have to
            // be handed over here.
            info.uncompressedSize = ulong(entry.inflatedSize);
            QuaZipFile file(&zip);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly, info, nullptr, quint32(entry.crc),
                                  Z_DEFLATED, 9, true));
            file.write(entry.deflated);
            file.close();
        }
        // These entries go through QuaZip's own compression, which works out size and checksum
        // itself.
        for (const auto &[name, bytes] : entries) {
            QuaZipFile file(&zip);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)));
            file.write(bytes);
            file.close();
        }
        zip.close();
    }
    return buffer.data();
}

// A worksheet part that inflates to a little over a gigabyte of empty rows, from about a
// megabyte of archive.
QByteArray workbookGigabyteBomb()
{
    // Six bytes a row: the loop stops at 174,763 rows, or 1,048,578 bytes. Repeated 1,024 times
    // that makes 1,073,743,872 bytes. The empty tail leaves the worksheet unclosed, so a reader
    // that ran on to the end would meet broken XML and not the size bound.
    QByteArray chunk;
    while (chunk.size() < 1024 * 1024)
        chunk += "<row/>";
    return workbookZipOf({workbookRepeatedEntry(QStringLiteral("xl/worksheets/sheet1.xml"),
                                                "<worksheet><sheetData>", chunk, 1024, {})},
                         {});
}

QByteArray workbookZip(const QList<std::pair<QString, QByteArray>> &entries)
{
    return workbookZipOf({}, entries);
}

// The argument is inserted as raw XML, so callers can pass rows that no spreadsheet program would
// write.
QByteArray workbookSheetXml(const QByteArray &sheetData)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
        + sheetData + "</sheetData></worksheet>";
}

// The archive holds the sheet part alone, with no workbook part and no relationships. Cases that
// expect such a file to decode therefore also show that the sheet is found without them.
QByteArray workbookWithSheet(const QByteArray &sheetData)
{
    return workbookZip({{QStringLiteral("xl/worksheets/sheet1.xml"), workbookSheetXml(sheetData)}});
}

// Turns each outcome of a decode into one string: the sentence of a format refusal as it stands,
// another exception behind the prefix "other: ", or "(decoded)" when nothing was thrown. A single
// comparison then tells a wanted refusal from an unexpected error and from success.
QString workbookFailure(const QByteArray &bytes)
{
    try {
        SpreadsheetGrid::decode(bytes, QStringLiteral("rota.xlsx"));
    } catch (const SpreadsheetFormatError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
    return QStringLiteral("(decoded)");
}

// The highest resident size of this process so far, in kB, as Linux reports it. Where the file or
// the line is missing the result is 0, so a difference of two readings is 0 as well.
qint64 workbookPeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The label is six characters long. From "VmHWM:   12345 kB" the cut and trim leave "12345
        // kB", and the part before the space is the number.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// How far the peak resident memory grows while the work runs. The peak is first brought down
// to what is resident now, where the system allows it, so an earlier case's peak hides nothing.
qint64 workbookPeakGrowthKb(const std::function<void()> &work)
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
    // Closing flushes QFile's buffer, so the reset reaches the kernel before the first reading is
    // taken.
    clearRefs.close();
    const qint64 before = workbookPeakResidentKb();
    work();
    return workbookPeakResidentKb() - before;
}

// A cell over its own bound gets a different sentence from a sheet over its size, since the remedy
// is different. A thousand characters still pass; 1,001 do not.
const QString kWorkbookCellTooLong
    = QStringLiteral("This spreadsheet has a cell longer than 1,000 characters. Shorten it and "
                     "import the file again.");

// Each item is raw XML for one entry, so it can be a plain text or several runs. Its position in
// the list, counted from 0, is the index a cell of type "s" gives as its value.
QByteArray workbookSharedStringsXml(const QList<QByteArray> &items)
{
    QByteArray xml = "<sst>";
    for (const QByteArray &item : items)
        xml += "<si>" + item + "</si>";
    return xml + "</sst>";
}

} // namespace

TEST(RotaSpreadsheetWorkbookTest, TheSheetNamedForImportIsReadBeforeTheFirstSheet)
{
    const SpreadsheetGrid grid
        = SpreadsheetGrid::decode(workbookFixture("sheets.xlsx"), QStringLiteral("rota.xlsx"));
    // The whole grid is compared, so a row or cell taken from another sheet would fail the test.
    EXPECT_EQ(grid.rows, QList<QStringList>{{QStringLiteral("the rota")}});
}

TEST(RotaSpreadsheetWorkbookTest, AValueAloneInD3GivesThreeRowsOfFourCells)
{
    // Also under another name: a zip is read as a workbook whatever its extension.
    for (const char *name : {"d3.xlsx", "D3.XLS", "d3.txt"}) {
        SCOPED_TRACE(name);
        const SpreadsheetGrid grid
            = SpreadsheetGrid::decode(workbookFixture("d3.xlsx"), QString::fromLatin1(name));
        // D is the fourth column, so the one value sits in the last cell of the third row and
        // everything before it is filled with empty cells. An empty and a null QString compare
        // equal, so either kind of filler passes.
        const QList<QStringList> expected{{"", "", "", ""}, {"", "", "", ""}, {"", "", "", "x"}};
        EXPECT_EQ(grid.rows, expected);
    }
}

TEST(RotaSpreadsheetWorkbookTest, WorkbookNumbersAreShownAsTimesDatesAndPlainNumbers)
{
    const SpreadsheetGrid grid
        = SpreadsheetGrid::decode(workbookFixture("values.xlsx"), QStringLiteral("values.xlsx"));
    QStringList shown;
    // value(0) gives an empty string for a row without cells, where at(0) would be out of range.
    // Such a row would then show up as a mismatch in the list.
    for (const QStringList &row : grid.rows)
        shown.append(row.value(0));
    const QStringList expected{"12:00",      "00:00", "1970-01-01", "1970-01-01 12:00",
                               "1970-01-01", "1",     "1.25",       "19999",
                               "80000",      "TRUE",  "padded"};
    EXPECT_EQ(shown, expected);
}

TEST(RotaSpreadsheetWorkbookTest, AHeaderOnRowFiveAfterATitleBlockIsFoundAndItsRowsRead)
{
    const SpreadsheetGrid grid
        = SpreadsheetGrid::decode(workbookFixture("header_row5.xlsx"), QStringLiteral("week.xlsx"));
    const RotaSpreadsheetParseResult result = RotaSpreadsheetParser::parse(grid, 2025);
    // An ASSERT and not an EXPECT, because the calls to at() below need both drafts to exist. The
    // row with the unreadable start time becomes an issue and does not stop the other rows from
    // becoming drafts.
    ASSERT_EQ(result.drafts.size(), 2);
    const RotaSpreadsheetDraft &first = result.drafts.at(0);
    EXPECT_EQ(first.date, QDate(2025, 3, 5));
    EXPECT_EQ(std::make_pair(first.startHour, first.startMinute), std::make_pair(6, 0));
    EXPECT_EQ(std::make_pair(first.endHour, first.endMinute), std::make_pair(14, 30));
    EXPECT_EQ(first.vehicleText, QStringLiteral("AB12 CDE"));
    EXPECT_EQ(first.depotText, QStringLiteral("Northam"));
    EXPECT_EQ(result.drafts.at(1).date, QDate(2025, 3, 6));
    EXPECT_EQ(result.drafts.at(1).driverText, QStringLiteral("JR"));
    const QList<RotaSpreadsheetIssue> issues{
        {8, QStringLiteral("Could not read start time \"later\".")}};
    EXPECT_EQ(result.issues, issues);
}

TEST(RotaSpreadsheetWorkbookTest, AHeaderOnRow21IsNotFound)
{
    const SpreadsheetGrid grid = SpreadsheetGrid::decode(workbookFixture("header_row21.xlsx"),
                                                         QStringLiteral("late.xlsx"));
    // A header that is not found is reported and not thrown: there are no drafts, and a single
    // issue that names row 1.
    const RotaSpreadsheetParseResult result = RotaSpreadsheetParser::parse(grid, 2025);
    EXPECT_TRUE(result.drafts.isEmpty());
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_EQ(result.issues.first().rowNumber, 1);
}

TEST(SpreadsheetGridXlsx, SharedStringsJoinTheirRunsAndAMissingIndexIsNoCell)
{
    // Index 0 is padded and is expected back trimmed. Index 1 joins its two runs and the text of
    // the phonetic run after them: "Re", "id" and "!" make "Reid!".
    const QByteArray shared
        = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<si><t> Jane </t></si><si><r><t>Re</t></r><r><t>id</t></r><rPh><t>!</t></rPh></si>"
          "</sst>";
    // C2 asks for index 7 where only 0 and 1 exist, so it makes no cell and the grid stays two
    // columns wide. The row without a number holds A3. The last row claims number 0, yet its cell
    // names B3 and joins A3 on the third row. The text "0.5" is shown as half a day, "12:00".
    const QByteArray sheet = workbookSheetXml(
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>"
        "<c r=\"C2\" t=\"s\"><v>7</v></c></row>"
        "<row><c r=\"A3\" t=\"str\"><v>0.5</v></c></row>"
        "<row r=\"0\"><c r=\"B3\"><v>2</v></c></row>");
    const QByteArray bytes = workbookZip({{QStringLiteral("xl/sharedStrings.xml"), shared},
                                          {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}});
    const SpreadsheetGrid grid = SpreadsheetGrid::decode(bytes, QStringLiteral("rota.xlsx"));
    const QList<QStringList> expected{{"", ""}, {"Jane", "Reid!"}, {"12:00", "2"}};
    EXPECT_EQ(grid.rows, expected);
}

TEST(SpreadsheetGridXlsx, AWorkbookWithoutAnyWorksheetSaysSo)
{
    const QByteArray bytes
        = workbookZip({{QStringLiteral("docProps/app.xml"), QByteArray("<Properties/>")}});
    EXPECT_EQ(workbookFailure(bytes), QStringLiteral("This Excel file has no worksheets."));
    // Here the workbook does list a sheet, and its relationship resolves to a path, but the
    // archive has no such part. That is a different sentence from having no worksheets at all.
    const QByteArray dangling = workbookZip(
        {{QStringLiteral("xl/workbook.xml"),
          "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
          "relationships\"><sheets><sheet name=\"Rota\" r:id=\"rId1\"/></sheets></workbook>"},
         {QStringLiteral("xl/_rels/workbook.xml.rels"),
          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/gone.xml\"/>"
          "</Relationships>"}});
    EXPECT_EQ(workbookFailure(dangling), QStringLiteral("Could not read the Excel worksheet."));
}

TEST(SpreadsheetGridXlsx, HostileWorkbooksAreRefusedWithTheSizeSentence)
{
    struct Case
    {
        const char *name;
        QByteArray sheetData;
    };
    // The first three are far out of range: XFD1048576 is the last cell Excel allows, and ten
    // column letters come to more than 5 million million, past 32 bits. The last two are one step
    // over: AY is 1 * 26 + 25 = 51, and row 20,001 follows the last one allowed.
    const Case cases[] = {
        {"a value at XFD1048576",
         "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>x</t></is></c></row>"},
        {"a row numbered 99999999", "<row r=\"99999999\"><c r=\"A99999999\"><v>1</v></c></row>"},
        {"ten column letters", "<row r=\"1\"><c r=\"ABCDEFGHIJ1\"><v>1</v></c></row>"},
        {"a value in the 51st column", "<row r=\"1\"><c r=\"AY1\"><v>1</v></c></row>"},
        {"a value on row 20,001", "<row r=\"20001\"><c r=\"A20001\"><v>1</v></c></row>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workbookFailure(workbookWithSheet(c.sheetData)), kWorkbookTooLarge);
    }
    // At the bounds themselves the sheet is read.
    const SpreadsheetGrid edge = SpreadsheetGrid::decode(
        workbookWithSheet("<row r=\"20000\"><c r=\"AX20000\"><v>1</v></c></row>"),
        QStringLiteral("rota.xlsx"));
    // AX is 1 * 26 + 24 = 50, the last column allowed. One value there is enough to give the grid
    // its full height, and the row that holds it its full width.
    EXPECT_EQ(edge.rows.size(), 20000);
    EXPECT_EQ(edge.rows.last().size(), 50);
}

TEST(SpreadsheetGridXlsx, ADocumentTypeDeclarationIsRefusedBeforeAnyEntityIsExpanded)
{
    // Expanded, a is 10 characters, b is 10 * 10 = 100 and c is 8 * 100 = 800. That is within the
    // 1,000 a cell may hold, so no size bound would refuse this file, and the refusal has to come
    // from the declaration itself.
    const QByteArray laughs
        = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
          "]><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&c;</t></is>"
          "</c></row></sheetData></worksheet>";
    const QString failure
        = workbookFailure(workbookZip({{QStringLiteral("xl/worksheets/sheet1.xml"), laughs}}));
    EXPECT_EQ(failure,
              QStringLiteral("This file could not be read as a spreadsheet. Save it again as "
                             ".xlsx or CSV and import that file."));
}

TEST(SpreadsheetGridXlsx, APartInflatingToAGigabyteStopsAtItsBoundWithBoundedMemory)
{
    const QByteArray bomb = workbookGigabyteBomb();
    ASSERT_LT(bomb.size(), 4 * 1024 * 1024);
    // Read after the archive is built, so the memory spent on building it is already in the peak
    // and only the decode can raise it.
    const qint64 before = workbookPeakResidentKb();
    EXPECT_EQ(workbookFailure(bomb), kWorkbookTooLarge);
    // Placed after the check of the sentence, so that the refusal itself is still tested under a
    // sanitizer.
    SKIP_UNDER_SANITIZER("the bound on peak memory; AddressSanitizer's shadow memory and "
                         "quarantine of freed blocks count in the peak");
    // Both readings are in kB, which makes the bound of 64 * 1024 equal to 64 MiB, a sixteenth of
    // what the part inflates to.
    const qint64 after = workbookPeakResidentKb();
    // Inflating the part whole would take well over a gigabyte.
    EXPECT_LT(after - before, 64 * 1024);
}

TEST(SpreadsheetGridXlsx, AHugeSharedTextOrCountlessOnesEndAtTheirBoundWithBoundedMemory)
{
    // Every row of the sheet uses the first shared text, so a copy of it per row would show.
    QByteArray rows;
    // The rows stop at the most a sheet may have, so the row bound cannot be what refuses the
    // file.
    for (int row = 1; row <= SpreadsheetGrid::kMaxRows; ++row) {
        const QByteArray number = QByteArray::number(row);
        rows += "<row r=\"" + number + "\"><c r=\"A" + number + "\" t=\"s\"><v>0</v></c></row>";
    }
    const std::pair<QString, QByteArray> sheet{QStringLiteral("xl/worksheets/sheet1.xml"),
                                               workbookSheetXml(rows)};
    QByteArray emptyTexts;
    // Each empty text is five bytes, and the condition keeps the chunk from passing 1 MiB: 209,715
    // of them, or 1,048,575 bytes. A hundred chunks hold nearly 21 million texts, and the bound of
    // a million is crossed within the fifth.
    while (emptyTexts.size() + 5 <= 1024 * 1024)
        emptyTexts += "<si/>";
    struct Case
    {
        const char *name;
        WorkbookDeflatedEntry sharedStrings;
        QString sentence;
    };
    const Case cases[] = {
        {"one text of 90 million characters",
         workbookRepeatedEntry(QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>",
                               QByteArray(1000 * 1000, 'x'), 90, "</t></si></sst>"),
         kWorkbookCellTooLong},
        {"100 MB of empty texts",
         workbookRepeatedEntry(QStringLiteral("xl/sharedStrings.xml"), "<sst>", emptyTexts, 100,
                               "</sst>"),
         QStringLiteral("This workbook holds more than 1,000,000 different texts. Copy the rota "
                        "into a new workbook and import that.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the case itself: the part must really inflate to 90 million bytes while the
        // archive stays under 4 MiB, or the memory bound below would prove little.
        ASSERT_GE(c.sharedStrings.inflatedSize, 90LL * 1000 * 1000);
        const QByteArray bytes = workbookZipOf({c.sharedStrings}, {sheet});
        ASSERT_LT(bytes.size(), 4 * 1024 * 1024);
        QString failure;
        // Only the decode runs inside the measurement; the archive has been built by then.
        const qint64 growth = workbookPeakGrowthKb([&] { failure = workbookFailure(bytes); });
        EXPECT_EQ(failure, c.sentence);
        // Holding the text, or tens of millions of entries, would take hundreds of megabytes.
        // Under the sanitizers every allocation carries their bookkeeping and freed blocks wait
        // in quarantine, so there the bound would weigh them, not the reader.
        if (!testsupport::underSanitizer()) {
            EXPECT_LT(growth, 64 * 1024);
        }
    }
}

TEST(SpreadsheetGridXlsx, ACellOfMoreThanAThousandCharactersIsRefusedWhereTheSheetUsesIt)
{
    const QByteArray thousand(1000, 'x');
    // Index 0 is 1,001 characters in one text, index 1 is 1,000 and 1 in two runs, and index 2 is
    // short. Every case carries all three, so the cases that decode also show that a long text no
    // cell uses is let through.
    const QByteArray shared = workbookSharedStringsXml(
        {"<t>" + thousand + "y</t>", "<r><t>" + thousand + "</t></r><r><t>y</t></r>",
         "<t>within</t>"});
    struct Case
    {
        const char *name;
        QByteArray cell;
        bool refused;
    };
    // The cases come in pairs around the bound: 1,000 characters pass and 1,001 do not, whether
    // they stand in one text, in several runs or in a plain value. The sum over the runs counts,
    // not the length of each.
    const Case cases[] = {
        {"an inline text of a thousand",
         "<c r=\"A1\" t=\"inlineStr\"><is><t>" + thousand + "</t></is></c>", false},
        {"an inline text of one more",
         "<c r=\"A1\" t=\"inlineStr\"><is><t>" + thousand + "y</t></is></c>", true},
        {"inline runs adding up to one more",
         "<c r=\"A1\" t=\"inlineStr\"><is><r><t>" + thousand + "</t></r><r><t>y</t></r></is></c>",
         true},
        {"a value of 1,001 digits", "<c r=\"A1\"><v>" + QByteArray(1001, '1') + "</v></c>", true},
        {"a long shared text the sheet leaves unused", "<c r=\"A1\" t=\"s\"><v>2</v></c>", false},
        {"a long shared text the sheet uses", "<c r=\"A1\" t=\"s\"><v>0</v></c>", true},
        {"shared runs adding up past the bound", "<c r=\"A1\" t=\"s\"><v>1</v></c>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes
            = workbookZip({{QStringLiteral("xl/sharedStrings.xml"), shared},
                           {QStringLiteral("xl/worksheets/sheet1.xml"),
                            workbookSheetXml("<row r=\"1\">" + c.cell + "</row>")}});
        EXPECT_EQ(workbookFailure(bytes),
                  c.refused ? kWorkbookCellTooLong : QStringLiteral("(decoded)"));
    }
}

TEST(SpreadsheetGridXlsx, CellsUsingOnePaddedSharedTextShareItsTrimmedText)
{
    const QByteArray shared
        = workbookSharedStringsXml({"<t xml:space=\"preserve\">  Jane Reid  </t>"});
    QByteArray rows;
    for (int row = 1; row <= 3; ++row) {
        const QByteArray number = QByteArray::number(row);
        rows += "<row r=\"" + number + "\"><c r=\"A" + number + "\" t=\"s\"><v>0</v></c></row>";
    }
    const SpreadsheetGrid grid = SpreadsheetGrid::decode(
        workbookZip({{QStringLiteral("xl/sharedStrings.xml"), shared},
                     {QStringLiteral("xl/worksheets/sheet1.xml"), workbookSheetXml(rows)}}),
        QStringLiteral("rota.xlsx"));
    // The calls to at() below need three rows, so a shorter grid ends the test here. The pointers
    // are compared because equal text would not tell a shared string from a copy.
    ASSERT_EQ(grid.rows.size(), 3);
    EXPECT_EQ(grid.rows.at(0).at(0), QStringLiteral("Jane Reid"));
    // One text, not a trimmed copy per cell: a long one used by a million cells would not fit.
    EXPECT_EQ(grid.rows.at(1).at(0).constData(), grid.rows.at(0).at(0).constData());
    EXPECT_EQ(grid.rows.at(2).at(0).constData(), grid.rows.at(0).at(0).constData());
}

TEST(SpreadsheetGridXlsx, DeepNestingCountlessSheetsAndPartsTogetherPastTheBoundAreRefusedInBound)
{
    // The empty tail leaves the elements open, so these sheets have no proper end: the decode has
    // to refuse them on the way.
    const auto sheetEntry = [](const QByteArray &head, const QByteArray &chunk, int chunks) {
        return workbookRepeatedEntry(QStringLiteral("xl/worksheets/sheet1.xml"), head, chunk,
                                     chunks, {});
    };
    const QByteArray rels = "<Relationships><Relationship Id=\"rId1\" "
                            "Target=\"worksheets/sheet1.xml\"/></Relationships>";
    // Each element is 32 bytes, so a chunk holds 32,768 and 48 chunks make 1,572,864 sheets. All
    // of them use the same name and the same relationship.
    QByteArray sheetsChunk;
    while (sheetsChunk.size() < 1024 * 1024)
        sheetsChunk += "<sheet name=\"Rota\" r:id=\"rId1\"/>";
    // Empty XML comments carry no text, rows or nesting, so only the count of inflated bytes can
    // refuse them. Each is seven bytes, which makes a chunk 1,048,579 bytes.
    QByteArray comments;
    while (comments.size() < 1024 * 1024)
        comments += "<!---->";
    struct Case
    {
        const char *name;
        QList<WorkbookDeflatedEntry> deflated;
        QList<std::pair<QString, QByteArray>> entries;
    };
    // The nested parts inflate to about 9.4 million bytes, less than the padded sheet that a later
    // test decodes, so it is their 3,145,728 levels that are refused and not their size. In the
    // last case each part is about 53 million bytes, and together they come to about 107 million.
    const QList<Case> cases = {
        {"a sheet nested three million deep",
         {sheetEntry("<worksheet><sheetData>", QByteArray("<a>").repeated(1024 * 1024), 3)},
         {}},
        {"a shared text nested three million deep",
         {workbookRepeatedEntry(QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>",
                                QByteArray("<b>").repeated(1024 * 1024), 3, {})},
         {{QStringLiteral("xl/worksheets/sheet1.xml"), workbookSheetXml({})}}},
        {"a million and a half worksheets",
         {workbookRepeatedEntry(
             QStringLiteral("xl/workbook.xml"),
             "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
             "relationships\"><sheets>",
             sheetsChunk, 48, "</sheets></workbook>")},
         {{QStringLiteral("xl/_rels/workbook.xml.rels"), rels}}},
        {"two parts that together inflate past the decode's bound",
         {workbookRepeatedEntry(QStringLiteral("xl/sharedStrings.xml"), "<sst>", comments, 51,
                                "</sst>"),
          sheetEntry("<worksheet><sheetData>", comments, 51)},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = workbookZipOf(c.deflated, c.entries);
        ASSERT_LT(bytes.size(), 4 * 1024 * 1024);
        QString failure;
        const qint64 growth = workbookPeakGrowthKb([&] { failure = workbookFailure(bytes); });
        EXPECT_EQ(failure, kWorkbookTooLarge);
        if (!testsupport::underSanitizer()) {
            EXPECT_LT(growth, 64 * 1024);
        }
    }
}

TEST(SpreadsheetGridXlsx, WhitespaceBetweenTheTagsIsNoCellHoweverMuchThereIs)
{
    // Two stretches of 5 MiB are far more than the 1,000 characters a cell may hold. Were they
    // counted as text of a cell, the sheet would be refused. Inside B1 the space and "Date" are
    // joined first and then trimmed.
    const QByteArray padding(5 * 1024 * 1024, ' ');
    const SpreadsheetGrid grid = SpreadsheetGrid::decode(
        workbookWithSheet("<row r=\"1\">" + padding
                          + "<c r=\"A1\" t=\"inlineStr\"><is><t>Driver</t></is></c>\n" + padding
                          + "<c r=\"B1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> </t>"
                            "<t>Date</t></is></c></row>"),
        QStringLiteral("rota.xlsx"));
    EXPECT_EQ(grid.rows, (QList<QStringList>{{QStringLiteral("Driver"), QStringLiteral("Date")}}));
}

TEST(SpreadsheetGridCsv, TextIsReadInTheEncodingItsMarkOrItsBytesGiveOrRefused)
{
    // The euro sign tells Windows-1252 from Latin-1, which has no such character. Both letters
    // outside ASCII also take several bytes in UTF-8, so a wrong guess at the encoding changes the
    // text.
    const QString rota = QStringLiteral("Driver,Date\nZo\u00eb \u20ac,2026-12-18\n");
    const QList<QStringList> expected
        = {{QStringLiteral("Driver"), QStringLiteral("Date")},
           {QStringLiteral("Zo\u00eb \u20ac"), QStringLiteral("2026-12-18")}};
    const auto encoded = [&](QStringConverter::Encoding encoding, bool mark) {
        QStringEncoder encoder(
            encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        // encode() gives a lazy result that refers to the encoder. The conversion to QByteArray
        // runs it while the encoder still exists.
        return QByteArray(encoder.encode(rota));
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool read;
    };
    // The Windows-1252 bytes cannot be UTF-8: 0xEB would need two continuation bytes and is
    // followed by a space. In the UTF-16 case without a mark every ASCII character brings a zero
    // byte, and that file is to be refused and not shown as garbled text.
    const QList<Case> cases = {
        {"UTF-8", rota.toUtf8(), true},
        {"UTF-8 with its mark", encoded(QStringConverter::Utf8, true), true},
        {"UTF-16 little-endian with its mark", encoded(QStringConverter::Utf16LE, true), true},
        {"UTF-16 big-endian with its mark", encoded(QStringConverter::Utf16BE, true), true},
        {"UTF-32 with its mark", encoded(QStringConverter::Utf32LE, true), true},
        {"Windows-1252", QByteArray("Driver,Date\nZo\xeb \x80,2026-12-18\n"), true},
        {"UTF-16 without a mark", encoded(QStringConverter::Utf16LE, false), false},
        {"a byte Windows-1252 leaves undefined", QByteArray("Driver,Date\nZo\x81,2026-12-18\n"),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.read) {
            EXPECT_EQ(SpreadsheetGrid::decode(c.bytes, QStringLiteral("rota.csv")).rows, expected);
            continue;
        }
        // Reaching the line after the decode means the bytes were accepted. An exception of
        // another type is not caught here and fails the test through GoogleTest.
        try {
            SpreadsheetGrid::decode(c.bytes, QStringLiteral("rota.csv"));
            ADD_FAILURE() << "read as text";
        } catch (const SpreadsheetFormatError &error) {
            EXPECT_EQ(error.message(),
                      QString::fromUtf8(SpreadsheetGridText::kUnsupportedEncoding));
        }
    }
}

TEST(SpreadsheetGridDecode, AStopAskedForEndsTheDecodeAsCancelledNotAsARefusal)
{
    const QByteArray workbook = workbookFixture("d3.xlsx");
    const QByteArray csv = "date,start,end,driver\n5/3/2025,06:00,14:00,Amy\n";
    std::stop_source stop;
    // Stopped before the decode begins, so the outcome does not depend on timing. Workbook and CSV
    // are both tried, because each has to notice the token.
    stop.request_stop();
    for (const auto &[name, bytes] : {std::pair{"rota.xlsx", workbook}, {"rota.csv", csv}}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(SpreadsheetGrid::decode(bytes, QString::fromLatin1(name), stop.get_token()),
                     SpreadsheetDecodeCancelled);
        // A token nobody stops reads the file whole.
        std::stop_source unused;
        EXPECT_FALSE(SpreadsheetGrid::decode(bytes, QString::fromLatin1(name), unused.get_token())
                         .rows.isEmpty());
    }
}
