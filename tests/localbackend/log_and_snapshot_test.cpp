#include <QDateTime>
#include <QFile>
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
    EXPECT_EQ(Json::parse(log[0].body.toStdString()),
              Json({{"email", "driver@example.com"}, {"password", "[redacted]"}}));
    EXPECT_EQ(log[1].path, "/rest/v1/vehicles");
    EXPECT_EQ(log[1].query, "registration=eq.A%20B");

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
    send("GET", "/storage/v1" + url.toUtf8(), {}, {}, false);
    EXPECT_EQ(backend().requestLog().last().query, "token=[redacted]");
}

TEST(LocalBackendSnapshot, SavedStateComesBackInANewBackend)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("demo.json");
    auto options = localbackend::LocalBackendOptions::generated();
    options.passwordHashIterations = 1000;
    options.snapshotPath = path;
    QString userId;
    {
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

    localbackend::HttpRequest signIn;
    signIn.method = "POST";
    signIn.path = "/auth/v1/token";
    signIn.query = "grant_type=password";
    signIn.headers = {{"apikey", options.anonKey.toUtf8()}};
    signIn.body = R"({"email":"office@example.com","password":"secret1"})";
    EXPECT_EQ(second.handle(signIn).status, 200);
}

TEST(LocalBackendSnapshot, AnUnreadableSnapshotIsMovedAsideNotOverwritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("demo.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{ not json");
    }
    auto options = localbackend::LocalBackendOptions::generated();
    options.snapshotPath = path;
    localbackend::LocalBackend backend(options);
    EXPECT_TRUE(backend.rows("companies").isEmpty());
    QFile aside(path + ".unreadable");
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), "{ not json");
}

TEST(LocalBackendOptionsCheck, RefusesAMissingKeyOrAShortSecret)
{
    auto options = localbackend::LocalBackendOptions::generated();
    options.anonKey.clear();
    EXPECT_THROW(localbackend::LocalBackend{options}, std::invalid_argument);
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
        const auto check = localbackend::crypto::verifyJwt(key.toLatin1(), options.jwtSecret, now);
        ASSERT_EQ(check.problem, localbackend::crypto::JwtProblem::None);
        EXPECT_EQ(check.claims["role"], role);
        EXPECT_GT(check.claims["exp"].get<qint64>(), now + 365LL * 24 * 3600);
        const auto forged = localbackend::crypto::verifyJwt(
            key.toLatin1(), localbackend::LocalBackendOptions::generated().jwtSecret, now);
        EXPECT_EQ(forged.problem, localbackend::crypto::JwtProblem::BadSignature);
    }
}

TEST(LocalBackendSchema, DeclarationsWithMistakesAreRefused)
{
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
    const auto schema = localbackend::Schema::standard();
    EXPECT_NE(schema.table("walkaround_checks"), nullptr);
    EXPECT_TRUE(schema.buckets().contains("defect-evidence"));
}

} // namespace

} // namespace log_and_snapshot_test
