/*
 * Sits between a client and a backend on the local host, holds traffic for half the round trip in
 * each direction, and records when each request started and ended. Each connection cuts both byte
 * streams into whole HTTP messages, matches responses to requests by order, and passes bytes
 * through uncut once it has switched to a websocket. The connections write to the proxy's one list
 * of exchanges, timed in milliseconds on one clock, and the counts and depths are worked out from
 * that list.
 */
#include "support/backend/latency_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <utility>

namespace testsupport {

namespace latency_proxy_detail {

// One HTTP message at the head of a buffer: its length once it is all there, its first line and
// whether it switches the connection to a websocket.
struct Framed
{
    qsizetype length = 0;
    QByteArray firstLine;
    bool upgrade = false;
};

// The name must be given in lower case, since only the line's side is lowered. The first match
// wins.
std::optional<QByteArray> headerValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return std::nullopt;
}

// The length of a chunked body starting at `from`, or none while it is not all there.
std::optional<qsizetype> chunkedLength(const QByteArray &buffer, qsizetype from)
{
    // For "5\r\nhello\r\n0\r\n\r\n" the first chunk moves `at` from 0 to 3 and then to 10; the
    // zero chunk's blank line is found at 11, which gives a length of 15.
    qsizetype at = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // The size is hexadecimal, so "1a" is 26, and what follows a semicolon is an extension and
        // is cut off.
        const qsizetype size
            = buffer.mid(at, lineEnd - at).split(';').front().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return buffer.size() - from; // not HTTP as we know it: pass on what there is
        at = lineEnd + 2;
        if (size == 0) {
            // The search starts at the zero line's own line break, so the end is found both
            // directly after it and after trailer fields.
            const qsizetype end = buffer.indexOf("\r\n\r\n", at - 2);
            if (end < 0)
                return std::nullopt;
            return end + 4 - from;
        }
        if (buffer.size() < at + size + 2)
            return std::nullopt;
        at += size + 2;
    }
}

std::optional<Framed> frame(const QByteArray &buffer, bool response)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return std::nullopt;
    QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    for (QByteArray &line : lines)
        line = line.trimmed();
    Framed framed;
    framed.firstLine = lines.value(0);
    const qsizetype bodyStart = headerEnd + 4;
    const QList<QByteArray> statusParts = framed.firstLine.split(' ');
    const int status = response ? statusParts.value(1).toInt() : 0;
    framed.upgrade = response
        ? status == 101
        : headerValue(lines, "upgrade").value_or(QByteArray()).toLower() == "websocket";
    // These responses have no body even if a header gives a length, as a 304 may; waiting for one
    // would hold the response back.
    if (response && (status == 101 || status == 204 || status == 304 || status / 100 == 1)) {
        framed.length = bodyStart;
        return framed;
    }
    // Looked at before Content-Length because chunked encoding takes precedence over it in HTTP.
    if (headerValue(lines, "transfer-encoding")
            .value_or(QByteArray())
            .toLower()
            .contains("chunked")) {
        const std::optional<qsizetype> body = chunkedLength(buffer, bodyStart);
        if (!body)
            return std::nullopt;
        framed.length = bodyStart + *body;
        return framed;
    }
    const qsizetype contentLength
        = headerValue(lines, "content-length").value_or(QByteArray("0")).toLongLong();
    if (buffer.size() < bodyStart + contentLength)
        return std::nullopt;
    framed.length = bodyStart + contentLength;
    return framed;
}

} // namespace latency_proxy_detail

namespace lpd = latency_proxy_detail;

// One client connection and its own connection to the backend.
class LatencyProxy::Connection final : public QObject
{
public:
    Connection(LatencyProxy *proxy, QTcpSocket *client)
        : QObject(proxy)
        , m_proxy(proxy)
        , m_client(client)
        , m_upstream(new QTcpSocket(this))
    {
        // Taken over from the server, so that both sockets are deleted with this object.
        m_client->setParent(this);
        connect(m_client, &QTcpSocket::readyRead, this, &Connection::fromClient);
        connect(m_upstream, &QTcpSocket::readyRead, this, &Connection::fromUpstream);
        // Requests whose hold ran out before the backend connection stood are sent now, ahead of
        // later ones.
        connect(m_upstream, &QTcpSocket::connected, this, [this] {
            m_upstream->write(m_unsent);
            m_unsent.clear();
        });
        connect(m_client, &QTcpSocket::disconnected, this, [this] { closeAfterHold(m_upstream); });
        connect(m_upstream, &QTcpSocket::disconnected, this, [this] { closeAfterHold(m_client); });
        m_upstream->connectToHost(QHostAddress::LocalHost,
                                  static_cast<quint16>(m_proxy->m_upstream.port()));
        // Bytes that came before readyRead was connected may bring no further signal, so they are
        // read here.
        fromClient();
    }

private:
    void toUpstream(QByteArray bytes)
    {
        // The state is checked when the hold ends, not when the bytes arrive, as the connection
        // may come up in between.
        hold([this, bytes] {
            if (m_upstream->state() == QAbstractSocket::ConnectedState)
                m_upstream->write(bytes);
            else
                m_unsent.append(bytes);
        });
    }

