// End-to-end read throughput: a filtered, ordered select of 1,000 rows with an embedded resource,
// sent by the client to the local backend over loopback HTTP and parsed back into JSON.
//
// By default the benchmark starts a local backend of its own and seeds it. Two environment
// variables point it at a backend that is already running instead, so that several clients can
// time the same query against one server:
//   PLIMSORRA_BENCH_URL  the backend's root URL, e.g. http://127.0.0.1:54321 as printed by
//                        plimsorra-local-backend (https for any host but a loopback one)
//   PLIMSORRA_BENCH_KEY  the key the client sends (the service role key it printed, which passes
//                        the tables' row-level rules; for a hosted project, a key whose role may
//                        insert and read the rows)
// The rows are then seeded through the REST API (companies, vehicles, checks of a company of the
// benchmark's own), unless that company's checks are already there: run one client first and
// start the others once it is timing, so that they find the rows rather than seed them again.
//
// A backend of its own keeps the rows to the company's members, as the standard tables do: it is
// seeded in process, as an operator would, and queried by a signed-in member, so that every
// request pays for the row-level rules.
#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <unistd.h>

#include "bench_aims.h"
#include "localbackend/local_backend.h"
#include "platform/supabase/supabase_auth_client.h"
#include "platform/supabase/supabase_client.h"

namespace {

constexpr int kRows = 1000;
const QString kCompany = QStringLiteral("7b0e5a52-4c41-4d3e-9d4f-6f1c2b9e0a01");
const QString kOtherCompany = QStringLiteral("0c5f2a3e-1b7d-4e8a-a9c2-3d4e5f607182");

const char *kDeclaration = R"json(
{
  "buckets": [],
  "tables": {
    "company_memberships": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null",
        "user_id": "uuid not null",
        "role": "text not null",
        "is_active": "bool default=true"
      }
    },
    "vehicles": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null",
        "registration": "text not null",
        "odometer_unit": "text"
      },
      "policies": {"select": "member(company_id)", "all": "office(company_id)"}
    },
    "walkaround_checks": {
      "columns": {
        "id": "uuid primary default=uuid",
        "company_id": "uuid not null",
        "vehicle_id": "uuid references vehicles(id)",
        "status": "text not null",
        "mileage": "int",
        "submitted_at": "timestamptz",
        "duration_seconds": "int",
        "office_note": "text"
      },
      "policies": {"select": "member(company_id)", "all": "office(company_id)"}
    }
  }
}
)json";

struct Bench
{
    std::unique_ptr<localbackend::LocalBackend> backend;
    std::optional<platform::supabase::SupabaseClient> client;
};

Bench *g_bench = nullptr;

// Runs the task on the event loop until it finishes and rethrows what it threw.
template <typename T> T run(QCoro::Task<T> task)
{
    struct Outcome
    {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        QEventLoop loop;
    };
    auto outcome = std::make_shared<Outcome>();
    auto drive = [](QCoro::Task<T> inner, std::shared_ptr<Outcome> out) -> QCoro::Task<> {
        try {
            out->value.emplace(co_await std::move(inner));
        } catch (...) {
            out->error = std::current_exception();
        }
        out->done = true;
        out->loop.quit();
    };
    [[maybe_unused]] auto driver = drive(std::move(task), outcome);
    if (!outcome->done)
        outcome->loop.exec();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

QString environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? QString::fromLocal8Bit(value).trimmed() : QString();
}

// Whether the benchmark company's checks are on the server already.
bool alreadySeeded(const platform::supabase::SupabaseClient &client)
{
    const Json found = run(client.from(QStringLiteral("walkaround_checks"))
                               .select(QStringLiteral("id"))
                               .eq(QStringLiteral("company_id"), kCompany)
                               .limit(1)
                               .execute());
    return found.is_array() && !found.empty();
}

