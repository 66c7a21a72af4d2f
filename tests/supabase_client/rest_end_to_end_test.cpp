/*
 * Runs the query builder, writes and server functions of the client against the fixture's backend
 * and compares rows, stored data and errors. SetUp stores two vehicles and seven items whose
 * columns are all worked out from the item's position n, so expected rows can be named by their
 * index in kHostileNames. A query is built by chained calls, becomes a task through execute,
 * single or maybeSingle, and is run by awaitTask, which throws RestError on a refusal. Adding or
 * moving a name changes the expected rows of many tests.
 */
#include <QSet>
#include <functional>
#include <gtest/gtest.h>

#include "client_backend_fixture.h"
#include "platform/errors/errors.h"
#include "platform/supabase/client_core.h"
#include "support/await_task.h"

using platform::supabase::Duplicates;
using platform::supabase::Filter;
using platform::supabase::Nulls;
using platform::supabase::Order;
using platform::supabase::SupabaseClient;
using testsupport::awaitTask;

namespace {

// Names a filter value could use to break out of its filter if it were sent raw.
const QString kHostileNames[] = {
    QStringLiteral("O'Brien & Co, (Ltd)"), QStringLiteral("a\"b\\c"),
    QStringLiteral("x),id.eq.(1"),         QStringLiteral("Zoë’s ✓ café"),
    QStringLiteral("a+b=c&d#e?f"),         QStringLiteral("plain"),
    QStringLiteral("in.(plain)"),
};

// Drops the order and merges equal names, so it suits queries that ask for no order. A null name
// becomes a visible marker instead of failing the conversion to a string.
QSet<QString> namesOf(const Json &rows)
{
    QSet<QString> names;
    for (const Json &row : rows)
        names.insert(row["name"].is_string() ? row["name"].get<QString>()
                                             : QStringLiteral("<null>"));
    return names;
}

// Keeps order and repeats, for the tests in which the position of a row is what counts.
QStringList orderedNames(const Json &rows)
{
    QStringList names;
    for (const Json &row : rows)
        names.append(row["name"].is_string() ? row["name"].get<QString>()
                                             : QStringLiteral("<null>"));
    return names;
}

class RestEndToEnd : public testsupport::ClientBackendFixture
{
protected:
    void SetUp() override
    {
        // Comes before the seeding, which needs the backend that the base class provides.
        ClientBackendFixture::SetUp();
        Json vehicles = Json::array();
        vehicles.push_back(Json::parse(R"({"registration":"AB12 CDE","odometer_unit":"km"})"));
        vehicles.push_back(Json::parse(R"({"registration":"XY34 ZZZ","odometer_unit":"miles"})"));
        // The stored rows come back with their generated ids, in the order given. Vehicles go in
        // first because the items refer to them by id.
        const Json storedVehicles = seed("vehicles", vehicles);
        m_vehicleA = storedVehicles[0]["id"].get<QString>();
        m_vehicleB = storedVehicles[1]["id"].get<QString>();

        Json items = Json::array();
        int n = 0;
        // For example n = 3 gives level 0.75, inactive, a null note, the fourth of January and
        // vehicle B; n = 4 gives level 1.0, active, a note, the fifth of January and vehicle A.
        for (const QString &name : kHostileNames) {
            Json item = Json::object();
            item["name"] = name;
            item["n"] = n;
            item["level"] = 0.25 * n;
            item["active"] = n % 2 == 0;
            item["note"] = n % 3 == 0 ? Json(nullptr) : Json("note");
            // The zero before the day is fixed text, so the date is well formed for at most nine
            // names; with seven, the last day is 2024-01-07.
            item["at"] = QStringLiteral("2024-01-0%1T10:00:00Z").arg(n + 1);
            item["vehicle_id"] = n % 2 == 0 ? m_vehicleA : m_vehicleB;
            items.push_back(item);
            ++n;
        }
        seed("items", items);
    }

    // Makes the client on first use and hands out a copy each time, so a test can chain calls on
    // it freely. The test framework builds a new fixture for each test, so no client passes from
    // one test to another.
    SupabaseClient client()
    {
        if (!m_client)
            m_client = makeClient();
        return *m_client;
    }

    std::optional<SupabaseClient> m_client;
    QString m_vehicleA;
    QString m_vehicleB;
};

} // namespace

