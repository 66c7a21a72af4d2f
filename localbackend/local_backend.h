#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

#include "localbackend/auth_service.h"
#include "localbackend/http_exchange.h"
#include "localbackend/realtime_hub.h"
#include "localbackend/schema.h"
#include "localbackend/storage_service.h"
#include "localbackend/table_store.h"
#include "platform/json/json.h"

namespace localbackend {

class DataFile;
class LocalBackend;

// What a server function is called with: its parameters (keys in the order the client sent
// them), the caller and the backend, whose tables the handler may read and write.
struct RpcCall
{
    QString name;
    Json params;
    AuthIdentity caller;
    LocalBackend *backend = nullptr;

    // The parameter, or null when the client left it out (as a hosted function's default):
    // a missing key must not be looked up with operator[] on the const parameters.
    const Json &param(const char *key) const;
};

// Returns the function's JSON result; throws platform::RestError (code, message, details,
// hint, optional HTTP status) to refuse, which reaches the client in PostgREST's shape.
using RpcHandler = std::function<Json(const RpcCall &call)>;

// One stored row changed by a request, as a row trigger of the hosted database sees it: an
// INSERT has an empty old record, a DELETE an empty record.
struct RowChange
{
    QString table;
    QString type; // INSERT, UPDATE or DELETE
    Json record = Json::object();
    Json oldRecord = Json::object();
};

// What the hosted database does as a consequence of a change, run after each request that
// changed the table (never for rows laid directly with insertRows, such as seeds). It may write
// to any table; its own changes to triggered tables run their triggers in turn.
using RowTrigger = std::function<void(LocalBackend &backend, const RowChange &change)>;

// What the hosted database's scheduled jobs do as time passes: given the stretch of the backend's
// clock since the last run, it acts on what fell due in it. Run before a request once the clock
// has moved on half a minute or more, so a test moves the injected clock instead of waiting.
using ClockSweep
    = std::function<void(LocalBackend &backend, const QDateTime &from, const QDateTime &until)>;

// One request as handled, for tests; keys, tokens and passwords are replaced by "[redacted]".
struct LoggedRequest
{
    QByteArray method;
    QString path; // percent-decoded
    QString query; // as sent, but with signed-URL tokens redacted
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int status = 0;
};

struct LocalBackendOptions
{
    // The publishable client key every request must carry in its apikey header.
    QString anonKey;
    // The operator's key (role service_role), which passes every row-level rule; empty: one is
    // signed with the secret when the backend starts.
    QString serviceRoleKey;
    // Signs access tokens and (through a derived key) signed storage URLs; 32 bytes at least.
    QByteArray jwtSecret;
    qint64 accessTokenLifetimeSeconds = 3600;
    // Sign-up then answers the new user without a session until confirmUser().
    bool confirmEmail = false;
    int passwordHashIterations = 210000;
    // Where the data is saved after every change and loaded from at start; empty: memory only.
    QString snapshotPath;
    // The data file is rewritten (off the event loop) once the journal of changes since holds
    // this much.
    qint64 journalBytesBeforeRewrite = 8 * 1024 * 1024;
    // A connection is closed when its first request has not arrived whole in this time, or its
    // next one in the idle time after the last (as the hosted gateway times them).
    int firstRequestTimeoutMs = 60'000;
    int idleConnectionTimeoutMs = 75'000;
    // The largest object storage takes, as a hosted project's global upload limit sets it.
    qint64 storageFileSizeLimitBytes = 50LL * 1024 * 1024;
    // The backend's clock; unset: the system clock.
    std::function<QDateTime()> clock;
    // The tables and buckets; unset: Schema::standard().
    std::optional<Schema> schema;

    // Options with a freshly generated secret and anon and service-role keys signed with it.
    static LocalBackendOptions generated();
};

// A stand-in for the hosted backend that answers its HTTP dialect on a loopback port: REST over
// the declared tables, server functions dispatched to registered handlers, password auth with
// JWT sessions and object storage with signed URLs. Not a production server.
class LocalBackend final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LocalBackend)

