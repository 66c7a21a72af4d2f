/*
 * Drives the update service against an HTTP server on the same machine: a manifest is fetched and
 * compared with a made-up installed build, and a release is handed to an installer. That installer
 * is either a lambda that records its input or the real download function. The last two tests
 * check the assessment of an installer apart from the service: first the command line for the
 * verifier, then the verdict drawn from an exit code and output, without running the program.
 */
#include "app/desktop_update_service.h"

#include <QDir>
#include <QDirIterator>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>
#include <memory>

#include "platform/errors/errors.h"
#include "platform/services/device_services.h"
#include "support/await_task.h"

using Status = DesktopUpdateStatus;

namespace {

// Serves one answer for the manifest path and an installer on /files/.
class ManifestServer
{
public:
    // The handlers read the members when a request comes in, so a later call of answer or
    // serveInstaller changes the next response without a new route. They hold this, which ties
    // them to the lifetime of the object.
    ManifestServer()
    {
        m_server.route(QStringLiteral("/apps/plimsorra/desktop-release.json"),
                       [this] { return QHttpServerResponse(m_body, m_status); });
        m_server.route(QStringLiteral("/files/<arg>"), [this](const QString &) {
            return QHttpServerResponse(m_installer, QHttpServerResponse::StatusCode::Ok);
        });
        // Port 0 lets the system pick a free port; a stored 0 afterwards means that listening
        // failed.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    void answer(QHttpServerResponse::StatusCode status, QByteArray body)
    {
        m_status = status;
        m_body = std::move(body);
    }
    void serveInstaller(QByteArray bytes) { m_installer = std::move(bytes); }
    // The path has to start with a slash, since none is added after the port.
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    quint16 port() const { return m_port; }

private:
    QHttpServer m_server;
    quint16 m_port = 0;
    QHttpServerResponse::StatusCode m_status = QHttpServerResponse::StatusCode::Ok;
    QByteArray m_body;
    QByteArray m_installer;
};

// Fixes the package info and the platform, so the rules for macOS, Windows and Linux can be
// checked on one machine. The service gets a bare pointer to client, which must outlive it. The
// 600 seconds come back as the timeout in the InstallerDownload.
std::unique_ptr<DesktopUpdateService>
serviceFor(QNetworkAccessManager &client, const QUrl &url, PlimSorraPlatformType platform,
           QString version, QString build,
           DesktopUpdateService::Installer installer = downloadAndLaunchDesktopInstaller)
{
    platform::PackageInfo info{QStringLiteral("PlimSorra"), QStringLiteral("uk.co.plimsorra"),
                               std::move(version), std::move(build)};
    return std::make_unique<DesktopUpdateService>(
        &client, std::make_shared<platform::FixedPackageInfoProvider>(info),
        std::chrono::seconds(8), std::chrono::seconds(600), url, [platform] { return platform; },
        std::move(installer));
}

} // namespace

TEST(DesktopUpdateService, CheckComparesTheManifestWithTheInstalledBuild)
{
    struct Case
    {
        const char *name;
        PlimSorraPlatformType platform;
        QHttpServerResponse::StatusCode httpStatus;
        QByteArray body;
        QString installedVersion;
        QString installedBuild;
        Status status;
        QString message;
        // Whether the result names the installed version. A failed HTTP status or a release
        // without a download keeps it, while an unusable manifest and an unsupported platform
        // leave it out.
        bool keepsInstalled;
    };
    using Code = QHttpServerResponse::StatusCode;
    const QByteArray mac = R"("macosUrl":"https://example.test/PlimSorra.dmg")";
    const QString generic = QStringLiteral("Could not check for updates. Try again later.");
    // The build number decides before the version name. Manifest build 57 against installed 58 is
    // up to date even with version 2.5.0 over 2.4.1; with 57 on both sides, 2.4.1 beats 2.4.0. A
    // build may be text with blanks around it, and an installed build that is no number loses to
    // build 1 even where the manifest version is 0.0.1. Build 0 makes the manifest unusable.
    const Case cases[] = {
        {"same build, higher version",
         PlimSorraPlatformType::macos,
         Code::Ok,
         R"({"version":"2.4.1","build":57,)" + mac + "}",
         "2.4.0",
         "57",
         Status::updateAvailable,
         {},
         true},
        {"the build decides first",
         PlimSorraPlatformType::macos,
         Code::Ok,
         R"({"version":"2.5.0","build":57,)" + mac + "}",
         "2.4.1",
         "58",
         Status::upToDate,
         {},
         true},
        {"build as text",
         PlimSorraPlatformType::macos,
         Code::Ok,
         R"({"version":"2.4.0","build":" 57 ",)" + mac + "}",
         "2.4.0",
         "57",
         Status::upToDate,
         {},
         true},
        {"package build not a number",
         PlimSorraPlatformType::macos,
         Code::Ok,
         R"({"version":"0.0.1","build":1,)" + mac + "}",
         "2.4.0",
         "beta",
         Status::updateAvailable,
         {},
         true},
        {"HTTP 404", PlimSorraPlatformType::macos, Code::NotFound, "missing", "2.4.0", "57",
         Status::checkFailed, "Could not check for updates (HTTP 404).", true},
        {"build 0", PlimSorraPlatformType::macos, Code::Ok,
         R"({"version":"2.4.1","build":0,)" + mac + "}", "2.4.0", "57", Status::checkFailed,
         generic, false},
        {"no version", PlimSorraPlatformType::macos, Code::Ok, R"({"build":60,)" + mac + "}",
         "2.4.0", "57", Status::checkFailed, generic, false},
        {"not an object", PlimSorraPlatformType::macos, Code::Ok, "[1,2]", "2.4.0", "57",
         Status::checkFailed, generic, false},
        {"only a Windows download on macOS", PlimSorraPlatformType::macos, Code::Ok,
         R"({"version":"3.0.0","build":90,"windowsUrl":"https://example.test/s.exe"})", "2.4.0",
         "57", Status::checkFailed, "No download is published for this desktop platform.", true},
        {"Windows build",
         PlimSorraPlatformType::windows,
         Code::Ok,
         R"({"version":"3.0.0","build":90,"windowsUrl":"https://example.test/s.exe"})",
         "2.4.0",
         "57",
         Status::updateAvailable,
         {},
         true},
        {"Linux has no updates",
         PlimSorraPlatformType::linux,
         Code::Ok,
         R"({"version":"3.0.0","build":90,)" + mac + "}",
         "2.4.0",
         "57",
         Status::unsupported,
         {},
         false},
    };
    ManifestServer server;
    ASSERT_NE(server.port(), 0);
    QNetworkAccessManager client;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.answer(c.httpStatus, c.body);
        const auto service = serviceFor(client, server.url(DesktopUpdateService::manifestPath),
                                        c.platform, c.installedVersion, c.installedBuild);
        // The server answers on this same thread, so waiting for the task has to keep the event
        // loop running.
        const DesktopUpdateCheckResult result = testsupport::awaitTask(service->checkForUpdate());
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.message.value_or(QString()), c.message);
        EXPECT_EQ(result.installedVersion.has_value(), c.keepsInstalled);
        if (c.keepsInstalled) {
            EXPECT_EQ(*result.installedVersion, c.installedVersion);
        }
    }
}

