/*
 * Checks how the local backend frames its HTTP/1.1 responses, first as text and then over a real
 * socket. The table test gives responses to httpResponseHead and compares each complete head byte
 * for byte. The socket test sends three requests at once, collects whatever bytes arrive and cuts
 * them into head and body pairs by Content-Length. A wrong length therefore shows up as a response
 * that never completes, a body that does not parse, or bytes left over at the end.
 */
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <numeric>

#include "localbackend/http_exchange.h"
#include "platform/json/json.h"
#include "support/await_task.h"
#include "support/backend/local_backend_fixture.h"

using localbackend::HttpResponse;
using localbackend::httpResponseHead;

TEST(HttpResponseHeadTest, FramesTheBodyWithItsOwnLengthWhateverTheHeadersSay)
{
    struct Case
    {
        const char *name;
        int status;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray head;
    };
    // The expected Content-Length stands last and counts the body's bytes: "gone" gives 4 although
    // the handler's header said 99. That header is spelled in lower case and still has to be
    // dropped, so names are matched without regard to case. Status 299 keeps the space after the
    // code even though no phrase follows.
    const Case cases[] = {
        {"headers in their order",
         200,
         {{"Content-Type", "application/json"}, {"Content-Range", "0-0/*"}},
         "[{}]",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Range: 0-0/*\r\n"
         "Content-Length: 4\r\n\r\n"},
        {"no body", 204, {}, {}, "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n"},
        {"a stale length of the handler's own",
         404,
         {{"content-length", "99"}, {"Content-Type", "text/plain"}},
         "gone",
         "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\n"},
        {"a code without a phrase", 299, {}, "x", "HTTP/1.1 299 \r\nContent-Length: 1\r\n\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse response;
        response.status = c.status;
        response.headers = c.headers;
        response.body = c.body;
        EXPECT_EQ(httpResponseHead(response).toStdString(), c.head.toStdString());
    }
}

namespace {

class HttpConnectionTest : public testsupport::LocalBackendFixture
{ };

// The responses read from one connection: each head, and as many body bytes as its
// Content-Length names, in the order they came.
QList<QPair<QByteArray, QByteArray>> httpResponsesIn(const QByteArray &received)
{
    QList<QPair<QByteArray, QByteArray>> responses;
    qsizetype at = 0;
    while (at < received.size()) {
        const qsizetype end = received.indexOf("\r\n\r\n", at);
        // An incomplete head ends the walk and leaves out the unfinished response, so the caller
        // can ask again with more bytes.
        if (end < 0)
            break;
        const QByteArray head = received.mid(at, end - at);
        const qsizetype lengthAt = head.toLower().indexOf("content-length:");
        if (lengthAt < 0)
            break;
        const qsizetype lineEnd = head.indexOf("\r\n", lengthAt);
        // 15 is the length of "content-length:". The head stops before the blank line, so when
        // this header is the last one no line break follows it and the value runs to the end of
        // the head.
        const qsizetype length
            = head.mid(lengthAt + 15, (lineEnd < 0 ? head.size() : lineEnd) - lengthAt - 15)
                  .trimmed()
                  .toLongLong();
        // The 4 is the blank line's "\r\n\r\n". A body still on its way is not returned cut short.
        if (received.size() < end + 4 + length)
            break;
        responses.append({head, received.mid(end + 4, length)});
        at = end + 4 + length;
    }
    return responses;
}

} // namespace

TEST_F(HttpConnectionTest, RequestsSentTogetherOnOneConnectionAreAnsweredInOrderEachFramedWhole)
{
    // Enough rows that a body takes several segments on the wire.
    Json companies = Json::array();
    for (int i = 0; i < 400; ++i)
        companies.push_back(Json{{"name", "Company " + std::to_string(i)}});
    seed(QStringLiteral("companies"), companies);

    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), baseUrl().port());
    ASSERT_TRUE(
        testsupport::pumpUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    const QByteArray auth = "apikey: " + anonKey().toUtf8() + "\r\nAuthorization: Bearer "
        + backend().serviceRoleKey().toUtf8() + "\r\n";
    // The refused request stands between two good ones, so an error answer must neither close the
    // connection nor shift the answer after it.
    const QByteArray paths[] = {"/rest/v1/companies?select=id,name&order=name", "/rest/v1/nosuch",
                                "/rest/v1/companies?select=name&name=eq.Company%207"};
    QByteArray requests;
    for (const QByteArray &path : paths)
        requests += "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + "\r\n";
    // All three requests go out in one write, before any answer is read.
    socket.write(requests);
    QByteArray received;
    // Each pass adds the new bytes and splits the whole buffer again from its start, so it does
    // not matter where the segments break.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        received += socket.readAll();
        return httpResponsesIn(received).size() == 3;
    })) << received.left(400).toStdString();

    const auto responses = httpResponsesIn(received);
    EXPECT_EQ(responses.size(), 3);
    EXPECT_TRUE(responses[0].first.startsWith("HTTP/1.1 200 OK"));
    EXPECT_EQ(platform::json::parse(responses[0].second).size(), 400u);
    EXPECT_TRUE(responses[1].first.startsWith("HTTP/1.1 404 Not Found"));
    EXPECT_EQ(platform::json::parse(responses[1].second)["code"], "PGRST205");
    EXPECT_TRUE(responses[2].first.startsWith("HTTP/1.1 200 OK"));
    // The %20 has to be decoded before comparing, and eq matches the whole name: "Company 70"
    // stays out.
    EXPECT_EQ(platform::json::parse(responses[2].second), Json::array({{{"name", "Company 7"}}}));
    // Nothing beyond the three.
    const qsizetype framed = std::accumulate(
        responses.cbegin(), responses.cend(), qsizetype(0),
        [](qsizetype sum, const auto &r) { return sum + r.first.size() + 4 + r.second.size(); });
    EXPECT_EQ(framed, received.size());
}
