#include <QElapsedTimer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

#include "backend_http_test.h"
#include "localbackend/http_exchange.h"
#include "localbackend/postgrest_query.h"
#include "support/await_task.h"

namespace hostile_request_test {

namespace {

QByteArray nestedOr(int depth)
{
    return "(" + QByteArray("or(").repeated(depth - 1) + "id.eq.1"
        + QByteArray(")").repeated(depth);
}

QByteArray nestedSelect(int depth)
{
    return QByteArray("vehicles(").repeated(depth) + "id" + QByteArray(")").repeated(depth);
}

// The parsers on their own, with no gateway in front to cut the text short first.
TEST(HostileQueryText, NestingPastTheBoundIsASyntaxErrorNotARecursionPerLevel)
{
    struct Case
    {
        const char *name;
        std::function<void()> parse;
    };
    const int depth = 9000;
    const QString logic = QString::fromLatin1(nestedOr(depth));
    const QString select = QString::fromLatin1(nestedSelect(depth));
    const QList<Case> cases = {
        {"or", [&] { localbackend::parseFilter(QStringLiteral("or"), logic); }},
        {"not.and", [&] { localbackend::parseFilter(QStringLiteral("not.and"), logic); }},
        {"select", [&] { localbackend::parseSelect(select); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.parse();
            ADD_FAILURE() << "a query nested 9,000 deep was parsed";
        } catch (const localbackend::HttpFailure &failure) {
            EXPECT_EQ(failure.status(), 400);
            EXPECT_EQ(failure.body().at("code"), "PGRST100");
            EXPECT_NE(failure.body().at("details").get<std::string>().find("nested more than"),
                      std::string::npos);
        }
    }
}

TEST(HostileQueryText, NestingWithinTheBoundStillParses)
{
    const localbackend::FilterNode tree
        = localbackend::parseFilter(QStringLiteral("or"), QString::fromLatin1(nestedOr(32)));
    EXPECT_EQ(tree.kind, localbackend::FilterNode::Kind::Or);
    const QList<localbackend::SelectItem> items
        = localbackend::parseSelect(QString::fromLatin1(nestedSelect(31)));
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().embedded);
}

class HostileRequests : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        sendAsOperator();
        seed("companies", {{"id", "11111111-1111-4111-8111-111111111111"}, {"name", "Acme"}});
    }

    // The server still reads and answers as before.
    void expectStillServing()
    {
        const RawReply reply = get("/rest/v1/companies?select=name");
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_EQ(reply.json(), Json::array({{{"name", "Acme"}}}));
    }
};

