/*
 * Reads single fields from loosely typed backend objects, in a lenient or a strict manner.
 * textForm, isTrue and lenientDateTime convert odd kinds or fall back, whereas strictInt and
 * strictBool throw a TypeError for a wrong kind, so the choice of reader decides whether bad data
 * stops the caller.
 */
#include "comms/result_map_fields.h"

#include <cmath>
#include <limits>

#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace ResultMapFields {

std::optional<QString> textForm(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    return platform::json::textForm(value);
}

bool isTrue(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    // The kind is checked before get, so the text "true" or the number 1 answers false.
    return value.is_boolean() && value.get<bool>();
}

std::optional<qint64> strictInt(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned())
        return static_cast<qint64>(
            std::min<quint64>(value.get<quint64>(), std::numeric_limits<qint64>::max()));
    if (value.is_number_float()) {
        const double truncated = std::trunc(value.get<double>());
        // Casting a double outside the qint64 range is undefined, so the bounds sit just inside
        // its limit of about 9.22e18; NaN and infinity are refused too. 2.9 passes as 2 and -2.9
        // as -2.
        if (!std::isfinite(truncated) || truncated >= 9.2e18 || truncated <= -9.2e18)
            throw platform::TypeError(QStringLiteral("Expected a number in range."));
        return static_cast<qint64>(truncated);
    }
    throw platform::TypeError(QStringLiteral("Expected a number or null."));
}

std::optional<bool> strictBool(const Json &object, const char *key)
{
    const Json &value = platform::json::valueAt(object, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_boolean())
        throw platform::TypeError(QStringLiteral("Expected a boolean or null."));
    return value.get<bool>();
}

std::optional<platform::DateTime> lenientDateTime(const Json &object, const char *key)
{
    const std::optional<QString> text = textForm(object, key);
    if (!text)
        return std::nullopt;
    return platform::DateTime::parseIso8601(*text);
}

} // namespace ResultMapFields
