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

int clampToInt(qint64 value)
{
    if (value > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

} // namespace

QString requiredText(const Json &row, const char *name)
{
    const Json &value = column(row, name);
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
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned())
        return static_cast<qint64>(
            std::min<quint64>(value.get<quint64>(), std::numeric_limits<qint64>::max()));
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        if (truncated >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (truncated <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return static_cast<qint64>(truncated);
    }
    wrongKind("a number or null");
}

int intOr(const Json &row, const char *name, int fallback)
{
    const std::optional<qint64> value = optionalInt(row, name);
    return value ? clampToInt(*value) : fallback;
}

std::optional<int> optionalInt32(const Json &row, const char *name)
{
    const std::optional<qint64> value = optionalInt(row, name);
    if (!value)
        return std::nullopt;
    return clampToInt(*value);
}

qint64 requiredInt(const Json &row, const char *name)
{
    const std::optional<qint64> value = optionalInt(row, name);
    if (!value)
        wrongKind("a number");
    return *value;
}

std::optional<bool> optionalBool(const Json &row, const char *name)
{
    if (column(row, name).is_null())
        return std::nullopt;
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
    if (column(row, name).is_null())
        return std::nullopt;
    return dateTime(row, name);
}

QString requiredId(const Json &row, const QString &label, const char *name)
{
    const QString id = idText(column(row, name));
    if (id.isEmpty())
        throw platform::StateError(label + QLatin1Char(' ') + QString::fromLatin1(name)
                                   + QStringLiteral(" is missing."));
    return id;
}

} // namespace SupabaseRowMappers::StrictColumns
