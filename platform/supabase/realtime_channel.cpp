/*
 * Runs one subscription over a WebSocket that is opened anew for each attempt. openSocket starts
 * the join timer, the connected signal launches join, and onText matches replies to the refs that
 * join and send handed out. A confirmed join starts the heartbeat. Failures end in restart, which
 * clears the attempt's state through dropSocket, reports a status and arms the reconnect timer
 * that leads back to openSocket. m_closing is set once, by unsubscribe or the destructor, and ends
 * the cycle for good.
 */
#include "platform/supabase/realtime_channel.h"

#include <QPointer>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <exception>

#include "platform/async/detached.h"
#include "platform/json/json.h"

namespace platform::supabase {

RealtimeChannel::RealtimeChannel(QUrl socketUrl, QString apiKey, TokenSource accessToken,
                                 QString name, QList<PostgresChangesListener> listeners,
                                 RealtimeTiming timing, QObject *parent)
    : QObject(parent)
    , m_url(std::move(socketUrl))
    , m_apiKey(std::move(apiKey))
    , m_accessToken(std::move(accessToken))
    , m_name(std::move(name))
    , m_listeners(std::move(listeners))
    , m_timing(std::move(timing))
{
    m_heartbeat.setInterval(std::chrono::milliseconds(m_timing.heartbeatMs));
    // Both are single shot: each join attempt and each reconnect wait arms its timer afresh, while
    // the heartbeat repeats.
    m_joinTimeout.setSingleShot(true);
    m_reconnect.setSingleShot(true);
    connect(&m_heartbeat, &Timer::timeout, this, &RealtimeChannel::onHeartbeatTick);
    connect(&m_joinTimeout, &Timer::timeout, this,
            [this] { restart(RealtimeChannelStatus::timedOut); });
    connect(&m_reconnect, &Timer::timeout, this, &RealtimeChannel::openSocket);
}

RealtimeChannel::~RealtimeChannel()
{
    // Set before the socket goes, so that no path through restart can report or reconnect during
    // destruction.
    m_closing = true;
    dropSocket();
}

void RealtimeChannel::subscribe()
{
    // m_socket is empty during a back-off wait, so a call then connects at once, and dropSocket
    // inside openSocket cancels the pending reconnect.
    if (m_closing || m_socket)
        return;
    openSocket();
}

void RealtimeChannel::openSocket()
{
    if (m_closing)
        return;
    // Goes first because it stops all three timers; after the join timer has started it would
    // cancel that too.
    dropSocket();
    QUrl url = m_url;
    // Built from the URL's own query, so parameters already in it are kept beside the two added
    // here.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("apikey"), m_apiKey);
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);

    m_socket = std::make_unique<QWebSocket>();
    QWebSocket *socket = m_socket.get();
    connect(socket, &QWebSocket::connected, this,
            [this] { platform::runDetached(join(), QStringLiteral("Realtime channel join")); });
    connect(socket, &QWebSocket::textMessageReceived, this, &RealtimeChannel::onText);
    connect(socket, &QWebSocket::disconnected, this,
            [this] { restart(RealtimeChannelStatus::channelError); });
    // The join timer also covers a connection that never opens.
    m_joinTimeout.start(std::chrono::milliseconds(m_timing.joinTimeoutMs));
    socket->open(url);
}

QCoro::Task<> RealtimeChannel::join()
{
    // The token may take a while to arrive. The guard tells whether the channel still exists, and
    // the remembered socket whether this attempt is still the running one.
    QPointer<RealtimeChannel> self(this);
    const QWebSocket *socket = m_socket.get();
    QString token = m_apiKey;
    if (m_accessToken) {
        try {
            token = co_await m_accessToken();
        } catch (const std::exception &) {
            // Not signed in or the refresh failed: the key alone may still read public rows.
        }
    }
    // self is tested first, since the members after it may only be read while the channel lives. A
    // join whose socket was dropped meanwhile ends silently; the next connection starts its own.
    if (!self || m_closing || m_socket.get() != socket || !socket)
        co_return;

    Json changes = Json::array();
    for (const PostgresChangesListener &listener : m_listeners) {
        Json entry = Json::object();
        entry["event"] = listener.event;
        entry["schema"] = listener.schema;
        entry["table"] = listener.table;
        if (listener.filter)
            entry["filter"] = *listener.filter;
        changes.push_back(std::move(entry));
    }
    Json config = Json::object();
    config["broadcast"] = Json{{"ack", false}, {"self", false}};
    config["presence"] = Json{{"key", ""}};
    config["postgres_changes"] = std::move(changes);
    config["private"] = false;
    Json payload = Json::object();
    payload["config"] = std::move(config);
    payload["access_token"] = token;

    // onText recognises the join's answer by this ref. m_ref keeps counting across reconnects: if
    // the first join is "1" and a heartbeat "2", the join after a reconnect is "3", so a ref is
    // not reused.
    m_joinRef = QString::number(++m_ref);
    Json message = Json::object();
    message["topic"] = topic();
    message["event"] = "phx_join";
    message["payload"] = std::move(payload);
    message["ref"] = m_joinRef;
    message["join_ref"] = m_joinRef;
    m_socket->sendTextMessage(platform::json::dumpString(message));
}

