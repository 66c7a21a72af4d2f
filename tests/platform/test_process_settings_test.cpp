#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

constexpr const char *kTestProcessSettingsLeftBehindKey = "testProcessSettings/leftBehind";

bool testProcessSettingsUnderHome(const QString &path)
{
    const QString home = QDir::cleanPath(QDir::homePath()) + u'/';
    return QDir::cleanPath(path).startsWith(home);
}

} // namespace

// Test processes of every build folder on the machine run side by side: none may keep its
// settings, data or caches where another one reads them.
TEST(TestProcessSettings, SettingsDataAndCachesAreKeptOutsideTheSharedHome)
{
    EXPECT_FALSE(testProcessSettingsUnderHome(QSettings().fileName()))
        << QSettings().fileName().toStdString();
    for (const QStandardPaths::StandardLocation location :
         {QStandardPaths::AppConfigLocation, QStandardPaths::AppDataLocation,
          QStandardPaths::CacheLocation, QStandardPaths::GenericConfigLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        EXPECT_FALSE(testProcessSettingsUnderHome(path)) << path.toStdString();
    }
}

// The two cases below run in this order in one process: what the first leaves in the settings
// is not there for the second.
TEST(TestProcessSettings, ACaseLeavesASettingBehind)
{
    QSettings().setValue(QLatin1String(kTestProcessSettingsLeftBehindKey), true);
    EXPECT_TRUE(QSettings().contains(QLatin1String(kTestProcessSettingsLeftBehindKey)));
}

TEST(TestProcessSettings, TheNextCaseStartsWithoutTheSettingsAnEarlierOneWrote)
{
    EXPECT_FALSE(QSettings().contains(QLatin1String(kTestProcessSettingsLeftBehindKey)));
    // A case that points the settings at a folder of its own is followed by one that has the
    // process's again.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QDir::tempPath() + QStringLiteral("/gone"));
}

TEST(TestProcessSettings, ACaseAfterOneThatMovedTheSettingsHasItsOwnFolderAgain)
{
    EXPECT_FALSE(QSettings().fileName().startsWith(QDir::tempPath() + QStringLiteral("/gone/")))
        << QSettings().fileName().toStdString();
}
