#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>

class QSettings;

namespace platform {

// The device's key-value preferences: strings, string lists and booleans, each key read and
// written as a whole value. Never holds secrets (see SecureStore).
//
// A write is seen by every later read at once but reaches the disk later (when the event loop
// next runs, or when the store goes): writing the file on every change would rewrite and fsync
// it on the GUI thread. A write that must survive a crash right after it is followed by flush().
// The callers that do: DeviceIdentityStore (a device identifier once handed out must stay the
// same) and DeviceModeStore::saveRegistration (the backend already holds the registration).
class PreferencesStore
{
public:
    virtual ~PreferencesStore() = default;

    virtual std::optional<QString> getString(const QString &key) const = 0;
    virtual std::optional<QStringList> getStringList(const QString &key) const = 0;
    virtual std::optional<bool> getBool(const QString &key) const = 0;
    virtual void setString(const QString &key, const QString &value) = 0;
    virtual void setStringList(const QString &key, const QStringList &value) = 0;
    virtual void setBool(const QString &key, bool value) = 0;
    virtual void remove(const QString &key) = 0;
    virtual bool contains(const QString &key) const = 0;
    // Puts every write made so far on the disk before it returns; nothing to do for a store that
    // keeps no file.
    virtual void flush() { }
    // Every key that holds a value, in no particular order.
    virtual QStringList keys() const = 0;
};

// Tests and the background context of a test use this one.
class InMemoryPreferencesStore final : public PreferencesStore
{
public:
    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void setBool(const QString &key, bool value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;

    QStringList keys() const override { return m_values.keys(); }

private:
    QHash<QString, QVariant> m_values;
};

// The desktop store over QSettings. Values keep their kind: a key written as a string does not
// read back as a list or a boolean.
class SettingsPreferencesStore final : public PreferencesStore
{
public:
    // Uses the application's organisation and name; a file path gives a store of its own.
    SettingsPreferencesStore();
    explicit SettingsPreferencesStore(const QString &iniFilePath);
    ~SettingsPreferencesStore() override;

    std::optional<QString> getString(const QString &key) const override;
    std::optional<QStringList> getStringList(const QString &key) const override;
    std::optional<bool> getBool(const QString &key) const override;
    void setString(const QString &key, const QString &value) override;
    void setStringList(const QString &key, const QStringList &value) override;
    void setBool(const QString &key, bool value) override;
    void remove(const QString &key) override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;
    void flush() override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace platform
