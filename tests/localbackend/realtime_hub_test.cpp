/*
 * Checks the backend's realtime endpoint from a client's side: sockets join channels, rows are
 * written, and the frames that come back are compared with what each listener asked for. The
 * fixture's open connects a socket whose handler appends incoming frames to received in one common
 * shape, and messagesOf picks them out by event. Tests pump the event loop until an expected count
 * is reached. Those that write rows first wait until the join has taken effect, since a change
 * made earlier could go unheard. To show that something was not sent, they make a heartbeat round
 * trip, or write a marker row, and then look at what has arrived.
 */
#include <QList>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>
#include <gtest/gtest.h>
#include <memory>

#include "localbackend/functions/caller_workplace.h"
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
        // No id is given for either company, so the one the backend assigned is read back from the
        // first returned row. Tests use it both in filters and in the records they expect.
        companyA
            = seed(QStringLiteral("companies"), Json{{"name", "Alpha"}})[0]["id"].get<QString>();
        companyB
            = seed(QStringLiteral("companies"), Json{{"name", "Bravo"}})[0]["id"].get<QString>();
        joinToken = backend().serviceRoleKey();
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order of declaration, so a socket left to the
        // destructor would outlive received and closed, which its handlers write to. Resetting it
        // here ends the handlers while those members still exist.
        socket.reset();
        LocalBackendFixture::TearDown();
    }

    QUrl socketUrl(const QString &path, const QString &apiKey,
                   const QString &vsn = QStringLiteral("1.0.0")) const
    {
        // Host and port come from the HTTP base URL, so the WebSocket goes to the same server; the
        // scheme, path and query are replaced. The vsn item is added even when it is empty, so a
        // URL without one can't be built here.
        QUrl url = baseUrl();
        url.setScheme(QStringLiteral("ws"));
        url.setPath(path);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("apikey"), apiKey);
        query.addQueryItem(QStringLiteral("vsn"), vsn);
        url.setQuery(query);
        return url;
    }

    // Frames of either serializer are kept as objects, so that every test reads them alike;
    // arrayFrames counts those that came as [join_ref, ref, topic, event, payload].
    bool open(const QString &path = QStringLiteral("/realtime/v1/websocket"),
              std::optional<QString> apiKey = std::nullopt,
              const QString &vsn = QStringLiteral("1.0.0"))
    {
        // This is QObject::disconnect, which cuts the old socket's signal handlers and not its
        // connection; the connection ends when the pointer is replaced below. Without it, the old
        // socket's late disconnect could set closed again after it was cleared for the new one.
        if (socket)
            socket->disconnect();
        closed = false;
        socket = std::make_unique<QWebSocket>();
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived,
                         [this](const QString &text) {
                             const Json frame = platform::json::parse(text);
                             // Object frames are kept exactly as they came, so a key the server
                             // left out stays absent and a test can check for that.
                             if (!frame.is_array()) {
                                 received.append(frame);
                                 return;
                             }
                             ++arrayFrames;
                             received.append(Json{{"join_ref", frame.at(0)},
                                                  {"ref", frame.at(1)},
                                                  {"topic", frame.at(2)},
                                                  {"event", frame.at(3)},
                                                  {"payload", frame.at(4)}});
                         });
        QObject::connect(socket.get(), &QWebSocket::disconnected, [this] { closed = true; });
        socket->open(socketUrl(path, apiKey.value_or(anonKey()), vsn));
        // Either outcome ends the wait, so a refused connection doesn't have to run into the time
        // limit. The state is read again afterwards because closed can end the wait too. Note that
        // received and arrayFrames are not reset here; a test that opens several sockets and
        // counts from zero must clear them first.
        return pumpUntil(
                   [&] { return socket->state() == QAbstractSocket::ConnectedState || closed; })
            && socket->state() == QAbstractSocket::ConnectedState;
    }

    void sendMessage(const Json &message)
    {
        socket->sendTextMessage(platform::json::dumpString(message));
    }

    // Builds the object form of a join. One ref serves as both ref and join_ref, because the join
    // is the message that later frames of the channel refer back to. The token is read from
    // joinToken at this moment, so a test that wants a narrower caller must set it before calling.
    // The changes array is passed on in its given order, and the answered listener ids are matched
    // to it by position.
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
        // Copies the matches in order of arrival. The list is empty when nothing matches, so
        // callers wait for a match before they take front or back. The empty default makes value
        // return a std::string, which compares text and not pointers, and lets a frame without an
        // event simply fail to match.
        QList<Json> found;
        for (const Json &message : received) {
            if (message.value("event", "") == event)
                found.append(message);
        }
        return found;
    }

    // Every alert has the same title, so tests tell them apart by company. The row is written
    // through the backend and not through the socket.
    void addAlert(const QString &companyId)
    {
        seed(QStringLiteral("alerts"), Json{{"company_id", companyId}, {"title", "Late"}});
    }

    // Alpha is the company that the filters name; Bravo mostly supplies the rows that a filter
    // must hold back.
    QString companyA;
    QString companyB;
    // The caller a join names: the service role unless a test signs in someone narrower.
    QString joinToken;
    std::unique_ptr<QWebSocket> socket;
    // Holds the frames of every socket opened in a test, in order of arrival, until the test
    // clears it.
    QList<Json> received;
    int arrayFrames = 0;
    // Set by the current socket's disconnected signal and cleared by open, so it speaks only of
    // the latest socket.
    bool closed = false;
};

} // namespace

