/*
 * Reads a spreadsheet grid into draft shifts. The parse method first finds the heading row and
 * which cell holds which column, then walks the rows beneath it: rows with nothing to import are
 * passed over, a row without a driver or with an unreadable date, start or end becomes an issue,
 * and the others become drafts. Cells are read through the heading mapping, so the columns may
 * stand in any order. Drafts carry plain dates, hours and minutes; turning those into instants in
 * company time is left to the matching step.
 */
#include "rota/rota_spreadsheet_parser.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace {

using HourMinute = RotaSpreadsheetParser::HourMinute;

// The seconds of a parsed text are checked for range and used in the zone conversion, but are not
// kept.
struct RotaParserIsoFields
{
    QDate date;
    int hour = 0;
    int minute = 0;
};

// An ISO 8601 date or date-time over the whole text. Fields out of their ranges, and days a
// month does not have, make it no date-time rather than carrying into the next unit.
std::optional<RotaParserIsoFields> rotaParserIso(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time and 7 the zone, with everything after the date
    // optional. It takes 20270112 as well as 2027-01-12T06:30:00+01:00. At least eight digits are
    // needed, so a five-digit day number is not mistaken for a date.
    static const QRegularExpression pattern(
        QStringLiteral("^([+-]?\\d{4,6})-?(\\d{2})-?(\\d{2})"
                       "(?:[ T](\\d{2})(?::?(\\d{2})(?::?(\\d{2})(?:[.,]\\d+)?)?)?"
                       "(?: ?(Z|z|[+-]\\d{2}(?::?\\d{2})?))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    const int hour = match.captured(4).isEmpty() ? 0 : match.captured(4).toInt();
    const int minute = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    const int second = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QString zone = match.captured(7);
    // Without a zone, or with Z, the fields are answered just as written.
    if (zone.isEmpty() || zone.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
        return RotaParserIsoFields{date, hour, minute};
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int offsetHours = digits.left(2).toInt();
    const int offsetMinutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (offsetHours > 23 || offsetMinutes > 59)
        return std::nullopt;
    // With an offset the answer is in UTC, and the day may change with it: 2027-01-12T00:30+01:00
    // becomes 23:30 on 11 January.
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QDateTime utc = QDateTime(date, QTime(hour, minute, second), QTimeZone::utc())
                              .addSecs(-sign * (offsetHours * 3600 + offsetMinutes * 60));
    return RotaParserIsoFields{utc.date(), utc.time().hour(), utc.time().minute()};
}

QString rotaParserCell(const QStringList &row, const RotaSpreadsheetParser::HeaderMapping &mapping,
                       RotaSpreadsheetColumn column)
{
    const auto found = mapping.columns.constFind(column);
    // A row can be shorter than the heading row, so a cell beyond its end reads as empty, just
    // like a column the sheet does not have.
    if (found == mapping.columns.cend() || *found >= row.size())
        return {};
    return row.at(*found).trimmed();
}

std::optional<HourMinute> rotaParserOptionalTime(const QString &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return RotaSpreadsheetParser::parseTime(text);
}

// Weights that findHeader adds up to recognise a heading row. Date, start and end together make 6,
// one short of what it accepts, so a driver, job or vehicle heading must join them. The remaining
// columns are still mapped but do not help a row qualify.
int rotaParserHeaderScore(RotaSpreadsheetColumn column)
{
    switch (column) {
    case RotaSpreadsheetColumn::date:
    case RotaSpreadsheetColumn::start:
    case RotaSpreadsheetColumn::end:
        return 2;
    case RotaSpreadsheetColumn::driver:
        return 3;
    case RotaSpreadsheetColumn::job:
    case RotaSpreadsheetColumn::vehicle:
        return 1;
    default:
        return 0;
    }
}

} // namespace

std::optional<RotaSpreadsheetColumn> RotaSpreadsheetParser::classifyHeader(const QString &text)
{
    static const QRegularExpression others(QStringLiteral("[^a-z0-9]+"));
    // "Start Time", "start_time" and "START-TIME" all become "starttime", so the keys in the table
    // must be written in lower case with letters and digits only.
    const QString key = text.toLower().remove(others);
    using Column = RotaSpreadsheetColumn;
    static const QHash<QString, Column> table = {
        {QStringLiteral("date"), Column::date},
        {QStringLiteral("day"), Column::date},
        {QStringLiteral("shiftdate"), Column::date},
        {QStringLiteral("dutydate"), Column::date},
        {QStringLiteral("start"), Column::start},
        {QStringLiteral("starttime"), Column::start},
        {QStringLiteral("from"), Column::start},
        {QStringLiteral("begins"), Column::start},
        {QStringLiteral("bookedstart"), Column::start},
        {QStringLiteral("end"), Column::end},
        {QStringLiteral("endtime"), Column::end},
        {QStringLiteral("to"), Column::end},
        {QStringLiteral("finish"), Column::end},
        {QStringLiteral("finishtime"), Column::end},
        {QStringLiteral("bookedend"), Column::end},
        {QStringLiteral("driver"), Column::driver},
        {QStringLiteral("name"), Column::driver},
        {QStringLiteral("staff"), Column::driver},
        {QStringLiteral("initials"), Column::driver},
        {QStringLiteral("drivername"), Column::driver},
        {QStringLiteral("job"), Column::job},
        {QStringLiteral("jobtype"), Column::job},
        {QStringLiteral("duty"), Column::job},
        {QStringLiteral("run"), Column::job},
        {QStringLiteral("notes"), Column::job},
        {QStringLiteral("work"), Column::job},
        {QStringLiteral("vehicle"), Column::vehicle},
        {QStringLiteral("reg"), Column::vehicle},
        {QStringLiteral("registration"), Column::vehicle},
        {QStringLiteral("bus"), Column::vehicle},
        {QStringLiteral("fleet"), Column::vehicle},
        {QStringLiteral("nonworkingstart"), Column::nonWorkingStart},
        {QStringLiteral("betweenshipsstart"), Column::nonWorkingStart},
        {QStringLiteral("nwstart"), Column::nonWorkingStart},
        {QStringLiteral("nonworkingend"), Column::nonWorkingEnd},
        {QStringLiteral("nonworkingfinish"), Column::nonWorkingEnd},
        {QStringLiteral("betweenshipsend"), Column::nonWorkingEnd},
        {QStringLiteral("betweenshipsfinish"), Column::nonWorkingEnd},
        {QStringLiteral("nwend"), Column::nonWorkingEnd},
        {QStringLiteral("nwfinish"), Column::nonWorkingEnd},
        {QStringLiteral("break"), Column::breakMinutes},
        {QStringLiteral("breakminutes"), Column::breakMinutes},
        {QStringLiteral("breakhours"), Column::breakMinutes},
        {QStringLiteral("depot"), Column::depot},
        {QStringLiteral("location"), Column::depot},
        {QStringLiteral("base"), Column::depot},
    };
    const auto found = table.constFind(key);
    if (found == table.cend())
        return std::nullopt;
    return *found;
}

// Tries each form in turn. A text that has the shape of one form but is out of its range falls
// through to the next, and nothing is answered when none fits.
std::optional<HourMinute> RotaSpreadsheetParser::parseTime(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[:.](\\d{2})$"));
    if (const QRegularExpressionMatch match = separated.match(text); match.hasMatch()) {
        const int hour = match.captured(1).toInt();
        const int minute = match.captured(2).toInt();
        if (hour <= 23 && minute <= 59)
            return HourMinute{hour, minute};
    }
    static const QRegularExpression compact(QStringLiteral("^(\\d{3,4})$"));
    if (compact.match(text).hasMatch()) {
        // 630 splits into 6 and 30, and 1245 into 12 and 45. A number such as 1275 is refused here
        // because its last two digits exceed 59.
        const int number = text.toInt();
        if (number / 100 <= 23 && number % 100 <= 59)
            return HourMinute{number / 100, number % 100};
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Reads the number as a fraction of a day: 0.5 is 720 minutes, or 12:00, and 0.270833 rounds
    // to 390 minutes, or 06:30. The remainder wraps values of a day or more, so 1.125 is 03:00,
    // and it turns a value rounded up to 1440 into 00:00.
    if (ok && std::isfinite(value) && value >= 0 && value < 1.5) {
        const long long minutes = std::llround(value * 1440.0) % 1440;
        return HourMinute{int(minutes / 60), int(minutes % 60)};
    }
    // A cell holding a full date-time gives just its time of day.
    if (const std::optional<RotaParserIsoFields> iso = rotaParserIso(text))
        return HourMinute{iso->hour, iso->minute};
    return std::nullopt;
}

// Tries a year-first date, then a day-first one, then a spreadsheet day number, and answers
// nothing when none fits.
std::optional<QDate> RotaSpreadsheetParser::parseDate(const QString &input, int referenceYear)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (const std::optional<RotaParserIsoFields> iso = rotaParserIso(text))
        return iso->date;
    // The day comes before the month, so 12/01/2027 is 12 January. The pattern is not tied to the
    // end of the text, so whatever follows the date, such as a weekday, is ignored.
    static const QRegularExpression dayFirst(
        QStringLiteral("^(\\d{1,2})[/\\-.](\\d{1,2})(?:[/\\-.](\\d{2,4}))?"));
    if (const QRegularExpressionMatch match = dayFirst.match(text); match.hasMatch()) {
        const int day = match.captured(1).toInt();
        const int month = match.captured(2).toInt();
        // Used when the cell gives only a day and a month, as in 12/01.
        int year = referenceYear;
        if (!match.captured(3).isEmpty()) {
            year = match.captured(3).toInt();
            // Two-digit years below 80 belong to the 2000s and the others to the 1900s: 27 is
            // 2027, 79 is 2079 and 80 is 1980.
            if (match.captured(3).size() == 2)
                year += year < 80 ? 2000 : 1900;
        }
        // A day the month does not have is a typing slip, not a later date.
        const QDate date(year, month, day);
        if (day >= 1 && day <= 31 && month >= 1 && month <= 12 && date.isValid())
            return date;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The range keeps small numbers, such as a bare year, from being read as day numbers.
    if (ok && std::isfinite(value) && value >= 20000 && value < 80000) {
        // Day 25569 is 1 January 1970, so 46399 lies 20830 days after it, on 12 January 2027. A
        // fraction is the time of day and does not change the date.
        const qint64 millis = std::llround((value - 25569.0) * 86400000.0);
        return QDateTime::fromMSecsSinceEpoch(millis, QTimeZone::utc()).date();
    }
    return std::nullopt;
}

// Blank or unreadable text counts as zero, so a bad break cell does not cost the row its draft.
int RotaSpreadsheetParser::parseDurationMinutes(const QString &input)
{
    const QString text = input.trimmed().toLower();
    if (text.isEmpty())
        return 0;
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d{2})$"));
    // 1:30 gives 90 minutes.
    if (const QRegularExpressionMatch match = clock.match(text); match.hasMatch())
        return match.captured(1).toInt() * 60 + match.captured(2).toInt();
    // A trailing "h" gives hours: 1.5h is an hour and a half, not two minutes.
    const bool hours = text.endsWith(QLatin1Char('h'));
    const QString number = hours ? text.chopped(1).trimmed() : text;
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 1e6)
        return 0;
    return int(std::llround(hours ? value * 60.0 : value));
}

// Scores the rows near the top and answers the best one that reaches the minimum, or nothing. A
// title or other lines may therefore stand above the headings.
std::optional<RotaSpreadsheetParser::HeaderMapping>
RotaSpreadsheetParser::findHeader(const QList<QStringList> &rows)
{
    std::optional<HeaderMapping> best;
    int bestScore = 0;
    const int candidates = int(std::min<qsizetype>(rows.size(), 20));
    for (int index = 0; index < candidates; ++index) {
        HeaderMapping mapping;
        mapping.headerRowIndex = index;
        const QStringList &row = rows.at(index);
        for (int cell = 0; cell < row.size(); ++cell) {
            const std::optional<RotaSpreadsheetColumn> column = classifyHeader(row.at(cell));
            // When two cells name the same column the left one is kept, so with both Start and
            // From in a row only the first is read.
            if (column && !mapping.columns.contains(*column))
                mapping.columns.insert(*column, cell);
        }
        int score = 0;
        for (auto it = mapping.columns.cbegin(); it != mapping.columns.cend(); ++it)
            score += rotaParserHeaderScore(it.key());
        // The lowest accepted score is 7, for instance date 2, start 2 and driver 3. A later row
        // must score strictly more to replace an earlier one, so the upper of two equals wins.
        if (score > 6 && score > bestScore) {
            bestScore = score;
            best = mapping;
        }
    }
    return best;
}

RotaSpreadsheetParseResult RotaSpreadsheetParser::parse(const SpreadsheetGrid &grid,
                                                        const CompanyDateTime &reference)
{
    return parse(grid, reference.year());
}

RotaSpreadsheetParseResult RotaSpreadsheetParser::parse(const SpreadsheetGrid &grid,
                                                        int referenceYear)
{
    RotaSpreadsheetParseResult result;
    const std::optional<HeaderMapping> mapping = findHeader(grid.rows);
    if (!mapping) {
        // Without a heading row no cell can be interpreted, so the whole sheet gets this one
        // issue, placed on row 1, and no drafts.
        result.issues.append({1, QString::fromUtf8(RotaSpreadsheetParserText::kNoHeader)});
        return result;
    }
    using Column = RotaSpreadsheetColumn;
    for (int index = mapping->headerRowIndex + 1; index < grid.rows.size(); ++index) {
        const QStringList &row = grid.rows.at(index);
        bool blank = true;
        for (const QString &cell : row) {
            if (!cell.trimmed().isEmpty()) {
                blank = false;
                break;
            }
        }
        if (blank)
            continue;
        const auto cell
            = [&row, &mapping](Column column) { return rotaParserCell(row, *mapping, column); };
        const QString driver = cell(Column::driver);
        const QString startText = cell(Column::start);
        const QString endText = cell(Column::end);
        const QString dateText = cell(Column::date);
        // A row that has only a date or some notes, such as a divider between days, is passed over
        // without an issue.
        if (driver.isEmpty() && startText.isEmpty() && endText.isEmpty())
            continue;
        // Issues count rows from one, starting at the top of the grid and not at the heading.
        const int rowNumber = index + 1;
        if (driver.isEmpty()) {
            result.issues.append(
                {rowNumber, QString::fromUtf8(RotaSpreadsheetParserText::kMissingDriver)});
            continue;
        }
        // The date, start and end are checked in this order and the first failure ends the row, so
        // it adds at most one issue and leaves no draft.
        const std::optional<QDate> date = parseDate(dateText, referenceYear);
        if (!date) {
            result.issues.append({rowNumber, quotedIssue("Could not read date ", dateText)});
            continue;
        }
        const std::optional<HourMinute> start = parseTime(startText);
        if (!start) {
            result.issues.append({rowNumber, quotedIssue("Could not read start time ", startText)});
            continue;
        }
        const std::optional<HourMinute> end = parseTime(endText);
        if (!end) {
            result.issues.append({rowNumber, quotedIssue("Could not read end time ", endText)});
            continue;
        }
        // An end earlier than the start is accepted here, since the matcher reads it as the next
        // morning's.
        RotaSpreadsheetDraft draft;
        draft.date = *date;
        draft.startHour = start->first;
        draft.startMinute = start->second;
        draft.endHour = end->first;
        draft.endMinute = end->second;
        draft.driverText = driver;
        draft.jobText = cell(Column::job);
        draft.vehicleText = cell(Column::vehicle);
        draft.depotText = cell(Column::depot);
        // Hour and minute are set together or not at all. The two sides of the window are read
        // independently, and the matcher reports a draft that has only one of them.
        if (const std::optional<HourMinute> from
            = rotaParserOptionalTime(cell(Column::nonWorkingStart))) {
            draft.nonWorkingStartHour = from->first;
            draft.nonWorkingStartMinute = from->second;
        }
        if (const std::optional<HourMinute> to
            = rotaParserOptionalTime(cell(Column::nonWorkingEnd))) {
            draft.nonWorkingEndHour = to->first;
            draft.nonWorkingEndMinute = to->second;
        }
        draft.breakMinutes = parseDurationMinutes(cell(Column::breakMinutes));
        result.drafts.append(draft);
    }
    return result;
}

// Builds the message around the cell's text, shortened so that a very long cell does not swamp it.
QString RotaSpreadsheetParser::quotedIssue(const char *lead, const QString &cellText)
{
    QString shown = cellText.left(kMaxQuotedCharacters);
    if (shown.size() < cellText.size()) {
        // The cut can fall inside a character stored as two units, such as an emoji. Its stranded
        // first half is dropped, as it would not be valid text alone.
        if (shown.back().isHighSurrogate())
            shown.chop(1);
        // An ellipsis shows that the text was cut.
        shown += QChar(0x2026);
    }
    return QString::fromUtf8(lead) + QLatin1Char('"') + shown + QStringLiteral("\".");
}

QString RotaSpreadsheetParser::templateCsv()
{
    // The headings have to stay among those classifyHeader knows: non_working_start, for one, is
    // looked up as nonworkingstart. This row scores 11, so findHeader accepts it. The second
    // sample shows a non-working window, 13:00 to 14:00, inside its 12:30 to 15:30 shift.
    return QStringLiteral("date,start,end,driver,job,vehicle,non_working_start,non_working_end,"
                          "depot\n"
                          "12/01/2027,06:00,09:00,AB,Harbour,KXT,,,\n"
                          "12/01/2027,12:30,15:30,CD,Shuttle,PLM,13:00,14:00,");
}
