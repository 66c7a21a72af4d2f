#include "platform/storage/file_fallback_secure_store.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace {

Q_LOGGING_CATEGORY(lcFallbackSecureStore, "plimsorra.securestore")

constexpr QFileDevice::Permissions fallbackFilePermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions fallbackFolderPermissions
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The entries of the file: none when there is no file; a file that does not parse as an
// object of texts holds none either, and the next write replaces it.
Json fallbackFileEntries(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return Json::object();
    if (!file.open(QIODevice::ReadOnly))
        throw platform::SecureStoreError(file.errorString());
    Json entries = platform::json::parseOrDiscarded(file.readAll());
    if (entries.is_discarded() || !entries.is_object())
        return Json::object();
    return entries;
}

void writeFallbackFile(const QString &folder, const QString &path, const Json &entries)
{
    // The folder is narrowed even when it existed: the file's own mode is not enough while
    // the folder lets others list and replace what is in it.
    if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, fallbackFolderPermissions))
        throw platform::SecureStoreError(
            QStringLiteral("the fallback folder cannot be made private"));
    QSaveFile file(path);
    const QByteArray bytes = platform::json::dump(entries);
    // Narrowed before the first byte: the temporary file is made with the usual mode.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(fallbackFilePermissions)
        || file.write(bytes) != bytes.size() || !file.commit())
        throw platform::SecureStoreError(file.errorString());
}

} // namespace

namespace platform {

FileFallbackSecureStore::FileFallbackSecureStore(std::shared_ptr<SecureStore> keychain,
                                                 QString folder)
    : m_keychain(std::move(keychain))
    , m_folder(std::move(folder))
{ }

QString FileFallbackSecureStore::filePath() const
{
    return QDir(m_folder).filePath(fileName);
}

QCoro::Task<std::optional<QString>> FileFallbackSecureStore::read(QString key)
{
    const std::shared_ptr<SecureStore> keychain = m_keychain;
    std::optional<QString> value;
    try {
        value = co_await keychain->read(key);
    } catch (const std::exception &error) {
        qCDebug(lcFallbackSecureStore)
            << "Keychain read failed; reading the file:" << logSummaryOf(error);
    }
    if (value)
        co_return value;
    const Json entries = fallbackFileEntries(filePath());
    const std::string name = key.toStdString();
    if (!entries.contains(name) || !entries[name].is_string())
        co_return std::nullopt;
    co_return QString::fromStdString(entries[name].get<std::string>());
}

QCoro::Task<> FileFallbackSecureStore::write(QString key, QString value)
{
    const std::shared_ptr<SecureStore> keychain = m_keychain;
    bool kept = false;
    try {
        co_await keychain->write(key, value);
        kept = true;
    } catch (const std::exception &error) {
        qCDebug(lcFallbackSecureStore)
            << "Keychain write failed; writing the file:" << logSummaryOf(error);
    }
    // Nothing awaits between reading the file and replacing it, so calls that overlap while
    // the keychain is slow each see the others' entries.
    Json entries = fallbackFileEntries(filePath());
    const std::string name = key.toStdString();
    if (kept) {
        // The keychain holds it now; no copy stays in the clear.
        if (entries.erase(name) > 0)
            writeFallbackFile(m_folder, filePath(), entries);
        co_return;
    }
    entries[name] = value.toStdString();
    writeFallbackFile(m_folder, filePath(), entries);
}

QCoro::Task<> FileFallbackSecureStore::remove(QString key)
{
    const std::shared_ptr<SecureStore> keychain = m_keychain;
    try {
        co_await keychain->remove(key);
    } catch (const std::exception &error) {
        // The file is where the entry went while the keychain fails; it is removed there.
        qCDebug(lcFallbackSecureStore) << "Keychain remove failed:" << logSummaryOf(error);
    }
    Json entries = fallbackFileEntries(filePath());
    if (entries.erase(key.toStdString()) > 0)
        writeFallbackFile(m_folder, filePath(), entries);
}

} // namespace platform
