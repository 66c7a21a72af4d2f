/*
 * Stores offline queues as JSON arrays in a preferences store and reads them back so that one
 * unreadable record does not block the others. A read parses the stored text, offers each object
 * to the caller's decode function and sorts it into kept or spoilt; spoilt entries go under a
 * second key before the queue is rewritten. The field readers serve such decoding, and an
 * exception from one of them is what marks an entry as spoilt. Reading can therefore write, and
 * nothing here locks the store.
 */
#include "backend/record_outbox.h"

#include <QLoggingCategory>
#include <exception>

#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace OutboxJson {

namespace {

Q_LOGGING_CATEGORY(lcRecordOutbox, "plimsorra.backend.outbox")

const Json *fieldOf(const Json &object, const char *key)
{
    // The pointer refers into object, so it must not outlive it. A null pointer means the key is
    // missing, which differs from a field holding JSON null.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Appends to what was set aside before; a set-aside value that is itself unreadable is kept
// as its text, so nothing once stored is thrown away.
void appendSetAside(platform::PreferencesStore &store, const QString &key,
                    const QList<Json> &spoilt)
{
    const QString asideKey = setAsideKey(key);
    Json aside = Json::array();
    if (const std::optional<QString> held = store.getString(asideKey); held && !held->isEmpty()) {
        try {
            aside = platform::json::parse(*held);
        } catch (const std::exception &) {
            aside = Json::array({*held});
        }
        // Valid JSON of another kind becomes the first element, so the append below always works
        // on an array. With [a] held and b, c spoilt, [a, b, c] is stored.
        if (!aside.is_array())
            aside = Json::array({aside});
    }
    for (const Json &entry : spoilt)
        aside.push_back(entry);
    store.setString(asideKey, platform::json::dumpString(aside));
}

} // namespace

QString setAsideKey(const QString &key)
{
    return key + QStringLiteral("_set_aside");
}

// Only failures derived from std::exception set an entry aside. Anything else decode throws leaves
// through the loop before either key is written.
void readDecodable(platform::PreferencesStore &store, const QString &key,
                   const std::function<void(const Json &)> &decode)
{
    const std::optional<QString> stored = store.getString(key);
    if (!stored || stored->isEmpty())
        return;
    Json decoded;
    try {
        decoded = platform::json::parse(*stored);
    } catch (const std::exception &) {
        // The values are not logged: a queued record can hold what a driver typed.
        qCWarning(lcRecordOutbox).noquote()
            << QStringLiteral("Queue %1 is not JSON (%2); set aside under %3")
                   .arg(key, platform::logSummaryOf(std::current_exception()), setAsideKey(key));
        appendSetAside(store, key, {Json(*stored)});
        // The queue becomes an empty array, so the next read does not set the same text aside
        // again.
        writeObjects(store, key, {});
        return;
    }
    if (!decoded.is_array())
        return;
    QList<Json> kept;
    QList<Json> spoilt;
    int position = 0;
    for (const Json &element : decoded) {
        // Counted before the object check, so the logged number is the one-based place in the
        // stored array: in [7, {bad}] the bad entry is 2.
        ++position;
        if (!element.is_object())
            continue;
        try {
            decode(element);
            // Reached only when decode returned, so an entry lands in exactly one of the two
            // lists.
            kept.append(element);
        } catch (const std::exception &) {
            qCWarning(lcRecordOutbox).noquote()
                << QStringLiteral("Queue %1 entry %2 cannot be read (%3); set aside under %4")
                       .arg(key, QString::number(position),
                            platform::logSummaryOf(std::current_exception()), setAsideKey(key));
            spoilt.append(element);
        }
    }
    if (spoilt.isEmpty())
        return;
    // Set aside before the queue is rewritten, so a failed write loses nothing.
    appendSetAside(store, key, spoilt);
    writeObjects(store, key, kept);
}

QList<Json> readObjects(const platform::PreferencesStore &store, const QString &key)
{
    const std::optional<QString> stored = store.getString(key);
    if (!stored || stored->isEmpty())
        return {};
    // Not caught, unlike in readDecodable: the store is const here, so nothing could be set aside,
    // and the caller gets the failure.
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
    // Replaces the whole value. An empty list is stored as an empty array rather than removing the
    // key; readers treat both as an empty queue.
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

// Missing and null both mean none, but a value of another kind, such as 5, throws and so spoils
// the entry being decoded.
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
    // A missing or non-text field fails here with TypeError; only text that does not parse reaches
    // the FormatError below.
    const QString text = requiredText(object, key);
    const std::optional<platform::DateTime> parsed = platform::DateTime::parseIso8601(text);
    if (!parsed)
        throw platform::FormatError(QStringLiteral("Queued record field \"%1\" is not a date: %2")
                                        .arg(QLatin1String(key), text));
    return *parsed;
}

// Never throws over a wrong kind: 5 gives none here where optionalText would throw, so an odd
// enumeration value does not set the record aside.
std::optional<QString> enumText(const Json &object, const char *key)
{
    const Json *value = fieldOf(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    return value->get<QString>();
}

} // namespace OutboxJson
