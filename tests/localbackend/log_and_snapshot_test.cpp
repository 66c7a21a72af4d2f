/*
 * Covers what the local backend records and keeps: the request log with its secrets removed, the
 * state saved on disk, and the checks on options and schema declarations. The snapshot tests share
 * one pattern, in which a backend in an inner scope makes changes and is destroyed, and another is
 * then built on the same path to show what came back. On disk the state is a data file, journals
 * beside it that take the later writes, and a folder with the stored objects' bytes.
 */
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "backend_http_test.h"
#include "localbackend/crypto.h"

namespace log_and_snapshot_test {

namespace {
const QString kCompany = QStringLiteral("11111111-1111-4111-8111-111111111111");

class RequestLog : public BackendHttpTest
{ };

TEST_F(RequestLog, RecordsEachRequestWithoutKeysTokensOrPasswords)
{
    createUser("driver@example.com", "secret-password");
    // Clearing after the setup makes entries 0 and 1 the two requests below, whatever creating the
    // user may have logged.
    backend().clearRequestLog();
    const RawReply session
        = post("/auth/v1/token?grant_type=password",
               {{"email", "driver@example.com"}, {"password", "secret-password"}});
    const QString token = session.json().at("access_token").get<QString>();
    get("/rest/v1/vehicles?registration=eq." + enc("A B"), {bearer(token)});

    const auto &log = backend().requestLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].path, "/auth/v1/token");
    EXPECT_EQ(log[0].query, "grant_type=password");
    EXPECT_EQ(log[0].status, 200);
    // The body stays valid JSON: the password's value alone is replaced, and the e-mail address is
    // kept.
    EXPECT_EQ(Json::parse(log[0].body.toStdString()),
              Json({{"email", "driver@example.com"}, {"password", "[redacted]"}}));
    EXPECT_EQ(log[1].path, "/rest/v1/vehicles");
    // The query is logged as it was sent, still percent-encoded.
    EXPECT_EQ(log[1].query, "registration=eq.A%20B");

    // The keys and the token travel in headers, so each header value is searched for them,
    // wherever they stand in it.
    for (const auto &entry : log) {
        for (const auto &[name, value] : entry.headers) {
            EXPECT_FALSE(value.contains(anonKey().toUtf8())) << name.toStdString();
            EXPECT_FALSE(value.contains(token.toUtf8())) << name.toStdString();
        }
        EXPECT_FALSE(entry.body.contains("secret-password"));
    }
}

TEST_F(RequestLog, HidesTheTokenOfASignedUrl)
{
    backend().putObject("company-documents", kCompany + "/a.pdf", "A", "application/pdf");
    const QString url
        = post("/storage/v1/object/sign/company-documents/" + kCompany.toUtf8() + "/a.pdf",
               {{"expiresIn", 60}}, {bearer(backend().serviceRoleKey())})
              .json()
              .at("signedURL")
              .get<QString>();
    // The signed address is relative to the storage root, so the prefix has to be put back before
    // it can be requested.
    send("GET", "/storage/v1" + url.toUtf8(), {}, {}, false);
    // The signing request was logged too, so the download is the last entry. The parameter's name
    // stays and its value goes.
    EXPECT_EQ(backend().requestLog().last().query, "token=[redacted]");
}

TEST(LocalBackendSnapshot, SavedStateComesBackInANewBackend)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("demo.json");
    auto options = localbackend::LocalBackendOptions::generated();
    // Fewer hashing rounds keep the test quick.
    options.passwordHashIterations = 1000;
    options.snapshotPath = path;
    QString userId;
    {
        // The inner scope destroys this backend before the second one is built, so the second can
        // know the data only from disk.
        localbackend::LocalBackend first(options);
        first.insertRows("companies", {{"id", kCompany}, {"name", "Acme"}});
        userId = first.createUser("office@example.com", "secret1", {{"n", 1}});
        first.putObject("company-documents", "co/a.pdf", "PDF", "application/pdf");
        ASSERT_TRUE(first.listen(0));
    }
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(QFile::exists(path + ".unreadable"));

    localbackend::LocalBackend second(options);
    ASSERT_EQ(second.rows("companies").size(), 1);
    EXPECT_EQ(second.rows("companies").at(0).at("name"), "Acme");
    EXPECT_EQ(second.user(userId)->at("user_metadata"), Json({{"n", 1}}));
    EXPECT_EQ(second.object("company-documents", "co/a.pdf")->data, "PDF");

    // Signing in shows that the stored password hash still verifies after the reload. The request
    // goes straight to handle, so no port is needed, and the anon key matches because both
    // backends share the same options.
    localbackend::HttpRequest signIn;
    signIn.method = "POST";
    signIn.path = "/auth/v1/token";
    signIn.query = "grant_type=password";
    signIn.headers = {{"apikey", options.anonKey.toUtf8()}};
    signIn.body = R"({"email":"office@example.com","password":"secret1"})";
    EXPECT_EQ(second.handle(signIn).status, 200);
}

