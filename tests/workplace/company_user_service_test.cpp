/*
 * Drives CompanyService and UserService against a test backend whose tables and functions can be
 * seeded, replaced and inspected. The active workplace comes from the session: activate writes a
 * user and a membership there, and the services take their company id from it, not from the
 * objects passed in. Results are checked on two sides, in what a call returns or throws and in
 * what reached the backend, seen as table rows, recorded parameters or an empty request log. A
 * handler for a function has to be registered before the service call that uses it.
 */
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/fake_session_state.h"
#include "workplace/company_service.h"
#include "workplace/user_service.h"

namespace {

using testsupport::awaitTask;
using testsupport::expectStateError;

// SetUp stores the first two workplaces but not the third. The second stored row lets a test show
// that a write reached the active workplace and not its neighbour.
const QString kCompanyA = QStringLiteral("0a000000-0000-4000-8000-00000000000a");
const QString kCompanyB = QStringLiteral("0b000000-0000-4000-8000-00000000000b");
const QString kMissing = QStringLiteral("0c000000-0000-4000-8000-00000000000c");

class WorkplaceFacadeTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, since seeding, client and sign-in build on it. The member
        // belongs to both workplaces, so what separates them in these tests is which one is
        // active, not who may enter.
        ConfiguredBackendFixture::SetUp();
        seed(QStringLiteral("companies"),
             Json::array({Json{{"id", kCompanyA}, {"name", "Alpha Haulage"}},
                          Json{{"id", kCompanyB}, {"name", "Bravo Freight"}}}));
        configureClient();
        signInAsMember({kCompanyA, kCompanyB});
        activate(kCompanyA);
    }

    // Replaces both halves of the session, deriving the membership from the same user so that they
    // come from one source. It does not look for a company row, which is how a test can make
    // kMissing active.
    void activate(const QString &companyId)
    {
        AppUser user;
        user.id = QStringLiteral("office-user");
        user.role = UserRole::office;
        user.officeAccess = true;
        user.companyId = companyId;
        session.user = user;
        session.membership = CompanyMembership::fromAppUser(user);
    }

    // Clears the session but leaves the backend sign-in from SetUp alone, so later refusals come
    // from the lack of a workplace and not of a login.
    void leaveWorkplace()
    {
        session.user.reset();
        session.membership.reset();
    }

    // Reads the stored row past the services, to show what was really written. An unknown id gives
    // an empty object, from which value() returns its fallback instead of throwing.
    Json companyRow(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("companies"))) {
            if (row.value("id", std::string()) == id.toStdString())
                return row;
        }
        return Json::object();
    }

    // The parameters of every call of the function, in order.
    QList<Json> *recordRpc(const QString &function)
    {
        // The list is shared between the handler and m_recorded, which keeps it alive as long as
        // the fixture object. The raw pointer returned is therefore valid for the whole test body,
        // and it can be fetched before the first call because the list fills as calls arrive.
        auto calls = std::make_shared<QList<Json>>();
        m_recorded.append(calls);
        // Answers null and changes no table, so tests using it can check the parameters sent but
        // not a stored effect.
        backend().registerRpc(function, [calls](const localbackend::RpcCall &call) {
            calls->append(call.params);
            return Json(nullptr);
        });
        return calls.get();
    }

    // Members are built in declaration order, so the session exists before the two services and
    // outlives them.
    testsupport::FakeSessionState session;
    CompanyService companies;
    // The code generator is replaced by a constant, so an invite's code can be compared exactly.
    UserService users{CompanyScope(), [] { return QStringLiteral("QV-FIXED"); }};

private:
    QList<std::shared_ptr<QList<Json>>> m_recorded;
};

TEST_F(WorkplaceFacadeTest, SettingsAreSavedOntoTheActiveWorkplaceWhateverIdTheCopyCarries)
{
    Company edited = awaitTask(companies.getCurrentCompany());
    EXPECT_EQ(edited.name, QStringLiteral("Alpha Haulage"));
    // The copy now names kCompanyB while the session still has kCompanyA active. Saving by the
    // object's id would put 45 on the wrong row, which the two row checks tell apart.
    edited.id = kCompanyB;
    edited.walkaroundGraceMinutes = 45;

    const Company saved = awaitTask(companies.updateCompanySettings(edited));

    EXPECT_EQ(saved, edited);
    EXPECT_EQ(companyRow(kCompanyA).value("walkaround_grace_minutes", 0), 45);
    EXPECT_NE(companyRow(kCompanyB).value("walkaround_grace_minutes", 0), 45);
}

