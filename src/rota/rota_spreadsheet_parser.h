#pragma once

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "rota/spreadsheet_grid.h"
#include "time/company_date_time.h"

// The columns a rota sheet may have, in the order the parser knows them.
enum class RotaSpreadsheetColumn {
    date,
    start,
    end,
    driver,
    job,
    vehicle,
    depot,
    nonWorkingStart,
    nonWorkingEnd,
    breakMinutes
};

// One readable shift row, still in the sheet's own words; times are hours and minutes, and the
// end may be before the start (an overnight shift, resolved by the matcher).
struct RotaSpreadsheetDraft
{
    QDate date;
    int startHour = 0;
    int startMinute = 0;
    int endHour = 0;
    int endMinute = 0;
    QString driverText; // trimmed, never empty
    QString jobText;
    QString vehicleText;
    QString depotText;
    std::optional<int> nonWorkingStartHour;
    std::optional<int> nonWorkingStartMinute;
    std::optional<int> nonWorkingEndHour;
    std::optional<int> nonWorkingEndMinute;
    int breakMinutes = 0;

    bool operator==(const RotaSpreadsheetDraft &) const = default;
};

// A row that could not be read: its 1-based grid row and why.
struct RotaSpreadsheetIssue
{
    int rowNumber = 0;
    QString message;

    bool operator==(const RotaSpreadsheetIssue &) const = default;
};

struct RotaSpreadsheetParseResult
{
    QList<RotaSpreadsheetDraft> drafts;
    QList<RotaSpreadsheetIssue> issues;
};

// Reads a grid as a rota: finds the header among the first 20 rows by its known column names
// and turns every later row into a draft or an issue. Resolves nothing against company data.
class RotaSpreadsheetParser
{
public:
    using HourMinute = std::pair<int, int>;

    // The reference gives the year of dates written without one (in company time).
    static RotaSpreadsheetParseResult parse(const SpreadsheetGrid &grid,
                                            const CompanyDateTime &reference);
    static RotaSpreadsheetParseResult parse(const SpreadsheetGrid &grid, int referenceYear);

    static std::optional<RotaSpreadsheetColumn> classifyHeader(const QString &text);
    static std::optional<HourMinute> parseTime(const QString &text);
    // Impossible days (31/04, 2025-02-30) are no dates.
    static std::optional<QDate> parseDate(const QString &text, int referenceYear);
    // H:MM, minutes, or hours with an "h" after them (1.5h is 90).
    static int parseDurationMinutes(const QString &text);

    // The import template offered for download: header and two sample rows.
    static QString templateCsv();

    // An issue's sentence about a cell: the lead, the cell's text between double quotes and a
    // full stop. Only the text's first characters are quoted, with an ellipsis when it is cut:
    // every row may name the same long text, and each issue would hold a copy of it.
    static constexpr int kMaxQuotedCharacters = 60;
    static QString quotedIssue(const char *lead, const QString &cellText);

    struct HeaderMapping
    {
        int headerRowIndex = 0;
        QMap<RotaSpreadsheetColumn, int> columns;
    };
    static std::optional<HeaderMapping> findHeader(const QList<QStringList> &rows);
};

namespace RotaSpreadsheetParserText {

inline constexpr const char *kNoHeader
    = "Could not find a header row. Use columns date, start, end, and driver. Download the "
      "template from Import spreadsheet.";
inline constexpr const char *kMissingDriver = "Missing driver.";

} // namespace RotaSpreadsheetParserText
