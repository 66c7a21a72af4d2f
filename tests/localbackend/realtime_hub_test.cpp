#include <QList>
#include <QUrlQuery>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>

#include "platform/json/json.h"
#include "support/await_task.h"
#include "support/backend/local_backend_fixture.h"

using testsupport::pumpUntil;

namespace {

// A bare WebSocket client speaking the hosted realtime protocol by hand, as any standard client
// library would: nothing of the application's own channel code is involved.
class RealtimeHubTest : public testsupport::LocalBackendFixture
{
protected:
    void SetUp() override
    {
        LocalBackendFixture::SetUp();
        companyA
            = seed(QStringLiteral("companies"), Json{{"name", "Alpha"}})[0]["id"].get<QString>();
        companyB
            = seed(QStringLiteral("companies"), Json{{"name", "Bravo"}})[0]["id"].get<QString>();
        joinToken = backend().serviceRoleKey();
    }

    void TearDown() override
    {
        socket.reset();
        LocalBackendFixture::TearDown();
    }

    QUrl socketUrl(const QString &path, const QString &apiKey) const
    {
        QUrl url = baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(path);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apikey"), apiKey);
        query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
        url.setQuery(query);
        return url;
    }

    bool open(const QString &path = QStringLiteral("/realtime/v1/websocket"),
              std::optional<QString> apiKey = std::nullopt)
    {
        if (socket)
            socket->disconnect();
        closed = false;
        socket = std::make_unique<QWebSocket>();
        QObject::connect(
            socket.get(), &QWebSocket::textMessageReceived,
            [this](const QString &text) { received.append(platform::json::parse(text)); });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [this] { closed = true; });
        socket->open(socketUrl(path, apiKey.value_or(anonKey())));
        return pumpUntil(
                   [&] { return socket->state() == QAbstractSocket::ConnectedState || closed; })
            && socket->state() == QAbstractSocket::ConnectedState;
    }

    void sendMessage(const Json &message)
    {
        socket->sendTextMessage(platform::json::dumpString(message));
    }

    Json joinMessage(const QString &topic, const Json &changes, const char *ref = "1")
    {
        return Json{{"topic", topic},
                    {"event", "phx_join"},
                    {"payload",
                     Json{{"config",
                           Json{{"broadcast", Json{{"ack", false}, {"self", false}}},
                                {"presence", Json{{"key", ""}}},
                                {"postgres_changes", changes},
                                {"private", false}}},
                          {"access_token", joinToken}}},
                    {"ref", ref},
                    {"join_ref", ref}};
    }

    // The messages received so far whose event is the one named.
    QList<Json> messagesOf(const char *event) const
    {
        QList<Json> found;
        for (const Json &message : received) {
            if (message.value("event", "") == event)
                found.append(message);
        }
        return found;
    }

    void addAlert(const QString &companyId)
    {
        seed(QStringLiteral("alerts"), Json{{"company_id", companyId}, {"title", "Late"}});
    }

    QString companyA;
    QString companyB;
    // The caller a join names: the service role unless a test signs in someone narrower.
    QString joinToken;
    std::unique_ptr<QWebSocket> socket;
    QList<Json> received;
    bool closed = false;
};

} // namespace

TEST_F(RealtimeHubTest, AJoinIsAnsweredWithTheListenerIdsAndASubscribedSystemMessage)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 1; }));
    const Json changes = Json::array({Json{{"event", "*"},
                                           {"schema", "public"},
                                           {"table", "alerts"},
                                           {"filter", "company_id=eq." + companyA.toStdString()}}});
    sendMessage(joinMessage(QStringLiteral("realtime:live_alerts"), changes));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));

    const Json reply = messagesOf("phx_reply").front();
    EXPECT_EQ(reply["topic"], "realtime:live_alerts");
    EXPECT_EQ(reply["ref"], "1");
    EXPECT_EQ(reply["payload"]["status"], "ok");
    const Json answered = reply["payload"]["response"]["postgres_changes"];
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(answered[0]["id"].is_number_integer());
    EXPECT_EQ(answered[0]["table"], "alerts");
    EXPECT_EQ(answered[0]["filter"], changes[0]["filter"]);

    const Json system = messagesOf("system").front();
    EXPECT_EQ(system["topic"], "realtime:live_alerts");
    EXPECT_EQ(system["payload"]["status"], "ok");
    EXPECT_EQ(system["payload"]["extension"], "postgres_changes");
    EXPECT_EQ(system["payload"]["channel"], "live_alerts");
    EXPECT_EQ(backend().realtime().channelCount(), 1);

    sendMessage(Json{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "2"}});
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("phx_reply").size() == 2; }));
    const Json heartbeat = messagesOf("phx_reply").back();
    EXPECT_EQ(heartbeat["topic"], "phoenix");
    EXPECT_EQ(heartbeat["ref"], "2");
    EXPECT_EQ(heartbeat["payload"]["status"], "ok");
}

