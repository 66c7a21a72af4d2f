/*
 * Runs the error tracking client against a small HTTP server inside the test process.
 * EventEndpoint listens on the local host, supplies a DSN that points at itself, stores the head
 * and body of a request and answers with a chosen status. Each client test builds the endpoint
 * first, then a client from its DSN, and waits for capture() before looking at what arrived. The
 * DSN parser has a table of its own.
 */
#include "platform/crash/http_error_tracking_client.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "support/await_task.h"

using platform::crash::ErrorTrackingDsn;
using platform::crash::HttpErrorTrackingClient;

namespace {

// Takes one HTTP request per connection and answers with the given status.
class EventEndpoint final : public QObject
{
public:
    explicit EventEndpoint(int status)
        : m_status(status)
    {
        // No port is given, so the system picks a free one; dsn() reads it back from the server
        // and is therefore useful after this call.
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        });
    }

    QString dsn() const
    {
        // The user part is the key and the last path part the project, so events should arrive at
        // /api/7/store/ with the key "publickey".
        return QStringLiteral("http://publickey@127.0.0.1:%1/7").arg(m_server.serverPort());
    }

    QByteArray head;
    QByteArray body;
    int requests = 0;

private:
    void read(QTcpSocket *socket)
    {
        // readyRead may deliver a request in pieces, so the bytes are gathered until head and body
        // are complete. The one buffer serves all connections, which requires that requests come
        // one after another.
        m_buffer += socket->readAll();
        const qsizetype end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray headers = m_buffer.left(end);
        qsizetype length = 0;
        for (const QByteArray &line : headers.split('\n')) {
            // 15 is the length of "content-length:". Splitting at the line feed leaves a carriage
            // return at the end, which trimmed() removes, so "Content-Length: 42\r" gives 42.
            // Without this header the length stays 0.
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        // The 4 covers the two line ends that close the head. With the head ending at 200 and a
        // length of 50, nothing is answered before 254 bytes are in.
        if (m_buffer.size() < end + 4 + length)
            return;
        head = headers;
        body = m_buffer.mid(end + 4, length);
        m_buffer.clear();
        ++requests;
        socket->write("HTTP/1.1 " + QByteArray::number(m_status)
                      + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        // Qt first sends what is still waiting to be written and then closes, so the answer above
        // is not cut off.
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QByteArray m_buffer;
    int m_status;
};

platform::crash::ErrorTrackingOptions optionsFor(const QString &dsn)
{
    platform::crash::ErrorTrackingOptions options;
    options.dsn = dsn;
    return options;
}

} // namespace

TEST(ErrorTrackingDsn, ReadsTheStoreUrlKeyAndProject)
{
    struct Case
    {
        const char *dsn;
        const char *storeUrl; // empty: refused
    };
    // A path in front of the project is kept and stands before "api": /sub/9 becomes
    // /sub/api/9/store/. Refused are a DSN without a key, one without a project, a blank one and
    // one with the ftp scheme.
    const Case cases[] = {
        {"https://abc@o1.ingest.example.io/42", "https://o1.ingest.example.io/api/42/store/"},
        {"https://abc@host.example:8443/sub/9", "https://host.example:8443/sub/api/9/store/"},
        {"https://host.example/42", ""},
        {"https://abc@host.example/", ""},
        {"   ", ""},
        {"ftp://abc@host.example/1", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dsn);
        const auto dsn = ErrorTrackingDsn::parse(QString::fromUtf8(c.dsn));
        if (*c.storeUrl == '\0') {
            EXPECT_FALSE(dsn.has_value());
            continue;
        }
        ASSERT_TRUE(dsn.has_value());
        EXPECT_EQ(dsn->storeUrl.toString(), QString::fromUtf8(c.storeUrl));
        EXPECT_EQ(dsn->publicKey, QStringLiteral("abc"));
    }
}

TEST(HttpErrorTrackingClient, PostsOneEventWithTagsAndOnlyTheUserId)
{
    EventEndpoint endpoint(200);
    HttpErrorTrackingClient client(optionsFor(endpoint.dsn()));
    client.setUserId(QStringLiteral("user-1"));
    client.setTag(QStringLiteral("role"), QStringLiteral("office"));
    platform::crash::ErrorEvent event;
    event.type = QStringLiteral("StateError");
    event.message = QStringLiteral("Bad state: boom");
    event.tags.insert(QStringLiteral("context"), QStringLiteral("startup"));
    testsupport::awaitTask(client.capture(event));

    ASSERT_EQ(endpoint.requests, 1);
    EXPECT_TRUE(endpoint.head.startsWith("POST /api/7/store/ "));
    EXPECT_TRUE(endpoint.head.contains("sentry_key=publickey"));
    const Json sent = platform::json::parse(endpoint.body);
    EXPECT_EQ(sent["environment"], "production");
    // Compares the whole object, so a further field beside the id would fail the test.
    EXPECT_EQ(sent["user"], (Json{{"id", "user-1"}}));
    // The tag set on the client and the one carried by the event end up in one object, the
    // client's first.
    EXPECT_EQ(sent["tags"], (Json{{"role", "office"}, {"context", "startup"}}));
    EXPECT_EQ(sent["exception"]["values"][0]["value"], "Bad state: boom");
    // 32 characters is the length of a UUID written without dashes.
    EXPECT_EQ(sent["event_id"].get<std::string>().size(), 32U);
}

TEST(HttpErrorTrackingClient, BeforeSendSeesTheEventAndMayDropIt)
{
    EventEndpoint endpoint(200);
    auto options = optionsFor(endpoint.dsn());
    int seen = 0;
    // Returning no value drops the event. capture() must then finish normally: the hook has run
    // once and the endpoint has seen no request.
    options.beforeSend = [&seen](Json) -> std::optional<Json> {
        ++seen;
        return std::nullopt;
    };
    HttpErrorTrackingClient client(options);
    client.clearUser();
    testsupport::awaitTask(client.capture({}));
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(endpoint.requests, 0);
}

TEST(HttpErrorTrackingClient, ARefusedEventFailsTheCapture)
{
    EventEndpoint endpoint(403);
    HttpErrorTrackingClient client(optionsFor(endpoint.dsn()));
    // The request itself succeeds here, but the 403 must still reach the caller as an exception. A
    // DSN that does not parse fails earlier, in the constructor, before anything can be captured.
    EXPECT_THROW(testsupport::awaitTask(client.capture({})), platform::StateError);
    EXPECT_THROW(HttpErrorTrackingClient(optionsFor(QStringLiteral("nonsense"))),
                 platform::ArgumentError);
}
