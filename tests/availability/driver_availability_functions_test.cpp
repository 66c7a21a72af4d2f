/*
 * Runs the availability service against a signed-in test backend, from listing types and reading
 * allowances to the life of a request as draft, submitted and cancelled. The fixture seeds the
 * types and builds the service, and the tests sign in as a driver, seed an allowance where they
 * need one and await the service's tasks. The signed-in driver decides what a call may reach, so
 * sign-in has to come before the calls it governs.
 */
#include <gtest/gtest.h>

#include "availability/driver_availability_service.h"
#include "backend/repository_factory.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"

namespace driver_availability_functions_test {

using platform::DateTime;
using testsupport::awaitTask;

const QString kHoliday = QStringLiteral("a1000000-0000-4000-8000-000000000001");
const QString kSickness = QStringLiteral("a1000000-0000-4000-8000-000000000002");
const QString kRetired = QStringLiteral("a1000000-0000-4000-8000-000000000003");

class DriverAvailabilityFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    void seedWorkplace() override
    {
        // Sickness is inserted first but has display order 2, so finding Holiday at index 0 later
        // shows that the list is sorted and not returned in insertion order.
        seed(QStringLiteral("availability_types"),
             Json{{"id", kSickness},
                  {"company_id", testsupport::kCompany},
                  {"type_key", "sickness"},
                  {"name", "Sickness"},
                  {"counts_as_sickness", true},
                  {"display_order", 2}});
        seed(QStringLiteral("availability_types"),
             Json{{"id", kHoliday},
                  {"company_id", testsupport::kCompany},
                  {"type_key", "holiday"},
                  {"name", "Holiday"},
                  {"counts_against_holiday_allowance", true},
                  {"display_order", 1}});
        // The inactive type must be missing from the driver's list and refused when a request
        // names it.
        seed(QStringLiteral("availability_types"),
             Json{{"id", kRetired},
                  {"company_id", testsupport::kCompany},
                  {"type_key", "old"},
                  {"name", "Old"},
                  {"active", false}});
    }

    // Signs in as the driver and leaves that driver signed in, so a test that needs someone else
    // must switch afterwards. The end is passed before the start: the period is the two dates 8
    // and 9 January 2027. No request id is given, so a new draft is created.
    DriverAvailabilityRequest draftAs(const QString &driverId)
    {
        signInAs(UserRole::driver, driverId);
        return awaitTask(service().upsertRequest(true, kHoliday, driverId, QStringLiteral("Beach"),
                                                 DateTime::utc(2027, 1, 9, 23, 59, 59),
                                                 DateTime::utc(2027, 1, 8)));
    }

    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        made = std::make_unique<DriverAvailabilityService>(RepositoryFactory::storage());
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, the reverse of the order in SetUp.
        made.reset();
        SignedInBackendFixture::TearDown();
    }

    // Dereferences the pointer, so it may be used only between SetUp and TearDown.
    DriverAvailabilityService &service() { return *made; }

    // Made once the platform services it reads are registered.
    std::unique_ptr<DriverAvailabilityService> made;
};

TEST_F(DriverAvailabilityFunctionsTest, DriversReadActiveTypesTheDefaultSettingsAndTheirAllowance)
{
    signInAs(UserRole::driver, amy);
    const QList<AvailabilityType> types = awaitTask(service().listAvailabilityTypes());
    // Two of the three seeded types come back. The assertion also guards the indexing below.
    ASSERT_EQ(types.size(), 2);
    EXPECT_EQ(types[0].id, kHoliday);
    EXPECT_EQ(types[1].id, kSickness);
    EXPECT_EQ(awaitTask(service().getSettings()).minimumNoticeDays, 7);

    // Without an allowance row the call is an error, not an allowance of zero, so this check has
    // to run before the row is seeded.
    testsupport::expectStateError([&] { awaitTask(service().getHolidayAllowance(amy)); },
                                  "No data returned from get_driver_holiday_allowance.");
    seed(QStringLiteral("driver_holiday_allowances"),
         Json{{"company_id", testsupport::kCompany},
              {"driver_id", amy},
              {"holiday_year", 2026},
              {"entitlement_days", 25},
              {"carried_over_days", 2.5},
              {"used_days", 10},
              {"pending_days", 3}});
    // The remaining days are not seeded; they follow from the other columns: 25 + 2.5 - 10 - 3 =
    // 14.5.
    const DriverHolidayAllowance allowance = awaitTask(service().getHolidayAllowance(amy));
    EXPECT_EQ(allowance.holidayYear, 2026);
    EXPECT_DOUBLE_EQ(allowance.remainingDays, 14.5);
    // Amy is still signed in. No allowance was seeded for Ben either, yet the error is about
    // permission and not about missing data.
    testsupport::expectStateError([&] { awaitTask(service().getHolidayAllowance(ben)); },
                                  "You do not have permission for this action.");
}

