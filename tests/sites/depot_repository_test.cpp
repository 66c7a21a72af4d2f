/*
 * Depot and verification zone repositories run here against a seeded local backend, with two
 * companies in its tables and the first one active in the session. Reads are checked for content
 * and order. Writes are checked from three sides: the value returned, the row left in the table
 * and the request body in the log. The fixture seeds the tables, configures the client and signs
 * in before it sets the active membership, and tests that compare times fix the clock before the
 * write that stamps them.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "sites/depot_rows.h"
#include "sites/supabase_depot_repository.h"
#include "sites/supabase_depot_verification_zone_repository.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/fake_session_state.h"
#include "workplace/company_membership.h"

namespace {

using testsupport::awaitTask;
using testsupport::stateFailureOf;

const QString kCompanyA = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
const QString kCompanyB = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");
// The last digits matter: zones of the whole company are expected by depot id descending, so
// kBravo's zones come before kNorth's.
const QString kNorth = QStringLiteral("5e000000-0000-4000-8000-000000000001");
const QString kBravo = QStringLiteral("5e000000-0000-4000-8000-000000000002");
const QString kClosed = QStringLiteral("5e000000-0000-4000-8000-000000000003");
const QString kAlpha = QStringLiteral("5e000000-0000-4000-8000-000000000004");
const QString kForeign = QStringLiteral("5e000000-0000-4000-8000-000000000005");
// One text is expected from all the operations when no workplace is active.
const QString kNoWorkplace = QStringLiteral("No active workplace selected.");

// Columns not given here are left to the mapper's defaults, so tests shouldn't expect stored
// values for them.
Json depotRow(const QString &id, const QString &companyId, const char *name, bool active)
{
    return Json{{"id", id},         {"company_id", companyId}, {"name", name},
                {"latitude", 51.5}, {"longitude", -0.12},      {"is_active", active}};
}

Json zoneRow(const char *id, const QString &depotId, const QString &companyId, const char *name,
             int sortOrder, bool active)
{
    return Json{{"id", id},         {"company_id", companyId}, {"depot_id", depotId},
                {"name", name},     {"sort_order", sortOrder}, {"active", active},
                {"latitude", 51.5}, {"longitude", -0.12}};
}

// The names keep the order of the list, since several tests check that order. Callers that don't
// care about it sort the result themselves.
QStringList namesOf(const QList<Depot> &depots)
{
    QStringList names;
    for (const Depot &depot : depots)
        names << depot.name;
    return names;
}

QStringList namesOf(const QList<DepotVerificationZone> &zones)
{
    QStringList names;
    for (const DepotVerificationZone &zone : zones)
        names << zone.name;
    return names;
}

class DepotRepositoryTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        // The base class must finish its own setup first, because the seeding below uses the
        // backend it provides.
        ConfiguredBackendFixture::SetUp();
        seed(QStringLiteral("companies"),
             Json::array({Json{{"id", kCompanyA}, {"name", "Alpha Haulage"}},
                          Json{{"id", kCompanyB}, {"name", "Bravo Freight"}}}));
        // The names are chosen to separate the ordering rules. "archive" would lead an
        // alphabetical list but is inactive, so it must come last, and the lower-case "bay road"
        // must still come before "Canal Street".
        seed(QStringLiteral("depots"),
             Json::array({depotRow(kNorth, kCompanyA, "North yard", true),
                          depotRow(kClosed, kCompanyA, "archive", false),
                          depotRow(kBravo, kCompanyA, "Canal Street", true),
                          depotRow(kAlpha, kCompanyA, "bay road", true),
                          depotRow(kForeign, kCompanyB, "Elsewhere", true)}));
        // Sort orders 1, 3, 2 differ from the insertion order, so a list returned as stored would
        // fail. The inactive "Yard" and the other company's "Theirs" are there to be filtered out
        // where a query asks for it.
        seed(QStringLiteral("depot_verification_zones"),
             Json::array({zoneRow("6f000000-0000-4000-8000-000000000001", kNorth, kCompanyA, "Gate",
                                  1, true),
                          zoneRow("6f000000-0000-4000-8000-000000000002", kNorth, kCompanyA, "Yard",
                                  3, false),
                          zoneRow("6f000000-0000-4000-8000-000000000003", kNorth, kCompanyA, "Bay",
                                  2, true),
                          zoneRow("6f000000-0000-4000-8000-000000000004", kBravo, kCompanyA, "Dock",
                                  1, true),
                          zoneRow("6f000000-0000-4000-8000-000000000005", kForeign, kCompanyB,
                                  "Theirs", 1, true)}));
        configureClient();
        // The user belongs to both companies, while the membership below selects only the first.
        // Changes to the second company's rows must therefore be stopped by the choice of
        // workplace, not by a lack of membership.
        signInAsMember({kCompanyA, kCompanyB});
        CompanyMembership membership;
        membership.id = QStringLiteral("9d000000-0000-4000-8000-000000000001");
        membership.companyId = kCompanyA;
        membership.role = UserRole::office;
        session.membership = membership;
    }

    // This looks at the backend's table directly, across both companies and without the
    // repositories' filters. A missing row gives a null Json, which the delete test checks for.
    Json storedRow(const QString &table, const QString &id)
    {
        for (const Json &row : backend().rows(table)) {
            if (row.value("id", std::string()) == id.toStdString())
                return row;
        }
        return Json();
    }

    // The body of the only write logged since the last clear.
    Json sentBody()
    {
        // Reads are skipped, and a later write would replace an earlier one, so the log has to be
        // cleared between two saves. Without a write the result is a null Json, for which
        // contains() answers false.
        Json body;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.method != "GET")
                body = platform::json::parse(QString::fromUtf8(request.body));
        }
        return body;
    }

    // Tests change this object to switch the workplace on or off, as the test without a workplace
    // does.
    testsupport::FakeSessionState session;
    SupabaseDepotRepository depots{CompanyScope()};
    SupabaseDepotVerificationZoneRepository zones{CompanyScope()};
};

TEST_F(DepotRepositoryTest, DepotListsHoldTheWorkplacesDepots)
{
    EXPECT_EQ(namesOf(awaitTask(depots.getDepots())),
              (QStringList{"bay road", "Canal Street", "North yard", "archive"}))
        << "active first, then by name ignoring case";
    // Only the content matters for active depots, so the list is sorted first. The plain sort is
    // case-sensitive and puts capitals first, which is why "bay road" stands last here but first
    // in the full list.
    QStringList active = namesOf(awaitTask(depots.getActiveDepots()));
    active.sort();
    EXPECT_EQ(active, (QStringList{"Canal Street", "North yard", "bay road"}));
}

TEST_F(DepotRepositoryTest, ZoneListsComeHighestSortOrderFirst)
{
    // The sort orders are 3, 2 and 1. The inactive "Yard" belongs in this list, because only the
    // company-wide query is limited to active zones.
    EXPECT_EQ(namesOf(awaitTask(zones.getZonesForDepot(kNorth))),
              (QStringList{"Yard", "Bay", "Gate"}));
    // "Dock" comes first through its depot id ending in 2, although its sort order is just 1.
    // Within the depot ending in 1, "Bay" with 2 precedes "Gate" with 1.
    const QList<DepotVerificationZone> active = awaitTask(zones.getActiveZonesForCompany());
    EXPECT_EQ(namesOf(active), (QStringList{"Dock", "Bay", "Gate"}))
        << "by depot id descending, inactive and other workplaces' zones left out";
}

TEST_F(DepotRepositoryTest, SavingADepotInsertsOrUpdatesItInTheActiveWorkplace)
{
    const platform::DateTime now = platform::DateTime::utc(2026, 12, 15, 9, 30);
    // A fixed clock lets the update's time stamp be compared for equality later on.
    platform::Clock::setFixedNow(now);
    Depot fresh;
    fresh.companyId = kCompanyB; // the workplace decides, not the record
    fresh.name = QStringLiteral("  New depot ");
    fresh.geofenceType = DepotGeofenceType::polygon;
    fresh.geofencePolygon = {{51.5, -0.12}, {51.501, -0.12}, {51.501, -0.119}};
    fresh.clockInEarlyMinutes = 15;

    const Depot inserted = awaitTask(depots.saveDepot(fresh));
    EXPECT_FALSE(inserted.id.isEmpty());
    EXPECT_EQ(inserted.companyId, kCompanyA);
    EXPECT_EQ(inserted.name, "New depot");
    EXPECT_EQ(inserted.geofencePolygon, fresh.geofencePolygon);
    EXPECT_EQ(inserted.clockInEarlyMinutes, 15);
    // A first save leaves the update time out of the body, while the second save below must send
    // it.
    EXPECT_FALSE(sentBody().contains("updated_at"));

    // The copy carries the id given by the insert, and that id is what turns the next save into an
    // update of the same row.
    Depot edited = inserted;
    edited.addressLabel = QStringLiteral("1 Dock Road");
    // Dropping the insert from the log makes sure the body examined next belongs to the update.
    backend().clearRequestLog();
    const Depot updated = awaitTask(depots.saveDepot(edited));
    EXPECT_EQ(updated.id, inserted.id);
    EXPECT_EQ(updated.addressLabel, "1 Dock Road");
    EXPECT_EQ(updated.updatedAt, now);
    EXPECT_TRUE(sentBody().contains("updated_at"));
}

TEST_F(DepotRepositoryTest, WritesToAnotherWorkplacesDepotChangeNothing)
{
    // The record has the foreign depot's id and a new name, so a save that reached the row would
    // show up as "Mine".
    Depot foreign = SupabaseRowMappers::depotFromRow(depotRow(kForeign, kCompanyB, "Mine", true));
    EXPECT_EQ(stateFailureOf(depots.saveDepot(foreign)),
              "Unable to save. Check the details and try again.");
    // Unlike the save, switching and deleting are expected to finish without an error when they
    // match no row. The stored row is therefore the only evidence that nothing changed.
    awaitTask(depots.setDepotActive(false, kForeign));
    awaitTask(depots.deleteDepot(kForeign));
    const Json stored = storedRow(QStringLiteral("depots"), kForeign);
    EXPECT_EQ(stored.value("name", std::string()), "Elsewhere");
    // The default is the opposite of the expected value, so a missing row or column fails instead
    // of passing by accident.
    EXPECT_EQ(stored.value("is_active", false), true);
}

TEST_F(DepotRepositoryTest, SwitchingAndDeletingDepots)
{
    const platform::DateTime now = platform::DateTime::utc(2026, 12, 15, 10);
    platform::Clock::setFixedNow(now);
    awaitTask(depots.setDepotActive(false, kNorth));
    const Json stored = storedRow(QStringLiteral("depots"), kNorth);
    EXPECT_EQ(stored.value("is_active", true), false);
    // The stored text is parsed before comparing, so a different way of writing the same instant
    // doesn't matter.
    EXPECT_EQ(platform::DateTime::parseIso8601(
                  QString::fromStdString(stored.value("updated_at", std::string()))),
              now);

    awaitTask(depots.deleteDepot(kClosed));
    EXPECT_TRUE(storedRow(QStringLiteral("depots"), kClosed).is_null());
    awaitTask(depots.deleteDepot(kClosed)); // gone already: still no failure
}

TEST_F(DepotRepositoryTest, SavingANewZoneSendsNoIdAndAnswersTheStoredZone)
{
    const Depot north
        = SupabaseRowMappers::depotFromRow(storedRow(QStringLiteral("depots"), kNorth));
    // The template is a stored depot of the active company, which gives the zone a company id that
    // saveZone() accepts.
    DepotVerificationZone zone
        = DepotVerificationZone::fromDepotTemplate(north, QStringLiteral(" Wash bay "), 4);
    // The half metre shows that two values are sent: the whole-number column gets 61, while the
    // zone read back still has 60.5.
    zone.geofenceRadiusMetres = 60.5;

    const DepotVerificationZone saved = awaitTask(zones.saveZone(zone));
    EXPECT_FALSE(saved.id.isEmpty());
    EXPECT_EQ(saved.name, "Wash bay");
    EXPECT_EQ(saved.geofenceRadiusMetres, 60.5);
    const Json body = sentBody();
    EXPECT_FALSE(body.contains("id"));
    EXPECT_FALSE(body.contains("updated_at"));
    EXPECT_EQ(body["radius_metres"], 61);

    // The time is fixed just before the update, as the insert above sends no update time.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 11));
    DepotVerificationZone renamed = saved;
    renamed.name = QStringLiteral("Wash bay 2");
    // The insert's request is removed so that the log starts fresh for the rename.
    backend().clearRequestLog();
    const DepotVerificationZone updated = awaitTask(zones.saveZone(renamed));
    EXPECT_EQ(updated.id, saved.id);
    EXPECT_EQ(updated.name, "Wash bay 2");
    EXPECT_EQ(updated.updatedAt, platform::DateTime::utc(2026, 12, 15, 11));
}

TEST_F(DepotRepositoryTest, AZoneOfAnotherWorkplaceIsRefusedBeforeAnyTraffic)
{
    DepotVerificationZone theirs = SupabaseRowMappers::depotVerificationZoneFromRow(
        zoneRow("6f000000-0000-4000-8000-000000000005", kForeign, kCompanyB, "Theirs", 1, true));
    theirs.name = QStringLiteral("Hijacked");
    // The zone names its own company, which differs from the active one. The empty log afterwards
    // proves that the refusal is made before a request goes out.
    EXPECT_EQ(stateFailureOf(zones.saveZone(theirs)),
              "Cannot save verification zones for another company.");
    EXPECT_TRUE(backend().requestLog().isEmpty());

    // Deleting the other company's zone raises no error, but the count stays at 5. The same call
    // with a zone of the active company brings it down to 4, so the first result isn't just a
    // delete that does nothing.
    awaitTask(zones.deleteZone(QStringLiteral("6f000000-0000-4000-8000-000000000005")));
    EXPECT_EQ(backend().rows(QStringLiteral("depot_verification_zones")).size(), 5);
    awaitTask(zones.deleteZone(QStringLiteral("6f000000-0000-4000-8000-000000000001")));
    EXPECT_EQ(backend().rows(QStringLiteral("depot_verification_zones")).size(), 4);
}

TEST_F(DepotRepositoryTest, WithoutAWorkplaceEveryOperationFailsFirstButEmptyDeletesReturn)
{
    session.membership.reset();
    session.user.reset();
    // An empty id has to return before the workplace is looked up. If the order were reversed,
    // these two calls would throw and end the test.
    awaitTask(depots.deleteDepot(QString()));
    awaitTask(zones.deleteZone(QString()));

    const struct
    {
        const char *name;
        // The calls are stored and started only inside the loop, so each failure is reported under
        // the name of its own operation.
        std::function<QString()> run;
    } cases[] = {
        {"getDepots", [&] { return stateFailureOf(depots.getDepots()); }},
        {"getActiveDepots", [&] { return stateFailureOf(depots.getActiveDepots()); }},
        {"saveDepot", [&] { return stateFailureOf(depots.saveDepot(Depot{})); }},
        {"setDepotActive", [&] { return stateFailureOf(depots.setDepotActive(true, kNorth)); }},
        {"deleteDepot", [&] { return stateFailureOf(depots.deleteDepot(kNorth)); }},
        {"getActiveZonesForCompany",
         [&] { return stateFailureOf(zones.getActiveZonesForCompany()); }},
        {"getZonesForDepot", [&] { return stateFailureOf(zones.getZonesForDepot(kNorth)); }},
        {"saveZone", [&] { return stateFailureOf(zones.saveZone(DepotVerificationZone{})); }},
        {"deleteZone", [&] { return stateFailureOf(zones.deleteZone(QStringLiteral("z"))); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), kNoWorkplace);
    }
    // This also covers the two empty deletes above: none of the calls in this test may send a
    // request.
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(DepotRepositoryTest, TheFactoryBuildsRepositoriesOverTheGivenScope)
{
    // The scope is built from the fixture's session and handed in, whereas the fixture's own
    // repositories use a default scope.
    const auto depotRepository = RepositoryFactory::depot(CompanyScope(session));
    const auto zoneRepository = RepositoryFactory::depotVerificationZone(CompanyScope(session));
    // The cast gives null for another concrete type, so these lines check which class the factory
    // chose behind the interface.
    EXPECT_NE(dynamic_cast<SupabaseDepotRepository *>(depotRepository.get()), nullptr);
    EXPECT_NE(dynamic_cast<SupabaseDepotVerificationZoneRepository *>(zoneRepository.get()),
              nullptr);
    // The counts come from the seed: three active depots in the first company and one zone at
    // kBravo. They show that the scope passed in is really used.
    EXPECT_EQ(awaitTask(depotRepository->getActiveDepots()).size(), 3);
    EXPECT_EQ(awaitTask(zoneRepository->getZonesForDepot(kBravo)).size(), 1);
}

} // namespace