TEST_F(RestEndToEnd, EveryFilterKindSelectsExactlyTheRowsItNamesWhateverTheValue)
{
    struct Case
    {
        QString name;
        // Adds the filter under test to a query and returns the result; the loop at the end
        // supplies the table, the columns and the sending, so that cases differ in nothing but the
        // filter.
        std::function<platform::supabase::PostgrestQuery(platform::supabase::PostgrestQuery)> apply;
        QSet<QString> expected;
    };
    QList<Case> cases;
    // Each of the seven names goes through eq, in and or, which makes 21 cases, since each of the
    // three writes its values into the request in its own way.
    for (const QString &hostile : kHostileNames) {
        cases.append({QStringLiteral("eq ") + hostile,
                      [hostile](auto q) { return q.eq("name", hostile); },
                      {hostile}});
        // The second value matches no row. It is there so that the list has a separator, which a
        // badly quoted comma or bracket in the name would upset.
        cases.append({QStringLiteral("in ") + hostile,
                      [hostile](auto q) {
                          return q.in("name", Json::array({hostile, "no such name"}));
                      },
                      {hostile}});
        // The other branch, n = 5, is the row named plain. When the name under test is plain too,
        // both branches match the same row and the expected set shrinks to one.
        cases.append({QStringLiteral("or ") + hostile,
                      [hostile](auto q) {
                          return q.or_({Filter::eq("name", hostile), Filter::eq("n", 5)});
                      },
                      {hostile, kHostileNames[5]}});
    }
    QSet<QString> all(std::begin(kHostileNames), std::end(kHostileNames));
    QSet<QString> allButPlain = all;
    allButPlain.remove(QStringLiteral("plain"));
    // No seeded name is null, so everything but the one row is expected; SQL would leave a null
    // out of a not-equal comparison.
    cases.append({"neq", [](auto q) { return q.neq("name", "plain"); }, allButPlain});
    cases.append({"gt", [](auto q) { return q.gt("n", 4); }, {kHostileNames[5], kHostileNames[6]}});
    cases.append(
        {"gte", [](auto q) { return q.gte("n", 5); }, {kHostileNames[5], kHostileNames[6]}});
    cases.append({"lt", [](auto q) { return q.lt("n", 1); }, {kHostileNames[0]}});
    // Levels rise by 0.25, so 0 and 0.25 pass while 0.5 does not. The bound itself is included.
    cases.append({"lte numeric",
                  [](auto q) { return q.lte("level", 0.25); },
                  {kHostileNames[0], kHostileNames[1]}});
    // Two chained filters must both hold. Rows 1 and 2 lie at ten o'clock on the second and third
    // of January; row 3 is at ten on the fourth, past the upper bound at midnight.
    cases.append(
        {"instant range",
         [](auto q) {
             return q.gte("at", "2024-01-02T00:00:00.000Z").lt("at", "2024-01-04T00:00:00.000Z");
         },
         {kHostileNames[1], kHostileNames[2]}});
    // The pattern holds a comma and an open bracket, which also have a meaning in the filter
    // syntax, and only the first name contains that text.
    cases.append({"like", [](auto q) { return q.like("name", "%Co, (%"); }, {kHostileNames[0]}});
    // Without a wildcard the pattern must match the whole name, so the name in.(plain) stays out
    // although it contains the word.
    cases.append({"ilike", [](auto q) { return q.ilike("name", "PLAIN"); }, {kHostileNames[5]}});
    // The note is null where n divides by three: 0, 3 and 6.
    cases.append({"is null",
                  [](auto q) { return q.is("note", nullptr); },
                  {kHostileNames[0], kHostileNames[3], kHostileNames[6]}});
    cases.append({"is true",
                  [](auto q) { return q.is("active", true); },
                  {kHostileNames[0], kHostileNames[2], kHostileNames[4], kHostileNames[6]}});
    // Of the inactive rows 1, 3 and 5, only 5 has n above 4; the second branch adds row 0.
    cases.append({"and inside or",
                  [](auto q) {
                      return q.or_(
                          {Filter::allOf({Filter::eq("active", false), Filter::gt("n", 4)}),
                           Filter::in("n", Json::array({0}))});
                  },
                  {kHostileNames[0], kHostileNames[5]}});

    for (const Case &c : cases) {
        // Names the case in any failure below, as all cases share the same expectation line.
        SCOPED_TRACE(c.name.toStdString());
        const Json rows = awaitTask(c.apply(client().from("items").select("name, n")).execute());
        EXPECT_EQ(namesOf(rows), c.expected);
    }
}