// A request as the server receives it, sent to the backend directly.
localbackend::HttpResponse sendTo(localbackend::LocalBackend &backend, const QByteArray &method,
                                  const QByteArray &path, const QByteArray &query = {},
                                  const QByteArray &body = {})
{
    localbackend::HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = query;
    // The service role key serves as both the apikey and the bearer, so callers need no user of
    // their own.
    const QByteArray key = backend.serviceRoleKey().toUtf8();
    request.headers = {
        {"apikey", key}, {"Authorization", "Bearer " + key}, {"Content-Type", "application/json"}};
    request.body = body;
    return backend.handle(request);
}

QStringList filesIn(const QString &folder, const QString &pattern)
{
    // The result holds bare file names sorted by name; callers have to join them to the folder
    // again.
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

localbackend::LocalBackendOptions savedOptions(const QString &path)
{
    // The options are made once and reused for the restart, so both backends have the same keys
    // and path.
    auto options = localbackend::LocalBackendOptions::generated();
    options.passwordHashIterations = 1000;
    options.snapshotPath = path;
    return options;
}

TEST(LocalBackendSnapshot, AWriteIsAppendedAsItIsAnsweredAndAReadSavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("demo.json");
    const auto options = savedOptions(path);
    {
        localbackend::LocalBackend backend(options);
        // The function only reads, although it is called with POST. It lets the test show that a
        // save depends on a change of data and not on the request's method.
        backend.registerRpc(QStringLiteral("count_companies"), [&](const localbackend::RpcCall &) {
            return Json(backend.rows(QStringLiteral("companies")).size());
        });
        backend.insertRows("companies", {{"id", kCompany}, {"name", "Acme"}});
        ASSERT_TRUE(QFile::exists(path)) << "the first change lays the data file";
        QFile laidFile(path);
        ASSERT_TRUE(laidFile.open(QIODevice::ReadOnly));
        // These are the data file's bytes after the first insert, kept for comparison once more
        // writes have been answered.
        const QByteArray laid = laidFile.readAll();

        for (int i = 0; i < 20; ++i) {
            const auto answer
                = sendTo(backend, "POST", "/rest/v1/depots", {},
                         platform::json::dump(Json{{"company_id", kCompany},
                                                   {"name", "Depot " + std::to_string(i)}}));
            ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
        }
        const QStringList journals = filesIn(dir.path(), "demo.json.journal-*");
        // Twenty small rows have to fit in a single journal, so its size can serve as the baseline
        // for the checks that follow.
        ASSERT_EQ(journals.size(), 1);
        const QString journal = dir.filePath(journals.first());
        const qint64 written = QFileInfo(journal).size();
        QFile data(path);
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        EXPECT_EQ(data.readAll(), laid) << "writes leave the data file as it was";

        // Reads, through the table and through a server function, change nothing on disk.
        EXPECT_EQ(sendTo(backend, "GET", "/rest/v1/depots", "select=name").status, 200);
        EXPECT_EQ(sendTo(backend, "POST", "/rest/v1/rpc/count_companies", {}, "{}").status, 200);
        EXPECT_EQ(QFileInfo(journal).size(), written);

        // One update and one delete are a line each, of the rows they touched.
        const QList<Json> depots = backend.rows(QStringLiteral("depots"));
        // Rows come back in insertion order, so first is Depot 0 and last is Depot 19.
        const QByteArray first = platform::json::stringAt(depots.first(), "id").toUtf8();
        const QByteArray last = platform::json::stringAt(depots.last(), "id").toUtf8();
        EXPECT_EQ(
            sendTo(backend, "PATCH", "/rest/v1/depots", "id=eq." + first, R"({"name":"Renamed"})")
                .status,
            204);
        EXPECT_EQ(sendTo(backend, "DELETE", "/rest/v1/depots", "id=eq." + last).status, 204);
        // The limit covers both new lines together.
        EXPECT_LT(QFileInfo(journal).size() - written, 4096);
    }
    localbackend::LocalBackend again(options);
    const QList<Json> depots = again.rows(QStringLiteral("depots"));
    // Twenty depots less the deleted one leave 19. The renamed depot keeps its place at the front,
    // and Depot 18 is now last because Depot 19 was deleted. This holds only if the journal is
    // replayed over the data file in the order it was written.
    ASSERT_EQ(depots.size(), 19);
    EXPECT_EQ(depots.first().at("name"), "Renamed");
    EXPECT_EQ(depots.last().at("name"), "Depot 18");
    EXPECT_EQ(again.rows(QStringLiteral("companies")).size(), 1);
}

TEST(LocalBackendSnapshot, AGrownJournalIsFoldedIntoTheDataFileWhileWritesGoOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("demo.json");
    auto options = savedOptions(path);
    // With so low a limit the loop below crosses it several times: 300 rows with a 36-character
    // company id each hold 10,800 bytes in ids alone.
    options.journalBytesBeforeRewrite = 2048;
    QString userId;
    {
        localbackend::LocalBackend backend(options);
        backend.insertRows("companies", {{"id", kCompany}, {"name", "Acme"}});
        // The user is created before the depots, so it has to survive each rewrite that follows.
        userId = backend.createUser("office@example.com", "secret1");
        for (int i = 0; i < 300; ++i) {
            const auto answer
                = sendTo(backend, "POST", "/rest/v1/depots", {},
                         platform::json::dump(Json{{"company_id", kCompany},
                                                   {"name", "Depot " + std::to_string(i)}}));
            ASSERT_EQ(answer.status, 201) << answer.body.toStdString();
        }
    }
    // Every rewrite that finished took the journals it folded in away with it.
    EXPECT_LE(filesIn(dir.path(), "demo.json.journal-*").size(), 2);
    localbackend::LocalBackend again(options);
    EXPECT_EQ(again.rows(QStringLiteral("depots")).size(), 300);
    EXPECT_TRUE(again.user(userId));
    // This reads the saved state from the path through a static call, so the 300 depots are
    // confirmed on disk as well as in the running backend's rows.
    const std::optional<Json> saved
        = localbackend::LocalBackend::savedState(path, localbackend::Schema::standard());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->at("tables").at("depots").size(), 300u);
}

