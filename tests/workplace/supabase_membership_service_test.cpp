/*
 * Exercises the membership service against a local backend, checking the objects it returns, the
 * parameters it sends and the errors it lets through. Two companies are seeded before each fixture
 * test; the test then signs a user in, or just configures the client, and awaits the service's
 * tasks. Some tests seed table rows, while others put their own lambda behind a function name to
 * capture the call and script the reply. The row tests call the mapper directly, with no backend.
 * The app session is a fake, filled in separately from the backend sign-in.
 */
#include "workplace/supabase_membership_service.h"

#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "localbackend/functions/workplace.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/backend/auth_test_support.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"
#include "support/fake_session_state.h"
#include "workplace/membership_rows.h"

using testsupport::awaitTask;

namespace {

// Set-up leaves nobody signed in, so a test picks signedInUser() for a real account or
// configureClient() alone when the reply is scripted.
class SupabaseMembershipServiceTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below register functions and seed rows on
        // its backend.
        ConfiguredBackendFixture::SetUp();
        localbackend::functions::registerWorkplaceFunctions(backend());
        companyA = companyId("Acme Haulage");
        companyB = companyId("Bolt Freight");
    }

    // Inserts a company and returns the id of the stored row. It is not a lookup, so a test that
    // needs the same company again has to keep the id.
    QString companyId(const char *name)
    {
        return platform::json::stringAt(
            seed(QStringLiteral("companies"), Json{{"name", name}}).front(), "id");
    }

    // Creates the auth account but seeds no profile or membership row, which lets a test decide
    // what the service finds. The request log is cleared last so that sign-in traffic is not
    // mistaken for the service's own.
    QString signedInUser(const QString &email)
    {
        const QString id = createUser(email, QStringLiteral("secret1"));
        configureClient();
        awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
            email, QStringLiteral("secret1")));
        backend().clearRequestLog();
        return id;
    }

    // Fills the app session only; the backend sign-in stays as it was. The membership is derived
    // from the user so that both name the same company.
    void activate(const QString &company)
    {
        AppUser user;
        user.id = QStringLiteral("office-user");
        user.role = UserRole::office;
        user.companyId = company;
        session.user = user;
        session.membership = CompanyMembership::fromAppUser(user);
    }

    // The service takes no session argument, yet its invite list depends on what this object
    // holds. Being declared first, it is constructed before the service and destroyed after it.
    testsupport::FakeSessionState session;
    SupabaseMembershipService service;
    QString companyA;
    QString companyB;
};

TEST_F(SupabaseMembershipServiceTest, BootstrapHoldsActiveMembershipsOldestFirst)
{
    const QString id = signedInUser(QStringLiteral("pat@example.com"));
    // The null created_at sets up the fallback to the joining date checked at the end of the test.
    seed(QStringLiteral("profiles"),
         Json{{"id", id},
              {"display_name", "Pat"},
              {"email", "pat@example.com"},
              {"employment_type", "zero_hours"},
              {"contracted_hours_per_week", 12.5},
              {"created_at", nullptr}});
    // Seeded newest first, Bolt from 2024 before Acme from 2023, so finding Acme at index 0 shows
    // a sort and not insertion order.
    seed(QStringLiteral("company_memberships"),
         Json::array({{{"company_id", companyB},
                       {"user_id", id},
                       {"role", "driver"},
                       {"created_at", "2024-03-01T00:00:00Z"}},
                      {{"company_id", companyA},
                       {"user_id", id},
                       {"role", "office"},
                       {"created_at", "2023-01-01T00:00:00Z"}}}));
    // A third, inactive membership: if it were not filtered out, the size below would be 3 instead
    // of 2.
    const QString companyC = companyId("Gone Ltd");
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", companyC}, {"user_id", id}, {"role", "driver"}, {"is_active", false}});

    const auto bootstrap = awaitTask(service.loadSessionBootstrap());

    ASSERT_TRUE(bootstrap);
    EXPECT_EQ(bootstrap->userId, id);
    EXPECT_EQ(bootstrap->displayName, QStringLiteral("Pat"));
    EXPECT_EQ(bootstrap->employmentType, EmploymentType::zeroHours);
    EXPECT_EQ(bootstrap->contractedHoursPerWeek, 12.5);
    // Stops the test here on a wrong size, because the next lines index into the list.
    ASSERT_EQ(bootstrap->memberships.size(), 2);
    EXPECT_EQ(bootstrap->memberships[0].companyName, QStringLiteral("Acme Haulage"));
    EXPECT_TRUE(bootstrap->memberships[0].officeAccess);
    EXPECT_EQ(bootstrap->memberships[1].companyId, companyB);
    // Two workplaces: the caller must let the user choose.
    EXPECT_FALSE(awaitTask(service.loadCurrentAppUser()));
    // Without a profile creation time the user dates from joining.
    const AppUser user = bootstrap->toAppUser(bootstrap->memberships[1]);
    EXPECT_EQ(user.createdAt, bootstrap->memberships[1].joinedAt);
    EXPECT_EQ(user.role, UserRole::driver);
    EXPECT_FALSE(user.officeAccess);
}

