/*
 * Decides whether a newer desktop build is published, then downloads, verifies and opens its
 * installer. The check reads the installed version, fetches a JSON manifest and compares builds
 * first and version names second. The install path derives a local file name from the manifest's
 * URL and hands an InstallerDownload to the injected installer, by default
 * downloadAndLaunchDesktopInstaller, which writes to a new folder and opens the file after its
 * signature has been accepted. Helpers report trouble by throwing, and the two public coroutines
 * turn std::exception into result values, so error details reach the debug log while the user sees
 * a fixed sentence.
 */
#include "app/desktop_update_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include "app/build_config.h"
#include "platform/async/abort_on_quit.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/services/device_services.h"
#include "platform/time/timer.h"

namespace {

const QString kCheckFailed = QStringLiteral("Could not check for updates. Try again later.");
const QString kNoDownload = QStringLiteral("No download is published for this desktop platform.");
const QString kInstallFailed
    = QStringLiteral("Could not download or open the installer. Try again later.");

// Null gives none, while text is trimmed and may come back empty. Callers that treat empty as
// missing pass the result through updateNonEmpty.
std::optional<QString> optionalText(const Json &json, const char *key)
{
    const Json &value = platform::json::valueAt(json, key);
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw platform::FormatError(
            QStringLiteral("Desktop release manifest field %1 must be text.")
                .arg(QLatin1String(key)));
    return value.get<QString>().trimmed();
}

// Folds empty text into none, so a manifest with a blank URL counts as having no installer for
// that platform and the check answers with kNoDownload.
std::optional<QString> updateNonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

// Accepts the build as an integer, a fraction or text: 57, 57.9 and " 57 " all give 57. Anything
// unreadable gives 0, which parseManifestBody rejects, so a bad build ends as a format error there
// and not here.
int readBuild(const Json &value)
{
    if (value.is_number_integer())
        return value.get<int>();
    if (value.is_number_float()) {
        const double number = value.get<double>();
        return std::isfinite(number) ? int(std::trunc(number)) : 0;
    }
    if (value.is_string()) {
        bool ok = false;
        const int parsed = value.get<QString>().trimmed().toInt(&ok, 10);
        return ok ? parsed : 0;
    }
    return 0;
}

// Splits on every run of non-digits, so "v2.4.0+57" gives 2, 4, 0, 57. Skipping empty pieces keeps
// the leading "v" from adding a part. A piece too long for 64 bits converts to 0.
QList<qint64> versionParts(const QString &version)
{
    QList<qint64> parts;
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]+"));
    const QStringList pieces = version.split(nonDigits, Qt::SkipEmptyParts);
    for (const QString &piece : pieces)
        parts.append(piece.toLongLong());
    return parts;
}

// The installer must carry a valid signature of the configured publisher before it is opened.
// The publisher is a build setting beside the release host: a program opened from the desktop
// has no environment of ours to read it from.
QCoro::Task<bool> verifyInstaller(QString path)
{
    const std::optional<InstallerAssessment> assessment = InstallerAssessment::forFile(
        path, currentPlimSorraPlatformType(), QString::fromUtf8(BuildConfig::installerPublisher));
    if (!assessment)
        co_return false;
    QProcess check;
    auto process = qCoro(check);
    const bool started = co_await process.start(assessment->program, assessment->arguments);
    if (!started)
        co_return false;
    // The exit code and the printed text are read after this wait, as both are needed for the
    // verdict.
    co_await process.waitForFinished();
    // Both streams are joined because accepts searches line by line and does not care which stream
    // a line came from.
    const QString output
        = QString::fromUtf8(check.readAllStandardError() + check.readAllStandardOutput());
    // An exit code means something only after a normal exit, so a crashed verifier is ruled out
    // before its code is looked at.
    co_return check.exitStatus() == QProcess::NormalExit
        && assessment->accepts(check.exitCode(), output);
}

