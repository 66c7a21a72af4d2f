/*
 * Reads typed values out of a JSON object. Each reader goes through present, which folds a missing
 * key and a null into one nullptr, and then checks or converts the value it found. Returned
 * pointers lead into the caller's JSON, so that JSON must outlive them and stay unchanged while
 * they are used.
 */
#include "checks/checklist_json_fields.h"

#include <QList>
#include <cmath>

#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace ChecklistJsonFields {

namespace {

// All three texts go into one arg call, so a percent sign in one of them is not taken as a place
// marker. It never returns, which lets integer end on it without a value.
[[noreturn]] void wrongKind(const char *key, const char *expected, const Json &value)
{
    throw platform::TypeError(QStringLiteral("\"%1\" must be %2, not %3")
                                  .arg(QString::fromLatin1(key), QString::fromLatin1(expected),
                                       QString::fromLatin1(value.type_name())));
}

} // namespace

const Json *present(const Json &object, const char *key)
{
    if (!object.is_object())
        throw platform::TypeError(QStringLiteral("Expected a JSON object, got %1")
                                      .arg(QString::fromLatin1(object.type_name())));
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> idText(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    return platform::json::textForm(*value);
}

std::optional<QString> text(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key, "text", *value);
    return value->get<QString>();
}

std::optional<qint64> integer(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    // Integers are read before the float branch so that large ones stay exact: 9007199254740993
    // passed through a double would become 9007199254740992.
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // NaN and infinity have no integer value, so they are refused before the cast; 2.9 then
        // gives 2 and -2.9 gives -2.
        if (!std::isfinite(number))
            wrongKind(key, "a finite number", *value);
        return static_cast<qint64>(std::trunc(number));
    }
    wrongKind(key, "a number", *value);
}

std::optional<bool> boolean(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_boolean())
        wrongKind(key, "a boolean", *value);
    return value->get<bool>();
}

std::optional<platform::DateTime> instant(const Json &object, const char *key)
{
    const Json *value = present(object, key);
    if (!value)
        return std::nullopt;
    const auto parsed = platform::DateTime::parseIso8601(platform::json::textForm(*value));
    if (!parsed)
        return std::nullopt;
    return parsed->toUtc();
}

QList<const Json *> objectElements(const Json &object, const char *key)
{
    QList<const Json *> elements;
    const Json *value = present(object, key);
    if (!value || !value->is_array())
        return elements;
    for (const Json &element : *value) {
        // Only objects are kept because the fromJson functions call present, which throws on
        // anything else.
        if (element.is_object())
            elements.append(&element);
    }
    return elements;
}

} // namespace ChecklistJsonFields