public:
    // Throws std::invalid_argument when the anon key is empty or the secret is short.
    explicit LocalBackend(LocalBackendOptions options, QObject *parent = nullptr);
    ~LocalBackend() override;

    // Serves on 127.0.0.1 (never another interface); port 0 picks a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // http://127.0.0.1:<port>
    QUrl baseUrl() const;
    const QString &anonKey() const { return m_options.anonKey; }
    // For scripts and seeding as an operator would: every table rule passes. Never for the app.
    const QString &serviceRoleKey() const { return m_options.serviceRoleKey; }

    // Tables
    const Schema &schema() const { return m_tables.schema(); }
    void addTable(TableSchema table);
    // Inserts rows (an object or an array) with defaults and checks; returns the stored rows.
    // Throws HttpFailure (e.g. a 23505 duplicate).
    Json insertRows(const QString &table, const Json &rows);
    // Shared with the store, not copied; const so that a loop over the answer reads the shared
    // rows instead of detaching a copy of the whole table first.
    const QList<Json> rows(const QString &table) const;
    // Changes the rows the match picks, in place, as an UPDATE statement does (see
    // TableStore::update); returns them as stored. A subscriber hears an UPDATE for each row
    // whose values changed and nothing of the rest. Throws HttpFailure, changing nothing.
    QList<Json> updateRows(const QString &table, const TableStore::RowMatch &match,
                           const TableStore::RowEdit &change);
    // Removes the rows the match picks as a DELETE statement does (see TableStore::remove);
    // returns them. Throws HttpFailure, removing nothing.
    QList<Json> deleteRows(const QString &table, const TableStore::RowMatch &match);
    void clearTable(const QString &table);
    TableStore &tables() { return m_tables; }

    // Server functions
    void registerRpc(const QString &name, RpcHandler handler);
    void unregisterRpc(const QString &name);
    // The names of the registered functions, sorted.
    QStringList rpcNames() const;
    // Runs after every request that changed one of the table's rows.
    void addRowTrigger(const QString &table, RowTrigger trigger);
    // Its first stretch starts at the clock's time when it is added.
    void addClockSweep(ClockSweep sweep);

    // Auth
    QString createUser(const QString &email, const QString &password,
                       const Json &metadata = Json::object(), bool confirmed = true);
    void confirmUser(const QString &userId);
    std::optional<Json> user(const QString &userId) const;
    // A session for the user as a password sign-in would answer it.
    Json signIn(const QString &userId);
    void setConfirmEmail(bool required);
    void setAccessTokenLifetime(qint64 seconds);

    // Storage
    void createBucket(const QString &name);
    std::optional<StoredObject> object(const QString &bucket, const QString &path) const;
    void putObject(const QString &bucket, const QString &path, const QByteArray &data,
                   const QString &contentType = QStringLiteral("application/octet-stream"));
    QStringList objectPaths(const QString &bucket) const;

    // Clock
    void setClock(std::function<QDateTime()> clock);
    QDateTime now() const;

    // Request log: the latest requests, at most kRequestLogLimit of them and, beyond the latest
    // one, kRequestLogBodyBytesLimit bytes of bodies.
    static constexpr qsizetype kRequestLogLimit = 5000;
    static constexpr qsizetype kRequestLogBodyBytesLimit = 64 * 1024 * 1024;
    const QList<LoggedRequest> &requestLog() const { return m_log; }
    void clearRequestLog();

    // Snapshot persistence: the whole state as JSON, written atomically.
    Json snapshot() const;
    void restore(const Json &snapshot);
    // Writes the whole state to the path (the options' path when empty, where it then starts a
    // fresh journal); false on failure.
    bool saveSnapshot(const QString &path = {});
    // Whether each change is saved to the options' path as it happens (the default): appended
    // to the journal before it is answered. Seeding turns it off and saves once at the end.
    void setSavesEachChange(bool saves) { m_savesEachChange = saves; }
    // The state saved at a data file's path, its journals' changes applied, as snapshot() gives
    // it; nullopt when there is none or it cannot be read. Reads only: for tools and tests.
    static std::optional<Json> savedState(const QString &path, const Schema &schema);

    // Realtime: the change feed served at /realtime/v1/websocket.
    RealtimeHub &realtime() { return *m_realtime; }

    // Answers one request as the server does; used by the server and directly by tests.
    HttpResponse handle(const HttpRequest &request);
    // The password hashing the request would cost, for the server to do ahead off the event
    // loop, and its result, which the request then takes instead of hashing.
    std::optional<AuthService::PasswordWork> passwordWork(const HttpRequest &request) const;
    void addPasswordResult(const AuthService::PasswordWork &work, const QString &result);

signals:
    void requestHandled(const localbackend::LoggedRequest &request);

private:
    HttpResponse route(const HttpRequest &request, const QString &decodedPath,
                       const QList<QPair<QString, QString>> &query, bool &changed);
    HttpResponse callRpc(const QString &name, const HttpRequest &request,
                         const QList<QPair<QString, QString>> &query);
    AuthIdentity restIdentity(const HttpRequest &request) const;
    // What the row-level rules read about a caller.
    PolicyCaller policyCaller(const AuthIdentity &identity) const;
    AuthIdentity tokenIdentity(const QString &accessToken) const;
    bool mayReachObject(const AuthIdentity &caller, const QString &bucket,
                        const QString &path) const;
    qint64 nowMicros() const;
    void record(const HttpRequest &request, const QString &decodedPath, int status);
    void changed();
    // Appends what changed since the last save to the journal.
    void saveChanges();
    // Takes the state as it stands for the saved one.
    void rememberSaved();
    void loadSaved();
    // The triggered tables' rows as they stand (shared, not copied).
    QHash<QString, QList<Json>> triggeredRows() const;
    // Runs the triggers of every row changed since the rows given, then of what they changed.
    void runRowTriggers(QHash<QString, QList<Json>> before);
    void sweepClock();

    class Server;
    LocalBackendOptions m_options;
    TableStore m_tables;
    AuthService m_auth;
    StorageService m_storage;
    QHash<QString, RpcHandler> m_rpcs;
    QHash<QString, QList<RowTrigger>> m_rowTriggers;
    QList<ClockSweep> m_clockSweeps;
    QDateTime m_sweptUntil;
    QList<LoggedRequest> m_log;
    qsizetype m_loggedBytes = 0;
    std::unique_ptr<Server> m_server;
    std::unique_ptr<RealtimeHub> m_realtime;
    bool m_savesEachChange = true;
    std::unique_ptr<DataFile> m_dataFile;
    // The state as last saved: rows shared with the store, so that a table no write touched is
    // known at a glance; auth and storage as written.
    QHash<QString, QList<Json>> m_savedTables;
    QByteArray m_savedAuth;
    QByteArray m_savedStorage;
    // Whether a request may have changed them since (their state is compared only then).
    bool m_authTouched = false;
    bool m_storageTouched = false;
};

} // namespace localbackend
