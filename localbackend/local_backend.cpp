#include "localbackend/local_backend.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QLoggingCategory>
#include <QPointer>
#include <QSaveFile>
#include <QTcpServer>
#include <QTimer>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>
#include <unordered_map>

#ifdef Q_OS_UNIX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

#include "localbackend/crypto.h"
#include "localbackend/data_file.h"
#include "localbackend/function_signatures.h"
#include "localbackend/percent_encoding.h"
#include "platform/errors/errors.h"

Q_LOGGING_CATEGORY(lcLocalBackend, "plimsorra.localbackend")

namespace localbackend {

namespace {
constexpr int kMinimumSecretLength = 32;
// The hosted API's gateway reads a request's line and each header into buffers of 8 KB, four of
// them at most: past that it refuses the request before any service sees it.
constexpr qsizetype kGatewayBufferBytes = 8 * 1024;
constexpr qsizetype kGatewayHeaderBytes = 4 * kGatewayBufferBytes;

// The gateway's refusal of a request too large to read, or none.
std::optional<HttpResponse> gatewayRefusal(const HttpRequest &request)
{
    // "GET " + path + "?" + query + " HTTP/1.1"
    const qsizetype requestLine
        = request.method.size() + 1 + request.path.size() + 1 + request.query.size() + 9;
    if (requestLine > kGatewayBufferBytes)
        return HttpResponse::json(414, Json{{"message", "URI too long"}});
    qsizetype headerBytes = 0;
    for (const auto &[name, value] : request.headers) {
        const qsizetype line = name.size() + 2 + value.size();
        headerBytes += line + 2;
        if (line > kGatewayBufferBytes || headerBytes > kGatewayHeaderBytes)
            return HttpResponse::json(431, Json{{"message", "Request Header Fields Too Large"}});
    }
    return std::nullopt;
}

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

bool isIdentifier(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}

int statusForCode(const QString &code, bool authenticated)
{
    if (code == QLatin1String("23505") || code == QLatin1String("23503"))
        return 409;
    if (code == QLatin1String("42501"))
        return authenticated ? 403 : 401;
    if (code == QLatin1String("PGRST116"))
        return 406;
    if (code == QLatin1String("PGRST202") || code == QLatin1String("42883")
        || code == QLatin1String("PGRST205") || code == QLatin1String("42P01"))
        return 404;
    return 400;
}

const QList<QByteArray> &secretHeaders()
{
    static const QList<QByteArray> names
        = {"apikey", "authorization", "cookie", "proxy-authorization", "x-api-key"};
    return names;
}

QByteArray redactedBody(const QString &path, const QByteArray &body)
{
    if (!path.startsWith(QLatin1String("/auth/v1/")) || body.isEmpty())
        return body;
    try {
        Json json = Json::parse(body.toStdString());
        if (json.is_object()) {
            for (const char *key : {"password", "refresh_token", "access_token", "code_verifier"}) {
                if (json.contains(key))
                    json[key] = "[redacted]";
            }
            return platform::json::dump(json);
        }
    } catch (const std::exception &) { }
    return "[redacted]";
}

QString redactedQuery(const QByteArray &rawQuery)
{
    QStringList parts;
    for (const QByteArray &part : rawQuery.split('&')) {
        if (part.startsWith("token=") || part.startsWith("apikey="))
            parts.append(QString::fromLatin1(part.left(part.indexOf('=') + 1)) + "[redacted]");
        else
            parts.append(QString::fromUtf8(part));
    }
    return rawQuery.isEmpty() ? QString() : parts.join(QLatin1Char('&'));
}

// A row's primary key as one text, to pair its versions before and after a write.
std::string backendRowKey(const TableSchema *table, const Json &row)
{
    if (!table || table->primaryKey.isEmpty())
        return platform::json::dump(row).toStdString();
    std::string key;
    for (const QString &column : table->primaryKey) {
        key += platform::json::valueAt(row, column.toUtf8().constData()).dump();
        key += '\x1f';
    }
    return key;
}

QList<RowChange> rowChangesBetween(const Schema &schema, const QString &table,
                                   const QList<Json> &before, const QList<Json> &after)
{
    const TableSchema *declared = schema.table(table);
    std::unordered_map<std::string, const Json *> earlier;
    earlier.reserve(static_cast<std::size_t>(before.size()));
    for (const Json &row : before)
        earlier.emplace(backendRowKey(declared, row), &row);
    QList<RowChange> changes;
    for (const Json &row : after) {
        const auto found = earlier.find(backendRowKey(declared, row));
        if (found == earlier.end()) {
            changes.append(RowChange{table, QStringLiteral("INSERT"), row, Json::object()});
            continue;
        }
        if (*found->second != row)
            changes.append(RowChange{table, QStringLiteral("UPDATE"), row, *found->second});
        earlier.erase(found);
    }
    // What is left was removed, reported in the order it was stored.
    for (const Json &row : before) {
        if (earlier.count(backendRowKey(declared, row)))
            changes.append(RowChange{table, QStringLiteral("DELETE"), Json::object(), row});
    }
    return changes;
}

// The saved state with the journals' changes applied: each table change puts rows in place of
// those with their key and removes the rows named; auth and storage are saved whole, so the last
// of each stands.
Json replayedState(const Schema &schema, Json state, const QList<Json> &changes)
{
    if (!state.is_object())
        state = Json::object();
    Json &tables = state["tables"];
    if (!tables.is_object())
        tables = Json::object();
    for (const Json &change : changes) {
        for (const char *whole : {"auth", "storage"}) {
            if (change.contains(whole))
                state[whole] = change.at(whole);
        }
        const Json &changed = platform::json::valueAt(change, "tables");
        if (!changed.is_object())
            continue;
        for (const auto &[name, edit] : changed.items()) {
            const TableSchema *declared = schema.table(QString::fromStdString(name));
            Json &rows = tables[name];
            if (!rows.is_array())
                rows = Json::array();
            std::unordered_map<std::string, std::size_t> position;
            for (std::size_t i = 0; i < rows.size(); ++i)
                position.emplace(backendRowKey(declared, rows[i]), i);
            std::vector<bool> removed(rows.size(), false);
            for (const Json &row : platform::json::valueAt(edit, "delete")) {
                const auto found = position.find(backendRowKey(declared, row));
                if (found != position.end()) {
                    removed[found->second] = true;
                    position.erase(found);
                }
            }
            for (const Json &row : platform::json::valueAt(edit, "put")) {
                const std::string key = backendRowKey(declared, row);
                const auto found = position.find(key);
                if (found != position.end()) {
                    rows[found->second] = row;
                } else {
                    position.emplace(key, rows.size());
                    rows.push_back(row);
                    removed.push_back(false);
                }
            }
            Json kept = Json::array();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (!removed[i])
                    kept.push_back(std::move(rows[i]));
            }
            rows = std::move(kept);
        }
    }
    return state;
}

// Moves an unreadable data file and its journals aside, for inspection, so that what is laid
// next starts afresh instead of being overwritten or joined to them.
void moveAside(const QString &path)
{
    const QString aside = path + QStringLiteral(".unreadable");
    QFile::remove(aside);
    QFile::rename(path, aside);
    const QFileInfo info(path);
    const QStringList journals
        = info.dir().entryList({info.fileName() + QStringLiteral(".journal-*")}, QDir::Files);
    for (const QString &name : journals) {
        const QString journal = info.dir().filePath(name);
        QFile::remove(journal + QStringLiteral(".unreadable"));
        QFile::rename(journal, journal + QStringLiteral(".unreadable"));
    }
}

HttpResponse failureResponse(const HttpFailure &failure)
{
    return HttpResponse::json(failure.status(), failure.body());
}

QString serviceRoleKeySignedWith(const QByteArray &secret)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Json claims = {{"iss", "plimsorra-local-backend"},
                         {"role", "service_role"},
                         {"iat", now},
                         {"exp", now + 10LL * 365 * 24 * 3600}};
    return QString::fromLatin1(crypto::signJwt(claims, secret));
}

