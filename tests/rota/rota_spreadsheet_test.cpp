/*
 * Checks the way from a spreadsheet's bytes to shifts that can go on the rota. SpreadsheetGrid
 * decodes the bytes into rows of text, RotaSpreadsheetParser finds the header and turns the rows
 * below it into drafts or numbered issues, and RotaSpreadsheetMatcher resolves drafts against
 * users, vehicles, depots, presets and existing shifts. Most tests feed one stage directly from a
 * table of cases, so a failure points at that stage. Refusals and issues are compared word for
 * word, so a reworded sentence has to change here too. The last test covers who is offered the
 * import.
 */
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

#include "rota/rota_spreadsheet_import_access.h"
#include "rota/rota_spreadsheet_matcher.h"
#include "rota/rota_spreadsheet_parser.h"
#include "rota/spreadsheet_grid.h"

namespace {

using Rows = QList<QStringList>;

// Decodes only to learn how it ends: the grid is dropped, and the sentence of a
// SpreadsheetFormatError is returned. Success gives a marker in brackets that matches no refusal,
// so a test can assert either outcome through this one helper. An exception of another type is not
// caught here and fails the calling test.
QString sheetDecodeFailure(const QByteArray &bytes, const QString &name)
{
    try {
        SpreadsheetGrid::decode(bytes, name);
    } catch (const SpreadsheetFormatError &error) {
        return error.message();
    }
    return QStringLiteral("(decoded)");
}

} // namespace

