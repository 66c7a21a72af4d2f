/*
 * Runs an in-process LocalBackend and checks how updateRows and deleteRows treat the rows a
 * predicate picks. The tests start from the same three vans, change or remove some, then read the
 * table back to compare ids, order and values. Refusals are compared by the code in the thrown
 * HttpFailure, and the table must afterwards equal a copy taken before the call. The last test
 * gives the backend a snapshot path, reads the journal written beside it, and opens a second
 * backend on the same path to see the change come back.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "localbackend/functions/caller_workplace.h"
#include "localbackend/http_exchange.h"
#include "localbackend/local_backend.h"
#include "platform/json/json.h"

namespace row_updates_test {

namespace {

using localbackend::LocalBackend;
using localbackend::LocalBackendOptions;
namespace workplace = localbackend::functions::workplace;

const QString kCompany = QStringLiteral("11111111-1111-4111-8111-1111111111e1");
const QString kVanA = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000e1");
const QString kVanB = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000e2");
const QString kVanC = QStringLiteral("aaaaaaaa-0000-4000-8000-0000000000e3");
const QString kDepot = QStringLiteral("dddddddd-0000-4000-8000-0000000000e1");

// Three vans of one workplace, stored in the order A, B, C.
void layVans(LocalBackend &backend)
{
    backend.insertRows(QStringLiteral("companies"), Json{{"id", kCompany}, {"name", "Acme"}});
    int year = 2020;
    // The years follow the storage order, so A gets 2020, B 2021 and C 2022. The update test
    // relies on these to tell that A and C were left untouched.
    for (const auto &[id, registration] :
         {std::pair{kVanA, "VAN 1"}, std::pair{kVanB, "VAN 2"}, std::pair{kVanC, "VAN 3"}})
        backend.insertRows(QStringLiteral("vehicles"),
                           Json{{"id", id},
                                {"company_id", kCompany},
                                {"registration", registration},
                                {"year", year++}});
}

std::function<bool(const Json &)> vans(std::initializer_list<QString> ids)
{
    // The ids are copied because an initializer_list does not own its elements, while the returned
    // predicate captures the copy by value and may be stored and called later. An empty list picks
    // no row.
    const QStringList picked(ids);
    return
        [picked](const Json &row) { return picked.contains(platform::json::stringAt(row, "id")); };
}

// Keeps the order of the rows, so comparing the result checks their places as well as which rows
// are there.
QStringList idsOf(const QList<Json> &rows)
{
    QStringList ids;
    for (const Json &row : rows)
        ids.append(platform::json::stringAt(row, "id"));
    return ids;
}

// Gives the "code" field of the failure's body, or an empty string when the write goes through. A
// write that wrongly succeeds therefore shows up as a mismatch with the expected code. Other
// exception types are not caught here.
QString failureCode(const std::function<void()> &write)
{
    try {
        write();
    } catch (const localbackend::HttpFailure &failure) {
        return platform::json::stringAt(failure.body(), "code");
    }
    return {};
}

} // namespace

TEST(ServerFunctionRowUpdates, AChangedRowKeepsItsPlaceAndIsStoredAsAWriteStoresIt)
{
    LocalBackend backend(LocalBackendOptions::generated());
    layVans(backend);

    const QList<Json> changed
        = backend.updateRows(QStringLiteral("vehicles"), vans({kVanB}), [](Json &row) {
              // Both values are given in a form other than the stored one: text for a number, and
              // Z for an offset that comes back as +00:00. An update that kept them as written
              // would fail the comparisons below.
              row["year"] = "2024";
              row["updated_at"] = "2026-03-02T09:15:30Z";
          });

    ASSERT_EQ(changed.size(), 1);
    // Converted as the column's type and written in its canonical form, as an insert would be.
    EXPECT_EQ(changed.front().at("year"), Json(2024));
    EXPECT_EQ(changed.front().at("updated_at"), Json("2026-03-02T09:15:30+00:00"));
    const QList<Json> rows = backend.rows(QStringLiteral("vehicles"));
    EXPECT_EQ(idsOf(rows), (QStringList{kVanA, kVanB, kVanC}));
    // The returned row must be the stored one, and index 1 is the place B had before the change.
    EXPECT_EQ(rows[1], changed.front());
    EXPECT_EQ(rows[0].at("year"), Json(2020));
    EXPECT_EQ(rows[2].at("year"), Json(2022));
    // A predicate that picks nothing yields an empty list and no failure.
    EXPECT_TRUE(
        backend
            .updateRows(QStringLiteral("vehicles"), vans({}), [](Json &row) { row["year"] = 1999; })
            .isEmpty());
}

TEST(ServerFunctionRowUpdates, ARefusedChangeLeavesEveryRowAsItWas)
{
    struct Case
    {
        const char *name;
        std::function<bool(const Json &)> picks;
        std::function<void(Json &)> change;
        // A PostgreSQL SQLSTATE, except for the unknown column, where it is PostgREST's own code.
        const char *code;
    };
    const Case cases[] = {
        // The first van's change alone would be fine; the second's clashes with it.
        {"two rows given one unique key", vans({kVanA, kVanB}),
         [](Json &row) { row["registration"] = "SAME"; }, "23505"},
        {"a key another row holds", vans({kVanC}), [](Json &row) { row["registration"] = "VAN 1"; },
         "23505"},
        {"a blank the column's check refuses", vans({kVanB}),
         [](Json &row) { row["registration"] = "  "; }, "23514"},
        {"a value the column's type cannot take", vans({kVanA, kVanB}),
         [](Json &row) { row["year"] = "soon"; }, "22P02"},
        {"a null a not-null column refuses", vans({kVanA}),
         [](Json &row) { row["company_id"] = nullptr; }, "23502"},
        {"a column the table lacks", vans({kVanA}), [](Json &row) { row["colour"] = "red"; },
         "PGRST204"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh backend, so nothing an earlier case left behind can affect it.
        LocalBackend backend(LocalBackendOptions::generated());
        layVans(backend);
        const QList<Json> before = backend.rows(QStringLiteral("vehicles"));

        EXPECT_EQ(
            failureCode([&] { backend.updateRows(QStringLiteral("vehicles"), c.picks, c.change); }),
            QString::fromLatin1(c.code));
        // Compares whole rows in order. With A and B both set to "SAME", A must still read "VAN 1"
        // although its new value clashes with no row stored before the call.
        EXPECT_EQ(backend.rows(QStringLiteral("vehicles")), before);
    }
}

TEST(ServerFunctionRowUpdates, ARemovalFollowsTheForeignKeysAsADeleteDoes)
{
    LocalBackend backend(LocalBackendOptions::generated());
    layVans(backend);
    // This check refers to van A, which is what blocks A's removal below. Nothing laid here refers
    // to van C.
    backend.insertRows(QStringLiteral("walkaround_checks"),
                       Json{{"company_id", kCompany}, {"vehicle_id", kVanA}});
    backend.insertRows(QStringLiteral("depots"),
                       Json{{"id", kDepot}, {"company_id", kCompany}, {"name", "North"}});
    backend.insertRows(QStringLiteral("depot_verification_zones"),
                       Json{{"company_id", kCompany}, {"depot_id", kDepot}, {"name", "Yard"}});

    // A van a check still names is not removed, and neither is any other the removal picked.
    const QList<Json> vansBefore = backend.rows(QStringLiteral("vehicles"));
    EXPECT_EQ(failureCode([&] {
                  backend.deleteRows(QStringLiteral("vehicles"), vans({kVanC, kVanA}));
              }),
              QStringLiteral("23503"));
    EXPECT_EQ(backend.rows(QStringLiteral("vehicles")), vansBefore);

    // C goes without trouble once picked alone, so its survival above was due to A being refused
    // in the same call.
    const QList<Json> removed = backend.deleteRows(QStringLiteral("vehicles"), vans({kVanC}));
    EXPECT_EQ(idsOf(removed), QStringList{kVanC});
    EXPECT_EQ(idsOf(backend.rows(QStringLiteral("vehicles"))), (QStringList{kVanA, kVanB}));

    // A depot's zones go with it, as declared.
    backend.deleteRows(QStringLiteral("depots"), workplace::rowWithId(kDepot));
    // The zone does not hold its depot back as the check held its van: one foreign key refuses the
    // delete, the other passes it on.
    EXPECT_TRUE(backend.rows(QStringLiteral("depots")).isEmpty());
    EXPECT_TRUE(backend.rows(QStringLiteral("depot_verification_zones")).isEmpty());
}

TEST(ServerFunctionRowUpdates, AFunctionsChangeToOneRowIsSavedAsThatRowAlone)
{
    // Declared first and so destroyed last, which keeps the directory in place until both backends
    // are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LocalBackendOptions options = LocalBackendOptions::generated();
    options.snapshotPath = dir.filePath(QStringLiteral("demo.json"));
    {
        // The inner scope destroys this backend before the second one opens the same files.
        LocalBackend backend(options);
        layVans(backend);
        const QStringList journals
            = QDir(dir.path()).entryList({QStringLiteral("demo.json.journal-*")}, QDir::Files);
        ASSERT_EQ(journals.size(), 1);
        QFile journal(dir.filePath(journals.first()));
        ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
        // Whatever lies past this size was written by the single update that follows.
        const qint64 written = journal.size();

        ASSERT_TRUE(workplace::updateCompanyRow(backend, QStringLiteral("vehicles"), kCompany,
                                                kVanB, [](Json &row) { row["nickname"] = "Blue"; })
                        .has_value());

        // One line, putting the changed van and removing nothing: at no moment does the file
        // hold the table emptied.
        ASSERT_TRUE(journal.seek(written));
        // Read while the backend is still alive, so the change must reach the file by the time the
        // update returns and not only at shutdown. Text ending in a newline splits into the line
        // and an empty piece, hence two.
        const QList<QByteArray> lines = journal.readAll().split('\n');
        ASSERT_EQ(lines.size(), 2) << "one line and the end of the file";
        const Json change = platform::json::parse(QString::fromUtf8(lines.first()));
        const Json &vehicles = change.at("tables").at("vehicles");
        ASSERT_EQ(vehicles.at("put").size(), 1u);
        EXPECT_EQ(vehicles.at("put")[0].at("nickname"), "Blue");
        EXPECT_TRUE(vehicles.at("delete").empty());
    }
    LocalBackend again(options);
    const QList<Json> rows = again.rows(QStringLiteral("vehicles"));
    // B comes back between A and C although its change was saved on its own, so replaying a put
    // keeps the row's place.
    EXPECT_EQ(idsOf(rows), (QStringList{kVanA, kVanB, kVanC}));
    EXPECT_EQ(rows[1].at("nickname"), "Blue");
}

} // namespace row_updates_test
