#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "localbackend/schema.h"
#include "platform/json/json.h"

class QWebSocket;

namespace localbackend {

enum class RealtimeSerializer { V1, V2 };

// One frame of the channel protocol whatever its serializer; refs are strings or null.
struct RealtimeFrame
{
    Json joinRef;
    Json ref;
    QString topic;
    QString event;
    Json payload;
};

// The realtime service at /realtime/v1/websocket, in the hosted service's Phoenix channel
// protocol: phx_join with postgres_changes listeners, heartbeats, phx_leave. Each connection is
// answered in the JSON serializer its vsn parameter asked for: 1.0.0, frames as objects, or
// 2.0.0, frames as arrays [join_ref, ref, topic, event, payload].
// Row changes are found by comparing a watched table's rows with those last published, after
// every write the backend makes, and sent to the listeners whose table and filter match.
class RealtimeHub final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeHub)

public:
    // The hosted service's default bound of channels joined on one socket.
    static constexpr qsizetype kMaxChannelsPerConnection = 100;

    // The serializer a connection's vsn parameter names (none: 1.0.0, as Phoenix assumes), or
    // nullopt for a version this service does not speak.
    static std::optional<RealtimeSerializer> serializerFor(const QString &vsn, bool given);

    using RowsOf = std::function<QList<Json>(const QString &table)>;
    using PrimaryKeyOf = std::function<QStringList(const QString &table)>;
    // A table's column by name, or null: a listener's filter compares values of its type.
    using ColumnOf = std::function<const Column *(const QString &table, const QString &column)>;
    // The keys a connection may carry as its apikey parameter.
    RealtimeHub(QStringList apiKeys, RowsOf rowsOf, PrimaryKeyOf primaryKeyOf, ColumnOf columnOf,
                QObject *parent = nullptr);
    ~RealtimeHub() override;

    // Whether the holder of a channel's access token (empty: the anon key) could select the row;
    // a change reaches only the listeners that could. Unset: every listener whose filter matches.
    using ReadRule
        = std::function<bool(const QString &accessToken, const QString &table, const Json &row)>;
    void setReadRule(ReadRule rule) { m_mayRead = std::move(rule); }
    // A table's columns in their order, named with their types in each change's data as the
    // hosted service lists them; unset: none are listed.
    using ColumnsOf = std::function<QList<Column>(const QString &table)>;
    void setColumnsOf(ColumnsOf columnsOf) { m_columnsOf = std::move(columnsOf); }
    // The clock of each change's commit_timestamp; unset: the system clock.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    void accept(std::unique_ptr<QWebSocket> socket);
    // Publishes what changed in the watched tables since the last call.
    void publishChanges();

    int connectionCount() const { return static_cast<int>(m_connections.size()); }
    // Channels joined over all connections.
    int channelCount() const;
    // Tests: drop every connection as a server restart would.
    void dropConnections();
    // Tests: what clients send waits, in its order, until released, as a slow link would hold
    // it; so a case can write between a client's read and its channel's join.
    void holdIncoming() { m_holdingIncoming = true; }
    void releaseIncoming();

private:
    // A listener's "column=op.value" filter, its operands read once as the column's type.
    struct Filter
    {
        QString column;
        ColumnType type = ColumnType::Text;
        QString op; // eq, neq, lt, lte, gt, gte or in
        QList<Json> operands; // one, or the list of an in
    };
    struct Listener
    {
        qint64 id = 0;
        QString event; // "*", "INSERT", "UPDATE" or "DELETE"
        QString table;
        std::optional<Filter> filter; // none: every row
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
        RealtimeSerializer serializer = RealtimeSerializer::V1;
        QList<Channel> channels;
    };
    void onText(QWebSocket *socket, const QString &text);
    void reply(Connection &connection, const RealtimeFrame &to, const QString &status,
               const Json &response);
    void send(Connection &connection, const RealtimeFrame &frame);
    void join(Connection &connection, const RealtimeFrame &message);
    void watch(const QString &table);
    // The filter of a postgres_changes entry; throws a std::runtime_error with the reason the
    // hosted service gives a filter it cannot subscribe with.
    std::optional<Filter> filterOf(const QString &table, const QString &text) const;
    static bool matches(const Filter &filter, const Json &row);
    Connection *connectionOf(QWebSocket *socket);
    void publish(const QString &table, const QString &type, const Json &record,
                 const Json &oldRecord);

    // The keys a client may connect with: the anon key and the operator's service-role key.
    QStringList m_apiKeys;
    QHash<QString, Json> keyedRows(const QString &table) const;

    RowsOf m_rowsOf;
    PrimaryKeyOf m_primaryKeyOf;
    ColumnOf m_columnOf;
    QList<std::shared_ptr<Connection>> m_connections;
    // Rows as last published, by table, keyed by their primary key.
    QHash<QString, QHash<QString, Json>> m_published;
    qint64 m_nextListenerId = 1;
    ReadRule m_mayRead;
    ColumnsOf m_columnsOf;
    std::function<QDateTime()> m_clock;
    bool m_holdingIncoming = false;
    QList<std::pair<QPointer<QWebSocket>, QString>> m_heldIncoming;
};

} // namespace localbackend
