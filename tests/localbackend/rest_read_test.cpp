#include <QStringList>
#include <gtest/gtest.h>

#include "backend_http_test.h"

namespace {
const QString kCompany = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kOtherCompany = QStringLiteral("22222222-2222-4222-8222-222222222222");
const QString kVan = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kLorry = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
const QString kCar = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000003");
const QString kBus = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000004");
const QString kOdd = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000005");

class RestReads : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        seed("companies",
             Json::array({{{"id", kCompany}, {"name", "Acme Haulage"}},
                          {{"id", kOtherCompany}, {"name", "Other Ltd"}}}));
        seed("vehicles",
             Json::array({
                 {{"id", kVan},
                  {"company_id", kCompany},
                  {"registration", "VAN 1"},
                  {"make", "Ford"},
                  {"latest_mileage", 1200},
                  {"odometer_unit", "miles"},
                  {"created_at", "2024-01-01T08:00:00Z"}},
                 {{"id", kLorry},
                  {"company_id", kCompany},
                  {"registration", "LORRY 2"},
                  {"make", "Volvo"},
                  {"latest_mileage", 80000.5},
                  {"is_active", false},
                  {"created_at", "2024-01-02T08:00:00.250Z"}},
                 {{"id", kCar},
                  {"company_id", kCompany},
                  {"registration", "CAR, (3)"},
                  {"make", nullptr},
                  {"latest_mileage", nullptr},
                  {"created_at", "2024-01-02T08:00:00Z"}},
                 {{"id", kBus},
                  {"company_id", kOtherCompany},
                  {"registration", "BUS \"4\""},
                  {"make", "Mercedes & Co"},
                  {"latest_mileage", 50}},
                 {{"id", kOdd},
                  {"company_id", kOtherCompany},
                  {"registration", "ŽŠ-5 ünï"},
                  {"make", "a.eq.b"},
                  {"latest_mileage", 7}},
             }));
    }

    QStringList registrations(const QByteArray &query)
    {
        const RawReply reply = get("/rest/v1/vehicles?select=registration&" + query);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        QStringList list;
        if (reply.status != 200)
            return list;
        for (const Json &row : reply.json())
            list.append(row.at("registration").get<QString>());
        return list;
    }
};