TEST(SpreadsheetGrid, DelimitedTextIsSplitByItsSampleLinesSeparatorAndQuotes)
{
    struct Case
    {
        const char *name;
        // A C string, so the QByteArray built from it ends at the first zero byte. A case that
        // needs such a byte would have to carry its length.
        const char *text;
        // Blank lines ahead of the data are passed over when the separator is chosen but still
        // become rows, which keeps row positions equal to those in the file. Only a text made of
        // nothing but blank lines gives no rows.
        Rows rows;
    };
    // The separator is chosen by count, and the comma wins a tie: "a;b,c" has one of each and
    // splits at the comma, while two tabs against one comma choose the tab and leave "c,d" in one
    // cell. Separators inside quotes do not count, so two quoted semicolons lose to a single comma
    // outside.
    const Case cases[] = {
        {"two semicolons and no comma use the semicolon",
         "a;b;c\n1;2;3",
         {{"a", "b", "c"}, {"1", "2", "3"}}},
        {"one semicolon and one comma use the comma", "a;b,c", {{"a;b", "c"}}},
        {"one tab and one comma use the comma", "a\tb,c", {{"a\tb", "c"}}},
        {"two tabs and one comma use the tab", "a\tb\tc,d", {{"a", "b", "c,d"}}},
        {"separators inside quotes are not counted", "\"a;b;c\",d", {{"a;b;c", "d"}}},
        {"blank leading lines are skipped for the sample",
         "\n  \na;b;c",
         {{""}, {"  "}, {"a", "b", "c"}}},
        {"a quoted field holds the delimiter", "\"x,y\",z", {{"x,y", "z"}}},
        {"a doubled quote gives one quote", "\"say \"\"hi\"\"\",b", {{"say \"hi\"", "b"}}},
        {"a quote mid-field opens a quoted part", "ab\"c,d\"e", {{"abc,de"}}},
        {"a quoted field holds a line end", "\"one\ntwo\",b", {{"one\ntwo", "b"}}},
        {"a final line end adds no row", "a,b\n", {{"a", "b"}}},
        {"an empty middle line is one empty cell", "a\n\nb", {{"a"}, {""}, {"b"}}},
        {"CRLF and CR line ends are normalised", "a\r\nb\rc", {{"a"}, {"b"}, {"c"}}},
        {"a byte-order mark is dropped",
         "\xEF\xBB\xBF"
         "a,b",
         {{"a", "b"}}},
        {"fields are not trimmed", " a , b ", {{" a ", " b "}}},
        {"blank lines only give no rows", "\n \n\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SpreadsheetGrid grid
            = SpreadsheetGrid::decode(QByteArray(c.text), QStringLiteral("rota.csv"));
        EXPECT_EQ(grid.rows, c.rows);
    }
}

TEST(SpreadsheetGrid, FilesItCannotReadAreRefusedWithTheirSentence)
{
    EXPECT_EQ(sheetDecodeFailure({}, QStringLiteral("rota.csv")),
              QStringLiteral("The spreadsheet is empty."));
    // The old binary format starts with its compound-document signature, not a zip's.
    const QByteArray oldXls = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(64, '\0');
    EXPECT_EQ(sheetDecodeFailure(oldXls, QStringLiteral("ROTA.XLS")),
              QStringLiteral("Save the rota as .xlsx or CSV and import that file. Older .xls "
                             "files are not supported."));
    // One byte over the limit, and all of it a single field longer than a cell may be. The
    // expected sentence is the one about size, so the byte limit has to be tested before the
    // length of cells.
    const QByteArray tooBig(int(SpreadsheetGrid::kMaxFileBytes + 1), 'a');
    EXPECT_EQ(sheetDecodeFailure(tooBig, QStringLiteral("rota.csv")),
              QStringLiteral("This spreadsheet is too large to import. Use at most 20,000 rows "
                             "and 50 columns."));
    QByteArray manyRows;
    // The bound is inclusive, so this writes kMaxRows + 1 lines, the smallest count that must be
    // refused. The last line end adds no row of its own.
    for (int i = 0; i <= SpreadsheetGrid::kMaxRows; ++i)
        manyRows += "a\n";
    EXPECT_EQ(sheetDecodeFailure(manyRows, QStringLiteral("rota.csv")),
              QStringLiteral("This spreadsheet is too large to import. Use at most 20,000 rows "
                             "and 50 columns."));
    // A text in the 51st field makes the row too wide.
    EXPECT_EQ(sheetDecodeFailure(QByteArray(50, ',') + "x", QStringLiteral("rota.csv")),
              QStringLiteral("This spreadsheet is too large to import. Use at most 20,000 rows "
                             "and 50 columns."));
    // A workbook that is no zip, or a zip cut short, is not a spreadsheet that can be read.
    const QString damaged = QStringLiteral(
        "This file could not be read as a spreadsheet. Save it again as .xlsx or CSV and import "
        "that file.");
    // Either sign is enough to treat a file as a workbook. This one is plain text with an .xlsx
    // name; the next is named .csv but begins with a zip's four signature bytes, and must not be
    // read as delimited text.
    EXPECT_EQ(sheetDecodeFailure("not a workbook at all", QStringLiteral("rota.xlsx")), damaged);
    EXPECT_EQ(sheetDecodeFailure(QByteArray::fromHex("504B0304") + QByteArray(40, '\x01'),
                                 QStringLiteral("rota.csv")),
              damaged);
    // A field of a thousand characters is read, quoted or not; one more is refused.
    const QByteArray thousand(1000, 'a');
    const QString tooLong = QStringLiteral(
        "This spreadsheet has a cell longer than 1,000 characters. Shorten it and import the "
        "file again.");
    // Both fields hold exactly a thousand characters. The quotes around the second are syntax and
    // do not count towards its length.
    EXPECT_EQ(sheetDecodeFailure(thousand + ",\"" + thousand + "\"\n", QStringLiteral("rota.csv")),
              QStringLiteral("(decoded)"));
    EXPECT_EQ(sheetDecodeFailure("x," + thousand + "a", QStringLiteral("rota.csv")), tooLong);
    // After the thousand letters come three quotes: the first two are a doubled quote that adds
    // one character, and the third closes the field. That makes 1,001, so the length is measured
    // on the decoded text.
    EXPECT_EQ(sheetDecodeFailure("\"" + thousand + "\"\"\"", QStringLiteral("rota.csv")), tooLong);
}

TEST(SpreadsheetGrid, BlankFieldsPastTheColumnBoundAreDroppedNotRefused)
{
    // Spreadsheet programs write every row out to the widest one with trailing separators.
    const QByteArray header = "date,start,end,driver" + QByteArray(70, ',') + "\n";
    // The row has 3 + 46 + 4 = 53 commas and so 54 fields, and the 51st holds a single space. It
    // must be dropped like an empty one, whereas a letter in that place makes the sheet too wide.
    // The header has 73 commas, which is 74 fields.
    const QByteArray row = "12/01/2027,06:00,09:00,AB" + QByteArray(46, ',') + ", ,,,\n";
    const SpreadsheetGrid grid = SpreadsheetGrid::decode(header + row, QStringLiteral("rota.csv"));
    ASSERT_EQ(grid.rows.size(), 2);
    // Rows are cut to exactly the column bound, not shortened to their last filled cell, so the
    // empty fields inside the bound stay.
    EXPECT_EQ(grid.rows.at(0).size(), SpreadsheetGrid::kMaxColumns);
    EXPECT_EQ(grid.rows.at(1).size(), SpreadsheetGrid::kMaxColumns);
    EXPECT_EQ(grid.rows.at(0).mid(0, 4), QStringList({"date", "start", "end", "driver"}));
    EXPECT_EQ(grid.rows.at(1).at(3), QStringLiteral("AB"));
}

// Text that is no UTF-8 is what Excel's plain "CSV" saves on a Western Windows system.
TEST(SpreadsheetGrid, DelimitedTextThatIsNoUtf8IsReadAsWindows1252)
{
    // The byte FF cannot occur in valid UTF-8, so the text has to be read the other way. In
    // Windows-1252 it is the letter U+00FF, and a replacement character here would mean the
    // fallback did not happen.
    const SpreadsheetGrid grid
        = SpreadsheetGrid::decode(QByteArray("a\xFF,b"), QStringLiteral("rota.csv"));
    ASSERT_EQ(grid.rows.size(), 1);
    EXPECT_EQ(grid.rows.at(0).at(0), QStringLiteral("a\u00FF"));
}

TEST(SpreadsheetGrid, ColumnLettersReadAsBijectiveBaseTwentySix)
{
    // Letters count from A = 1 with no zero digit, and the result is one less. AA is 1 * 26 + 1 =
    // 27, so index 26; XFD is 24 * 676 + 6 * 26 + 4 = 16384, so index 16383. Digits after the
    // letters do not matter, but a reference that does not start with a letter has no column.
    const std::pair<const char *, std::optional<int>> cases[] = {
        {"A1", 0},   {"Z9", 25},      {"AA10", 26},         {"AZ1", 51},
        {"BA1", 52}, {"xfd1", 16383}, {"1A", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[reference, column] : cases) {
        SCOPED_TRACE(reference);
        EXPECT_EQ(SpreadsheetGrid::columnIndex(QString::fromLatin1(reference)), column);
    }
    // Ten letters stand for a number in the trillions, more than an int holds. The result must
    // still land at or past the column bound, because a wrapped value could look like a valid
    // column. The exact number is left open.
    EXPECT_GE(*SpreadsheetGrid::columnIndex(QStringLiteral("ABCDEFGHIJ1")),
              SpreadsheetGrid::kMaxColumns);
}

TEST(SpreadsheetGrid, CellValuesShowAsTimesDatesAndPlainNumbers)
{
    // A value below one is a time and is rounded to the minute: 0.999999 of a day is 1439.9986
    // minutes, which rounds to 1440 and wraps to 00:00. In 25569.0003 the fraction is 0.43 of a
    // minute, so only the date shows. In 45721.34375 the fraction is 0.34375 * 24 = 8.25 hours, or
    // 08:15. Small numbers such as 1.25, and 19999 and 80000, stay numbers, so quantities are not
    // turned into dates.
    const std::pair<const char *, const char *> cases[] = {
        {"0.5", "12:00"},
        {"0.999999", "00:00"},
        {"25569", "1970-01-01"},
        {"25569.5", "1970-01-01 12:00"},
        {"25569.0003", "1970-01-01"},
        {"45721.34375", "2025-03-05 08:15"},
        {"1", "1"},
        {"7.0", "7"},
        {"1.25", "1.25"},
        {"12.5", "12.5"},
        {"19999", "19999"},
        {"80000", "80000"},
        {" TRUE ", "TRUE"},
        {"-3", "-3"},
    };
    for (const auto &[value, shown] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(excelSerialToDisplay(QString::fromLatin1(value)), QString::fromLatin1(shown));
    }
}

TEST(RotaSpreadsheetParser, HeaderTextsMapToTheirColumns)
{
    using Column = RotaSpreadsheetColumn;
    // Case, spaces, hyphens and underscores make no difference, and several words lead to the same
    // column. The text has to fit as a whole: "Driver start end date" contains four known words
    // but names no column, so a title line is not taken for a header.
    const std::pair<const char *, std::optional<Column>> cases[] = {
        {"Start time", Column::start},
        {"START-TIME", Column::start},
        {"start_time", Column::start},
        {"Finish", Column::end},
        {"Name", Column::driver},
        {"Reg", Column::vehicle},
        {"Base", Column::depot},
        {"Break hours", Column::breakMinutes},
        {"NW finish", Column::nonWorkingEnd},
        {"Duty date", Column::date},
        {"Notes", Column::job},
        {"Driver start end date", std::nullopt},
        {"Départ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, column] : cases) {
        SCOPED_TRACE(text);
        // Read as UTF-8 because one case has an accented letter, which Latin-1 would turn into two
        // wrong characters.
        EXPECT_EQ(RotaSpreadsheetParser::classifyHeader(QString::fromUtf8(text)), column);
    }
}

TEST(RotaSpreadsheetParser, TheHeaderIsTheFirstBestScoringRowOfTheFirstTwenty)
{
    // Four title rows come first, so the header's index, counted from zero, is 4.
    Rows titled(4, {QStringLiteral("Solent Freight rota")});
    titled.append({QStringLiteral("Date"), QStringLiteral("Start"), QStringLiteral("Finish"),
                   QStringLiteral("Name"), QStringLiteral("Reg"), QStringLiteral("Base")});
    const auto found = RotaSpreadsheetParser::findHeader(titled);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->headerRowIndex, 4);
    using Column = RotaSpreadsheetColumn;
    const QMap<Column, int> expected{{Column::date, 0},   {Column::start, 1},   {Column::end, 2},
                                     {Column::driver, 3}, {Column::vehicle, 4}, {Column::depot, 5}};
    EXPECT_EQ(found->columns, expected);

    // Twenty filler rows put a complete header at index 20, the twenty-first row, just outside the
    // range that is searched. The filler is itself a known column text, yet one such cell is not
    // enough for a header.
    Rows late(20, {QStringLiteral("notes")});
    late.append({QStringLiteral("date"), QStringLiteral("start"), QStringLiteral("end"),
                 QStringLiteral("driver")});
    EXPECT_FALSE(RotaSpreadsheetParser::findHeader(late));

    const QStringList full{QStringLiteral("date"), QStringLiteral("start"),
                           QStringLiteral("end"),  QStringLiteral("driver"),
                           QStringLiteral("job"),  QStringLiteral("vehicle")};
    // Both rows score the same, and the earlier one wins. Taking the later one would leave the
    // first out of the data without a word.
    EXPECT_EQ(RotaSpreadsheetParser::findHeader({full, full})->headerRowIndex, 0);
    const QStringList noDriver{QStringLiteral("date"), QStringLiteral("start"),
                               QStringLiteral("end")};
    EXPECT_FALSE(RotaSpreadsheetParser::findHeader({noDriver}));
    // The driver column is not required as such: date, start and end alone are refused, but the
    // same three with job are accepted.
    EXPECT_TRUE(RotaSpreadsheetParser::findHeader({noDriver + QStringList{"job"}}));
    EXPECT_FALSE(RotaSpreadsheetParser::findHeader({{QStringLiteral("driver start end date")}}));
}

TEST(RotaSpreadsheetParser, DatesReadDayFirstIsoOrSerialAndRefuseImpossibleDays)
{
    // Day comes before month, so 03/04 is 3 April, and 03/25 is refused instead of being swapped
    // round. A missing year is filled from the argument. Two-digit years change century between
    // 79, read as 2079, and 80, read as 1980. The text with an offset names 23:30 two hours behind
    // UTC, which is 01:30 UTC on the next day, hence 6 March. Impossible days such as 30 February
    // give nothing and do not roll into the next month.
    const std::pair<const char *, std::optional<QDate>> cases[] = {
        {"5/3", QDate(2025, 3, 5)},        {"05-03-24", QDate(2024, 3, 5)},
        {"5.3.80", QDate(1980, 3, 5)},     {"5/3/79", QDate(2079, 3, 5)},
        {"2025-03-05", QDate(2025, 3, 5)}, {"2025-03-05 14:30", QDate(2025, 3, 5)},
        {"20250305", QDate(2025, 3, 5)},   {"2025-03-05T23:30:00-02:00", QDate(2025, 3, 6)},
        {"03/04/2025", QDate(2025, 4, 3)}, {"5/3/2025 morning", QDate(2025, 3, 5)},
        {"45721", QDate(2025, 3, 5)},      {"13/13/2025", std::nullopt},
        {"03/25/2025", std::nullopt},      {"31/04/2025", std::nullopt},
        {"30/02/2025", std::nullopt},      {"2025-02-30", std::nullopt},
        {"tomorrow", std::nullopt},        {"", std::nullopt},
    };
    for (const auto &[text, date] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RotaSpreadsheetParser::parseDate(QString::fromLatin1(text), 2025), date);
    }
}

TEST(RotaSpreadsheetParser, TimesReadClockTextsCompactDigitsDayFractionsAndIso)
{
    using HourMinute = RotaSpreadsheetParser::HourMinute;
    // A dot with two digits after it is tried as a clock time before it is tried as a part of a
    // day, so 0.25 is 00:25 and not 06:00. There is no minute 75, so 0.75 falls through to the day
    // fraction, 18 hours. In 1.125 the whole day is dropped and 0.125 * 24 gives 03:00. Compact
    // digits take the last two as minutes, so 830 is 08:30 and 0960 is refused.
    const std::pair<const char *, std::optional<HourMinute>> cases[] = {
        {"0830", HourMinute{8, 30}},
        {"830", HourMinute{8, 30}},
        {"8:30", HourMinute{8, 30}},
        {"8.30", HourMinute{8, 30}},
        {"23:59", HourMinute{23, 59}},
        {"2025-03-05 08:30", HourMinute{8, 30}},
        {"2025-03-05", HourMinute{0, 0}},
        {"0.5", HourMinute{12, 0}},
        {"0.25", HourMinute{0, 25}},
        {"0.75", HourMinute{18, 0}},
        {"1.125", HourMinute{3, 0}},
        {"1", HourMinute{0, 0}},
        {"24:00", std::nullopt},
        {"2400", std::nullopt},
        {"0960", std::nullopt},
        {"8.5", std::nullopt},
        {"1.5", std::nullopt},
        {"noon", std::nullopt},
    };
    for (const auto &[text, time] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RotaSpreadsheetParser::parseTime(QString::fromLatin1(text)), time);
    }
}

