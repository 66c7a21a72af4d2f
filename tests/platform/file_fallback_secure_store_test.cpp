/*
 * Exercises a secret store that puts values in a keychain and falls back to a file when the
 * keychain fails. The fixture pairs a controllable keychain with a temporary folder; restarted()
 * opens a further store over both, so a value it finds while the keychain refuses has to come from
 * the file. The tests go from a working keychain to a failing one, then to overlapping writes, a
 * keychain that recovers, and finally a damaged file and a folder that cannot be made.
 */
#include "platform/storage/file_fallback_secure_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/gated_secure_store.h"

namespace {

using Operation = testsupport::GatedSecureStore::Operation;
using testsupport::awaitTask;

// The permission bits as the system keeps them: Qt's view adds the current user's own.
unsigned fallbackStoreModeOf(const QString &path)
{
    struct stat info
    { };
    // A path that cannot be examined yields 0, which equals neither mode the tests expect, so a
    // missing file fails the comparison.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    // Drops the file type bits and keeps the permission bits with setuid, setgid and sticky: a
    // regular file's 0100600 becomes 0600.
    return info.st_mode & 07777;
}

// A write left running on its own, as the session and the saved login each start theirs.
QCoro::Task<> fallbackStoreWriteInFlight(platform::SecureStore *store, QString key, QString value,
                                         std::shared_ptr<bool> done)
{
    // Key, value and flag are taken by value and so live in the coroutine's frame; references to
    // the caller's temporaries would dangle once this suspends. The store is a bare pointer and
    // must outlive the task.
    co_await store->write(key, value);
    *done = true;
}

class FileFallbackSecureStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_home.isValid()); }

    // A keychain that refuses every call, as one without a running secret service does.
    void failKeychain(bool failing = true)
    {
        for (Operation operation : {Operation::Read, Operation::Write, Operation::Remove})
            keychain->setFailing(operation, failing);
    }

    // A new store over the same folder: the program started again.
    std::unique_ptr<platform::FileFallbackSecureStore> restarted() const
    {
        return std::make_unique<platform::FileFallbackSecureStore>(keychain, folder());
    }

    QString folder() const { return m_home.filePath(QStringLiteral("demo/secure-store")); }
    QString file() const { return store->filePath(); }

    QTemporaryDir m_home;
    std::shared_ptr<testsupport::GatedSecureStore> keychain
        = std::make_shared<testsupport::GatedSecureStore>();
    // Has to be declared after m_home and keychain: members are initialised in order of
    // declaration, and restarted() uses both.
    std::unique_ptr<platform::FileFallbackSecureStore> store = restarted();
};

TEST_F(FileFallbackSecureStoreTest, AWorkingKeychainHoldsEverythingAndNoFileIsMade)
{
    awaitTask(store->write(QStringLiteral("session"), QStringLiteral("token-1")));
    EXPECT_EQ(keychain->peek(QStringLiteral("session")), QStringLiteral("token-1"));
    EXPECT_EQ(awaitTask(store->read(QStringLiteral("session"))), QStringLiteral("token-1"));
    awaitTask(store->remove(QStringLiteral("session")));
    EXPECT_EQ(keychain->peek(QStringLiteral("session")), std::nullopt);
    EXPECT_FALSE(QFile::exists(file()));
    // Not even the folder may appear, so a store whose keychain works leaves no trace on disk.
    EXPECT_FALSE(QFile::exists(folder()));
}

TEST_F(FileFallbackSecureStoreTest, AFailingKeychainKeepsSecretsInAUserOnlyFileARestartReads)
{
    failKeychain();
    awaitTask(store->write(QStringLiteral("session"), QStringLiteral("token-1")));
    awaitTask(store->write(QStringLiteral("office pw"), QStringLiteral("s3cret")));
    awaitTask(store->write(QStringLiteral("session"), QStringLiteral("token-2")));

    // 0600 lets the owner read and write and gives nobody else access. The folder also needs the
    // execute bit to be entered, hence 0700.
    EXPECT_EQ(fallbackStoreModeOf(file()), 0600u);
    EXPECT_EQ(fallbackStoreModeOf(folder()), 0700u);
    // No temporary file of the atomic write is left beside it.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{platform::FileFallbackSecureStore::fileName});

    const auto again = restarted();
    EXPECT_EQ(awaitTask(again->read(QStringLiteral("session"))), QStringLiteral("token-2"));
    EXPECT_EQ(awaitTask(again->read(QStringLiteral("office pw"))), QStringLiteral("s3cret"));
    EXPECT_EQ(awaitTask(again->read(QStringLiteral("never written"))), std::nullopt);

    awaitTask(again->remove(QStringLiteral("session")));
    EXPECT_EQ(awaitTask(restarted()->read(QStringLiteral("session"))), std::nullopt);
    EXPECT_EQ(awaitTask(restarted()->read(QStringLiteral("office pw"))), QStringLiteral("s3cret"));
}

