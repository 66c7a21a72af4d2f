/*
 * Exercises the backend in two situations that take more than one request to show: a request log
 * that must stay bounded, and a connection that is used again after a HEAD. The first test calls
 * the backend's handler directly, while the second writes raw HTTP to a socket so that the exact
 * bytes of both answers can be compared.
 */
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "backend_http_test.h"
#include "support/await_task.h"

namespace long_running_server_test {

namespace {

using testsupport::pumpUntil;

class LongRunningServer : public BackendHttpTest
{ };

TEST_F(LongRunningServer, TheRequestLogKeepsOnlyTheLatestRequests)
{
    const qsizetype limit = localbackend::LocalBackend::kRequestLogLimit;
    // Twenty-five requests more than the log holds push out n=0 to n=24, so n=25 must be the
    // oldest entry left.
    for (qsizetype i = 0; i < limit + 25; ++i) {
        localbackend::HttpRequest request;
        request.method = "GET";
        request.path = "/rest/v1/companies";
        request.query = "select=id&n=" + QByteArray::number(i);
        request.headers = {{"apikey", anonKey().toUtf8()}};
        backend().handle(request);
    }

    const QList<localbackend::LoggedRequest> &log = backend().requestLog();
    ASSERT_EQ(log.size(), limit);
    EXPECT_EQ(log.first().query, QStringLiteral("select=id&n=25"));
    EXPECT_EQ(log.last().query, QStringLiteral("select=id&n=%1").arg(limit + 24));
}

// On one kept-alive connection the answer to a HEAD is its head alone: a body after it would be
// read as the start of the next answer.
TEST_F(LongRunningServer, AHeadRequestIsAnsweredWithHeadersOnly)
{
    backend().registerRpc(QStringLiteral("greeting"),
                          [](const localbackend::RpcCall &) { return Json("hello"); });
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), baseUrl().port());
    ASSERT_TRUE(pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray key = anonKey().toUtf8();
    QByteArray received;
    // Each poll appends what has arrived before it tests the condition, so received holds both
    // answers back to back.
    const auto readUntil = [&](const std::function<bool()> &done) {
        return pumpUntil([&] {
            received += socket.readAll();
            return done();
        });
    };

    socket.write("HEAD /rest/v1/rpc/greeting HTTP/1.1\r\nHost: x\r\napikey: " + key + "\r\n\r\n");
    ASSERT_TRUE(readUntil([&] { return received.contains("\r\n\r\n"); }));
    socket.write("GET /rest/v1/rpc/greeting HTTP/1.1\r\nHost: x\r\napikey: " + key + "\r\n\r\n");
    ASSERT_TRUE(readUntil([&] { return received.endsWith("\"hello\""); }));

    // The 4 skips the blank line itself, so headEnd is the first byte after the HEAD's answer,
    // where the GET's status line must begin.
    const qsizetype headEnd = received.indexOf("\r\n\r\n") + 4;
    EXPECT_TRUE(received.startsWith("HTTP/1.1 200")) << received.toStdString();
    EXPECT_TRUE(received.mid(headEnd).startsWith("HTTP/1.1 200")) << received.toStdString();
    EXPECT_EQ(received.count("\"hello\""), 1) << received.toStdString();
}

} // namespace

} // namespace long_running_server_test