bool isServiceRole(const AuthIdentity &identity)
{
    return identity.role == QLatin1String("service_role");
}

// Qt's HTTP client sends a request over about 16 KB in two writes without turning Nagle off,
// so the second waits for the first's acknowledgement, which the kernel holds back 40 ms in the
// hope of sending it with an answer that cannot come before the whole request has. Asking for
// quick acknowledgements (the kernel drops back to delayed ones by itself, so after every
// request and answer) lets such a request arrive at once. Nothing on the wire changes.
void acknowledgeQuickly(QTcpSocket *socket)
{
#ifdef TCP_QUICKACK
    const qintptr descriptor = socket->socketDescriptor();
    if (descriptor < 0)
        return;
    const int on = 1;
    ::setsockopt(int(descriptor), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket);
#endif
}
} // namespace

// Each connection carries a deadline: the next request must have arrived whole before it, and
// one that has not is closed. Bytes that trickle in never extend it, so a connection that sends
// half a request, or nothing, holds nothing for long.
class DeadlineTcpServer final : public QTcpServer
{
public:
    DeadlineTcpServer(int firstRequestMs, int idleMs, QObject *parent)
        : QTcpServer(parent)
        , m_firstRequestMs(firstRequestMs)
        , m_idleMs(idleMs)
    { }

    static constexpr const char *deadlineName = "plimsorraRequestDeadline";

    // A request arrived whole: the next one has the idle time to come.
    void requestArrived(QTcpSocket *socket) const { restart(socket, m_idleMs); }
    // The connection is the WebSocket server's now, which keeps its own time.
    static void handedOver(QTcpSocket *socket)
    {
        delete socket->findChild<QTimer *>(QLatin1String(deadlineName), Qt::FindDirectChildrenOnly);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        auto *deadline = new QTimer(socket);
        deadline->setObjectName(QLatin1String(deadlineName));
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, &QTcpSocket::abort);
        restart(socket, m_firstRequestMs);
        addPendingConnection(socket);
    }

private:
    static void restart(QTcpSocket *socket, int ms)
    {
        if (auto *deadline
            = socket->findChild<QTimer *>(QLatin1String(deadlineName), Qt::FindDirectChildrenOnly))
            deadline->start(ms);
    }

    int m_firstRequestMs;
    int m_idleMs;
};