TEST_F(FileFallbackSecureStoreTest, WritesOverlappingOnASlowFailingKeychainAllReachTheFile)
{
    failKeychain();
    // Calls now wait in the keychain until released, so both writes are under way before either
    // has been refused. A store that read the file's old contents too early could then overwrite
    // one key with the other.
    keychain->hold();
    const auto first = std::make_shared<bool>(false);
    const auto second = std::make_shared<bool>(false);
    platform::runDetached(
        fallbackStoreWriteInFlight(store.get(), QStringLiteral("a"), QStringLiteral("1"), first));
    platform::runDetached(
        fallbackStoreWriteInFlight(store.get(), QStringLiteral("b"), QStringLiteral("2"), second));
    ASSERT_EQ(keychain->waiting().size(), 2);
    // Newest first, as a keychain may finish them.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        // Counted afresh on each pass, since releasing one call may lead the store to make
        // another. With two waiting, index 1 goes first, so the write of "b" moves ahead of "a".
        const qsizetype waiting = keychain->waiting().size();
        if (waiting > 0)
            keychain->release(static_cast<int>(waiting - 1));
        return *first && *second;
    }));
    // The restarted stores below share this keychain, so no call may stay held when they read.
    keychain->releaseAll();

    EXPECT_EQ(awaitTask(restarted()->read(QStringLiteral("a"))), QStringLiteral("1"));
    EXPECT_EQ(awaitTask(restarted()->read(QStringLiteral("b"))), QStringLiteral("2"));
}

TEST_F(FileFallbackSecureStoreTest, WhenTheKeychainWorksAgainTheFileCopyMovesIntoIt)
{
    failKeychain();
    awaitTask(store->write(QStringLiteral("session"), QStringLiteral("token-1")));
    failKeychain(false);

    // Found while the keychain has nothing under the key.
    EXPECT_EQ(awaitTask(store->read(QStringLiteral("session"))), QStringLiteral("token-1"));
    awaitTask(store->write(QStringLiteral("session"), QStringLiteral("token-2")));
    EXPECT_EQ(keychain->peek(QStringLiteral("session")), QStringLiteral("token-2"));
    // Looks at the raw bytes of the file, which still exists. Once the keychain has token-2, an
    // old token-1 left here could come back at the next keychain failure.
    QFile written(file());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_FALSE(written.readAll().contains("token"));
}

TEST_F(FileFallbackSecureStoreTest, AnUnreadableFileReadsAsEmptyAndAnUnwritableOneFails)
{
    failKeychain();
    ASSERT_TRUE(QDir().mkpath(folder()));
    {
        QFile broken(file());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        // Text that does not parse must read as no value instead of throwing, and the next write
        // must replace it with a file a restarted store can read.
        broken.write("{not json");
    }
    EXPECT_EQ(awaitTask(store->read(QStringLiteral("session"))), std::nullopt);
    awaitTask(store->write(QStringLiteral("session"), QStringLiteral("token-1")));
    EXPECT_EQ(awaitTask(restarted()->read(QStringLiteral("session"))), QStringLiteral("token-1"));

    // A folder where a file stands cannot hold the store: the keychain's failure stands.
    QFile blocker(m_home.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The keychain is still refusing, so neither place can take the value, and the write has to
    // throw and not lose the secret silently.
    platform::FileFallbackSecureStore blocked(keychain, blocker.fileName());
    EXPECT_THROW(awaitTask(blocked.write(QStringLiteral("session"), QStringLiteral("token-1"))),
                 platform::SecureStoreError);
}

} // namespace