TEST_F(RealtimeHubTest, AJoinIsAnsweredWithTheListenerIdsAndASubscribedSystemMessage)
{
    ASSERT_TRUE(open());
    // The client may count itself connected before the server has registered the socket, so the
    // server's count is awaited and not read at once.
    ASSERT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 1; }));
    const Json changes = Json::array({Json{{"event", "*"},
                                           {"schema", "public"},
                                           {"table", "alerts"},
                                           {"filter", "company_id=eq." + companyA.toStdString()}}});
    sendMessage(joinMessage(QStringLiteral("realtime:live_alerts"), changes));
    // The system message is the one awaited because it comes after the reply to the join: once it
    // is there, the reply can be taken without a wait of its own.
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));

    const Json reply = messagesOf("phx_reply").front();
    EXPECT_EQ(reply["topic"], "realtime:live_alerts");
    EXPECT_EQ(reply["ref"], "1");
    EXPECT_EQ(reply["payload"]["status"], "ok");
    const Json answered = reply["payload"]["response"]["postgres_changes"];
    // This must stop the test on failure, since the lines below index element 0 of a const array,
    // which is undefined when the array is empty.
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_TRUE(answered[0]["id"].is_number_integer());
    EXPECT_EQ(answered[0]["table"], "alerts");
    EXPECT_EQ(answered[0]["filter"], changes[0]["filter"]);

    const Json system = messagesOf("system").front();
    EXPECT_EQ(system["topic"], "realtime:live_alerts");
    EXPECT_EQ(system["payload"]["status"], "ok");
    EXPECT_EQ(system["payload"]["extension"], "postgres_changes");
    // The channel is the topic without its "realtime:" prefix.
    EXPECT_EQ(system["payload"]["channel"], "live_alerts");
    EXPECT_EQ(backend().realtime().channelCount(), 1);

    // A heartbeat goes to the topic "phoenix" and not to a channel, and its answer is recognised
    // by the ref it repeats. It is the second phx_reply here, after the one to the join.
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
    // The two listeners are chosen to overlap only in part: the first hears any event on Alpha's
    // rows, the second hears deletions in any company. An insert for Bravo matches neither, an
    // insert for Alpha only the first.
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
    // The ids in a change name the listeners it matched. For Alpha's insert that is the first
    // listener alone, so the DELETE listener's id must not appear.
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

    // Two rows are deleted, so the count goes from 1 to 3. Alpha's row matches both listeners and
    // still comes as one message, because a change is sent once per channel with the matching ids
    // listed in it.
    backend().clearTable(QStringLiteral("alerts"));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 3; }));
    // Skips the first change, which is the INSERT checked above.
    for (const Json &deleted : messagesOf("postgres_changes").mid(1)) {
        EXPECT_EQ(deleted["payload"]["data"]["type"], "DELETE");
        EXPECT_TRUE(deleted["payload"]["data"]["old_record"].contains("id"));
    }
}

