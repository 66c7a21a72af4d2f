#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "hosted/function_cases.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace hosted {

class PgSession;
class ThrowawayCluster;

// One call as both backends answered it, in the one form they are compared in:
// {"answer": {"result": …} or {"error": {"code", "message", "details", "hint"}},
//  "effects": {"<table>": {"inserted": […], "updated": […], "deleted": […]}}}.
struct CaseRun
{
    Json local;
    Json hosted;
    // "ok" or the SQLSTATE code the local backend refused the call with.
    QString localOutcome;
    // The case's answer_has with its placeholders resolved.
    Json answerHas = Json::object();
    // The case's rows_have with its placeholders resolved.
    Json rowsHave = Json::object();
};

// A server function as the migrated catalog declares it.
struct CatalogFunction
{
    struct Argument
    {
        QString name;
        QString type;
    };
    QString name;
    QList<Argument> inputs;
    int defaults = 0; // the last `defaults` inputs may be left out
    bool returnsSet = false;
    QString returnType;
};

// The same seed in the local backend and in a freshly migrated PostgreSQL, laid once per test
// process: the demo workplace (with its sister company) and a small workplace of its own for
// the refusals across workplaces, every table and auth user exported from the local backend and
// loaded into PostgreSQL with the same ids.
class HostedWorld
{
public:
    // Lays the world on first use; throws std::runtime_error (the same reason every time) when
    // it cannot be laid.
    static HostedWorld &instance();
    // Why the world cannot be laid on this machine at all: PostgreSQL 15 is not installed and
    // this is no CI run (CI always has it, and fails without it). None when it can be tried.
    static std::optional<QString> unavailable();
    // Ends the cluster; the process's last act.
    static void shutDown();

    ~HostedWorld();

    // The local side, for a test that replaces one of its handlers for a while.
    localbackend::LocalBackend &local() { return *m_local; }
    // The functions the local backend registers, sorted.
    QStringList localFunctionNames() const;
    // The functions of the migrated catalog's public schema, by name.
    const QHash<QString, QList<CatalogFunction>> &catalog() const { return m_catalog; }
    // The table's rows in the migrated PostgreSQL as the seed left them, each in the JSON form
    // the platform serves a row in.
    const QList<Json> &servedSeedRows(const QString &table) { return hostedSeedRows(table); }

    // Calls the function on a fresh copy of the local seed and, in a transaction rolled back
    // afterwards, on PostgreSQL, as the case's caller. Throws std::runtime_error when the case
    // cannot be made (an unknown caller, a placeholder that names nothing).
    CaseRun run(const FunctionCase &call);

private:
    HostedWorld();
    void layLocalSeed();
    void loadSeedIntoPostgres();
    void readCatalog();
    std::optional<Json> placeholder(const FunctionCase &call, const QString &name);
    Json callLocal(const FunctionCase &call, const Json &params, QString &outcome);
    Json callHosted(const FunctionCase &call, const Json &params, QStringList &changedTables);
    const QList<Json> &localSeedRows(const QString &table);
    const QList<Json> &hostedSeedRows(const QString &table);
    QList<Json> hostedRows(const QString &table);

    struct Caller
    {
        QString userId; // empty: anon
        QString accessToken;
    };

    // The moment of the call a case makes: a fixed instant the seed is laid at, moved on by the
    // real time since, so that the seed and its cases do not hang on the day or hour of the run.
    QDateTime moment() const;
    void followTheMoment();

    QElapsedTimer m_sinceSeed;
    std::shared_ptr<QDateTime> m_now;
    std::unique_ptr<localbackend::LocalBackend> m_local;
    Json m_seed;
    QSet<QString> m_seedIds;
    QHash<QString, Caller> m_callers;
    QHash<QString, Json> m_names;
    QHash<QString, Json> m_resolvedRows;
    QHash<QString, QList<Json>> m_localSeedRows;
    QHash<QString, QList<Json>> m_hostedSeedRows;
    QHash<QString, QList<CatalogFunction>> m_catalog;
    std::unique_ptr<ThrowawayCluster> m_cluster;
    std::unique_ptr<PgSession> m_pg;
};

} // namespace hosted