// The open command returns once the file has been handed over, so success here means the installer
// was opened, not that the installation has finished.
QCoro::Task<> launchInstaller(QString path)
{
    if (!QFile::exists(path))
        throw platform::StateError(QStringLiteral("Installer file not found: %1").arg(path));
    QProcess open;
    auto process = qCoro(open);
    const QStringList arguments{path};
    co_await process.start(QStringLiteral("open"), arguments);
    co_await process.waitForFinished();
    if (open.exitStatus() != QProcess::NormalExit || open.exitCode() != 0)
        throw platform::StateError(QStringLiteral("open %1 failed: %2")
                                       .arg(path, QString::fromUtf8(open.readAllStandardError())));
}

} // namespace

std::optional<InstallerAssessment> InstallerAssessment::forFile(const QString &path,
                                                                PlimSorraPlatformType platform,
                                                                const QString &publisher)
{
    // A publisher of nothing but spaces counts as not configured. None is returned then, which
    // verifyInstaller turns into a refusal.
    const QString team = publisher.trimmed();
    if (team.isEmpty() || platform != PlimSorraPlatformType::macos)
        return std::nullopt;
    // The extension picks the kind of assessment, so the name built by installerFileName matters
    // here: "App.DMG" is assessed as a disk image, while a ".bin" or ".exe" file gets no
    // assessment and is refused.
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Gatekeeper's "install" assessment is for packages only; a disk image is assessed as a file
    // opened, by the signature on the image itself.
    QStringList arguments{QStringLiteral("--assess"), QStringLiteral("--type")};
    if (suffix == QStringLiteral("dmg"))
        arguments << QStringLiteral("open") << QStringLiteral("--context")
                  << QStringLiteral("context:primary-signature");
    else if (suffix == QStringLiteral("pkg"))
        arguments << QStringLiteral("install");
    else
        return std::nullopt;
    arguments << QStringLiteral("-vv") << path;
    // The mark includes the brackets, so team "AB12" becomes "(AB12)" and cannot match the tail of
    // a longer identifier such as "(XAB12)".
    return InstallerAssessment{QStringLiteral("spctl"), arguments,
                               QStringLiteral("(") + team + QLatin1Char(')')};
}

bool InstallerAssessment::accepts(int exitCode, const QString &output) const
{
    // The empty mark must be refused here, because endsWith is true for an empty string and any
    // origin line would then match.
    if (exitCode != 0 || publisherMark.isEmpty())
        return false;
    // "origin=Developer ID Application: Name (TEAM)": the mark must sit on the origin line, not
    // anywhere in the text (the path is printed too, and a file may be named after a team).
    // Gatekeeper's "source" says how it was accepted: only a notarised Developer ID signature.
    bool notarised = false;
    bool publishers = false;
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed == QStringLiteral("source=Notarized Developer ID"))
            notarised = true;
        if (trimmed.startsWith(QStringLiteral("origin=")) && trimmed.endsWith(publisherMark))
            publishers = true;
    }
    // The two facts stand on separate lines in no assumed order, so they are collected over the
    // whole output and both are required.
    return notarised && publishers;
}

// The answer is fixed when the program is compiled; nothing is detected at run time.
PlimSorraPlatformType currentPlimSorraPlatformType()
{
#if defined(Q_OS_MACOS)
    return PlimSorraPlatformType::macos;
#elif defined(Q_OS_WIN)
    return PlimSorraPlatformType::windows;
#elif defined(Q_OS_LINUX)
    return PlimSorraPlatformType::linux;
#else
    return PlimSorraPlatformType::other;
#endif
}

// Missing values are not an error at this level: version falls back to empty text and build to 0,
// and parseManifestBody rejects those. Empty notes stay empty text, unlike the URLs, which become
// none.
DesktopReleaseManifest DesktopReleaseManifest::fromJson(const Json &json)
{
    DesktopReleaseManifest manifest;
    manifest.version = optionalText(json, "version").value_or(QString());
    manifest.build = readBuild(platform::json::valueAt(json, "build"));
    manifest.macosUrl = updateNonEmpty(optionalText(json, "macosUrl"));
    manifest.windowsUrl = updateNonEmpty(optionalText(json, "windowsUrl"));
    manifest.notes = optionalText(json, "notes");
    return manifest;
}

std::optional<QString> DesktopReleaseManifest::installerUrlFor(PlimSorraPlatformType platform) const
{
    if (platform == PlimSorraPlatformType::macos)
        return macosUrl;
    if (platform == PlimSorraPlatformType::windows)
        return windowsUrl;
    return std::nullopt;
}