TEST_F(RealtimeHubTest, AnOperatorConnectsWithTheServiceRoleKeyAndHearsEveryWorkplace)
{
    // Here the service role key opens the socket itself. By default open uses the anon key, and
    // the caller is named only by the token inside the join.
    ASSERT_TRUE(open(QStringLiteral("/realtime/v1/websocket"), backend().serviceRoleKey()));
    sendMessage(joinMessage(
        QStringLiteral("realtime:feed"),
        Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "alerts"}}})));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));
    addAlert(companyA);
    addAlert(companyB);
    // With no filter and a caller who may read both companies, each of the two inserts must
    // arrive.
    EXPECT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 2; }));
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
    // Read without a wait, so the server has to drop the channel before the client can see the
    // phx_close.
    EXPECT_EQ(backend().realtime().channelCount(), 0);
    addAlert(companyA);
    // A round trip later anything published would have arrived.
    sendMessage(Json{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "4"}});
    // The join and the leave are answered with phx_reply too, so the ref "4" is what marks the
    // heartbeat's answer. The check for an empty list comes first because back needs an element.
    ASSERT_TRUE(pumpUntil([&] {
        return !messagesOf("phx_reply").empty() && messagesOf("phx_reply").back()["ref"] == "4";
    }));
    EXPECT_TRUE(messagesOf("postgres_changes").empty());

    // Each pair changes one thing: a wrong key on the right path, then a valid key on a wrong
    // path. Either one alone must be enough to be turned away.
    for (const auto &[path, key] :
         {std::pair{QStringLiteral("/realtime/v1/websocket"), QStringLiteral("wrong")},
          std::pair{QStringLiteral("/elsewhere"), anonKey()}}) {
        SCOPED_TRACE(path.toStdString() + " " + key.toStdString());
        // The result is ignored on purpose, since the refusal may come during the handshake or as
        // a close just after it. Only the close that follows matters.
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
    // This has to come before joinMessage, which copies the token into the frame. The socket still
    // opens with the anon key, so the server learns who is listening from the join alone.
    joinToken = backend().signIn(user).at("access_token").get<QString>();
    ASSERT_TRUE(open());
    sendMessage(joinMessage(
        QStringLiteral("realtime:feed"),
        Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "alerts"}}})));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));

    // Alpha's row is written first, so if it were wrongly delivered it would arrive ahead of
    // Bravo's and the check on the company would catch it.
    addAlert(companyA);
    addAlert(companyB);
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 1; }));
    // The wait above ends at the first change. The heartbeat's round trip leaves room for a
    // wrongly sent second one to arrive before the changes are counted again.
    sendMessage(Json{
        {"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()}, {"ref", "9"}});
    ASSERT_TRUE(pumpUntil([&] {
        return !messagesOf("phx_reply").empty() && messagesOf("phx_reply").back()["ref"] == "9";
    }));
    const QList<Json> changes = messagesOf("postgres_changes");
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes.front()["payload"]["data"]["record"]["company_id"], companyB.toStdString());
}

namespace {

// Pairs a protocol version with the frame shape that belongs to it. The vsn goes into the socket's
// URL and arrays selects how the test writes its frames, so the two must agree.
struct RealtimeSerializerCase
{
    const char *name;
    QString vsn;
    bool arrays;
};

// Writes a frame as a client of the serializer would.
QString realtimeClientFrame(bool arrays, const Json &joinRef, const Json &ref, const char *topic,
                            const char *event, const Json &payload)
{
    // In the array form the position carries the meaning, so a null joinRef still takes its place:
    // a heartbeat with ref "6" becomes [null,"6","phoenix","heartbeat",{}].
    if (arrays)
        return platform::json::dumpString(Json::array({joinRef, ref, topic, event, payload}));
    Json frame = {{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
    // The object form can leave the key out instead, and does so for messages that belong to no
    // join.
    if (!joinRef.is_null())
        frame["join_ref"] = joinRef;
    return platform::json::dumpString(frame);
}

} // namespace

TEST_F(RealtimeHubTest, EachSerializerIsAnsweredInKindThroughAJoinAChangeAndALeave)
{
    for (const RealtimeSerializerCase &c :
         {RealtimeSerializerCase{"vsn 1.0.0, objects", QStringLiteral("1.0.0"), false},
          RealtimeSerializerCase{"vsn 2.0.0, arrays", QStringLiteral("2.0.0"), true}}) {
        SCOPED_TRACE(c.name);
        // Both rounds share the fixture, so the frames and the array count of the first would
        // otherwise be counted in the second.
        received.clear();
        arrayFrames = 0;
        ASSERT_TRUE(open(QStringLiteral("/realtime/v1/websocket"), std::nullopt, c.vsn));
        const Json changes
            = Json::array({Json{{"event", "INSERT"},
                                {"schema", "public"},
                                {"table", "alerts"},
                                {"filter", "company_id=eq." + companyA.toStdString()}}});
        // Only the payload of this message is used; realtimeClientFrame wraps it in the shape that
        // the round's serializer expects.
        const Json join = joinMessage(QStringLiteral("realtime:feed"), changes, "5");
        socket->sendTextMessage(
            realtimeClientFrame(c.arrays, "5", "5", "realtime:feed", "phx_join", join["payload"]));
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));
        const Json reply = messagesOf("phx_reply").front();
        EXPECT_EQ(reply["ref"], "5");
        EXPECT_EQ(reply["payload"]["status"], "ok");
        ASSERT_EQ(reply["payload"]["response"]["postgres_changes"].size(), 1u);
        const Json id = reply["payload"]["response"]["postgres_changes"][0]["id"];
        // 2.0.0 names the join each frame belongs to; 1.0.0 frames carry no join_ref at all.
        if (c.arrays) {
            EXPECT_EQ(reply["join_ref"], "5");
            EXPECT_EQ(messagesOf("system").front()["join_ref"], "5");
            EXPECT_TRUE(messagesOf("system").front()["ref"].is_null());
        } else {
            // Meaningful because the handler stores object frames untouched: a join_ref absent
            // here was not sent.
            EXPECT_FALSE(reply.contains("join_ref"));
        }

        // The filtered-out row goes first. If it were delivered, it would be at the front and fail
        // the check on the company below.
        addAlert(companyB);
        addAlert(companyA);
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 1; }));
        const Json change = messagesOf("postgres_changes").front();
        EXPECT_EQ(change["topic"], "realtime:feed");
        // A change answers no request, so its ref is null in both serializers.
        EXPECT_TRUE(change["ref"].is_null());
        EXPECT_EQ(change["payload"]["ids"], Json::array({id}));
        EXPECT_EQ(change["payload"]["data"]["record"]["company_id"], companyA.toStdString());

        // The heartbeat names no join, while the leave that follows names join "5" and has a ref
        // of its own, "7". Each reply must therefore repeat the ref of its request and not the one
        // of the join.
        socket->sendTextMessage(
            realtimeClientFrame(c.arrays, nullptr, "6", "phoenix", "heartbeat", Json::object()));
        socket->sendTextMessage(
            realtimeClientFrame(c.arrays, "5", "7", "realtime:feed", "phx_leave", Json::object()));
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("phx_close").size() == 1; }));
        const QList<Json> replies = messagesOf("phx_reply");
        // One reply each for the join, the heartbeat and the leave, in the order they were sent,
        // which is why the lines below can go by index.
        ASSERT_EQ(replies.size(), 3);
        EXPECT_EQ(replies[1]["topic"], "phoenix");
        EXPECT_EQ(replies[1]["ref"], "6");
        EXPECT_EQ(replies[1]["payload"]["status"], "ok");
        EXPECT_EQ(replies[2]["topic"], "realtime:feed");
        EXPECT_EQ(replies[2]["ref"], "7");
        EXPECT_EQ(replies[2]["payload"]["status"], "ok");
        // The close belongs to the join it ends.
        EXPECT_EQ(messagesOf("phx_close").front()["ref"], "5");
        EXPECT_EQ(backend().realtime().channelCount(), 0);
        // For arrays, the count must equal the number of frames received, so a single object frame
        // among them fails the test; for objects, not one array may have come.
        EXPECT_EQ(arrayFrames, c.arrays ? int(received.size()) : 0);
    }
}

