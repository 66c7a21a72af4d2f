// Workbooks read whole: real ones written by openpyxl in a CTest fixture step, and hostile ones
// built here byte by byte.
#include <QBuffer>
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>
#include <zlib.h>

#include "rota/rota_spreadsheet_parser.h"
#include "rota/spreadsheet_grid.h"
#include "support/sanitizer.h"

namespace {

const QString kWorkbookTooLarge = QStringLiteral(
    "This spreadsheet is too large to import. Use at most 20,000 rows and 50 columns.");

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

// A zip of the given entries, deflated, in the order given.
QByteArray workbookZip(const QList<std::pair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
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

QByteArray workbookSheetXml(const QByteArray &sheetData)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>"
        + sheetData + "</sheetData></worksheet>";
}

QByteArray workbookWithSheet(const QByteArray &sheetData)
{
    return workbookZip({{QStringLiteral("xl/worksheets/sheet1.xml"), workbookSheetXml(sheetData)}});
}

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

// A worksheet part that inflates to a little over a gigabyte of empty rows, from about a
// megabyte of archive, never held whole. Each chunk ends in a full flush, which resets the
// compressor: from then on every chunk deflates to the same bytes, so those are deflated once and
// repeated rather than deflating the gigabyte.
QByteArray workbookGigabyteBomb()
{
    const QByteArray head = "<worksheet><sheetData>";
    QByteArray chunk;
    while (chunk.size() < 1024 * 1024)
        chunk += "<row/>";
    const int chunks = 1024;
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray deflated;
    QByteArray out(256 * 1024, '\0');
    const auto feed = [&](const QByteArray &input, int flush) {
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
        stream.avail_in = uInt(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            deflated.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    feed(chunk, Z_FULL_FLUSH);
    const qsizetype repeatedFrom = deflated.size();
    feed(chunk, Z_FULL_FLUSH);
    const QByteArray repeated = deflated.mid(repeatedFrom);
    feed(chunk, Z_FULL_FLUSH);
    // The reset state deflates the chunk alike each time.
    EXPECT_EQ(deflated.mid(repeatedFrom + repeated.size()), repeated);
    for (int i = 3; i + 1 < chunks; ++i)
        deflated += repeated;
    feed(chunk, Z_FINISH);
    deflateEnd(&stream);
    uLong crc = crc32(0, reinterpret_cast<const Bytef *>(head.constData()), uInt(head.size()));
    const uLong chunkCrc
        = crc32(0, reinterpret_cast<const Bytef *>(chunk.constData()), uInt(chunk.size()));
    for (int i = 0; i < chunks; ++i)
        crc = crc32_combine(crc, chunkCrc, chunk.size());

    QBuffer buffer;
    {
        QuaZip zip(&buffer);
        EXPECT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipNewInfo info(QStringLiteral("xl/worksheets/sheet1.xml"));
        info.uncompressedSize = ulong(head.size()) + ulong(chunk.size()) * chunks;
        QuaZipFile file(&zip);
        EXPECT_TRUE(
            file.open(QIODevice::WriteOnly, info, nullptr, quint32(crc), Z_DEFLATED, 9, true));
        file.write(deflated);
        file.close();
        zip.close();
    }
    return buffer.data();
}

qint64 workbookPeakResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

} // namespace

TEST(RotaSpreadsheetWorkbookTest, TheSheetNamedForImportIsReadBeforeTheFirstSheet)
{
    const SpreadsheetGrid grid
        = SpreadsheetGrid::decode(workbookFixture("sheets.xlsx"), QStringLiteral("rota.xlsx"));
    EXPECT_EQ(grid.rows, QList<QStringList>{{QStringLiteral("the rota")}});
}

TEST(RotaSpreadsheetWorkbookTest, AValueAloneInD3GivesThreeRowsOfFourCells)
{
    // Also under another name: a zip is read as a workbook whatever its extension.
    for (const char *name : {"d3.xlsx", "D3.XLS", "d3.txt"}) {
        SCOPED_TRACE(name);
        const SpreadsheetGrid grid
            = SpreadsheetGrid::decode(workbookFixture("d3.xlsx"), QString::fromLatin1(name));
        const QList<QStringList> expected{{"", "", "", ""}, {"", "", "", ""}, {"", "", "", "x"}};
        EXPECT_EQ(grid.rows, expected);
    }
}

TEST(RotaSpreadsheetWorkbookTest, WorkbookNumbersAreShownAsTimesDatesAndPlainNumbers)
{
    const SpreadsheetGrid grid
        = SpreadsheetGrid::decode(workbookFixture("values.xlsx"), QStringLiteral("values.xlsx"));
    QStringList shown;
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
    const RotaSpreadsheetParseResult result = RotaSpreadsheetParser::parse(grid, 2025);
    EXPECT_TRUE(result.drafts.isEmpty());
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_EQ(result.issues.first().rowNumber, 1);
}

TEST(SpreadsheetGridXlsx, SharedStringsJoinTheirRunsAndAMissingIndexIsNoCell)
{
    const QByteArray shared
        = "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
          "<si><t> Jane </t></si><si><r><t>Re</t></r><r><t>id</t></r><rPh><t>!</t></rPh></si>"
          "</sst>";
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
    EXPECT_EQ(edge.rows.size(), 20000);
    EXPECT_EQ(edge.rows.last().size(), 50);
}

TEST(SpreadsheetGridXlsx, ADocumentTypeDeclarationIsRefusedBeforeAnyEntityIsExpanded)
{
    const QByteArray laughs
        = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaaaa\">"
          "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;\">"
          "]><worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&c;</t></is>"
          "</c></row></sheetData></worksheet>";
    const QString failure
        = workbookFailure(workbookZip({{QStringLiteral("xl/worksheets/sheet1.xml"), laughs}}));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("other: "))) << failure.toStdString();
    EXPECT_TRUE(failure.contains(QStringLiteral("document type"))) << failure.toStdString();
}

TEST(SpreadsheetGridXlsx, APartInflatingToAGigabyteStopsAtItsBoundWithBoundedMemory)
{
    const QByteArray bomb = workbookGigabyteBomb();
    ASSERT_LT(bomb.size(), 4 * 1024 * 1024);
    const qint64 before = workbookPeakResidentKb();
    EXPECT_EQ(workbookFailure(bomb), kWorkbookTooLarge);
    SKIP_UNDER_SANITIZER("the bound on peak memory; AddressSanitizer's shadow memory and "
                         "quarantine of freed blocks count in the peak");
    const qint64 after = workbookPeakResidentKb();
    // Inflating the part whole would take well over a gigabyte.
    EXPECT_LT(after - before, 64 * 1024);
}
