#include "devices/device_identity_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "devices/device_mode_store.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "support/await_task.h"

using testsupport::awaitTask;

// The preferences file reaches the disk only on a flush (or later, from the event loop, which
// does not run here): what is in the file now would survive a crash now.
TEST(DeviceStores, TheIdentifierAndTheRegistrationAreOnDiskAsSoonAsTheyAreWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("prefs.ini"));
    platform::PlatformServices::setPreferences(
        std::make_shared<platform::SettingsPreferencesStore>(path));
    const auto onDisk = [&path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    const QString identifier = awaitTask(DeviceIdentityStore().getOrCreateIdentifier());
    EXPECT_TRUE(onDisk().contains(identifier));

    awaitTask(DeviceModeStore().saveRegistration(QStringLiteral("company-7"),
                                                 QStringLiteral("device-row-9")));
    const QString written = onDisk();
    EXPECT_TRUE(written.contains(QStringLiteral("company-7")));
    EXPECT_TRUE(written.contains(QStringLiteral("device-row-9")));
    platform::PlatformServices::reset();
}
