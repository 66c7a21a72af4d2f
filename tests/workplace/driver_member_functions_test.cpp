/*
 * Runs UserService and direct calls against the backend's own member functions, with no handler
 * registered here, so saved values and refusals come from those functions. Each test starts from
 * the workplace made in seedWorkplace: a driver, an office member and an account owner whose role
 * is driver. Changes go through the service and are read back with getUsers, while refusals are
 * provoked by calling the functions directly, past the service's own guards.
 */
#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_client.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/expect_error.h"
#include "workplace/user_service.h"

namespace driver_member_functions_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;

const QString kMemberDepot = QStringLiteral("4d000000-0000-4000-8000-000000000001");
const QString kMemberOtherCompany = QStringLiteral("4d000000-0000-4000-8000-0000000000aa");

// Amy as the workplace sees her, Olive as its account owner, and a depot of the workplace.
class DriverMemberFunctionsTest : public testsupport::SignedInBackendFixture
{
protected:
    void seedWorkplace() override
    {
        seed(QStringLiteral("companies"),
             Json{{"id", kMemberOtherCompany}, {"name", "Tamar Haulage"}});
        seed(QStringLiteral("depots"),
             Json{{"id", kMemberDepot}, {"company_id", kCompany}, {"name", "North"}});
        // amy and office are ids from the base fixture. They get profile rows here because those
        // rows are what getUsers lists.
        for (const auto &[id, name, role] : {std::tuple{amy, "Amy Driver", "driver"},
                                             std::tuple{office, "Olive Office", "office"}})
            seed(QStringLiteral("company_user_profiles"),
                 Json{{"user_id", id},
                      {"company_id", kCompany},
                      {"role", role},
                      {"display_name", name}});
        owner = member("owen@alpha.example", "Owen Owner", "driver");
        Json rows = Json::array();
        // The owner flag is set by rewriting the table: copy the rows, change one, clear, insert.
        // The loop has to keep the other rows as well and finish before the clear, or the
        // remaining memberships would be lost.
        for (Json row : backend().rows(QStringLiteral("company_memberships"))) {
            if (platform::json::stringAt(row, "user_id") == owner)
                row["is_account_owner"] = true;
            rows.push_back(row);
        }
        backend().clearTable(QStringLiteral("company_memberships"));
        backend().insertRows(QStringLiteral("company_memberships"), rows);
        // The profile repeats the owner flag as account_owner, where the membership row says
        // is_account_owner. Seeding just one of them would leave the two tables disagreeing about
        // this member.
        seed(QStringLiteral("company_user_profiles"),
             Json{{"user_id", owner},
                  {"company_id", kCompany},
                  {"role", "driver"},
                  {"display_name", "Owen Owner"},
                  {"account_owner", true},
                  {"office_access", true}});
    }

    // Fetches the list again on each call, so a test compares what the backend holds and not the
    // object it edited. An unknown id records a failure and returns an empty user, which lets the
    // test run on.
    AppUser stored(const QString &id)
    {
        for (const AppUser &user : awaitTask(users.getUsers())) {
            if (user.id == id)
                return user;
        }
        ADD_FAILURE() << "no such member";
        return {};
    }

    // Turns the outcome of a direct call into text: code, space and message when a RestError is
    // thrown, otherwise "answered", which matches none of the expected refusals. params is taken
    // by value, so adding the company id leaves the caller's table unchanged. Other exception
    // types pass through.
    QString refusal(const char *function, Json params)
    {
        params["p_company_id"] = kCompany;
        try {
            awaitTask(SupabaseClientProvider::client().rpc(QString::fromLatin1(function), params));
        } catch (const platform::RestError &error) {
            return error.code() + QLatin1Char(' ') + error.message();
        }
        return QStringLiteral("answered");
    }

    UserService users;
    QString owner;
};

