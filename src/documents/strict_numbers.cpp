/*
 * Reads whole numbers from JSON values and row columns through StrictColumns::optionalInt,
 * refusing absent values where one is required.
 */
#include "documents/strict_numbers.h"

#include <algorithm>
#include <limits>

#include "backend/strict_columns.h"
#include "platform/errors/errors.h"

namespace SupabaseRowMappers::StrictNumbers {

int saturated(qint64 value)
{
    // Clamping comes before the narrowing cast, so 3000000000 gives 2147483647 instead of a
    // wrapped value.
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

int wholeNumber(const Json &value)
{
    if (!value.is_number())
        throw platform::TypeError(QStringLiteral("Expected a number."));
    // optionalInt reads a named column, so the bare value is wrapped as a one-column row; the
    // check above ensures there is a number to read.
    const Json holder{{"value", value}};
    return saturated(*StrictColumns::optionalInt(holder, "value"));
}

qint64 requiredNumber(const Json &row, const char *column)
{
    const std::optional<qint64> value = StrictColumns::optionalInt(row, column);
    if (!value)
        throw platform::TypeError(QStringLiteral("Expected a number."));
    return *value;
}

std::optional<int> optionalWhole(const Json &row, const char *column)
{
    const std::optional<qint64> value = StrictColumns::optionalInt(row, column);
    if (!value)
        return std::nullopt;
    return saturated(*value);
}

} // namespace SupabaseRowMappers::StrictNumbers