TEST_F(WorkplaceFacadeTest, AnUpdateThatTouchesNoRowIsRefusedForPermission)
{
    // Active in the session but without a row, so the update matches nothing. The service has to
    // turn that empty result into a refusal itself, and it words it differently from a failed read
    // of the same workplace.
    activate(kMissing);
    Company edited;
    edited.id = kMissing;
    expectStateError([&] { awaitTask(companies.updateCompanySettings(edited)); },
                     "Could not save settings. You may not have permission to update this "
                     "company.");
    expectStateError([&] { awaitTask(companies.getCurrentCompany()); },
                     "Company not found for current membership.");
}

TEST_F(WorkplaceFacadeTest, WithoutAWorkplaceEveryOperationFailsBeforeAnyTraffic)
{
    leaveWorkplace();
    AppUser driver;
    driver.id = QStringLiteral("d1");
    using Call = std::function<void()>;
    // Wrapping the calls gives them one signature although their results differ in type. The await
    // sits inside each lambda so that the exception surfaces where expectStateError can catch it.
    const std::pair<const char *, Call> calls[] = {
        {"company", [&] { awaitTask(companies.getCurrentCompany()); }},
        {"settings", [&] { awaitTask(companies.updateCompanySettings(Company{})); }},
        {"users", [&] { awaitTask(users.getUsers()); }},
        {"profile", [&] { awaitTask(users.updateUserProfile(driver)); }},
        {"details", [&] { awaitTask(users.updateDriverDetails(driver)); }},
        {"employment", [&] { awaitTask(users.updateDriverEmployment(driver)); }},
        {"late notifications",
         [&] { awaitTask(users.updateDriverLateNotificationException(driver)); }},
        {"office access", [&] { awaitTask(users.setMemberOfficeAccess(true, driver)); }},
        {"invite", [&] { awaitTask(users.createDriverInvite("Dee", "dee@example.com")); }},
    };
    for (const auto &[name, call] : calls) {
        SCOPED_TRACE(name);
        expectStateError(call, "No active workplace selected.");
    }
    // The exceptions alone would not show that nothing was sent first. The log is not cleared
    // beforehand, so this also relies on set-up leaving no requests in it.
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(WorkplaceFacadeTest, MembersOfEveryRoleAreListedByDisplayName)
{
    // Seeded with Zed before Ann, so insertion order would fail. Bob belongs to the other
    // workplace and would sort between them, so a lost company filter shows in the count; a filter
    // on drivers would drop Ann.
    seed(QStringLiteral("company_user_profiles"),
         Json::array({
             Json{{"user_id", "a0000000-0000-4000-8000-000000000003"},
                  {"company_id", kCompanyA},
                  {"role", "driver"},
                  {"display_name", "Zed"}},
             Json{{"user_id", "a0000000-0000-4000-8000-000000000001"},
                  {"company_id", kCompanyA},
                  {"role", "office"},
                  {"display_name", "Ann"}},
             Json{{"user_id", "a0000000-0000-4000-8000-000000000002"},
                  {"company_id", kCompanyB},
                  {"role", "driver"},
                  {"display_name", "Bob"}},
         }));
    const QList<AppUser> members = awaitTask(users.getUsers());
    // Stops the test on a wrong size, because the indexing below would run past the list.
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members[0].displayName, QStringLiteral("Ann"));
    EXPECT_EQ(members[0].role, UserRole::office);
    EXPECT_EQ(members[1].displayName, QStringLiteral("Zed"));
}

