#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>
#include <variant>

#include "platform/time/date_time.h"
#include "time/company_date_time.h"

// One cell of a report file: nothing, text, a whole or real number, a flag or an instant.
class CsvCell
{
public:
    using Value = std::variant<std::monostate, QString, qint64, double, bool, platform::DateTime>;

    CsvCell() = default;
    CsvCell(std::nullopt_t) { }
    CsvCell(QString text)
        : m_value(std::move(text))
    { }
    CsvCell(const char *text)
        : m_value(QString::fromUtf8(text))
    { }
    CsvCell(int number)
        : m_value(qint64(number))
    { }
    CsvCell(qint64 number)
        : m_value(number)
    { }
    CsvCell(double number)
        : m_value(number)
    { }
    CsvCell(bool flag)
        : m_value(flag)
    { }
    CsvCell(const platform::DateTime &instant)
        : m_value(instant)
    { }
    CsvCell(const CompanyDateTime &instant)
        : m_value(instant.instant())
    { }
    template <typename T> CsvCell(const std::optional<T> &value)
    {
        if (value)
            *this = CsvCell(*value);
    }

    const Value &value() const { return m_value; }

private:
    Value m_value;
};

// The one CSV dialect of every report file: comma separated, each line ending in a line feed,
// no byte-order mark; instants in UTC ISO-8601 with milliseconds; a cell quoted only when it
// holds a comma, a double quote or a line break.
//
// Text that a spreadsheet would run as a formula (a leading "=", "+", "-", "@", tab or carriage
// return) is written behind an apostrophe, so a name or note typed by anyone opens as the text
// it is. Negative numbers and signed durations ("-1h 15m") are values, not formulas, and stay
// bare.
class CsvBuilder
{
public:
    CsvBuilder() = delete;

    static QString build(const QStringList &header, const QList<QList<CsvCell>> &rows);
    static QString escape(const CsvCell &cell);
    // "<prefix>_<segment>.<extension>" with the prefix reduced to lower-case letters, digits and
    // single underscores, and the segment to letters, digits, hyphens and single underscores.
    static QString filename(const QString &segment, const QString &prefix,
                            const QString &extension = QStringLiteral("csv"));

    // The streaming form of build, for files of many rows: one line with its line feed.
    static void appendLine(QString &out, std::initializer_list<CsvCell> cells);
    static void appendLine(QString &out, const QList<CsvCell> &cells);
    static void appendHeader(QString &out, const QStringList &header);
    static void appendEscaped(QString &out, const CsvCell &cell);
};