TEST(RotaSpreadsheetParser, BreaksReadClockMinutesOrHoursWithAnH)
{
    // A bare number is minutes, rounded to a whole one, and only an h makes it hours: 1.5h is 90.
    // The minutes after a colon may pass 59, so 0:75 is 75. Text that cannot be read gives 0, the
    // same as an empty cell, so the caller cannot tell a mistyped break from no break.
    const std::pair<const char *, int> cases[] = {
        {"0:30", 30}, {"0:75", 75}, {"30", 30},     {"45.5", 46},  {"1.5h", 90}, {"1h", 60},
        {"2 H", 120}, {"abc", 0},   {"30 mins", 0}, {"1 hour", 0}, {"", 0},
    };
    for (const auto &[text, minutes] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(RotaSpreadsheetParser::parseDurationMinutes(QString::fromLatin1(text)), minutes);
    }
}

TEST(RotaSpreadsheetParser, RowsBecomeDraftsOrTheirFirstIssue)
{
    SpreadsheetGrid grid;
    // Rows are numbered from 1 with the header included, so the first data row is row 2. Rows 3
    // and 4 give neither a draft nor an issue: one is blank, and the other has a date and a job
    // but no times and no driver. Row 6 has a bad date and a bad start, and only the date is
    // reported. Row 10 is shorter than the header, and its absent cells read as empty.
    grid.rows = {
        {"Date", "Start", "End", "Driver", "Job", "Vehicle", "NW start", "NW end", "Break"},
        {"5/3", "22:00", "06:00", " Jane Reid ", "Trunk", "AB12 CDE", "13:00", "", "0:30"},
        {"", "", "", "", "", "", "", "", ""},
        {"6/3", "", "", "", "Clean", "", "", "", ""},
        {"", "08:00", "16:00", "JR", "", "", "", "", ""},
        {"nonsense", "bad", "16:00", "JR", "", "", "", "", ""},
        {"6/3", "25:00", "16:00", "JR", "", "", "", "", ""},
        {"6/3", "08:00", "later", "JR", "", "", "", "", ""},
        {"6/3", "08:00", "16:00", "", "", "", "", "", ""},
        {"6/3", "08:00"},
    };
    const RotaSpreadsheetParseResult result = RotaSpreadsheetParser::parse(grid, 2025);
    ASSERT_EQ(result.drafts.size(), 1);
    const RotaSpreadsheetDraft &draft = result.drafts.first();
    EXPECT_EQ(draft.date, QDate(2025, 3, 5));
    EXPECT_EQ(draft.startHour, 22);
    // The end hour is smaller than the start hour. The parser keeps it as written and leaves the
    // step to the next day to the matcher.
    EXPECT_EQ(draft.endHour, 6);
    EXPECT_EQ(draft.driverText, QStringLiteral("Jane Reid"));
    EXPECT_EQ(draft.jobText, QStringLiteral("Trunk"));
    EXPECT_EQ(draft.vehicleText, QStringLiteral("AB12 CDE"));
    EXPECT_EQ(draft.nonWorkingStartHour, 13);
    // A window with a start and no finish still makes a draft. Judging it is the matcher's task,
    // which reports it as an issue on the candidate.
    EXPECT_FALSE(draft.nonWorkingEndHour);
    EXPECT_EQ(draft.breakMinutes, 30);
    const QList<RotaSpreadsheetIssue> expected{
        {5, QStringLiteral("Could not read date \"\".")},
        {6, QStringLiteral("Could not read date \"nonsense\".")},
        {7, QStringLiteral("Could not read start time \"25:00\".")},
        {8, QStringLiteral("Could not read end time \"later\".")},
        {9, QStringLiteral("Missing driver.")},
        {10, QStringLiteral("Missing driver.")},
    };
    EXPECT_EQ(result.issues, expected);
}