TEST_F(RestEndToEnd, EmbeddedResourcesArriveInsideEachRowInTheServersKeyOrder)
{
    const Json rows = awaitTask(client()
                                    .from("items")
                                    .select("name, n, vehicles(odometer_unit)")
                                    .in("n", Json::array({0, 1}))
                                    .order("n")
                                    .execute());
    ASSERT_EQ(rows.size(), 2u);
    // Compared as text because comparing parsed values might not show a change in key order. The
    // raw string needs the delimiter x: the name ends in a bracket followed by a quote, which
    // would close a plain one.
    EXPECT_EQ(rows[0].dump(),
              R"x({"name":"O'Brien & Co, (Ltd)","n":0,"vehicles":{"odometer_unit":"km"}})x");
    // Row 1 has an odd n and so belongs to vehicle B, the one that counts in miles.
    EXPECT_EQ(rows[1]["vehicles"]["odometer_unit"], "miles");

    // The part before the colon is the key under which the vehicle arrives; the part after the
    // exclamation mark names the foreign key to follow.
    const Json aliased
        = awaitTask(client()
                        .from("items")
                        .select("n, vehicle:vehicles!items_vehicle_id_fkey(registration)")
                        .eq("n", 1)
                        .single());
    EXPECT_EQ(aliased["vehicle"]["registration"], "XY34 ZZZ");

    // One-to-many: the vehicle's rows come as a list.
    const Json vehicle = awaitTask(client()
                                       .from("vehicles")
                                       .select("registration, items(n)")
                                       .eq("registration", "AB12 CDE")
                                       .single());
    ASSERT_TRUE(vehicle["items"].is_array());
    // A set, because the query asks for no order among the embedded items. Vehicle A owns those
    // with an even n.
    QSet<int> numbers;
    for (const Json &item : vehicle["items"])
        numbers.insert(item["n"].get<int>());
    EXPECT_EQ(numbers, QSet<int>({0, 2, 4, 6}));
}

TEST_F(RestEndToEnd, OrderingPlacesNullsWhereAsked)
{
    // Two rows without n join the seven seeded ones, and one of them has no name either, so that a
    // second sort key can put them in a fixed order.
    seed("items", Json::parse(R"([{"name":null,"n":null},{"name":"zz","n":null}])"));
    struct Case
    {
        const char *name;
        Order order;
        Nulls nulls;
        // Two rows are enough to tell the cases apart: either both null rows lead, or the two
        // lowest or highest values of n do.
        QStringList firstTwo;
    };
    const Case cases[] = {
        {"ascending, nulls last by default",
         Order::Ascending,
         Nulls::Default,
         {kHostileNames[0], kHostileNames[1]}},
        {"ascending, nulls first", Order::Ascending, Nulls::First, {"<null>", "zz"}},
        {"descending, nulls first by default", Order::Descending, Nulls::Default, {"<null>", "zz"}},
        {"descending, nulls last",
         Order::Descending,
         Nulls::Last,
         {kHostileNames[6], kHostileNames[5]}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name breaks the tie between the two null rows.
        const Json rows = awaitTask(client()
                                        .from("items")
                                        .select("name")
                                        .order("n", c.order, c.nulls)
                                        .order("name", Order::Ascending, Nulls::First)
                                        .execute());
        ASSERT_EQ(rows.size(), 9u);
        EXPECT_EQ(orderedNames(rows).mid(0, 2), c.firstTwo);
    }
}

TEST_F(RestEndToEnd, LimitAndRangePage)
{
    // One query serves as the start of three. This works because limit and range return a new
    // query and leave this constant one as it was.
    const auto ordered = client().from("items").select("name").order("n");
    EXPECT_EQ(orderedNames(awaitTask(ordered.limit(2).execute())),
              QStringList({kHostileNames[0], kHostileNames[1]}));
    // Both ends count, so 2 to 4 is three rows.
    EXPECT_EQ(orderedNames(awaitTask(ordered.range(2, 4).execute())),
              QStringList({kHostileNames[2], kHostileNames[3], kHostileNames[4]}));
    // A range beyond the last row is an empty list, not an error.
    EXPECT_TRUE(awaitTask(ordered.range(50, 60).execute()).empty());
}

TEST_F(RestEndToEnd, SingleRowReadsRefuseNoneOrSeveral)
{
    EXPECT_EQ(awaitTask(client().from("items").select("n").eq("name", "plain").single())["n"], 5);
    // The result is an optional row, hence the extra dereference before the column is read.
    EXPECT_EQ(
        (*awaitTask(client().from("items").select("n").eq("name", "plain").maybeSingle()))["n"], 5);
    // Finding nothing is a normal answer for maybeSingle and leaves the optional empty; single
    // treats the same result as a failure below.
    EXPECT_FALSE(awaitTask(client().from("items").select().eq("name", "nobody").maybeSingle()));

    struct Case
    {
        const char *name;
        std::function<void()> call;
    };
    // Filtering on active matches the four rows with an even n, which is too many for both kinds
    // of read.
    const Case cases[] = {
        {"single, no row",
         [this] { awaitTask(client().from("items").select().eq("name", "nobody").single()); }},
        {"single, several rows",
         [this] { awaitTask(client().from("items").select().eq("active", true).single()); }},
        {"at most one, several rows",
         [this] { awaitTask(client().from("items").select().eq("active", true).maybeSingle()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            ADD_FAILURE() << "no failure";
        } catch (const platform::RestError &error) {
            // The code PostgREST gives when the result is not the single row that was asked for,
            // whether there were none or several.
            EXPECT_EQ(error.code(), "PGRST116");
            EXPECT_EQ(error.httpStatus(), 406);
        }
    }
}

TEST_F(RestEndToEnd, WritesReturnWhatWasAskedFor)
{
    // Asking for columns after an insert returns the stored row. The count was not sent, so its 0
    // was filled in on storing, and the text comparison also checks that the columns come in the
    // order selected.
    const Json inserted = awaitTask(
        client()
            .from("settings")
            .insert(Json::parse(
                R"({"company_id":"7b0e5a52-4c41-4d3e-9d4f-6f1c2b9e0a01","label":"first"})"))
            .select("label, count")
            .single());
    EXPECT_EQ(inserted.dump(), R"({"label":"first","count":0})");

    // Without a select the write returns no row, which reaches the caller as a JSON null.
    EXPECT_TRUE(awaitTask(client()
                              .from("settings")
                              .insert(Json::parse(
                                  R"({"company_id":"0c5f2a3e-1b7d-4e8a-a9c2-3d4e5f607182"})"))
                              .execute())
                    .is_null());

    const auto updated = awaitTask(client()
                                       .from("settings")
                                       .update(Json::parse(R"({"count":7})"))
                                       .eq("label", "first")
                                       .select("count")
                                       .maybeSingle());
    ASSERT_TRUE(updated);
    EXPECT_EQ((*updated)["count"], 7);
    // An update that matches no row is not an error; it just has nothing to return.
    EXPECT_FALSE(awaitTask(client()
                               .from("settings")
                               .update(Json::parse(R"({"count":8})"))
                               .eq("label", "nobody")
                               .select("count")
                               .maybeSingle()));

    awaitTask(client().from("settings").remove().eq("label", "first").execute());
    // Two rows were inserted and the one labelled first was removed. The other has no such label,
    // so it must remain.
    EXPECT_EQ(backend().rows("settings").size(), 1);
}

TEST_F(RestEndToEnd, UpsertsMergeOnTheConflictColumnAndDuplicatesAreRefused)
{
    const char *company = "7b0e5a52-4c41-4d3e-9d4f-6f1c2b9e0a01";
    Json row = Json::object();
    row["company_id"] = company;
    row["label"] = "one";
    awaitTask(client().from("settings").insert(row).execute());

    try {
        // The same company_id once more, this time by a plain insert, which has no leave to merge.
        awaitTask(client().from("settings").insert(row).execute());
        ADD_FAILURE() << "a duplicate was stored";
    } catch (const platform::RestError &error) {
        // PostgreSQL's code for a broken unique constraint, which arrives with HTTP status 409,
        // Conflict.
        EXPECT_EQ(error.code(), "23505");
        EXPECT_EQ(error.httpStatus(), 409);
        EXPECT_FALSE(error.message().isEmpty());
    }

    row["label"] = "two";
    // The second argument names the column whose clash turns the insert into an update of the
    // stored row.
    const Json merged
        = awaitTask(client().from("settings").upsert(row, "company_id").select("label").single());
    EXPECT_EQ(merged["label"], "two");

    row["label"] = "three";
    awaitTask(client().from("settings").upsert(row, "company_id", Duplicates::Ignore).execute());
    // Read from the backend directly, so the check does not lean on the client. One row labelled
    // two shows both that the merge was stored and that the ignored duplicate, three, changed
    // nothing.
    const QList<Json> stored = backend().rows("settings");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0]["label"], "two");
}

TEST_F(RestEndToEnd, ServerFunctionsGetTheirParametersInOrderAndAnswerAnyJson)
{
    backend().registerRpc("echo", [](const localbackend::RpcCall &call) { return call.params; });
    backend().registerRpc("answer",
                          [](const localbackend::RpcCall &call) { return call.params["p_value"]; });
    // Thrown inside the backend, so the error has to cross HTTP and be built anew on the client's
    // side; each field is compared below to show that none is lost or swapped.
    backend().registerRpc("refuse", [](const localbackend::RpcCall &) -> Json {
        throw platform::RestError("This invite has expired.", "P0001", "expired yesterday",
                                  "ask again", 400);
    });

    Json params = Json::object();
    // The names are deliberately out of alphabetical order, here and in the nested object, so a
    // step that sorted keys would change the text. The null and the 3.0 must also survive, the
    // latter without turning into 3.
    params["p_zeta"] = 1;
    params["p_alpha"] = nullptr;
    params["p_mid"] = Json::parse(R"({"b":1,"a":[3.0,"x"]})");
    EXPECT_EQ(awaitTask(client().rpc("echo", params)).dump(), params.dump());

    // One value of each shape, null included: a function that answers null must not be taken for
    // one that failed.
    for (const Json &value : {Json("text"), Json(42), Json(2.5), Json(nullptr),
                              Json::parse(R"([{"id":"1"},{"id":"2"}])")}) {
        SCOPED_TRACE(value.dump());
        Json one = Json::object();
        one["p_value"] = value;
        EXPECT_EQ(awaitTask(client().rpc("answer", one)), value);
    }

    try {
        awaitTask(client().rpc("refuse"));
        ADD_FAILURE();
    } catch (const platform::RestError &error) {
        EXPECT_EQ(error.message(), "This invite has expired.");
        EXPECT_EQ(error.code(), "P0001");
        EXPECT_EQ(error.details(), "expired yesterday");
        EXPECT_EQ(error.hint(), "ask again");
        EXPECT_EQ(error.httpStatus(), 400);
    }
}

TEST_F(RestEndToEnd, BadRequestsAreAnsweredCleanlyAndTheServerKeepsServing)
{
    struct Case
    {
        const char *name;
        // Returns the task without waiting for it, so that building and awaiting both happen
        // inside the try block of the loop.
        std::function<QCoro::Task<Json>()> call;
        QString code; // empty: any
    };
    const Case cases[] = {
        {"unknown table", [this] { return client().from("nothing").select().execute(); }, {}},
        {"unknown filter column",
         [this] { return client().from("items").select().eq("nope", 1).execute(); },
         {}},
        {"unknown select column",
         [this] { return client().from("items").select("nope").execute(); },
         {}},
        {"embedding without a relation",
         [this] { return client().from("items").select("*, settings(label)").execute(); },
         {}},
        {"order by an unknown column",
         [this] { return client().from("items").select().order("nope").execute(); },
         {}},
        {"malformed uuid",
         [this] { return client().from("items").select().eq("id", "not-a-uuid").execute(); },
         {}},
        {"insert of a non-object",
         [this] {
             return client().from("items").insert(Json::array({1, 2})).execute();
         },
         {}},
        {"missing required column",
         [this] { return client().from("vehicles").insert(Json::object()).execute(); },
         {}},
        {"unknown server function", [this] { return client().rpc("no_such_function"); },
         "PGRST202"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            awaitTask(c.call());
            ADD_FAILURE() << "accepted";
        } catch (const platform::RestError &error) {
            // Any status from 400 to 499 will do: the request is at fault, and a 500 would mean
            // that the backend itself had stumbled over it.
            EXPECT_GE(error.httpStatus(), 400);
            EXPECT_LT(error.httpStatus(), 500);
            EXPECT_FALSE(error.message().isEmpty());
            if (!c.code.isEmpty()) {
                EXPECT_EQ(error.code(), c.code);
            }
        }
        // A sound request after each refusal shows that the backend still answers and that its
        // data can still be read.
        EXPECT_EQ(awaitTask(client().from("items").select("n").eq("n", 0).execute()).size(), 1u);
    }
}

TEST_F(RestEndToEnd, AMalformedBodyIsAnsweredCleanly)
{
    // Takes the request out of the builder unsent, so that its body can be replaced by JSON that
    // breaks off in the middle, which the builder would not produce.
    platform::supabase::HttpRequest request
        = client().from("items").insert(Json::object()).request();
    request.body = "{\"name\": ";
    request.setHeader("apikey", anonKey().toUtf8());
    // Sending at this level returns the response as it came, even with status 400, so the error is
    // built from it by hand below.
    const auto response = awaitTask(platform::supabase::detail::send(client().core(), request));
    EXPECT_EQ(response.status, 400);
    EXPECT_FALSE(platform::supabase::detail::restErrorFrom(response).message().isEmpty());
    // Still the seven seeded items: nothing of the broken insert was stored.
    EXPECT_EQ(awaitTask(client().from("items").select("n").execute()).size(), 7u);
}
