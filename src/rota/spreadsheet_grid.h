#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <optional>
#include <stop_token>

#include "platform/errors/errors.h"

// A spreadsheet the decoder refuses, with the sentence to show as it stands.
class SpreadsheetFormatError final : public platform::FormatError
{
public:
    using platform::FormatError::FormatError;
};

// A decode given up because its caller asked it to stop.
class SpreadsheetDecodeCancelled final : public std::exception
{
public:
    const char *what() const noexcept override { return "spreadsheet decode cancelled"; }
};

// The cells of a picked rota file as texts: comma-, semicolon- or tab-separated text, or the
// preferred worksheet of an .xlsx workbook. Knows nothing of rotas. Every decode is bounded,
// so a hostile file costs at most its bounds: a file of 20 MB, 100 MB inflated per workbook
// part and for the whole decode, a grid of 20,000 rows by 50 columns, cells of 1,000
// characters, a million shared texts, a mebibyte of XML between one token's start and its end,
// elements nested 64 deep, 4,096 worksheets, and no document type declarations.
struct SpreadsheetGrid
{
    QList<QStringList> rows;

    static constexpr qint64 kMaxFileBytes = 20LL * 1024 * 1024;
    static constexpr qint64 kMaxInflatedPartBytes = 100LL * 1024 * 1024;
    static constexpr int kMaxRows = 20000;
    static constexpr int kMaxColumns = 50;
    static constexpr int kMaxColumnLetters = 3;
    // A rota cell holds a name, a time or a short note. A shared text longer than this is
    // refused only when the sheet being read uses it: other sheets may hold longer notes.
    static constexpr int kMaxCellCharacters = 1000;
    // As many as the grid has cells: a table is read whole before the sheet that uses it.
    static constexpr int kMaxSharedStrings = kMaxRows * kMaxColumns;
    // What the XML reader holds of one text, tag or comment: far more than a cell of the bound
    // takes however it is escaped, far less than a part.
    static constexpr qint64 kMaxTokenBytes = 1024 * 1024;
    // What every part read for one decode inflates to together: a grid of the bound, with its
    // shared texts, takes far less.
    static constexpr qint64 kMaxInflatedDecodeBytes = 100LL * 1024 * 1024;
    // Far deeper than any workbook part nests its elements.
    static constexpr int kMaxXmlDepth = 64;
    // More worksheets (and relationships) than a workbook holds, and entries in its archive.
    static constexpr int kMaxSheets = 4096;
    static constexpr int kMaxArchiveEntries = 20000;

    // Throws SpreadsheetFormatError for an empty file, an old binary .xls, a damaged workbook, a
    // workbook without a readable worksheet and anything past the bounds, with the sentence of
    // the bound. A decode runs on a worker thread when it may take long: it looks at the stop
    // token as it reads and throws SpreadsheetDecodeCancelled once a stop is asked.
    static SpreadsheetGrid decode(const QByteArray &bytes, const QString &fileName,
                                  std::stop_token stop = {});

    // Delimited text, lenient about its UTF-8; rows keep the fields their lines have.
    static QList<QStringList> parseCsv(const QString &text, std::stop_token stop = {});
    // A delimited file's text: UTF-8, or UTF-16 or UTF-32 by its byte-order mark, or Windows-1252
    // when it is no UTF-8. Throws SpreadsheetFormatError for text in none of them.
    static QString csvText(const QByteArray &bytes);
    static QList<QStringList> decodeXlsx(const QByteArray &bytes, std::stop_token stop = {});

    static QChar detectDelimiter(const QString &normalisedText);
    static bool looksLikeZip(const QByteArray &bytes);
    // The 0-based column of a reference such as AA10; none when it does not start with a
    // letter. More letters than the bound give a column past every bound.
    static std::optional<int> columnIndex(const QString &reference);

    bool operator==(const SpreadsheetGrid &) const = default;
};

namespace SpreadsheetGridText {

inline constexpr const char *kEmpty = "The spreadsheet is empty.";
inline constexpr const char *kOldXls
    = "Save the rota as .xlsx or CSV and import that file. Older .xls files are not supported.";
inline constexpr const char *kNoWorksheet = "Could not read the Excel worksheet.";
inline constexpr const char *kDamaged
    = "This file could not be read as a spreadsheet. Save it again as .xlsx or CSV and import "
      "that file.";
inline constexpr const char *kNoWorksheets = "This Excel file has no worksheets.";
inline constexpr const char *kTooLarge
    = "This spreadsheet is too large to import. Use at most 20,000 rows and 50 columns.";
inline constexpr const char *kCellTooLong
    = "This spreadsheet has a cell longer than 1,000 characters. Shorten it and import the file "
      "again.";
inline constexpr const char *kUnsupportedEncoding
    = "This file's text encoding is not supported. Save it as CSV UTF-8 and import it again.";
inline constexpr const char *kTooManyTexts
    = "This workbook holds more than 1,000,000 different texts. Copy the rota into a new workbook "
      "and import that.";

} // namespace SpreadsheetGridText

// A workbook cell's value as shown: fractions of a day as HH:MM, serial dates as YYYY-MM-DD
// (with HH:MM when the day's fraction reaches half a minute), other numbers in their shortest
// form, anything that is no number as written (trimmed).
QString excelSerialToDisplay(const QString &value);