TEST_F(RealtimeHubTest, ABadFrameOrAnUnjoinedTopicGetsAnErrorReplyInTheClientsSerializer)
{
    // One frame sent as written, with what the error reply must contain. The ref and topic are
    // those the server could still read from the bad frame, and the reason is a fragment of the
    // reply's text.
    struct Case
    {
        const char *name;
        QString vsn;
        QString frame;
        Json ref;
        const char *topic;
        const char *reason;
    };
    // The expected ref and topic show how much of a bad frame is still used. Four elements still
    // give ref "2" and the topic "realtime:x"; a topic of 7 keeps the ref but falls back to
    // "phoenix"; a frame of the other serializer's shape gives neither, so the ref is null and the
    // topic "phoenix".
    const Case cases[] = {
        {"2.0.0: not JSON", QStringLiteral("2.0.0"), QStringLiteral("[\"1\",\"2\","), nullptr,
         "phoenix", "not JSON"},
        {"2.0.0: an object frame", QStringLiteral("2.0.0"),
         QStringLiteral(R"({"topic":"realtime:x","event":"phx_join","payload":{},"ref":"2"})"),
         nullptr, "phoenix", "[join_ref, ref, topic, event, payload]"},
        {"2.0.0: four elements", QStringLiteral("2.0.0"),
         QStringLiteral(R"(["1","2","realtime:x","phx_join"])"), "2", "realtime:x",
         "[join_ref, ref, topic, event, payload]"},
        {"2.0.0: a numeric topic", QStringLiteral("2.0.0"),
         QStringLiteral(R"(["1","2",7,"phx_join",{}])"), "2", "phoenix",
         "[join_ref, ref, topic, event, payload]"},
        {"2.0.0: an event for a topic never joined", QStringLiteral("2.0.0"),
         QStringLiteral(R"(["1","3","realtime:other","phx_leave",{}])"), "3", "realtime:other",
         "unmatched topic"},
        {"1.0.0: an array frame", QStringLiteral("1.0.0"),
         QStringLiteral(R"(["1","2","realtime:x","phx_join",{}])"), nullptr, "phoenix",
         "objects with topic, event, payload and ref"},
        {"1.0.0: an event without a topic", QStringLiteral("1.0.0"),
         QStringLiteral(R"({"event":"phx_join","payload":{},"ref":"4"})"), "4", "phoenix",
         "objects with topic, event, payload and ref"},
        {"1.0.0: a broadcast for a topic never joined", QStringLiteral("1.0.0"),
         QStringLiteral(R"({"topic":"realtime:other","event":"broadcast","payload":{},"ref":"5"})"),
         "5", "realtime:other", "unmatched topic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        received.clear();
        arrayFrames = 0;
        ASSERT_TRUE(open(QStringLiteral("/realtime/v1/websocket"), std::nullopt, c.vsn));
        socket->sendTextMessage(c.frame);
        ASSERT_TRUE(pumpUntil([&] { return !messagesOf("phx_reply").empty(); }));
        const Json reply = messagesOf("phx_reply").front();
        // The reply takes its shape from the version the socket was opened with and not from the
        // frame it answers: an array sent on a 1.0.0 socket is still answered with an object.
        EXPECT_EQ(arrayFrames, c.vsn == QLatin1String("2.0.0") ? 1 : 0);
        EXPECT_EQ(reply["topic"], c.topic);
        EXPECT_EQ(reply["ref"], c.ref);
        EXPECT_EQ(reply["payload"]["status"], "error");
        EXPECT_NE(reply["payload"]["response"]["reason"].get<std::string>().find(c.reason),
                  std::string::npos)
            << reply;
        EXPECT_EQ(backend().realtime().channelCount(), 0);
        // The connection stays usable.
        socket->sendTextMessage(realtimeClientFrame(c.vsn == QLatin1String("2.0.0"), nullptr, "9",
                                                    "phoenix", "heartbeat", Json::object()));
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("phx_reply").size() == 2; }));
        // The second reply answers the heartbeat, so its "ok" shows that the error before it left
        // the connection open.
        EXPECT_EQ(messagesOf("phx_reply").back()["payload"]["status"], "ok");
    }
}

