#include "localbackend/realtime_hub.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QWebSocket>

namespace localbackend {

namespace {

QString hubTextOf(const Json &value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_null())
        return QStringLiteral("null");
    return platform::json::dumpString(value);
}

} // namespace

RealtimeHub::RealtimeHub(QString anonKey, RowsOf rowsOf, PrimaryKeyOf primaryKeyOf, QObject *parent)
    : QObject(parent)
    , m_anonKey(std::move(anonKey))
    , m_rowsOf(std::move(rowsOf))
    , m_primaryKeyOf(std::move(primaryKeyOf))
{ }

QHash<QString, Json> RealtimeHub::keyedRows(const QString &table) const
{
    const QStringList key = m_primaryKeyOf(table);
    QHash<QString, Json> rows;
    for (const Json &row : m_rowsOf(table)) {
        QStringList parts;
        for (const QString &column : key)
            parts.append(platform::json::dumpString(
                platform::json::valueAt(row, column.toUtf8().constData())));
        rows.insert(parts.join(QLatin1Char('\x1f')), row);
    }
    return rows;
}

RealtimeHub::~RealtimeHub()
{
    for (const auto &connection : m_connections)
        connection->socket->disconnect(this);
}

void RealtimeHub::accept(std::unique_ptr<QWebSocket> socket)
{
    if (!socket)
        return;
    const QUrl url = socket->requestUrl();
    const QString apiKey = QUrlQuery(url).queryItemValue(QStringLiteral("apikey"));
    if (url.path() != QLatin1String("/realtime/v1/websocket") || apiKey != m_anonKey) {
        // What the hosted service does with a wrong path or key: no channel, just a close.
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        socket.release()->deleteLater();
        return;
    }
    QWebSocket *raw = socket.get();
    connect(raw, &QWebSocket::textMessageReceived, this,
            [this, raw](const QString &text) { onText(raw, text); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        for (qsizetype i = 0; i < m_connections.size(); ++i) {
            if (m_connections[i]->socket.get() == raw) {
                raw->disconnect(this);
                m_connections[i]->socket.release()->deleteLater();
                m_connections.removeAt(i);
                return;
            }
        }
    });
    auto connection = std::make_shared<Connection>();
    connection->socket = std::move(socket);
    m_connections.append(std::move(connection));
}

int RealtimeHub::channelCount() const
{
    int count = 0;
    for (const auto &connection : m_connections)
        count += static_cast<int>(connection->channels.size());
    return count;
}

void RealtimeHub::dropConnections()
{
    const auto connections = std::exchange(m_connections, {});
    for (const auto &connection : connections) {
        connection->socket->disconnect(this);
        connection->socket->abort();
        connection->socket.release()->deleteLater();
    }
}

RealtimeHub::Connection *RealtimeHub::connectionOf(QWebSocket *socket)
{
    for (const auto &connection : m_connections) {
        if (connection->socket.get() == socket)
            return connection.get();
    }
    return nullptr;
}

void RealtimeHub::send(QWebSocket *socket, const QString &topic, const QString &event,
                       const Json &payload, const Json &ref, const Json &joinRef)
{
    Json message = Json::object();
    message["topic"] = topic;
    message["event"] = event;
    message["payload"] = payload;
    message["ref"] = ref;
    if (!joinRef.is_null())
        message["join_ref"] = joinRef;
    socket->sendTextMessage(platform::json::dumpString(message));
}

void RealtimeHub::reply(QWebSocket *socket, const Json &message, const QString &status,
                        const Json &response)
{
    send(socket, platform::json::stringAt(message, "topic"), QStringLiteral("phx_reply"),
         Json{{"status", status.toStdString()}, {"response", response}},
         platform::json::valueAt(message, "ref"), platform::json::valueAt(message, "join_ref"));
}

void RealtimeHub::onText(QWebSocket *socket, const QString &text)
{
    Connection *connection = connectionOf(socket);
    if (!connection)
        return;
    Json message;
    try {
        message = platform::json::parse(text);
    } catch (const std::exception &) {
        return;
    }
    if (!message.is_object())
        return;
    const QString topic = platform::json::stringAt(message, "topic");
    const QString event = platform::json::stringAt(message, "event");
    if (event == QLatin1String("heartbeat") && topic == QLatin1String("phoenix")) {
        reply(socket, message, QStringLiteral("ok"), Json::object());
    } else if (event == QLatin1String("phx_join")) {
        join(*connection, message);
    } else if (event == QLatin1String("phx_leave")) {
        connection->channels.removeIf([&](const Channel &c) { return c.topic == topic; });
        reply(socket, message, QStringLiteral("ok"), Json::object());
        send(socket, topic, QStringLiteral("phx_close"), Json::object(),
             platform::json::valueAt(message, "ref"), platform::json::valueAt(message, "join_ref"));
    } else if (event == QLatin1String("access_token")) {
        // A refreshed token: changes are checked against the caller it names from now on.
        for (Channel &channel : connection->channels) {
            if (channel.topic == topic)
                channel.accessToken = platform::json::stringAt(
                    platform::json::valueAt(message, "payload"), "access_token");
        }
    } else {
        reply(socket, message, QStringLiteral("ok"), Json::object());
    }
}

