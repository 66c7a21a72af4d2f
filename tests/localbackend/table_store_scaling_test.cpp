#include <QElapsedTimer>
#include <functional>
#include <gtest/gtest.h>

#include "localbackend/table_store.h"

namespace {

using localbackend::HttpRequest;
using localbackend::Schema;
using localbackend::TableStore;

constexpr qint64 kNow = 1'700'000'000'000'000;
constexpr int kLargeTable = 10'000;
constexpr int kInserts = 300;

Schema itemsSchema()
{
    return Schema::fromDeclaration(Json::parse(R"json({
      "buckets": [],
      "tables": {
        "items": {
          "columns": {
            "id": "uuid primary default=uuid",
            "code": "text not null unique",
            "owner": "text",
            "slot": "int"
          },
          "unique": [["owner", "slot"]]
        }
      }
    })json"));
}

Json item(int number)
{
    return Json{{"code", QStringLiteral("item-%1").arg(number)},
                {"owner", QStringLiteral("owner-%1").arg(number % 97)},
                {"slot", number}};
}

// A store whose table already holds `rows` rows, loaded the way a saved demo is.
std::unique_ptr<TableStore> storeWith(int rows)
{
    auto store = std::make_unique<TableStore>(itemsSchema());
    Json stored = Json::array();
    for (int i = 0; i < rows; ++i) {
        Json row = item(i);
        row["id"] = QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        stored.push_back(row);
    }
    store->restore(Json{{"items", stored}});
    return store;
}

using InsertOne = std::function<void(TableStore &, const Json &)>;

// The fastest of a few rounds of kInserts single-row inserts: the least disturbed by whatever
// else the machine is doing.
qint64 roundNanos(TableStore &store, const InsertOne &insertOne, int &nextNumber)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kInserts; ++i)
        insertOne(store, item(nextNumber++));
    return timer.nsecsElapsed();
}

TEST(TableStoreScaling, InsertingARowCostsNoMoreInALargeTableThanInAnEmptyOne)
{
    struct Case
    {
        const char *name;
        InsertOne insertOne;
    };
    const QList<Case> cases = {
        {"seeding", [](TableStore &store, const Json &row) { store.insert("items", row, kNow); }},
        {"a POST per row",
         [](TableStore &store, const Json &row) {
             HttpRequest request;
             request.method = "POST";
             request.path = "/rest/v1/items";
             request.body = platform::json::dump(row);
             const auto response = store.handle("items", request, {}, kNow);
             ASSERT_EQ(response.status, 201) << response.body.toStdString();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Numbers past the large table's own, so that no insert collides with a stored key.
        int nextNumber = kLargeTable;
        const auto empty = storeWith(0);
        const auto large = storeWith(kLargeTable);
        // The fastest of five rounds each, taken in turn, so that whatever else loads the machine
        // weighs on both alike.
        qint64 intoEmpty = std::numeric_limits<qint64>::max();
        qint64 intoLarge = std::numeric_limits<qint64>::max();
        for (int round = 0; round < 5; ++round) {
            intoEmpty = std::min(intoEmpty, roundNanos(*empty, c.insertOne, nextNumber));
            intoLarge = std::min(intoLarge, roundNanos(*large, c.insertOne, nextNumber));
        }
        // A cost that grew with the table would make this ratio run into the hundreds.
        EXPECT_LT(double(intoLarge), 4.0 * double(intoEmpty))
            << "into an empty table: " << intoEmpty / 1000 << " us, into " << kLargeTable
            << " rows: " << intoLarge / 1000 << " us";
        EXPECT_EQ(large->rows("items").size(), kLargeTable + 5 * kInserts);
    }
}

TEST(TableStoreScaling, KeysStayUniqueAcrossLoadedInsertedUpdatedAndDeletedRows)
{
    const auto store = storeWith(3);
    auto post = [&](const Json &body, const QByteArray &prefer = {}, const QString &query = {}) {
        HttpRequest request;
        request.method = "POST";
        request.path = "/rest/v1/items";
        if (!prefer.isEmpty())
            request.headers.append({"Prefer", prefer});
        request.body = platform::json::dump(body);
        QList<QPair<QString, QString>> params;
        if (!query.isEmpty())
            params.append({QStringLiteral("on_conflict"), query});
        return store->handle("items", request, params, kNow).status;
    };
    auto send = [&](const QByteArray &method, const QString &filterColumn, const QString &filter,
                    const Json &body = nullptr) {
        HttpRequest request;
        request.method = method;
        request.path = "/rest/v1/items";
        if (!body.is_null())
            request.body = platform::json::dump(body);
        return store->handle("items", request, {{filterColumn, filter}}, kNow).status;
    };
    auto refused = [&](auto &&write) {
        try {
            write();
        } catch (const localbackend::HttpFailure &failure) {
            return failure.body().at("code").get<QString>();
        }
        return QString();
    };

    // A loaded row's key is taken.
    EXPECT_EQ(refused([&] { post(item(1)); }), "23505");
    // An insert whose second row clashes leaves the first out too.
    EXPECT_EQ(refused([&] { post(Json::array({item(10), item(2)})); }), "23505");
    EXPECT_EQ(store->rows("items").size(), 3);
    EXPECT_EQ(post(item(10)), 201);
    // An upsert that moves a row onto another row's second key is refused and changes nothing.
    Json moved = item(10);
    moved["slot"] = 2;
    moved["owner"] = "owner-2";
    EXPECT_EQ(refused([&] { post(moved, "resolution=merge-duplicates", "code"); }), "23505");
    EXPECT_EQ(store->rows("items").at(3).at("slot"), 10);
    // A key freed by an update or a delete can be taken again, and the new one is taken.
    EXPECT_EQ(send("PATCH", "code", "eq.item-0", {{"code", "renamed"}}), 204);
    EXPECT_EQ(post(Json{{"code", "item-0"}}), 201);
    EXPECT_EQ(refused([&] { post(Json{{"code", "renamed"}}); }), "23505");
    EXPECT_EQ(send("DELETE", "code", "eq.renamed"), 204);
    EXPECT_EQ(post(Json{{"code", "renamed"}}), 201);
    // After a load, only the loaded rows hold keys.
    store->restore(Json{
        {"items",
         Json::array({Json{{"id", "00000000-0000-4000-8000-000000000001"}, {"code", "only"}}})}});
    EXPECT_EQ(post(item(10)), 201);
    EXPECT_EQ(refused([&] { post(Json{{"code", "only"}}); }), "23505");
}

} // namespace