TEST_F(SupabaseMembershipServiceTest, NoSignedInUserOrUnrepairableProfileGivesNoBootstrap)
{
    configureClient();
    EXPECT_FALSE(awaitTask(service.loadSessionBootstrap()));

    // With no profile seeded, the load has to ask for one to be made. This replacement refuses,
    // and the failure must surface as an empty result, not as an exception.
    backend().registerRpc(
        QStringLiteral("ensure_plimsorra_profile"), [](const localbackend::RpcCall &) -> Json {
            throw platform::RestError(QStringLiteral("no"), QStringLiteral("P0001"));
        });
    signedInUser(QStringLiteral("pat@example.com"));
    EXPECT_FALSE(awaitTask(service.loadSessionBootstrap()));
}

TEST_F(SupabaseMembershipServiceTest, MissingProfileIsCreatedFromTheAuthAccount)
{
    const QString id = signedInUser(QStringLiteral("pat@example.com"));

    const auto bootstrap = awaitTask(service.loadSessionBootstrap());

    ASSERT_TRUE(bootstrap);
    EXPECT_EQ(bootstrap->email, QStringLiteral("pat@example.com"));
    // Having no memberships still gives a bootstrap with an empty list, unlike the two cases in
    // the previous test, which give no bootstrap at all.
    EXPECT_TRUE(bootstrap->memberships.isEmpty());
    EXPECT_EQ(backend().rows(QStringLiteral("profiles")).size(), 1);
    EXPECT_EQ(platform::json::stringAt(backend().rows(QStringLiteral("profiles")).front(), "id"),
              id);
}