TEST_F(DriverMemberFunctionsTest, DetailsEmploymentAndTheExceptionAreSavedOnTheMember)
{
    // The edits pile up on one object over three saves, and the single read afterwards shows that
    // a later save did not undo an earlier one.
    AppUser amyUser = stored(amy);
    amyUser.displayName = QStringLiteral("Amy Driver-Smith");
    amyUser.phone = QStringLiteral("07700 900123");
    amyUser.licenceNumber = QStringLiteral("AB123");
    amyUser.licenceExpiry = platform::DateTime::utc(2030, 5, 1);
    amyUser.homeDepotId = kMemberDepot;
    awaitTask(users.updateDriverDetails(amyUser));
    amyUser.employmentType = EmploymentType::zeroHours;
    // Zero is a value of its own and must come back as 0.0, not as unset.
    amyUser.contractedHoursPerWeek = 0.0;
    amyUser.annualHolidayEntitlementHours = 112.5;
    awaitTask(users.updateDriverEmployment(amyUser));
    amyUser.skipLateNotifications = true;
    awaitTask(users.updateDriverLateNotificationException(amyUser));

    const AppUser saved = stored(amy);
    EXPECT_EQ(saved.displayName, QStringLiteral("Amy Driver-Smith"));
    EXPECT_EQ(saved.phone, QStringLiteral("07700 900123"));
    EXPECT_EQ(saved.licenceNumber, QStringLiteral("AB123"));
    // Ends the test here if the expiry is unset, since the next line dereferences it.
    ASSERT_TRUE(saved.licenceExpiry);
    EXPECT_EQ(saved.licenceExpiry->date(), QDate(2030, 5, 1));
    EXPECT_EQ(saved.homeDepotId, kMemberDepot);
    EXPECT_EQ(saved.employmentType, EmploymentType::zeroHours);
    EXPECT_EQ(saved.contractedHoursPerWeek, 0.0);
    EXPECT_EQ(saved.annualHolidayEntitlementHours, 112.5);
    EXPECT_TRUE(saved.skipLateNotifications);

    // Saving with the values unset must overwrite the stored 112.5 with nothing, not skip the
    // field and keep it.
    amyUser.contractedHoursPerWeek.reset();
    amyUser.annualHolidayEntitlementHours.reset();
    awaitTask(users.updateDriverEmployment(amyUser));
    EXPECT_EQ(stored(amy).annualHolidayEntitlementHours, std::nullopt) << "cleared";
}

TEST_F(DriverMemberFunctionsTest, OfficeAccessIsSetForADriverButNeverTakenFromTheOwner)
{
    awaitTask(users.setMemberOfficeAccess(true, stored(amy)));
    EXPECT_TRUE(stored(amy).officeAccess);
    awaitTask(users.setMemberOfficeAccess(false, stored(amy)));
    EXPECT_FALSE(stored(amy).officeAccess);
    // The facade refuses before sending; the function refuses whoever calls it directly.
    EXPECT_EQ(refusal("set_member_office_access", Json{{"p_user_id", owner}, {"p_enabled", false}}),
              QStringLiteral("P0001 The main company account keeps office access."));
    // The refusal must leave the stored flag as it was seeded, true.
    EXPECT_TRUE(stored(owner).officeAccess);
}

TEST_F(DriverMemberFunctionsTest, TheFunctionsRefuseWhatTheOfficeMayNotChange)
{
    // Each answer joins the error code to its sentence, so both are checked. A name of two spaces
    // counts as blank, and -1 is refused although 0 hours is accepted in the test above.
    const struct
    {
        const char *name;
        const char *function;
        Json params;
        QString answer;
    } cases[] = {
        {"a blank name", "update_driver_details",
         Json{{"p_user_id", amy}, {"p_display_name", "  "}}, "22023 A name is required."},
        {"another workplace's depot", "update_driver_details",
         Json{{"p_user_id", amy},
              {"p_display_name", "Amy"},
              {"p_home_depot_id", "4d000000-0000-4000-8000-0000000000ff"}},
         "23503 That depot is not in this company."},
        {"negative hours", "update_driver_employment_profile",
         Json{{"p_user_id", amy},
              {"p_employment_type", "full_time"},
              {"p_contracted_hours_per_week", -1}},
         "22023 Hours cannot be negative."},
        {"an unknown contract", "update_driver_employment_profile",
         Json{{"p_user_id", amy}, {"p_employment_type", "casual"}},
         "22P02 invalid input value for enum: \"casual\""},
        {"someone outside the workplace", "update_driver_late_notification_exception",
         Json{{"p_user_id", "4d000000-0000-4000-8000-00000000dead"},
              {"p_skip_late_notifications", true}},
         "42501 That person is not a member of this company."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.function, c.params), c.answer);
    }
    // The depot case also carried the new name "Amy". Finding the old name shows that a refused
    // update is dropped whole, not saved up to the bad field.
    EXPECT_EQ(stored(amy).displayName, QStringLiteral("Amy Driver"));

    // A driver of the workplace reaches none of them, not even for themselves.
    signInAs(UserRole::driver, amy);
    // Just the person is passed, without the name or flag a function would need, so 42501 shows
    // that the caller's role is judged before the arguments. This comes last because the office
    // sign-in has been replaced.
    for (const char *function :
         {"update_driver_details", "update_driver_employment_profile",
          "update_driver_late_notification_exception", "set_member_office_access"})
        EXPECT_TRUE(refusal(function, Json{{"p_user_id", amy}}).startsWith(QLatin1String("42501")))
            << function;
}

} // namespace

} // namespace driver_member_functions_test
