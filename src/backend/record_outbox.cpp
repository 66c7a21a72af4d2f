#include "backend/record_outbox.h"

#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace OutboxJson {

namespace {

const Json *fieldOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

QList<Json> readObjects(const platform::PreferencesStore &store, const QString &key)
{
    const std::optional<QString> stored = store.getString(key);
    if (!stored || stored->isEmpty())
        return {};
    const Json decoded = platform::json::parse(*stored);
    if (!decoded.is_array())
        return {};
    QList<Json> objects;
    for (const Json &element : decoded) {
        if (element.is_object())
            objects.append(element);
    }
    return objects;
}

void writeObjects(platform::PreferencesStore &store, const QString &key, const QList<Json> &objects)
{
    Json array = Json::array();
    for (const Json &object : objects)
        array.push_back(object);
    store.setString(key, platform::json::dumpString(array));
}

QString requiredText(const Json &object, const char *key)
{
    const Json *value = fieldOf(object, key);
    if (!value || !value->is_string())
        throw platform::TypeError(
            QStringLiteral("Queued record field \"%1\" must be text.").arg(QLatin1String(key)));
    return value->get<QString>();
}

std::optional<QString> optionalText(const Json &object, const char *key)
{
    const Json *value = fieldOf(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw platform::TypeError(
            QStringLiteral("Queued record field \"%1\" must be text.").arg(QLatin1String(key)));
    return value->get<QString>();
}

Json requiredObject(const Json &object, const char *key)
{
    const Json *value = fieldOf(object, key);
    if (!value || !value->is_object())
        throw platform::TypeError(QStringLiteral("Queued record field \"%1\" must be an object.")
                                      .arg(QLatin1String(key)));
    return *value;
}

platform::DateTime requiredInstant(const Json &object, const char *key)
{
    const QString text = requiredText(object, key);
    const std::optional<platform::DateTime> parsed = platform::DateTime::parseIso8601(text);
    if (!parsed)
        throw platform::FormatError(QStringLiteral("Queued record field \"%1\" is not a date: %2")
                                        .arg(QLatin1String(key), text));
    return *parsed;
}

Json textOrNull(const std::optional<QString> &value)
{
    return value ? Json(*value) : Json(nullptr);
}

std::optional<QString> enumText(const Json &object, const char *key)
{
    const Json *value = fieldOf(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<QString>();
}

} // namespace OutboxJson