TEST(MembershipRows, MembershipRowsAreCheckedRoleThenCompanyThenId)
{
    struct Case
    {
        const char *name;
        Json row;
        QString expected;
    };
    // Several rows break more than one rule, which pins the order of the checks. The empty object
    // lacks all three values but is reported for its role; the third row has an empty company_id
    // and no id, and is reported for the company. An empty string therefore counts as missing.
    const Case cases[] = {
        {"everything missing", Json::object(),
         QStringLiteral("Membership role is missing or invalid.")},
        {"bad role", Json{{"role", "admin"}, {"company_id", "c"}, {"id", "m"}},
         QStringLiteral("Membership role is missing or invalid.")},
        {"no company", Json{{"role", "driver"}, {"company_id", ""}},
         QStringLiteral("Membership company_id is missing.")},
        {"no id", Json{{"role", "driver"}, {"company_id", "c"}},
         QStringLiteral("Membership id is missing.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SupabaseRowMappers::membershipFromRow(c.row);
            ADD_FAILURE() << "no failure";
        } catch (const platform::StateError &error) {
            EXPECT_EQ(error.message(), c.expected);
        }
    }
}

TEST(MembershipRows, UnreadableEmbeddedCompanyFallsBackToTheCompanyId)
{
    // Covers a null company, a null name and an empty name. The rows also omit the active and
    // owner flags, so the last two expectations pin their defaults: active, and not the owner.
    for (const Json &companies : {Json(), Json{{"name", nullptr}}, Json{{"name", ""}}}) {
        const CompanyMembership membership = SupabaseRowMappers::membershipFromRow(
            Json{{"role", "driver"}, {"company_id", "c1"}, {"id", "m1"}, {"companies", companies}});
        EXPECT_EQ(membership.companyName, QStringLiteral("c1"));
        EXPECT_TRUE(membership.isActive);
        EXPECT_FALSE(membership.isAccountOwner);
    }
}

TEST_F(SupabaseMembershipServiceTest, InvitesAreListedAndRevokedInTheActiveWorkplaceOnly)
{
    const QString boss = signedInUser(QStringLiteral("boss@example.com"));
    // In the office of both workplaces: only the app's scoping keeps Bolt's invite apart.
    for (const QString &company : {companyA, companyB})
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", company}, {"user_id", boss}, {"role", "office"}});
    // Seeded oldest first, so the expected A-2 before A-1 shows newest-first listing. It also
    // makes mine.front() the A-1 invite that is revoked below.
    const Json mine = seed(
        QStringLiteral("driver_invites"),
        Json::array(
            {{{"company_id", companyA}, {"code", "A-1"}, {"created_at", "2024-01-01T00:00:00Z"}},
             {{"company_id", companyA}, {"code", "A-2"}, {"created_at", "2024-02-01T00:00:00Z"}}}));
    const Json theirs
        = seed(QStringLiteral("driver_invites"), Json{{"company_id", companyB}, {"code", "B-1"}});
    activate(companyA);

    const QList<DriverInvite> invites = awaitTask(service.listDriverInvites());
    ASSERT_EQ(invites.size(), 2);
    EXPECT_EQ(invites[0].code, QStringLiteral("A-2"));
    EXPECT_EQ(invites[1].code, QStringLiteral("A-1"));

    // Revoking Bolt's invite while Acme is active completes without an error but must leave the
    // row unchanged.
    awaitTask(service.revokeDriverInvite(platform::json::stringAt(theirs.front(), "id")));
    awaitTask(service.revokeDriverInvite(platform::json::stringAt(mine.front(), "id")));
    // Reads the table itself, since the service's list would not show Bolt's invite. Just A-1 may
    // be inactive; A-2 and B-1 must both still be active.
    for (const Json &row : backend().rows(QStringLiteral("driver_invites"))) {
        const QString code = platform::json::stringAt(row, "code");
        EXPECT_EQ(row["is_active"].get<bool>(), code != QLatin1String("A-1")) << code.toStdString();
    }
    // A revoked invite stays listed, inactive.
    EXPECT_EQ(awaitTask(service.listDriverInvites()).size(), 2);

    // Clears the app session while the backend sign-in remains, so the error comes from having no
    // active workplace and not from a lost login.
    session.user.reset();
    session.membership.reset();
    EXPECT_THROW(awaitTask(service.listDriverInvites()), platform::StateError);
}

TEST_F(SupabaseMembershipServiceTest, CreateInviteSendsNormalisedEmailAndTheCodeAsGiven)
{
    configureClient();
    Json params;
    // Echoes the code and email back in a one-row array, the shape from which the service builds
    // its invite. The captured params show what was actually sent.
    backend().registerRpc(QStringLiteral("create_driver_invite"),
                          [&params](const localbackend::RpcCall &call) {
                              params = call.params;
                              return Json::array({{{"id", "inv-1"},
                                                   {"code", call.params["p_code"]},
                                                   {"email", call.params["p_email"]}}});
                          });
    Json officeParams;
    // An empty array stands for a call that succeeds but yields no invite, which the service must
    // report as an error.
    backend().registerRpc(QStringLiteral("create_office_invite"),
                          [&officeParams](const localbackend::RpcCall &call) {
                              officeParams = call.params;
                              return Json::array();
                          });

    const DriverInvite invite = awaitTask(
        service.createDriverInvite(QStringLiteral(" QV-1 "), companyA, QStringLiteral("  Dee "),
                                   QStringLiteral("  Dee@Example.COM ")));

    // Compares the whole object, because the service's arguments are all strings and a swapped
    // pair would still compile. The email is trimmed and lowercased and the name trimmed, but the
    // code keeps its spaces.
    EXPECT_EQ(params,
              (Json{{"p_email", "dee@example.com"},
                    {"p_display_name", "Dee"},
                    {"p_code", " QV-1 "},
                    {"p_company_id", companyA.toStdString()}}));
    EXPECT_EQ(invite.id, QStringLiteral("inv-1"));
    // Emptying the log here lets the check below prove that a blank company id is refused before
    // any request goes out.
    backend().clearRequestLog();
    testsupport::expectStateError(
        [&] {
            awaitTask(service.createDriverInvite(QStringLiteral("c"), QString(),
                                                 QStringLiteral("d"), QStringLiteral("e@x.y")));
        },
        "No active workplace selected.");
    EXPECT_TRUE(backend().requestLog().isEmpty());
    try {
        awaitTask(service.createOfficeInvite(QStringLiteral("c"), companyA, QStringLiteral("d"),
                                             QStringLiteral("e@x.y")));
        ADD_FAILURE() << "no failure";
    } catch (const platform::StateError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("create_office_invite returned no invite row."));
    }
    // The parameters were recorded even though the call failed, so the error arose from the reply
    // and not before sending.
    EXPECT_EQ(officeParams,
              (Json{{"p_email", "e@x.y"},
                    {"p_display_name", "d"},
                    {"p_code", "c"},
                    {"p_company_id", companyA.toStdString()}}));
}