TEST_F(RealtimeHubTest, AnUnknownSerializerVersionIsRefusedBeforeTheHandshake)
{
    struct Case
    {
        const char *name;
        // The query is written out whole so that a case can leave vsn out altogether, which
        // socketUrl can't do.
        QByteArray query;
        int status;
    };
    const QByteArray key = "apikey=" + anonKey().toUtf8();
    // The version has to match in full: "2.0" is refused although "2.0.0" is accepted. An absent
    // vsn and an empty one also differ, the first being accepted and the second refused.
    const Case cases[] = {
        {"1.0.0", key + "&vsn=1.0.0", 101},
        {"2.0.0", key + "&vsn=2.0.0", 101},
        {"no vsn, which Phoenix reads as 1.0.0", key, 101},
        {"3.0.0", key + "&vsn=3.0.0", 400},
        {"2.0", key + "&vsn=2.0", 400},
        {"an empty vsn", key + "&vsn=", 400},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), baseUrl().port());
        ASSERT_TRUE(pumpUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
        // The upgrade request is written by hand over plain TCP, because the test compares the
        // status line of the handshake itself.
        raw.write("GET /realtime/v1/websocket?" + c.query
                  + " HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
                    "\r\n");
        QByteArray answer;
        // A 101 is complete at the blank line that ends its head. A refusal has a body as well, so
        // the wait goes on until a closing brace appears after the head; otherwise the search for
        // "vsn" below could run on half an answer.
        ASSERT_TRUE(pumpUntil([&] {
            answer += raw.readAll();
            const qsizetype end = answer.indexOf("\r\n\r\n");
            return end >= 0 && (c.status == 101 || answer.indexOf('}', end) > 0);
        })) << answer.toStdString();
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 " + QByteArray::number(c.status)))
            << answer.toStdString();
        if (c.status == 400) {
            EXPECT_NE(answer.indexOf("vsn"), -1) << answer.toStdString();
            // This can be read at once and expected to be zero because each accepted case waits
            // for its own connection to be gone.
            EXPECT_EQ(backend().realtime().connectionCount(), 0);
        } else {
            EXPECT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 1; }));
            // Drops the TCP connection without a WebSocket close, so the server has to notice the
            // loss by itself. Waiting for zero keeps this connection out of the next case's count.
            raw.abort();
            EXPECT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 0; }));
        }
    }
}

namespace {

// Four vehicles whose years and makes sit on either side of the values the filters name, the
// last with neither; each is told by its registration.
struct RealtimeFilterVehicle
{
    const char *label;
    Json year;
    Json make;
};

// The years are picked so that comparing them as text gives a different result: for year=gt.10,
// text order would let "9" through and hear a and c, whereas numbers leave only c. The vehicle
// without values must be absent even from year=neq.10, which a plain negation of eq would include.
const RealtimeFilterVehicle kRealtimeFilterVehicles[] = {
    {"a", 9, "Audi"},
    {"b", 10, "Ford"},
    {"c", 100, "Volvo"},
    {"d", nullptr, nullptr},
};

} // namespace

