#include "platform/storage/preferences_store.h"

#include <QSettings>

namespace platform {

namespace {
// QSettings loses a value's kind in INI files (a list of one reads back as a string), so every
// value is written with a kind tag.
const QString kString = QStringLiteral("s:");
const QString kBool = QStringLiteral("b:");
const QString kList = QStringLiteral("l:");

// A slash or backslash in a key would make QSettings file the value in a group, and removing
// key "a" would then remove "a/b" with it; escaping them keeps every key a plain entry.
QString entry(const QString &kind, const QString &key)
{
    QString escaped = key;
    escaped.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('/'), QLatin1String("%2F"))
        .replace(QLatin1Char('\\'), QLatin1String("%5C"));
    return kind + escaped;
}

QString unescaped(QString escaped)
{
    escaped.replace(QLatin1String("%2F"), QLatin1String("/"))
        .replace(QLatin1String("%5C"), QLatin1String("\\"))
        .replace(QLatin1String("%25"), QLatin1String("%"));
    return escaped;
}

// A key holds one value of one kind: writing it drops whatever it held before.
void removeEntries(QSettings &settings, const QString &key)
{
    settings.remove(entry(kString, key));
    settings.remove(entry(kBool, key));
    settings.remove(entry(kList, key));
}

template <typename T> std::optional<T> typed(const QVariant &v)
{
    if (!v.isValid() || v.metaType() != QMetaType::fromType<T>())
        return std::nullopt;
    return v.value<T>();
}
} // namespace

std::optional<QString> InMemoryPreferencesStore::getString(const QString &key) const
{
    return typed<QString>(m_values.value(key));
}

std::optional<QStringList> InMemoryPreferencesStore::getStringList(const QString &key) const
{
    return typed<QStringList>(m_values.value(key));
}

std::optional<bool> InMemoryPreferencesStore::getBool(const QString &key) const
{
    return typed<bool>(m_values.value(key));
}

void InMemoryPreferencesStore::setString(const QString &key, const QString &value)
{
    m_values.insert(key, value);
}

void InMemoryPreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    m_values.insert(key, value);
}

void InMemoryPreferencesStore::setBool(const QString &key, bool value)
{
    m_values.insert(key, value);
}

void InMemoryPreferencesStore::remove(const QString &key)
{
    m_values.remove(key);
}

bool InMemoryPreferencesStore::contains(const QString &key) const
{
    return m_values.contains(key);
}

SettingsPreferencesStore::SettingsPreferencesStore()
    : m_settings(std::make_unique<QSettings>())
{ }

SettingsPreferencesStore::SettingsPreferencesStore(const QString &iniFilePath)
    : m_settings(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{ }

SettingsPreferencesStore::~SettingsPreferencesStore() = default;

std::optional<QString> SettingsPreferencesStore::getString(const QString &key) const
{
    const QVariant v = m_settings->value(entry(kString, key));
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

std::optional<QStringList> SettingsPreferencesStore::getStringList(const QString &key) const
{
    if (!m_settings->contains(entry(kList, key)))
        return std::nullopt;
    // Stored as a count and indexed entries: QSettings' own list form cannot tell an empty list
    // from a list holding one empty text.
    m_settings->beginGroup(entry(kList, key));
    const int count = m_settings->value(QStringLiteral("count")).toInt();
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << m_settings->value(QString::number(i)).toString();
    m_settings->endGroup();
    return out;
}

std::optional<bool> SettingsPreferencesStore::getBool(const QString &key) const
{
    const QVariant v = m_settings->value(entry(kBool, key));
    return v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt;
}

void SettingsPreferencesStore::setString(const QString &key, const QString &value)
{
    removeEntries(*m_settings, key);
    m_settings->setValue(entry(kString, key), value);
}

void SettingsPreferencesStore::setStringList(const QString &key, const QStringList &value)
{
    removeEntries(*m_settings, key);
    m_settings->setValue(entry(kList, key), true);
    m_settings->beginGroup(entry(kList, key));
    m_settings->setValue(QStringLiteral("count"), value.size());
    for (int i = 0; i < value.size(); ++i)
        m_settings->setValue(QString::number(i), value.at(i));
    m_settings->endGroup();
}

void SettingsPreferencesStore::setBool(const QString &key, bool value)
{
    removeEntries(*m_settings, key);
    m_settings->setValue(entry(kBool, key), value);
}

void SettingsPreferencesStore::remove(const QString &key)
{
    removeEntries(*m_settings, key);
}

QStringList SettingsPreferencesStore::keys() const
{
    // A list's items sit in a group under its entry, so the top level names each key once.
    QStringList out;
    for (const QString &stored : m_settings->childKeys()) {
        if (stored.startsWith(kString) || stored.startsWith(kBool) || stored.startsWith(kList))
            out.append(unescaped(stored.mid(kString.size())));
    }
    return out;
}

void SettingsPreferencesStore::flush()
{
    m_settings->sync();
}

bool SettingsPreferencesStore::contains(const QString &key) const
{
    return m_settings->contains(entry(kString, key)) || m_settings->contains(entry(kBool, key))
        || m_settings->contains(entry(kList, key));
}

} // namespace platform
