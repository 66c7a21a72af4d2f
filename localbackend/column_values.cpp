/*
 * Turns incoming JSON values and query text into one stored form per column type, and compares,
 * casts and prints values that are already in that form. Writes enter through storedValue, which
 * checks the column's constraints before the shared per-type conversion; filterValue takes text
 * through the same conversion, so both sides of a comparison have the same shape. compareStored
 * and castValue rely on that shape, for instance when they order instants as plain text or cut a
 * date out of one. Input that doesn't fit is thrown as a 400 failure with a PostgreSQL error code.
 * No mutable state is shared between calls; the static objects are constant tables and patterns.
 */
#include "localbackend/column_values.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <QUuid>
#include <cmath>

#include "localbackend/http_exchange.h"
#include "platform/time/date_time.h"

namespace localbackend {

namespace {
// The names used in "invalid input syntax" messages. Jsonb and TextArray read "json" and "array"
// here, while castTypeName gives "jsonb" and "text[]" for cast errors, so the two aren't
// interchangeable.
QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Text:
        return QStringLiteral("text");
    case ColumnType::Uuid:
        return QStringLiteral("uuid");
    case ColumnType::Integer:
        return QStringLiteral("integer");
    case ColumnType::Numeric:
        return QStringLiteral("numeric");
    case ColumnType::Boolean:
        return QStringLiteral("boolean");
    case ColumnType::Timestamptz:
        return QStringLiteral("timestamp with time zone");
    case ColumnType::Date:
        return QStringLiteral("date");
    case ColumnType::Time:
        return QStringLiteral("time without time zone");
    case ColumnType::Jsonb:
        return QStringLiteral("json");
    case ColumnType::TextArray:
        return QStringLiteral("array");
    }
    return QStringLiteral("text");
}

// Being noreturn lets the converters below end with this call on their failure path without
// returning a value. A change that lets it return would break each of them.
[[noreturn]] void invalidInput(ColumnType type, const QString &text)
{
    throw restFailure(
        400, QStringLiteral("22P02"),
        QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(typeName(type), text));
}

// Strings come out bare, without JSON quotes; other values come out as their JSON text, so 5 gives
// 5, true gives true and null gives the word null. Callers that must keep a null apart from that
// word test for it first.
QString textOf(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    return QString::fromStdString(value.dump());
}

// Accepts the dashed 8-4-4-4-12 form and lower-cases it, because ids are later compared as plain
// text: without that, the same id written in upper case would not match.
Json uuidValue(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    if (!pattern.match(text).hasMatch())
        invalidInput(ColumnType::Uuid, text);
    return text.toLower();
}

// Integers pass unchanged, a float passes if it has no fractional part, and a string must parse as
// a whole number after trimming. So 3.0 becomes 3 and " 42 " becomes 42, while 3.5 and the string
// "3.0" are refused.
Json integerValue(const Json &value)
{
    if (value.is_number_integer())
        return value;
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound lies a little below 2^63 (about 9.223e18), so the cast to qint64 can't
        // overflow, which would be undefined behaviour.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18)
            return static_cast<qint64>(d);
        invalidInput(ColumnType::Integer, textOf(value));
    }
    if (value.is_string()) {
        bool ok = false;
        const qint64 number = value.get<QString>().trimmed().toLongLong(&ok);
        if (ok)
            return number;
    }
    invalidInput(ColumnType::Integer, textOf(value));
}

