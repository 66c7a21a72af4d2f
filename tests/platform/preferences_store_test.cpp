/*
 * Runs one set of expectations against two preference stores, one in memory and one backed by an
 * INI file. Most tests write through the store, call reopened(), and read back, which for the file
 * kind means a round trip through the disk. A last test uses the file kind alone to pin down when
 * writes reach the disk. Reads give nullopt both for an absent key and for a value of another
 * kind.
 */
#include "platform/storage/preferences_store.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using platform::InMemoryPreferencesStore;
using platform::PreferencesStore;
using platform::SettingsPreferencesStore;

namespace {

class PreferencesStoreTest : public testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("prefs.ini"));
        m_store = open();
    }

    // Wrapped in a QByteArray to compare the characters; comparing the bare pointers would compare
    // addresses.
    bool persists() const { return QByteArray(GetParam()) == "Settings"; }

    // For the in-memory kind this gives a new, empty store, which is why reopened() does not call
    // it there.
    std::unique_ptr<PreferencesStore> open()
    {
        if (persists())
            return std::make_unique<SettingsPreferencesStore>(m_path);
        return std::make_unique<InMemoryPreferencesStore>();
    }

    // The store as the next start of the program sees it (the same one for the in-memory kind).
    PreferencesStore &reopened()
    {
        if (persists()) {
            m_store.reset(); // QSettings writes its file when it goes
            m_store = open();
        }
        return *m_store;
    }

    // Declared before the store, so it is destroyed after it and the directory still exists when
    // the store writes its file for the last time.
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<PreferencesStore> m_store;
};

} // namespace

