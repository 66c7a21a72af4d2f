/*
 * Reads single columns out of a decoded JSON row in two manners. The strict readers fetch the
 * value through column, settle null first where it is allowed, then test the JSON kind and throw
 * on a mismatch; the other integer column readers among them build on optionalInt. The tolerant
 * ones hand the value straight to a parse helper, which decides what it means. No state is kept
 * between calls. objectOf and listAnswer return the very reference they were given, so the answer
 * must outlive its use.
 */
#include "backend/strict_columns.h"

#include <cmath>
#include <limits>

#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"

namespace SupabaseRowMappers::StrictColumns {

namespace {

[[noreturn]] void wrongKind(const char *wanted)
{
    throw platform::TypeError(QStringLiteral("Expected %1.").arg(QLatin1String(wanted)));
}

// A number of any JSON kind: integers as they are, reals truncated toward zero, both saturating
// at the ends of qint64.
qint64 truncatedNumber(const Json &value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned())
        return static_cast<qint64>(
            std::min<quint64>(value.get<quint64>(), std::numeric_limits<qint64>::max()));
    // Dropping the fraction first makes the range tests below see the value that is cast: 2.9
    // becomes 2 and -2.9 becomes -2.
    const double truncated = std::trunc(value.get<double>());
    // Casting a double beyond the range of qint64 is undefined, so the bounds sit a little inside
    // it (the maximum is about 9.223e18). A real of 9.21e18 therefore already reads as the
    // maximum.
    if (truncated >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (truncated <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(truncated);
}

} // namespace

QString requiredText(const Json &row, const char *name)
{
    const Json &value = column(row, name);
    // Null is not a string and fails here like any other wrong kind; an empty text passes.
    if (!value.is_string())
        wrongKind("text");
    return platform::json::string(value);
}

std::optional<QString> optionalText(const Json &row, const char *name)
{
    const Json &value = column(row, name);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        wrongKind("text or null");
    return platform::json::string(value);
}

bool boolOr(const Json &row, const char *name, bool fallback)
{
    const Json &value = column(row, name);
    if (value.is_null())
        return fallback;
    if (!value.is_boolean())
        wrongKind("a boolean or null");
    return value.get<bool>();
}

std::optional<qint64> optionalInt(const Json &row, const char *name)
{
    const Json &value = column(row, name);
    if (value.is_null())
        return std::nullopt;
    // Digits held as text, such as "5", are refused here; tolerantInt is the reader that leaves
    // such values to a parse helper.
    if (!value.is_number())
        wrongKind("a number or null");
    return truncatedNumber(value);
}

int intOr(const Json &row, const char *name, int fallback)
{
    const std::optional<qint64> value = optionalInt(row, name);
    // The fallback is returned as given, while a stored 3000000000 comes back as 2147483647
    // instead of wrapping.
    return value ? saturated(*value) : fallback;
}

std::optional<int> optionalInt32(const Json &row, const char *name)
{
    const std::optional<qint64> value = optionalInt(row, name);
    if (!value)
        return std::nullopt;
    return saturated(*value);
}

qint64 requiredInt(const Json &row, const char *name)
{
    const std::optional<qint64> value = optionalInt(row, name);
    // A wrong kind has already thrown inside optionalInt, so an empty result can only mean null.
    if (!value)
        wrongKind("a number");
    return *value;
}

int saturated(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

int wholeNumber(const Json &value)
{
    if (!value.is_number())
        wrongKind("a number");
    return saturated(truncatedNumber(value));
}

std::optional<bool> optionalBool(const Json &row, const char *name)
{
    if (column(row, name).is_null())
        return std::nullopt;
    // Null has been dealt with, so the false passed here never becomes the result; boolOr still
    // throws for a value that is not a boolean.
    return boolOr(row, name, false);
}

std::optional<double> optionalDouble(const Json &row, const char *name)
{
    const Json &value = column(row, name);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        wrongKind("a number or null");
    return value.get<double>();
}

platform::DateTime dateTime(const Json &row, const char *name)
{
    const QString text = requiredText(row, name);
    const std::optional<platform::DateTime> parsed = platform::DateTime::parseIso8601(text);
    if (!parsed)
        throw platform::FormatError(QStringLiteral("Invalid date format"));
    return *parsed;
}

std::optional<platform::DateTime> optionalDateTime(const Json &row, const char *name)
{
    // Only null counts as absent. Text that does not parse still reaches dateTime and throws, so a
    // damaged date is not mistaken for a missing one.
    if (column(row, name).is_null())
        return std::nullopt;
    return dateTime(row, name);
}

QString requiredId(const Json &row, const QString &label, const char *name)
{
    // No kind test is made here: idText turns the value into text, and only an empty result
    // throws. With label "Vehicle" and column "id" the message reads "Vehicle id is missing."
    const QString id = idText(column(row, name));
    if (id.isEmpty())
        throw platform::StateError(label + QLatin1Char(' ') + QString::fromLatin1(name)
                                   + QStringLiteral(" is missing."));
    return id;
}

const Json &objectOf(const Json &answer)
{
    if (!answer.is_object())
        wrongKind("an object");
    return answer;
}

const Json &listAnswer(const Json &answer)
{
    // An empty list passes and gives listOf no records, but null throws, so a null answer is not
    // taken for "no rows".
    if (!answer.is_array())
        wrongKind("a list");
    return answer;
}

// With no kind test before the helper, the TypeError of optionalInt cannot arise here; parseInt
// alone decides what reads as absent. The tolerant readers below follow the same pattern.
std::optional<qint64> tolerantInt(const Json &row, const char *name)
{
    return parseInt(column(row, name));
}

std::optional<int> tolerantInt32(const Json &row, const char *name)
{
    const std::optional<qint64> value = tolerantInt(row, name);
    if (!value)
        return std::nullopt;
    return static_cast<int>(*value);
}

std::optional<double> tolerantDouble(const Json &row, const char *name)
{
    return parseDouble(column(row, name));
}

bool tolerantBool(const Json &row, const char *name, bool fallback)
{
    return parseBool(column(row, name), fallback);
}

std::optional<platform::DateTime> tolerantInstant(const Json &row, const char *name)
{
    return parseTimestamptz(column(row, name));
}

std::optional<platform::DateTime> tolerantDate(const Json &row, const char *name)
{
    return parseDate(column(row, name));
}

platform::DateTime instantOrNow(const Json &row, const char *name,
                                std::optional<platform::DateTime> fallback)
{
    return requireTimestamptz(column(row, name), fallback);
}

QStringList idList(const Json &row, const char *name)
{
    return parseUuidList(column(row, name));
}

// As a plain function this overload is preferred to the header's one-argument template for a
// DateTime, so the instant is written as UTC text and not handed to Json as it is.
Json orNull(const std::optional<platform::DateTime> &instant)
{
    // A default-constructed Json is null, so an absent instant is still an explicit value to send.
    return instant ? Json(instant->toUtcIsoString()) : Json();
}

Json dateOrNull(const std::optional<platform::DateTime> &value)
{
    return value ? Json(dateText(*value)) : Json();
}

} // namespace SupabaseRowMappers::StrictColumns