class LocalBackend::Server final : public QAbstractHttpServer
{
public:
    explicit Server(LocalBackend *backend)
        : m_backend(backend)
    { }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override
    {
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        acknowledgeQuickly(socket);
        if (m_connections)
            m_connections->requestArrived(socket);
        // Qt 6.4 offers a WebSocket upgrade here first and hands the socket to its WebSocket
        // server only when this answers true; any response written now would precede the
        // handshake and break it. Upgrades elsewhere are refused by answering false.
        if (request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive)
            == 0) {
            if (request.url().path() != QLatin1String("/realtime/v1/websocket"))
                return false;
            const QUrlQuery query(request.url());
            if (RealtimeHub::serializerFor(query.queryItemValue(QStringLiteral("vsn")),
                                           query.hasQueryItem(QStringLiteral("vsn")))) {
                DeadlineTcpServer::handedOver(socket);
                return true;
            }
            // Refused as plain HTTP, before any handshake: a client told why at once rather
            // than a socket closed after it opened.
            writeResponse(request.method() == QHttpServerRequest::Method::Head, socket,
                          HttpResponse::json(400,
                                             Json{{"message", "unsupported vsn"},
                                                  {"hint", "Use vsn=1.0.0 or vsn=2.0.0."}}));
            return false;
        }
        HttpRequest exchange;
        exchange.method = methodName(request.method());
        const QUrl url = request.url();
        exchange.path = url.path(QUrl::FullyEncoded).toUtf8();
        exchange.query = url.query(QUrl::FullyEncoded).toUtf8();
        exchange.headers = request.headers();
        exchange.body = request.body();
        const bool head = request.method() == QHttpServerRequest::Method::Head;
        if (const std::optional<AuthService::PasswordWork> work
            = m_backend->passwordWork(exchange)) {
            // A password is hashed on a worker, then the request is answered here as any other,
            // with the result at hand: the slow part holds up no one else's request.
            QPointer<QTcpSocket> connection(socket);
            QtConcurrent::run([work = *work] {
                return work.run();
            }).then(this, [this, connection, exchange, head, work = *work](QString result) {
                m_backend->addPasswordResult(work, result);
                const HttpResponse response = m_backend->handle(exchange);
                if (connection)
                    writeResponse(head, connection, response);
            });
            return true;
        }
        writeResponse(head, socket, m_backend->handle(exchange));
        return true;
    }

    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override { }

public:
    // Serves on the loopback port through a listener that keeps the connections' deadlines.
    bool listenOn(quint16 port, int firstRequestMs, int idleMs)
    {
        auto *connections = new DeadlineTcpServer(firstRequestMs, idleMs, this);
        if (!connections->listen(QHostAddress::LocalHost, port)) {
            delete connections;
            return false;
        }
        m_connections = connections;
        bind(connections);
        return true;
    }

private:
    DeadlineTcpServer *m_connections = nullptr;
    void writeResponse(bool head, QTcpSocket *socket, const HttpResponse &response)
    {
        // Head and body go to the socket in one turn of the event loop: written through the
        // responder, each went out on a write notification of its own, and the body was copied
        // into the socket's buffer on the way. The body is handed over shared, not copied.
        socket->write(httpResponseHead(response));
        // A HEAD answer is its head alone, or its body would be read as the next answer.
        if (!head)
            socket->write(response.body);
        socket->flush();
        acknowledgeQuickly(socket);
    }

    LocalBackend *m_backend;
};

LocalBackendOptions LocalBackendOptions::generated()
{
    LocalBackendOptions options;
    options.jwtSecret = crypto::base64Url(crypto::randomBytes(48));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const Json claims = {{"iss", "plimsorra-local-backend"},
                         {"role", "anon"},
                         {"iat", now},
                         {"exp", now + 10LL * 365 * 24 * 3600}};
    options.anonKey = QString::fromLatin1(crypto::signJwt(claims, options.jwtSecret));
    options.serviceRoleKey = serviceRoleKeySignedWith(options.jwtSecret);
    return options;
}

LocalBackend::LocalBackend(LocalBackendOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_tables(m_options.schema ? *m_options.schema : Schema::standard())
    , m_auth(AuthService::Settings{m_options.jwtSecret,
                                   m_options.accessTokenLifetimeSeconds,
                                   m_options.confirmEmail,
                                   m_options.passwordHashIterations,
                                   {}})
    , m_storage(crypto::hmacSha256(m_options.jwtSecret, "storage signed urls"),
                m_tables.schema().buckets())
{
    if (m_options.anonKey.isEmpty())
        throw std::invalid_argument("LocalBackend: an anon key is required");
    if (m_options.jwtSecret.size() < kMinimumSecretLength)
        throw std::invalid_argument("LocalBackend: the JWT secret must have 32 bytes at least");
    if (m_options.serviceRoleKey.isEmpty())
        m_options.serviceRoleKey = serviceRoleKeySignedWith(m_options.jwtSecret);
    m_storage.setFileSizeLimit(m_options.storageFileSizeLimitBytes);
    m_storage.setAccessRule(
        [this](const AuthIdentity &caller, const QString &bucket, const QString &path) {
            return mayReachObject(caller, bucket, path);
        });
    if (!m_options.snapshotPath.isEmpty())
        loadSaved();
    m_realtime = std::make_unique<RealtimeHub>(
        QStringList{m_options.anonKey, m_options.serviceRoleKey},
        [this](const QString &table) { return m_tables.rows(table); },
        [this](const QString &table) {
            const TableSchema *declared = m_tables.schema().table(table);
            return declared ? declared->primaryKey : QStringList();
        },
        [this](const QString &table, const QString &column) -> const Column * {
            const TableSchema *declared = m_tables.schema().table(table);
            return declared ? declared->column(column) : nullptr;
        });
    m_realtime->setColumnsOf([this](const QString &table) {
        const TableSchema *declared = m_tables.schema().table(table);
        return declared ? declared->columns : QList<Column>();
    });
    m_realtime->setClock([this] { return now(); });
    m_realtime->setReadRule(
        [this](const QString &accessToken, const QString &table, const Json &row) {
            const TableSchema *declared = m_tables.schema().table(table);
            if (!declared || !declared->policy)
                return true;
            return policyCaller(tokenIdentity(accessToken))
                .allows(*declared->policy, RowCommand::Select, row);
        });
}

LocalBackend::~LocalBackend() = default;

bool LocalBackend::listen(quint16 port)
{
    if (!m_server) {
        m_server = std::make_unique<Server>(this);
        connect(m_server.get(), &QAbstractHttpServer::newWebSocketConnection, this, [this] {
            while (m_server->hasPendingWebSocketConnections())
                m_realtime->accept(m_server->nextPendingWebSocketConnection());
        });
    }
    return m_server->listenOn(port, m_options.firstRequestTimeoutMs,
                              m_options.idleConnectionTimeoutMs);
}

quint16 LocalBackend::port() const
{
    if (!m_server)
        return 0;
    const QList<quint16> ports = m_server->serverPorts();
    return ports.isEmpty() ? 0 : ports.first();
}

QUrl LocalBackend::baseUrl() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(port());
    return url;
}

