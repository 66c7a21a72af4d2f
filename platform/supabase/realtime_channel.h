#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/json/json_fwd.h"
#include "platform/time/timer.h"

class QWebSocket;

namespace platform::supabase {

// One listener of a channel: row changes of one table ("*" = insert, update and delete),
// optionally narrowed by an equality filter such as "company_id=eq.c1".
struct PostgresChangesListener
{
    QString event = QStringLiteral("*");
    QString schema = QStringLiteral("public");
    QString table;
    std::optional<QString> filter;
};

// What a channel reports of its subscription, as the hosted client names them.
enum class RealtimeChannelStatus { subscribed, channelError, timedOut, closed };

struct RealtimeTiming
{
    int heartbeatMs = 25'000;
    int joinTimeoutMs = 10'000;
    // Waits before each reconnect attempt; the last one repeats.
    QList<int> reconnectBackoffMs{1'000, 2'000, 5'000, 10'000};
};

// One channel of the backend's realtime service over its own WebSocket, in the Phoenix channel
// protocol (JSON, vsn 1.0.0): phx_join with the postgres_changes listeners and the access token,
// a heartbeat on the "phoenix" topic, phx_leave on unsubscribe. A dropped socket, a channel
// error or a join without answer is reported and retried with back-off until unsubscribe.
class RealtimeChannel final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeChannel)

public:
    // The access token is asked for before every join (it may have been refreshed meanwhile).
    using TokenSource = std::function<QCoro::Task<QString>()>;

    RealtimeChannel(QUrl socketUrl, QString apiKey, TokenSource accessToken, QString name,
                    QList<PostgresChangesListener> listeners, RealtimeTiming timing = {},
                    QObject *parent = nullptr);
    ~RealtimeChannel() override;

    const QString &name() const { return m_name; }
    QString topic() const { return QStringLiteral("realtime:") + m_name; }

    // Connects and joins; reports through statusChanged.
    void subscribe();
    // Leaves and closes; nothing is reported or retried afterwards. A second call does nothing.
    QCoro::Task<> unsubscribe();

Q_SIGNALS:
    void statusChanged(platform::supabase::RealtimeChannelStatus status);
    // One row change: the table and the change's data object as the service sent it.
    void postgresChange(const QString &table, const Json &data);

private:
    void openSocket();
    QCoro::Task<> join();
    void send(const QString &topic, const QString &event, const Json &payload);
    void onText(const QString &text);
    void onHeartbeatTick();
    // Reports the status, drops the socket and tries again after the next back-off step.
    void restart(RealtimeChannelStatus status);
    void dropSocket();

    QUrl m_url;
    QString m_apiKey;
    TokenSource m_accessToken;
    QString m_name;
    QList<PostgresChangesListener> m_listeners;
    RealtimeTiming m_timing;
    std::unique_ptr<QWebSocket> m_socket;
    Timer m_heartbeat;
    Timer m_joinTimeout;
    Timer m_reconnect;
    int m_ref = 0;
    QString m_joinRef;
    QString m_heartbeatRef; // the heartbeat not answered yet
    int m_attempt = 0;
    bool m_joined = false;
    bool m_closing = false;
};

} // namespace platform::supabase
