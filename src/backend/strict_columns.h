#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// Column readers of the strict row readers: a present value of the wrong JSON kind fails the
// whole read (TypeError, or FormatError for unparseable date-time text), also for columns the
// reader then drops. Null counts as absent. Messages name the kinds, never the column, since
// failure mappers search messages for words. Beside them, the shape checks of server-function
// answers and the null-or-value forms of the parameters sent.
namespace SupabaseRowMappers::StrictColumns {

// Present and text.
QString requiredText(const Json &row, const char *column);
// Text or absent.
std::optional<QString> optionalText(const Json &row, const char *column);
bool boolOr(const Json &row, const char *column, bool fallback);
// A number: integers as they are, reals truncated toward zero.
std::optional<qint64> optionalInt(const Json &row, const char *column);
int intOr(const Json &row, const char *column, int fallback);
// As optionalInt, clamped to the range of int.
std::optional<int> optionalInt32(const Json &row, const char *column);
// As optionalInt, but absent fails.
qint64 requiredInt(const Json &row, const char *column);
// The value clamped to the range of int.
int saturated(qint64 value);
// A number value (not a column) read as optionalInt reads it and clamped; TypeError for any other
// kind, null included.
int wholeNumber(const Json &value);
std::optional<bool> optionalBool(const Json &row, const char *column);
std::optional<double> optionalDouble(const Json &row, const char *column);
// Required ISO-8601 text, kept as parsed (UTC when the text carries an offset or Z).
platform::DateTime dateTime(const Json &row, const char *column);
// Absent, or ISO-8601 text as dateTime reads it.
std::optional<platform::DateTime> optionalDateTime(const Json &row, const char *column);
// The column as an identifier; StateError "<label> <column> is missing." when absent or empty.
QString requiredId(const Json &row, const QString &label, const char *column);

// Tolerant columns, for the readers whose tables take any JSON kind that can mean the value:
// numbers given as text, booleans as "t" or 0, instants that do not parse. They never fail; junk
// reads as absent or as the fallback, as the parse helpers of SupabaseRowMappers read it.
std::optional<qint64> tolerantInt(const Json &row, const char *column);
// As tolerantInt, then cast to int (no saturation: the value as the parse helper gives it).
std::optional<int> tolerantInt32(const Json &row, const char *column);
std::optional<double> tolerantDouble(const Json &row, const char *column);
bool tolerantBool(const Json &row, const char *column, bool fallback);
// An ISO-8601 instant in UTC, or absent for anything else.
std::optional<platform::DateTime> tolerantInstant(const Json &row, const char *column);
// UTC midnight of the calendar date the column shows, or absent.
std::optional<platform::DateTime> tolerantDate(const Json &row, const char *column);
// A column the record needs but the backend may leave empty: the instant it holds, else the
// fallback, else the current time. The name says so, since the time read is not the backend's.
platform::DateTime instantOrNow(const Json &row, const char *column,
                                std::optional<platform::DateTime> fallback = std::nullopt);
// Each element's text form, in order; null elements and empty texts are dropped.
QStringList idList(const Json &row, const char *column);

// The answer when it is an object; TypeError otherwise.
const Json &objectOf(const Json &answer);
// The answer when it is a list; TypeError otherwise.
const Json &listAnswer(const Json &answer);

// A list answer whose elements are all objects, each read in order; TypeError otherwise.
template <typename Record> QList<Record> listOf(const Json &answer, Record (*read)(const Json &))
{
    const Json &elements = listAnswer(answer);
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(elements.size()));
    for (const Json &element : elements)
        records.append(read(objectOf(element)));
    return records;
}

// Values written to rows and parameters: the value, or null when absent. Text, flags and
// numbers go as they are, an instant as UTC ISO-8601 text; toWire turns a value (an enum, a
// reading) into what the column holds. Every writer uses these rather than a copy of its own.
template <typename Value> Json orNull(const std::optional<Value> &value)
{
    return value ? Json(*value) : Json();
}
Json orNull(const std::optional<platform::DateTime> &instant);
template <typename Value, typename ToWire>
Json orNull(const std::optional<Value> &value, ToWire toWire)
{
    return value ? Json(toWire(*value)) : Json();
}
// YYYY-MM-DD from the value's own year, month and day (the zone it carries, no conversion).
Json dateOrNull(const std::optional<platform::DateTime> &value);

} // namespace SupabaseRowMappers::StrictColumns
