#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// The one place where backend rows become model fields and back. A namespace rather than a
// class, so that each domain's readers and writers can live in a header of their own
// (each area's <record>_rows.h reopens it) while call sites read
// SupabaseRowMappers::companyFromRow(row).
//
// The parse helpers never fail: junk becomes null, the empty list or the fallback.
namespace SupabaseRowMappers {

// The row's value of the column; null when the row lacks it or is not an object.
const Json &column(const Json &row, const char *name);

std::optional<qint64> parseInt(const Json &value);
std::optional<double> parseDouble(const Json &value);
bool parseBool(const Json &value, bool fallback = false);
std::optional<platform::DateTime> parseTimestamptz(const Json &value);
// Never null: the parsed instant, else the fallback, else now (UTC).
platform::DateTime requireTimestamptz(const Json &value,
                                      std::optional<platform::DateTime> fallback = std::nullopt);
// UTC midnight of the calendar date the value shows.
std::optional<platform::DateTime> parseDate(const Json &value);
// Each element's text form, in order; null elements and empty texts are dropped.
QStringList parseUuidList(const Json &value);
// Each element's text form, nothing dropped; null when the value is not a list.
std::optional<QStringList> parseStringListOrNull(const Json &value);
std::optional<QString> nullableTrimmed(const std::optional<QString> &value);

// Unwraps a server result that must be one object; throws StateError with the label.
Json asJsonObject(const Json &value, const QString &label);
std::optional<Json> asJsonObjectOrNull(const Json &value);

// Row conventions shared by every reader.
// The text form of an identifier value (a number becomes its decimal text); empty for null.
QString idText(const Json &value);
// The column as an identifier, or null when it is null or empty.
std::optional<QString> optionalId(const Json &row, const char *column);
// Throws StateError "<entity> <c1>/<c2>/... is missing." when any of the columns is missing.
void requireIds(const Json &row, const QString &entity,
                std::initializer_list<const char *> columns);
// A text column: null stays null; any other non-text kind is a TypeError of the reader.
std::optional<QString> textOrNull(const Json &row, const char *column);
QString textOr(const Json &row, const char *column, const QString &fallback = {});

// Writers: instants as UTC ISO-8601 ending in Z; dates as YYYY-MM-DD from the value's own fields.
QString instantText(const platform::DateTime &value);
QString dateText(const platform::DateTime &value);

} // namespace SupabaseRowMappers
