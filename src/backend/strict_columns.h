#pragma once

#include <QList>
#include <QString>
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

// Parameter values: the value, or null when absent.
Json textOrNull(const std::optional<QString> &text);
// YYYY-MM-DD of the value in the zone it carries (its ISO-8601 text up to "T").
Json dateOrNull(const std::optional<platform::DateTime> &value);
// The instant as UTC ISO-8601 text.
Json instantOrNull(const std::optional<platform::DateTime> &value);

} // namespace SupabaseRowMappers::StrictColumns