TEST_F(RealtimeHubTest, EachFilterOperatorComparesValuesAsTheColumnsType)
{
    struct Case
    {
        // An empty filter counts as none, so that case hears the vehicle with null values too.
        const char *filter;
        QStringList heard;
    };
    // Years compare as numbers ("100" sorts before "9" as text) and NULL matches no operator.
    const Case cases[] = {
        {"year=eq.10", {"b"}},           {"year=neq.10", {"a", "c"}},
        {"year=lt.10", {"a"}},           {"year=lte.10", {"a", "b"}},
        {"year=gt.10", {"c"}},           {"year=gte.10", {"b", "c"}},
        {"year=in.(9,100)", {"a", "c"}}, {"make=in.(Ford,\"Volvo\")", {"b", "c"}},
        {"make=gt.Ford", {"c"}},         {"make=neq.Audi", {"b", "c"}},
        {"", {"a", "b", "c", "d"}},
    };
    // Goes into registrations and heartbeat refs. The vehicles of earlier rounds stay in the
    // table, and the number keeps them apart: round 2 adds "2-a" to "2-d".
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        ++round;
        received.clear();
        ASSERT_TRUE(open());
        sendMessage(joinMessage(QStringLiteral("realtime:fleet"),
                                Json::array({Json{{"event", "INSERT"},
                                                  {"schema", "public"},
                                                  {"table", "vehicles"},
                                                  {"filter", c.filter}}})));
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));
        EXPECT_EQ(messagesOf("system").front()["payload"]["status"], "ok");
        const std::string prefix = std::to_string(round) + "-";
        for (const RealtimeFilterVehicle &vehicle : kRealtimeFilterVehicles) {
            seed(QStringLiteral("vehicles"),
                 Json{{"company_id", companyA},
                      {"registration", prefix + vehicle.label},
                      {"year", vehicle.year},
                      {"make", vehicle.make}});
        }
        // The heartbeat is sent after the four inserts, so once its reply is in, the changes can
        // be collected without knowing how many to wait for. A ref such as "r2" can't be confused
        // with the join's "1".
        const std::string ref = "r" + std::to_string(round);
        sendMessage(Json{{"topic", "phoenix"},
                         {"event", "heartbeat"},
                         {"payload", Json::object()},
                         {"ref", ref}});
        ASSERT_TRUE(pumpUntil([&] {
            return !messagesOf("phx_reply").empty() && messagesOf("phx_reply").back()["ref"] == ref;
        }));
        QStringList heard;
        for (const Json &change : messagesOf("postgres_changes")) {
            const QString registration
                = change["payload"]["data"]["record"]["registration"].get<QString>();
            // Cuts the round's prefix off again: in round 11 it is "11-", three characters, so
            // "11-c" becomes "c".
            heard.append(registration.mid(qsizetype(prefix.size())));
        }
        // Sorting makes the comparison independent of the order of arrival. Duplicates are kept,
        // so a vehicle heard twice still fails.
        heard.sort();
        EXPECT_EQ(heard, c.heard);
    }
}

TEST_F(RealtimeHubTest, AFilterThatCannotBeSubscribedFailsTheChannelsChangesWithASystemError)
{
    // The message is looked for as a part of the system message's text and need not be the whole
    // of it.
    struct Case
    {
        const char *filter;
        const char *message;
    };
    // Two kinds of failure are covered. The first four filters don't parse, and their messages
    // quote the pieces that were read, so "year=eq" reports ["eq"]. The others parse but don't fit
    // the table, and their messages name the column; in year=in.(9,ten) one bad element is enough
    // to reject the list.
    const Case cases[] = {
        {"wrong", R"(Error parsing `filter` params: ["wrong"])"},
        {"year=like.1", R"(Error parsing `filter` params: ["like", "1"])"},
        {"year=eq", R"(Error parsing `filter` params: ["eq"])"},
        {"make=in.Ford,Volvo", R"(Error parsing `filter` params: ["in", "Ford,Volvo"])"},
        {"nosuch=eq.1", "invalid column for filter nosuch"},
        {"year=eq.ten", "invalid value for filter year"},
        {"year=in.(9,ten)", "invalid value for filter year"},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        ++round;
        received.clear();
        ASSERT_TRUE(open());
        // A sound listener beside the bad one hears nothing either, as on the hosted service.
        sendMessage(joinMessage(
            QStringLiteral("realtime:fleet"),
            Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "vehicles"}},
                         Json{{"event", "*"},
                              {"schema", "public"},
                              {"table", "vehicles"},
                              {"filter", c.filter}}})));
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));
        const Json reply = messagesOf("phx_reply").front();
        // The join itself still succeeds and lists both listeners. Only the system message that
        // follows tells the client that its changes failed.
        EXPECT_EQ(reply["payload"]["status"], "ok");
        EXPECT_EQ(reply["payload"]["response"]["postgres_changes"].size(), 2u);
        const Json system = messagesOf("system").front()["payload"];
        EXPECT_EQ(system["status"], "error");
        EXPECT_EQ(system["extension"], "postgres_changes");
        EXPECT_EQ(system["channel"], "fleet");
        EXPECT_NE(system["message"].get<std::string>().find(c.message), std::string::npos)
            << system;
        // The channel stays joined in spite of the error.
        EXPECT_EQ(backend().realtime().channelCount(), 1);

        // This row would match the listener without a filter, so the silence checked below comes
        // from the failed subscription and not from a row that nobody asked for.
        seed(QStringLiteral("vehicles"),
             Json{{"company_id", companyA}, {"registration", "E" + std::to_string(round)}});
        const std::string ref = "e" + std::to_string(round);
        sendMessage(Json{{"topic", "phoenix"},
                         {"event", "heartbeat"},
                         {"payload", Json::object()},
                         {"ref", ref}});
        ASSERT_TRUE(pumpUntil([&] {
            return !messagesOf("phx_reply").empty() && messagesOf("phx_reply").back()["ref"] == ref;
        }));
        EXPECT_TRUE(messagesOf("postgres_changes").empty());
    }
}

