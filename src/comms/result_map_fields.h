#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// Field readers of the loosely typed objects that the notification and broadcast server
// functions answer. Null counts as absent.
namespace ResultMapFields {

// The value converted to text (a number reads as its digits), or none when absent.
std::optional<QString> textForm(const Json &object, const char *key);
// True only for the JSON boolean true; anything else is false.
bool isTrue(const Json &object, const char *key);
// A number truncated toward zero, none when absent; any other kind is a TypeError.
std::optional<qint64> strictInt(const Json &object, const char *key);
// A boolean, none when absent; any other kind is a TypeError.
std::optional<bool> strictBool(const Json &object, const char *key);
// The text form parsed as ISO-8601; none when absent or when it does not parse.
std::optional<platform::DateTime> lenientDateTime(const Json &object, const char *key);

} // namespace ResultMapFields
