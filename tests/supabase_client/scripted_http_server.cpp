/*
 * Reads HTTP requests from loopback connections, records them and answers with what the handler
 * returns. onConnection ties each socket to onReadable, which gathers bytes per socket until a
 * request is complete and then writes the reply or puts the socket on the stalled list, where
 * answerStalled finds it later. It all runs on the event loop, so nothing arrives unless the test
 * turns it.
 */
#include "scripted_http_server.h"

#include <QTcpSocket>

namespace testsupport {

namespace {
// False when the reply was cut short: the connection then takes no further requests.
bool writeReply(QTcpSocket *socket, const ScriptedHttpServer::Reply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    if (!reply.contentType.isEmpty())
        out += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    // The full length is announced even when the body is cut: with ten bytes and cutAfter at 4,
    // the client is promised ten and gets four.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
    if (reply.cutAfter < 0) {
        socket->write(out + reply.body);
        return true;
    }
    socket->write(out + reply.body.left(reply.cutAfter));
    socket->flush();
    if (!reply.stallBody)
        socket->disconnectFromHost();
    return false;
}
} // namespace

ScriptedHttpServer::ScriptedHttpServer(Handler handler)
    : m_handler(std::move(handler))
{
    // Port 0 lets the system pick a free one, which url reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedHttpServer::onConnection);
}

ScriptedHttpServer::~ScriptedHttpServer() = default;

QUrl ScriptedHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void ScriptedHttpServer::onConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Buffers are keyed by address, and a later socket could get the same one.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void ScriptedHttpServer::onReadable(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // One read may bring part of a request or several at once, so the loop runs until no complete
    // one is left.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                       lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The 4 is the blank line after the headers. An incomplete body stays in the buffer until
        // more bytes come.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        // Recorded before the handler decides, so stalled requests count too.
        m_requests.append(request);

        const Reply reply = m_handler(request);
        if (reply.stall) {
            m_stalled.append(socket);
            continue;
        }
        if (!writeReply(socket, reply))
            return;
    }
}

bool ScriptedHttpServer::answerStalled(const Reply &reply)
{
    while (!m_stalled.isEmpty()) {
        const QPointer<QTcpSocket> socket = m_stalled.takeFirst();
        // A closed socket may not be deleted yet, so the pointer alone does not show that it can
        // be written to.
        if (socket && socket->state() == QAbstractSocket::ConnectedState) {
            writeReply(socket, reply);
            return true;
        }
    }
    return false;
}

} // namespace testsupport