TEST(RotaSpreadsheetParser, ASheetWithoutAHeaderGivesOnlyTheHeaderIssue)
{
    SpreadsheetGrid grid;
    grid.rows = {{"who", "when"}, {"Jane", "Monday"}};
    const RotaSpreadsheetParseResult result = RotaSpreadsheetParser::parse(grid, 2025);
    EXPECT_TRUE(result.drafts.isEmpty());
    // The missing header is the only issue. The rows are not judged one by one, since without
    // columns each would add a message that helps nobody.
    ASSERT_EQ(result.issues.size(), 1);
    EXPECT_EQ(result.issues.first().rowNumber, 1);
    EXPECT_EQ(result.issues.first().message,
              QStringLiteral("Could not find a header row. Use columns date, start, end, and "
                             "driver. Download the template from Import spreadsheet."));
}

TEST(RotaSpreadsheetParser, TheTemplateIsThreeLinesItCanReadItself)
{
    const QString csv = RotaSpreadsheetParser::templateCsv();
    // The text has no line end after its last row, and its underscored headings must be ones the
    // parser knows. The second sample row fills the non-working window to show its use; the first
    // leaves it empty.
    EXPECT_EQ(csv,
              QStringLiteral("date,start,end,driver,job,vehicle,non_working_start,"
                             "non_working_end,depot\n12/01/2027,06:00,09:00,AB,Harbour,KXT,"
                             ",,\n12/01/2027,12:30,15:30,CD,Shuttle,PLM,13:00,14:00,"));
    // Decoding and parsing the template keeps it in step with the rules it teaches. Its dates
    // carry their own year, so the 2026 passed here has no effect.
    const RotaSpreadsheetParseResult result = RotaSpreadsheetParser::parse(
        SpreadsheetGrid::decode(csv.toUtf8(), QStringLiteral("plimsorra_rota_import.csv")), 2026);
    ASSERT_EQ(result.drafts.size(), 2);
    EXPECT_TRUE(result.issues.isEmpty());
    EXPECT_EQ(result.drafts.at(1).nonWorkingEndHour, 14);
}

