/*
 * Depots are deleted through DepotService against a seeded backend, and the tables are then read
 * to see which related rows stopped the delete, went with it or were cleared. seedWorkplace()
 * prepares one depot for each result, so each test needs just one delete call.
 */
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "sites/depot_service.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace depot_delete_references_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

const QString kBusyDepot = QStringLiteral("4d100000-0000-4000-8000-000000000001");
const QString kQuietDepot = QStringLiteral("4d100000-0000-4000-8000-000000000002");

// Two depots of the workplace: one with a shift on its rota, one with only a verification zone
// of its own and Amy as a driver based there.
class DepotDeleteReferencesTest : public testsupport::SignedInBackendFixture
{
protected:
    void seedWorkplace() override
    {
        for (const auto &[id, name] :
             {std::pair{kBusyDepot, "North yard"}, std::pair{kQuietDepot, "South yard"}})
            seed(QStringLiteral("depots"),
                 Json{{"id", id}, {"company_id", kCompany}, {"name", name}});
        seed(QStringLiteral("shifts"),
             Json{{"company_id", kCompany},
                  {"driver_id", ben},
                  {"depot_id", kBusyDepot},
                  {"scheduled_start", "2026-12-15T08:00:00.000Z"},
                  {"scheduled_end", "2026-12-15T16:00:00.000Z"}});
        seed(QStringLiteral("depot_verification_zones"),
             Json{{"company_id", kCompany}, {"depot_id", kQuietDepot}, {"name", "Gatehouse"}});
        // The backend is changed here by replacing the table: the rows are copied out first, the
        // table is emptied, and each row goes back in. Only Amy's row gains a home depot, and the
        // loop variable is a copy, so it can be edited freely.
        QList<Json> profiles = backend().rows(QStringLiteral("profiles"));
        backend().clearTable(QStringLiteral("profiles"));
        for (Json profile : profiles) {
            if (platform::json::stringAt(profile, "id") == amy)
                profile["home_depot_id"] = kQuietDepot;
            backend().insertRows(QStringLiteral("profiles"), profile);
        }
    }

    QStringList depotNames()
    {
        QStringList names;
        for (const Depot &depot : awaitTask(depots.getDepots()))
            names.append(depot.name);
        // Sorting makes the comparison independent of the order in which the service lists depots.
        names.sort();
        return names;
    }

    DepotService depots;
};

TEST_F(DepotDeleteReferencesTest, ADepotWithShiftsIsNotDeletedAndTheOfficeIsToldSo)
{
    // This stays empty if the delete succeeds, so the message check also fails when nothing is
    // thrown.
    QString refusal;
    try {
        awaitTask(depots.deleteDepot(kBusyDepot));
    } catch (const platform::StateError &error) {
        refusal = error.message();
    }

    EXPECT_EQ(refusal, QStringLiteral("Unable to save. Check the details and try again."));
    EXPECT_EQ(depotNames(), (QStringList{"North yard", "South yard"}));
    // The shift must survive too, since a refused delete may not remove part of the data.
    EXPECT_EQ(backend().rows(QStringLiteral("shifts")).size(), 1);
}

TEST_F(DepotDeleteReferencesTest, ADepotsOwnZonesGoWithItAndItsDriversKeepNoHomeDepot)
{
    awaitTask(depots.deleteDepot(kQuietDepot));

    EXPECT_EQ(depotNames(), (QStringList{"North yard"}));
    EXPECT_TRUE(backend().rows(QStringLiteral("depot_verification_zones")).isEmpty());
    for (const Json &profile : backend().rows(QStringLiteral("profiles"))) {
        SCOPED_TRACE(platform::json::stringAt(profile, "display_name").toStdString());
        // The null default lets a missing column and a stored null both count as no home depot.
        EXPECT_TRUE(profile.value("home_depot_id", Json()).is_null());
    }
}

} // namespace

} // namespace depot_delete_references_test
