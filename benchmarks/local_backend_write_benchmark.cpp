// Write throughput of the demo's embedded backend as the program runs it: the demo workplace in a
// data folder, saved as it changes, and ten connections each sending one server-function write
// after another (an office note on a defect). Aim: 300 writes a second or more, and half of them
// answered within 20 ms.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench_aims.h"
#include "localbackend/demo_backend.h"
#include "platform/json/json.h"

namespace {

// Each connection has at most one request in flight, so this is also the largest number of writes
// waiting at once.
constexpr int kConnections = 10;

struct Client
{
    // The buffer may hold part of an answer between two passes of the event loop. The send time is
    // in nanoseconds on the clock of the current round, so it means nothing in the next one.
    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
    qint64 sentAt = 0;
};

// The length of the first whole answer in the bytes, or 0 while it is still arriving.
qsizetype answerLength(const QByteArray &bytes)
{
    const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return 0;
    // Header names may come in any case, so the copy is lowered before the search; the received
    // bytes stay as they are.
    const QByteArray head = bytes.left(headEnd).toLower();
    const qsizetype field = head.indexOf("content-length:");
    // 15 is the length of "content-length:", so the slice starts just after the colon and runs to
    // the end of that header line. An answer without the header counts as having no body.
    const qsizetype length = field < 0
        ? 0
        : head.mid(field + 15, head.indexOf('\r', field) - field - 15).trimmed().toLongLong();
    // The 4 is the blank line that ends the head. A head of 100 bytes and a body of 42 make 146:
    // with 120 bytes received the result is 0, with 200 it is 146 and the rest belongs to the next
    // answer.
    const qsizetype whole = headEnd + 4 + length;
    return bytes.size() >= whole ? whole : 0;
}

void BM_DemoFunctionWritesOverTenConnections(benchmark::State &state)
{
    // Locals are destroyed in reverse order, so the sockets and then the demo go before the folder
    // the demo saves into is deleted.
    QTemporaryDir data;
    localbackend::DemoBackend::setPasswordHashIterations(1000);
    const auto demo = localbackend::DemoBackend::start(data.path(), QDate::currentDate());
    localbackend::LocalBackend &backend = demo->backend();

    // Sign-in is handed straight to the backend, without a socket, because it is preparation; the
    // connections opened later carry only the writes.
    localbackend::HttpRequest signIn;
    signIn.method = "POST";
    signIn.path = "/auth/v1/token";
    signIn.query = "grant_type=password";
    signIn.headers = {{"apikey", backend.anonKey().toUtf8()}};
    signIn.body = platform::json::dump(
        Json{{"email", demo->signIn().email}, {"password", demo->signIn().password}});
    const Json session = platform::json::parse(backend.handle(signIn).body);
    const QByteArray token = platform::json::stringAt(session, "access_token").toUtf8();
    const QString userId = platform::json::stringAt(session.value("user", Json::object()), "id");
    QStringList companies;
    for (const Json &membership : backend.rows(QStringLiteral("company_memberships"))) {
        if (platform::json::stringAt(membership, "user_id") == userId)
            companies.append(platform::json::stringAt(membership, "company_id"));
    }
    QString companyId;
    QByteArray defectId;
    // The loop does not stop at the first match, so the last defect in one of the user's companies
    // is used. Both ids are taken from the same row and therefore belong together.
    for (const Json &defect : backend.rows(QStringLiteral("defects"))) {
        if (companies.contains(platform::json::stringAt(defect, "company_id"))) {
            companyId = platform::json::stringAt(defect, "company_id");
            defectId = platform::json::stringAt(defect, "id").toUtf8();
        }
    }
    const QByteArray body = platform::json::dump(Json{{"p_company_id", companyId.toStdString()},
                                                      {"p_defect_id", defectId.toStdString()},
                                                      {"p_note", "Checked"}});
    // Built once and sent unchanged for every write, so composing it costs the timed loop nothing.
    // HTTP/1.1 keeps a connection open by default, which lets each socket be reused.
    const QByteArray request = "POST /rest/v1/rpc/add_defect_note HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                               "apikey: "
        + backend.anonKey().toUtf8() + "\r\nAuthorization: Bearer " + token
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
        + "\r\n\r\n" + body;

    std::vector<Client> clients(kConnections);
    for (Client &client : clients) {
        client.socket = std::make_unique<QTcpSocket>();
        client.socket->connectToHost(QStringLiteral("127.0.0.1"), backend.port());
        client.socket->waitForConnected(5000);
    }
    const int writesPerRound = int(state.range(0));
    std::vector<double> latencies;
    double seconds = 0;
    int failures = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        int sent = 0;
        int done = 0;
        // The first wave goes out without looking at writesPerRound, so the argument must be at
        // least kConnections; with fewer, a round would end with answers still on their way into
        // the next one.
        for (Client &client : clients) {
            client.sentAt = clock.nsecsElapsed();
            client.socket->write(request);
            ++sent;
        }
        while (done < writesPerRound) {
            // The sockets receive their bytes through the event loop, so without this call no
            // answer would arrive and the loop would not end.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            for (Client &client : clients) {
                client.received += client.socket->readAll();
                const qsizetype length = answerLength(client.received);
                if (length == 0)
                    continue;
                // A refused write still counts as done, or the round would wait for it forever.
                // Only the first refusal is printed; the total decides the error at the end.
                if (!client.received.startsWith("HTTP/1.1 200")) {
                    if (failures++ == 0)
                        std::fprintf(stderr, "%s\n", client.received.left(length).constData());
                }
                // Only the finished answer is removed, so bytes that follow it are kept for the
                // next pass.
                client.received.remove(0, length);
                latencies.push_back(double(clock.nsecsElapsed() - client.sentAt) / 1e6);
                ++done;
                // With 500 writes, 10 go out in the first wave and 490 follow, each sent when an
                // answer arrives. The round ends with nothing outstanding.
                if (sent < writesPerRound) {
                    client.sentAt = clock.nsecsElapsed();
                    client.socket->write(request);
                    ++sent;
                }
            }
        }
        seconds += double(clock.nsecsElapsed()) / 1e9;
    }
    std::sort(latencies.begin(), latencies.end());
    // Of 500 sorted latencies this takes index 250, the upper of the two in the middle.
    const double p50 = latencies.empty() ? 0 : latencies[latencies.size() / 2];
    // Both sums run over all rounds: 500 answers in 1.25 s give 400 a second.
    state.counters["writes_per_s"] = double(latencies.size()) / seconds;
    state.counters["p50_ms"] = p50;
    // The aims appear here as columns of the table; main writes them again in its closing lines,
    // so the two must be changed together.
    state.counters["aim_writes_per_s"] = 300;
    state.counters["aim_p50_ms"] = 20;
    // AimReporter skips a run that ended in an error, so no closing figures are printed when a
    // write was refused.
    if (failures > 0)
        state.SkipWithError("a write was refused");
}

} // namespace

// Wall time decides how many rounds are run, the same measure that writes_per_s rests on.
BENCHMARK(BM_DemoFunctionWritesOverTenConnections)
    ->Arg(500)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench_aims::AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // The lookup uses the plain function name, without the argument and suffix that the console
    // table shows.
    reporter.printCounter("BM_DemoFunctionWritesOverTenConnections", "writes_per_s",
                          "Demo writes over ten connections:", "/s", "aim: 300 or more");
    reporter.printCounter("BM_DemoFunctionWritesOverTenConnections", "p50_ms",
                          "Demo write answered, median:", "ms", "aim: under 20 ms");
    benchmark::Shutdown();
    return 0;
}
