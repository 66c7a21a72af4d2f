#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/json/json_fwd.h"

class QNetworkAccessManager;

namespace platform {
class PackageInfoProvider;
}

// The platform the running build is for, as far as self-update cares: only macOS and Windows
// builds have installers.
enum class PlimSorraPlatformType { macos, windows, linux, other };

PlimSorraPlatformType currentPlimSorraPlatformType();

// The maker's description of the newest desktop release.
struct DesktopReleaseManifest
{
    QString version;
    int build = 0;
    std::optional<QString> macosUrl;
    std::optional<QString> windowsUrl;
    std::optional<QString> notes;

    // Throws platform::FormatError when a text field holds something else.
    static DesktopReleaseManifest fromJson(const Json &json);
    std::optional<QString> installerUrlFor(PlimSorraPlatformType platform) const;
};

enum class DesktopUpdateStatus { unsupported, upToDate, updateAvailable, checkFailed };

struct DesktopUpdateCheckResult
{
    DesktopUpdateStatus status = DesktopUpdateStatus::unsupported;
    std::optional<QString> installedVersion;
    std::optional<int> installedBuild;
    std::optional<DesktopReleaseManifest> manifest;
    std::optional<QString> message;

    // "2.4.0+57"; none without a manifest.
    std::optional<QString> latestLabel() const;
    // The installed version ("?" when unknown), then "+build" when the build is known.
    QString installedLabel() const;
};

struct DesktopUpdateInstallResult
{
    bool success = false;
    std::optional<QString> installerPath;
    std::optional<QString> message;
};

using DownloadProgress = std::function<void(std::optional<double> fraction)>;

struct InstallerDownload
{
    QNetworkAccessManager *client = nullptr;
    QUrl url;
    QString fileName;
    std::chrono::milliseconds timeout = std::chrono::seconds(600);
    DownloadProgress onProgress;
};

// How the operating system is asked whether an installer file is signed by the publisher: the
// program and its arguments, and the publisher's name as the answer must show it.
struct InstallerAssessment
{
    QString program;
    QStringList arguments;
    QString publisherMark;

    // None where this platform or this kind of file cannot be verified, or no publisher is
    // configured: such a file is never trusted. A disk image is assessed as a disk image and an
    // installer package as a package.
    static std::optional<InstallerAssessment>
    forFile(const QString &path, PlimSorraPlatformType platform, const QString &publisher);
    // Whether the verifier's exit code and printed answer accept the file as the publisher's.
    bool accepts(int exitCode, const QString &output) const;
};

// Downloads the installer into a fresh folder under the temporary directory, verifies its
// signature and opens it; returns its path. Throws on any failure.
QCoro::Task<QString> downloadAndLaunchDesktopInstaller(InstallerDownload download);

// Checks the release manifest against the installed build and downloads and opens a newer
// installer. Every outcome is a result value; nothing is thrown.
class DesktopUpdateService
{
public:
    using PlatformResolver = std::function<PlimSorraPlatformType()>;
    using Installer = std::function<QCoro::Task<QString>(InstallerDownload)>;

    static inline const QString manifestPath
        = QStringLiteral("/apps/plimsorra/desktop-release.json");

    DesktopUpdateService(QNetworkAccessManager *client,
                         std::shared_ptr<platform::PackageInfoProvider> packageInfo,
                         std::chrono::milliseconds checkTimeout,
                         std::chrono::milliseconds downloadTimeout, QUrl manifestUrl,
                         PlatformResolver platform,
                         Installer installer = downloadAndLaunchDesktopInstaller);

    QCoro::Task<DesktopUpdateCheckResult> checkForUpdate();
    QCoro::Task<DesktopUpdateInstallResult>
    downloadAndLaunchUpdate(DesktopReleaseManifest manifest, DownloadProgress onProgress = {});

    // Throws platform::FormatError with the sentence of what is wrong.
    static DesktopReleaseManifest parseManifestBody(const QString &body);
    static bool isRemoteNewer(int installedBuild, const QString &installedVersion, int remoteBuild,
                              const QString &remoteVersion);
    static int compareVersionNames(const QString &a, const QString &b);
    // A local file name made only of [A-Za-z0-9._-], from the URL's last segment when that
    // holds a dot, never empty, "." or ".." nor starting with a dot; else one made from the build.
    static QString installerFileName(int build, const QString &url, PlimSorraPlatformType platform);

private:
    QNetworkAccessManager *m_client;
    std::shared_ptr<platform::PackageInfoProvider> m_packageInfo;
    std::chrono::milliseconds m_checkTimeout;
    std::chrono::milliseconds m_downloadTimeout;
    QUrl m_manifestUrl;
    PlatformResolver m_platform;
    Installer m_installer;
};
