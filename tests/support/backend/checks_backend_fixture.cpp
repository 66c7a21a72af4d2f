/*
 * Lays vans in two workplaces and two shifts in the first, then signs the client in as a driver.
 * Tests look at the outcome through a vehicle mapped from its stored row and through a count of
 * logged requests.
 */
#include "support/backend/checks_backend_fixture.h"

#include "fleet/vehicle_rows.h"

namespace checkstest {
namespace {

Json checksVanRow(const QString &id, const QString &company, const char *registration,
                  const char *status)
{
    return Json{{"id", id},
                {"company_id", company},
                {"registration", registration},
                {"operational_status", status},
                {"odometer_unit", "miles"},
                {"vehicle_type", "van"}};
}

// Both shifts share the company and the same eight hours, so they differ only in id and driver.
Json checksShiftRow(const QString &id, const QString &driver)
{
    return Json{{"id", id},
                {"company_id", kCompanyA},
                {"driver_id", driver},
                {"scheduled_start", "2026-12-15T08:00:00Z"},
                {"scheduled_end", "2026-12-15T16:00:00Z"}};
}

} // namespace

void ChecksBackendFixture::SetUp()
{
    SignedInBackendFixture::SetUp();
    signInAs(UserRole::driver, amy);
}

void ChecksBackendFixture::seedWorkplace()
{
    // kCompanyA is the shared testsupport::kCompany, so only the second company gets a row here.
    seed(QStringLiteral("companies"), Json{{"id", kCompanyB}, {"name", "Bravo Freight"}});
    seed(QStringLiteral("vehicles"),
         Json::array({checksVanRow(kVan, kCompanyA, "AB12 CDE", "available"),
                      checksVanRow(kRestrictedVan, kCompanyA, "RS12 TRC", "restricted"),
                      checksVanRow(kBrokenVan, kCompanyA, "OU75 SVC", "outOfService"),
                      checksVanRow(kOtherWorkplaceVan, kCompanyB, "BB99 BBB", "available")}));
    seed(QStringLiteral("shifts"),
         Json::array({checksShiftRow(kAmysShift, amy), checksShiftRow(kBensShift, ben)}));
}

Vehicle ChecksBackendFixture::vehicle(const QString &id)
{
    for (const Json &row : backend().rows(QStringLiteral("vehicles"))) {
        if (platform::json::stringAt(row, "id") == id)
            return SupabaseRowMappers::vehicleFromRow(row);
    }
    // ADD_FAILURE() does not end the test, so the caller carries on with a default-constructed
    // vehicle.
    ADD_FAILURE() << "no vehicle " << id.toStdString();
    return {};
}

qsizetype ChecksBackendFixture::requestsTo(const QString &pathPart)
{
    qsizetype count = 0;
    // A request counts once however often the text occurs in its path, and an empty text matches
    // them all.
    for (const localbackend::LoggedRequest &request : backend().requestLog())
        count += request.path.contains(pathPart) ? 1 : 0;
    return count;
}

} // namespace checkstest
