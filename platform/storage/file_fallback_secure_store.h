#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/storage/secure_store.h"

namespace platform {

// The keychain first and, only when the keychain cannot be used, a file that only the user may
// read (0600) in a folder only the user may enter (0700), rewritten whole and atomically. This
// keeps secrets in the clear on disk, so only the demo, whose secrets are its own sample
// accounts, puts one in front of the keychain; everything else uses the keychain store alone.
// What the file holds while the keychain is down is still found once the keychain works again,
// and moves to the keychain on its next write.
class FileFallbackSecureStore final : public SecureStore
{
public:
    static inline const QString fileName = QStringLiteral("secure-store.json");

    FileFallbackSecureStore(std::shared_ptr<SecureStore> keychain, QString folder);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

    QString filePath() const;

private:
    std::shared_ptr<SecureStore> m_keychain;
    QString m_folder;
};

} // namespace platform