void LocalBackend::addTable(TableSchema table)
{
    m_tables.addTable(std::move(table));
}

Json LocalBackend::insertRows(const QString &table, const Json &rows)
{
    Json stored = m_tables.insert(table, rows, nowMicros());
    changed();
    return stored;
}

// The list shares the store's rows. Loops here bind it to a const list first: a range-for over
// the non-const temporary itself detaches it, copying every row of the table to read them.
const QList<Json> LocalBackend::rows(const QString &table) const
{
    return m_tables.rows(table);
}

QList<Json> LocalBackend::updateRows(const QString &table, const TableStore::RowMatch &match,
                                     const TableStore::RowEdit &change)
{
    QList<Json> updated = m_tables.update(table, match, change, nowMicros());
    if (!updated.isEmpty())
        changed();
    return updated;
}

QList<Json> LocalBackend::deleteRows(const QString &table, const TableStore::RowMatch &match)
{
    QList<Json> removed = m_tables.remove(table, match);
    if (!removed.isEmpty())
        changed();
    return removed;
}

void LocalBackend::clearTable(const QString &table)
{
    m_tables.clear(table);
    changed();
}

void LocalBackend::registerRpc(const QString &name, RpcHandler handler)
{
    m_rpcs.insert(name, std::move(handler));
}

void LocalBackend::unregisterRpc(const QString &name)
{
    m_rpcs.remove(name);
}

QStringList LocalBackend::rpcNames() const
{
    QStringList names = m_rpcs.keys();
    names.sort();
    return names;
}

void LocalBackend::addRowTrigger(const QString &table, RowTrigger trigger)
{
    m_rowTriggers[table].append(std::move(trigger));
}

void LocalBackend::addClockSweep(ClockSweep sweep)
{
    if (m_clockSweeps.isEmpty())
        m_sweptUntil = now();
    m_clockSweeps.append(std::move(sweep));
}

void LocalBackend::sweepClock()
{
    constexpr qint64 kSweepEveryMs = 30 * 1000;
    if (m_clockSweeps.isEmpty())
        return;
    const QDateTime current = now();
    if (m_sweptUntil.msecsTo(current) < kSweepEveryMs)
        return;
    const QDateTime from = std::exchange(m_sweptUntil, current);
    const QList<ClockSweep> sweeps = m_clockSweeps;
    for (const ClockSweep &sweep : sweeps) {
        try {
            sweep(*this, from, current);
        } catch (const std::exception &e) {
            qCWarning(lcLocalBackend) << "a scheduled job failed:" << e.what();
        }
    }
}

QHash<QString, QList<Json>> LocalBackend::triggeredRows() const
{
    QHash<QString, QList<Json>> rows;
    for (auto it = m_rowTriggers.cbegin(); it != m_rowTriggers.cend(); ++it)
        rows.insert(it.key(), m_tables.rows(it.key()));
    return rows;
}

void LocalBackend::runRowTriggers(QHash<QString, QList<Json>> before)
{
    // A trigger that changes a triggered table starts another round; a chain that never settles
    // is a fault of the triggers, cut short rather than run forever.
    for (int round = 0; round < 8; ++round) {
        const QHash<QString, QList<Json>> after = triggeredRows();
        QList<RowChange> changes;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const QList<Json> previous = before.value(it.key());
            if (previous.size() == it->size() && previous.constData() == it->constData())
                continue;
            changes.append(rowChangesBetween(m_tables.schema(), it.key(), previous, *it));
        }
        if (changes.isEmpty())
            return;
        before = after;
        for (const RowChange &change : std::as_const(changes)) {
            const QList<RowTrigger> triggers = m_rowTriggers.value(change.table);
            for (const RowTrigger &trigger : triggers) {
                try {
                    trigger(*this, change);
                } catch (const std::exception &e) {
                    qCWarning(lcLocalBackend)
                        << "a row trigger of" << change.table << "failed:" << e.what();
                }
            }
        }
    }
    qCWarning(lcLocalBackend) << "row triggers kept changing their own tables; stopped";
}

QString LocalBackend::createUser(const QString &email, const QString &password,
                                 const Json &metadata, bool confirmed)
{
    m_authTouched = true;
    const QString id = m_auth.createUser(email, password, metadata, confirmed, nowMicros());
    changed();
    return id;
}

void LocalBackend::confirmUser(const QString &userId)
{
    m_authTouched = true;
    m_auth.confirmUser(userId, nowMicros());
    changed();
}

std::optional<Json> LocalBackend::user(const QString &userId) const
{
    return m_auth.userJson(userId);
}

Json LocalBackend::signIn(const QString &userId)
{
    m_authTouched = true;
    Json session = m_auth.issueSession(userId, nowMicros());
    changed();
    return session;
}

