/*
 * Keeps unfinished driver work as JSON text, and confirmed operation ids as a string list, in the
 * platform preferences. Saves go through saveStamped and loads through loadObject, so a draft and
 * a defect report share one format and one way of failing. The coroutines await nothing, so their
 * work is one straight run of preference calls.
 */
#include "checks/pending_operations_store.h"

#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/time/clock.h"

namespace {

// Coroutines here must not hold the registry's shared pointer as a temporary: g++ 12 destroys
// such temporaries twice.
platform::PreferencesStore &pendingOperationsPreferences()
{
    return *platform::PlatformServices::preferences();
}

// Takes the value by copy or move and overwrites any "status" or "updatedAt" the caller had set,
// so the stored marks come from here alone.
void saveStamped(const QString &key, Json value, const char *status)
{
    value["status"] = status;
    value["updatedAt"] = platform::Clock::nowUtc().toUtcIsoString();
    pendingOperationsPreferences().setString(key, platform::json::dumpString(value));
}

// A stored value that cannot be read is left as it is; the next save replaces it.
std::optional<Json> loadObject(const QString &key)
{
    const std::optional<QString> text = pendingOperationsPreferences().getString(key);
    if (!text || text->isEmpty())
        return std::nullopt;
    try {
        Json value = platform::json::parse(*text);
        // Valid JSON of another shape, such as an array, gives nullopt just as broken text does,
        // so callers can index the result by key.
        if (value.is_object())
            return value;
    } catch (const platform::FormatError &) { }
    return std::nullopt;
}

} // namespace

QCoro::Task<> PendingOperationsStore::saveWalkaroundDraft(Json draft)
{
    saveStamped(walkaroundDraftKey, std::move(draft), "draft");
    co_return;
}

QCoro::Task<std::optional<Json>> PendingOperationsStore::loadWalkaroundDraft()
{
    co_return loadObject(walkaroundDraftKey);
}

QCoro::Task<> PendingOperationsStore::clearWalkaroundDraft()
{
    pendingOperationsPreferences().remove(walkaroundDraftKey);
    co_return;
}

QCoro::Task<> PendingOperationsStore::savePendingDefect(Json report)
{
    saveStamped(pendingDefectKey, std::move(report), "pendingSync");
    co_return;
}

QCoro::Task<std::optional<Json>> PendingOperationsStore::loadPendingDefect()
{
    co_return loadObject(pendingDefectKey);
}

QCoro::Task<> PendingOperationsStore::markPendingDefectFailed(QString reason)
{
    // The report stays under the same key with its other fields, so loadPendingDefect still
    // returns it after a failure, now with the reason.
    std::optional<Json> report = loadObject(pendingDefectKey);
    if (!report)
        co_return;
    (*report)["status"] = "failed";
    (*report)["failureReason"] = reason;
    pendingOperationsPreferences().setString(pendingDefectKey, platform::json::dumpString(*report));
}

QCoro::Task<> PendingOperationsStore::clearPendingDefect()
{
    pendingOperationsPreferences().remove(pendingDefectKey);
    co_return;
}

QCoro::Task<> PendingOperationsStore::recordClientOperation(QString clientOperationId)
{
    QStringList ids
        = pendingOperationsPreferences().getStringList(clientOperationsKey).value_or(QStringList());
    if (ids.contains(clientOperationId))
        co_return;
    ids.append(clientOperationId);
    // With 200 ids held, a new one makes 201 and the oldest goes; the loop also shortens a longer
    // stored list.
    while (ids.size() > maxClientOperations)
        ids.removeFirst();
    pendingOperationsPreferences().setStringList(clientOperationsKey, ids);
}

QCoro::Task<bool> PendingOperationsStore::hasClientOperation(QString clientOperationId)
{
    co_return pendingOperationsPreferences()
        .getStringList(clientOperationsKey)
        .value_or(QStringList())
        .contains(clientOperationId);
}
