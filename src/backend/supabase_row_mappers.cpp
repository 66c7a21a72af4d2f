/*
 * Converts loosely typed JSON values from backend rows into typed fields, and dates and instants
 * back into text. The parsers switch on the JSON kind and accept text forms of numbers and
 * booleans, answering null, an empty list or a fallback for what they cannot read. The object and
 * required-column helpers are stricter and throw errors meant for the caller's label or entity.
 * Row readers fetch a column first and then pass its value to one of these helpers. No state is
 * kept between calls apart from compiled patterns.
 */
#include "backend/supabase_row_mappers.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace SupabaseRowMappers {

const Json &column(const Json &row, const char *name)
{
    return platform::json::valueAt(row, name);
}

namespace {

// How a value's JSON kind reads in a type failure. The column is left out of the message:
// failure mappers search messages for words, and column names carry some of those words.
QString kindName(const Json &value)
{
    // A null never gets here from textOrNull, which returns earlier for it, so the default needs
    // no wording for null.
    switch (value.type()) {
    case Json::value_t::boolean:
        return QStringLiteral("a boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("an integer");
    case Json::value_t::number_float:
        return QStringLiteral("a real");
    case Json::value_t::array:
        return QStringLiteral("a list");
    case Json::value_t::object:
        return QStringLiteral("a map");
    default:
        return QStringLiteral("another kind");
    }
}

// Reads whole decimal or 0x-prefixed text with an optional sign, ignoring outer spaces: " 42 "
// gives 42 and "-0x1F" gives -31. Text with a fraction such as "12.0" gives null, although
// parseInt accepts the JSON number 12.0.
std::optional<qint64> parseIntText(const QString &raw)
{
    const QString text = raw.trimmed();
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?[0-9]+$)"));
    static const QRegularExpression hex(QStringLiteral(R"(^([+-]?)0[xX]([0-9a-fA-F]+)$)"));
    bool ok = false;
    if (decimal.match(text).hasMatch()) {
        const qint64 value = text.toLongLong(&ok, 10);
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }
    const QRegularExpressionMatch m = hex.match(text);
    if (m.hasMatch()) {
        // The magnitude is read unsigned and the sign applied later, because the lowest qint64 has
        // a magnitude one above the highest positive value.
        const quint64 magnitude = m.captured(2).toULongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        const bool negative = m.captured(1) == QLatin1String("-");
        constexpr quint64 maxPositive = std::numeric_limits<qint64>::max();
        if (!negative && magnitude > maxPositive)
            return std::nullopt;
        // Allows exactly one more than the positive limit, so "-0x8000000000000000" is accepted
        // and "0x8000000000000000" is not.
        if (negative && magnitude > maxPositive + 1)
            return std::nullopt;
        // Subtracting in unsigned arithmetic avoids signed overflow at the lowest value, which
        // cannot be negated as a positive qint64.
        return negative ? static_cast<qint64>(0 - magnitude) : static_cast<qint64>(magnitude);
    }
    return std::nullopt;
}

std::optional<double> parseDoubleText(const QString &raw)
{
    const QString text = raw.trimmed();
    // Decimal and exponent notation only: words such as "NaN" or "Infinity" are not numbers
    // a row can mean.
    static const QRegularExpression number(
        QStringLiteral(R"(^[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?$)"));
    // The pattern needs a digit before or after the point, so ".5" and "1e3" pass while "." and
    // empty text give null.
    if (!number.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

Json decodeText(const Json &value)
{
    return platform::json::parse(platform::json::string(value).trimmed());
}

// Covers text that holds nothing or only the JSON word null, so callers can treat both as absent
// before decoding. The comparison is case-sensitive. The value must be a string.
bool isBlankOrNullText(const Json &value)
{
    const QString trimmed = platform::json::string(value).trimmed();
    return trimmed.isEmpty() || trimmed == QLatin1String("null");
}

} // namespace

// Whole numbers pass through, fractions are cut toward zero and strings go to parseIntText.
// Booleans, lists, objects and null give null rather than 0 or 1.
std::optional<qint64> parseInt(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_integer:
        return value.get<qint64>();
    case Json::value_t::number_unsigned: {
        const auto u = value.get<quint64>();
        // An unsigned value above the signed maximum would turn negative in the cast below.
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    case Json::value_t::number_float: {
        // Cuts toward zero: 3.9 becomes 3 and -3.9 becomes -3. The range test must come before the
        // cast, since converting an out-of-range double to an integer is undefined. The bounds are
        // -2^63, which fits, and 2^63, which does not, hence < on one side and >= on the other.
        const double d = std::trunc(value.get<double>());
        // Out of range of an integer (or not a number at all) is junk, not a wrapped value.
        if (!std::isfinite(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    case Json::value_t::string:
        return parseIntText(platform::json::string(value));
    default:
        return std::nullopt;
    }
}

std::optional<double> parseDouble(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::number_integer:
        // Integers beyond 2^53 may be rounded, since a double cannot hold all of them exactly.
        return static_cast<double>(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return static_cast<double>(value.get<quint64>());
    case Json::value_t::string:
        return parseDoubleText(platform::json::string(value));
    default:
        return std::nullopt;
    }
}

// Numbers are true unless zero. Text must be one of the listed words in any letter case; it is not
// trimmed, so " true" and "yes" both give the fallback, as do null, lists and objects.
bool parseBool(const Json &value, bool fallback)
{
    switch (value.type()) {
    case Json::value_t::boolean:
        return value.get<bool>();
    case Json::value_t::string: {
        const QString text = platform::json::string(value).toLower();
        if (text == QLatin1String("true") || text == QLatin1String("t")
            || text == QLatin1String("1"))
            return true;
        if (text == QLatin1String("false") || text == QLatin1String("f")
            || text == QLatin1String("0"))
            return false;
        return fallback;
    }
    case Json::value_t::number_integer:
        return value.get<qint64>() != 0;
    case Json::value_t::number_unsigned:
        return value.get<quint64>() != 0;
    case Json::value_t::number_float:
        return value.get<double>() != 0.0;
    default:
        return fallback;
    }
}

std::optional<platform::DateTime> parseTimestamptz(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = platform::json::string(value);
    if (text.isEmpty())
        return std::nullopt;
    const std::optional<platform::DateTime> parsed = platform::DateTime::parseIso8601(text);
    if (!parsed)
        return std::nullopt;
    // Normalised here so that callers compare and print instants in one zone, whatever offset the
    // text carried.
    return parsed->toUtc();
}

platform::DateTime requireTimestamptz(const Json &value, std::optional<platform::DateTime> fallback)
{
    if (const auto parsed = parseTimestamptz(value))
        return *parsed;
    // The fallback is converted as well, so each path returns UTC. Without a fallback the result
    // depends on when the call is made.
    if (fallback)
        return fallback->toUtc();
    return platform::DateTime::nowUtc();
}

std::optional<platform::DateTime> parseDate(const Json &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QString text = platform::json::string(value);
    if (text.isEmpty())
        return std::nullopt;
    // Text without an offset parses as device-local time, so its own fields are the date that
    // was written; text with one parses as UTC, so its fields are the instant's UTC date.
    const std::optional<platform::DateTime> parsed = platform::DateTime::parseIso8601(text);
    if (!parsed)
        return std::nullopt;
    // Rebuilding from the date fields drops the time of day: "2024-03-10T23:30:00-02:00" is 01:30
    // UTC on the 11th and gives midnight UTC of 2024-03-11.
    return platform::DateTime::utc(parsed->year(), parsed->month(), parsed->day());
}

QStringList parseUuidList(const Json &value)
{
    QStringList out;
    // A value that is not a list gives an empty result, so callers cannot tell it from an empty
    // list; parseStringListOrNull keeps that difference.
    if (!value.is_array())
        return out;
    for (const Json &element : value) {
        // A null element of an id array is no id; its text form "null" would be sent back to
        // the backend as one.
        if (element.is_null())
            continue;
        const QString text = platform::json::textForm(element);
        if (!text.isEmpty())
            out << text;
    }
    return out;
}

std::optional<QStringList> parseStringListOrNull(const Json &value)
{
    if (!value.is_array())
        return std::nullopt;
    QStringList out;
    out.reserve(static_cast<qsizetype>(value.size()));
    // Nulls are kept as text, so the result has as many entries as the input and positions still
    // match.
    for (const Json &element : value)
        out << platform::json::textForm(element);
    return out;
}

std::optional<QString> nullableTrimmed(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    // Text made only of spaces becomes null, so blank input and missing input end up the same.
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

// Peels one layer per call until an object is left: the text '[{"id":1}]' is decoded to a list,
// its only element is taken, and {"id":1} is returned. The label is passed down so that an error
// from an inner layer still names the result.
Json asJsonObject(const Json &value, const QString &label)
{
    switch (value.type()) {
    case Json::value_t::null:
        throw platform::StateError(label
                                   + QStringLiteral(" was empty. Pull to refresh and try again."));
    case Json::value_t::string:
        if (isBlankOrNullText(value))
            throw platform::StateError(
                label + QStringLiteral(" was empty. Pull to refresh and try again."));
        return asJsonObject(decodeText(value), label);
    case Json::value_t::array:
        // Only a list of exactly one element can stand for one object; an empty list throws just
        // as a longer one does.
        if (value.size() == 1)
            return asJsonObject(value.front(), label);
        throw platform::StateError(label + QStringLiteral(" had an unexpected list format."));
    case Json::value_t::object:
        return value;
    default:
        throw platform::StateError(label + QStringLiteral(" had an unexpected format."));
    }
}

// Accepts an object or its text, and unlike asJsonObject gives null for a list passed directly.
// Text that is not blank goes through asJsonObject, so text such as "5" throws StateError instead
// of giving null.
std::optional<Json> asJsonObjectOrNull(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::string:
        if (isBlankOrNullText(value))
            return std::nullopt;
        return asJsonObject(decodeText(value), QStringLiteral("JSON object"));
    case Json::value_t::object:
        return value;
    default:
        return std::nullopt;
    }
}

QString idText(const Json &value)
{
    // Tested first because the text form of null is the word "null", which would pass for an
    // identifier.
    if (value.is_null())
        return {};
    return platform::json::textForm(value);
}

std::optional<QString> optionalId(const Json &row, const char *columnName)
{
    const QString text = idText(column(row, columnName));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The loop does not stop at the first gap, because the message lists the whole column set: with id
// present and company_id missing, entity Shift gives "Shift id/company_id is missing."
void requireIds(const Json &row, const QString &entity, std::initializer_list<const char *> columns)
{
    QStringList names;
    bool missing = false;
    for (const char *name : columns) {
        names << QString::fromLatin1(name);
        if (idText(column(row, name)).isEmpty())
            missing = true;
    }
    if (missing)
        throw platform::StateError(entity + QLatin1Char(' ') + names.join(QLatin1Char('/'))
                                   + QStringLiteral(" is missing."));
}

// Empty text is returned as it is, not as null; pass the result through nullableTrimmed where
// blank should mean absent.
std::optional<QString> textOrNull(const Json &row, const char *columnName)
{
    const Json &value = column(row, columnName);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw platform::TypeError(
            QStringLiteral("Expected text or null, found %1.").arg(kindName(value)));
    return platform::json::string(value);
}

// The fallback replaces null only. Empty text is kept, and the TypeError for other kinds still
// reaches the caller.
QString textOr(const Json &row, const char *columnName, const QString &fallback)
{
    return textOrNull(row, columnName).value_or(fallback);
}

QString instantText(const platform::DateTime &value)
{
    return value.toUtcIsoString();
}

// The value is not converted to UTC first, so a date from parseDate is written back unchanged.
QString dateText(const platform::DateTime &value)
{
    return platform::time::dateKey(value.year(), value.month(), value.day());
}

} // namespace SupabaseRowMappers
