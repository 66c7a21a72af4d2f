#pragma once

#include <QDate>
#include <QString>
#include <compare>
#include <optional>

#include "localbackend/schema.h"
#include "platform/json/json.h"

namespace localbackend {

// The value a column stores for a JSON value written to it, converted as PostgreSQL would
// (text "5" into an integer column, an ISO instant into its canonical UTC form). Throws an
// HttpFailure in PostgREST's shape (22P02, 23502) when the value does not fit.
Json storedValue(const TableSchema &table, const Column &column, const Json &value);

// The typed value of a filter's text for a column; same failures as storedValue.
Json filterValue(const Column &column, const QString &text);

// Orders two non-null stored values of a column's type.
std::weak_ordering compareStored(ColumnType type, const Json &a, const Json &b);

// A timestamptz in the form PostgREST answers: "2024-05-01T09:00:00.5+00:00".
QString canonicalTimestamp(qint64 microsSinceEpoch);

// The column's default for an insert that leaves it out.
Json defaultValue(const Column &column, qint64 nowMicros);

// The column type a select cast names ("text", "int8", "numeric", ...). Throws an HttpFailure
// (42704) for a type it does not know.
ColumnType castTarget(const QString &typeName);

// A stored value of one type cast to another as PostgreSQL casts it: to text in PostgreSQL's own
// text form, from text by reading it, between numbers with rounding. Throws an HttpFailure
// (22P02 for text that does not read, 42846 for a cast PostgreSQL has not).
Json castValue(ColumnType from, ColumnType to, const Json &value);

// What a column is written for a value that may be absent: the value, turned into what the
// column holds by toWire when one is given, or null. A day goes as YYYY-MM-DD. Every write of an
// optional value in the backend goes through these rather than a copy of its own.
template <typename Value> Json orNull(const std::optional<Value> &value)
{
    return value ? Json(*value) : Json();
}
template <typename Value, typename ToWire>
Json orNull(const std::optional<Value> &value, ToWire toWire)
{
    return value ? Json(toWire(*value)) : Json();
}
Json orNull(const std::optional<QDate> &day);

// The text PostgreSQL would show for a value in an error detail: Key (id)=(<text>).
QString detailText(const Json &value);

} // namespace localbackend
