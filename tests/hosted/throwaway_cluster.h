#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace hosted {

// A PostgreSQL 15 cluster in a temporary folder, listening on a unix socket only, made and
// started for one test process and gone with it. Run as root (as CI runs), the server runs as the
// unprivileged `postgres` user; it is bound to this process, so a test process that dies takes
// it along instead of leaving it running. PLIMSORRA_PG_BIN names the server's programs
// (/usr/lib/postgresql/15/bin when unset).
class ThrowawayCluster
{
public:
    // Throws std::runtime_error with the server's own output when it does not start.
    ThrowawayCluster();
    ~ThrowawayCluster();
    ThrowawayCluster(const ThrowawayCluster &) = delete;
    ThrowawayCluster &operator=(const ThrowawayCluster &) = delete;

    // libpq's connection string for the superuser (named supabase_admin, as the platform's is)
    // on the database `postgres`.
    QString connectionString() const;
    // Applies the SQL files in order as the role, each as psql applies a migration (stopping at
    // the first error); throws std::runtime_error naming the file and psql's output.
    void apply(const QStringList &files, const QString &role) const;
    // Pushes the migrations of the project folder (supabase/) with the platform's command-line
    // tool (the wrapper scripts/supabase-cli/supabase), as postgres; throws std::runtime_error
    // with the tool's output when a migration fails. Where the tool cannot be had, outside CI,
    // psql applies them as postgres instead.
    void push(const QString &tool, const QString &supabaseFolder) const;

    static QString binaryFolder();

private:
    QString program(const char *name) const;
    void prepare(QProcess &process) const;

    QTemporaryDir m_folder;
    QString m_socketFolder;
    std::unique_ptr<QProcess> m_server;
};

// The SQL files of a folder by file name, the order a fresh project gets them in.
QStringList sqlFilesIn(const QString &folder);

} // namespace hosted