std::unique_ptr<Bench> makeBench()
{
    auto bench = std::make_unique<Bench>();
    platform::supabase::ClientOptions clientOptions;
    clientOptions.persistSession = false;
    const QString remoteUrl = environment("PLIMSORRA_BENCH_URL");
    if (!remoteUrl.isEmpty()) {
        const QString key = environment("PLIMSORRA_BENCH_KEY");
        if (key.isEmpty())
            throw std::runtime_error("PLIMSORRA_BENCH_URL is set but PLIMSORRA_BENCH_KEY is not");
        bench->client.emplace(QUrl(remoteUrl), key, clientOptions);
        if (alreadySeeded(*bench->client)) {
            fprintf(stderr, "using the rows already on %s\n", qPrintable(remoteUrl));
            return bench;
        }
        // Its tables may check that the rows' company exists.
        Json companies = Json::array();
        for (const QString &id : {kCompany, kOtherCompany})
            companies.push_back(Json{{"id", id}, {"name", "Benchmark Haulage"}});
        run(bench->client->from(QStringLiteral("companies"))
                .upsert(companies, QStringLiteral("id"), platform::supabase::Duplicates::Ignore)
                .execute());
    } else {
        auto options = localbackend::LocalBackendOptions::generated();
        options.schema = localbackend::Schema::fromDeclaration(Json::parse(kDeclaration));
        options.passwordHashIterations = 1000;
        bench->backend = std::make_unique<localbackend::LocalBackend>(std::move(options));
        if (!bench->backend->listen())
            throw std::runtime_error("the local backend could not listen on loopback");
        bench->client.emplace(bench->backend->baseUrl(), bench->backend->anonKey(), clientOptions);
        const QString email = QStringLiteral("dispatch@benchmark.test");
        const QString password = QStringLiteral("benchmark-password");
        const QString user = bench->backend->createUser(email, password);
        bench->backend->insertRows(
            QStringLiteral("company_memberships"),
            Json{{"company_id", kCompany}, {"user_id", user}, {"role", "office"}});
        run(bench->client->auth().signInWithPassword(email, password));
    }

    Json vehicles = Json::array();
    for (int i = 0; i < 50; ++i) {
        Json vehicle = Json::object();
        vehicle["company_id"] = i < 40 ? kCompany : kOtherCompany;
        vehicle["registration"] = QStringLiteral("AB%1 CDE").arg(i, 2, 10, QLatin1Char('0'));
        vehicle["odometer_unit"] = i % 3 == 0 ? "km" : "miles";
        vehicles.push_back(vehicle);
    }
    // A running server is seeded by bulk inserts through the client, one request per table; it
    // may hold the vehicles from a seed that stopped half way, which are reused.
    const auto vehicleTable = bench->client->from(QStringLiteral("vehicles"));
    const Json stored = bench->backend
        ? bench->backend->insertRows(QStringLiteral("vehicles"), vehicles)
        : run(vehicleTable.upsert(vehicles, QStringLiteral("company_id,registration"))
                  .select("id")
                  .execute());

    // The rows the query wants, and as many again that its filters must skip.
    Json checks = Json::array();
    for (int i = 0; i < 2 * kRows; ++i) {
        const bool wanted = i % 2 == 0;
        Json check = Json::object();
        check["company_id"] = wanted || i % 4 == 1 ? kCompany : kOtherCompany;
        check["vehicle_id"] = stored[static_cast<size_t>(i % 40)]["id"];
        check["status"] = wanted ? (i % 10 == 0 ? "defectReported" : "pass") : "draft";
        check["mileage"] = 10'000 + i;
        check["submitted_at"] = QStringLiteral("2024-03-%1T%2:%3:00.000Z")
                                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                                    .arg(i % 24, 2, 10, QLatin1Char('0'))
                                    .arg(i % 60, 2, 10, QLatin1Char('0'));
        check["duration_seconds"] = 900 + i % 300;
        check["office_note"] = i % 7 == 0 ? Json("Tyre worn, nearside front") : Json(nullptr);
        checks.push_back(check);
    }
    if (bench->backend)
        bench->backend->insertRows(QStringLiteral("walkaround_checks"), checks);
    else
        run(bench->client->from(QStringLiteral("walkaround_checks")).insert(checks).execute());
    return bench;
}

void BM_FilteredSelectWithEmbedding(benchmark::State &state)
{
    const auto query
        = g_bench->client->from(QStringLiteral("walkaround_checks"))
              .select(QStringLiteral("*, vehicles(odometer_unit)"))
              .eq(QStringLiteral("company_id"), kCompany)
              .neq(QStringLiteral("status"), "draft")
              .gte(QStringLiteral("submitted_at"), "2024-03-01T00:00:00.000Z")
              .order(QStringLiteral("submitted_at"), platform::supabase::Order::Descending)
              .limit(kRows);
    // The whole process's CPU: the client's network code runs on a thread of its own, and with a
    // backend of its own the server's time is counted too.
    const double cpuBefore = processCpuMilliseconds();
    for (auto _ : state) {
        const Json rows = run(query.execute());
        if (!rows.is_array() || rows.size() != static_cast<size_t>(kRows)
            || !rows.front()["vehicles"].is_object()) {
            state.SkipWithError("the select did not answer 1,000 rows with their vehicles");
            break;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows_per_second"] = benchmark::Counter(
        static_cast<double>(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["process_cpu_ms"] = benchmark::Counter(processCpuMilliseconds() - cpuBefore,
                                                          benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FilteredSelectWithEmbedding)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The per-request debug lines would be most of what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("plimsorra.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::unique_ptr<Bench> bench;
    try {
        bench = makeBench();
    } catch (const std::exception &error) {
        fprintf(stderr, "benchmark set-up failed: %s\n", error.what());
        return 1;
    }
    g_bench = bench.get();
    bench_aims::AimReporter reporter(isatty(STDOUT_FILENO)
                                         ? benchmark::ConsoleReporter::OO_ColorTabular
                                         : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printTime("BM_FilteredSelectWithEmbedding", "Select of 1,000 checks, wall:",
                       "aim: no slower than the JS client on the same server");
    const char *cpuAim = bench->backend != nullptr ? "aim: under 5 ms; here with the backend's own"
                                                   : "aim: under 5 ms";
    reporter.printCounter("BM_FilteredSelectWithEmbedding", "process_cpu_ms",
                          "Select of 1,000 checks, CPU:", "ms", cpuAim);
    benchmark::Shutdown();
    g_bench = nullptr;
    return 0;
}
