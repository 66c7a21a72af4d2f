/*
 * Calls the driver's services against the local backend while signed in as the driver Amy, and
 * checks which rows come back and how they are filled in. The fixture seeds two vehicles and one
 * document type; each test adds its own rows, awaits a service call and compares the result. The
 * seeded rows include ones the caller must not receive, so a filter that stops working shows up as
 * an extra row.
 */
#include <gtest/gtest.h>

#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "fleet/vehicle_document_service.h"
#include "maintenance/maintenance_service.h"
#include "platform/errors/errors.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"

namespace driver_vehicle_backend_test {

using testsupport::awaitTask;
using testsupport::kCompany;

// Fixed ids let the seeded rows refer to each other and let a test ask for one vehicle by id.
const QString kNoticeBus = QStringLiteral("5d000000-0000-4000-8000-0000000000e1");
const QString kNoticeVan = QStringLiteral("5d000000-0000-4000-8000-0000000000e2");
const QString kMotType = QStringLiteral("5d000000-0000-4000-8000-0000000000f1");

// What the driver's vehicle tab and home read from the workplace through server functions.
class DriverVehicleBackendTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base set-up has to run first, because the seeding and the sign-in use the backend and
    // user ids it prepares. Signing in as Amy comes last, so the service calls in the tests go out
    // as a driver.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        seed(QStringLiteral("vehicles"),
             Json{{"id", kNoticeBus}, {"company_id", kCompany}, {"registration", "SF21 BUS"}});
        seed(QStringLiteral("vehicles"),
             Json{{"id", kNoticeVan}, {"company_id", kCompany}, {"registration", "SF19 VAN"}});
        seed(QStringLiteral("vehicle_document_types"),
             Json{{"id", kMotType},
                  {"company_id", kCompany},
                  {"type_key", "mot_certificate"},
                  {"name", "MOT certificate"}});
        signInAs(UserRole::driver, amy);
    }

    // Status defaults to current, so a call spells it out only when the status is the point. All
    // documents share one type and expiry date and differ just in what the caller passes.
    void seedDocument(const char *title, const QString &vehicleId, const char *visibility,
                      const char *status = "current")
    {
        seed(QStringLiteral("vehicle_documents"),
             Json{{"company_id", kCompany},
                  {"vehicle_id", vehicleId},
                  {"document_type_id", kMotType},
                  {"title", title},
                  {"expiry_date", "2027-03-01"},
                  {"status", status},
                  {"visibility", visibility},
                  {"created_by", office}});
    }
};

TEST_F(DriverVehicleBackendTest, ADriverSeesOnlyVisibleCurrentDocumentsOfTheVehicleNamedByType)
{
    // Of the four rows only the first should pass. Each of the others fails on a single condition:
    // visibility, status or vehicle.
    seedDocument("Visible", kNoticeBus, "driver_visible");
    seedDocument("Office only", kNoticeBus, "office_only");
    seedDocument("Archived", kNoticeBus, "driver_visible", "archived");
    seedDocument("Other vehicle", kNoticeVan, "driver_visible");
    VehicleDocumentService documents;
    const QList<VehicleDocument> shown
        = awaitTask(documents.listDriverVisibleDocuments(kNoticeBus));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.first().title, QStringLiteral("Visible"));
    // The document row holds only ids for its type and vehicle, so both names must have been
    // looked up from the other seeded tables.
    EXPECT_EQ(shown.first().documentTypeName, QStringLiteral("MOT certificate"));
    EXPECT_EQ(shown.first().vehicleRegistration, QStringLiteral("SF21 BUS"));
}

TEST_F(DriverVehicleBackendTest, VehicleNoticesComeNewestFirstWithRegistrationsForTheWorkplace)
{
    // The older notice is seeded first, so returning rows in the order they were added would fail
    // the newest-first check.
    seed(QStringLiteral("driver_vehicle_notices"),
         Json{{"company_id", kCompany},
              {"vehicle_id", kNoticeBus},
              {"availability_kind", "vehicle_cleared"},
              {"message", "Cleared"},
              {"occurred_at", "2026-12-16T08:00:00.000Z"}});
    // This row has no availability_kind, and the test expects it to read as vehicleUnavailable.
    seed(QStringLiteral("driver_vehicle_notices"),
         Json{{"company_id", kCompany},
              {"vehicle_id", kNoticeVan},
              {"message", "Off the road"},
              {"occurred_at", "2026-12-16T09:00:00.000Z"}});
    MaintenanceService maintenance;
    const QList<DriverVehicleAvailability> notices
        = awaitTask(maintenance.listDriverVehicleAvailability());
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices.at(0).registration, QStringLiteral("SF19 VAN"));
    EXPECT_EQ(notices.at(0).kind, DriverVehicleAvailabilityKind::vehicleUnavailable);
    EXPECT_EQ(notices.at(1).registration, QStringLiteral("SF21 BUS"));
    EXPECT_EQ(notices.at(1).kind, DriverVehicleAvailabilityKind::vehicleCleared);

    // A driver of another workplace asking for this one's is refused.
    const QString otherCompany = QStringLiteral("0c000000-0000-4000-8000-0000000000e1");
    seed(QStringLiteral("companies"), Json{{"id", otherCompany}, {"name", "Other Haulage"}});
    const QString stranger = member("stranger@other.test", "Stranger", "driver", otherCompany);
    signInAs(UserRole::driver, stranger);
    // The refusal must arrive as an error. An empty list would look the same as a workplace
    // without notices.
    EXPECT_THROW(awaitTask(maintenance.listDriverVehicleAvailability()), platform::RestError);
}

TEST_F(DriverVehicleBackendTest, TheSummaryHoldsTheCallersOwnUndecidedRequestsOnly)
{
    const QString type = QStringLiteral("8c000000-0000-4000-8000-0000000000e1");
    seed(
        QStringLiteral("availability_types"),
        Json{{"id", type}, {"company_id", kCompany}, {"type_key", "holiday"}, {"name", "Holiday"}});
    // The end is fixed at 20 January, later than each start used below, and the driver is also
    // recorded as the one who made the request.
    const auto request = [&](const QString &driver, const char *status, const char *start) {
        seed(QStringLiteral("driver_availability_requests"),
             Json{{"company_id", kCompany},
                  {"driver_id", driver},
                  {"availability_type_id", type},
                  {"start_at", start},
                  {"end_at", "2027-01-20T00:00:00.000Z"},
                  {"status", status},
                  {"requested_by", driver}});
    };
    // Only the first request is both Amy's and undecided. The second is hers but approved, and the
    // third is undecided but Ben's, so a summary of size one proves both conditions.
    request(amy, "submitted", "2027-01-10T00:00:00.000Z");
    request(amy, "approved", "2027-01-11T00:00:00.000Z");
    request(ben, "submitted", "2027-01-12T00:00:00.000Z");
    DriverAvailabilityService availability;
    const DriverAvailabilitySummary summary = awaitTask(availability.getDriverSummary());
    ASSERT_EQ(summary.pending.size(), 1);
    // The request stores just the type's id; Holiday comes from the type row seeded above.
    EXPECT_EQ(summary.pending.first().availabilityTypeName, QStringLiteral("Holiday"));
}

} // namespace driver_vehicle_backend_test