TEST(DesktopUpdateService, CheckThatCannotReachTheServerFailsWithTheRetrySentence)
{
    QNetworkAccessManager client;
    quint16 closedPort = 0;
    {
        // Borrows a port and gives it up at the end of the scope, so the request goes to a port
        // where this server no longer listens.
        ManifestServer gone;
        closedPort = gone.port();
    }
    const auto service
        = serviceFor(client, QUrl(QStringLiteral("http://127.0.0.1:%1/x.json").arg(closedPort)),
                     PlimSorraPlatformType::macos, QStringLiteral("1.0.0"), QStringLiteral("1"));
    const DesktopUpdateCheckResult result = testsupport::awaitTask(service->checkForUpdate());
    EXPECT_EQ(result.status, Status::checkFailed);
    EXPECT_EQ(result.message, QStringLiteral("Could not check for updates. Try again later."));
}

TEST(DesktopUpdateService, VersionNamesCompareByTheirNumbers)
{
    struct Case
    {
        const char *a;
        const char *b;
        int expected;
    };
    // Each run of digits counts as a number and other text only separates them, so v1.3-beta2
    // reads as 1, 3, 2 and equals 1.3.2. Missing numbers count as 0, which makes 1.2 equal to
    // 1.2.0 and an empty name equal to 0.0. As numbers, 10 beats 9 and 2 is below 10, where a
    // comparison as text would say the opposite.
    const Case cases[] = {
        {"1.2.10", "1.2.9", 1}, {"1.2", "1.2.0", 0}, {"v1.3-beta2", "1.3.2", 0},
        {"2.0", "10.0", -1},    {"", "0.0", 0},      {"2.4.1", "2.4.0", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(DesktopUpdateService::compareVersionNames(QString::fromLatin1(c.a),
                                                            QString::fromLatin1(c.b)),
                  c.expected);
    }
    // The installed pair comes first and the remote pair second; swapped, the first check would
    // turn false.
    EXPECT_TRUE(DesktopUpdateService::isRemoteNewer(57, QStringLiteral("2.4.0"), 57,
                                                    QStringLiteral("2.4.1")));
    EXPECT_FALSE(DesktopUpdateService::isRemoteNewer(58, QStringLiteral("2.4.1"), 57,
                                                     QStringLiteral("2.5.0")));
}

TEST(DesktopUpdateService, InstallerNamesAreOnlyPlainFileNames)
{
    struct Case
    {
        const char *url;
        PlimSorraPlatformType platform;
        const char *expected;
    };
    using P = PlimSorraPlatformType;
    // A last segment such as latest is replaced by a name made from build and platform:
    // PlimSorra-57.dmg, PlimSorra-Setup-57.exe or PlimSorra-57.bin. Plim%20Sorra%20(1).dmg is
    // decoded, loses its blanks and brackets and gives PlimSorra1.dmg; the query plays no part.
    // Names with a leading dot or an encoded slash also fall back to the made name.
    const Case cases[] = {
        {"https://example.test/downloads/PlimSorra-2.4.1.dmg", P::macos, "PlimSorra-2.4.1.dmg"},
        {"https://example.test/downloads/latest", P::macos, "PlimSorra-57.dmg"},
        {"https://example.test/downloads/latest", P::windows, "PlimSorra-Setup-57.exe"},
        {"https://example.test/downloads/latest", P::linux, "PlimSorra-57.bin"},
        {"https://example.test/d/Plim%20Sorra%20(1).dmg?sig=abc", P::macos, "PlimSorra1.dmg"},
        {"https://example.test/d/..%2F..%2F.profile.dmg", P::macos, "PlimSorra-57.dmg"},
        {"https://example.test/d/.hidden.dmg", P::macos, "PlimSorra-57.dmg"},
        {"https://example.test/d/..", P::macos, "PlimSorra-57.dmg"},
        {"https://example.test/d/%E2%80%A6.", P::windows, "PlimSorra-Setup-57.exe"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        const QString name
            = DesktopUpdateService::installerFileName(57, QString::fromLatin1(c.url), c.platform);
        EXPECT_EQ(name, QString::fromLatin1(c.expected));
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
    }
}

TEST(DesktopUpdateService, DownloadHandsTheInstallerItsNameAndReportsFailureAsASentence)
{
    QNetworkAccessManager client;
    std::optional<InstallerDownload> seen;
    // Captured by reference, so the same service can be made to fail on its second call.
    bool fail = false;
    const auto service
        = serviceFor(client, QUrl(QStringLiteral("http://127.0.0.1:9/x.json")),
                     PlimSorraPlatformType::macos, QStringLiteral("1.0.0"), QStringLiteral("1"),
                     [&](InstallerDownload download) -> QCoro::Task<QString> {
                         seen = download;
                         if (fail)
                             throw platform::StateError(QStringLiteral("disk full"));
                         co_return QStringLiteral("/tmp/somewhere/") + download.fileName;
                     });
    DesktopReleaseManifest manifest;
    manifest.version = QStringLiteral("2.4.1");
    manifest.build = 57;
    manifest.macosUrl = QStringLiteral("https://example.test/downloads/latest");

    const DesktopUpdateInstallResult ok
        = testsupport::awaitTask(service->downloadAndLaunchUpdate(manifest));
    EXPECT_TRUE(ok.success);
    EXPECT_EQ(ok.installerPath, QStringLiteral("/tmp/somewhere/PlimSorra-57.dmg"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->timeout, std::chrono::seconds(600));

    // The exception comes back as a result with a fixed sentence; its own text, disk full, is not
    // passed on.
    fail = true;
    const DesktopUpdateInstallResult failed
        = testsupport::awaitTask(service->downloadAndLaunchUpdate(manifest));
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.message,
              QStringLiteral("Could not download or open the installer. Try again later."));

    // The installer would still throw, so the different sentence below shows that the missing URL
    // is noticed before the installer is called.
    manifest.macosUrl.reset();
    const DesktopUpdateInstallResult none
        = testsupport::awaitTask(service->downloadAndLaunchUpdate(manifest));
    EXPECT_EQ(none.message, QStringLiteral("No download is published for this desktop platform."));
}

TEST(DesktopUpdateService, AnInstallerWithoutATrustedSignatureIsDeletedAndNeverOpened)
{
    ManifestServer server;
    // Plain filler that is no real disk image, so it can carry no signature.
    server.serveInstaller(QByteArray(200000, 'x'));
    QNetworkAccessManager client;
    QList<std::optional<double>> progress;
    // Goes to the real installer function without the service. The file name is peculiar to this
    // test, so the search at the end does not pick up other downloads.
    InstallerDownload download{&client, server.url(QStringLiteral("/files/PlimSorra.dmg")),
                               QStringLiteral("PlimSorra-test-unsigned.dmg"),
                               std::chrono::seconds(10),
                               [&](std::optional<double> fraction) { progress.append(fraction); }};
    EXPECT_THROW(testsupport::awaitTask(downloadAndLaunchDesktopInstaller(download)),
                 platform::StateError);
    ASSERT_FALSE(progress.isEmpty());
    // A last fraction of 1.0 shows that the download ran to its end, so the StateError came from
    // the steps after it and not from a broken transfer.
    EXPECT_EQ(progress.last(), std::optional<double>(1.0));
    // Looks through subdirectories as well, wherever below this directory the download went; a
    // missing directory yields nothing, which passes too.
    QDirIterator left(QDir::tempPath() + QStringLiteral("/plimsorra_desktop_updates"),
                      {QStringLiteral("PlimSorra-test-unsigned.dmg")}, QDir::Files,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(left.hasNext());
}

TEST(DesktopUpdateService, AnInstallerIsAssessedByItsKindAgainstTheBuildsPublisher)
{
    struct Case
    {
        const char *what;
        QString path;
        PlimSorraPlatformType platform;
        QString publisher;
        std::optional<QStringList> arguments;
    };
    const QString dmg = QStringLiteral("/tmp/u/PlimSorra-57.dmg");
    const QString pkg = QStringLiteral("/tmp/u/PlimSorra-57.PKG");
    // The kind of file picks the assessment type: open with a context for .dmg, install for .pkg
    // in either case of letters. Blanks around the publisher are trimmed, and a publisher of
    // blanks alone gives no assessment at all, as do a .bin file and Windows.
    const QList<Case> cases{
        {"a disk image is assessed as a file opened", dmg, PlimSorraPlatformType::macos,
         QStringLiteral("AB12CD34EF"),
         QStringList{"--assess", "--type", "open", "--context", "context:primary-signature", "-vv",
                     dmg}},
        {"a package is assessed as an install", pkg, PlimSorraPlatformType::macos,
         QStringLiteral(" AB12CD34EF "), QStringList{"--assess", "--type", "install", "-vv", pkg}},
        {"another kind of file is never trusted", QStringLiteral("/tmp/u/PlimSorra-57.bin"),
         PlimSorraPlatformType::macos, QStringLiteral("AB12CD34EF"), std::nullopt},
        {"no publisher set trusts nothing", dmg, PlimSorraPlatformType::macos, QStringLiteral("  "),
         std::nullopt},
        {"a platform without a verifier trusts nothing", QStringLiteral("/tmp/u/PlimSorra.exe"),
         PlimSorraPlatformType::windows, QStringLiteral("AB12CD34EF"), std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<InstallerAssessment> assessment
            = InstallerAssessment::forFile(c.path, c.platform, c.publisher);
        ASSERT_EQ(assessment.has_value(), c.arguments.has_value()) << c.what;
        if (!assessment)
            continue;
        EXPECT_EQ(assessment->program, QStringLiteral("spctl")) << c.what;
        EXPECT_EQ(assessment->arguments, *c.arguments) << c.what;
        // The brackets belong to the mark, so it matches the team as written in a signature's
        // origin line, not a longer text that contains the same letters.
        EXPECT_EQ(assessment->publisherMark, QStringLiteral("(AB12CD34EF)")) << c.what;
    }
}

TEST(DesktopUpdateService, OnlyANotarisedSignatureOfThePublisherIsAccepted)
{
    // The file name carries the publisher mark on purpose: the first line of the output repeats
    // the path, so a search through the whole output would find the mark there. The last row
    // expects a refusal for just that.
    const std::optional<InstallerAssessment> assessment
        = InstallerAssessment::forFile(QStringLiteral("/tmp/u/PlimSorra (AB12CD34EF).dmg"),
                                       PlimSorraPlatformType::macos, QStringLiteral("AB12CD34EF"));
    ASSERT_TRUE(assessment.has_value());
    const QString path = QStringLiteral("/tmp/u/PlimSorra (AB12CD34EF).dmg: accepted\n");
    struct Case
    {
        const char *what;
        int exitCode;
        QString output;
        bool accepted;
    };
    // Acceptance needs three things together: exit code 0, a notarised source and the publisher's
    // mark in the origin. Each refused row breaks one of them; exit code 3 refuses even with the
    // same text that passes in the first row.
    const QList<Case> cases{
        {"the publisher's notarised image", 0,
         path
             + "source=Notarized Developer ID\norigin=Developer ID Application: Solent "
               "(AB12CD34EF)\n",
         true},
        {"another team's", 0,
         path
             + "source=Notarized Developer ID\norigin=Developer ID Application: Other "
               "(ZZ99ZZ99ZZ)\n",
         false},
        {"signed but not notarised", 0,
         path + "source=Developer ID\norigin=Developer ID Application: Solent (AB12CD34EF)\n",
         false},
        {"refused by the verifier", 3,
         path
             + "source=Notarized Developer ID\norigin=Developer ID Application: Solent "
               "(AB12CD34EF)\n",
         false},
        {"the team only in the file's name", 0, path + "source=Notarized Developer ID\n", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(assessment->accepts(c.exitCode, c.output), c.accepted) << c.what;
}