TEST_F(DriverAvailabilityFunctionsTest, ADraftIsUpdatedInPlaceSubmittedAndThenCancelled)
{
    const DriverAvailabilityRequest draft = draftAs(amy);
    EXPECT_EQ(draft.status, AvailabilityRequestStatus::draft);
    EXPECT_EQ(draft.availabilityTypeName, QStringLiteral("Holiday"));
    // Passing the draft's id turns the upsert into an update: the id stays the same and the table
    // still holds one row.
    const DriverAvailabilityRequest changed = awaitTask(service().upsertRequest(
        true, kHoliday, amy, QStringLiteral("Longer beach"), DateTime::utc(2027, 1, 10, 23, 59, 59),
        DateTime::utc(2027, 1, 8), draft.id));
    EXPECT_EQ(changed.id, draft.id);
    EXPECT_EQ(changed.driverReason, QStringLiteral("Longer beach"));
    EXPECT_EQ(backend().rows(QStringLiteral("driver_availability_requests")).size(), 1);

    const AvailabilityAttachment attachment = awaitTask(service().uploadAttachment(
        QByteArray("%PDF-1.4"), changed.companyId, amy, QStringLiteral("note.pdf"),
        QStringLiteral("application/pdf"), changed.id));
    EXPECT_EQ(attachment.requestId, draft.id);

    EXPECT_EQ(awaitTask(service().submitRequest(draft.id)).status,
              AvailabilityRequestStatus::submitted);
    // Once submitted, a request can be neither submitted again nor edited. Both attempts give the
    // same general message, while cancelling still works.
    testsupport::expectStateError([&] { awaitTask(service().submitRequest(draft.id)); },
                                  "Unable to save. Check the details and try again.");
    testsupport::expectStateError(
        [&] {
            awaitTask(service().upsertRequest(true, kHoliday, amy, QStringLiteral("Again"),
                                              DateTime::utc(2027, 1, 10), DateTime::utc(2027, 1, 8),
                                              draft.id));
        },
        "Unable to save. Check the details and try again.");
    EXPECT_EQ(awaitTask(service().cancelRequest(draft.id)).status,
              AvailabilityRequestStatus::cancelled);
}

TEST_F(DriverAvailabilityFunctionsTest, ASubmittedRequestsCalendarDaysArePendingUntilCancelled)
{
    // The seeded 2 pending days stand apart from the request made below. They leave 28 + 2 - 6 - 2
    // = 22 days at the start.
    seed(QStringLiteral("driver_holiday_allowances"),
         Json{{"company_id", testsupport::kCompany},
              {"driver_id", amy},
              {"holiday_year", 2027},
              {"entitlement_days", 28},
              {"carried_over_days", 2},
              {"used_days", 6},
              {"pending_days", 2}});
    const DriverAvailabilityRequest draft = draftAs(amy);
    // Friday to Sunday: three calendar days, one of them a working day.
    const DriverAvailabilityRequest longer = awaitTask(service().upsertRequest(
        true, kHoliday, amy, QStringLiteral("Long weekend"), DateTime::utc(2027, 1, 10, 23, 59, 59),
        DateTime::utc(2027, 1, 8), draft.id));
    EXPECT_DOUBLE_EQ(awaitTask(service().getHolidayAllowance(amy)).pendingDays, 2)
        << "a draft takes nothing";

    // Submitting adds the three dates to the pending days, 2 + 3 = 5, and leaves 30 - 6 - 5 = 19.
    // Used days do not move.
    awaitTask(service().submitRequest(longer.id));
    DriverHolidayAllowance allowance = awaitTask(service().getHolidayAllowance(amy));
    EXPECT_DOUBLE_EQ(allowance.pendingDays, 5);
    EXPECT_DOUBLE_EQ(allowance.usedDays, 6);
    EXPECT_DOUBLE_EQ(allowance.remainingDays, 19);

    // Cancelling gives back the three days of this request and keeps the seeded 2, so the balance
    // returns to 22.
    awaitTask(service().cancelRequest(longer.id));
    allowance = awaitTask(service().getHolidayAllowance(amy));
    EXPECT_DOUBLE_EQ(allowance.pendingDays, 2);
    EXPECT_DOUBLE_EQ(allowance.remainingDays, 22);
}

TEST_F(DriverAvailabilityFunctionsTest, AnotherDriversRequestIsOutOfReachAndBadInputIsRefused)
{
    const DriverAvailabilityRequest amys = draftAs(amy);
    // The draft was made with Amy signed in, so Ben must sign in after it. To him her request is
    // reported as not found, not as forbidden.
    signInAs(UserRole::driver, ben);
    for (const std::function<void()> &call : std::initializer_list<std::function<void()>>{
             [&] { awaitTask(service().submitRequest(amys.id)); },
             [&] { awaitTask(service().cancelRequest(amys.id)); },
         }) {
        testsupport::expectStateError(call, "Availability request not found.");
    }
    struct Case
    {
        const char *name;
        QString type;
        QString reason;
        DateTime end;
        const char *message;
    };
    // Each row breaks one rule against a fixed start of 8 January 2027 and is otherwise
    // acceptable, so the message shows which check refused it. A reason of two spaces counts as
    // blank, and 9 March lies 60 days after the start, well over the limit of 28.
    const Case cases[] = {
        {"end before start", kHoliday, QStringLiteral("x"), DateTime::utc(2027, 1, 7),
         "Shift end must be after the start time."},
        {"inactive type", kRetired, QStringLiteral("x"), DateTime::utc(2027, 1, 9),
         "Choose an availability type."},
        {"blank reason", kHoliday, QStringLiteral("  "), DateTime::utc(2027, 1, 9),
         "A reason is required for availability requests."},
        {"too long", kHoliday, QStringLiteral("x"), DateTime::utc(2027, 3, 9),
         "This request exceeds maximum request length of 28 days."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::expectStateError(
            [&] {
                // Ben asks for himself while signed in, so the refusal comes from the input and
                // not from whose request it is.
                awaitTask(service().upsertRequest(true, c.type, ben, c.reason, c.end,
                                                  DateTime::utc(2027, 1, 8)));
            },
            c.message);
    }
}

} // namespace driver_availability_functions_test