void RealtimeChannel::send(const QString &topic, const QString &event, const Json &payload)
{
    if (!m_socket)
        return;
    Json message = Json::object();
    message["topic"] = topic;
    message["event"] = event;
    message["payload"] = payload;
    message["ref"] = QString::number(++m_ref);
    // Only messages on the channel's own topic belong to the join; a heartbeat on "phoenix" goes
    // without join_ref.
    if (!m_joinRef.isEmpty() && topic == this->topic())
        message["join_ref"] = m_joinRef;
    // Remembered until the reply clears it; onHeartbeatTick takes a ref still present as a lost
    // connection.
    if (event == QLatin1String("heartbeat"))
        m_heartbeatRef = QString::number(m_ref);
    m_socket->sendTextMessage(platform::json::dumpString(message));
}

void RealtimeChannel::onText(const QString &text)
{
    Json message;
    try {
        message = platform::json::parse(text);
    } catch (const std::exception &) {
        return; // not ours to interpret
    }
    if (!message.is_object())
        return;
    const QString topicName = platform::json::stringAt(message, "topic");
    const QString event = platform::json::stringAt(message, "event");
    const QString ref = platform::json::stringAt(message, "ref");
    const Json &payload = platform::json::valueAt(message, "payload");

    // Replies are handled before the topic filter below, because the answer to a heartbeat arrives
    // on the "phoenix" topic and would be discarded there.
    if (event == QLatin1String("phx_reply")) {
        const QString status = platform::json::stringAt(payload, "status");
        if (ref == m_heartbeatRef) {
            m_heartbeatRef.clear();
        } else if (ref == m_joinRef && topicName == topic()) {
            m_joinTimeout.stop();
            if (status == QLatin1String("ok")) {
                m_joined = true;
                // Only a confirmed join resets the back-off. A socket that opens but is refused
                // keeps moving towards the longer waits.
                m_attempt = 0;
                m_heartbeatRef.clear();
                m_heartbeat.start();
                Q_EMIT statusChanged(RealtimeChannelStatus::subscribed);
            } else {
                restart(RealtimeChannelStatus::channelError);
            }
        }
        return;
    }
    if (topicName != topic())
        return;
    if (event == QLatin1String("postgres_changes")) {
        const Json &data = platform::json::valueAt(payload, "data");
        Q_EMIT postgresChange(platform::json::stringAt(data, "table"), data);
    } else if (event == QLatin1String("phx_error")) {
        restart(RealtimeChannelStatus::channelError);
    } else if (event == QLatin1String("phx_close")) {
        // A close from the server is retried like an error; only the reported status differs.
        restart(RealtimeChannelStatus::closed);
    }
}

void RealtimeChannel::onHeartbeatTick()
{
    // The last heartbeat went unanswered for a whole interval: the connection is gone even if
    // the socket has not noticed.
    if (!m_heartbeatRef.isEmpty()) {
        restart(RealtimeChannelStatus::channelError);
        return;
    }
    send(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object());
}

void RealtimeChannel::restart(RealtimeChannelStatus status)
{
    if (m_closing)
        return;
    // Dropped before the signal, so a slot finds the channel already without a socket.
    dropSocket();
    Q_EMIT statusChanged(status);
    // Tested again because a slot may have called unsubscribe. An empty back-off list means no
    // retry at all.
    if (m_closing || m_timing.reconnectBackoffMs.isEmpty())
        return;
    // With waits of 1000, 2000, 5000 and 10000 ms, attempts 0 to 3 take them in turn, and attempt
    // 4 gives min(4, 3) = 3, so 10000 again.
    const int step = std::min<int>(m_attempt, m_timing.reconnectBackoffMs.size() - 1);
    ++m_attempt;
    m_reconnect.start(std::chrono::milliseconds(m_timing.reconnectBackoffMs.at(step)));
}

void RealtimeChannel::dropSocket()
{
    m_heartbeat.stop();
    m_joinTimeout.stop();
    m_reconnect.stop();
    m_joined = false;
    m_joinRef.clear();
    m_heartbeatRef.clear();
    if (!m_socket)
        return;
    QWebSocket *socket = m_socket.release();
    // Comes before abort(), whose disconnected signal would otherwise run restart a second time.
    // deleteLater is used because this can run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

QCoro::Task<> RealtimeChannel::unsubscribe()
{
    if (m_closing)
        co_return;
    // Sent while m_socket is still held, as send does nothing without it. A channel that has not
    // joined has nothing to leave.
    if (m_socket && m_joined)
        send(topic(), QStringLiteral("phx_leave"), Json::object());
    m_closing = true;
    if (m_socket) {
        // Taken out of m_socket so that dropSocket below only stops the timers and clears the
        // refs, and does not abort a socket that is still sending the leave.
        QWebSocket *socket = m_socket.release();
        socket->disconnect(this);
        if (socket->state() == QAbstractSocket::ConnectedState) {
            // close() lets the leave go out first; the socket deletes itself once closed.
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close();
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
    dropSocket();
    co_return;
}

} // namespace platform::supabase