Json numericValue(const Json &value)
{
    if (value.is_number())
        return value;
    if (value.is_string()) {
        const QString text = value.get<QString>().trimmed();
        bool ok = false;
        // Whole numbers are tried before double to keep their digits: "9007199254740993" stays
        // exact here, while a double would turn it into 9007199254740992. Text such as "1.50"
        // fails this step and becomes 1.5 below.
        const qint64 whole = text.toLongLong(&ok);
        if (ok)
            return whole;
        const double number = text.toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    invalidInput(ColumnType::Numeric, textOf(value));
}

// Takes a JSON boolean or one of the listed words, ignoring case and surrounding spaces. The
// string "1" is accepted, but the JSON number 1 falls through to the error.
Json booleanValue(const Json &value)
{
    if (value.is_boolean())
        return value;
    if (value.is_string()) {
        const QString text = value.get<QString>().trimmed().toLower();
        static const QStringList yes
            = {QStringLiteral("true"), QStringLiteral("t"),  QStringLiteral("yes"),
               QStringLiteral("y"),    QStringLiteral("on"), QStringLiteral("1")};
        static const QStringList no
            = {QStringLiteral("false"), QStringLiteral("f"),   QStringLiteral("no"),
               QStringLiteral("n"),     QStringLiteral("off"), QStringLiteral("0")};
        if (yes.contains(text))
            return true;
        if (no.contains(text))
            return false;
    }
    invalidInput(ColumnType::Boolean, textOf(value));
}

// Brings the accepted spellings of an instant to the single UTC form of canonicalTimestamp, so
// that equal instants become equal text: "2024-05-01 11:00:00+02:00" is stored as
// "2024-05-01T09:00:00+00:00".
Json timestampValue(const Json &value)
{
    if (!value.is_string())
        invalidInput(ColumnType::Timestamptz, textOf(value));
    QString text = value.get<QString>().trimmed();
    text.replace(QLatin1Char(' '), QLatin1Char('T'));
    // PostgreSQL reads an instant without an offset in the session's zone, UTC on the server.
    static const QRegularExpression hasZone(QStringLiteral("(Z|[+-]\\d\\d(:?\\d\\d)?)$"));
    // The length test keeps bare dates out, since the "-01" ending "2024-05-01" would match the
    // zone pattern. Such a date has exactly 10 characters and gets midnight UTC in the next step;
    // "2024-05-01T09:00" just gets a Z.
    if (text.size() > 10 && !hasZone.match(text).hasMatch())
        text += QLatin1Char('Z');
    if (text.size() == 10)
        text += QStringLiteral("T00:00:00Z");
    const auto parsed = platform::DateTime::parseIso8601(text);
    // The message quotes the caller's own text, not the copy with the T and zone filled in.
    if (!parsed)
        invalidInput(ColumnType::Timestamptz, value.get<QString>());
    return canonicalTimestamp(parsed->microsecondsSinceEpoch());
}

// Keeps the calendar date as written and drops any time after it, with no zone conversion:
// "2024-05-01T23:30:00-05:00" gives 2024-05-01, although that instant is already 2 May in UTC.
Json dateValue(const Json &value)
{
    if (!value.is_string())
        invalidInput(ColumnType::Date, textOf(value));
    const QString text = value.get<QString>().trimmed();
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    // Character 10 is read only after the length check. It must be a T or a space, so
    // "2024-05-011" is refused instead of being cut to a valid date.
    if (!date.isValid()
        || (text.size() > 10 && text[10] != QLatin1Char('T') && text[10] != QLatin1Char(' ')))
        invalidInput(ColumnType::Date, text);
    return date.toString(Qt::ISODate);
}

// Tries HH:mm:ss, then HH:mm, then the ISO form with a fraction, and writes whole seconds: "09:30"
// becomes "09:30:00" and "09:30:15.250" becomes "09:30:15". The fixed width is what lets times
// sort as text.
Json timeValue(const Json &value)
{
    if (!value.is_string())
        invalidInput(ColumnType::Time, textOf(value));
    const QString text = value.get<QString>().trimmed();
    QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(text, QStringLiteral("HH:mm"));
    if (!time.isValid())
        time = QTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        invalidInput(ColumnType::Time, text);
    return time.toString(QStringLiteral("HH:mm:ss"));
}

// A PostgreSQL array literal such as {a,"b,c"}.
std::optional<QStringList> parseArrayLiteral(const QString &text)
{
    // A nullopt tells arrayValue that the literal is malformed, which is different from an empty
    // list.
    if (!text.startsWith(QLatin1Char('{')) || !text.endsWith(QLatin1Char('}')))
        return std::nullopt;
    QStringList items;
    const QString inner = text.mid(1, text.size() - 2);
    // Without this early return, the append after the loop would turn {} into a list holding one
    // empty item.
    if (inner.isEmpty())
        return items;
    QString current;
    bool quoted = false;
    // Remembers that the current item had quotes after they have closed, so its spaces are kept: {
    // a ," b "} gives "a" and " b ". It must be reset at each comma, or later unquoted items would
    // go untrimmed.
    bool wasQuoted = false;
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        if (quoted) {
            // Inside quotes, a backslash makes the next character literal, so \" adds a quote
            // instead of closing the item. Outside quotes a backslash is an ordinary character.
            if (c == QLatin1Char('\\') && i + 1 < inner.size()) {
                current += inner[++i];
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            wasQuoted = true;
        } else if (c == QLatin1Char(',')) {
            items.append(wasQuoted ? current : current.trimmed());
            current.clear();
            wasQuoted = false;
        } else {
            current += c;
        }
    }
    // A quote left open means the text ended inside an item, so the whole literal is rejected.
    if (quoted)
        return std::nullopt;
    // The last item has no comma after it to trigger the append in the loop.
    items.append(wasQuoted ? current : current.trimmed());
    return items;
}

// The result holds texts and nulls: [1, "a", null] becomes ["1", "a", null]. A string is read as
// an array literal instead, so {a,"b,c"} becomes ["a", "b,c"].
Json arrayValue(const Json &value)
{
    Json result = Json::array();
    if (value.is_array()) {
        for (const Json &item : value) {
            if (item.is_null())
                result.push_back(nullptr);
            else
                result.push_back(textOf(item));
        }
        return result;
    }
    if (value.is_string()) {
        const auto items = parseArrayLiteral(value.get<QString>());
        if (items) {
            for (const QString &item : *items)
                result.push_back(item);
            return result;
        }
        throw restFailure(
            400, QStringLiteral("22P02"),
            QStringLiteral("malformed array literal: \"%1\"").arg(value.get<QString>()));
    }
    invalidInput(ColumnType::TextArray, textOf(value));
}

// Expects a non-null value; storedValue and castValue return nulls before they get here. A null
// reaching the Text case would be stored as the four-letter word null.
Json converted(const Column &column, const Json &value)
{
    switch (column.type) {
    case ColumnType::Text:
        return textOf(value);
    case ColumnType::Uuid:
        if (!value.is_string())
            invalidInput(ColumnType::Uuid, textOf(value));
        return uuidValue(value.get<QString>());
    case ColumnType::Integer:
        return integerValue(value);
    case ColumnType::Numeric:
        return numericValue(value);
    case ColumnType::Boolean:
        return booleanValue(value);
    case ColumnType::Timestamptz:
        return timestampValue(value);
    case ColumnType::Date:
        return dateValue(value);
    case ColumnType::Time:
        return timeValue(value);
    case ColumnType::Jsonb:
        return value;
    case ColumnType::TextArray:
        return arrayValue(value);
    }
    return value;
}

// jsonb's text form: a space after every comma and colon.
QString jsonbText(const Json &value)
{
    QStringList parts;
    if (value.is_object()) {
        // Keys are dumped through Json so that quotes and control characters in them are escaped.
        // Nested values recurse, so {"a":[1,2]} becomes {"a": [1, 2]}.
        for (const auto &[key, item] : value.items())
            parts.append(QString::fromStdString(Json(key).dump()) + QStringLiteral(": ")
                         + jsonbText(item));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (value.is_array()) {
        for (const Json &item : value)
            parts.append(jsonbText(item));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return QString::fromStdString(value.dump());
}

// An array literal as PostgreSQL writes one: {a,"b c",NULL}.
QString arrayLiteral(const Json &value)
{
    QStringList items;
    for (const Json &item : value) {
        if (item.is_null()) {
            items.append(QStringLiteral("NULL"));
            continue;
        }
        const QString text = textOf(item);
        // An empty text or the word null, in any case, needs quotes: unquoted, the first would
        // vanish and the second would read as a null element.
        bool quote
            = text.isEmpty() || text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0;
        for (const QChar c : text) {
            if (c.isSpace() || QStringLiteral("{}\",\\").contains(c))
                quote = true;
        }
        if (!quote) {
            items.append(text);
            continue;
        }
        QString escaped = text;
        // Backslashes are doubled before quotes are escaped. In the other order, the backslash
        // added in front of each quote would itself be doubled.
        escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        items.append(QLatin1Char('"') + escaped + QLatin1Char('"'));
    }
    return QLatin1Char('{') + items.join(QLatin1Char(',')) + QLatin1Char('}');
}

// A stored value in the text form PostgreSQL casts it to.
QString postgresText(ColumnType type, const Json &value)
{
    switch (type) {
    case ColumnType::Timestamptz: {
        // The canonical "2024-05-01T09:00:00.5+00:00" reads "2024-05-01 09:00:00.5+00".
        QString text = textOf(value);
        // Relies on the canonical form, where the T is at position 10 and the trailing ":00" is
        // the minutes of the +00:00 offset, not the seconds of the time.
        text.replace(10, 1, QLatin1Char(' '));
        if (text.endsWith(QLatin1String(":00")))
            text.chop(3);
        return text;
    }
    case ColumnType::Boolean:
        return value.is_boolean() && value.get<bool>() ? QStringLiteral("true")
                                                       : QStringLiteral("false");
    case ColumnType::Jsonb:
        return jsonbText(value);
    case ColumnType::TextArray:
        return value.is_array() ? arrayLiteral(value) : textOf(value);
    default:
        return textOf(value);
    }
}

QString castTypeName(ColumnType type)
{
    if (type == ColumnType::Jsonb)
        return QStringLiteral("jsonb");
    if (type == ColumnType::TextArray)
        return QStringLiteral("text[]");
    return typeName(type);
}

// Uses only the less-than operator, so one template serves integers, doubles, sizes and QStrings.
// Two values where neither is less count as equivalent.
template <typename T> std::weak_ordering order(const T &a, const T &b)
{
    if (a < b)
        return std::weak_ordering::less;
    if (b < a)
        return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}
} // namespace

// Prepares a value for a row, constraints first. A blank string in a nonBlank column fails with
// 23514 and a null in a notNull column with 23502; other nulls are returned as null without
// conversion.
Json storedValue(const TableSchema &table, const Column &column, const Json &value)
{
    // As a CHECK on the trimmed text: a null passes it, as in PostgreSQL.
    if (column.nonBlank && value.is_string() && textOf(value).trimmed().isEmpty()) {
        throw restFailure(400, QStringLiteral("23514"),
                          QStringLiteral("new row for relation \"%1\" violates check constraint "
                                         "\"%1_%2_not_blank\"")
                              .arg(table.name, column.name));
    }
    if (value.is_null()) {
        if (column.notNull) {
            throw restFailure(
                400, QStringLiteral("23502"),
                QStringLiteral(
                    "null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                    .arg(column.name, table.name));
        }
        return nullptr;
    }
    return converted(column, value);
}

// Gives query text the type of the column it is compared with, so "42" becomes the number 42 for
// an integer column. A null can't be passed this way: the text null is ordinary text, except for
// jsonb, where it parses as a JSON null.
Json filterValue(const Column &column, const QString &text)
{
    // Jsonb is parsed here because converted returns jsonb values untouched, which would leave the
    // text 5 as a JSON string instead of the number 5.
    if (column.type == ColumnType::Jsonb) {
        try {
            return Json::parse(text.toStdString());
        } catch (const std::exception &) {
            throw restFailure(400, QStringLiteral("22P02"),
                              QStringLiteral("invalid input syntax for type json"),
                              QStringLiteral("Token \"%1\" is invalid.").arg(text));
        }
    }
    return converted(column, Json(text));
}

// Expects both values in stored form for the given type. The result is a weak ordering: values
// that differ in representation, such as 1 and 1.0 in a numeric column, can be equivalent.
std::weak_ordering compareStored(ColumnType type, const Json &a, const Json &b)
{
    // Two texts order as text whatever the column's type (each typed case below wants numbers,
    // booleans or arrays): asked first, as ids, times and statuses are most of what a scan
    // and a sort compare.
    const auto *x = a.get_ptr<const std::string *>();
    const auto *y = b.get_ptr<const std::string *>();
    if (x && y) {
        const int c = x->compare(*y);
        return c < 0 ? std::weak_ordering::less
                     : (c > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    }
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Numeric:
        // Two integers are compared as qint64, since doubles would make neighbours above 2^53 look
        // equal. A mix of integer and fraction goes through double below.
        if (a.is_number_integer() && b.is_number_integer())
            return order(a.get<qint64>(), b.get<qint64>());
        if (a.is_number() && b.is_number()) {
            const double x = a.get<double>();
            const double y = b.get<double>();
            return order(x, y);
        }
        break;
    case ColumnType::Boolean:
        if (a.is_boolean() && b.is_boolean())
            return order(int(a.get<bool>()), int(b.get<bool>()));
        break;
    case ColumnType::TextArray:
        if (a.is_array() && b.is_array()) {
            // The first differing element decides; if one array is a prefix of the other, the
            // shorter comes first: ["a"], then ["a","b"], then ["b"].
            for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
                const auto c = order(textOf(a[i]), textOf(b[i]));
                if (c != std::weak_ordering::equivalent)
                    return c;
            }
            return order(a.size(), b.size());
        }
        break;
    default:
        break;
    }
    // Canonical UTC instants, dates and times order correctly as text; the rest is text.
    // Text compares by code point, as PostgreSQL's "C" collation does.
    if (a.is_string() && b.is_string())
        return order(a.get_ref<const std::string &>(), b.get_ref<const std::string &>());
    // Reached for nulls, objects and pairs of different kinds. Their JSON text gives them a
    // repeatable order, though not a numeric one: 10 sorts before null because "1" precedes "n".
    return order(a.dump(), b.dump());
}

// Writes the stored form of an instant: zero-padded fields, a fraction only when there is one, and
// a fixed +00:00. Text order matches time order because "+" sorts before both "." and the digits,
// so 09:00:00 comes before 09:00:00.5, and that before 09:00:00.55.
QString canonicalTimestamp(qint64 micros)
{
    const auto value = platform::DateTime::fromMicrosecondsSinceEpoch(micros, true);
    QString text = QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", value.year(), value.month(),
                                     value.day(), value.hour(), value.minute(), value.second());
    const int fraction = value.millisecond() * 1000 + value.microsecond();
    if (fraction != 0) {
        // Padding to six digits keeps the leading zeros that carry the scale: 250 microseconds
        // become "000250" and then ".00025", while 500000 becomes ".5". The trimming loop stops
        // because the fraction isn't zero.
        QString digits = QString::asprintf("%06d", fraction);
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text + QStringLiteral("+00:00");
}

// Supplies the value for a column that was given none. A literal is returned exactly as the schema
// holds it, without conversion, and a new id has the same lower-case dashed form that uuidValue
// produces.
Json defaultValue(const Column &column, qint64 nowMicros)
{
    switch (column.defaultKind) {
    case DefaultKind::None:
        return nullptr;
    case DefaultKind::Literal:
        return column.defaultValue;
    case DefaultKind::NewUuid:
        return QUuid::createUuid().toString(QUuid::WithoutBraces);
    case DefaultKind::Now:
        // The first ten characters of the canonical text are the UTC date, so the default changes
        // day at midnight UTC, not at local midnight.
        if (column.type == ColumnType::Date)
            return canonicalTimestamp(nowMicros).left(10);
        return canonicalTimestamp(nowMicros);
    }
    return nullptr;
}

// Several SQL names share one column type, so int2, int4 and int8 all map to Integer. The lookup
// is exact and the keys are lower case: "INT" fails with 42704 just as an unknown name does.
ColumnType castTarget(const QString &typeName)
{
    static const QHash<QString, ColumnType> types = {
        {QStringLiteral("text"), ColumnType::Text},
        {QStringLiteral("varchar"), ColumnType::Text},
        {QStringLiteral("char"), ColumnType::Text},
        {QStringLiteral("bpchar"), ColumnType::Text},
        {QStringLiteral("uuid"), ColumnType::Uuid},
        {QStringLiteral("int"), ColumnType::Integer},
        {QStringLiteral("int2"), ColumnType::Integer},
        {QStringLiteral("int4"), ColumnType::Integer},
        {QStringLiteral("int8"), ColumnType::Integer},
        {QStringLiteral("integer"), ColumnType::Integer},
        {QStringLiteral("smallint"), ColumnType::Integer},
        {QStringLiteral("bigint"), ColumnType::Integer},
        {QStringLiteral("numeric"), ColumnType::Numeric},
        {QStringLiteral("decimal"), ColumnType::Numeric},
        {QStringLiteral("real"), ColumnType::Numeric},
        {QStringLiteral("float4"), ColumnType::Numeric},
        {QStringLiteral("float8"), ColumnType::Numeric},
        {QStringLiteral("bool"), ColumnType::Boolean},
        {QStringLiteral("boolean"), ColumnType::Boolean},
        {QStringLiteral("timestamptz"), ColumnType::Timestamptz},
        {QStringLiteral("date"), ColumnType::Date},
        {QStringLiteral("time"), ColumnType::Time},
        {QStringLiteral("json"), ColumnType::Jsonb},
        {QStringLiteral("jsonb"), ColumnType::Jsonb},
    };
    const auto found = types.constFind(typeName);
    if (found == types.constEnd())
        throw restFailure(400, QStringLiteral("42704"),
                          QStringLiteral("type \"%1\" does not exist").arg(typeName));
    return *found;
}

// Expects the value in the stored form of its source type. Nulls and same-type casts pass through,
// and a cast to text works from every type; other pairs need a case below, or they break out of
// the switch to the 42846 error.
Json castValue(ColumnType from, ColumnType to, const Json &value)
{
    if (value.is_null() || from == to)
        return value;
    if (to == ColumnType::Text)
        return postgresText(from, value);
    switch (from) {
    case ColumnType::Text: {
        Column target;
        target.type = to;
        // Text cast to jsonb has to be parsed, which filterValue does; converted would keep it as
        // a JSON string.
        if (to == ColumnType::Jsonb)
            return filterValue(target, textOf(value));
        return converted(target, value);
    }
    case ColumnType::Integer:
    case ColumnType::Numeric:
        if (to == ColumnType::Numeric)
            return value;
        if (to == ColumnType::Integer) {
            if (value.is_number_integer())
                return value;
            // numeric to integer rounds half away from zero.
            const double rounded = std::round(value.get<double>());
            // Checked before the cast because a double outside the qint64 range can't be
            // converted. Within it, 2.5 gives 3 and -2.5 gives -3.
            if (std::fabs(rounded) < 9.2e18)
                return static_cast<qint64>(rounded);
            throw restFailure(400, QStringLiteral("22003"), QStringLiteral("bigint out of range"));
        }
        // Non-zero integers become true. Numeric sources are left out on purpose of the condition
        // and end in the cast error.
        if (to == ColumnType::Boolean && from == ColumnType::Integer)
            return value.get<qint64>() != 0;
        break;
    case ColumnType::Boolean:
        if (to == ColumnType::Integer)
            return value.get<bool>() ? 1 : 0;
        break;
    case ColumnType::Timestamptz:
        // Instants are stored in UTC, the server's session zone.
        if (to == ColumnType::Date)
            return textOf(value).left(10);
        break;
    case ColumnType::Date:
        // Appending midnight to a stored date already gives the canonical form, so "2024-05-01"
        // becomes "2024-05-01T00:00:00+00:00" with no parsing.
        if (to == ColumnType::Timestamptz)
            return textOf(value) + QStringLiteral("T00:00:00+00:00");
        break;
    default:
        break;
    }
    throw restFailure(
        400, QStringLiteral("42846"),
        QStringLiteral("cannot cast type %1 to %2").arg(castTypeName(from), castTypeName(to)));
}

// Strings are shown without quotes, so a real null and the text null look the same in the result.
QString detailText(const Json &value)
{
    if (value.is_null())
        return QStringLiteral("null");
    return textOf(value);
}

// A missing day becomes a JSON null, and a present one gets the same ISO form as dateValue, so it
// compares directly with stored dates.
Json orNull(const std::optional<QDate> &day)
{
    return day ? Json(day->toString(Qt::ISODate)) : Json();
}

} // namespace localbackend