std::optional<QString> DesktopUpdateCheckResult::latestLabel() const
{
    if (!manifest)
        return std::nullopt;
    return manifest->version + QLatin1Char('+') + QString::number(manifest->build);
}

QString DesktopUpdateCheckResult::installedLabel() const
{
    QString label = installedVersion.value_or(QStringLiteral("?"));
    if (installedBuild)
        label += QLatin1Char('+') + QString::number(*installedBuild);
    return label;
}

// The network manager is held as a plain pointer and not owned, so it must outlive the service and
// its running coroutines. The platform function is called without a test for being empty and must
// therefore be set.
DesktopUpdateService::DesktopUpdateService(
    QNetworkAccessManager *client, std::shared_ptr<platform::PackageInfoProvider> packageInfo,
    std::chrono::milliseconds checkTimeout, std::chrono::milliseconds downloadTimeout,
    QUrl manifestUrl, PlatformResolver platform, Installer installer)
    : m_client(client)
    , m_packageInfo(std::move(packageInfo))
    , m_checkTimeout(checkTimeout)
    , m_downloadTimeout(downloadTimeout)
    , m_manifestUrl(std::move(manifestUrl))
    , m_platform(std::move(platform))
    , m_installer(std::move(installer))
{ }

// Runs through installed version, manifest and comparison. An HTTP failure or a missing download
// still reports the installed version, whereas anything thrown ends in the general failure result
// at the bottom, which carries the message alone.
QCoro::Task<DesktopUpdateCheckResult> DesktopUpdateService::checkForUpdate()
{
    const PlimSorraPlatformType platform = m_platform();
    if (platform != PlimSorraPlatformType::macos && platform != PlimSorraPlatformType::windows)
        co_return DesktopUpdateCheckResult{};
    try {
        // This local copy keeps the provider alive while the coroutine is suspended.
        const std::shared_ptr<platform::PackageInfoProvider> packageInfo = m_packageInfo;
        const platform::PackageInfo info = co_await packageInfo->packageInfo();
        bool parsed = false;
        int installedBuild = info.buildNumber.trimmed().toInt(&parsed);
        // An unreadable installed build counts as 0. Accepted manifests have a build of at least
        // 1, so such an installation is offered the update.
        if (!parsed)
            installedBuild = 0;
        const QString installedVersion = info.version.trimmed();

        QNetworkRequest request(m_manifestUrl);
        // This limit is about silence: the request is aborted when no bytes move for that long,
        // not when the whole transfer exceeds it.
        request.setTransferTimeout(int(m_checkTimeout.count()));
        std::unique_ptr<QNetworkReply> reply(m_client->get(request));
        platform::abortOnQuit(reply.get());
        co_await reply.get();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Without a status no HTTP answer arrived at all, for instance because the host was
        // unreachable. The thrown text goes to the log and the user gets kCheckFailed.
        if (!status.isValid())
            throw platform::StateError(reply->errorString());
        const int code = status.toInt();
        if (code < 200 || code > 299) {
            DesktopUpdateCheckResult failed;
            failed.status = DesktopUpdateStatus::checkFailed;
            failed.installedVersion = installedVersion;
            failed.installedBuild = installedBuild;
            failed.message = QStringLiteral("Could not check for updates (HTTP %1).").arg(code);
            co_return failed;
        }
        const DesktopReleaseManifest manifest
            = parseManifestBody(QString::fromUtf8(reply->readAll()));
        DesktopUpdateCheckResult result;
        result.installedVersion = installedVersion;
        result.installedBuild = installedBuild;
        // The manifest is stored before the platform's URL is tested, so latestLabel works even
        // when no download is published.
        result.manifest = manifest;
        if (!manifest.installerUrlFor(platform)) {
            result.status = DesktopUpdateStatus::checkFailed;
            result.message = kNoDownload;
            co_return result;
        }
        result.status
            = isRemoteNewer(installedBuild, installedVersion, manifest.build, manifest.version)
            ? DesktopUpdateStatus::updateAvailable
            : DesktopUpdateStatus::upToDate;
        co_return result;
    } catch (const std::exception &error) {
        qDebug().noquote() << "DesktopUpdateService check failed:" << error.what();
    }
    // Reached only after an exception was caught, since every path through the try block returns.
    DesktopUpdateCheckResult failed;
    failed.status = DesktopUpdateStatus::checkFailed;
    failed.message = kCheckFailed;
    co_return failed;
}

