#include <gtest/gtest.h>

#include "backend_http_test.h"
#include "platform/errors/errors.h"

namespace rest_write_test {

namespace {
const QString kCompany = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kVan = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const Headers kRepresentation = {{"Prefer", "return=representation"}};

class RestWrites : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        sendAsOperator();
        seed("companies", {{"id", kCompany}, {"name", "Acme Haulage"}});
        seed("vehicles", {{"id", kVan}, {"company_id", kCompany}, {"registration", "VAN 1"}});
    }
};

TEST_F(RestWrites, InsertStoresDefaultsAndAnswersTheStoredRowWhenAsked)
{
    const RawReply reply
        = post("/rest/v1/vehicles?select=id,registration,is_active,odometer_unit,"
               "created_at,companies(name)",
               {{"company_id", kCompany}, {"registration", "LORRY 2"}}, kRepresentation);
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const Json row = reply.json().at(0);
    EXPECT_EQ(row.at("registration"), "LORRY 2");
    EXPECT_EQ(row.at("is_active"), true);
    EXPECT_EQ(row.at("odometer_unit"), "km");
    EXPECT_EQ(row.at("id").get<QString>().size(), 36);
    EXPECT_TRUE(row.at("created_at").get<QString>().endsWith("+00:00"));
    EXPECT_EQ(row.at("companies"), Json({{"name", "Acme Haulage"}}));

    const RawReply minimal
        = post("/rest/v1/vehicles", {{"company_id", kCompany}, {"registration", "CAR 3"}});
    EXPECT_EQ(minimal.status, 201);
    EXPECT_TRUE(minimal.body.isEmpty());
    EXPECT_EQ(backend().rows("vehicles").size(), 3);
}

