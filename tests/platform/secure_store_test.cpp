/*
 * Checks the in-memory secure store through its awaited read, write and remove calls and its
 * direct peek and size. The steps share one store, so what a later check expects depends on the
 * writes and removals before it.
 */
#include "platform/storage/secure_store.h"

#include <gtest/gtest.h>

#include "support/await_task.h"

using testsupport::awaitTask;

TEST(InMemorySecureStore, WritesReadsOverwritesAndRemoves)
{
    platform::InMemorySecureStore store;
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("pw"))), std::nullopt);

    awaitTask(store.write(QStringLiteral("pw"), QStringLiteral("s3cret")));
    awaitTask(store.write(QStringLiteral("empty"), QString()));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("pw"))), QStringLiteral("s3cret"));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("empty"))), QString(""));
    EXPECT_EQ(store.size(), 2);

    awaitTask(store.write(QStringLiteral("pw"), QStringLiteral("changed")));
    EXPECT_EQ(store.peek(QStringLiteral("pw")), QStringLiteral("changed"));

    awaitTask(store.remove(QStringLiteral("pw")));
    // Removing a key that was never written changes nothing: the size falls from 2 to 1 for pw
    // alone.
    awaitTask(store.remove(QStringLiteral("never written")));
    EXPECT_EQ(awaitTask(store.read(QStringLiteral("pw"))), std::nullopt);
    EXPECT_EQ(store.peek(QStringLiteral("pw")), std::nullopt);
    EXPECT_EQ(store.size(), 1);
}