TEST_F(SupabaseMembershipServiceTest, PreviewIsValidOnlyForTheBooleanTrue)
{
    configureClient();
    Json answer;
    Json sent;
    // Captures by reference, so assigning a new value to answer changes the next reply without
    // registering again.
    backend().registerRpc(QStringLiteral("preview_driver_invite"),
                          [&](const localbackend::RpcCall &call) {
                              sent = call.params;
                              return answer;
                          });

    answer = Json{{"valid", true}, {"company_name", "Acme"}, {"invite_email", "d@x.y"}};
    DriverInvitePreview preview = awaitTask(service.previewDriverInvite(QStringLiteral(" QV ")));
    // Unlike invite creation, the preview trims the code: " QV " is sent as "QV".
    EXPECT_EQ(sent, (Json{{"p_code", "QV"}}));
    EXPECT_TRUE(preview.valid);
    EXPECT_EQ(preview.companyName, QStringLiteral("Acme"));
    EXPECT_EQ(preview.displayName, std::nullopt);

    // The string "true" is not accepted as the boolean. With no reason in the reply, the preview
    // falls back to invalid_code; the next case shows that a reason from the server is kept.
    answer = Json{{"valid", "true"}};
    preview = awaitTask(service.previewDriverInvite(QStringLiteral("QV")));
    EXPECT_FALSE(preview.valid);
    EXPECT_EQ(preview.reason, QStringLiteral("invalid_code"));

    answer = Json{{"valid", false}, {"reason", "expired"}};
    EXPECT_EQ(awaitTask(service.previewDriverInvite(QStringLiteral("QV"))).reason,
              QStringLiteral("expired"));

    // A reply that is not an object is an error for the caller, not merely an invalid preview.
    answer = Json::array();
    EXPECT_THROW(awaitTask(service.previewDriverInvite(QStringLiteral("QV"))), platform::TypeError);
}

TEST_F(SupabaseMembershipServiceTest,
       OfficeAccessIsSetByTheServerFunctionAndItsRefusalPassesThrough)
{
    configureClient();
    Json params;
    bool refuse = false;
    backend().registerRpc(QStringLiteral("set_member_office_access"),
                          [&](const localbackend::RpcCall &call) {
                              // Recorded before the possible throw, so the arguments of the
                              // refused call can be checked too.
                              params = call.params;
                              if (refuse)
                                  throw platform::RestError(QStringLiteral("permission denied"),
                                                            QStringLiteral("42501"));
                              // The reply is an arbitrary string, because the service must not
                              // depend on what this function returns.
                              return Json("ignored");
                          });

    awaitTask(service.setMemberOfficeAccess(companyA, true, QStringLiteral("user-7")));
    EXPECT_EQ(params,
              (Json{{"p_user_id", "user-7"},
                    {"p_enabled", true},
                    {"p_company_id", companyA.toStdString()}}));

    // The refusal has to reach the caller as the same error type with its code intact, not wrapped
    // in a StateError.
    refuse = true;
    try {
        awaitTask(service.setMemberOfficeAccess(companyA, false, QStringLiteral("user-7")));
        ADD_FAILURE() << "no failure";
    } catch (const platform::RestError &error) {
        EXPECT_EQ(error.code(), QStringLiteral("42501"));
    }
    EXPECT_EQ(params["p_enabled"], false);
}

// Walks one account through zero, one and two memberships: no user, then the driver at Acme, then
// no user again because the choice is no longer clear.
TEST_F(SupabaseMembershipServiceTest, CurrentUserNeedsExactlyOneMembershipAndABadRowFailsTheLoad)
{
    const QString id = signedInUser(QStringLiteral("dee@example.com"));
    seed(QStringLiteral("profiles"), Json{{"id", id}, {"display_name", "Dee"}});
    EXPECT_FALSE(awaitTask(service.loadCurrentAppUser()));

    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", companyA}, {"user_id", id}, {"role", "driver"}});
    const std::optional<AppUser> user = awaitTask(service.loadCurrentAppUser());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->id, id);
    EXPECT_EQ(user->companyId, companyA);
    EXPECT_EQ(user->role, UserRole::driver);

    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", companyB}, {"user_id", id}, {"role", "driver"}});
    EXPECT_FALSE(awaitTask(service.loadCurrentAppUser()));

    // A row the reader refuses is not skipped: the whole load fails.
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", companyId("Cargo Co")}, {"user_id", id}, {"role", "admin"}});
    EXPECT_THROW(awaitTask(service.loadSessionBootstrap()), platform::StateError);
}

} // namespace