// The values are ones that plain INI text blurs together: quotes and commas, an empty list against
// a list of one empty string, a one-item list against a string, and the text "true" against a
// boolean.
TEST_P(PreferencesStoreTest, KeepsEachValueWithItsKind)
{
    PreferencesStore &s = *m_store;
    s.setString(QStringLiteral("name"), QStringLiteral("Depot 4, bay \"2\" = yes"));
    s.setString(QStringLiteral("empty"), QString());
    s.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b,c")});
    s.setStringList(QStringLiteral("noList"), {});
    s.setStringList(QStringLiteral("oneEmpty"), {QString()});
    s.setStringList(QStringLiteral("oneText"), {QStringLiteral("true")});
    s.setBool(QStringLiteral("yes"), true);
    s.setBool(QStringLiteral("no"), false);
    s.setString(QStringLiteral("textTrue"), QStringLiteral("true"));

    PreferencesStore &r = reopened();
    EXPECT_EQ(r.getString(QStringLiteral("name")), QStringLiteral("Depot 4, bay \"2\" = yes"));
    EXPECT_EQ(r.getString(QStringLiteral("empty")), QString(""));
    EXPECT_EQ(r.getStringList(QStringLiteral("list")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b,c")}));
    EXPECT_EQ(r.getStringList(QStringLiteral("noList")), QStringList());
    EXPECT_EQ(r.getStringList(QStringLiteral("oneEmpty")), QStringList{QString()});
    EXPECT_EQ(r.getStringList(QStringLiteral("oneText")), QStringList{QStringLiteral("true")});
    EXPECT_EQ(r.getBool(QStringLiteral("yes")), true);
    EXPECT_EQ(r.getBool(QStringLiteral("no")), false);

    // A value does not read back as another kind.
    EXPECT_EQ(r.getStringList(QStringLiteral("name")), std::nullopt);
    EXPECT_EQ(r.getBool(QStringLiteral("textTrue")), std::nullopt);
    EXPECT_EQ(r.getString(QStringLiteral("oneText")), std::nullopt);
    EXPECT_EQ(r.getString(QStringLiteral("yes")), std::nullopt);
    EXPECT_EQ(r.getString(QStringLiteral("absent")), std::nullopt);
    // An empty list is still a stored value, distinct from an absent key.
    EXPECT_TRUE(r.contains(QStringLiteral("noList")));
    EXPECT_FALSE(r.contains(QStringLiteral("absent")));
}

TEST_P(PreferencesStoreTest, OverwritingChangesTheKindAndRemoveForgetsTheKey)
{
    PreferencesStore &s = *m_store;
    s.setStringList(QStringLiteral("k"), {QStringLiteral("a"), QStringLiteral("b")});
    s.setString(QStringLiteral("k"), QStringLiteral("now text"));
    s.setStringList(QStringLiteral("shorter"), {QStringLiteral("1"), QStringLiteral("2")});
    s.setStringList(QStringLiteral("shorter"), {QStringLiteral("3")});
    s.setBool(QStringLiteral("gone"), true);
    s.remove(QStringLiteral("gone"));
    // Removing a key that was never set must have no effect.
    s.remove(QStringLiteral("never set"));

    PreferencesStore &r = reopened();
    EXPECT_EQ(r.getString(QStringLiteral("k")), QStringLiteral("now text"));
    EXPECT_EQ(r.getStringList(QStringLiteral("k")), std::nullopt);
    // The shorter list replaces the longer one whole; no second item is left over from before.
    EXPECT_EQ(r.getStringList(QStringLiteral("shorter")), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(r.contains(QStringLiteral("gone")));
    EXPECT_EQ(r.getBool(QStringLiteral("gone")), std::nullopt);
}

// QSettings takes a slash as a group separator, and "[General]" is a section header in INI files,
// so such keys would collide or be lost if passed on as they are. "Case" and "case" must stay two
// keys as well.
TEST_P(PreferencesStoreTest, KeysThatLookLikePathsOrIniSyntaxStayApart)
{
    PreferencesStore &s = *m_store;
    s.setString(QStringLiteral("plimsorra_office_saved_login_emails"), QStringLiteral("x"));
    s.setString(QStringLiteral("a/b"), QStringLiteral("slash"));
    s.setString(QStringLiteral("a"), QStringLiteral("plain"));
    s.setString(QStringLiteral("[General]"), QStringLiteral("brackets"));
    s.setString(QStringLiteral("key with = and ;"), QStringLiteral("ini"));
    s.setString(QStringLiteral("Case"), QStringLiteral("upper"));
    s.setString(QStringLiteral("case"), QStringLiteral("lower"));

    PreferencesStore &r = reopened();
    EXPECT_EQ(r.getString(QStringLiteral("a/b")), QStringLiteral("slash"));
    EXPECT_EQ(r.getString(QStringLiteral("a")), QStringLiteral("plain"));
    EXPECT_EQ(r.getString(QStringLiteral("[General]")), QStringLiteral("brackets"));
    EXPECT_EQ(r.getString(QStringLiteral("key with = and ;")), QStringLiteral("ini"));
    EXPECT_EQ(r.getString(QStringLiteral("Case")), QStringLiteral("upper"));
    EXPECT_EQ(r.getString(QStringLiteral("case")), QStringLiteral("lower"));
    // Removing a key in QSettings also removes the group below it, so "a/b" would vanish along
    // with "a" if the slash were not kept from acting as a separator.
    r.remove(QStringLiteral("a"));
    EXPECT_EQ(r.getString(QStringLiteral("a/b")), QStringLiteral("slash"));
}

TEST_P(PreferencesStoreTest, KeysNameEveryStoredValueOnceWhateverItsKindOrSpelling)
{
    PreferencesStore &s = *m_store;
    s.setString(QStringLiteral("text"), QStringLiteral("x"));
    s.setStringList(QStringLiteral("list"), {QStringLiteral("a"), QStringLiteral("b")});
    s.setStringList(QStringLiteral("emptyList"), {});
    s.setBool(QStringLiteral("flag"), false);
    // In C++ source the double backslash is one character, so the key is a/b\c%2F. Its literal %2F
    // must come back as written and not as a slash.
    s.setString(QStringLiteral("a/b\\c%2F"), QStringLiteral("escaped"));
    s.setBool(QStringLiteral("gone"), true);
    s.remove(QStringLiteral("gone"));

    QStringList keys = reopened().keys();
    // Sorted because the test does not depend on the order in which keys are returned.
    keys.sort();
    EXPECT_EQ(
        keys,
        (QStringList{QStringLiteral("a/b\\c%2F"), QStringLiteral("emptyList"),
                     QStringLiteral("flag"), QStringLiteral("list"), QStringLiteral("text")}));
}

TEST(SettingsPreferencesStore, WritesReachTheFileOnFlushNotOnEveryWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    // A file that cannot be opened reads as empty text, so one that does not exist yet counts as
    // holding nothing.
    const auto fileText = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    SettingsPreferencesStore store(path);
    store.setString(QStringLiteral("deviceId"), QStringLiteral("first-id"));
    store.setBool(QStringLiteral("shared"), true);
    store.setStringList(QStringLiteral("emails"), {QStringLiteral("a@example.com")});
    store.remove(QStringLiteral("never set"));
    // Read back at once, yet nothing is written to disk per call.
    EXPECT_EQ(store.getString(QStringLiteral("deviceId")), QStringLiteral("first-id"));
    EXPECT_FALSE(fileText().contains(QStringLiteral("first-id")));

    // After this the text must be in the file while the first store is still open, and a second
    // store on the same path must read it.
    store.flush();
    const QString written = fileText();
    EXPECT_TRUE(written.contains(QStringLiteral("first-id")));
    EXPECT_TRUE(written.contains(QStringLiteral("a@example.com")));
    EXPECT_EQ(SettingsPreferencesStore(path).getBool(QStringLiteral("shared")), true);
}

// The parameter does two jobs: it names the test variant, so it must be made of letters, digits or
// underscores, and persists() compares it with "Settings" to pick the store.
INSTANTIATE_TEST_SUITE_P(Kinds, PreferencesStoreTest, testing::Values("InMemory", "Settings"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param);
                         });