TEST_F(HostileRequests, OversizedOrDeepRequestsAreRefusedInTheGatewaysShapeAndServingGoesOn)
{
    struct Case
    {
        const char *name;
        QByteArray pathAndQuery;
        Headers headers;
        int status;
        const char *message; // the gateway's answer; null for PostgREST's own
    };
    const QList<Case> cases = {
        {"a query nested 1,000 deep, within the URL bound",
         "/rest/v1/companies?or=" + nestedOr(1000),
         {},
         400,
         nullptr},
        {"a select nested 200 deep",
         "/rest/v1/companies?select=" + nestedSelect(200),
         {},
         400,
         nullptr},
        {"a URL of 1 MB",
         "/rest/v1/companies?select=name&name=eq." + QByteArray(1 << 20, 'a'),
         {},
         414,
         "URI too long"},
        {"a URL just past the gateway's 8 KB",
         "/rest/v1/companies?name=eq." + QByteArray(8 * 1024, 'a'),
         {},
         414,
         "URI too long"},
        {"one header of 20 KB",
         "/rest/v1/companies",
         {{"X-Padding", QByteArray(20 * 1024, 'p')}},
         431,
         "Request Header Fields Too Large"},
        {"many headers of 40 KB together", "/rest/v1/companies",
         [] {
             Headers many;
             for (int i = 0; i < 10; ++i)
                 many.append({"X-Padding-" + QByteArray::number(i), QByteArray(4 * 1024, 'p')});
             return many;
         }(),
         431, "Request Header Fields Too Large"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = send("GET", c.pathAndQuery, {}, c.headers);
        EXPECT_EQ(reply.status, c.status) << reply.body.left(300).toStdString();
        const Json body = reply.json();
        if (c.message) {
            EXPECT_EQ(body.value("message", Json()), c.message);
        } else {
            EXPECT_EQ(body.value("code", Json()), "PGRST100");
            EXPECT_TRUE(body.contains("details"));
            EXPECT_TRUE(body.contains("hint"));
        }
        expectStillServing();
    }
}

TEST_F(HostileRequests, ARequestWithinTheBoundsIsAnsweredAsBefore)
{
    const RawReply reply
        = send("GET", "/rest/v1/companies?select=name&name=neq." + QByteArray(7000, 'a'), {},
               {{"X-Padding", QByteArray(6 * 1024, 'p')}});
    ASSERT_EQ(reply.status, 200) << reply.body.left(300).toStdString();
    EXPECT_EQ(reply.json(), Json::array({{{"name", "Acme"}}}));
}

// Deadlines short enough to watch.
class SlowConnections : public HostileRequests
{
protected:
    void configure(localbackend::LocalBackendOptions &options) override
    {
        HostileRequests::configure(options);
        options.firstRequestTimeoutMs = 400;
        options.idleConnectionTimeoutMs = 400;
    }

    std::unique_ptr<QTcpSocket> connect()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QStringLiteral("127.0.0.1"), baseUrl().port());
        EXPECT_TRUE(testsupport::pumpUntil(
            [&] { return socket->state() == QAbstractSocket::ConnectedState; }));
        return socket;
    }
};

TEST_F(SlowConnections, AConnectionThatSendsNothingHalfARequestOrGoesQuietIsClosed)
{
    struct Case
    {
        const char *name;
        // Sent once connected, then one byte every 100 ms of the trickle.
        QByteArray first;
        QByteArray trickle;
    };
    const QByteArray whole = "GET /rest/v1/companies?select=name HTTP/1.1\r\nHost: x\r\napikey: "
        + anonKey().toUtf8() + "\r\n\r\n";
    const QList<Case> cases = {
        {"nothing at all", {}, {}},
        {"half a request", "GET /rest/v1/companies HTTP/1.1\r\nHost: x\r\n", {}},
        {"a request a byte at a time",
         {},
         QByteArray("GET /rest/v1/companies HTTP/1.1\r\n").repeated(4)},
        {"quiet after a whole request", whole, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QTcpSocket> socket = connect();
        QElapsedTimer clock;
        clock.start();
        socket->write(c.first);
        qsizetype trickled = 0;
        const bool closed = testsupport::pumpUntil(
            [&] {
                if (trickled < c.trickle.size() && clock.elapsed() > 100 * (trickled + 1))
                    socket->write(c.trickle.mid(trickled++, 1));
                socket->readAll();
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            std::chrono::seconds(5));
        EXPECT_TRUE(closed);
        EXPECT_GE(clock.elapsed(), 300);
        expectStillServing();
    }
}

TEST_F(SlowConnections, ARequestAnsweredInTimeIsFollowedOnTheSameConnection)
{
    const std::unique_ptr<QTcpSocket> socket = connect();
    const QByteArray request = "GET /rest/v1/companies?select=name HTTP/1.1\r\nHost: x\r\napikey: "
        + anonKey().toUtf8() + "\r\n\r\n";
    QByteArray received;
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        socket->write(request);
        ASSERT_TRUE(testsupport::pumpUntil([&] {
            received += socket->readAll();
            return received.count("HTTP/1.1 200") == i && received.endsWith("]");
        }));
    }
}

} // namespace

} // namespace hostile_request_test