    void fromClient()
    {
        m_fromClient.append(m_client->readAll());
        while (!m_fromClient.isEmpty()) {
            if (m_raw) {
                toUpstream(std::exchange(m_fromClient, QByteArray()));
                return;
            }
            const std::optional<lpd::Framed> framed = lpd::frame(m_fromClient, false);
            if (!framed)
                return;
            // "GET /a/b?x=1 HTTP/1.1" is recorded as GET and "/a/b", without the query.
            const QList<QByteArray> parts = framed->firstLine.split(' ');
            const QString path = QString::fromUtf8(parts.value(1).split('?').front());
            // The start is taken before the request's hold and the end after the response's, so an
            // exchange includes both halves of the delay.
            m_waiting.append(m_proxy->recordStart(parts.value(0), path));
            toUpstream(m_fromClient.left(framed->length));
            m_fromClient.remove(0, framed->length);
            if (framed->upgrade)
                m_raw = true;
        }
    }

    void fromUpstream()
    {
        m_fromUpstream.append(m_upstream->readAll());
        while (!m_fromUpstream.isEmpty()) {
            if (m_rawBack) {
                const QByteArray bytes = std::exchange(m_fromUpstream, QByteArray());
                hold([this, bytes] { m_client->write(bytes); });
                return;
            }
            const std::optional<lpd::Framed> framed = lpd::frame(m_fromUpstream, true);
            if (!framed)
                return;
            const QByteArray bytes = m_fromUpstream.left(framed->length);
            m_fromUpstream.remove(0, framed->length);
            // HTTP/1.1 answers in the order of the requests, so the oldest waiting index belongs
            // to this response. With none waiting, the bytes are passed on and nothing is
            // recorded.
            const int index = m_waiting.isEmpty() ? -1 : m_waiting.takeFirst();
            hold([this, bytes, index] {
                m_client->write(bytes);
                if (index >= 0)
                    m_proxy->recordEnd(index);
            });
            if (framed->upgrade)
                m_rawBack = true;
        }
    }

    void closeAfterHold(QTcpSocket *other)
    {
        // The close is held as long as the data, so bytes received before it are due first. Either
        // side's close ends the whole pair.
        hold([this, other] {
            other->disconnectFromHost();
            deleteLater();
        });
    }

    template <typename F> void hold(F step)
    {
        // With this object as the timer's context, a step still pending when the connection is
        // deleted never runs. A precise timer avoids the few percent that Qt's coarse timers may
        // drift.
        QTimer::singleShot(m_proxy->m_half, Qt::PreciseTimer, this, std::move(step));
    }

    LatencyProxy *m_proxy;
    QTcpSocket *m_client;
    QTcpSocket *m_upstream;
    QByteArray m_fromClient;
    QByteArray m_fromUpstream;
    QByteArray m_unsent;
    // Indexes into the proxy's exchanges of requests still without a response, oldest first.
    QList<int> m_waiting;
    bool m_raw = false;
    bool m_rawBack = false;
};

// The halving is in whole milliseconds: a round trip of 25 gives 12 each way.
LatencyProxy::LatencyProxy(QUrl upstream, std::chrono::milliseconds roundTrip, QObject *parent)
    : QObject(parent)
    , m_upstream(std::move(upstream))
    , m_half(roundTrip / 2)
    , m_server(new QTcpServer(this))
{
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &LatencyProxy::onNewConnection);
    // Port 0 lets the system pick a free port, which url() reads back.
    m_server->listen(QHostAddress::LocalHost, 0);
}

LatencyProxy::~LatencyProxy() = default;

QUrl LatencyProxy::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server->serverPort()));
}

void LatencyProxy::clear()
{
    // The clock runs on, so times taken before and after a clear stay comparable.
    m_exchanges.clear();
}

void LatencyProxy::onNewConnection()
{
    // One signal may stand for several connections, so all that are pending are taken.
    while (QTcpSocket *client = m_server->nextPendingConnection())
        new Connection(this, client);
}

int LatencyProxy::recordStart(QByteArray method, QString path)
{
    // An end of -1 marks an exchange whose response has not been passed on yet.
    m_exchanges.append(Exchange{std::move(method), std::move(path), m_clock.elapsed(), -1});
    return static_cast<int>(m_exchanges.size() - 1);
}

void LatencyProxy::recordEnd(int index)
{
    // A clear since the request started leaves its index pointing elsewhere or nowhere.
    if (index < m_exchanges.size() && m_exchanges[index].endedMs < 0)
        m_exchanges[index].endedMs = m_clock.elapsed();
}

int LatencyProxy::countBetween(qint64 fromMs, qint64 toMs) const
{
    // Goes by the start alone, both limits included, so unfinished requests count too.
    return static_cast<int>(
        std::count_if(m_exchanges.begin(), m_exchanges.end(), [fromMs, toMs](const Exchange &e) {
            return e.startedMs >= fromMs && e.startedMs <= toMs;
        }));
}

// The longest chain in which each request started no earlier than the one before it ended.
// Exchanges of 0 to 50, 10 to 60 and 60 to 110 have depths 1, 1 and 2, so the result is 2. Only
// exchanges that lie wholly within the limits take part; with none it is 0.
int LatencyProxy::depthBetween(qint64 fromMs, qint64 toMs) const
{
    QList<Exchange> flow;
    for (const Exchange &exchange : m_exchanges) {
        if (exchange.startedMs >= fromMs && exchange.endedMs >= 0 && exchange.endedMs <= toMs)
            flow.append(exchange);
    }
    QList<int> depth(flow.size(), 1);
    int longest = 0;
    for (qsizetype i = 0; i < flow.size(); ++i) {
        // Exchanges are listed in order of their start, so looking at earlier ones is enough and
        // their depths are already final.
        for (qsizetype j = 0; j < i; ++j) {
            if (flow[j].endedMs >= 0 && flow[j].endedMs <= flow[i].startedMs)
                depth[i] = std::max(depth[i], depth[j] + 1);
        }
        longest = std::max(longest, depth[i]);
    }
    return longest;
}

} // namespace testsupport