// What a standard client reads from each change, as the hosted service sends it: the table's
// columns with their types (the official JavaScript client turns the record's values by them and
// fails without them), the commit time in milliseconds and a Z, no errors, and the record before
// and after, for each event and in each serializer.
TEST_F(RealtimeHubTest, EveryChangeCarriesTheColumnsTheCommitTimeAndBothRecords)
{
    // A fixed clock makes the commit time exact. The 250 milliseconds show that the fraction is
    // sent in full, as ".250Z".
    backend().setClock([] { return QDateTime(QDate(2026, 3, 2), QTime(9, 15, 30, 250), Qt::UTC); });
    // Sends a write through the REST handler as the service role and returns only the status. A
    // null body is sent as no bytes at all and not as the text "null", which is how the DELETE
    // below is made.
    const auto rest = [&](const QByteArray &method, const QByteArray &query, const Json &body) {
        localbackend::HttpRequest request;
        request.method = method;
        request.path = "/rest/v1/alerts";
        request.query = query;
        request.headers = {{"apikey", anonKey().toUtf8()},
                           {"Authorization", "Bearer " + backend().serviceRoleKey().toUtf8()},
                           {"Content-Type", "application/json"}};
        request.body = body.is_null() ? QByteArray() : platform::json::dump(body);
        return backend().handle(request).status;
    };
    const localbackend::TableSchema *alerts = backend().schema().table(QStringLiteral("alerts"));
    // The pointer is dereferenced in the loop to compare the number of columns, so the test must
    // stop here if the table isn't found.
    ASSERT_TRUE(alerts);
    for (const RealtimeSerializerCase &c :
         {RealtimeSerializerCase{"vsn 1.0.0, objects", QStringLiteral("1.0.0"), false},
          RealtimeSerializerCase{"vsn 2.0.0, arrays", QStringLiteral("2.0.0"), true}}) {
        SCOPED_TRACE(c.name);
        received.clear();
        // Both rounds insert the same id, so the row must be gone before the next POST. Clearing
        // before the socket opens keeps any deletions this causes out of the three changes counted
        // below.
        backend().clearTable(QStringLiteral("alerts"));
        ASSERT_TRUE(open(QStringLiteral("/realtime/v1/websocket"), std::nullopt, c.vsn));
        const Json changes
            = Json::array({Json{{"event", "*"},
                                {"schema", "public"},
                                {"table", "alerts"},
                                {"filter", "company_id=eq." + companyA.toStdString()}}});
        const Json join = joinMessage(QStringLiteral("realtime:changes"), changes, "3");
        socket->sendTextMessage(realtimeClientFrame(c.arrays, "3", "3", "realtime:changes",
                                                    "phx_join", join["payload"]));
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));

        ASSERT_EQ(rest("POST", "",
                       Json{{"id", "e1000000-0000-4000-8000-000000000001"},
                            {"company_id", companyA},
                            {"title", "Late"}}),
                  201);
        ASSERT_EQ(rest("PATCH", "id=eq.e1000000-0000-4000-8000-000000000001",
                       Json{{"title", "Very late"}}),
                  204);
        ASSERT_EQ(rest("DELETE", "id=eq.e1000000-0000-4000-8000-000000000001", Json()), 204);
        // The three writes are made one after another, each checked for its status, so the changes
        // can be matched to INSERT, UPDATE and DELETE by position.
        ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 3; }));

        const QList<Json> seen = messagesOf("postgres_changes");
        const char *types[] = {"INSERT", "UPDATE", "DELETE"};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(types[i]);
            const Json &data = seen[i]["payload"]["data"];
            EXPECT_EQ(data["type"], types[i]);
            EXPECT_EQ(data["schema"], "public");
            EXPECT_EQ(data["table"], "alerts");
            EXPECT_EQ(data["commit_timestamp"], "2026-03-02T09:15:30.250Z");
            // The key must be present and null. It is looked up with contains first, because
            // reading an absent key from a const object is undefined.
            EXPECT_TRUE(data.contains("errors") && data["errors"].is_null());
            ASSERT_TRUE(data["columns"].is_array());
            ASSERT_EQ(data["columns"].size(), std::size_t(alerts->columns.size()));
            EXPECT_EQ(data["columns"][0], Json({{"name", "id"}, {"type", "uuid"}}));
            QHash<QString, QString> typeOf;
            for (const Json &column : data["columns"])
                typeOf.insert(column["name"].get<QString>(), column["type"].get<QString>());
            // PostgreSQL names an array type by its element type with a leading underscore, so a
            // text array column is "_text".
            EXPECT_EQ(typeOf.value(QStringLiteral("delivery_channels")), QStringLiteral("_text"));
            EXPECT_EQ(typeOf.value(QStringLiteral("detected_at")), QStringLiteral("timestamptz"));
            // Indexed by event. An insert has no title in its old record and a delete none in its
            // new one, which value turns into null; for the update, "Late" is the old title and
            // "Very late" the new one.
            const Json recordTitles[] = {"Late", "Very late", Json()};
            const Json oldTitles[] = {Json(), "Late", "Very late"};
            EXPECT_EQ(data["record"].value("title", Json()), recordTitles[i]);
            EXPECT_EQ(data["old_record"].value("title", Json()), oldTitles[i]);
        }
        // The socket is closed and the server's count awaited, so that this round's channel is
        // gone before the next round writes to the same table.
        socket.reset();
        ASSERT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 0; }));
    }
}

