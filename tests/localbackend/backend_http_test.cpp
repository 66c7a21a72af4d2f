/*
 * Turns a test's request into HTTP traffic and gathers the answer into a RawReply. get and post go
 * through send, which sets the headers, starts the exchange coroutine and waits for it, so tests
 * read as plain sequential code. sendOverSocket bypasses Qt's HTTP client and parses the reply by
 * hand.
 */
#include "backend_http_test.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpSocket>
#include <qcoro/qcoronetworkreply.h>

#include "support/await_task.h"

namespace {
// The request, method and body are taken by value, so the coroutine keeps its own copies while
// suspended. The network manager is only pointed to and must outlive the task.
QCoro::Task<RawReply> exchange(QNetworkAccessManager *network, QNetworkRequest request,
                               QByteArray method, QByteArray body)
{
    QNetworkReply *reply = network->sendCustomRequest(request, method, body);
    co_await reply;
    RawReply raw;
    raw.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    raw.body = reply->readAll();
    raw.headers = reply->rawHeaderPairs();
    reply->deleteLater();
    co_return raw;
}
} // namespace

Json RawReply::json() const
{
    return Json::parse(body.toStdString());
}

// Names match in any letter case and the first match wins. An absent header gives an empty array,
// just as an empty value does.
QByteArray RawReply::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

RawReply BackendHttpTest::send(const QByteArray &method, const QByteArray &pathAndQuery,
                               const QByteArray &body, const Headers &headers, bool withApiKey)
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    // The path is joined to the base in encoded form, so the test's percent escapes are not
    // encoded a second time.
    const QUrl url = QUrl::fromEncoded(baseUrl().toEncoded() + pathAndQuery, QUrl::StrictMode);
    QNetworkRequest request(url);
    if (withApiKey)
        request.setRawHeader("apikey", anonKey().toUtf8());
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The operator's key takes precedence over a signed-in token, except on /rest/v1/rpc/ paths,
    // which fall through to that token if there is one.
    if (m_asOperator && !pathAndQuery.startsWith("/rest/v1/rpc/"))
        request.setRawHeader("Authorization", "Bearer " + backend().serviceRoleKey().toUtf8());
    else if (!m_accessToken.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_accessToken.toUtf8());
    // Set last, since setRawHeader replaces an earlier value: a test's own Authorization or apikey
    // overrides the defaults above.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return testsupport::awaitTask(exchange(m_network.get(), request, method, body));
}

RawReply BackendHttpTest::get(const QByteArray &pathAndQuery, const Headers &headers)
{
    return send("GET", pathAndQuery, {}, headers);
}

RawReply BackendHttpTest::post(const QByteArray &pathAndQuery, const Json &body,
                               const Headers &headers)
{
    return send("POST", pathAndQuery, platform::json::dump(body), headers);
}

RawReply BackendHttpTest::sendOverSocket(const QByteArray &requestBytes)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), baseUrl().port());
    EXPECT_TRUE(
        testsupport::pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    socket.write(requestBytes);
    QByteArray received;
    // The reply is complete once the headers and Content-Length bytes of body have arrived.
    auto complete = [&] {
        received += socket.readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return false;
        // Without a Content-Length among the headers the reply counts as complete as soon as they
        // end.
        const qsizetype lengthAt = received.toLower().indexOf("content-length:");
        if (lengthAt < 0 || lengthAt > end)
            return true;
        const qsizetype lineEnd = received.indexOf("\r\n", lengthAt);
        // 15 is the length of "content-length:". With headers ending at 80 and a length of 12, the
        // reply is complete at 80 + 4 + 12 = 96 bytes.
        const qsizetype length
            = received.mid(lengthAt + 15, lineEnd - lengthAt - 15).trimmed().toLongLong();
        return received.size() >= end + 4 + length;
    };
    EXPECT_TRUE(testsupport::pumpUntil(complete));
    RawReply reply;
    const qsizetype end = received.indexOf("\r\n\r\n");
    const QList<QByteArray> lines = received.left(end).split('\n');
    if (!lines.isEmpty()) {
        const QList<QByteArray> status = lines.first().split(' ');
        reply.status = status.size() > 1 ? status.at(1).toInt() : 0;
    }
    for (const QByteArray &line : lines.mid(1)) {
        // Lines were split at the line feed alone, so trimmed() also removes the carriage return
        // left on each value.
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            reply.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    reply.body = end < 0 ? QByteArray() : received.mid(end + 4);
    return reply;
}

QPair<QByteArray, QByteArray> BackendHttpTest::bearer(const QString &token)
{
    return {"Authorization", "Bearer " + token.toUtf8()};
}

QByteArray enc(const QString &value)
{
    return QUrl::toPercentEncoding(value);
}
