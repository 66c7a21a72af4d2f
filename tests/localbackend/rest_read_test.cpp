/*
 * Exercises reads through the REST interface against five seeded vehicles: filters, ordering,
 * paging, embedding, casts, single-object replies, refusals and the API key. Each test starts from
 * the fixture's rows, adds checks or defects where it needs them, sends real requests and compares
 * status, headers and body with what PostgREST and PostgreSQL would answer. Most tests are tables
 * of named cases run in a loop, so a new case is usually one more entry. The expected lists depend
 * on the exact seeded values, so changing a seeded row can break cases in several tests.
 */
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

#include "backend_http_test.h"

namespace rest_read_test {

namespace {
// Three of the five vehicles belong to this company and two to kOtherCompany, so a filter on
// company_id splits the rows 3 to 2.
const QString kCompany = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString kOtherCompany = QStringLiteral("22222222-2222-4222-8222-222222222222");
const QString kVan = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001");
const QString kLorry = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002");
const QString kCar = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000003");
const QString kBus = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000004");
const QString kOdd = QStringLiteral("aaaaaaaa-0000-4000-8000-000000000005");

// Seeds the five vehicles that the tests read. Between them they hold a null make, a null mileage,
// a fractional mileage, instants with and without fractions, and text with commas, parentheses,
// quotes, an ampersand, dots and non-ASCII letters, so that parsing and quoting mistakes show up
// as a wrong list of registrations.
class RestReads : public BackendHttpTest
{
protected:
    void SetUp() override
    {
        BackendHttpTest::SetUp();
        sendAsOperator();
        seed("companies",
             Json::array({{{"id", kCompany}, {"name", "Acme Haulage"}},
                          {{"id", kOtherCompany}, {"name", "Other Ltd"}}}));
        // The rows do not all name the same columns: only the lorry sets is_active, only the van
        // sets odometer_unit, and the last two leave out created_at. Cases such as "is false" and
        // the ordering by instant rely on what the backend stores for a column left out here.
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

    // Runs a query on vehicles and returns the registrations in the order of the reply, so one
    // comparison checks both which rows came back and how they were sorted. The query is appended
    // after "select=registration&" and must already be percent-encoded.
    QStringList registrations(const QByteArray &query)
    {
        const RawReply reply = get("/rest/v1/vehicles?select=registration&" + query);
        EXPECT_EQ(reply.status, 200) << reply.body.toStdString();
        QStringList list;
        // An error reply is an object and not a list of rows, so reading it below would fail on
        // the missing registration and hide the real cause. The status and body have already been
        // reported by then, and the caller sees an empty list.
        if (reply.status != 200)
            return list;
        for (const Json &row : reply.json())
            list.append(row.at("registration").get<QString>());
        return list;
    }
};

// Each case names one filter form and the exact rows it must keep. Where several rows match, the
// order is usually fixed with order=registration; the nested "and" case names no order and expects
// the rows as they were seeded, the van before the lorry.
TEST_F(RestReads, FiltersSelectExactlyTheRowsTheyDescribe)
{
    struct Case
    {
        const char *name;
        QByteArray query;
        QStringList expected;
    };
    const QByteArray company = kCompany.toUtf8();
    // The bounds are chosen to sit on seeded values: gt.1200 must leave out the van at exactly
    // 1200 while gte.1200 keeps it, and lt.50 leaves out the bus at 50. The offset case asks for
    // 09:00:00.25 at +01:00, which is the lorry's 08:00:00.250Z; its plus is sent as %2B because a
    // bare plus in a query means a space. The car has no make, so both neq cases leave it out, as
    // a comparison with null is not true in SQL.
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
    // The reads change nothing, so the cases share one seeded backend and can be added or
    // reordered freely.
    for (const Case &c : cases) {
        // Without the name in the trace, a failure would point at the same line for every case in
        // the table.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(registrations(c.query), c.expected);
    }
}

// PostgreSQL treats null as larger than any value when sorting, so nulls come last ascending and
// first descending. The car is the only row without a mileage, and its place in the lists shows
// whether the default or an explicit nullsfirst or nullslast was applied.
TEST_F(RestReads, OrderingPutsNullsWherePostgresDoesUnlessAsked)
{
    struct Case
    {
        const char *name;
        QByteArray order;
        QStringList expected;
    };
    // In the two-column case kOtherCompany starts with 2 and so comes first under company_id.desc,
    // and registration decides only within a company. In the last case the bus and the odd vehicle
    // were seeded without created_at yet lead a descending list with nulls last, so they must hold
    // a stored instant later than the seeded ones. The lorry at 08:00:00.250 then goes before the
    // car at 08:00:00, which a comparison of whole seconds would miss.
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

// The paging cases cut the same sorted list: BUS "4", CAR, (3), LORRY 2, VAN 1, ŽŠ-5 ünï, at
// positions 0 to 4. An offset of 3 with a limit of 2 therefore gives the last two.
TEST_F(RestReads, LimitOffsetAndRangeCutTheOrderedRows)
{
    EXPECT_EQ(registrations("order=registration&limit=2"), QStringList({"BUS \"4\"", "CAR, (3)"}));
    EXPECT_EQ(registrations("order=registration&limit=2&offset=3"),
              QStringList({"VAN 1", "ŽŠ-5 ünï"}));

    // A Range header counts from zero and includes both ends, so 1-2 is two rows, the car and the
    // lorry. With the exact count requested, the total of 5 is known to be larger than the page,
    // which is why the status is 206.
    const RawReply ranged = get("/rest/v1/vehicles?select=registration&order=registration",
                                {{"Range", "1-2"}, {"Prefer", "count=exact"}});
    ASSERT_EQ(ranged.status, 206);
    EXPECT_EQ(ranged.json().size(), 2u);
    EXPECT_EQ(ranged.json().at(0).at("registration"), "CAR, (3)");
    EXPECT_EQ(ranged.header("Content-Range"), "1-2/5");

    // The widest range a client can name is every row; one past what a count holds is none.
    const RawReply widest
        = get("/rest/v1/vehicles?select=registration", {{"Range", "0-9223372036854775807"}});
    // The end named here is 2^63 - 1, the largest signed 64-bit value. Taken as last minus first
    // plus one, the length would be 2^63 and overflow, so this guards how the server turns a range
    // into a limit. No count was requested, so the status is 200.
    ASSERT_EQ(widest.status, 200) << widest.body.toStdString();
    EXPECT_EQ(widest.json().size(), 5u);
    // The first range has a usable start and an end too large to hold; the second is too large at
    // its start and has no end. Both must be refused with 416, not wrapped round or cut down to a
    // number that fits.
    for (const char *range : {"0-99999999999999999999", "99999999999999999999-"}) {
        SCOPED_TRACE(range);
        const RawReply beyond = get("/rest/v1/vehicles", {{"Range", range}});
        EXPECT_EQ(beyond.status, 416);
        EXPECT_EQ(beyond.json().at("code"), "PGRST103");
    }

    // A limit of zero is a valid request for no rows. In the header the first star stands for an
    // empty page and the second for a total that was not asked for.
    const RawReply none = get("/rest/v1/vehicles?limit=0");
    EXPECT_EQ(none.json(), Json::array());
    EXPECT_EQ(none.header("Content-Range"), "*/*");
}

// An embedding is resolved from the foreign keys between two tables, in either direction. The row
// that holds the key gets its parent as one object, and the parent gets its children as a list.
TEST_F(RestReads, EmbeddingFollowsTheDeclaredForeignKeys)
{
    // The one check and both defects belong to the van, so the other four vehicles have no
    // children and should vanish from the inner embedding further down.
    seed("walkaround_checks",
         {{"id", "cccccccc-0000-4000-8000-000000000001"},
          {"company_id", kCompany},
          {"vehicle_id", kVan},
          {"status", "submitted"}});
    seed("defects",
         Json::array(
             {{{"company_id", kCompany}, {"vehicle_id", kVan}, {"description", "Cracked mirror"}},
              {{"company_id", kCompany}, {"vehicle_id", kVan}, {"description", "Bald tyre"}}}));

    // The check holds vehicle_id, so "vehicles" comes back as a single object and not as a list of
    // one. Naming one column inside the parentheses limits what the object carries, while the star
    // outside still gives the check's own columns.
    const RawReply check = get("/rest/v1/walkaround_checks?select=*,vehicles(odometer_unit)");
    ASSERT_EQ(check.status, 200) << check.body.toStdString();
    const Json row = check.json().at(0);
    EXPECT_EQ(row.at("status"), "submitted");
    EXPECT_EQ(row.at("vehicles"), Json({{"odometer_unit", "miles"}}));

    // The same select with a space after the comma must mean the same thing. enc() is needed here
    // because the text goes into a URL.
    const RawReply spaced
        = get("/rest/v1/walkaround_checks?select=" + enc("*, vehicles(odometer_unit)"));
    EXPECT_EQ(spaced.json().at(0).at("vehicles"), Json({{"odometer_unit", "miles"}}));

    // Here the embedding runs the other way, from the vehicle to the defects that refer to it. The
    // prefix before the colon renames the key in the reply, so the list appears under "faults" and
    // not "defects". No order is requested, and the rows are expected as seeded.
    const RawReply children = get(
        "/rest/v1/vehicles?select=registration,faults:defects(description)&id=eq." + kVan.toUtf8());
    ASSERT_EQ(children.status, 200) << children.body.toStdString();
    EXPECT_EQ(children.json().at(0).at("faults"),
              Json::array({{{"description", "Cracked mirror"}}, {{"description", "Bald tyre"}}}));

    // Embeddings nest: from the defect to its vehicle, and from that vehicle to its company.
    // Either defect may be the one that limit=1 keeps, as both belong to the same van.
    const RawReply nested = get("/rest/v1/defects?select=description,vehicles(registration,"
                                "companies(name))&limit=1");
    EXPECT_EQ(nested.json().at(0).at("vehicles"),
              Json({{"registration", "VAN 1"}, {"companies", {{"name", "Acme Haulage"}}}}));

    // "!inner" drops the parents without a match. The van has two defects but must appear once, so
    // this would also catch a join that repeats the parent for each child.
    const RawReply inner
        = get("/rest/v1/vehicles?select=registration,defects!inner(id)&order=registration");
    ASSERT_EQ(inner.json().size(), 1u);
    EXPECT_EQ(inner.json().at(0).at("registration"), "VAN 1");

    // After the exclamation mark the hint gives the name of the foreign key constraint to follow,
    // in the same place where "inner" stands above. It combines with an alias.
    const RawReply hinted = get("/rest/v1/walkaround_checks?select=id,"
                                "car:vehicles!walkaround_checks_vehicle_id_fkey(registration)");
    EXPECT_EQ(hinted.json().at(0).at("car"), Json({{"registration", "VAN 1"}}));

    // With no relationship to follow, the request is refused. An empty list would look to a client
    // like a vehicle that merely has no rota.
    const RawReply unrelated = get("/rest/v1/vehicles?select=*,rota_weeks(id)");
    EXPECT_EQ(unrelated.status, 400);
    EXPECT_EQ(unrelated.json().at("code"), "PGRST200");
}

// A parameter prefixed with an embedding's name acts on the embedded rows, not on the parents.
// Parents are dropped only when the embedding is also marked inner.
TEST_F(RestReads, EmbeddedResourcesTakeTheirOwnFiltersOrderingAndRange)
{
    // The van gets two minor defects and one major, the lorry one major and the car none, so a
    // filter on severity leaves different lists for each of them.
    seed("defects",
         Json::array({{{"company_id", kCompany},
                       {"vehicle_id", kVan},
                       {"description", "Cracked mirror"},
                       {"severity", "minor"}},
                      {{"company_id", kCompany},
                       {"vehicle_id", kVan},
                       {"description", "Bald tyre"},
                       {"severity", "major"}},
                      {{"company_id", kCompany},
                       {"vehicle_id", kVan},
                       {"description", "Worn wiper"},
                       {"severity", "minor"}},
                      {{"company_id", kCompany},
                       {"vehicle_id", kLorry},
                       {"description", "Loose step"},
                       {"severity", "major"}}}));
    seed("walkaround_checks",
         Json::array({{{"company_id", kCompany}, {"vehicle_id", kVan}, {"status", "submitted"}},
                      {{"company_id", kCompany}, {"vehicle_id", kLorry}, {"status", "draft"}}}));

    struct Case
    {
        const char *name;
        QByteArray query;
        Json expected;
    };
    const Json none = Json::array();
    // Traced for the case that pages the list: description.desc gives Worn wiper, Cracked mirror,
    // Bald tyre; an offset of 1 skips the first and a limit of 1 leaves Cracked mirror. In the
    // alias case the parameters must use "faults", the name given in the select. For a single
    // parent, a filter that fails turns the object into null, or with "!inner" removes the whole
    // row, so only the lorry's draft check remains when the make must be Volvo.
    const QList<Case> cases = {
        {"a filter keeps every parent and narrows its list",
         "vehicles?select=registration,defects(description)&company_id=eq." + kCompany.toUtf8()
             + "&order=registration&defects.severity=eq.minor",
         Json::array({{{"registration", "CAR, (3)"}, {"defects", none}},
                      {{"registration", "LORRY 2"}, {"defects", none}},
                      {{"registration", "VAN 1"},
                       {"defects",
                        Json::array({{{"description", "Cracked mirror"}},
                                     {{"description", "Worn wiper"}}})}}})},
        {"an inner embedding drops the parents whose list the filter empties",
         "vehicles?select=registration,defects!inner(description)&defects.severity=eq.major"
         "&order=registration",
         Json::array({{{"registration", "LORRY 2"},
                       {"defects", Json::array({{{"description", "Loose step"}}})}},
                      {{"registration", "VAN 1"},
                       {"defects", Json::array({{{"description", "Bald tyre"}}})}}})},
        {"the list is ordered, offset and limited on its own",
         "vehicles?select=registration,defects(description)&id=eq." + kVan.toUtf8()
             + "&defects.order=description.desc&defects.offset=1&defects.limit=1",
         Json::array({{{"registration", "VAN 1"},
                       {"defects", Json::array({{{"description", "Cracked mirror"}}})}}})},
        {"an alias names the embedding in its filters, logic trees included",
         "vehicles?select=registration,faults:defects(description)&id=eq." + kVan.toUtf8()
             + "&faults.or=(description.like.*tyre*,description.eq.Worn%20wiper)"
               "&faults.order=description",
         Json::array(
             {{{"registration", "VAN 1"},
               {"faults",
                Json::array({{{"description", "Bald tyre"}}, {{"description", "Worn wiper"}}})}}})},
        {"a filtered-out single parent becomes null",
         "walkaround_checks?select=status,vehicles(registration)&vehicles.make=eq.Ford"
         "&order=status",
         Json::array({{{"status", "draft"}, {"vehicles", nullptr}},
                      {{"status", "submitted"}, {"vehicles", {{"registration", "VAN 1"}}}}})},
        {"an inner single parent that is filtered out drops the row",
         "walkaround_checks?select=status,vehicles!inner(registration)&vehicles.make=eq.Volvo",
         Json::array({{{"status", "draft"}, {"vehicles", {{"registration", "LORRY 2"}}}}})},
        {"filters reach nested embeddings by their path",
         "walkaround_checks?select=status,vehicles(registration,defects(description))"
         "&status=eq.submitted&vehicles.defects.description=eq.Bald%20tyre",
         Json::array({{{"status", "submitted"},
                       {"vehicles",
                        {{"registration", "VAN 1"},
                         {"defects", Json::array({{{"description", "Bald tyre"}}})}}}}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = get("/rest/v1/" + c.query);
        // The check is fatal because the body of an error reply would only add a confusing second
        // mismatch.
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        EXPECT_EQ(reply.json(), c.expected);
    }

    // A filter on something that cannot be reached must be an error. If it were ignored, the
    // client would get more rows than it asked for and not know it.
    struct Refusal
    {
        const char *name;
        QByteArray query;
        const char *code;
        const char *message;
    };
    // In the nested case "vehicles" is embedded and "companies" inside it is not, so the message
    // must name the step of the path that fails and not the first one. An unknown column is
    // reported with PostgreSQL's own code and the embedded table's name.
    for (const Refusal &r :
         {Refusal{"a path that is not embedded", "vehicles?select=registration&defects.status=eq.x",
                  "PGRST108", "'defects' is not an embedded resource in this request"},
          Refusal{"a nested path that is not embedded",
                  "walkaround_checks?select=vehicles(registration)&vehicles.companies.name=eq.x",
                  "PGRST108", "'companies' is not an embedded resource in this request"},
          Refusal{"an unknown column of the embedded table",
                  "vehicles?select=defects(id)&defects.colour=eq.red", "42703",
                  "column defects.colour does not exist"}}) {
        SCOPED_TRACE(r.name);
        const RawReply reply = get("/rest/v1/" + r.query);
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_EQ(reply.json().at("code"), r.code);
        EXPECT_EQ(reply.json().at("message"), r.message);
    }
}

// With count=exact the reply gives the total, and the status is 206 when the page holds fewer rows
// than that total. Without a count the server cannot claim that anything is left out, so the same
// kind of page is a plain 200.
TEST_F(RestReads, AnExactCountTellsAPartialPageFromTheWholeTable)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QByteArray query;
        Headers headers;
        int status;
        QByteArray contentRange;
        // The length of the JSON list in the body. It is not looked at for HEAD, whose reply must
        // have no body at all.
        int rows;
    };
    const Headers exact = {{"Prefer", "count=exact"}};
    const QList<Case> cases = {
        {"every row", "GET", "order=registration", exact, 200, "0-4/5", 5},
        {"a first page", "GET", "order=registration&limit=2", exact, 206, "0-1/5", 2},
        {"a last page", "GET", "order=registration&limit=2&offset=4", exact, 206, "4-4/5", 1},
        {"a range header",
         "GET",
         "order=registration",
         {{"Prefer", "count=exact"}, {"Range", "1-2"}},
         206,
         "1-2/5",
         2},
        {"an offset at the end", "GET", "offset=5", exact, 206, "*/5", 0},
        {"a filter that matches nothing", "GET", "make=eq.Saab", exact, 200, "*/0", 0},
        {"a page without a count", "GET", "limit=2", {}, 200, "0-1/*", 2},
        {"an offset past the end without a count", "GET", "offset=9", {}, 200, "*/*", 0},
        {"headers only", "HEAD", "limit=1", exact, 206, "0-0/5", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply
            = send(c.method, "/rest/v1/vehicles?select=id&" + c.query, {}, c.headers);
        EXPECT_EQ(reply.status, c.status) << reply.body.toStdString();
        EXPECT_EQ(reply.header("Content-Range"), c.contentRange);
        // A HEAD reply has to carry the same status and Content-Range as GET would, but its empty
        // body cannot be parsed as JSON.
        if (c.method == "GET")
            EXPECT_EQ(reply.json().size(), size_t(c.rows));
        else
            EXPECT_TRUE(reply.body.isEmpty());
    }

    // One step beyond the "offset at the end" case: 5 equals the total and is accepted, 6 is more
    // than the total and is refused. This holds when the count is known; without one, offset=9 in
    // the table above gives an empty 200.
    const RawReply past = get("/rest/v1/vehicles?offset=6", exact);
    EXPECT_EQ(past.status, 416);
    EXPECT_EQ(past.header("Content-Range"), "*/5");
    EXPECT_EQ(past.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(past.json(),
              Json({{"code", "PGRST103"},
                    {"details", "An offset of 6 was requested, but there are only 5 rows."},
                    {"hint", nullptr},
                    {"message", "Requested range not satisfiable"}}));
}

// Compares replies with the backend's stored rows as text as well as by value, then checks that
// the total counts only the rows an inner embedding keeps, even those beyond the page.
TEST_F(RestReads, ReadRowsAreWrittenAsStoredAndCountedOnlyWhereAnInnerEmbeddingFindsThem)
{
    // The first description holds characters that JSON must escape (tab, quote, backslash), a
    // two-byte letter and an emoji beyond the 16-bit range. The defects belong to the car, the odd
    // vehicle and the bus, so an inner embedding finds three vehicles of five.
    seed(
        "defects",
        Json::array({{{"company_id", kCompany},
                      {"vehicle_id", kCar},
                      {"description", "Tab\tquote\" back\\slash \u00e9 \U0001F697"}},
                     {{"company_id", kOtherCompany}, {"vehicle_id", kOdd}, {"description", "x"}},
                     {{"company_id", kOtherCompany}, {"vehicle_id", kBus}, {"description", "y"}}}));
    // Every stored value, quotes, non-ASCII text, fractions, nulls and booleans included,
    // comes back exactly, in the table's column order, and the text is plain compact JSON.
    const RawReply whole = get("/rest/v1/vehicles?select=*&order=registration");
    ASSERT_EQ(whole.status, 200) << whole.body.toStdString();
    // Parsing the body and writing it again must give the same bytes, which fails on stray spaces
    // or on a character escaped in another way.
    EXPECT_EQ(whole.body, platform::json::dump(whole.json()));
    QList<Json> stored = backend().rows("vehicles");
    // Sorts by the UTF-8 bytes of the registration to match the order the reply was asked for. The
    // first byte of Ž is above every ASCII letter, so that row comes last in both lists.
    std::sort(stored.begin(), stored.end(), [](const Json &a, const Json &b) {
        return a.at("registration").get<std::string>() < b.at("registration").get<std::string>();
    });
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(whole.json().size(), size_t(stored.size()));
    for (qsizetype i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE(stored[i].at("registration").get<std::string>());
        EXPECT_EQ(whole.json().at(size_t(i)), stored[i]);
        // Values that compare equal can still be written differently, so the text is compared too.
        // This also pins the order of the columns.
        EXPECT_EQ(whole.json().at(size_t(i)).dump(), stored[i].dump());
    }

    struct Case
    {
        const char *name;
        QByteArray query;
        QByteArray contentRange;
        QStringList registrations;
    };
    // The inner embedding leaves BUS "4", CAR, (3) and ŽŠ-5 ünï, hence a total of 3. An offset of
    // 1 must land on the car, the second row found. Without "!inner" the total is back to 5,
    // although vehicles without defects show an empty list.
    const Case cases[] = {
        {"an inner embedding counts the rows it finds beyond the page",
         "select=registration,defects!inner(description)&order=registration&limit=1",
         "0-0/3",
         {"BUS \"4\""}},
        {"an offset skips only rows the inner embedding finds",
         "select=registration,defects!inner(description)&order=registration&offset=1&limit=1",
         "1-1/3",
         {"CAR, (3)"}},
        {"an embedding that is not inner keeps every row",
         "select=registration,defects(description)&order=registration&limit=1",
         "0-0/5",
         {"BUS \"4\""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = get("/rest/v1/vehicles?" + c.query, {{"Prefer", "count=exact"}});
        // Each page holds one row of a larger known total, so the cases are all partial answers.
        ASSERT_EQ(reply.status, 206) << reply.body.toStdString();
        EXPECT_EQ(reply.header("Content-Range"), c.contentRange);
        EXPECT_EQ(reply.body, platform::json::dump(reply.json()));
        QStringList found;
        for (const Json &row : reply.json())
            found.append(row.at("registration").get<QString>());
        EXPECT_EQ(found, c.registrations);
    }
    const RawReply escaped = get("/rest/v1/vehicles?select=registration,defects!inner("
                                 "description)&id=eq."
                                 + kCar.toUtf8());
    // The special characters have to survive the embedded path as well as the plain column path
    // checked above.
    ASSERT_EQ(escaped.json().size(), 1u);
    EXPECT_EQ(escaped.json().at(0).at("defects").at(0).at("description"),
              "Tab\tquote\" back\\slash \u00e9 \U0001F697");
}

// Guards the text kept for rows between reads. After each kind of write the list is read again,
// and a row whose kept text was not renewed would differ from its own answer or from the value
// just written.
TEST_F(RestReads, AListWritesEachRowAsItsOwnAnswerWouldAndKeepsUpWithEveryWrite)
{
    seed(
        "defects",
        Json::array({{{"company_id", kCompany},
                      {"vehicle_id", kVan},
                      {"description", "Tab\tquote\" back\\slash \u00e9"}},
                     {{"company_id", kCompany}, {"vehicle_id", kVan}, {"description", "Wiper"}},
                     {{"company_id", kOtherCompany}, {"vehicle_id", kBus}, {"description", "y"}}}));
    // The select takes in every kind of part a row can be written from here: its own columns, one
    // parent object and a list of children.
    const QByteArray select = "select=*,companies(name),defects(description)";
    // Asks for a bare object instead of a list, so the body can be set beside one element of the
    // list without cutting off brackets.
    const Headers oneObject = {{"Accept", "application/vnd.pgrst.object+json"}};
    // A list is written from the rows' own text, kept between reads; one object is built as JSON
    // first. Each row of the list must read, byte for byte, as that row's own answer.
    const auto listMatchesEachRow = [&](const char *when) {
        SCOPED_TRACE(when);
        // Reads the list once, then asks for each of its rows by id and puts the single answers
        // back together in the same order. The parsed list serves only to find the ids and as the
        // return value; the comparison is between raw bytes.
        const RawReply list = get("/rest/v1/vehicles?" + select + "&order=registration");
        EXPECT_EQ(list.status, 200) << list.body.toStdString();
        QByteArrayList rows;
        for (const Json &row : list.json()) {
            const RawReply one = get("/rest/v1/vehicles?" + select + "&id=eq."
                                         + row.at("id").get<QString>().toUtf8(),
                                     oneObject);
            EXPECT_EQ(one.status, 200) << one.body.toStdString();
            rows.append(one.body);
        }
        // A comma and nothing else may stand between rows, so a space or line break written by the
        // list path would fail here.
        EXPECT_EQ(list.body, "[" + rows.join(',') + "]");
        return list.json();
    };
    // Finds the van by id and not by position, as the list changes length during the test. If the
    // van is missing the result is a null value, and the reads of its fields that follow cannot
    // succeed.
    const auto vanOf = [](const Json &list) {
        for (const Json &row : list) {
            if (row.at("id") == Json(kVan))
                return row;
        }
        return Json();
    };

    // The two reads have no write between them, so the second covers the case where the text kept
    // from the first is used again.
    EXPECT_EQ(listMatchesEachRow("as seeded").size(), 5u);
    listMatchesEachRow("read again");

    // The new make brings in a quote and a non-ASCII letter, so the renewed text has to be escaped
    // afresh and not patched in place.
    ASSERT_EQ(send("PATCH", "/rest/v1/vehicles?id=eq." + kVan.toUtf8(),
                   R"({"make":"Ford \"Transit\" \u00fc","latest_mileage":1300.25})")
                  .status,
              204);
    const Json updated = vanOf(listMatchesEachRow("after an update"));
    EXPECT_EQ(updated.at("make"), "Ford \"Transit\" \u00fc");
    EXPECT_EQ(updated.at("latest_mileage"), 1300.25);

    ASSERT_EQ(
        post("/rest/v1/vehicles", {{"company_id", kCompany}, {"registration", "NEW 6"}}).status,
        201);
    EXPECT_EQ(listMatchesEachRow("after an insert").size(), 6u);

    // None of the defects seeded in this test refers to the lorry. With the row inserted above,
    // the count goes from 6 back to 5.
    ASSERT_EQ(send("DELETE", "/rest/v1/vehicles?id=eq." + kLorry.toUtf8()).status, 204);
    const Json afterDelete = listMatchesEachRow("after a delete");
    EXPECT_EQ(afterDelete.size(), 5u);
    for (const Json &row : afterDelete)
        EXPECT_NE(row.at("id"), Json(kLorry));

    // Here the vehicle's own row does not change, only a row embedded in it. Text kept for a
    // vehicle must therefore not be trusted to include its defects. The updated defect is expected
    // to keep its second place in the list.
    ASSERT_EQ(send("PATCH", "/rest/v1/defects?description=eq.Wiper", R"({"description":"Mirror"})")
                  .status,
              204);
    const Json embedded = vanOf(listMatchesEachRow("after an update of an embedded row"));
    EXPECT_EQ(embedded.at("defects"),
              Json::array({{{"description", "Tab\tquote\" back\\slash \u00e9"}},
                           {{"description", "Mirror"}}}));
}

// A cast follows the column name after a double colon and changes the type of the JSON value as
// well as its form: a number cast to text comes back as a string. Without an alias the key stays
// the column's name.
TEST_F(RestReads, ASelectCastAnswersTheValueInTheCastType)
{
    const QByteArray van = "&id=eq." + kVan.toUtf8();
    const QByteArray lorry = "&id=eq." + kLorry.toUtf8();
    struct Case
    {
        const char *name;
        QByteArray query;
        Json expected;
    };
    // The mileage 80000.5 must become 80001: PostgreSQL rounds a numeric half away from zero,
    // where rounding half to even would give 80000. The instant seeded as 2024-01-02T08:00:00.250Z
    // is written the way PostgreSQL prints it, with a space for the T, no trailing zero in the
    // fraction and +00 for the zone. In "key:id::text" the alias comes first and the cast last.
    const QList<Case> cases = {
        {"a number as text", "latest_mileage::text" + lorry, {{"latest_mileage", "80000.5"}}},
        {"an aliased uuid as text", "key:id::text" + van, {{"key", kVan.toStdString()}}},
        {"a numeric rounded to an integer", "m:latest_mileage::int" + lorry, {{"m", 80001}}},
        {"a boolean as text", "is_active::text" + lorry, {{"is_active", "false"}}},
        {"an instant as text",
         "created_at::text" + lorry,
         {{"created_at", "2024-01-02 08:00:00.25+00"}}},
        {"an instant as a date", "created_at::date" + lorry, {{"created_at", "2024-01-02"}}},
        {"a null stays null",
         "latest_mileage::text&id=eq." + kCar.toUtf8(),
         {{"latest_mileage", nullptr}}},
        {"inside an embedding",
         "companies(id::text,name)" + van,
         {{"companies", {{"id", kCompany.toStdString()}, {"name", "Acme Haulage"}}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawReply reply = get("/rest/v1/vehicles?select=" + c.query);
        ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
        // Each query filters on one id, so the reply is a list of exactly one row.
        EXPECT_EQ(reply.json(), Json::array({c.expected}));
    }

    struct Refusal
    {
        const char *name;
        QByteArray select;
        const char *code;
        const char *message;
    };
    // The refusals differ in kind: the first depends on the value in the row, "VAN 1", the second
    // names a type that does not exist, and the third joins two real types between which there is
    // no cast. Each keeps PostgreSQL's code and wording.
    for (const Refusal &r : {Refusal{"text that is not a number", "registration::int", "22P02",
                                     "invalid input syntax for type integer: \"VAN 1\""},
                             Refusal{"an unknown type", "registration::colour", "42704",
                                     "type \"colour\" does not exist"},
                             Refusal{"a cast PostgreSQL has not", "is_active::uuid", "42846",
                                     "cannot cast type boolean to uuid"}}) {
        SCOPED_TRACE(r.name);
        const RawReply reply = get("/rest/v1/vehicles?select=" + r.select + van);
        EXPECT_EQ(reply.status, 400) << reply.body.toStdString();
        EXPECT_EQ(reply.json().at("code"), r.code);
        EXPECT_EQ(reply.json().at("message"), r.message);
    }
}

// With this Accept header the body is the object itself and not a list around it, so zero rows or
// several cannot be expressed and are answered with 406.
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
    // The bus exists but belongs to the other company, so its id together with kCompany matches
    // nothing. kCompany alone matches three vehicles. The details carry the number, which lets a
    // client tell "not found" from "not unique".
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

// Sends requests that are wrong in one way each and expects an error body of one shape. PGRST
// codes mark what the REST layer itself refuses, and the five-character codes are PostgreSQL's
// error states.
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
    // "like" on a number is a 404 because PostgreSQL reports it as an operator that does not
    // exist, and PostgREST gives that code this status. The byte %FF can never occur in UTF-8.
    // Rows in one insert must share the same keys, and a row without company_id fails on the
    // column's not-null rule. Values are checked against the column's type, so a uuid or number
    // that cannot be read gives 22P02 in a filter and in a write alike.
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
        // The details and the hint may be null but their keys must be there, so that a client can
        // read all four fields without testing for them.
        EXPECT_TRUE(body.contains("details"));
        EXPECT_TRUE(body.contains("hint"));
    }
    // Several cases were inserts, so the unchanged count shows that none of them stored a row. The
    // read after it shows that the server still answers and that the refused PATCH left the van
    // alone.
    EXPECT_EQ(backend().rows("vehicles").size(), 5);
    EXPECT_EQ(registrations("id=eq." + kVan.toUtf8()), QStringList{"VAN 1"});
}

TEST_F(RestReads, AStrayPercentSignIsReadAsItselfNeverAsSyntax)
{
    // Qt's HTTP layer hands a stray '%' on as an encoded "%25", so it is plain text by the time
    // it reaches the filter.
    seed("vehicles", {{"company_id", kCompany}, {"registration", "100%ZZ,x"}});
    // The request is written out by hand so that no client code encodes the '%' before it is sent,
    // which is also why the key and the token are spelled out as headers. "%ZZ" is no valid
    // escape, and the comma after it is plain text in an eq filter, so the whole value must match
    // the one row seeded above.
    const RawReply reply = sendOverSocket("GET /rest/v1/vehicles?select=registration&"
                                          "registration=eq.100%ZZ,x HTTP/1.1\r\n"
                                          "Host: 127.0.0.1\r\napikey: "
                                          + anonKey().toUtf8() + "\r\nAuthorization: Bearer "
                                          + backend().serviceRoleKey().toUtf8() + "\r\n\r\n");
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json(), Json::array({{{"registration", "100%ZZ,x"}}}));
}

// Two separate credentials are checked: the apikey header, which must be present and right, and
// the bearer token, which must be readable when sent.
TEST_F(RestReads, EveryRequestNeedsTheAnonKey)
{
    // The final false leaves out the key that requests otherwise carry, so the next request can
    // send a wrong one of its own. The two messages differ, though both replies are 401.
    const RawReply missing = send("GET", "/rest/v1/vehicles", {}, {}, false);
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.json().at("message"), "No API key found in request");

    const RawReply wrong = send("GET", "/rest/v1/vehicles", {}, {{"apikey", "guess"}}, false);
    EXPECT_EQ(wrong.status, 401);
    EXPECT_EQ(wrong.json().at("message"), "Invalid API key");

    // The key is in order here and only the token is bad, so the refusal carries the code for
    // tokens, PGRST301.
    const RawReply badToken = get("/rest/v1/vehicles", {bearer("not-a-token")});
    EXPECT_EQ(badToken.status, 401);
    EXPECT_EQ(badToken.json().at("code"), "PGRST301");

    // The anon key is itself accepted as a bearer token. Only the status is checked, not which
    // rows such a caller may see.
    EXPECT_EQ(get("/rest/v1/vehicles", {bearer(anonKey())}).status, 200);
}

} // namespace

} // namespace rest_read_test
