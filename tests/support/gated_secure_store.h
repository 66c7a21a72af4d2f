#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/storage/secure_store.h"

namespace testsupport {

// A secure store that behaves like a desktop keychain: its calls can finish late, in any order
// the test chooses, or fail. While held, every call waits until the test releases it; a call
// applies its change only when released, as a keychain job does when it finishes.
class GatedSecureStore final : public QObject, public platform::SecureStore
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GatedSecureStore)

public:
    enum class Operation { Read, Write, Remove };

    GatedSecureStore() = default;
    ~GatedSecureStore() override;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // From now on calls wait for a release.
    void hold() { m_held = true; }
    // Lets every waiting call finish, oldest first, and stops holding.
    void releaseAll();
    // Lets the waiting call at that position (0 is the oldest) finish.
    void release(int index);
    // The calls waiting, oldest first.
    QList<Operation> waiting() const;
    // Every call of that kind fails, as the keychain store does (SecureStoreError) until switched
    // back.
    void setFailing(Operation operation, bool failing);

    std::optional<QString> peek(const QString &key) const;
    void put(const QString &key, const QString &value) { m_values.insert(key, value); }

Q_SIGNALS:
    void released(quint64 call);

private:
    struct Waiting
    {
        quint64 id;
        Operation operation;
    };
    // Waits while held; throws when that kind of call is set to fail.
    QCoro::Task<> pass(Operation operation);

    QHash<QString, QString> m_values;
    QList<Waiting> m_waiting;
    QList<Operation> m_failing;
    quint64 m_nextId = 0;
    bool m_held = false;
};

} // namespace testsupport
