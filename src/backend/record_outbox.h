#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>
#include <utility>

#include "platform/json/json_fwd.h"
#include "platform/storage/preferences_store.h"
#include "platform/time/date_time.h"

// What the offline queues share: a queue is one preferences value, the JSON text of an array of
// objects, one per pending record in the order queued.
namespace OutboxJson {

// The stored array's objects. Nothing stored, or a value that is not an array, is an empty
// queue; elements that are not objects are skipped. Text that is not JSON throws FormatError.
QList<Json> readObjects(const platform::PreferencesStore &store, const QString &key);

// Where a queue keeps what it could not read: a JSON array, oldest first, of each spoilt
// entry as it was stored (the whole stored text, as a string, when that was not JSON).
QString setAsideKey(const QString &key);
// Hands each stored object to decode, in order. An entry that cannot be read (decode throws,
// or the stored text is not JSON) is moved under setAsideKey, logged by its position and the
// kind of failure only, and the rest of the queue goes on.
void readDecodable(platform::PreferencesStore &store, const QString &key,
                   const std::function<void(const Json &)> &decode);
void writeObjects(platform::PreferencesStore &store, const QString &key,
                  const QList<Json> &objects);

// Record fields. Required ones throw TypeError when missing or of another kind.
QString requiredText(const Json &object, const char *key);
std::optional<QString> optionalText(const Json &object, const char *key);
Json requiredObject(const Json &object, const char *key);
// ISO-8601 text; anything else throws FormatError.
platform::DateTime requiredInstant(const Json &object, const char *key);
// The field's text when it is text, else none; a record reads an enumeration by matching it
// against the enumeration's wire table, with the first value as the fallback.
std::optional<QString> enumText(const Json &object, const char *key);

} // namespace OutboxJson

// A queue of Record over one preferences key. Record provides toJson(), a static
// fromJson(const Json &) and outboxKey(), the key under which an entry is replaced and removed.
//
// Each operation reads, changes and writes the whole list with no suspension in between, so two
// operations on one queue never interleave on the UI thread and no change is lost.
template <typename Record> class RecordOutbox
{
public:
    using Key = std::remove_cvref_t<decltype(std::declval<const Record &>().outboxKey())>;

    RecordOutbox(QString preferenceKey, std::shared_ptr<platform::PreferencesStore> store)
        : m_key(std::move(preferenceKey))
        , m_store(std::move(store))
    { }

    const QString &preferenceKey() const { return m_key; }

    // A spoilt entry is set aside under OutboxJson::setAsideKey rather than failing the queue:
    // one bad entry must not hold back every other record, nor lose itself.
    QCoro::Task<QList<Record>> pending() const { co_return read(); }

    // Replaces any entry of the same key; the new entry goes to the end.
    QCoro::Task<> enqueue(Record record)
    {
        QList<Record> records = withoutKey(read(), record.outboxKey());
        records.append(std::move(record));
        write(records);
        co_return;
    }

    // Rewrites the list even when nothing matched.
    QCoro::Task<> remove(Key key)
    {
        write(withoutKey(read(), key));
        co_return;
    }

private:
    QList<Record> read() const
    {
        QList<Record> records;
        OutboxJson::readDecodable(*m_store, m_key, [&records](const Json &object) {
            records.append(Record::fromJson(object));
        });
        return records;
    }

    void write(const QList<Record> &records)
    {
        QList<Json> objects;
        objects.reserve(records.size());
        for (const Record &record : records)
            objects.append(record.toJson());
        OutboxJson::writeObjects(*m_store, m_key, objects);
    }

    static QList<Record> withoutKey(const QList<Record> &records, const Key &key)
    {
        QList<Record> kept;
        for (const Record &record : records) {
            if (!(record.outboxKey() == key))
                kept.append(record);
        }
        return kept;
    }

    QString m_key;
    std::shared_ptr<platform::PreferencesStore> m_store;
};