// The manifest is taken by value because a coroutine keeps its own copy of such parameters, and
// the caller's object may be gone by the time it resumes.
QCoro::Task<DesktopUpdateInstallResult>
DesktopUpdateService::downloadAndLaunchUpdate(DesktopReleaseManifest manifest,
                                              DownloadProgress onProgress)
{
    const PlimSorraPlatformType platform = m_platform();
    if (platform != PlimSorraPlatformType::macos && platform != PlimSorraPlatformType::windows)
        co_return DesktopUpdateInstallResult{
            false, std::nullopt, QStringLiteral("Updates are only available on Mac and Windows.")};
    const std::optional<QString> url = manifest.installerUrlFor(platform);
    // fromJson has already turned empty URLs into none, but a manifest can also be filled in by
    // hand, so empty text is tested as well.
    if (!url || url->isEmpty())
        co_return DesktopUpdateInstallResult{false, std::nullopt, kNoDownload};
    try {
        InstallerDownload download{m_client, QUrl(*url),
                                   installerFileName(manifest.build, *url, platform),
                                   m_downloadTimeout, std::move(onProgress)};
        const QString path = co_await m_installer(std::move(download));
        co_return DesktopUpdateInstallResult{true, path, std::nullopt};
    } catch (const std::exception &error) {
        qDebug().noquote() << "DesktopUpdateService install failed:" << error.what();
    }
    co_return DesktopUpdateInstallResult{false, std::nullopt, kInstallFailed};
}

DesktopReleaseManifest DesktopUpdateService::parseManifestBody(const QString &body)
{
    const Json json = platform::json::parse(body);
    if (!json.is_object())
        throw platform::FormatError(QStringLiteral("Desktop release manifest must be an object."));
    DesktopReleaseManifest manifest = DesktopReleaseManifest::fromJson(json);
    if (manifest.version.isEmpty() || manifest.build <= 0)
        throw platform::FormatError(
            QStringLiteral("Desktop release manifest is missing version or build."));
    return manifest;
}

// Differing builds settle the matter alone: installed 57 against remote 58 is newer whatever the
// version names say. Names count only when the builds are equal.
bool DesktopUpdateService::isRemoteNewer(int installedBuild, const QString &installedVersion,
                                         int remoteBuild, const QString &remoteVersion)
{
    if (installedBuild != remoteBuild)
        return remoteBuild > installedBuild;
    return compareVersionNames(remoteVersion, installedVersion) > 0;
}

// Compares number by number, so "2.10" is above "2.9". Missing parts count as 0, which makes "2.4"
// equal to "2.4.0".
int DesktopUpdateService::compareVersionNames(const QString &a, const QString &b)
{
    const QList<qint64> left = versionParts(a);
    const QList<qint64> right = versionParts(b);
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 l = i < left.size() ? left.at(i) : 0;
        const qint64 r = i < right.size() ? right.at(i) : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

// The last path segment is filtered to the permitted characters, so "Plim Sorra.dmg" becomes
// "PlimSorra.dmg". A segment without a dot, or one that fails the test after filtering, gives way
// to a name such as "PlimSorra-57.dmg" for build 57 on macOS.
QString DesktopUpdateService::installerFileName(int build, const QString &url,
                                                PlimSorraPlatformType platform)
{
    // The name comes from the network: only a plain file name may reach the file system.
    const QString segment = QUrl(url).path().section(QLatin1Char('/'), -1);
    if (segment.contains(QLatin1Char('.'))) {
        QString safe;
        for (const QChar c : segment) {
            if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                || c == QLatin1Char('_') || c == QLatin1Char('-'))
                safe.append(c);
        }
        // Tested after filtering, because dropping characters can expose a leading dot: "ü.dmg"
        // shrinks to ".dmg" and must use the fallback.
        if (!safe.isEmpty() && !safe.startsWith(QLatin1Char('.')))
            return safe;
    }
    const QString number = QString::number(build);
    switch (platform) {
    case PlimSorraPlatformType::macos:
        return QStringLiteral("PlimSorra-%1.dmg").arg(number);
    case PlimSorraPlatformType::windows:
        return QStringLiteral("PlimSorra-Setup-%1.exe").arg(number);
    default:
        return QStringLiteral("PlimSorra-%1.bin").arg(number);
    }
}

