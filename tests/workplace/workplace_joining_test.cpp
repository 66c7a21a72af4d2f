/*
 * Follows an invitation from the office that creates it, through the account that redeems it, to
 * the driver and invite lists the office then sees. A last test founds a new workplace and reads
 * its people. All steps share one client, so the latest sign-in decides who is acting: a test
 * invites first, redeems as another account, and signs the office back in before reading the
 * lists.
 */
#include <gtest/gtest.h>

#include "account/supabase_auth_service.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/backend/auth_test_support.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "workplace/supabase_membership_service.h"
#include "workplace/user_service.h"

namespace workplace_joining_test {

namespace {

using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::kPassword;

// Shared by invite() and redeemAs(), which must agree on the code for a redemption to match.
const QString kJoiningCode = QStringLiteral("JOIN-7Q4");

// Olive's workplace with an invitation for Dee, who has just signed up with her name.
class WorkplaceJoiningTest : public testsupport::SignedInBackendFixture
{
protected:
    // Olive and Amy are seeded as members, while Dee and Eve get accounts alone. The driver list
    // therefore starts with just Amy, and any later name in it came from joining.
    void seedWorkplace() override
    {
        for (const auto &[id, name, role] : {std::tuple{office, "Olive Office", "office"},
                                             std::tuple{amy, "Amy Driver", "driver"}})
            seed(QStringLiteral("company_user_profiles"),
                 Json{{"user_id", id},
                      {"company_id", kCompany},
                      {"role", role},
                      {"display_name", name}});
        dee = createUser(QStringLiteral("dee@alpha.example"), kPassword,
                         Json{{"display_name", "Dee Newcomer"}});
        eve = createUser(QStringLiteral("eve@alpha.example"), kPassword);
    }

    // Acts as whoever is signed in, so tests call it before redeemAs() changes the account.
    void invite()
    {
        awaitTask(invites.createDriverInvite(kJoiningCode, kCompany, QStringLiteral("Dee"),
                                             QStringLiteral("dee@alpha.example")));
    }

    // The account signs in and redeems the code as the join-workplace page does; the message
    // it is refused with, or "joined".
    QString redeemAs(const QString &email)
    {
        // This account stays signed in after the return; callers need signInAs() before they read
        // anything as the office.
        awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(email, kPassword));
        testsupport::RecordingSessionSink sink;
        SupabaseAuthService auth;
        try {
            awaitTask(auth.acceptDriverInviteForCurrentUser(std::nullopt, kJoiningCode));
        } catch (const platform::Error &error) {
            return error.message();
        }
        return QStringLiteral("joined");
    }

    // Keeps the order getUsers() gives, and the tests compare the entire list, so a change of
    // order there fails them as well.
    QStringList driverNames()
    {
        QStringList names;
        for (const AppUser &user : awaitTask(users.getUsers())) {
            if (user.role == UserRole::driver && user.isActive)
                names.append(user.displayName);
        }
        return names;
    }

    QList<DriverInvite> pendingInvites()
    {
        QList<DriverInvite> pending;
        for (const DriverInvite &stored : awaitTask(invites.listDriverInvites())) {
            // Both conditions are needed to describe a pending invite, since the service's list
            // also returns revoked and redeemed ones.
            if (stored.isActive && !stored.acceptedBy)
                pending.append(stored);
        }
        return pending;
    }

    SupabaseMembershipService invites;
    UserService users;
    QString dee;
    QString eve;
};

TEST_F(WorkplaceJoiningTest, ADriverWhoJoinsIsAmongTheDriversAndTheInviteIsNoLongerPending)
{
    invite();
    // Fixes the starting count, so the empty list later can be put down to the redemption.
    ASSERT_EQ(pendingInvites().size(), 1);

    EXPECT_EQ(redeemAs(QStringLiteral("dee@alpha.example")), QStringLiteral("joined"));
    signInAs(UserRole::office, office);

    // The invite said "Dee" but the account was created as "Dee Newcomer", and the account's own
    // name is the one that must appear.
    EXPECT_EQ(driverNames(), (QStringList{"Amy Driver", "Dee Newcomer"}));
    EXPECT_TRUE(pendingInvites().isEmpty());
    // The redeemed invite is kept in the full list with the accepting account's id, although it
    // has dropped out of the pending one.
    const QList<DriverInvite> all = awaitTask(invites.listDriverInvites());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.front().acceptedBy, dee);
    EXPECT_FALSE(all.front().isActive);
}

TEST_F(WorkplaceJoiningTest, AnInviteRedeemedOnceIsRefusedToEveryOtherAccount)
{
    invite();
    ASSERT_EQ(redeemAs(QStringLiteral("dee@alpha.example")), QStringLiteral("joined"));

    EXPECT_EQ(redeemAs(QStringLiteral("eve@alpha.example")),
              QStringLiteral("This invite code cannot be reused."));
    signInAs(UserRole::office, office);
    EXPECT_EQ(driverNames(), (QStringList{"Amy Driver", "Dee Newcomer"}));
    // Counts rows in the table across all companies, which would also reveal a membership that
    // driverNames() filters out, such as an inactive one.
    int eveMemberships = 0;
    for (const Json &row : backend().rows(QStringLiteral("company_memberships")))
        eveMemberships += platform::json::stringAt(row, "user_id") == eve ? 1 : 0;
    EXPECT_EQ(eveMemberships, 0);
}

// The founder's own name and the zone the office setup sends reach the new workplace's view of
// its people, where the owner appears with office access.
TEST_F(WorkplaceJoiningTest, TheFounderOfANewWorkplaceIsItsOwningOfficeMember)
{
    // Eve suits this test because she has an account but no workplace and no name set at sign-up.
    awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
        QStringLiteral("eve@alpha.example"), kPassword));
    Json params = Json::object();
    params["p_company_name"] = "Eve Freight";
    // The surrounding spaces are deliberate: the name must come back as "Eve Founder".
    params["p_display_name"] = " Eve Founder ";
    params["p_timezone"] = "Europe/Dublin";
    const Json company = awaitTask(
        SupabaseClientProvider::client().rpc(QStringLiteral("bootstrap_office_company"), params));
    const QString companyId = platform::json::stringAt(company, "id");
    EXPECT_EQ(platform::json::stringAt(company, "timezone"), QStringLiteral("Europe/Dublin"));

    // The company was created by a direct call, so the test points the app session at it by hand,
    // with user and membership naming the same company.
    AppUser founder;
    founder.id = eve;
    founder.role = UserRole::office;
    founder.companyId = companyId;
    session.user = founder;
    // The id is made up here and the owner flag is left unset, so the ownership checked below must
    // come from the loaded data and not from this object.
    CompanyMembership membership;
    membership.id = QStringLiteral("9d000000-0000-4000-8000-0000000000e1");
    membership.companyId = companyId;
    membership.role = UserRole::office;
    session.membership = membership;
    const QList<AppUser> people = awaitTask(users.getUsers());
    // One person means Olive and Amy, who belong to the other workplace, do not leak into this
    // view.
    ASSERT_EQ(people.size(), 1);
    EXPECT_EQ(people.front().displayName, QStringLiteral("Eve Founder"));
    EXPECT_EQ(people.front().email, QStringLiteral("eve@alpha.example"));
    EXPECT_TRUE(people.front().accountOwner);
    EXPECT_TRUE(people.front().officeAccess);
}

} // namespace

} // namespace workplace_joining_test