TEST(LocalBackendSnapshot, AnObjectIsKeptInAFileOfItsOwnThatTheDataFileNames)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("demo.json");
    const auto options = savedOptions(path);
    // Three MiB is twelve times the 256 KiB limit checked below, so even one copy of these bytes
    // in the data file or a journal would break that limit.
    const QByteArray large(3 * 1024 * 1024, 'x');
    {
        localbackend::LocalBackend backend(options);
        backend.putObject("company-documents", "co/a.pdf", "first", "application/pdf");
        // The same bucket and path are used again, so this replaces the first version.
        backend.putObject("company-documents", "co/a.pdf", large, "application/pdf");
        for (int i = 0; i < 5; ++i)
            backend.insertRows("companies", {{"name", "After " + std::to_string(i)}});
        // Writes after the object do not carry its bytes again.
        qint64 saved = 0;
        // Listing files does not descend into the ".objects" folder, so the sum covers the data
        // file and the journals without the object itself.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files))
            saved += QFileInfo(dir.filePath(name)).size();
        EXPECT_LT(saved, 256 * 1024);
    }
    const QStringList objects = filesIn(path + ".objects", "*");
    ASSERT_EQ(objects.size(), 2) << "the replaced version stays until the next start";
    {
        // The scope ends this backend before the folder is listed again; the unused file is
        // removed as it starts.
        localbackend::LocalBackend again(options);
        EXPECT_EQ(again.object("company-documents", "co/a.pdf")->data, large);
    }
    const QStringList kept = filesIn(path + ".objects", "*");
    ASSERT_EQ(kept.size(), 1) << "a start removes the file no object names";
    // The size shows which file was kept: the large version and not the 5 bytes of "first".
    EXPECT_EQ(QFileInfo(QDir(path + ".objects").filePath(kept.first())).size(), large.size());
}