void RealtimeHub::join(Connection &connection, const Json &message)
{
    const QString topic = platform::json::stringAt(message, "topic");
    const Json &config
        = platform::json::valueAt(platform::json::valueAt(message, "payload"), "config");
    const Json &changes = platform::json::valueAt(config, "postgres_changes");
    Channel channel;
    channel.topic = topic;
    channel.joinRef = platform::json::stringAt(message, "join_ref");
    channel.accessToken
        = platform::json::stringAt(platform::json::valueAt(message, "payload"), "access_token");
    Json answered = Json::array();
    if (changes.is_array()) {
        for (const Json &entry : changes) {
            Listener listener;
            listener.id = m_nextListenerId++;
            listener.table = platform::json::stringAt(entry, "table");
            listener.event = platform::json::stringAt(entry, "event");
            if (listener.event.isEmpty())
                listener.event = QStringLiteral("*");
            const QString filter = platform::json::stringAt(entry, "filter");
            const qsizetype eq = filter.indexOf(QLatin1String("=eq."));
            if (eq > 0) {
                listener.filterColumn = filter.left(eq);
                listener.filterValue = filter.mid(eq + 4);
            }
            watch(listener.table);
            Json described = entry;
            described["id"] = listener.id;
            answered.push_back(std::move(described));
            channel.listeners.append(listener);
        }
    }
    connection.channels.removeIf([&](const Channel &c) { return c.topic == topic; });
    connection.channels.append(channel);
    reply(connection.socket.get(), message, QStringLiteral("ok"),
          Json{{"postgres_changes", answered}});
    send(connection.socket.get(), topic, QStringLiteral("system"),
         Json{{"channel", topic.mid(topic.indexOf(QLatin1Char(':')) + 1).toStdString()},
              {"extension", "postgres_changes"},
              {"message", "Subscribed to PostgreSQL"},
              {"status", "ok"}},
         nullptr, nullptr);
}

void RealtimeHub::watch(const QString &table)
{
    if (table.isEmpty() || m_published.contains(table))
        return;
    m_published.insert(table, keyedRows(table));
}

void RealtimeHub::publishChanges()
{
    for (auto it = m_published.begin(); it != m_published.end(); ++it) {
        QHash<QString, Json> current = keyedRows(it.key());
        for (auto row = current.cbegin(); row != current.cend(); ++row) {
            const auto before = it->constFind(row.key());
            if (before == it->cend())
                publish(it.key(), QStringLiteral("INSERT"), row.value(), Json::object());
            else if (before.value() != row.value())
                publish(it.key(), QStringLiteral("UPDATE"), row.value(), before.value());
        }
        for (auto row = it->cbegin(); row != it->cend(); ++row) {
            if (!current.contains(row.key()))
                publish(it.key(), QStringLiteral("DELETE"), Json::object(), row.value());
        }
        it.value() = std::move(current);
    }
}

void RealtimeHub::publish(const QString &table, const QString &type, const Json &record,
                          const Json &oldRecord)
{
    const QString commitTimestamp = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const auto &connection : m_connections) {
        for (const Channel &channel : connection->channels) {
            Json ids = Json::array();
            for (const Listener &listener : channel.listeners) {
                if (listener.table != table
                    || (listener.event != QLatin1String("*") && listener.event != type))
                    continue;
                const Json &row = type == QLatin1String("DELETE") ? oldRecord : record;
                if (m_mayRead && !m_mayRead(channel.accessToken, table, row))
                    continue;
                if (!listener.filterColumn.isEmpty()) {
                    const Json &value
                        = platform::json::valueAt(row, listener.filterColumn.toUtf8().constData());
                    if (hubTextOf(value) != listener.filterValue)
                        continue;
                }
                ids.push_back(listener.id);
            }
            if (ids.empty())
                continue;
            Json data = Json::object();
            data["schema"] = "public";
            data["table"] = table;
            data["commit_timestamp"] = commitTimestamp;
            data["type"] = type;
            data["record"] = record;
            data["old_record"] = oldRecord;
            data["errors"] = nullptr;
            send(connection->socket.get(), channel.topic, QStringLiteral("postgres_changes"),
                 Json{{"ids", ids}, {"data", data}}, nullptr, nullptr);
        }
    }
}

} // namespace localbackend