namespace {

// Makes a user with the driver role, which resolve needs before it will match someone. Username,
// employee id and home depot stay unset, so a test that depends on one has to set it itself.
AppUser matcherTestDriver(const char *id, const char *name)
{
    AppUser user;
    user.id = QString::fromLatin1(id);
    user.displayName = QString::fromLatin1(name);
    user.role = UserRole::driver;
    user.companyId = QStringLiteral("company-1");
    return user;
}

Vehicle matcherTestVehicle(const char *id, const char *registration)
{
    Vehicle vehicle;
    vehicle.id = QString::fromLatin1(id);
    vehicle.registration = QString::fromLatin1(registration);
    return vehicle;
}

Depot matcherTestDepot(const char *id, const char *name)
{
    Depot depot;
    depot.id = QString::fromLatin1(id);
    depot.name = QString::fromLatin1(name);
    return depot;
}

// The id repeats the name, so presets in one list need different names to have different ids.
ShiftNotePreset matcherTestPreset(const char *name, bool active = true)
{
    ShiftNotePreset preset;
    preset.id = QString::fromLatin1(name);
    preset.name = QString::fromLatin1(name);
    preset.active = active;
    return preset;
}

// Sets hours only. The tests compare the results with whole hours, so they rely on the draft's
// minutes starting at zero.
RotaSpreadsheetDraft matcherTestDraft(const char *driver, QDate date, int startHour, int endHour)
{
    RotaSpreadsheetDraft draft;
    draft.driverText = QString::fromLatin1(driver);
    draft.date = date;
    draft.startHour = startHour;
    draft.endHour = endHour;
    return draft;
}

} // namespace