TEST_F(RestWrites, InstantsAreStoredInTheirCanonicalUtcForm)
{
    const RawReply reply = post(
        "/rest/v1/shifts?select=scheduled_start,scheduled_end",
        {{"company_id", kCompany},
         {"driver_id", "bbbbbbbb-0000-4000-8000-000000000001"},
         {"scheduled_start", "2025-03-03T09:30:00+01:00"},
         {"scheduled_end", "2025-03-03T17:00:00.123456Z"}},
        {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    EXPECT_EQ(reply.json(),
              Json({{"scheduled_start", "2025-03-03T08:30:00+00:00"},
                    {"scheduled_end", "2025-03-03T17:00:00.123456+00:00"}}));
}

TEST_F(RestWrites, AUniqueViolationAnswers23505AndWritesNothing)
{
    struct Case
    {
        const char *name;
        Json body;
        const char *constraint;
        const char *details;
    };
    const QList<Case> cases = {
        {"primary key",
         {{"id", kVan}, {"company_id", kCompany}, {"registration", "NEW"}},
         "vehicles_pkey",
         "Key (id)=(aaaaaaaa-0000-4000-8000-000000000001) already exists."},
        {"composite unique key",
         {{"company_id", kCompany}, {"registration", "VAN 1"}},
         "vehicles_company_id_registration_key",
         "Key (company_id, registration)=(11111111-1111-4111-8111-111111111111, VAN 1) already "
         "exists."},
        {"duplicate inside one batch",
         Json::array({{{"company_id", kCompany}, {"registration", "TWIN"}},
                      {{"company_id", kCompany}, {"registration", "TWIN"}}}),
         "vehicles_company_id_registration_key",
         "Key (company_id, registration)=(11111111-1111-4111-8111-111111111111, TWIN) already "
         "exists."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = post("/rest/v1/vehicles", c.body, kRepresentation);
        EXPECT_EQ(reply.status, 409);
        EXPECT_EQ(reply.json().at("code"), "23505");
        EXPECT_EQ(reply.json().at("message"),
                  QStringLiteral("duplicate key value violates unique constraint \"%1\"")
                      .arg(c.constraint)
                      .toStdString());
        EXPECT_EQ(reply.json().at("details"), c.details);
        EXPECT_EQ(backend().rows("vehicles").size(), 1);
    }
    EXPECT_THROW(seed("vehicles", {{"id", kVan}, {"company_id", kCompany}}),
                 localbackend::HttpFailure);
}

TEST_F(RestWrites, UpsertMergesOnTheConflictColumnOrIgnoresDuplicates)
{
    const RawReply merged = post(
        "/rest/v1/vehicles?on_conflict=company_id,registration",
        Json::array({{{"company_id", kCompany}, {"registration", "VAN 1"}, {"make", "Ford"}},
                     {{"company_id", kCompany}, {"registration", "NEW 2"}, {"make", "Iveco"}}}),
        {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    ASSERT_EQ(merged.status, 201) << merged.body.toStdString();
    ASSERT_EQ(merged.json().size(), 2u);
    EXPECT_EQ(merged.json().at(0).at("id"), kVan.toStdString());
    EXPECT_EQ(merged.json().at(0).at("make"), "Ford");
    EXPECT_EQ(backend().rows("vehicles").size(), 2);

    const RawReply ignored
        = post("/rest/v1/vehicles?on_conflict=company_id,registration",
               {{"company_id", kCompany}, {"registration", "VAN 1"}, {"make", "Other"}},
               {{"Prefer", "resolution=ignore-duplicates,return=representation"}});
    EXPECT_EQ(ignored.status, 201);
    EXPECT_EQ(ignored.json(), Json::array());
    EXPECT_EQ(backend().rows("vehicles").at(0).at("make"), "Ford");

    // As in PostgreSQL, the proposed row must satisfy NOT NULL before the conflict is looked at.
    const RawReply partial = post("/rest/v1/vehicles", {{"id", kVan}, {"nickname", "Blue"}},
                                  {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(partial.status, 400);
    EXPECT_EQ(partial.json().at("code"), "23502");
    const RawReply byPrimaryKey
        = post("/rest/v1/vehicles", {{"id", kVan}, {"company_id", kCompany}, {"nickname", "Blue"}},
               {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(byPrimaryKey.status, 201) << byPrimaryKey.body.toStdString();
    EXPECT_EQ(backend().rows("vehicles").at(0).at("nickname"), "Blue");
    EXPECT_EQ(backend().rows("vehicles").at(0).at("registration"), "VAN 1");

    const RawReply noSuchKey = post("/rest/v1/vehicles?on_conflict=make", {{"make", "x"}},
                                    {{"Prefer", "resolution=merge-duplicates"}});
    EXPECT_EQ(noSuchKey.status, 400);
    EXPECT_EQ(noSuchKey.json().at("code"), "42P10");
}

TEST_F(RestWrites, UpdateChangesOnlyTheFilteredRowsAndKeepsKeysUnique)
{
    seed("vehicles", {{"company_id", kCompany}, {"registration", "LORRY 2"}});
    const RawReply updated = send("PATCH", "/rest/v1/vehicles?registration=eq.VAN%201",
                                  R"({"make":"Ford","latest_mileage":"1500.5"})", kRepresentation);
    ASSERT_EQ(updated.status, 200) << updated.body.toStdString();
    ASSERT_EQ(updated.json().size(), 1u);
    EXPECT_EQ(updated.json().at(0).at("latest_mileage"), 1500.5);
    EXPECT_EQ(backend().rows("vehicles").at(1).at("make"), nullptr);

    const RawReply clash = send("PATCH", "/rest/v1/vehicles?registration=eq.LORRY%202",
                                R"({"registration":"VAN 1"})");
    EXPECT_EQ(clash.status, 409);
    EXPECT_EQ(clash.json().at("code"), "23505");
    EXPECT_EQ(backend().rows("vehicles").at(1).at("registration"), "LORRY 2");

    const RawReply minimal
        = send("PATCH", "/rest/v1/vehicles?registration=eq.VAN%201", R"({"nickname":"Old"})");
    EXPECT_EQ(minimal.status, 204);
}

TEST_F(RestWrites, DeleteRemovesTheFilteredRowsAndCanAnswerThem)
{
    seed("vehicles", {{"company_id", kCompany}, {"registration", "LORRY 2"}});
    const RawReply deleted
        = send("DELETE", "/rest/v1/vehicles?registration=eq.LORRY%202&select=registration", {},
               kRepresentation);
    ASSERT_EQ(deleted.status, 200);
    EXPECT_EQ(deleted.json(), Json::array({{{"registration", "LORRY 2"}}}));
    EXPECT_EQ(backend().rows("vehicles").size(), 1);
}

TEST_F(RestWrites, WritesAnswerTheContentRangeOfWhatTheyTouched)
{
    seed("vehicles",
         Json::array({{{"company_id", kCompany}, {"registration", "LORRY 2"}},
                      {{"company_id", kCompany}, {"registration", "CAR 3"}}}));
    const QByteArray pair = R"([{"company_id":")" + kCompany.toUtf8()
        + R"(","registration":"A"},{"company_id":")" + kCompany.toUtf8()
        + R"(","registration":"B"}])";
    const QByteArray company = "company_id=eq." + kCompany.toUtf8();
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray query;
        QByteArray body;
        QByteArray prefer;
        int status;
        QByteArray contentRange;
    };
    // Applied in order: each case sees what the ones before it wrote.
    const QList<Case> cases = {
        {"an insert", "POST", "", pair, "", 201, "*/*"},
        {"a counted insert", "POST", "",
         R"({"company_id":")" + kCompany.toUtf8() + R"(","registration":"C"})",
         "count=exact,return=representation", 201, "*/1"},
        {"an update", "PATCH", "registration=in.(A,B)", R"({"make":"Ford"})", "", 204, "0-1/*"},
        {"a counted update", "PATCH", company, R"({"model":"X"})", "count=exact", 204, "0-5/6"},
        {"an update that matches nothing", "PATCH", "registration=eq.NONE", R"({"make":"x"})",
         "count=exact", 204, "*/0"},
        {"a delete", "DELETE", "registration=eq.A", "", "return=representation", 200, "*/*"},
        {"a counted delete", "DELETE", "registration=in.(B,C)", "", "count=exact", 204, "*/2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Headers headers;
        if (!c.prefer.isEmpty())
            headers.append({"Prefer", c.prefer});
        const RawReply reply = send(c.method, "/rest/v1/vehicles?" + c.query, c.body, headers);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        EXPECT_EQ(reply.header("Content-Range"), c.contentRange);
    }
    EXPECT_EQ(backend().rows("vehicles").size(), 3);
}

TEST_F(RestWrites, ASingleObjectWriteThatTouchesSeveralRowsIsUndone)
{
    seed("vehicles", {{"company_id", kCompany}, {"registration", "LORRY 2"}});
    const RawReply reply = send(
        "PATCH", "/rest/v1/vehicles?company_id=eq." + kCompany.toUtf8(), R"({"make":"Same"})",
        {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(reply.status, 406);
    EXPECT_EQ(reply.json().at("code"), "PGRST116");
    for (const Json &row : backend().rows("vehicles"))
        EXPECT_EQ(row.at("make"), nullptr);
}

TEST_F(RestWrites, ServerFunctionsGetTheirParametersInOrderAndTheCaller)
{
    Json received;
    localbackend::AuthIdentity caller;
    // A name of the test's own: a served function is held to its declared inputs.
    backend().registerRpc("record_things", [&](const localbackend::RpcCall &call) {
        received = call.params;
        caller = call.caller;
        return Json{{"id", "check-1"}, {"ok", true}};
    });
    const QByteArray body = R"({"p_vehicle_id":"v","p_mileage":12,"p_a":null,"p_items":[1,2]})";
    const RawReply reply = send("POST", "/rest/v1/rpc/record_things", body);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json(), Json({{"id", "check-1"}, {"ok", true}}));
    EXPECT_EQ(received.dump(), R"({"p_vehicle_id":"v","p_mileage":12,"p_a":null,"p_items":[1,2]})");
    EXPECT_FALSE(caller.isAuthenticated());
    EXPECT_EQ(caller.role, "anon");

    const QString userId = createUser("driver@example.com", "secret-pass");
    const Json session = backend().signIn(userId);
    send("POST", "/rest/v1/rpc/record_things", "{}",
         {bearer(session.at("access_token").get<QString>())});
    EXPECT_EQ(caller.userId, userId);
    EXPECT_EQ(caller.role, "authenticated");
    EXPECT_EQ(caller.email, "driver@example.com");
}

TEST_F(RestWrites, ServerFunctionResultsAndRefusalsTakePostgrestShapes)
{
    backend().registerRpc("count_things", [](const localbackend::RpcCall &) { return Json(3); });
    backend().registerRpc("list_things", [](const localbackend::RpcCall &) {
        return Json::array({{{"a", 1}}, {{"a", 2}}});
    });
    backend().registerRpc("refuse", [](const localbackend::RpcCall &call) -> Json {
        throw platform::RestError(platform::json::stringAt(call.params, "p_message"), "P0001",
                                  "why", "hint");
    });
    backend().registerRpc("duplicate", [](const localbackend::RpcCall &) -> Json {
        throw platform::RestError("duplicate key value", "23505");
    });

    EXPECT_EQ(send("POST", "/rest/v1/rpc/count_things", {}).json(), 3);
    EXPECT_EQ(get("/rest/v1/rpc/list_things").json().size(), 2u);
    const RawReply notOne = send("POST", "/rest/v1/rpc/list_things", "{}",
                                 {{"Accept", "application/vnd.pgrst.object+json"}});
    EXPECT_EQ(notOne.status, 406);

    const RawReply refused = post("/rest/v1/rpc/refuse", {{"p_message", "Invite has expired."}});
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.json(),
              Json({{"code", "P0001"},
                    {"details", "why"},
                    {"hint", "hint"},
                    {"message", "Invite has expired."}}));
    EXPECT_EQ(send("POST", "/rest/v1/rpc/duplicate", "{}").status, 409);

    const RawReply unknown = post("/rest/v1/rpc/no_such_function", {{"p_b", 1}, {"p_a", 2}});
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.json().at("code"), "PGRST202");
    EXPECT_EQ(unknown.json().at("message"),
              "Could not find the function public.no_such_function(p_b, p_a) in the schema cache");

    const RawReply badBody = send("POST", "/rest/v1/rpc/count_things", "[1]");
    EXPECT_EQ(badBody.status, 400);
    EXPECT_EQ(badBody.json().at("code"), "PGRST102");
}

// As the hosted API matches a call to a function by its argument names, a name the function does
// not take is refused rather than ignored, and only inputs with defaults may be left out.
TEST_F(RestWrites, AServerFunctionCallIsRefusedWhenItsArgumentNamesMatchNoSignature)
{
    int calls = 0;
    const auto count = [&](const localbackend::RpcCall &) {
        ++calls;
        return Json();
    };
    backend().registerRpc("end_vehicle_usage", count);
    backend().registerRpc("acknowledge_alert", count);

    struct Case
    {
        const char *function;
        Json params;
        bool accepted;
        const char *signature;
    };
    const Case cases[] = {
        {"end_vehicle_usage",
         {{"p_usage_id", "u"}, {"p_end_mileage", 1}, {"p_company_id", "c"}},
         true,
         ""},
        {"end_vehicle_usage", Json::object(), true, ""},
        {"end_vehicle_usage",
         {{"p_usage_id", "u"}, {"p_reason", "x"}},
         false,
         "public.end_vehicle_usage(p_usage_id, p_reason)"},
        {"acknowledge_alert", {{"p_alert_id", "a"}}, true, ""},
        {"acknowledge_alert", Json::object(), false, "public.acknowledge_alert without parameters"},
    };
    for (const Case &c : cases) {
        const int before = calls;
        const RawReply reply = post(QByteArray("/rest/v1/rpc/") + c.function, c.params);
        const std::string where = std::string(c.function) + " " + c.params.dump();
        if (c.accepted) {
            EXPECT_EQ(reply.status, 200) << where << reply.body.toStdString();
            EXPECT_EQ(calls, before + 1) << where;
            continue;
        }
        EXPECT_EQ(reply.status, 404) << where;
        EXPECT_EQ(reply.json().at("code"), "PGRST202") << where;
        EXPECT_EQ(reply.json().at("message"),
                  QStringLiteral("Could not find the function %1 in the schema cache")
                      .arg(QLatin1String(c.signature))
                      .toStdString())
            << where;
        EXPECT_EQ(calls, before) << where << ": the handler ran";
    }
}

} // namespace

} // namespace rest_write_test
