#pragma once

#include <QString>
#include <optional>

#include "platform/json/json.h"
#include "platform/time/date_time.h"

// Field readers shared by the checklist family's local JSON forms. A missing key and a null
// value both read as absent; a present value of the wrong kind throws platform::TypeError, so
// that a document that cannot be read is refused whole.
namespace ChecklistJsonFields {

// The value at key, or nullptr when the key is missing or null.
const Json *present(const Json &object, const char *key);

// The text form of any present value (a number becomes its decimal text); null otherwise.
std::optional<QString> idText(const Json &object, const char *key);
std::optional<QString> text(const Json &object, const char *key);
// A number truncated toward zero.
std::optional<qint64> integer(const Json &object, const char *key);
std::optional<bool> boolean(const Json &object, const char *key);
// The text form parsed as ISO-8601, as a UTC instant; text that does not parse is null.
std::optional<platform::DateTime> instant(const Json &object, const char *key);

// The object elements of a list at key; other elements are skipped, and a value that is not a
// list gives none.
QList<const Json *> objectElements(const Json &object, const char *key);

} // namespace ChecklistJsonFields