TEST(RotaSpreadsheetMatcher, DriversMatchByNameThenHandleThenInitialsHeldByOne)
{
    AppUser smith = matcherTestDriver("d1", " smith ");
    AppUser john = matcherTestDriver("d2", "John Smith");
    AppUser handle = matcherTestDriver("d3", "Sam Jones");
    handle.loginUsername = QStringLiteral("SJ99");
    handle.employeeId = QStringLiteral("E-7");
    AppUser roberts = matcherTestDriver("d4", "John Roberts");
    AppUser reid = matcherTestDriver("d5", "Jane Reid");
    AppUser tamsin = matcherTestDriver("d6", "Tamsin");
    // The lists differ only by Jane Reid, who shares the initials JR with John Roberts. In the
    // first list JR finds him; in the second two drivers fit, and the answer is nobody instead of
    // whoever comes first.
    const QList<AppUser> one{smith, john, handle, roberts, tamsin};
    const QList<AppUser> both{smith, john, handle, roberts, reid, tamsin};
    struct Case
    {
        const char *name;
        const char *text;
        const QList<AppUser> *drivers;
        std::optional<QString> id;
    };
    // "Smith" finds the driver whose whole name is Smith, though John Smith also contains the
    // word, because names are compared whole. Usernames and employee ids ignore case as well.
    const Case cases[] = {
        {"a name equal after trimming", "Smith", &one, QStringLiteral("d1")},
        {"a login username", "sj99", &one, QStringLiteral("d3")},
        {"an employee id", "e-7", &one, QStringLiteral("d3")},
        {"initials with full stops", "J.R.", &one, QStringLiteral("d4")},
        {"initials with a space", "J R", &one, QStringLiteral("d4")},
        {"lower-case initials", "jr", &one, QStringLiteral("d4")},
        {"a single name's first two letters", "ta", &one, QStringLiteral("d6")},
        {"JR beside Jane Reid is nobody", "JR", &both, std::nullopt},
        {"a blank text", "  ", &one, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AppUser> found
            = RotaSpreadsheetMatcher::matchDriver(QString::fromLatin1(c.text), *c.drivers);
        EXPECT_EQ(found ? std::optional<QString>(found->id) : std::nullopt, c.id);
    }
    // Each word gives one letter, but a single word gives its first two, so that a driver with one
    // name can still be found by a short text. A name of one letter gives just that letter.
    EXPECT_EQ(RotaSpreadsheetMatcher::initialsFor(QStringLiteral("Mary Ann Jones")),
              QStringLiteral("MAJ"));
    EXPECT_EQ(RotaSpreadsheetMatcher::initialsFor(QStringLiteral("Tamsin")), QStringLiteral("TA"));
    EXPECT_EQ(RotaSpreadsheetMatcher::initialsFor(QStringLiteral("J")), QStringLiteral("J"));
    EXPECT_EQ(RotaSpreadsheetMatcher::initialsFor(QStringLiteral("  ")), QString());
}

TEST(RotaSpreadsheetMatcher, VehiclesDepotsAndJobTypesMatchTheirOwnWays)
{
    Vehicle van = matcherTestVehicle("v1", "AB12 CDE");
    Vehicle truck = matcherTestVehicle("v2", "XY34 FGH");
    truck.nickname = QStringLiteral("BIGBLUE");
    const QList<Vehicle> vehicles{van, truck};
    // Case, spaces and hyphens are ignored, the last letters of a registration are enough, and a
    // nickname works too.
    for (const char *text : {"ab12 cde", "AB12-CDE", "AB12CDE", "CDE", "bigblue"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(RotaSpreadsheetMatcher::matchVehicle(QString::fromLatin1(text), vehicles));
    }
    EXPECT_EQ(RotaSpreadsheetMatcher::matchVehicle(QStringLiteral("CDE"), vehicles)->id,
              QStringLiteral("v1"));
    // Two registrations now end in the same letters, so the short form no longer tells them apart
    // and neither vehicle is chosen.
    EXPECT_FALSE(RotaSpreadsheetMatcher::matchVehicle(QStringLiteral("CDE"),
                                                      {van, matcherTestVehicle("v3", "ZZ99 CDE")}));
    EXPECT_FALSE(RotaSpreadsheetMatcher::matchVehicle(QStringLiteral("QQ"), vehicles));

    const QList<Depot> depots{matcherTestDepot("p1", "Southampton North"),
                              matcherTestDepot("p2", "Portsmouth")};
    // Part of a depot's name is enough while one depot contains it. With Northam added, "north"
    // fits two and finds none.
    EXPECT_EQ(RotaSpreadsheetMatcher::matchDepot(QStringLiteral("north"), depots)->id,
              QStringLiteral("p1"));
    EXPECT_FALSE(RotaSpreadsheetMatcher::matchDepot(
        QStringLiteral("north"), depots + QList<Depot>{matcherTestDepot("p3", "Northam")}));

    const QList<ShiftNotePreset> oneClean{matcherTestPreset("Vehicle clean")};
    EXPECT_EQ(RotaSpreadsheetMatcher::matchJobNotes(QStringLiteral("clean"), oneClean),
              QStringLiteral("Vehicle clean"));
    // Unlike a driver or a vehicle, a job that fits no single preset is kept as typed, because
    // notes are free text. Two presets contain "clean" here, so the sheet's own word stays.
    EXPECT_EQ(RotaSpreadsheetMatcher::matchJobNotes(
                  QStringLiteral("clean"), oneClean + QList{matcherTestPreset("Deep clean")}),
              QStringLiteral("clean"));
    // An inactive preset still supplies its spelling when the whole name is equal after trimming
    // and ignoring case.
    EXPECT_EQ(RotaSpreadsheetMatcher::matchJobNotes(QStringLiteral(" vehicle CLEAN "),
                                                    {matcherTestPreset("Vehicle clean", false)}),
              QStringLiteral("Vehicle clean"));
    EXPECT_FALSE(RotaSpreadsheetMatcher::matchJobNotes(QStringLiteral("  "), oneClean));
}

TEST(RotaSpreadsheetMatcher, RowsBecomeCandidatesWithTheirIssuesInOrder)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    AppUser jane = matcherTestDriver("d1", "Jane Reid");
    jane.homeDepotId = QStringLiteral("p2");
    AppUser inactive = matcherTestDriver("d2", "Ina Active");
    inactive.isActive = false;
    AppUser office = matcherTestDriver("d3", "Olive Office");
    office.role = UserRole::office;
    const QList<AppUser> users{jane, inactive, office};
    const QList<Depot> depots{matcherTestDepot("p1", "Northam"),
                              matcherTestDepot("p2", "Eastleigh")};
    const QDate day(2025, 3, 5);
    Shift existing;
    existing.id = QStringLiteral("s1");
    existing.driverId = jane.id;
    // The stored shift runs from 06:00:50 to 08:59:10, so a row for 06:00 to 09:00 is 50 seconds
    // off at each end. It must count as the same shift and give that one issue, not an overlap as
    // well.
    existing.scheduledStart = clock.combineLocal(day, 6, 0).instant().addSeconds(50);
    existing.scheduledEnd = clock.combineLocal(day, 9, 0).instant().addSeconds(-50);
    // A copy for the same driver at exactly the hours of a later case. Only its status keeps that
    // row free of issues.
    Shift cancelled = existing;
    cancelled.status = ShiftStatus::cancelled;
    cancelled.scheduledStart = clock.combineLocal(day, 18, 0).instant();
    cancelled.scheduledEnd = clock.combineLocal(day, 20, 0).instant();

    struct Case
    {
        const char *name;
        RotaSpreadsheetDraft draft;
        QStringList issues;
    };
    RotaSpreadsheetDraft night = matcherTestDraft("Jane Reid", day, 22, 6);
    night.depotText = QStringLiteral("north");
    night.jobText = QStringLiteral("trunk");
    night.vehicleText = QStringLiteral("AB12CDE");
    RotaSpreadsheetDraft halfWindow = matcherTestDraft("Jane Reid", day, 12, 15);
    halfWindow.nonWorkingStartHour = 13;
    halfWindow.nonWorkingStartMinute = 0;
    // The shift runs from 12:30 to 15:30 and the window from 12:00 to 13:00, so the window is
    // complete but begins half an hour too early.
    RotaSpreadsheetDraft outside = matcherTestDraft("Jane Reid", day, 12, 15);
    outside.startMinute = 30;
    outside.endMinute = 30;
    outside.nonWorkingStartHour = 12;
    outside.nonWorkingStartMinute = 0;
    outside.nonWorkingEndHour = 13;
    outside.nonWorkingEndMinute = 0;
    // Two things fail in this row, and both are reported, the driver before the vehicle. The
    // parser, in contrast, stops at a row's first issue.
    RotaSpreadsheetDraft unknown = matcherTestDraft("Ina Active", day, 10, 11);
    unknown.vehicleText = QStringLiteral("QQ1");
    const Case cases[] = {
        {"an overnight row with matches", night, {}},
        {"a repeat within a minute either side",
         matcherTestDraft("JR", day, 6, 9),
         {QStringLiteral("This shift is already on the rota.")}},
        {"an overlap",
         matcherTestDraft("jane reid", day, 8, 10),
         {QStringLiteral("Overlaps a shift already on the rota.")}},
        {"a cancelled shift is no obstacle", matcherTestDraft("Jane Reid", day, 18, 20), {}},
        {"half a window", halfWindow, {QStringLiteral("Set both non-working start and finish.")}},
        {"a window outside the shift",
         outside,
         {QStringLiteral("Non-working time must sit inside the shift.")}},
        {"an inactive driver and an unknown vehicle",
         unknown,
         {QStringLiteral("No driver matches \"Ina Active\"."),
          QStringLiteral("No vehicle matches \"QQ1\".")}},
        {"an office user",
         matcherTestDraft("Olive Office", day, 10, 11),
         {QStringLiteral("No driver matches \"Olive Office\".")}},
    };
    QList<RotaSpreadsheetDraft> drafts;
    for (const Case &c : cases)
        drafts.append(c.draft);
    // All drafts are resolved in one call, and each gives a candidate in the same position, even
    // when it has issues. The checks below pair candidates with cases by index and depend on that.
    const QList<RotaSpreadsheetCandidate> candidates = RotaSpreadsheetMatcher::resolve(
        clock, QStringLiteral("company-1"), depots, drafts, users, {existing, cancelled},
        {matcherTestPreset("Trunking")}, QStringLiteral("week-1"),
        {matcherTestVehicle("v1", "AB12 CDE")});
    // Has to stop the test on a mismatch, since the loop below uses the candidate's index to read
    // the cases.
    ASSERT_EQ(candidates.size(), int(std::size(cases)));
    for (int i = 0; i < candidates.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(candidates.at(i).issues, cases[i].issues);
        // Only a row without issues starts out selected, so a row with a problem is not picked for
        // import by default.
        EXPECT_EQ(candidates.at(i).selected, cases[i].issues.isEmpty());
    }
    const Shift &shift = candidates.first().shift;
    // The shift is only a proposal at this point, so it carries no id yet.
    EXPECT_TRUE(shift.id.isEmpty());
    EXPECT_EQ(shift.companyId, QStringLiteral("company-1"));
    EXPECT_EQ(shift.driverId, QStringLiteral("d1"));
    EXPECT_EQ(shift.driverNameSnapshot, QStringLiteral("Jane Reid"));
    EXPECT_EQ(shift.depotId, QStringLiteral("p1"));
    // An end at or before the start in clock time belongs to the next day, so 22:00 to 06:00 ends
    // on 6 March.
    EXPECT_EQ(shift.scheduledEnd, clock.combineLocal(day.addDays(1), 6, 0).instant());
    EXPECT_EQ(shift.notes, QStringLiteral("Trunking"));
    // Naming a known vehicle does two things: it puts the vehicle in the list and sets the mode to
    // fixed.
    EXPECT_EQ(shift.vehicleAssignmentMode, VehicleAssignmentMode::fixed);
    EXPECT_EQ(shift.assignedVehicleIds, QStringList{QStringLiteral("v1")});
    EXPECT_EQ(shift.rotaWeekId, QStringLiteral("week-1"));
    EXPECT_EQ(candidates.first().summary(), QStringLiteral("Jane Reid · Trunking"));
    // Without a depot named, the driver's home depot; the unmatched row keeps the sheet's name.
    EXPECT_EQ(candidates.at(1).shift.depotId, QStringLiteral("p2"));
    EXPECT_TRUE(candidates.at(6).shift.driverId.isEmpty());
    EXPECT_EQ(candidates.at(6).summary(), QStringLiteral("Ina Active"));
}

TEST(RotaSpreadsheetMatcher, AClockChangeNightStillEndsOnTheNextCalendarDay)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    struct Case
    {
        const char *name;
        QDate day;
        qint64 hours;
    };
    // On 25 October 22:00 in London is 21:00 UTC, and 06:00 the next morning is 06:00 UTC, nine
    // hours later. On 29 March the night runs from 22:00 to 05:00 UTC, seven hours. Adding a fixed
    // eight hours to the start would end these shifts at 05:00 and 07:00 local time.
    const Case cases[] = {
        {"the night the clocks go back lasts nine hours", QDate(2025, 10, 25), 9},
        {"the night the clocks go forward lasts seven hours", QDate(2025, 3, 29), 7},
        {"an ordinary night lasts eight hours", QDate(2025, 3, 5), 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<RotaSpreadsheetCandidate> candidates = RotaSpreadsheetMatcher::resolve(
            clock, QString(), {}, {matcherTestDraft("Jane Reid", c.day, 22, 6)},
            {matcherTestDriver("d1", "Jane Reid")}, {}, {}, std::nullopt, {});
        ASSERT_EQ(candidates.size(), 1);
        const Shift &shift = candidates.first().shift;
        EXPECT_EQ(shift.scheduledEnd.secondsSince(shift.scheduledStart), c.hours * 3600);
        // The length alone could come out right with both ends shifted, so the local day and hour
        // of the end are checked as well.
        EXPECT_EQ(clock.toLocal(shift.scheduledEnd).date(), c.day.addDays(1));
        EXPECT_EQ(clock.toLocal(shift.scheduledEnd).hour(), 6);
    }
}

TEST(RotaSpreadsheetMatcher, IssuesQuoteOnlyTheFirstSixtyCharactersOfACell)
{
    const QString sixty(60, QLatin1Char('x'));
    const QString ellipsis(QChar(0x2026));
    struct Case
    {
        const char *name;
        QString text;
        QString quoted;
    };
    // A thousand characters is the longest cell that decode lets through, so the second case is
    // the worst a file can bring. In the third, 59 letters and a character of two code units make
    // 61, and a plain cut at 60 would split the pair; the quote therefore stops at 59.
    const Case cases[] = {
        {"sixty characters stand whole", sixty, sixty},
        {"a thousand are cut after sixty", QString(1000, QLatin1Char('x')), sixty + ellipsis},
        // A character of two code units at the cut is left out whole, never halved.
        {"a pair of code units at the cut",
         QString(59, QLatin1Char('x')) + QString::fromUtf8("\U0001F69A") + QStringLiteral("yz"),
         QString(59, QLatin1Char('x')) + ellipsis},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The ending shared by the five sentences below: the quoted text, its closing quote and
        // the full stop.
        const QString q = QLatin1Char('"') + c.quoted + QStringLiteral("\".");
        SpreadsheetGrid grid;
        // Each row puts the long text one cell further on, with readable cells before it. Only the
        // first issue of a row is reported, so an earlier bad cell would hide the one under test.
        grid.rows = {{"Date", "Start", "End", "Driver"},
                     {c.text, "08:00", "16:00", "JR"},
                     {"5/3", c.text, "16:00", "JR"},
                     {"5/3", "08:00", c.text, "JR"}};
        QStringList parsed;
        for (const RotaSpreadsheetIssue &issue : RotaSpreadsheetParser::parse(grid, 2025).issues)
            parsed.append(issue.message);
        EXPECT_EQ(parsed,
                  (QStringList{QStringLiteral("Could not read date ") + q,
                               QStringLiteral("Could not read start time ") + q,
                               QStringLiteral("Could not read end time ") + q}));

        RotaSpreadsheetDraft draft = matcherTestDraft("", QDate(2025, 3, 5), 8, 16);
        // Set directly because the helper takes a Latin-1 C string, which cannot carry the
        // character outside that range.
        draft.driverText = c.text;
        draft.vehicleText = c.text;
        const QList<RotaSpreadsheetCandidate> candidates = RotaSpreadsheetMatcher::resolve(
            CompanyClock::forTimezone(QStringLiteral("Europe/London")), QString(), {}, {draft},
            {matcherTestDriver("d1", "Jane Reid")}, {}, {}, std::nullopt,
            {matcherTestVehicle("v1", "AB12 CDE")});
        ASSERT_EQ(candidates.size(), 1);
        EXPECT_EQ(candidates.first().issues,
                  (QStringList{QStringLiteral("No driver matches ") + q,
                               QStringLiteral("No vehicle matches ") + q}));
    }
}

TEST(RotaSpreadsheetImportAccess, OnlyListedAddressesAreOfferedTheImportWhateverTheirCase)
{
    // The list has a capital letter, stray blanks and an empty entry between two commas. Entries
    // are trimmed and compared without regard to case, and the user's address gets the same
    // treatment.
    const RotaSpreadsheetImportAccess access(RotaSpreadsheetImportAccess::parseList(
        QStringLiteral(" Office@Example.test ,, other@x.test")));
    const auto withEmail = [](const char *email) {
        AppUser user;
        user.email = QString::fromLatin1(email);
        return std::optional<AppUser>(user);
    };
    EXPECT_TRUE(access.allowsUser(withEmail("office@example.test")));
    EXPECT_TRUE(access.allowsUser(withEmail("  OFFICE@EXAMPLE.TEST ")));
    EXPECT_FALSE(access.allowsUser(withEmail("someone@example.test")));
    // The empty entry in the list must not turn into a match for a user who has no address.
    EXPECT_FALSE(access.allowsUser(withEmail("")));
    EXPECT_FALSE(access.allowsUser(std::nullopt));
    // An empty list offers the import to nobody; it does not mean that there is no restriction.
    EXPECT_FALSE(RotaSpreadsheetImportAccess({}).allowsUser(withEmail("office@example.test")));
}