TEST_F(WorkplaceFacadeTest, MemberUpdatesSendTheWholeSetOfValuesAndTheWorkplace)
{
    // The fields left unset matter too: licence number, emergency contact, depot and contracted
    // hours are expected as explicit nulls.
    AppUser driver;
    driver.id = QStringLiteral("d1");
    driver.displayName = QStringLiteral("Dee Driver");
    driver.phone = QStringLiteral("07700 900001");
    driver.licenceExpiry = platform::DateTime::utc(2026, 3, 5);
    driver.employmentType = EmploymentType::zeroHours;
    driver.annualHolidayEntitlementHours = 112.5;
    driver.skipLateNotifications = true;
    const std::string company = kCompanyA.toStdString();

    QList<Json> *profile = recordRpc(QStringLiteral("update_member_profile"));
    QList<Json> *details = recordRpc(QStringLiteral("update_driver_details"));
    QList<Json> *employment = recordRpc(QStringLiteral("update_driver_employment_profile"));
    QList<Json> *late = recordRpc(QStringLiteral("update_driver_late_notification_exception"));

    // Removal from the driver list goes out as a profile update, with the display name sent along
    // beside p_is_active false.
    awaitTask(users.setDriverMembershipActive(driver, false));
    awaitTask(users.updateDriverDetails(driver));
    AppUser noExpiry = driver;
    noExpiry.licenceExpiry.reset();
    awaitTask(users.updateDriverDetails(noExpiry));
    awaitTask(users.updateDriverEmployment(driver));
    awaitTask(users.updateDriverLateNotificationException(driver));

    EXPECT_EQ(*profile,
              (QList<Json>{Json{{"p_user_id", "d1"},
                                {"p_display_name", "Dee Driver"},
                                {"p_is_active", false},
                                {"p_company_id", company}}}));
    ASSERT_EQ(details->size(), 2);
    // Compared whole, so an extra or absent key fails as well. The expiry is sent as a plain date,
    // without the time part of the DateTime.
    EXPECT_EQ((*details)[0],
              (Json{{"p_user_id", "d1"},
                    {"p_display_name", "Dee Driver"},
                    {"p_phone", "07700 900001"},
                    {"p_licence_number", nullptr},
                    {"p_licence_expiry", "2026-03-05"},
                    {"p_emergency_contact_name", nullptr},
                    {"p_emergency_contact_phone", nullptr},
                    {"p_home_depot_id", nullptr},
                    {"p_company_id", company}}));
    EXPECT_EQ((*details)[1]["p_licence_expiry"], Json(nullptr));
    EXPECT_EQ(*employment,
              (QList<Json>{Json{{"p_user_id", "d1"},
                                {"p_employment_type", "zero_hours"},
                                {"p_contracted_hours_per_week", nullptr},
                                {"p_annual_holiday_entitlement_hours", 112.5},
                                {"p_company_id", company}}}));
    EXPECT_EQ(
        *late,
        (QList<Json>{Json{
            {"p_user_id", "d1"}, {"p_skip_late_notifications", true}, {"p_company_id", company}}}));
}

TEST_F(WorkplaceFacadeTest, ABackendRefusalOfAMemberUpdateIsTheMappedSentence)
{
    backend().registerRpc(
        QStringLiteral("update_member_profile"), [](const localbackend::RpcCall &) -> Json {
            // 42501 is PostgreSQL's code for insufficient privilege. The backend's own text must
            // not reach the caller, who gets the mapped sentence instead.
            throw platform::RestError(QStringLiteral("permission denied"), QStringLiteral("42501"));
        });
    AppUser member;
    member.id = QStringLiteral("d1");
    expectStateError([&] { awaitTask(users.updateUserProfile(member)); },
                     "You do not have permission for this action.");
}

TEST_F(WorkplaceFacadeTest, GuardsRefuseBeforeAnythingIsSent)
{
    AppUser officeMember;
    officeMember.id = QStringLiteral("o1");
    officeMember.role = UserRole::office;
    AppUser owner = officeMember;
    owner.accountOwner = true;
    // Drops earlier traffic, so that the empty log below speaks for the two refusals alone.
    backend().clearRequestLog();

    expectStateError([&] { awaitTask(users.setDriverMembershipActive(officeMember, false)); },
                     "Only drivers can be removed from the driver list.");
    expectStateError([&] { awaitTask(users.setMemberOfficeAccess(false, owner)); },
                     "The main company account keeps office access.");
    EXPECT_TRUE(backend().requestLog().isEmpty());

    // The owner guard works in one direction: taking office access away is refused, while granting
    // it to the same owner goes through as one call.
    QList<Json> *access = recordRpc(QStringLiteral("set_member_office_access"));
    awaitTask(users.setMemberOfficeAccess(true, owner));
    ASSERT_EQ(access->size(), 1);
    EXPECT_EQ((*access)[0]["p_enabled"], Json(true));
    EXPECT_EQ((*access)[0]["p_user_id"], Json("o1"));
}

TEST_F(WorkplaceFacadeTest, InvitesCarryTheGeneratedCodeAndTheActiveWorkplace)
{
    Json sent;
    // The handler echoes p_code, so the check on invite.code covers both the sending of the
    // generated code and the reading of the answer. It holds sent by reference, so the function
    // must not be called once the test body has ended.
    backend().registerRpc(QStringLiteral("create_office_invite"),
                          [&sent](const localbackend::RpcCall &call) {
                              sent = call.params;
                              return Json::array({{{"id", "inv-1"},
                                                   {"code", call.params["p_code"]},
                                                   {"membership_role", "office"}}});
                          });
    const DriverInvite invite
        = awaitTask(users.createOfficeInvite(QStringLiteral(" Olly "), QStringLiteral("O@X.Y")));
    EXPECT_EQ(sent["p_code"], Json("QV-FIXED"));
    EXPECT_EQ(sent["p_company_id"], Json(kCompanyA.toStdString()));
    EXPECT_EQ(sent["p_email"], Json("o@x.y"));
    EXPECT_EQ(invite.code, QStringLiteral("QV-FIXED"));
}

} // namespace