void LocalBackend::setConfirmEmail(bool required)
{
    m_auth.settings().confirmEmail = required;
}

void LocalBackend::setAccessTokenLifetime(qint64 seconds)
{
    m_auth.settings().accessTokenLifetimeSeconds = seconds;
}

void LocalBackend::createBucket(const QString &name)
{
    m_storage.addBucket(name);
}

std::optional<StoredObject> LocalBackend::object(const QString &bucket, const QString &path) const
{
    return m_storage.object(bucket, path);
}

void LocalBackend::putObject(const QString &bucket, const QString &path, const QByteArray &data,
                             const QString &contentType)
{
    StoredObject object;
    object.data = data;
    object.contentType = contentType;
    object.createdAt = nowMicros();
    object.updatedAt = object.createdAt;
    m_storage.putObject(bucket, path, object);
    m_storageTouched = true;
    changed();
}

QStringList LocalBackend::objectPaths(const QString &bucket) const
{
    return m_storage.paths(bucket);
}

void LocalBackend::setClock(std::function<QDateTime()> clock)
{
    m_options.clock = std::move(clock);
}

QDateTime LocalBackend::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
}

qint64 LocalBackend::nowMicros() const
{
    return now().toMSecsSinceEpoch() * 1000;
}

void LocalBackend::clearRequestLog()
{
    m_log.clear();
    m_loggedBytes = 0;
}

Json LocalBackend::snapshot() const
{
    return {{"version", 1},
            {"tables", m_tables.snapshot()},
            {"auth", m_auth.snapshot()},
            {"storage", m_storage.snapshot()}};
}

void LocalBackend::restore(const Json &snapshot)
{
    m_tables.restore(snapshot.value("tables", Json::object()));
    m_auth.restore(snapshot.value("auth", Json::object()));
    m_storage.restore(snapshot.value("storage", Json::object()));
}

