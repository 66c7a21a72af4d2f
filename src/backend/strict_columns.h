#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// Column readers of the strict row readers: a present value of the wrong JSON kind fails the
// whole read (TypeError, or FormatError for unparseable date-time text), also for columns the
// reader then drops. Null counts as absent. Messages name the kinds, never the column, since
// failure mappers search messages for words.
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
std::optional<bool> optionalBool(const Json &row, const char *column);
std::optional<double> optionalDouble(const Json &row, const char *column);
// Required ISO-8601 text, kept as parsed (UTC when the text carries an offset or Z).
platform::DateTime dateTime(const Json &row, const char *column);
// Absent, or ISO-8601 text as dateTime reads it.
std::optional<platform::DateTime> optionalDateTime(const Json &row, const char *column);
// The column as an identifier; StateError "<label> <column> is missing." when absent or empty.
QString requiredId(const Json &row, const QString &label, const char *column);

} // namespace SupabaseRowMappers::StrictColumns
