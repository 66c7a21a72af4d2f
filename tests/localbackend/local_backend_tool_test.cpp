/*
 * Runs the built backend program as a process of its own and talks to it over HTTP. A test calls
 * start, which launches the program and collects the "name: value" lines it prints; the address
 * and keys in them are then used for the requests. The tests ask for port 0, so the printed url is
 * how they learn where to connect. The last test kills the program during writes and opens its
 * snapshot in this process to see what reached the disk.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "support/await_task.h"

namespace local_backend_tool_test {

namespace {

using testsupport::pumpUntil;

// The program started as the README says, and asked what a client would ask first.
class LocalBackendTool : public ::testing::Test
{
protected:
    // A test may end, or fail early, with the program still running. Waiting after the kill makes
    // sure the process is gone before the QProcess is destroyed; the burst test has already
    // stopped it and skips this.
    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
    }

    // The printed "name: value" lines once the program prints the last one named.
    QHash<QString, QString> start(const QStringList &arguments, const QString &lastLine)
    {
        // QStringLiteral needs LOCAL_BACKEND_TOOL_PATH to be a string literal at compile time, so
        // the build has to define it as a quoted path.
        program.start(QStringLiteral(LOCAL_BACKEND_TOOL_PATH), arguments);
        QByteArray out;
        QHash<QString, QString> printed;
        // Laying the demo hashes its accounts' passwords at full cost.
        const bool started = pumpUntil(
            [&] {
                // All output so far is kept and split afresh on each pass, since the lines before
                // the awaited one may arrive in pieces.
                out += program.readAllStandardOutput();
                printed.clear();
                for (const QByteArray &line : out.split('\n')) {
                    const qsizetype colon = line.indexOf(": ");
                    if (colon > 0)
                        printed.insert(QString::fromUtf8(line.left(colon)),
                                       QString::fromUtf8(line.mid(colon + 2)));
                }
                // A program that exits, or never starts, ends the wait at once instead of using up
                // the full minute.
                return printed.contains(lastLine) || program.state() == QProcess::NotRunning;
            },
            std::chrono::seconds(60));
        // An ASSERT cannot be used in a function that returns a value, so after a failure the
        // caller still gets whatever was printed.
        EXPECT_TRUE(started && printed.contains(lastLine))
            << program.readAllStandardError().toStdString();
        return printed;
    }

    // The JSON answer of a request to the program, with its status.
    std::pair<int, Json> ask(const QUrl &url, const QString &key, const QByteArray &body = {},
                             const QString &token = {})
    {
        QNetworkRequest request(url);
        request.setRawHeader("apikey", key.toUtf8());
        // Without a user's token the key itself is the bearer, and the request runs under the
        // key's role.
        request.setRawHeader("Authorization", "Bearer " + (token.isEmpty() ? key : token).toUtf8());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        // A null body means GET and anything else means POST. The default {} is null, while an
        // empty but non-null QByteArray would still be posted.
        std::unique_ptr<QNetworkReply> reply(body.isNull() ? network.get(request)
                                                           : network.post(request, body));
        EXPECT_TRUE(pumpUntil([&] { return reply->isFinished(); }, std::chrono::seconds(20)));
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        // An empty answer becomes a null Json, because parsing empty text would throw.
        return {status, answer.isEmpty() ? Json() : Json::parse(answer.toStdString())};
    }

    QProcess program;
    QNetworkAccessManager network;
};

TEST_F(LocalBackendTool, TheDemoSignsTheOfficeInAndAnswersItsServerFunctions)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QHash<QString, QString> printed
        = start({QStringLiteral("--demo"), QStringLiteral("--port"), QStringLiteral("0"),
                 QStringLiteral("--data"), data.path()},
                QStringLiteral("data folder"));
    const QUrl base(printed.value(QStringLiteral("url")));
    const QString key = printed.value(QStringLiteral("anon key"));
    // The value is the e-mail address and the password with one space between them; the size is
    // checked before either part is used.
    const QStringList office = printed.value(QStringLiteral("office sign-in")).split(' ');
    ASSERT_EQ(office.size(), 2);

    QUrl tokenUrl = base.resolved(QUrl(QStringLiteral("/auth/v1/token?grant_type=password")));
    const auto [signedIn, session]
        = ask(tokenUrl, key,
              platform::json::dump(Json{{"email", office.at(0)}, {"password", office.at(1)}}));
    ASSERT_EQ(signedIn, 200) << session.dump();
    const QString token = platform::json::stringAt(session, "access_token");

    const auto [read, companies] = ask(
        base.resolved(QUrl(QStringLiteral("/rest/v1/companies?select=id,name"))), key, {}, token);
    ASSERT_EQ(read, 200);
    ASSERT_FALSE(companies.empty());
    // The company comes from the list the signed-in user has just read, so the function is asked
    // about a row that user can see. The demo has to give that first company at least one active
    // driver.
    const auto [called, answer]
        = ask(base.resolved(QUrl(QStringLiteral("/rest/v1/rpc/count_active_company_drivers"))), key,
              platform::json::dump(Json{{"p_company_id", companies.front()["id"]}}), token);
    EXPECT_EQ(called, 200) << answer.dump();
    EXPECT_TRUE(answer.is_number_integer() && answer.get<int>() > 0) << answer.dump();
}

TEST_F(LocalBackendTool, WithoutTheDemoTheServerFunctionsAreThereAllTheSame)
{
    const QHash<QString, QString> printed = start({QStringLiteral("--port"), QStringLiteral("0")},
                                                  QStringLiteral("service role key"));
    const QUrl base(printed.value(QStringLiteral("url")));
    const auto [status, answer] = ask(
        base.resolved(QUrl(QStringLiteral("/rest/v1/rpc/preview_driver_invite"))),
        printed.value(QStringLiteral("anon key")), platform::json::dump(Json{{"p_code", "NONE"}}));
    EXPECT_EQ(status, 200) << answer.dump();
    // An unknown code is an ordinary answer with status 200, which tells a function that ran apart
    // from one that is not registered.
    EXPECT_EQ(answer, Json({{"valid", false}, {"reason", "invalid_code"}}));
}

// Killed in the middle of a burst of writes, the program has every write it answered on disk.
TEST_F(LocalBackendTool, AKillDuringABurstOfWritesLosesNoAnsweredWrite)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString path = data.filePath(QStringLiteral("data.json"));
    const QHash<QString, QString> printed
        = start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--snapshot"), path},
                QStringLiteral("service role key"));
    const QUrl url = QUrl(printed.value(QStringLiteral("url")))
                         .resolved(QUrl(QStringLiteral("/rest/v1/companies")));
    const QByteArray key = printed.value(QStringLiteral("service role key")).toUtf8();

    // These two counts bound what may be on disk: a write answered with 201 must be there, and one
    // sent but not yet answered may or may not be.
    int sent = 0;
    int answered = 0;
    std::vector<std::unique_ptr<QNetworkReply>> inFlight;
    const auto sendOne = [&] {
        QNetworkRequest request(url);
        request.setRawHeader("apikey", key);
        request.setRawHeader("Authorization", "Bearer " + key);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        inFlight.emplace_back(network.post(
            request, platform::json::dump(Json{{"name", "Burst " + std::to_string(sent++)}})));
    };
    for (int i = 0; i < 6; ++i)
        sendOne();
    // Six writes always in flight; the kill comes while some are.
    ASSERT_TRUE(pumpUntil(
        [&] {
            int finished = 0;
            // Finished replies are deleted here but leave an empty slot, so the list keeps its
            // size during the walk; the slots are erased afterwards.
            for (auto &reply : inFlight) {
                if (!reply || !reply->isFinished())
                    continue;
                // An answer other than 201 is not counted as saved, yet it is still replaced
                // below, so the load stays at six.
                if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 201)
                    ++answered;
                reply.reset();
                ++finished;
            }
            std::erase_if(inFlight, [](const auto &reply) { return !reply; });
            // Sent after the walk: a new reply may move the list the walk is reading.
            for (int i = 0; i < finished; ++i)
                sendOne();
            // If each answer is a 201, stopping at exactly 200 means 206 were sent, and the file
            // may then hold 200 to 206 companies.
            return answered >= 200;
        },
        std::chrono::seconds(60)));
    // The program gets no chance to save on its way out, so what the restart finds was already
    // written.
    program.kill();
    ASSERT_TRUE(program.waitForFinished(5000));
    inFlight.clear();

    // The snapshot is read inside this process without any request, so the keys generated here
    // need not match those of the killed program.
    auto options = localbackend::LocalBackendOptions::generated();
    options.snapshotPath = path;
    const localbackend::LocalBackend restarted(options);
    // A file by this name would mean the snapshot could not be read and was set aside, which a
    // kill in the middle of a write must not cause.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".unreadable")));
    const qsizetype saved = restarted.rows(QStringLiteral("companies")).size();
    EXPECT_GE(saved, answered);
    EXPECT_LE(saved, sent);
}

} // namespace

} // namespace local_backend_tool_test