TEST_F(RealtimeHubTest, OneSocketHoldsAtMostTheServicesChannelsAndARejoinIsNoNewOne)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(pumpUntil([&] { return backend().realtime().connectionCount() == 1; }));
    const Json changes
        = Json::array({Json{{"event", "*"}, {"schema", "public"}, {"table", "alerts"}}});
    const qsizetype bound = localbackend::RealtimeHub::kMaxChannelsPerConnection;
    // The loop includes bound itself, so it sends one join more than a socket may hold: c0 up to
    // the one before bound fit, and the last must be refused.
    for (qsizetype i = 0; i <= bound; ++i) {
        const std::string ref = std::to_string(i + 1);
        sendMessage(joinMessage(QStringLiteral("realtime:c%1").arg(i), changes, ref.c_str()));
    }
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("phx_reply").size() == bound + 1; }));
    const QList<Json> replies = messagesOf("phx_reply");
    // Replies come in the order of the joins, so index bound - 1 is the last channel admitted and
    // index bound the one refused.
    EXPECT_EQ(replies.at(bound - 1)["payload"]["status"], "ok");
    EXPECT_EQ(replies.at(bound)["payload"]["status"], "error");
    EXPECT_EQ(replies.at(bound)["payload"]["response"]["reason"],
              "ChannelRateLimitReached: Too many channels");
    // The refused join must not be counted, although the client received a reply to it.
    EXPECT_EQ(backend().realtime().channelCount(), bound);

    // Joining a topic the socket holds again replaces it, within the bound.
    sendMessage(joinMessage(QStringLiteral("realtime:c0"), changes, "rejoin"));
    // Exactly one more reply is expected, for the rejoin. Were it counted as a new channel, it
    // would be refused, since the socket is already full.
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("phx_reply").size() == bound + 2; }));
    EXPECT_EQ(messagesOf("phx_reply").back()["payload"]["status"], "ok");

    // One write reaches each joined channel once, and the one refused not at all.
    const qsizetype before = messagesOf("postgres_changes").size();
    // Although c0 was joined twice, it must hear this row once, which leaves one message for each
    // of the bound channels.
    addAlert(companyA);
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == before + bound; }));
}

TEST_F(RealtimeHubTest, AServerFunctionsChangeToOneRowIsHeardAsOneUpdateOfThatRow)
{
    ASSERT_TRUE(open());
    const Json changes = Json::array({Json{{"event", "*"},
                                           {"schema", "public"},
                                           {"table", "alerts"},
                                           {"filter", "company_id=eq." + companyA.toStdString()}}});
    sendMessage(joinMessage(QStringLiteral("realtime:feed"), changes));
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("system").size() == 1; }));
    // Two rows match the listener's filter, so an update that touched more than the intended one
    // would be heard.
    addAlert(companyA);
    addAlert(companyA);
    ASSERT_TRUE(pumpUntil([&] { return messagesOf("postgres_changes").size() == 2; }));
    // The second row is the one to change; the first must stay silent.
    const QString changed = backend().rows(QStringLiteral("alerts"))[1].value("id", QString());

    // The callback edits the row in place. The company is passed along with the row's id, and a
    // result without a value means that the update failed.
    ASSERT_TRUE(localbackend::functions::workplace::updateCompanyRow(
                    backend(), QStringLiteral("alerts"), companyA, changed,
                    [](Json &row) { row["title"] = "Very late"; })
                    .has_value());
    // A row laid afterwards marks the end of what the change sent: changes arrive in order.
    const Json marker = seed(QStringLiteral("alerts"),
                             Json{{"company_id", companyA}, {"title", "Marker"}})[0]["id"];
    // The two inserts are already in the list, so back has an element. The null default for id
    // lets the comparison fail quietly for a record without one instead of throwing.
    ASSERT_TRUE(pumpUntil([&] {
        return messagesOf("postgres_changes")
                   .back()["payload"]["data"]["record"]
                   .value("id", Json())
            == marker;
    }));

    // Past the two inserts, only the update and the marker may remain. A table rewritten as
    // deletes and inserts, or a second update for the untouched row, would raise the count above
    // 2.
    const QList<Json> heard = messagesOf("postgres_changes").mid(2);
    ASSERT_EQ(heard.size(), 2);
    const Json &update = heard[0]["payload"]["data"];
    EXPECT_EQ(update["type"], "UPDATE");
    EXPECT_EQ(update["record"]["id"], changed.toStdString());
    EXPECT_EQ(update["record"]["title"], "Very late");
    EXPECT_EQ(update["old_record"]["title"], "Late");
    EXPECT_EQ(heard[1]["payload"]["data"]["type"], "INSERT");
}