TEST_F(RealtimeHubTest, RowChangesReachTheListenersWhoseTableEventAndFilterMatch)
{
    ASSERT_TRUE(open());
    const Json changes
        = Json::array({Json{{"event", "*"},
                            {"schema", "public"},
                            {"table", "alerts"},
                            {"filter", "company_id=eq." + companyA.toStdString()}},
                       Json{{"event", "DELETE"}, {"schema", "public"}, {"table", "alerts"}}});
    sendMessage(joinMessage(QStringLiteral("realtime:feed"), changes));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));
    const Json answered
        = messagesOf("phx_reply").front()["payload"]["response"]["postgres_changes"];
    const Json everyChange = Json::array({answered[0]["id"]});

    addAlert(companyB); // neither the filter nor the event matches
    addAlert(companyA);
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 1; }));
    const Json change = messagesOf("postgres_changes").front();
    EXPECT_EQ(change["topic"], "realtime:feed");
    EXPECT_EQ(change["payload"]["ids"], everyChange);
    const Json data = change["payload"]["data"];
    EXPECT_EQ(data["schema"], "public");
    EXPECT_EQ(data["table"], "alerts");
    EXPECT_EQ(data["type"], "INSERT");
    EXPECT_EQ(data["record"]["company_id"], companyA.toStdString());
    EXPECT_TRUE(data["commit_timestamp"].is_string());

    backend().clearTable(QStringLiteral("alerts"));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 3; }));
    for (const Json &deleted : messagesOf("postgres_changes").mid(1)) {
        EXPECT_EQ(deleted["payload"]["data"]["type"], "DELETE");
        EXPECT_TRUE(deleted["payload"]["data"]["old_record"].contains("id"));
    }
}

TEST_F(RealtimeHubTest, ALeaveEndsTheChannelAndAWrongKeyOrPathGetsNoChannel)
{
    ASSERT_TRUE(open());
    sendMessage(joinMessage(
        QStringLiteral("realtime:feed"),
        Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "alerts"}}})));
    ASSERT_TRUE(pumpUntil([&] { return backend().realtime().channelCount() == 1; }));
    sendMessage(Json{{"topic", "realtime:feed"},
                     {"event", "phx_leave"},
                     {"payload", Json::object()},
                     {"ref", "3"},
                     {"join_ref", "1"}});
    ASSERT_TRUE(pumpUntil([&] { return !messagesOf("phx_close").empty(); }));
    EXPECT_EQ(backend().realtime().channelCount(), 0);
    addAlert(companyA);
    // A round trip later anything published would have arrived.
    sendMessage(Json{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "4"}});
    ASSERT_TRUE(pumpUntil([&] {
        return !messagesOf("phx_reply").empty() && messagesOf("phx_reply").back()["ref"] == "4";
    }));
    EXPECT_TRUE(messagesOf("postgres_changes").empty());

    for (const auto &[path, key] :
         {std::pair{QStringLiteral("/realtime/v1/websocket"), QStringLiteral("wrong")},
          std::pair{QStringLiteral("/elsewhere"), anonKey()}}) {
        SCOPED_TRACE(path.toStdString() + " " + key.toStdString());
        open(path, key);
        EXPECT_TRUE(pumpUntil([&] { return closed; }));
        EXPECT_EQ(backend().realtime().channelCount(), 0);
    }
}

TEST_F(RealtimeHubTest, AChangeReachesOnlyListenersWhoCouldSelectTheRow)
{
    // An office member of Bravo listens to every alert; Alpha's alert is not theirs to see.
    const QString user
        = createUser(QStringLiteral("office@bravo.test"), QStringLiteral("pw-12345"));
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", companyB}, {"user_id", user}, {"role", "office"}});
    joinToken = backend().signIn(user).at("access_token").get<QString>();
    ASSERT_TRUE(open());
    sendMessage(joinMessage(
        QStringLiteral("realtime:feed"),
        Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "alerts"}}})));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));

    addAlert(companyA);
    addAlert(companyB);
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 1; }));
    sendMessage(Json{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "9"}});
    ASSERT_TRUE(pumpUntil([&] {
        return !messagesOf("phx_reply").empty() && messagesOf("phx_reply").back()["ref"] == "9";
    }));
    const QList<Json> changes = messagesOf("postgres_changes");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front()["payload"]["data"]["record"]["company_id"], companyB.toStdString());
}
