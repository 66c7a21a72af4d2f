#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

// Secrets (passwords, the persisted auth session) go here and only here. The keychain store has
// deliberately no plaintext fallback: when the system keychain is unavailable the calls fail
// with platform::SecureStoreError. Only the demo puts a file behind it (FileFallbackSecureStore).
class SecureStore
{
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    virtual QCoro::Task<> remove(QString key) = 0;
};

class InMemorySecureStore final : public SecureStore
{
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    // For tests: what is held, without awaiting.
    std::optional<QString> peek(const QString &key) const;
    int size() const { return static_cast<int>(m_values.size()); }

private:
    QHash<QString, QString> m_values;
};

// The system keychain through QtKeychain, under one service name.
class KeychainSecureStore final : public SecureStore
{
public:
    explicit KeychainSecureStore(QString serviceName = QStringLiteral("PlimSorra"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

} // namespace platform