QCoro::Task<QString> downloadAndLaunchDesktopInstaller(InstallerDownload download)
{
    const QString base = QDir::tempPath() + QStringLiteral("/plimsorra_desktop_updates");
    if (!QDir().mkpath(base))
        throw platform::StateError(QStringLiteral("Could not create %1").arg(base));
    // A fresh folder of our own: nothing already there can stand in for the download.
    QTemporaryDir folder(base + QStringLiteral("/download-XXXXXX"));
    if (!folder.isValid())
        throw platform::StateError(QStringLiteral("Could not create a download folder."));
    // The opened installer is still read after this coroutine has returned, so the folder must
    // outlive it. The price is that failure paths have to delete it themselves.
    folder.setAutoRemove(false);
    const QString target = folder.filePath(download.fileName);

    // Opened before the request is made, so an unwritable folder fails without any network
    // traffic.
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw platform::StateError(file.errorString());
    QNetworkRequest request(download.url);
    std::unique_ptr<QNetworkReply> reply(download.client->get(request));
    platform::abortOnQuit(reply.get());
    // The time-out bounds the wait for the answer to start, not the body.
    platform::Timer startTimer;
    startTimer.setSingleShot(true);
    bool timedOut = false;
    // Aborting finishes the reply, which wakes the wait below; the flag tells that case apart from
    // other failures.
    QObject::connect(&startTimer, &platform::Timer::timeout, reply.get(), [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &startTimer,
                     &platform::Timer::stop);
    startTimer.start(download.timeout);

    // Chunks go to the file as they arrive; the frame (and so what the slot refers to) lives
    // until the reply has finished.
    qint64 received = 0;
    std::optional<QString> writeFailure;
    const auto takeChunk = [&] {
        const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Bodies of answers outside 200 to 299 are left unread, so an error page never lands in
        // the installer file. A missing status converts to 0 and is excluded too.
        if (writeFailure || code < 200 || code > 299)
            return;
        const QByteArray chunk = reply->readAll();
        if (chunk.isEmpty())
            return;
        if (file.write(chunk) != chunk.size()) {
            // Recorded before the abort, because aborting can run further slots at once and they
            // must find the failure already set.
            writeFailure = file.errorString();
            reply->abort();
            return;
        }
        received += chunk.size();
        if (download.onProgress) {
            // A missing length header converts to 0 and reports no fraction. With 25 of 100 bytes
            // received the callback gets 0.25.
            const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            download.onProgress(length >= 1 ? std::optional<double>(double(received) / length)
                                            : std::nullopt);
        }
    };
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), takeChunk);
    // A reply that has already finished will not send the signal again, so waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await qCoro(reply.get(), &QNetworkReply::finished);
    // Picks up bytes that were still unread when the reply finished.
    takeChunk();
    // Closing flushes buffered bytes, so the verifier, a separate process, reads the complete
    // file.
    file.close();

    const auto fail = [&](const QString &message) {
        QDir(folder.path()).removeRecursively();
        return platform::StateError(message);
    };
    // The time-out and a write failure both abort the reply, so they are tested first; otherwise
    // the message would blame HTTP or a cancelled operation.
    if (timedOut)
        throw fail(QStringLiteral("The download did not start in time."));
    if (writeFailure)
        throw fail(*writeFailure);
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (code < 200 || code > 299)
        throw fail(QStringLiteral("Could not download the update (HTTP %1): %2")
                       .arg(code)
                       .arg(download.url.toString()));
    // A connection lost halfway still carries a status of 200, so the reply's own error is needed
    // to catch a partial file.
    if (reply->error() != QNetworkReply::NoError)
        throw fail(reply->errorString());
    // Verification must stay between closing the file and opening it.
    if (!co_await verifyInstaller(target)) {
        QDir(folder.path()).removeRecursively();
        throw platform::StateError(QStringLiteral("The installer's signature is not trusted."));
    }
    co_await launchInstaller(target);
    co_return target;
}
