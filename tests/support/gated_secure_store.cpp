/*
 * Keeps secrets in a hash in memory and lets a test decide when each call finishes and whether it
 * fails. Read, write and remove all await pass() before they touch the hash, so a held call sees
 * or changes the values as they are on its release.
 */
#include "support/gated_secure_store.h"

#include <qcoro/qcorosignal.h>

#include "platform/errors/errors.h"

namespace testsupport {

GatedSecureStore::~GatedSecureStore() = default;

QCoro::Task<> GatedSecureStore::pass(Operation operation)
{
    if (m_held) {
        const quint64 id = ++m_nextId;
        m_waiting.append({id, operation});
        // The signal reaches every waiting call, so each one goes back to waiting until its own id
        // comes.
        while (co_await qCoro(this, &GatedSecureStore::released) != id) { }
    }
    // Checked after the wait, so setFailing() also decides the outcome of calls already held.
    if (m_failing.contains(operation))
        throw platform::SecureStoreError(QStringLiteral("the keychain refused the call"));
}

QCoro::Task<std::optional<QString>> GatedSecureStore::read(QString key)
{
    co_await pass(Operation::Read);
    co_return peek(key);
}

QCoro::Task<> GatedSecureStore::write(QString key, QString value)
{
    co_await pass(Operation::Write);
    m_values.insert(key, value);
}

QCoro::Task<> GatedSecureStore::remove(QString key)
{
    co_await pass(Operation::Remove);
    m_values.remove(key);
}

void GatedSecureStore::releaseAll()
{
    // Cleared first, so that a call made by resumed work passes straight through instead of
    // joining the list being emptied.
    m_held = false;
    while (!m_waiting.isEmpty())
        release(0);
}

void GatedSecureStore::release(int index)
{
    if (index < 0 || index >= m_waiting.size())
        return;
    // Taken off the list before the signal, as resumed work may itself change the list.
    const quint64 id = m_waiting.takeAt(index).id;
    Q_EMIT released(id);
}

QList<GatedSecureStore::Operation> GatedSecureStore::waiting() const
{
    QList<Operation> operations;
    for (const Waiting &call : m_waiting)
        operations.append(call.operation);
    return operations;
}

void GatedSecureStore::setFailing(Operation operation, bool failing)
{
    m_failing.removeAll(operation);
    if (failing)
        m_failing.append(operation);
}

std::optional<QString> GatedSecureStore::peek(const QString &key) const
{
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace testsupport
