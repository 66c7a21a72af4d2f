/*
 * Runs SupabaseVehicleRepository against a test backend and checks what it answers, what it stores
 * and which sentence a failure carries. The fixture seeds vehicles of two companies, configures
 * the client, signs in and selects company A as the workplace. Workplace and client count as they
 * stand when an operation runs, so tests can change the session or reset the client after the
 * repository is built. Stored rows are read directly from the backend, and its request log shows
 * whether an operation failed before sending anything.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_config_service.h"
#include "fleet/supabase_vehicle_repository.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/fake_session_state.h"
#include "workplace/company_membership.h"

namespace {

using testsupport::awaitTask;
using testsupport::stateFailureOf;

const QString kCompanyA = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
const QString kCompanyB = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");

// Each name gives the seeded state and the company. kInactiveA has the status available, so its
// inactive flag is all that keeps it out of the active and driver-selectable lists.
const QString kRestrictedA = QStringLiteral("1a000000-0000-4000-8000-000000000001");
const QString kOutOfServiceA = QStringLiteral("1a000000-0000-4000-8000-000000000002");
const QString kAvailableA = QStringLiteral("1a000000-0000-4000-8000-000000000003");
const QString kInactiveA = QStringLiteral("1a000000-0000-4000-8000-000000000004");
const QString kVehicleB = QStringLiteral("2b000000-0000-4000-8000-000000000001");

const QString kNoWorkplace = QStringLiteral("No active workplace selected.");
const QString kGenericSave = QStringLiteral("Unable to save. Check the details and try again.");
const QString kDuplicateRegistration
    = QStringLiteral("A vehicle with this registration already exists.");

Json vehicleRow(const QString &id, const QString &companyId, const QString &registration,
                bool active, const QString &status)
{
    return Json{
        {"id", id},
        {"company_id", companyId},
        {"registration", registration},
        {"is_active", active},
        {"operational_status", status},
    };
}

QStringList registrations(const QList<Vehicle> &vehicles)
{
    QStringList result;
    for (const Vehicle &vehicle : vehicles)
        result.append(vehicle.registration);
    return result;
}

class VehicleRepositoryTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        seed(QStringLiteral("companies"),
             Json::array({Json{{"id", kCompanyA}, {"name", "Alpha Haulage"}},
                          Json{{"id", kCompanyB}, {"name", "Bravo Freight"}}}));
        Json available = vehicleRow(kAvailableA, kCompanyA, "YB22 CCC", true, "available");
        available["latest_mileage"] = 48210.7;
        // Seeded out of registration order so that the order of the answers is the query's.
        seed(QStringLiteral("vehicles"),
             Json::array({
                 available,
                 vehicleRow(kRestrictedA, kCompanyA, "AA11 AAA", true, "restricted"),
                 vehicleRow(kInactiveA, kCompanyA, "ZZ99 OLD", false, "available"),
                 vehicleRow(kOutOfServiceA, kCompanyA, "MM33 OOS", true, "outOfService"),
                 vehicleRow(kVehicleB, kCompanyB, "AB12 OTH", true, "available"),
             }));
        configureClient();
        signInAsMember({kCompanyA, kCompanyB});
        selectWorkplace(kCompanyA);
    }

    // Replaces the whole membership and may be called again in mid-test: the next operation of a
    // repository already built uses the new company.
    void selectWorkplace(const QString &companyId)
    {
        CompanyMembership membership;
        membership.id = QStringLiteral("9d000000-0000-4000-8000-000000000001");
        membership.companyId = companyId;
        membership.role = UserRole::office;
        session.membership = membership;
    }

    // Looks at the backend's table past the repository and its row mapping, so it also finds
    // company B's vehicle. An unknown id records a failure and gives an empty object, on which
    // value() with a default still works.
    Json storedRow(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("vehicles"))) {
            if (row.value("id", std::string()) == id.toStdString())
                return row;
        }
        ADD_FAILURE() << "no stored vehicle " << id.toStdString();
        return Json::object();
    }

    // ASSERT macros need a function that returns void, so a vehicle that is not found is recorded
    // as a failure and replaced by an empty Vehicle, and the test goes on.
    Vehicle fetch(const QString &id)
    {
        const std::optional<Vehicle> vehicle = awaitTask(repository.getVehicleById(id));
        EXPECT_TRUE(vehicle.has_value()) << id.toStdString();
        return vehicle.value_or(Vehicle{});
    }

    // GoogleTest constructs the fixture's members before it calls SetUp, so the repository exists
    // before a workplace is selected. The session is declared first and is therefore constructed
    // before the repository and destroyed after it.
    testsupport::FakeSessionState session;
    SupabaseVehicleRepository repository{CompanyScope()};
};

TEST_F(VehicleRepositoryTest, ListsHoldOnlyTheWorkplacesVehiclesByRegistration)
{
    using List = std::function<QCoro::Task<QList<Vehicle>>(VehicleRepository &)>;
    struct Case
    {
        const char *name;
        List list;
        QStringList expected;
    };
    // Out of service and inactive are separate grounds: MM33 OOS drops out of the drivers' list
    // alone, ZZ99 OLD out of both shorter lists. The expected order is by registration, so the
    // comparison checks the sorting as well as the choice.
    const Case cases[] = {
        {"every vehicle, inactive included",
         [](VehicleRepository &r) { return r.getVehicles(); },
         {"AA11 AAA", "MM33 OOS", "YB22 CCC", "ZZ99 OLD"}},
        {"active vehicles, out of service included",
         [](VehicleRepository &r) { return r.getActiveVehicles(); },
         {"AA11 AAA", "MM33 OOS", "YB22 CCC"}},
        {"driver-selectable: restricted stays, out of service goes",
         [](VehicleRepository &r) { return r.getDriverSelectableVehicles(); },
         {"AA11 AAA", "YB22 CCC"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<Vehicle> vehicles = awaitTask(c.list(repository));
        EXPECT_EQ(registrations(vehicles), c.expected);
        for (const Vehicle &vehicle : vehicles)
            EXPECT_EQ(vehicle.companyId, kCompanyA);
    }
}

TEST_F(VehicleRepositoryTest, ARepositoryActsOnTheWorkplaceActiveWhenItsOperationRuns)
{
    const auto built = RepositoryFactory::vehicle(CompanyScope(session));
    // The cast gives null for another implementation as well as for an empty pointer, and stopping
    // here keeps the calls below from dereferencing one.
    ASSERT_NE(dynamic_cast<SupabaseVehicleRepository *>(built.get()), nullptr);

    // The workplace changes after the repository was built, so a company id copied at construction
    // would still list company A's vehicles.
    selectWorkplace(kCompanyB);
    EXPECT_EQ(registrations(awaitTask(built->getActiveVehicles())), QStringList{"AB12 OTH"});
    EXPECT_EQ(registrations(awaitTask(built->getDriverSelectableVehicles())),
              QStringList{"AB12 OTH"});
}

TEST_F(VehicleRepositoryTest, GetVehicleByIdFindsOnlyVehiclesOfTheWorkplace)
{
    const Vehicle own = fetch(kRestrictedA);
    EXPECT_EQ(own.registration, "AA11 AAA");
    EXPECT_EQ(own.operationalStatus, VehicleOperationalStatus::restricted);

    // Another company's vehicle and an id that is not seeded get the same answer, none, so the
    // answer does not reveal that kVehicleB exists.
    EXPECT_FALSE(awaitTask(repository.getVehicleById(kVehicleB)).has_value());
    EXPECT_FALSE(
        awaitTask(repository.getVehicleById(QStringLiteral("3c000000-0000-4000-8000-0000000000ff")))
            .has_value());
}

TEST_F(VehicleRepositoryTest, GetVehicleByTheEmptyIdAnswersNoneWithoutAWorkplaceOrARequest)
{
    session.membership.reset();
    session.user.reset();

    // The empty id is answered before the workplace is looked up. With a real id the same state is
    // a failure, as the next test shows for getVehicleById.
    EXPECT_FALSE(awaitTask(repository.getVehicleById(QString())).has_value());
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(VehicleRepositoryTest, WithoutAnActiveWorkplaceEveryOperationFailsBeforeAnyRequest)
{
    session.membership.reset();
    session.user.reset();
    Vehicle unsaved;
    unsaved.registration = QStringLiteral("NEW1 VAN");

    struct Case
    {
        const char *name;
        std::function<QString()> run;
    };
    const Case cases[] = {
        {"getVehicles", [&] { return stateFailureOf(repository.getVehicles()); }},
        {"getActiveVehicles", [&] { return stateFailureOf(repository.getActiveVehicles()); }},
        {"getDriverSelectableVehicles",
         [&] { return stateFailureOf(repository.getDriverSelectableVehicles()); }},
        {"getVehicleById", [&] { return stateFailureOf(repository.getVehicleById(kAvailableA)); }},
        {"saveVehicle", [&] { return stateFailureOf(repository.saveVehicle(unsaved)); }},
        {"setOperationalStatus",
         [&] {
             return stateFailureOf(repository.setOperationalStatus(
                 VehicleOperationalStatus::outOfService, kAvailableA));
         }},
        {"setVehicleActive",
         [&] { return stateFailureOf(repository.setVehicleActive(false, kAvailableA)); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.run(), kNoWorkplace);
    }
    EXPECT_TRUE(backend().requestLog().isEmpty());
    EXPECT_EQ(backend().rows(QStringLiteral("vehicles")).size(), 5);
}

TEST_F(VehicleRepositoryTest, SavingAVehicleWithoutIdInsertsItIntoTheActiveWorkplace)
{
    Vehicle vehicle;
    vehicle.registration = QStringLiteral("  nx70 van ");
    vehicle.companyId = kCompanyB; // the workplace decides, not the record
    vehicle.make = QStringLiteral("Ford");
    vehicle.latestMileage = 1520.5;
    vehicle.vehicleType = VehicleType::van;

    const Vehicle saved = awaitTask(repository.saveVehicle(vehicle));

    EXPECT_FALSE(saved.id.isEmpty());
    EXPECT_EQ(saved.companyId, kCompanyA);
    EXPECT_EQ(saved.registration, "NX70 VAN");
    EXPECT_EQ(saved.make, "Ford");
    EXPECT_EQ(saved.latestMileage, 1520.5);
    EXPECT_EQ(saved.vehicleType, VehicleType::van);
    // The empty id made the save an insert, and its answer carries the new id. Fetching by that id
    // must give an equal record, so the answer matches what was stored, including the trimmed,
    // upper-case registration.
    EXPECT_EQ(fetch(saved.id), saved);
    EXPECT_EQ(backend().rows(QStringLiteral("vehicles")).size(), 6);
}

TEST_F(VehicleRepositoryTest, SavingAVehicleWithIdUpdatesItAndNeverClearsTheLatestMileage)
{
    // The save stamps updated_at from the platform clock, so a fixed instant lets the stored text
    // be parsed and compared exactly.
    const platform::DateTime now = platform::DateTime::utc(2024, 5, 6, 7, 8, 9);
    platform::Clock::setFixedNow(now);

    Vehicle edited = fetch(kAvailableA);
    ASSERT_EQ(edited.latestMileage, 48210.7);
    // A record without a reading leaves the stored one alone instead of setting it to null, so
    // 48210.7 survives while make and nickname change.
    edited.latestMileage.reset();
    edited.make = QStringLiteral("Volvo");
    edited.nickname = QStringLiteral("Big Blue");
    const Vehicle saved = awaitTask(repository.saveVehicle(edited));

    EXPECT_EQ(saved.id, kAvailableA);
    EXPECT_EQ(saved.make, "Volvo");
    EXPECT_EQ(saved.nickname, "Big Blue");
    EXPECT_EQ(saved.latestMileage, 48210.7);
    EXPECT_EQ(platform::DateTime::parseIso8601(QString::fromStdString(
                  storedRow(kAvailableA).value("updated_at", std::string()))),
              now);

    // A reading the record does carry is written.
    Vehicle reread = saved;
    reread.latestMileage = 48300.0;
    EXPECT_EQ(awaitTask(repository.saveVehicle(reread)).latestMileage, 48300.0);
    EXPECT_EQ(backend().rows(QStringLiteral("vehicles")).size(), 5);
}

TEST_F(VehicleRepositoryTest, ADuplicateRegistrationGivesTheRegistrationSentence)
{
    Vehicle duplicate;
    // Differs from the seeded AA11 AAA in case only. Registrations are put into upper case on
    // saving, and the two then collide.
    duplicate.registration = QStringLiteral("aa11 aaa");

    EXPECT_EQ(stateFailureOf(repository.saveVehicle(duplicate)), kDuplicateRegistration);
    EXPECT_EQ(backend().rows(QStringLiteral("vehicles")).size(), 5);
}

TEST_F(VehicleRepositoryTest, TheBackendRefusesABlankRegistrationWithTheFieldsSentence)
{
    Vehicle added;
    added.registration = QStringLiteral("   ");
    Vehicle cleared = fetch(kAvailableA);
    cleared.registration.clear();
    // Blanks trim to nothing, so both records arrive with an empty registration, one by insert and
    // one by update. The field's own sentence comes back, not the general one in kGenericSave.
    const struct
    {
        const char *name;
        Vehicle vehicle;
    } cases[] = {{"a new vehicle of blanks", added}, {"an existing one cleared", cleared}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stateFailureOf(repository.saveVehicle(row.vehicle)),
                  QStringLiteral("Enter a registration."));
    }
    EXPECT_EQ(backend().rows(QStringLiteral("vehicles")).size(), 5);
    EXPECT_EQ(storedRow(kAvailableA).value("registration", std::string()), "YB22 CCC");
}

TEST_F(VehicleRepositoryTest, WritesToAVehicleOfAnotherWorkplaceFailAndChangeNothing)
{
    Vehicle foreign;
    foreign.id = kVehicleB;
    foreign.registration = QStringLiteral("AB12 OTH");
    foreign.make = QStringLiteral("Hijacked");

    // saveVehicle and setOperationalStatus answer with the changed vehicle and fail when the id
    // belongs to another workplace. setVehicleActive completes without a failure in the same
    // situation, so a caller cannot take its completion as proof that a row changed; the stored
    // row is what shows that nothing did.
    EXPECT_EQ(stateFailureOf(repository.saveVehicle(foreign)), kGenericSave);
    EXPECT_EQ(stateFailureOf(repository.setOperationalStatus(VehicleOperationalStatus::outOfService,
                                                             kVehicleB)),
              kGenericSave);
    awaitTask(repository.setVehicleActive(false, kVehicleB));

    const Json stored = storedRow(kVehicleB);
    EXPECT_TRUE(stored.value("make", Json()).is_null());
    EXPECT_EQ(stored.value("operational_status", std::string()), "available");
    EXPECT_EQ(stored.value("is_active", false), true);
}

TEST_F(VehicleRepositoryTest, TakingAVehicleOutOfServiceRemovesItFromTheDriversChoice)
{
    const platform::DateTime now = platform::DateTime::utc(2024, 9, 1, 12, 30);
    platform::Clock::setFixedNow(now);

    const Vehicle updated = awaitTask(
        repository.setOperationalStatus(VehicleOperationalStatus::outOfService, kAvailableA));

    EXPECT_EQ(updated.id, kAvailableA);
    EXPECT_EQ(updated.operationalStatus, VehicleOperationalStatus::outOfService);
    const Json stored = storedRow(kAvailableA);
    EXPECT_EQ(stored.value("operational_status", std::string()), "outOfService");
    EXPECT_EQ(platform::DateTime::parseIso8601(
                  QString::fromStdString(stored.value("updated_at", std::string()))),
              now);
    // Before the change this list held AA11 AAA and YB22 CCC. The vehicle's active flag was not
    // touched, so the status alone takes it out.
    EXPECT_EQ(registrations(awaitTask(repository.getDriverSelectableVehicles())),
              QStringList{"AA11 AAA"});
}

TEST_F(VehicleRepositoryTest, DeactivatingAVehicleKeepsItOnlyInTheFullList)
{
    awaitTask(repository.setVehicleActive(false, kRestrictedA));

    EXPECT_EQ(storedRow(kRestrictedA).value("is_active", true), false);
    // The extra parentheses are needed because the preprocessor splits macro arguments at commas
    // inside braces.
    EXPECT_EQ(registrations(awaitTask(repository.getActiveVehicles())),
              (QStringList{"MM33 OOS", "YB22 CCC"}));
    EXPECT_EQ(registrations(awaitTask(repository.getVehicles())),
              (QStringList{"AA11 AAA", "MM33 OOS", "YB22 CCC", "ZZ99 OLD"}));

    awaitTask(repository.setVehicleActive(true, kInactiveA));
    // Reactivation is enough for ZZ99 OLD because its status was available all along. AA11 AAA is
    // now inactive and MM33 OOS is out of service, which leaves two.
    EXPECT_EQ(registrations(awaitTask(repository.getDriverSelectableVehicles())),
              (QStringList{"YB22 CCC", "ZZ99 OLD"}));
}

TEST_F(VehicleRepositoryTest, WithoutAConfiguredClientReadsAndWritesFailWithTheClientGuard)
{
    // The workplace stays selected, so the failure comes from the client lookup and not from the
    // workplace check. The repository was built before this reset, which shows that the lookup is
    // made when an operation runs.
    SupabaseConfigService::resetForTests();
    const QString guard
        = QStringLiteral("Supabase client requested before SupabaseConfigService initialization.");

    EXPECT_EQ(stateFailureOf(repository.getActiveVehicles()), guard);
    EXPECT_EQ(stateFailureOf(repository.setVehicleActive(false, kAvailableA)), guard);
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

} // namespace