bool LocalBackend::saveSnapshot(const QString &path)
{
    if (m_dataFile && (path.isEmpty() || path == m_options.snapshotPath)) {
        if (!m_storage.writeObjectFiles() || !m_dataFile->writeWhole(snapshot()))
            return false;
        rememberSaved();
        return true;
    }
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    // The data holds the accounts' password hashes: only the user may read it.
    if (!file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    const QByteArray bytes = platform::json::dump(snapshot());
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

std::optional<Json> LocalBackend::savedState(const QString &path, const Schema &schema)
{
    DataFile file(path);
    std::optional<DataFile::Loaded> loaded = file.load();
    if (!loaded || (loaded->state.empty() && loaded->changes.isEmpty()))
        return std::nullopt;
    return replayedState(schema, std::move(loaded->state), loaded->changes);
}

void LocalBackend::loadSaved()
{
    m_storage.setObjectFolder(m_options.snapshotPath + QStringLiteral(".objects"));
    m_dataFile = std::make_unique<DataFile>(m_options.snapshotPath);
    bool restored = false;
    if (std::optional<DataFile::Loaded> loaded = m_dataFile->load()) {
        try {
            const bool versioned
                = loaded->state.empty() || loaded->state.value("version", Json()) == Json(1);
            if (versioned) {
                restore(
                    replayedState(m_tables.schema(), std::move(loaded->state), loaded->changes));
                restored = true;
            }
        } catch (const std::exception &) { }
    }
    if (!restored) {
        // Keep the unreadable state for inspection instead of overwriting it with an empty one.
        moveAside(m_options.snapshotPath);
        qCWarning(lcLocalBackend) << "saved data could not be read; moved aside to"
                                  << m_options.snapshotPath + QStringLiteral(".unreadable");
        restore(Json::object());
        m_dataFile = std::make_unique<DataFile>(m_options.snapshotPath);
    }
    m_storage.removeUnnamedObjectFiles();
    rememberSaved();
}

void LocalBackend::rememberSaved()
{
    m_savedTables.clear();
    for (const TableSchema &table : m_tables.schema().tables())
        m_savedTables.insert(table.name, m_tables.rows(table.name));
    m_savedAuth = platform::json::dump(m_auth.snapshot());
    m_savedStorage = platform::json::dump(m_storage.snapshot());
    m_authTouched = false;
    m_storageTouched = false;
}

void LocalBackend::saveChanges()
{
    Json change = Json::object();
    Json tables = Json::object();
    for (const TableSchema &table : m_tables.schema().tables()) {
        const QList<Json> current = m_tables.rows(table.name);
        const QList<Json> saved = m_savedTables.value(table.name);
        if (current.size() == saved.size()
            && (current.isEmpty() || current.constData() == saved.constData()))
            continue;
        const QList<RowChange> changes
            = rowChangesBetween(m_tables.schema(), table.name, saved, current);
        m_savedTables.insert(table.name, current);
        if (changes.isEmpty())
            continue;
        Json put = Json::array();
        Json removed = Json::array();
        for (const RowChange &rowChange : changes) {
            if (rowChange.type == QLatin1String("DELETE"))
                removed.push_back(rowChange.oldRecord);
            else
                put.push_back(rowChange.record);
        }
        tables[table.name.toStdString()]
            = Json{{"put", std::move(put)}, {"delete", std::move(removed)}};
    }
    if (!tables.empty())
        change["tables"] = std::move(tables);
    if (std::exchange(m_authTouched, false)) {
        Json auth = m_auth.snapshot();
        QByteArray text = platform::json::dump(auth);
        if (text != m_savedAuth) {
            change["auth"] = std::move(auth);
            m_savedAuth = std::move(text);
        }
    }
    if (std::exchange(m_storageTouched, false)) {
        if (!m_storage.writeObjectFiles())
            qCWarning(lcLocalBackend)
                << "an object could not be written beside" << m_options.snapshotPath;
        Json storage = m_storage.snapshot();
        QByteArray text = platform::json::dump(storage);
        if (text != m_savedStorage) {
            change["storage"] = std::move(storage);
            m_savedStorage = std::move(text);
        }
    }
    if (change.empty())
        return;
    if (!m_dataFile->append(change)) {
        qCWarning(lcLocalBackend) << "a change could not be saved to" << m_options.snapshotPath;
        return;
    }
    if (m_dataFile->journalBytes() < m_options.journalBytesBeforeRewrite || m_dataFile->rewriting())
        return;
    // The rows are shared copies: the store detaches its own before it next writes them, so
    // the worker reads them as they stand now while requests go on.
    QHash<QString, QList<Json>> rows = m_savedTables;
    QStringList order;
    for (const TableSchema &table : m_tables.schema().tables())
        order.append(table.name);
    Json auth = m_auth.snapshot();
    Json storage = m_storage.snapshot();
    m_dataFile->rewriteInBackground([rows = std::move(rows), order = std::move(order),
                                     auth = std::move(auth), storage = std::move(storage)] {
        Json tables = Json::object();
        for (const QString &name : order) {
            const QList<Json> tableRows = rows.value(name);
            if (tableRows.isEmpty())
                continue;
            Json list = Json::array();
            for (const Json &row : tableRows)
                list.push_back(row);
            tables[name.toStdString()] = std::move(list);
        }
        return Json{
            {"version", 1}, {"tables", std::move(tables)}, {"auth", auth}, {"storage", storage}};
    });
}

void LocalBackend::changed()
{
    if (m_realtime)
        m_realtime->publishChanges();
    if (!m_dataFile || !m_savesEachChange)
        return;
    // The first change a new data file sees writes it whole: the journal always follows a file.
    if (!QFile::exists(m_options.snapshotPath)) {
        if (!saveSnapshot())
            qCWarning(lcLocalBackend)
                << "the data could not be written to" << m_options.snapshotPath;
        return;
    }
    saveChanges();
}

void LocalBackend::record(const HttpRequest &request, const QString &decodedPath, int status)
{
    LoggedRequest entry;
    entry.method = request.method;
    entry.path = decodedPath;
    entry.query = redactedQuery(request.query);
    for (const auto &[name, value] : request.headers) {
        const bool secret = secretHeaders().contains(name.toLower());
        entry.headers.append({name, secret ? QByteArray("[redacted]") : value});
    }
    entry.body = redactedBody(decodedPath, request.body);
    entry.status = status;
    m_log.append(entry);
    m_loggedBytes += entry.body.size();
    // A server left running keeps only the latest requests: the oldest go first once there are
    // too many or their bodies hold too much.
    while (m_log.size() > kRequestLogLimit
           || (m_log.size() > 1 && m_loggedBytes > kRequestLogBodyBytesLimit)) {
        m_loggedBytes -= m_log.constFirst().body.size();
        m_log.removeFirst();
    }
    emit requestHandled(entry);
}

HttpResponse LocalBackend::handle(const HttpRequest &request)
{
    if (std::optional<HttpResponse> refused = gatewayRefusal(request)) {
        refused->setHeader("Access-Control-Allow-Origin", "*");
        return *refused;
    }
    const auto decoded = percentDecode(request.path);
    const QString decodedPath = decoded ? *decoded : QString::fromUtf8(request.path);
    HttpResponse response;
    bool mutated = false;
    sweepClock();
    const QHash<QString, QList<Json>> before = triggeredRows();
    try {
        const auto query = decodeQuery(request.query);
        if (!query)
            throw restFailure(
                400, QStringLiteral("PGRST100"),
                QStringLiteral("The query string is not valid percent-encoded UTF-8"));
        response = route(request, decodedPath, *query, mutated);
    } catch (const HttpFailure &failure) {
        response = failureResponse(failure);
    } catch (const std::exception &e) {
        qCWarning(lcLocalBackend) << "request failed unexpectedly:" << e.what();
        response = failureResponse(
            restFailure(500, QStringLiteral("XX000"), QString::fromUtf8(e.what())));
    }
    response.setHeader("Access-Control-Allow-Origin", "*");
    if (mutated && response.status < 400)
        runRowTriggers(before);
    record(request, decodedPath, response.status);
    if (mutated && response.status < 400)
        changed();
    return response;
}

AuthIdentity LocalBackend::restIdentity(const HttpRequest &request) const
{
    const QByteArray header = request.header("Authorization").trimmed();
    if (header.isEmpty())
        return {};
    if (!header.startsWith("Bearer ") && !header.startsWith("bearer "))
        throw restFailure(401, QStringLiteral("PGRST301"),
                          QStringLiteral("Authorization header must be a bearer token"));
    const QByteArray token = header.mid(7).trimmed();
    if (crypto::constantTimeEqual(token, m_options.anonKey.toUtf8()))
        return {};
    const auto check = m_auth.checkAccessToken(token, nowMicros());
    if (check.problem == crypto::JwtProblem::Expired)
        throw restFailure(401, QStringLiteral("PGRST303"), QStringLiteral("JWT expired"));
    if (check.problem == crypto::JwtProblem::BadSignature)
        throw restFailure(401, QStringLiteral("PGRST301"),
                          QStringLiteral("JWSError JWSInvalidSignature"));
    if (check.problem != crypto::JwtProblem::None)
        throw restFailure(401, QStringLiteral("PGRST301"),
                          QStringLiteral("JWSError (CompactDecodeError Invalid number of parts)"));
    return m_auth.identityOf(check.claims);
}

HttpResponse LocalBackend::route(const HttpRequest &request, const QString &decodedPath,
                                 const QList<QPair<QString, QString>> &query, bool &changed)
{
    const QByteArray &path = request.path;
    changed = request.method != "GET" && request.method != "HEAD";
    if (request.method == "OPTIONS") {
        HttpResponse response = HttpResponse::empty(204);
        response.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, PATCH, DELETE, HEAD");
        response.setHeader("Access-Control-Allow-Headers", "*");
        return response;
    }
    const bool signedDownload = path.startsWith("/storage/v1/")
        && StorageService::isSignedDownload(request.method, path.mid(12));
    if (!signedDownload) {
        const QByteArray apikey = request.header("apikey");
        if (!request.hasHeader("apikey")) {
            throw HttpFailure(401,
                              Json{{"message", "No API key found in request"},
                                   {"hint",
                                    "No `apikey` request header or url param was "
                                    "found."}});
        }
        const bool anonKey = crypto::constantTimeEqual(apikey, m_options.anonKey.toUtf8());
        const bool serviceKey
            = crypto::constantTimeEqual(apikey, m_options.serviceRoleKey.toUtf8());
        if (!anonKey && !serviceKey) {
            throw HttpFailure(401,
                              Json{{"message", "Invalid API key"},
                                   {"hint",
                                    "Double check your Supabase `anon` or "
                                    "`service_role` API key."}});
        }
    }
    if (path.startsWith("/rest/v1/rpc/")) {
        changed = true;
        const auto name = percentDecode(path.mid(13));
        return callRpc(name ? *name : QString(), request, query);
    }
    if (path.startsWith("/rest/v1/")) {
        const auto table = percentDecode(path.mid(9));
        const PolicyCaller caller = policyCaller(restIdentity(request));
        if (!table || table->isEmpty() || table->contains(QLatin1Char('/')))
            throw unknownTable(table ? *table : QString());
        return m_tables.handle(*table, request, query, nowMicros(), &caller);
    }
    if (path.startsWith("/auth/v1/")) {
        m_authTouched = true;
        return m_auth.handle(decodedPath.mid(9), request, query, nowMicros());
    }
    if (path.startsWith("/storage/v1/")) {
        AuthIdentity caller;
        if (!signedDownload) {
            try {
                caller = restIdentity(request);
            } catch (const HttpFailure &failure) {
                const QString message = failure.body().value("code", Json()) == Json("PGRST303")
                    ? QStringLiteral("jwt expired")
                    : QStringLiteral("invalid signature");
                throw storageFailure(403, QStringLiteral("Unauthorized"), message);
            }
        }
        m_storageTouched = true;
        return m_storage.handle(path.mid(12), request, query, caller, nowMicros());
    }
    changed = false;
    throw HttpFailure(404, Json{{"message", "no Route matched with those values"}});
}

std::optional<AuthService::PasswordWork>
LocalBackend::passwordWork(const HttpRequest &request) const
{
    if (!request.path.startsWith("/auth/v1/"))
        return std::nullopt;
    // Only for a request the service would go on to answer: never work for a stranger's key.
    const QByteArray apikey = request.header("apikey");
    if (!crypto::constantTimeEqual(apikey, m_options.anonKey.toUtf8())
        && !crypto::constantTimeEqual(apikey, m_options.serviceRoleKey.toUtf8()))
        return std::nullopt;
    const auto path = percentDecode(request.path);
    const auto query = decodeQuery(request.query);
    if (!path || !query)
        return std::nullopt;
    return m_auth.passwordWorkFor(path->mid(9), request, *query, nowMicros());
}

void LocalBackend::addPasswordResult(const AuthService::PasswordWork &work, const QString &result)
{
    m_auth.addPasswordResult(work, result);
}

PolicyCaller LocalBackend::policyCaller(const AuthIdentity &identity) const
{
    if (isServiceRole(identity))
        return PolicyCaller::serviceRole();
    return PolicyCaller::of(identity.userId, m_tables);
}

AuthIdentity LocalBackend::tokenIdentity(const QString &accessToken) const
{
    const QByteArray token = accessToken.toUtf8();
    if (token.isEmpty() || crypto::constantTimeEqual(token, m_options.anonKey.toUtf8()))
        return {};
    const auto check = m_auth.checkAccessToken(token, nowMicros());
    return check.problem == crypto::JwtProblem::None ? m_auth.identityOf(check.claims)
                                                     : AuthIdentity();
}

// An object under a workplace's folder (its first folder names the company) belongs to that
// workplace's active members; other paths are the service role's alone. Vehicle
// document files are the office's alone, and a driver's compliance evidence (its second segment
// names the driver) that driver's and the office's. Availability evidence lies under
// companies/<company>/driver-availability/<driver>/ and is that driver's and the office's too:
// a sick note is not for colleagues. In that bucket a workplace's folder laid out otherwise is
// no one's, as the hosted storage policy reads it.
bool LocalBackend::mayReachObject(const AuthIdentity &caller, const QString &bucket,
                                  const QString &path) const
{
    if (isServiceRole(caller))
        return true;
    // The folders of the path, not the file's own name: a name without a folder lies in none.
    QStringList folders = path.split(QLatin1Char('/'));
    folders.removeLast();
    const bool availability = bucket == QLatin1String("driver-availability-evidence");
    // Availability evidence lies under companies/<company>/driver-availability/ (then the
    // driver's folder).
    if (availability
        && (folders.size() < 3 || folders.at(0) != QLatin1String("companies")
            || folders.at(2) != QLatin1String("driver-availability")))
        return false;
    const qsizetype companyAt = availability ? 1 : 0;
    // The folder names the company by its id, which compares as an id does: in either case.
    const QString folderName = folders.value(companyAt).toLower();
    QString folder;
    if (!folderName.isEmpty()) {
        for (const Json &company : m_tables.rows(QStringLiteral("companies"))) {
            const QString id = platform::json::stringAt(company, "id");
            if (id.toLower() == folderName) {
                folder = id;
                break;
            }
        }
    }
    // Outside every workplace's folder only the service role reaches an object, as the hosted
    // policies give: no policy opens a path that names no workplace.
    if (folder.isEmpty())
        return false;
    // As a storage policy on the hosted backend would read it, over the folder's company.
    static const PolicyExpression members
        = PolicyExpression::parse(QStringLiteral("member(company_id)"));
    static const PolicyExpression office
        = PolicyExpression::parse(QStringLiteral("office(company_id)"));
    static const PolicyExpression officeOrOwner = PolicyExpression::parse(
        QStringLiteral("office(company_id) or member(company_id) and self(driver_id)"));
    Json row = Json::object();
    row["company_id"] = folder;
    // The driver's folder follows the company's (a missing one is no driver's).
    row["driver_id"] = folders.value(companyAt + (availability ? 2 : 1)).toLower();
    if (availability || bucket == QLatin1String("driver-compliance-evidence"))
        return policyCaller(caller).satisfies(officeOrOwner, row);
    if (bucket == QLatin1String("vehicle-documents"))
        return policyCaller(caller).satisfies(office, row);
    return policyCaller(caller).satisfies(members, row);
}

HttpResponse LocalBackend::callRpc(const QString &name, const HttpRequest &request,
                                   const QList<QPair<QString, QString>> &query)
{
    const AuthIdentity caller = restIdentity(request);
    Json params = Json::object();
    if (request.method == "POST") {
        if (!request.body.trimmed().isEmpty()) {
            try {
                params = Json::parse(request.body.toStdString());
            } catch (const std::exception &e) {
                throw restFailure(400, QStringLiteral("PGRST102"),
                                  QStringLiteral("Empty or invalid json"),
                                  QString::fromUtf8(e.what()));
            }
            if (!params.is_object())
                throw restFailure(400, QStringLiteral("PGRST102"),
                                  QStringLiteral("Empty or invalid json"),
                                  QStringLiteral("The parameters must be a JSON object"));
        }
    } else if (request.method == "GET" || request.method == "HEAD") {
        for (const auto &[key, value] : query)
            params[key.toStdString()] = value;
    } else {
        throw restFailure(405, QStringLiteral("PGRST101"),
                          QStringLiteral("Only GET, HEAD and POST are allowed on functions"));
    }
    const auto handler = m_rpcs.constFind(name);
    QStringList names;
    for (const auto &[key, value] : params.items())
        names.append(QString::fromStdString(key));
    // As the hosted API, a call is matched to a function by its argument names: one the function
    // does not take is never ignored, and only those with defaults may be left out. A handler a
    // test adds under a name of its own has no declared inputs to hold the call to.
    const auto signature = functionSignatures().constFind(name);
    const bool matches
        = signature == functionSignatures().constEnd() || signatureAccepts(*signature, names);
    if (!isIdentifier(name) || handler == m_rpcs.constEnd() || !matches) {
        const QString signature = names.isEmpty()
            ? QStringLiteral("public.%1 without parameters").arg(name)
            : QStringLiteral("public.%1(%2)").arg(name, names.join(QStringLiteral(", ")));
        throw restFailure(
            404, QStringLiteral("PGRST202"),
            QStringLiteral("Could not find the function %1 in the schema cache").arg(signature),
            QStringLiteral(
                "Searched for the function public.%1 with parameters %2 or with a single "
                "unnamed json/jsonb parameter, but no matches were found in the schema "
                "cache.")
                .arg(name, names.join(QStringLiteral(", "))));
    }
    Json result;
    try {
        result = (*handler)(RpcCall{name, params, caller, this});
    } catch (const HttpFailure &) {
        throw;
    } catch (const platform::RestError &e) {
        const int status = e.httpStatus() > 0 ? e.httpStatus()
                                              : statusForCode(e.code(), caller.isAuthenticated());
        throw restFailure(status, e.code(), e.message(), e.details(), e.hint());
    } catch (const platform::Error &e) {
        throw restFailure(400, QStringLiteral("P0001"), e.message());
    }
    if (request.header("Accept").contains("application/vnd.pgrst.object+json")) {
        if (result.is_array()) {
            if (result.size() != 1)
                throw restFailure(
                    406, QStringLiteral("PGRST116"),
                    QStringLiteral("Cannot coerce the result to a single JSON object"),
                    QStringLiteral("The result contains %1 rows").arg(result.size()));
            result = result.at(0);
        }
        HttpResponse response = HttpResponse::json(200, result);
        response.setHeader("Content-Type", "application/vnd.pgrst.object+json; charset=utf-8");
        return response;
    }
    return HttpResponse::json(200, result);
}

const Json &RpcCall::param(const char *key) const
{
    static const Json none;
    if (!params.is_object())
        return none;
    const auto found = params.find(key);
    return found == params.end() ? none : *found;
}

} // namespace localbackend
