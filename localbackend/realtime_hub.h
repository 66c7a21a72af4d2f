#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "platform/json/json.h"

class QWebSocket;

namespace localbackend {

// The realtime service at /realtime/v1/websocket, in the hosted service's Phoenix channel
// protocol (JSON, vsn 1.0.0): phx_join with postgres_changes listeners, heartbeats, phx_leave.
// Row changes are found by comparing a watched table's rows with those last published, after
// every write the backend makes, and sent to the listeners whose table and filter match.
class RealtimeHub final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeHub)

public:
    using RowsOf = std::function<QList<Json>(const QString &table)>;
    using PrimaryKeyOf = std::function<QStringList(const QString &table)>;
    // The key the connection must carry as its apikey parameter.
    RealtimeHub(QString anonKey, RowsOf rowsOf, PrimaryKeyOf primaryKeyOf,
                QObject *parent = nullptr);
    ~RealtimeHub() override;

    // Whether the holder of a channel's access token (empty: the anon key) could select the row;
    // a change reaches only the listeners that could. Unset: every listener whose filter matches.
    using ReadRule
        = std::function<bool(const QString &accessToken, const QString &table, const Json &row)>;
    void setReadRule(ReadRule rule) { m_mayRead = std::move(rule); }

    void accept(std::unique_ptr<QWebSocket> socket);
    // Publishes what changed in the watched tables since the last call.
    void publishChanges();

    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    // Channels joined over all connections.
    int channelCount() const;
    // Tests: drop every connection as a server restart would.
    void dropConnections();

private:
    struct Listener
    {
        qint64 id = 0;
        QString event; // "*", "INSERT", "UPDATE" or "DELETE"
        QString table;
        QString filterColumn; // empty: every row
        QString filterValue;
    };
    struct Channel
    {
        QString topic;
        QString joinRef;
        QString accessToken;
        QList<Listener> listeners;
    };
    struct Connection
    {
        std::unique_ptr<QWebSocket> socket;
        QList<Channel> channels;
    };

    void onText(QWebSocket *socket, const QString &text);
    void reply(QWebSocket *socket, const Json &message, const QString &status,
               const Json &response);
    void send(QWebSocket *socket, const QString &topic, const QString &event, const Json &payload,
              const Json &ref, const Json &joinRef);
    void join(Connection &connection, const Json &message);
    void watch(const QString &table);
    Connection *connectionOf(QWebSocket *socket);
    void publish(const QString &table, const QString &type, const Json &record,
                 const Json &oldRecord);

    QString m_anonKey;
    QHash<QString, Json> keyedRows(const QString &table) const;

    RowsOf m_rowsOf;
    PrimaryKeyOf m_primaryKeyOf;
    QList<std::shared_ptr<Connection>> m_connections;
    // Rows as last published, by table, keyed by their primary key.
    QHash<QString, QHash<QString, Json>> m_published;
    qint64 m_nextListenerId = 1;
    ReadRule m_mayRead;
};

} // namespace localbackend
