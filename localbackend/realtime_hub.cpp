/*
 * Serves Phoenix-style channels over web sockets and tells their listeners about row changes.
 * accept() checks and registers a socket, onText() decodes and answers its frames, and join()
 * turns a channel's postgres_changes entries into listeners with parsed filters. Joining also
 * takes a snapshot of the tables listened to; publishChanges() compares the snapshots with the
 * current rows and hands each difference to publish(), which picks listeners by table, event, read
 * permission and filter. Changes are found by comparison alone, so publishChanges() has to run
 * after a write for it to be announced.
 */
#include "localbackend/realtime_hub.h"

#include <QDateTime>
#include <QUrlQuery>
#include <QWebSocket>
#include <algorithm>
#include <stdexcept>
#include <variant>

#include "localbackend/column_values.h"
#include "localbackend/crypto.h"
#include "localbackend/http_exchange.h"
#include "localbackend/postgrest_query.h"

namespace localbackend {

namespace {

// A list of strings as Elixir's inspect writes it, which is how the hosted service quotes the
// part of a filter it could not read.
QString realtimeInspectedList(const QStringList &parts)
{
    // Backslashes are doubled before quotes are escaped; in the other order the backslashes added
    // for the quotes would be doubled as well. The part a"b comes out as "a\"b".
    QStringList quoted;
    for (QString part : parts) {
        part.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
            .replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted.append(QLatin1Char('"') + part + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

std::runtime_error unparsableRealtimeFilter(const QStringList &parts)
{
    return std::runtime_error(
        (QStringLiteral("Error parsing `filter` params: ") + realtimeInspectedList(parts))
            .toStdString());
}

// The hosted service takes at most this many values in an in list.
constexpr qsizetype kRealtimeInListLimit = 100;

// The PostgreSQL type name (pg_type.typname) of a column type, as change data lists it.
const char *realtimeTypeName(ColumnType type)
{
    // PostgreSQL names an array type after its element type with a leading underscore, hence _text
    // for a text array.
    switch (type) {
    case ColumnType::Text:
        return "text";
    case ColumnType::Uuid:
        return "uuid";
    case ColumnType::Integer:
        return "int4";
    case ColumnType::Numeric:
        return "numeric";
    case ColumnType::Boolean:
        return "bool";
    case ColumnType::Timestamptz:
        return "timestamptz";
    case ColumnType::Date:
        return "date";
    case ColumnType::Time:
        return "time";
    case ColumnType::Jsonb:
        return "jsonb";
    case ColumnType::TextArray:
        return "_text";
    }
    return "text";
}

QString encodedRealtimeFrame(RealtimeSerializer serializer, const RealtimeFrame &frame)
{
    if (serializer == RealtimeSerializer::V2)
        return platform::json::dumpString(
            Json::array({frame.joinRef, frame.ref, frame.topic, frame.event, frame.payload}));
    // Phoenix's 1.0.0 serializer writes no join_ref; a client of that version matches by ref.
    Json message = Json::object();
    message["topic"] = frame.topic;
    message["event"] = frame.event;
    message["payload"] = frame.payload;
    message["ref"] = frame.ref;
    return platform::json::dumpString(message);
}

bool isRealtimeRef(const Json &value)
{
    // A number is not accepted as a ref, so a frame carrying one is reported as unreadable.
    return value.is_string() || value.is_null();
}

// A frame that could not be read, with what could be recovered of its topic and ref so that the
// error reaches the request that caused it.
struct UnreadableRealtimeFrame
{
    RealtimeFrame recovered;
    QString reason;
};

// Returns the frame, or a reason with whatever address could be recovered, and lets no JSON parse
// error out to the caller.
std::variant<RealtimeFrame, UnreadableRealtimeFrame>
decodedRealtimeFrame(RealtimeSerializer serializer, const QString &text)
{
    UnreadableRealtimeFrame unreadable;
    // The fallback topic when the frame names none that can be read, so that an error reply still
    // has one.
    unreadable.recovered.topic = QStringLiteral("phoenix");
    Json message;
    try {
        message = platform::json::parse(text);
    } catch (const std::exception &) {
        unreadable.reason = QStringLiteral("malformed message: not JSON");
        return unreadable;
    }
    RealtimeFrame frame;
    if (serializer == RealtimeSerializer::V2) {
        // Looser than the check that follows: three elements are enough to read ref and topic.
        // ["1","2","room:a"] is refused for its length, but the error still goes to ref 2 on
        // room:a.
        if (message.is_array() && message.size() >= 3) {
            if (isRealtimeRef(message[1]))
                unreadable.recovered.ref = message[1];
            if (message[2].is_string())
                unreadable.recovered.topic = message[2].get<QString>();
        }
        if (!message.is_array() || message.size() != 5 || !isRealtimeRef(message[0])
            || !isRealtimeRef(message[1]) || !message[2].is_string() || !message[3].is_string()) {
            unreadable.reason = QStringLiteral(
                "malformed message: vsn 2.0.0 frames are [join_ref, ref, topic, event, payload]");
            return unreadable;
        }
        frame.joinRef = message[0];
        frame.ref = message[1];
        frame.topic = message[2].get<QString>();
        frame.event = message[3].get<QString>();
        frame.payload = message[4];
        return frame;
    }
    if (message.is_object()) {
        if (isRealtimeRef(message.value("ref", Json())))
            unreadable.recovered.ref = message.value("ref", Json());
        if (message.value("topic", Json()).is_string())
            unreadable.recovered.topic = message["topic"].get<QString>();
    }
    // Both refs are optional here, since a missing one reads as null and passes, but topic and
    // event must be strings. A missing payload also becomes null.
    if (!message.is_object() || !message.value("topic", Json()).is_string()
        || !message.value("event", Json()).is_string()
        || !isRealtimeRef(message.value("ref", Json()))
        || !isRealtimeRef(message.value("join_ref", Json()))) {
        unreadable.reason = QStringLiteral("malformed message: vsn 1.0.0 frames are objects with "
                                           "topic, event, payload and ref");
        return unreadable;
    }
    frame.joinRef = message.value("join_ref", Json());
    frame.ref = message.value("ref", Json());
    frame.topic = message["topic"].get<QString>();
    frame.event = message["event"].get<QString>();
    frame.payload = message.value("payload", Json());
    return frame;
}

} // namespace

// No vsn at all means 1.0.0, but one that is present has to match exactly. The given flag
// separates an absent parameter from a blank one, which is refused.
std::optional<RealtimeSerializer> RealtimeHub::serializerFor(const QString &vsn, bool given)
{
    if (!given || vsn == QLatin1String("1.0.0"))
        return RealtimeSerializer::V1;
    if (vsn == QLatin1String("2.0.0"))
        return RealtimeSerializer::V2;
    return std::nullopt;
}

RealtimeHub::RealtimeHub(QStringList apiKeys, RowsOf rowsOf, PrimaryKeyOf primaryKeyOf,
                         ColumnOf columnOf, QObject *parent)
    : QObject(parent)
    , m_apiKeys(std::move(apiKeys))
    , m_rowsOf(std::move(rowsOf))
    , m_primaryKeyOf(std::move(primaryKeyOf))
    , m_columnOf(std::move(columnOf))
{ }

// Indexes the table's current rows by primary key for publishChanges(). The table needs a primary
// key: with no key columns every row would land on the same entry and replace the one before.
QHash<QString, Json> RealtimeHub::keyedRows(const QString &table) const
{
    const QStringList key = m_primaryKeyOf(table);
    QHash<QString, Json> rows;
    for (const Json &row : m_rowsOf(table)) {
        // Key values are joined as JSON text, which keeps the number 1 apart from the string "1".
        // JSON escapes control characters, so the separator can't occur inside a part and
        // ("a","b") can't collide with another pair.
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
    // Destroying a socket may still emit disconnected, and that handler would walk m_connections
    // while it is being torn down, so the hub's slots are detached first.
    for (const auto &connection : m_connections)
        connection->socket->disconnect(this);
}

// Takes ownership of the socket. A null one is ignored, a refused one is closed and deleted later,
// and an accepted one belongs to its Connection until it disconnects or is dropped.
void RealtimeHub::accept(std::unique_ptr<QWebSocket> socket)
{
    if (!socket)
        return;
    const QUrl url = socket->requestUrl();
    const QUrlQuery query(url);
    const QString apiKey = query.queryItemValue(QStringLiteral("apikey"));
    // With no keys configured nothing matches, so every socket is refused.
    const bool knownKey
        = std::any_of(m_apiKeys.cbegin(), m_apiKeys.cend(), [&](const QString &key) {
              return crypto::constantTimeEqual(apiKey.toUtf8(), key.toUtf8());
          });
    if (url.path() != QLatin1String("/realtime/v1/websocket") || !knownKey) {
        // What the hosted service does with a wrong path or key: no channel, just a close.
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
        // Ownership leaves the unique_ptr and deletion waits for the event loop; the pointer's own
        // destructor would delete the socket as soon as this function returned.
        socket.release()->deleteLater();
        return;
    }
    const auto serializer = serializerFor(query.queryItemValue(QStringLiteral("vsn")),
                                          query.hasQueryItem(QStringLiteral("vsn")));
    if (!serializer) {
        // The server refuses these before the handshake; this covers a socket handed over
        // some other way.
        socket->close(QWebSocketProtocol::CloseCodeProtocolError,
                      QStringLiteral("unsupported vsn: use 1.0.0 or 2.0.0"));
        socket.release()->deleteLater();
        return;
    }
    QWebSocket *raw = socket.get();
    // The raw pointer serves as the connection's identity, which stays the same after the
    // unique_ptr moves into the Connection.
    connect(raw, &QWebSocket::textMessageReceived, this,
            [this, raw](const QString &text) { onText(raw, text); });
    // The socket is emitting this signal, so it must not be deleted inside the handler. It is
    // released to deleteLater() before removeAt() destroys the Connection, whose unique_ptr would
    // otherwise delete it on the spot.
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
    connection->serializer = *serializer;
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
    // The list is emptied before any socket is aborted, because abort() can emit disconnected and
    // lead back into the hub. Whatever runs then finds no half-removed connection.
    const auto connections = std::exchange(m_connections, {});
    for (const auto &connection : connections) {
        // Must come before abort(), so that the handler from accept() doesn't run for a socket
        // that is released here.
        connection->socket->disconnect(this);
        connection->socket->abort();
        connection->socket.release()->deleteLater();
    }
}

// Null once a socket has been removed, which onText() relies on for texts that arrive or are
// replayed late.
RealtimeHub::Connection *RealtimeHub::connectionOf(QWebSocket *socket)
{
    for (const auto &connection : m_connections) {
        if (connection->socket.get() == socket)
            return connection.get();
    }
    return nullptr;
}

void RealtimeHub::send(Connection &connection, const RealtimeFrame &frame)
{
    connection.socket->sendTextMessage(encodedRealtimeFrame(connection.serializer, frame));
}

// Copies the refs and topic of the request into the answer, which is how the client pairs the two.
void RealtimeHub::reply(Connection &connection, const RealtimeFrame &to, const QString &status,
                        const Json &response)
{
    send(connection,
         RealtimeFrame{to.joinRef, to.ref, to.topic, QStringLiteral("phx_reply"),
                       Json{{"status", status.toStdString()}, {"response", response}}});
}

void RealtimeHub::releaseIncoming()
{
    // Cleared before the replay, since onText() would otherwise put each text back on hold. Moving
    // the list out first keeps the loop valid even if new texts are held meanwhile.
    m_holdingIncoming = false;
    const auto held = std::exchange(m_heldIncoming, {});
    for (const auto &[socket, text] : held) {
        // The QPointer is null when the socket was deleted while its text waited. Texts of the
        // remaining sockets are handled in order of arrival.
        if (socket)
            onText(socket.data(), text);
    }
}

// Handles one incoming text: holds it, or decodes it and dispatches by event. The order of the
// tests matters, because heartbeat and phx_join are valid without a joined channel and so come
// before the unmatched topic answer.
void RealtimeHub::onText(QWebSocket *socket, const QString &text)
{
    if (m_holdingIncoming) {
        // Held undecoded, so the connection and its channels are looked up as they stand at
        // replay.
        m_heldIncoming.append({QPointer<QWebSocket>(socket), text});
        return;
    }
    Connection *connection = connectionOf(socket);
    if (!connection)
        return;
    auto decoded = decodedRealtimeFrame(connection->serializer, text);
    if (const auto *unreadable = std::get_if<UnreadableRealtimeFrame>(&decoded)) {
        reply(*connection, unreadable->recovered, QStringLiteral("error"),
              Json{{"reason", unreadable->reason.toStdString()}});
        return;
    }
    const RealtimeFrame &message = std::get<RealtimeFrame>(decoded);
    const QString &topic = message.topic;
    const QString &event = message.event;
    // Points into connection->channels, so it is valid only until that list changes.
    const Channel *joined = nullptr;
    for (const Channel &channel : connection->channels) {
        if (channel.topic == topic)
            joined = &channel;
    }
    if (event == QLatin1String("heartbeat") && topic == QLatin1String("phoenix")) {
        reply(*connection, message, QStringLiteral("ok"), Json::object());
    } else if (event == QLatin1String("phx_join")) {
        join(*connection, message);
    } else if (!joined) {
        // As Phoenix answers anything for a channel the connection has not joined.
        reply(*connection, message, QStringLiteral("error"), Json{{"reason", "unmatched topic"}});
    } else if (event == QLatin1String("phx_leave")) {
        // Copied before removeIf(), which destroys the channel that joined points to. A null ref
        // is sent when the join carried none.
        const Json joinRef = joined->joinRef.isEmpty() ? Json() : Json(joined->joinRef);
        connection->channels.removeIf([&](const Channel &c) { return c.topic == topic; });
        reply(*connection, message, QStringLiteral("ok"), Json::object());
        // The channel's end carries its join ref, which is how a client tells it from the end
        // of a newer join of the same topic.
        send(*connection,
             RealtimeFrame{joinRef, joinRef, topic, QStringLiteral("phx_close"), Json::object()});
    } else if (event == QLatin1String("access_token")) {
        // A refreshed token: changes are checked against the caller it names from now on.
        for (Channel &channel : connection->channels) {
            if (channel.topic == topic)
                channel.accessToken = platform::json::stringAt(message.payload, "access_token");
        }
    } else {
        // Other events on a joined channel are acknowledged and have no further effect.
        reply(*connection, message, QStringLiteral("ok"), Json::object());
    }
}

// Joins a topic, or replaces the channel if the topic is already joined. The client gets the
// phx_reply first and then a system message saying whether the change subscription worked.
void RealtimeHub::join(Connection &connection, const RealtimeFrame &message)
{
    const QString topic = message.topic;
    // As the hosted service limits them: each channel is a subscription every write is matched
    // against, so one socket may not hold an unbounded number.
    const bool rejoin = std::any_of(connection.channels.cbegin(), connection.channels.cend(),
                                    [&](const Channel &c) { return c.topic == topic; });
    // A rejoin replaces a channel and doesn't add one, so it is allowed even at the limit.
    if (!rejoin && connection.channels.size() >= kMaxChannelsPerConnection) {
        reply(connection, message, QStringLiteral("error"),
              Json{{"reason", "ChannelRateLimitReached: Too many channels"}});
        return;
    }
    const Json &config = platform::json::valueAt(message.payload, "config");
    const Json &changes = platform::json::valueAt(config, "postgres_changes");
    Channel channel;
    channel.topic = topic;
    // A 1.0.0 client may send no join_ref: its join's own ref stands for it.
    const Json &joinRef = message.joinRef.is_string() ? message.joinRef : message.ref;
    // Empty when neither ref is a string; frames sent later for the channel then carry null.
    channel.joinRef = joinRef.is_string() ? joinRef.get<QString>() : QString();
    channel.accessToken = platform::json::stringAt(message.payload, "access_token");
    Json answered = Json::array();
    // As on the hosted service, one filter it cannot subscribe with fails the channel's whole
    // postgres_changes subscription: the join still succeeds, but no change is sent.
    QString subscriptionError;
    if (changes.is_array()) {
        for (const Json &entry : changes) {
            Listener listener;
            // Ids come from one counter for the whole hub, so listeners on different sockets don't
            // share one. Entries with a bad filter use up an id too, because each entry is echoed
            // back with its id.
            listener.id = m_nextListenerId++;
            listener.table = platform::json::stringAt(entry, "table");
            listener.event = platform::json::stringAt(entry, "event");
            if (listener.event.isEmpty())
                listener.event = QStringLiteral("*");
            try {
                listener.filter
                    = filterOf(listener.table, platform::json::stringAt(entry, "filter"));
            } catch (const std::runtime_error &error) {
                // Keeps the first error only, as the system message has room for one. The loop
                // goes on so that the answer still lists the remaining entries.
                if (subscriptionError.isEmpty())
                    subscriptionError = QString::fromStdString(error.what());
            }
            Json described = entry;
            described["id"] = listener.id;
            answered.push_back(std::move(described));
            channel.listeners.append(listener);
        }
    }
    // A single bad filter therefore silences the valid listeners of this channel too, while the
    // channel itself stays joined.
    if (!subscriptionError.isEmpty())
        channel.listeners.clear();
    // A table not yet watched is recorded now, so rows already there are the baseline and are not
    // announced as inserts later.
    for (const Listener &listener : std::as_const(channel.listeners))
        watch(listener.table);
    // The old channel goes only once its successor is complete, and before the append, so a topic
    // appears at most once per connection.
    connection.channels.removeIf([&](const Channel &c) { return c.topic == topic; });
    connection.channels.append(channel);
    reply(connection, message, QStringLiteral("ok"), Json{{"postgres_changes", answered}});
    // The channel name sent below is the topic after its first colon: "realtime:room" gives
    // "room". Without a colon indexOf() returns -1, and mid(0) gives the whole topic.
    const bool subscribed = subscriptionError.isEmpty();
    // Pushed by the channel, so it carries the channel's join ref and no ref of its own.
    send(connection,
         RealtimeFrame{
             channel.joinRef.isEmpty() ? Json() : Json(channel.joinRef), Json(), topic,
             QStringLiteral("system"),
             Json{{"channel", topic.mid(topic.indexOf(QLatin1Char(':')) + 1).toStdString()},
                  {"extension", "postgres_changes"},
                  {"message",
                   subscribed ? std::string("Subscribed to PostgreSQL")
                              : subscriptionError.toStdString()},
                  {"status", subscribed ? "ok" : "error"}}});
}

// Parses "column=op.value" and converts the value to the column's type once, at join, so that
// matches() can compare directly. No text means no filter; anything unusable throws runtime_error,
// which join() reports to the client.
std::optional<RealtimeHub::Filter> RealtimeHub::filterOf(const QString &table,
                                                         const QString &text) const
{
    if (text.isEmpty())
        return std::nullopt;
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals < 0)
        throw unparsableRealtimeFilter({text});
    const QString column = text.left(equals);
    const QString operation = text.mid(equals + 1);
    const qsizetype dot = operation.indexOf(QLatin1Char('.'));
    // Without a dot the list has one element, which fails the size check below and is quoted in
    // the error as it was written. Later dots stay in the value: "gt.1.5" compares with 1.5.
    const QStringList opAndValue = dot < 0
        ? QStringList{operation}
        : QStringList{operation.left(dot), operation.mid(dot + 1)};
    static const QStringList operators{
        QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("lt"), QStringLiteral("lte"),
        QStringLiteral("gt"), QStringLiteral("gte"), QStringLiteral("in")};
    if (opAndValue.size() != 2 || !operators.contains(opAndValue[0]))
        throw unparsableRealtimeFilter(opAndValue);
    // Without a column lookup no column can be confirmed, so every filter is refused.
    const Column *declared = m_columnOf ? m_columnOf(table, column) : nullptr;
    if (!declared)
        throw std::runtime_error(
            QStringLiteral("invalid column for filter %1").arg(column).toStdString());
    Filter filter;
    filter.column = declared->name;
    filter.type = declared->type;
    filter.op = opAndValue[0];
    // The other operators get exactly one operand, which matches() counts on when it takes the
    // front of the list.
    QStringList values{opAndValue[1]};
    if (filter.op == QLatin1String("in")) {
        // The list is written as PostgREST writes one, quoting included, so its reader is used.
        bool isList = opAndValue[1].startsWith(QLatin1Char('('))
            && opAndValue[1].endsWith(QLatin1Char(')'));
        if (isList) {
            try {
                // parseFilter throws HttpFailure for a malformed list. It is turned into the flag
                // so that the client sees the realtime error text and not the PostgREST one.
                values = parseFilter(column, operation).condition.values;
            } catch (const HttpFailure &) {
                isList = false;
            }
        }
        // 100 values pass and 101 are refused. The empty list "in.()" is accepted and matches no
        // row.
        if (!isList || values.size() > kRealtimeInListLimit)
            throw unparsableRealtimeFilter(opAndValue);
    }
    try {
        // A value that doesn't fit the column's type fails here, at join, and not later while
        // changes are being published.
        for (const QString &value : std::as_const(values))
            filter.operands.append(filterValue(*declared, value));
    } catch (const HttpFailure &failure) {
        throw std::runtime_error(
            QStringLiteral("invalid value for filter %1: %2")
                .arg(column, platform::json::stringAt(failure.body(), "message"))
                .toStdString());
    }
    return filter;
}

// Tells whether a row passes a filter made by filterOf(), which has already limited the operators
// and typed the operands.
bool RealtimeHub::matches(const Filter &filter, const Json &row)
{
    const Json &value = platform::json::valueAt(row, filter.column.toUtf8().constData());
    // A comparison with NULL is unknown, and an unknown filter lets nothing through.
    if (value.is_null())
        return false;
    // jsonb values are compared as whole JSON values; other types go through compareStored(), so
    // equality follows the column type.
    const auto equalTo = [&](const Json &operand) {
        if (filter.type == ColumnType::Jsonb)
            return value == operand;
        return compareStored(filter.type, value, operand) == std::weak_ordering::equivalent;
    };
    // Decided before front() is called, because the operand list of an in filter may be empty.
    if (filter.op == QLatin1String("in"))
        return std::any_of(filter.operands.cbegin(), filter.operands.cend(), equalTo);
    const Json &operand = filter.operands.front();
    if (filter.op == QLatin1String("eq"))
        return equalTo(operand);
    if (filter.op == QLatin1String("neq"))
        return !equalTo(operand);
    // jsonb has no order a filter could mean here.
    if (filter.type == ColumnType::Jsonb)
        return false;
    const auto order = compareStored(filter.type, value, operand);
    if (filter.op == QLatin1String("lt"))
        return order == std::weak_ordering::less;
    // Written as "not greater" so that equal values pass: lte.5 accepts 4 and 5 and refuses 6.
    if (filter.op == QLatin1String("lte"))
        return order != std::weak_ordering::greater;
    if (filter.op == QLatin1String("gt"))
        return order == std::weak_ordering::greater;
    // Only gte is left here, since filterOf() admits no other operator.
    return order != std::weak_ordering::less;
}

void RealtimeHub::watch(const QString &table)
{
    // A table already watched keeps its snapshot. Taking a new one would absorb changes that
    // publishChanges() has not announced yet, and existing listeners would miss them.
    if (table.isEmpty() || m_published.contains(table))
        return;
    m_published.insert(table, keyedRows(table));
}

// Sends the differences between each watched table and its last snapshot. Several writes to a row
// between two calls merge into one change, and a row inserted and deleted in between is not
// reported.
void RealtimeHub::publishChanges()
{
    for (auto it = m_published.begin(); it != m_published.end(); ++it) {
        QHash<QString, Json> current = keyedRows(it.key());
        for (auto row = current.cbegin(); row != current.cend(); ++row) {
            // Rows are matched by primary key, so a changed key shows up as an INSERT under the
            // new key and a DELETE under the old one.
            const auto before = it->constFind(row.key());
            if (before == it->cend())
                publish(it.key(), QStringLiteral("INSERT"), row.value(), Json::object());
            else if (before.value() != row.value())
                publish(it.key(), QStringLiteral("UPDATE"), row.value(), before.value());
        }
        // Deleted rows exist only in the old snapshot, so it must not be replaced before this loop
        // has run.
        for (auto row = it->cbegin(); row != it->cend(); ++row) {
            if (!current.contains(row.key()))
                publish(it.key(), QStringLiteral("DELETE"), Json::object(), row.value());
        }
        // The current rows become the baseline, so the next call doesn't announce the same changes
        // again.
        it.value() = std::move(current);
    }
}

void RealtimeHub::publish(const QString &table, const QString &type, const Json &record,
                          const Json &oldRecord)
{
    // A clock set on the hub replaces the system time. It is read once per change, so all
    // receivers see the same commit timestamp.
    const QDateTime committed = m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
    // Milliseconds and a Z, as the hosted service writes it.
    const QString commitTimestamp
        = committed.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
    // Built once and shared by the messages of this change; it stays empty when no column source
    // is set.
    Json columns = Json::array();
    if (m_columnsOf) {
        for (const Column &column : m_columnsOf(table))
            columns.push_back(Json{{"name", column.name}, {"type", realtimeTypeName(column.type)}});
    }
    for (const auto &connection : m_connections) {
        for (const Channel &channel : connection->channels) {
            // A channel gets one message per change, however many of its listeners match. With
            // listener 4 on "*" and 5 on INSERT for the same table, an insert sends ids [4, 5] and
            // an update sends [4].
            Json ids = Json::array();
            for (const Listener &listener : channel.listeners) {
                if (listener.table != table
                    || (listener.event != QLatin1String("*") && listener.event != type))
                    continue;
                // A DELETE has an empty record, so permission and filter are tested on the old
                // row. An UPDATE is tested on the new row alone, so one that moves a row out of
                // the filter is not sent.
                const Json &row = type == QLatin1String("DELETE") ? oldRecord : record;
                // Asked for each change with the channel's present token, so a token replaced by
                // an access_token event counts from the next change. Without m_mayRead no
                // permission check is made.
                if (m_mayRead && !m_mayRead(channel.accessToken, table, row))
                    continue;
                if (listener.filter && !matches(*listener.filter, row))
                    continue;
                ids.push_back(listener.id);
            }
            // No listener of this channel wants the change, so nothing is sent to it.
            if (ids.empty())
                continue;
            Json data = Json::object();
            data["schema"] = "public";
            data["table"] = table;
            data["columns"] = columns;
            data["commit_timestamp"] = commitTimestamp;
            data["type"] = type;
            data["record"] = record;
            data["old_record"] = oldRecord;
            data["errors"] = nullptr;
            // Broadcast to the topic rather than pushed by a channel: no refs, as Phoenix's
            // fastlane writes it.
            send(*connection,
                 RealtimeFrame{Json(), Json(), channel.topic, QStringLiteral("postgres_changes"),
                               Json{{"ids", ids}, {"data", data}}});
        }
    }
}

} // namespace localbackend
