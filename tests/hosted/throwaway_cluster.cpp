#include "hosted/throwaway_cluster.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <unistd.h>

namespace hosted {

namespace {

// What scripts/supabase-cli/supabase answers when the tool cannot be had.
constexpr int kToolUnavailable = 69;

// Who the server runs as: root may not run it, so a root test process hands it to `postgres`.
struct ClusterUser
{
    bool switchUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

ClusterUser clusterUser()
{
    ClusterUser user;
    if (::geteuid() != 0)
        return user;
    const passwd *entry = ::getpwnam("postgres");
    if (!entry)
        throw std::runtime_error("running as root, but there is no user postgres to run the "
                                 "test cluster as");
    user.switchUser = true;
    user.uid = entry->pw_uid;
    user.gid = entry->pw_gid;
    return user;
}

// A test process that was killed leaves its folder behind (its server went with it): one an
// hour old whose server is not running is removed, so that killed runs do not fill the disk.
void removeAbandonedClusters()
{
    const QDir temporary(QStringLiteral("/tmp"));
    const QStringList folders = temporary.entryList({QStringLiteral("plimsorra-pg-*")},
                                                    QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : folders) {
        const QFileInfo folder(temporary.filePath(name));
        if (folder.lastModified().secsTo(QDateTime::currentDateTime()) < 3600)
            continue;
        QFile pidFile(QDir(folder.filePath()).filePath(QStringLiteral("data/postmaster.pid")));
        if (pidFile.open(QIODevice::ReadOnly)) {
            const pid_t pid = pid_t(pidFile.readLine().trimmed().toLongLong());
            if (pid > 0 && ::kill(pid, 0) == 0)
                continue;
        }
        QDir(folder.filePath()).removeRecursively();
    }
}

QString processOutput(QProcess &process)
{
    return QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

QString ThrowawayCluster::binaryFolder()
{
    const QString configured = qEnvironmentVariable("PLIMSORRA_PG_BIN");
    return configured.isEmpty() ? QStringLiteral("/usr/lib/postgresql/15/bin") : configured;
}

QString ThrowawayCluster::program(const char *name) const
{
    return QDir(binaryFolder()).filePath(QString::fromLatin1(name));
}

void ThrowawayCluster::prepare(QProcess &process) const
{
    const ClusterUser user = clusterUser();
    const pid_t parent = ::getpid();
    // Runs in the child between fork and exec: only async-signal-safe calls.
    process.setChildProcessModifier([user, parent] {
        if (user.switchUser) {
            const gid_t groups[] = {user.gid};
            if (::setgroups(1, groups) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0)
                ::_exit(126);
        }
        // Set after the user change, which clears it: the cluster ends with the test process.
        ::prctl(PR_SET_PDEATHSIG, SIGQUIT);
        if (::getppid() != parent)
            ::_exit(125);
    });
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.remove(QStringLiteral("PGDATA"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_folder.path());
}

ThrowawayCluster::ThrowawayCluster()
    : m_folder(QDir(QStringLiteral("/tmp")).filePath(QStringLiteral("plimsorra-pg-XXXXXX")))
{
    if (!m_folder.isValid())
        throw std::runtime_error("could not make a folder for the test cluster");
    removeAbandonedClusters();
    const ClusterUser user = clusterUser();
    if (user.switchUser && ::chown(m_folder.path().toLocal8Bit().constData(), user.uid, user.gid))
        throw std::runtime_error("could not hand the test cluster's folder to postgres");
    m_socketFolder = m_folder.path();
    const QString data = QDir(m_folder.path()).filePath(QStringLiteral("data"));

    QProcess initdb;
    prepare(initdb);
    initdb.start(program("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"),
                  QStringLiteral("supabase_admin"), QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")});
    if (!initdb.waitForFinished(120000) || initdb.exitStatus() != QProcess::NormalExit
        || initdb.exitCode() != 0)
        throw std::runtime_error(
            ("initdb failed: " + initdb.errorString() + "\n" + processOutput(initdb))
                .toStdString());

    m_server = std::make_unique<QProcess>();
    prepare(*m_server);
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    // The server writes a line for every refused call; into a pipe nobody reads it would fill
    // the pipe and block the server mid-case, so its log goes to a file.
    const QString log = QDir(m_folder.path()).filePath(QStringLiteral("server.log"));
    m_server->setStandardOutputFile(log);
    // Nothing here needs to survive a crash: durability is traded for speed.
    m_server->start(program("postgres"),
                    {QStringLiteral("-D"), data, QStringLiteral("-k"), m_socketFolder,
                     QStringLiteral("-c"), QStringLiteral("listen_addresses="),
                     QStringLiteral("-c"), QStringLiteral("fsync=off"), QStringLiteral("-c"),
                     QStringLiteral("synchronous_commit=off"), QStringLiteral("-c"),
                     QStringLiteral("full_page_writes=off"), QStringLiteral("-c"),
                     QStringLiteral("max_connections=20"), QStringLiteral("-c"),
                     QStringLiteral("TimeZone=UTC")});
    if (!m_server->waitForStarted(30000))
        throw std::runtime_error(
            ("the test cluster did not start: " + m_server->errorString()).toStdString());
    const QByteArray conninfo = connectionString().toUtf8();
    const QDeadlineTimer deadline(60000);
    while (PQping(conninfo.constData()) != PQPING_OK) {
        if (m_server->state() == QProcess::NotRunning || deadline.hasExpired()) {
            m_server->waitForFinished(100);
            QFile written(log);
            const QString text = written.open(QIODevice::ReadOnly)
                ? QString::fromUtf8(written.readAll())
                : QString();
            throw std::runtime_error(("the test cluster did not come up:\n" + text).toStdString());
        }
        QThread::msleep(20);
    }
}

ThrowawayCluster::~ThrowawayCluster()
{
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    // A fast shutdown: the sessions still open are ended, nothing is kept.
    ::kill(pid_t(m_server->processId()), SIGINT);
    if (!m_server->waitForFinished(30000)) {
        m_server->kill();
        m_server->waitForFinished(5000);
    }
}

QString ThrowawayCluster::connectionString() const
{
    return QStringLiteral("host=%1 user=supabase_admin dbname=postgres").arg(m_socketFolder);
}

void ThrowawayCluster::apply(const QStringList &files, const QString &role) const
{
    for (const QString &file : files) {
        QProcess psql;
        psql.setProcessChannelMode(QProcess::MergedChannels);
        psql.start(program("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-v"),
                    QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_socketFolder,
                    QStringLiteral("-U"), role, QStringLiteral("-d"), QStringLiteral("postgres"),
                    QStringLiteral("-f"), file});
        if (!psql.waitForFinished(120000) || psql.exitStatus() != QProcess::NormalExit
            || psql.exitCode() != 0)
            throw std::runtime_error(("applying " + file + " failed:\n" + psql.errorString() + "\n"
                                      + processOutput(psql))
                                         .toStdString());
    }
}

void ThrowawayCluster::push(const QString &tool, const QString &supabaseFolder) const
{
    // The tool works on a project folder of its own: the migrations and its settings, copied so
    // that the notes it keeps there stay out of the repository.
    const QDir project(QDir(m_folder.path()).filePath(QStringLiteral("project")));
    const QString migrations = QDir(supabaseFolder).filePath(QStringLiteral("migrations"));
    if (!project.mkpath(QStringLiteral("supabase/migrations"))
        || !QFile::copy(QDir(supabaseFolder).filePath(QStringLiteral("config.toml")),
                        project.filePath(QStringLiteral("supabase/config.toml"))))
        throw std::runtime_error("could not lay the project folder for the platform's tool");
    for (const QString &file : sqlFilesIn(migrations)) {
        if (!QFile::copy(file,
                         project.filePath(QStringLiteral("supabase/migrations/")
                                          + QFileInfo(file).fileName())))
            throw std::runtime_error(("could not copy " + file).toStdString());
    }
    QString socket = m_socketFolder;
    socket.replace(QLatin1Char('/'), QStringLiteral("%2F"));
    QProcess push;
    push.setProcessChannelMode(QProcess::MergedChannels);
    push.setWorkingDirectory(project.path());
    // The first run installs the tool, a download of its own.
    push.start(tool,
               {QStringLiteral("db"), QStringLiteral("push"), QStringLiteral("--yes"),
                QStringLiteral("--workdir"), project.path(), QStringLiteral("--db-url"),
                QStringLiteral("postgresql://postgres@localhost/postgres?host=") + socket});
    if (!push.waitForFinished(600000) || push.exitStatus() != QProcess::NormalExit)
        throw std::runtime_error(("the platform's tool did not finish: " + push.errorString() + "\n"
                                  + processOutput(push))
                                     .toStdString());
    if (push.exitCode() == kToolUnavailable
        && qEnvironmentVariable("CI") != QLatin1String("true")) {
        // A machine that cannot have the tool applies the same migrations as the same role.
        std::fprintf(stderr,
                     "%s\npsql applies the migrations as postgres instead; CI requires the tool\n",
                     qPrintable(processOutput(push).trimmed()));
        apply(sqlFilesIn(migrations), QStringLiteral("postgres"));
        return;
    }
    if (push.exitCode() != 0)
        throw std::runtime_error(
            ("supabase db push failed:\n" + processOutput(push)).toStdString());
}

QStringList sqlFilesIn(const QString &folder)
{
    QStringList files;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString &name : names)
        files.append(dir.filePath(name));
    return files;
}

} // namespace hosted
