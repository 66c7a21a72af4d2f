#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <functional>

class QTcpSocket;

namespace testsupport {

// A loopback HTTP server that answers from a script, for what the local backend cannot be made
// to do on purpose: stall, answer a chosen status, show exactly which headers arrived.
class ScriptedHttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptedHttpServer)

public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
    };
    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        bool stall = false; // never answer (unless answerStalled is called)
        // When set, the full Content-Length is announced but only this many body bytes are
        // sent; then the connection is closed (or, with stallBody, left open and silent).
        qsizetype cutAfter = -1;
        bool stallBody = false;
        QList<QPair<QByteArray, QByteArray>> headers = {}; // sent besides the usual ones
    };
    using Handler = std::function<Reply(const Request &)>;

    explicit ScriptedHttpServer(Handler handler);
    ~ScriptedHttpServer() override;

    QUrl url() const;
    const QList<Request> &requests() const { return m_requests; }
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Answers the oldest stalled request that still has its connection; false when none waits.
    bool answerStalled(const Reply &reply);

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<QPointer<QTcpSocket>> m_stalled;
};

} // namespace testsupport