TEST(LocalBackendSnapshot, AnUnreadableSnapshotIsMovedAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.json");
    {
        // Leaving the scope closes the file, so its text is on disk before the backend opens the
        // same path.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    auto options = localbackend::LocalBackendOptions::generated();
    options.snapshotPath = path;
    localbackend::LocalBackend backend(options);
    // The backend starts empty instead of failing, and the text it could not read is kept
    // unchanged under the other name.
    EXPECT_TRUE(backend.rows("companies").isEmpty());
    QFile aside(path + ".unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{ not json");
}

TEST(LocalBackendOptionsCheck, RefusesAMissingKeyOrAShortSecret)
{
    auto options = localbackend::LocalBackendOptions::generated();
    options.anonKey.clear();
    // The braces matter: with round brackets the statement would declare a new variable called
    // options instead of building a backend from the existing one.
    EXPECT_THROW(localbackend::LocalBackend{options}, std::invalid_argument);
    // Fresh options undo the cleared key, so the second refusal can come from the short secret
    // alone.
    options = localbackend::LocalBackendOptions::generated();
    options.jwtSecret = "short";
    EXPECT_THROW(localbackend::LocalBackend{options}, std::invalid_argument);
}

TEST(LocalBackendOptionsCheck, GeneratedKeysAreTokensOfTheirRoleSignedWithTheSecret)
{
    const auto options = localbackend::LocalBackendOptions::generated();
    const localbackend::LocalBackend backend(options);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const auto &[key, role] : {std::pair{backend.anonKey(), "anon"},
                                    std::pair{backend.serviceRoleKey(), "service_role"}}) {
        SCOPED_TRACE(role);
        // A token of this kind is plain ASCII, so the conversion to Latin-1 loses nothing.
        const auto check = localbackend::crypto::verifyJwt(key.toLatin1(), options.jwtSecret, now);
        ASSERT_EQ(check.problem, localbackend::crypto::JwtProblem::None);
        EXPECT_EQ(check.claims["role"], role);
        // The keys have to stay valid for more than a year from now.
        EXPECT_GT(check.claims["exp"].get<qint64>(), now + 365LL * 24 * 3600);
        // A second call to generated makes a different secret. The unchanged key must fail against
        // it, which shows that verifying depends on the secret and not just on the token's form.
        const auto forged = localbackend::crypto::verifyJwt(
            key.toLatin1(), localbackend::LocalBackendOptions::generated().jwtSecret, now);
        EXPECT_EQ(forged.problem, localbackend::crypto::JwtProblem::BadSignature);
    }
}

TEST(LocalBackendSchema, DeclarationsWithMistakesAreRefused)
{
    // Each declaration is valid apart from one mistake, so the exception can be traced to it. The
    // raw strings use the delimiter j because the text u(id)" contains a bracket followed by a
    // quote, which would end an undelimited raw string early.
    struct Case
    {
        const char *name;
        const char *declaration;
    };
    for (const Case &c : {
             Case{"unknown type", R"j({"tables":{"t":{"columns":{"id":"uuidish primary"}}}})j"},
             Case{"no primary key", R"j({"tables":{"t":{"columns":{"id":"uuid"}}}})j"},
             Case{"reference to nothing",
                  R"j({"tables":{"t":{"columns":{"id":"uuid primary references u(id)"}}}})j"},
             Case{"unknown word",
                  R"j({"tables":{"t":{"columns":{"id":"uuid primary sparkly"}}}})j"},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(localbackend::Schema::fromDeclaration(Json::parse(c.declaration)),
                     std::invalid_argument);
    }
    // The built-in schema goes through as a counterexample: it loads, and it has a known table and
    // a known bucket.
    const auto schema = localbackend::Schema::standard();
    EXPECT_NE(schema.table("walkaround_checks"), nullptr);
    EXPECT_TRUE(schema.buckets().contains("defect-evidence"));
}

} // namespace

} // namespace log_and_snapshot_test