TEST_F(RestReads, FiltersSelectExactlyTheRowsTheyDescribe)
{
    struct Case
    {
        const char *name;
        QByteArray query;
        QStringList expected;
    };
    const QByteArray company = kCompany.toUtf8();
    const QList<Case> cases = {
        {"eq on a uuid",
         "company_id=eq." + company + "&order=registration",
         {"CAR, (3)", "LORRY 2", "VAN 1"}},
        {"neq", "make=neq.Ford&order=registration", {"BUS \"4\"", "LORRY 2", "ŽŠ-5 ünï"}},
        {"gt on a number", "latest_mileage=gt.1200", {"LORRY 2"}},
        {"gte on a number", "latest_mileage=gte.1200&order=registration", {"LORRY 2", "VAN 1"}},
        {"lt on a number", "latest_mileage=lt.50", {"ŽŠ-5 ünï"}},
        {"lte on a number",
         "latest_mileage=lte.50&order=latest_mileage",
         {"ŽŠ-5 ünï", "BUS \"4\""}},
        {"range of instants",
         "created_at=gte.2024-01-02T00:00:00Z&created_at=lt.2024-01-02T08:00:00.1Z",
         {"CAR, (3)"}},
        {"instant with an offset", "created_at=eq.2024-01-02T09:00:00.25%2B01:00", {"LORRY 2"}},
        {"is null", "make=is.null", {"CAR, (3)"}},
        {"is false", "is_active=is.false", {"LORRY 2"}},
        {"not is null",
         "make=not.is.null&company_id=eq." + company + "&order=registration",
         {"LORRY 2", "VAN 1"}},
        {"in with a quoted comma",
         "registration=in.(%22CAR%2C%20(3)%22,VAN%201)&order=registration",
         {"CAR, (3)", "VAN 1"}},
        {"in with an escaped quote", "registration=in.(%22BUS%20%5C%224%5C%22%22)", {"BUS \"4\""}},
        {"empty in", "registration=in.()", {}},
        {"not in",
         "registration=not.in.(VAN%201,LORRY%202)&order=registration",
         {"BUS \"4\"", "CAR, (3)", "ŽŠ-5 ünï"}},
        {"like with stars", "registration=like.*N%201", {"VAN 1"}},
        {"like is case-sensitive", "registration=like.van*", {}},
        {"ilike ignores case", "registration=ilike.van*", {"VAN 1"}},
        {"like treats underscore as one character", "registration=like.VAN_1", {"VAN 1"}},
        {"or of two conditions",
         "or=(make.eq.Ford,latest_mileage.gt.60000)&order=registration",
         {"LORRY 2", "VAN 1"}},
        {"or with a quoted value",
         "or=(registration.eq.%22CAR%2C%20(3)%22,make.eq.Volvo)&order=registration",
         {"CAR, (3)", "LORRY 2"}},
        {"or with a nested and",
         "or=(make.eq.Ford,and(is_active.is.false,latest_mileage.gt.10))",
         {"VAN 1", "LORRY 2"}},
        {"not.or",
         "not.or=(make.eq.Ford,make.is.null)&order=registration",
         {"BUS \"4\"", "LORRY 2", "ŽŠ-5 ünï"}},
        {"neq leaves out nulls as SQL does", "make=neq.Volvo&company_id=eq." + company, {"VAN 1"}},
        {"eq value with a comma and parentheses",
         "registration=eq." + enc("CAR, (3)"),
         {"CAR, (3)"}},
        {"eq value with quotes", "registration=eq." + enc("BUS \"4\""), {"BUS \"4\""}},
        {"eq value with an ampersand", "make=eq." + enc("Mercedes & Co"), {"BUS \"4\""}},
        {"eq value that looks like a filter", "make=eq." + enc("a.eq.b"), {"ŽŠ-5 ünï"}},
        {"eq value in unicode", "registration=eq." + enc("ŽŠ-5 ünï"), {"ŽŠ-5 ünï"}},
        {"ampersand cannot smuggle a second filter", "make=eq." + enc("Ford&make=eq.Volvo"), {}},
        {"plus in a query value is a space", "registration=eq.VAN+1", {"VAN 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registrations(c.query), c.expected);
    }
}

TEST_F(RestReads, OrderingPutsNullsWherePostgresDoesUnlessAsked)
{
    struct Case
    {
        const char *name;
        QByteArray order;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"ascending puts nulls last",
         "latest_mileage.asc",
         {"ŽŠ-5 ünï", "BUS \"4\"", "VAN 1", "LORRY 2", "CAR, (3)"}},
        {"descending puts nulls first",
         "latest_mileage.desc",
         {"CAR, (3)", "LORRY 2", "VAN 1", "BUS \"4\"", "ŽŠ-5 ünï"}},
        {"descending with nulls last",
         "latest_mileage.desc.nullslast",
         {"LORRY 2", "VAN 1", "BUS \"4\"", "ŽŠ-5 ünï", "CAR, (3)"}},
        {"ascending with nulls first",
         "latest_mileage.asc.nullsfirst",
         {"CAR, (3)", "ŽŠ-5 ünï", "BUS \"4\"", "VAN 1", "LORRY 2"}},
        {"two columns",
         "company_id.desc,registration.asc",
         {"BUS \"4\"", "ŽŠ-5 ünï", "CAR, (3)", "LORRY 2", "VAN 1"}},
        {"instants with and without fractions",
         "created_at.desc.nullslast,registration",
         {"BUS \"4\"", "ŽŠ-5 ünï", "LORRY 2", "CAR, (3)", "VAN 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registrations("order=" + c.order), c.expected);
    }
}

TEST_F(RestReads, LimitOffsetAndRangeCutTheOrderedRows)
{
    EXPECT_EQ(registrations("order=registration&limit=2"), QStringList({"BUS \"4\"", "CAR, (3)"}));
    EXPECT_EQ(registrations("order=registration&limit=2&offset=3"),
              QStringList({"VAN 1", "ŽŠ-5 ünï"}));

    const RawReply ranged = get("/rest/v1/vehicles?select=registration&order=registration",
                                {{"Range", "1-2"}, {"Prefer", "count=exact"}});
    ASSERT_EQ(ranged.status, 200);
    EXPECT_EQ(ranged.json().size(), 2u);
    EXPECT_EQ(ranged.json().at(0).at("registration"), "CAR, (3)");
    EXPECT_EQ(ranged.header("Content-Range"), "1-2/5");

    const RawReply none = get("/rest/v1/vehicles?limit=0");
    EXPECT_EQ(none.json(), Json::array());
    EXPECT_EQ(none.header("Content-Range"), "*/*");
}

TEST_F(RestReads, EmbeddingFollowsTheDeclaredForeignKeys)
{
    seed("walkaround_checks",
         {{"id", "cccccccc-0000-4000-8000-000000000001"},
          {"company_id", kCompany},
          {"vehicle_id", kVan},
          {"status", "submitted"}});
    seed("defects",
         Json::array(
             {{{"company_id", kCompany}, {"vehicle_id", kVan}, {"description", "Cracked mirror"}},
              {{"company_id", kCompany}, {"vehicle_id", kVan}, {"description", "Bald tyre"}}}));

    const RawReply check = get("/rest/v1/walkaround_checks?select=*,vehicles(odometer_unit)");
    ASSERT_EQ(check.status, 200) << check.body.toStdString();
    const Json row = check.json().at(0);
    EXPECT_EQ(row.at("status"), "submitted");
    EXPECT_EQ(row.at("vehicles"), Json({{"odometer_unit", "miles"}}));

    const RawReply spaced
        = get("/rest/v1/walkaround_checks?select=" + enc("*, vehicles(odometer_unit)"));
    EXPECT_EQ(spaced.json().at(0).at("vehicles"), Json({{"odometer_unit", "miles"}}));

    const RawReply children = get(
        "/rest/v1/vehicles?select=registration,faults:defects(description)&id=eq." + kVan.toUtf8());
    ASSERT_EQ(children.status, 200) << children.body.toStdString();
    EXPECT_EQ(children.json().at(0).at("faults"),
              Json::array({{{"description", "Cracked mirror"}}, {{"description", "Bald tyre"}}}));

    const RawReply nested = get("/rest/v1/defects?select=description,vehicles(registration,"
                                "companies(name))&limit=1");
    EXPECT_EQ(nested.json().at(0).at("vehicles"),
              Json({{"registration", "VAN 1"}, {"companies", {{"name", "Acme Haulage"}}}}));

    const RawReply inner
        = get("/rest/v1/vehicles?select=registration,defects!inner(id)&order=registration");
    ASSERT_EQ(inner.json().size(), 1u);
    EXPECT_EQ(inner.json().at(0).at("registration"), "VAN 1");

    const RawReply hinted = get("/rest/v1/walkaround_checks?select=id,"
                                "car:vehicles!walkaround_checks_vehicle_id_fkey(registration)");
    EXPECT_EQ(hinted.json().at(0).at("car"), Json({{"registration", "VAN 1"}}));

    const RawReply unrelated = get("/rest/v1/vehicles?select=*,rota_weeks(id)");
    EXPECT_EQ(unrelated.status, 400);
    EXPECT_EQ(unrelated.json().at("code"), "PGRST200");
}

TEST_F(RestReads, AskingForOneObjectNeedsExactlyOneRow)
{
    const Headers single = {{"Accept", "application/vnd.pgrst.object+json"}};
    const RawReply one = get("/rest/v1/vehicles?id=eq." + kVan.toUtf8(), single);
    ASSERT_EQ(one.status, 200);
    EXPECT_TRUE(one.json().is_object());
    EXPECT_EQ(one.json().at("registration"), "VAN 1");

    struct Case
    {
        const char *name;
        QByteArray query;
        const char *details;
    };
    for (const Case &c :
         {Case{"no row", "id=eq." + kBus.toUtf8() + "&company_id=eq." + kCompany.toUtf8(),
               "The result contains 0 rows"},
          Case{"several rows", "company_id=eq." + kCompany.toUtf8(),
               "The result contains 3 rows"}}) {
        SCOPED_TRACE(c.name);
        const RawReply reply = get("/rest/v1/vehicles?" + c.query, single);
        EXPECT_EQ(reply.status, 406);
        EXPECT_EQ(reply.json().at("code"), "PGRST116");
        EXPECT_EQ(reply.json().at("details"), c.details);
    }
}

TEST_F(RestReads, BadRequestsAreAnsweredCleanlyAndTheServerKeepsServing)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray pathAndQuery;
        QByteArray body;
        int status;
        const char *code;
    };
    const QList<Case> cases = {
        {"unknown table", "GET", "/rest/v1/nonexistent", {}, 404, "PGRST205"},
        {"unknown column in a filter", "GET", "/rest/v1/vehicles?colour=eq.red", {}, 400, "42703"},
        {"unknown column in select", "GET", "/rest/v1/vehicles?select=colour", {}, 400, "42703"},
        {"unknown column in order", "GET", "/rest/v1/vehicles?order=colour.desc", {}, 400, "42703"},
        {"unknown operator", "GET", "/rest/v1/vehicles?make=equals.Ford", {}, 400, "PGRST100"},
        {"filter without operator", "GET", "/rest/v1/vehicles?make=Ford", {}, 400, "PGRST100"},
        {"bad order direction",
         "GET",
         "/rest/v1/vehicles?order=make.sideways",
         {},
         400,
         "PGRST100"},
        {"unbalanced or", "GET", "/rest/v1/vehicles?or=(make.eq.Ford", {}, 400, "PGRST100"},
        {"unterminated quote in in",
         "GET",
         "/rest/v1/vehicles?make=in.(%22Ford)",
         {},
         400,
         "PGRST100"},
        {"bad is value", "GET", "/rest/v1/vehicles?make=is.maybe", {}, 400, "PGRST100"},
        {"not a uuid", "GET", "/rest/v1/vehicles?id=eq.van-1", {}, 400, "22P02"},
        {"not a number", "GET", "/rest/v1/vehicles?latest_mileage=gt.lots", {}, 400, "22P02"},
        {"negative limit", "GET", "/rest/v1/vehicles?limit=-1", {}, 400, "PGRST100"},
        {"percent encoding that is not UTF-8",
         "GET",
         "/rest/v1/vehicles?make=eq.%FF",
         {},
         400,
         "PGRST100"},
        {"like on a number", "GET", "/rest/v1/vehicles?latest_mileage=like.1*", {}, 404, "42883"},
        {"malformed JSON body", "POST", "/rest/v1/vehicles", "{\"registration\":", 400, "PGRST102"},
        {"body that is not an object", "POST", "/rest/v1/vehicles", "42", 400, "PGRST102"},
        {"rows with different keys", "POST", "/rest/v1/vehicles",
         "[{\"company_id\":\"" + kCompany.toUtf8() + "\"},{\"registration\":\"X\"}]", 400,
         "PGRST102"},
        {"unknown column in a write", "POST", "/rest/v1/vehicles",
         "{\"company_id\":\"" + kCompany.toUtf8() + "\",\"colour\":\"red\"}", 400, "PGRST204"},
        {"missing required column", "POST", "/rest/v1/vehicles", "{\"registration\":\"X\"}", 400,
         "23502"},
        {"wrong type in a write", "POST", "/rest/v1/vehicles",
         "{\"company_id\":\"" + kCompany.toUtf8() + "\",\"year\":\"new\"}", 400, "22P02"},
        {"update with a list", "PATCH", "/rest/v1/vehicles?id=eq." + kVan.toUtf8(), "[]", 400,
         "PGRST102"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = send(c.method, c.pathAndQuery, c.body);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        const Json body = reply.json();
        EXPECT_EQ(body.at("code"), c.code);
        EXPECT_TRUE(body.at("message").is_string());
        EXPECT_TRUE(body.contains("details"));
        EXPECT_TRUE(body.contains("hint"));
    }
    EXPECT_EQ(backend().rows("vehicles").size(), 5);
    EXPECT_EQ(registrations("id=eq." + kVan.toUtf8()), QStringList{"VAN 1"});
}

TEST_F(RestReads, AStrayPercentSignIsReadAsItselfNeverAsSyntax)
{
    // Qt's HTTP layer hands a stray '%' on as an encoded "%25", so it is plain text by the time
    // it reaches the filter.
    seed("vehicles", {{"company_id", kCompany}, {"registration", "100%ZZ,x"}});
    const RawReply reply = sendOverSocket("GET /rest/v1/vehicles?select=registration&"
                                          "registration=eq.100%ZZ,x HTTP/1.1\r\n"
                                          "Host: 127.0.0.1\r\napikey: "
                                          + anonKey().toUtf8() + "\r\n\r\n");
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json(), Json::array({{{"registration", "100%ZZ,x"}}}));
}

TEST_F(RestReads, EveryRequestNeedsTheAnonKey)
{
    const RawReply missing = send("GET", "/rest/v1/vehicles", {}, {}, false);
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.json().at("message"), "No API key found in request");

    const RawReply wrong = send("GET", "/rest/v1/vehicles", {}, {{"apikey", "guess"}}, false);
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json().at("message"), "Invalid API key");

    const RawReply badToken = get("/rest/v1/vehicles", {bearer("not-a-token")});
    EXPECT_EQ(badToken.status, 401);
    EXPECT_EQ(badToken.json().at("code"), "PGRST301");

    EXPECT_EQ(get("/rest/v1/vehicles", {bearer(anonKey())}).status, 200);
}

} // namespace
