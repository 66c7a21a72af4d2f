/*
 * Checks how CompanyScope finds the current workplace and how its guards refuse a caller without
 * the required role. Each test fills a fake session, then reads the scope's result or the message
 * of the error it throws. A scope made without arguments reads the process-wide session, and one
 * given a session reads that one. In both cases the session is read at the time of the call, so a
 * scope stays valid across a workplace switch. The last test adds a backend to show that refused
 * guards send no request.
 */
#include <gtest/gtest.h>

#include "backend/company_scope.h"
#include "platform/errors/errors.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"

namespace {

const QString kNoWorkplace = QStringLiteral("No active workplace selected.");
const QString kNoProfile = QStringLiteral("No authenticated PlimSorra user profile is available.");
const QString kOfficeOnly = QStringLiteral("Office access is required for this operation.");
const QString kDriverOnly = QStringLiteral("Driver access is required for this operation.");
// Stands for a guard that returned without throwing; it differs from every message above, so one
// text column can hold either outcome.
const QString kPassed = QStringLiteral("<passed>");

AppUser user(UserRole role, QString companyId, bool officeAccess = false)
{
    AppUser u;
    u.id = QStringLiteral("u-1");
    u.role = role;
    u.companyId = std::move(companyId);
    u.officeAccess = officeAccess;
    return u;
}

CompanyMembership membership(QString companyId)
{
    CompanyMembership m;
    m.id = QStringLiteral("m-1");
    m.companyId = std::move(companyId);
    return m;
}

// Turns a guard's result into text so that the tables can list it. Only StateError is caught; any
// other exception leaves the function and fails the test.
template <typename F> QString outcome(F &&guard)
{
    try {
        guard();
    } catch (const platform::StateError &error) {
        return error.message();
    }
    return kPassed;
}

// A membership decides the workplace whenever there is one, even if its company id is empty: the
// lookup then fails instead of falling back to the user's company. The user's id is used only when
// there is no membership.
TEST(CompanyScope, WorkplaceComesFromTheMembershipElseTheUserAndIsNeverEmpty)
{
    struct Case
    {
        const char *name;
        std::optional<AppUser> user;
        std::optional<CompanyMembership> membership;
        QString expected; // the company id, or the failure
    };
    const Case cases[] = {
        {"signed out", std::nullopt, std::nullopt, kNoWorkplace},
        {"membership without user", std::nullopt, membership("c-m"), "c-m"},
        {"membership wins over user", user(UserRole::office, "c-u"), membership("c-m"), "c-m"},
        {"user without membership", user(UserRole::driver, "c-u"), std::nullopt, "c-u"},
        {"empty membership id does not fall back", user(UserRole::office, "c-u"), membership(""),
         kNoWorkplace},
        {"user with empty company id", user(UserRole::office, ""), std::nullopt, kNoWorkplace},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Creating the fake registers it as the process-wide session, which is how the
        // CompanyScope made below finds it. It must therefore exist before the lookup.
        testsupport::FakeSessionState session;
        session.user = c.user;
        session.membership = c.membership;
        QString found;
        const QString result = outcome([&] { found = CompanyScope().requiredCompanyId(); });
        // A successful lookup is compared by the id found, a failed one by its message, so both
        // fit in the single expected column.
        EXPECT_EQ(result == kPassed ? found : result, c.expected);
    }
}

// The office access flag does not open the office guard: a driver who has it is still refused
// there and still passes the driver guard.
TEST(CompanyScope, GuardsTestTheRoleTheSessionGaveNotTheOfficeAccessFlag)
{
    struct Case
    {
        const char *name;
        std::optional<AppUser> user;
        QString profile;
        QString office;
        QString driver;
    };
    const Case cases[] = {
        {"signed out", std::nullopt, kNoProfile, kNoProfile, kNoProfile},
        {"office user", user(UserRole::office, "c-1", true), kPassed, kPassed, kDriverOnly},
        {"driver", user(UserRole::driver, "c-1"), kPassed, kOfficeOnly, kPassed},
        {"driver with office access", user(UserRole::driver, "c-1", true), kPassed, kOfficeOnly,
         kPassed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FakeSessionState session;
        session.user = c.user;
        // The membership is the same in every case, including the signed-out one, so only the user
        // can change the outcome.
        session.membership = membership("c-1");
        const CompanyScope scope;
        EXPECT_EQ(outcome([&] { scope.requireProfile(); }), c.profile);
        EXPECT_EQ(outcome([&] { scope.requireOfficeProfile(); }), c.office);
        EXPECT_EQ(outcome([&] { scope.requireDriverProfile(); }), c.driver);
        // Both sides are optional, so the signed-out case expects no profile here, while
        // requireProfile throws.
        EXPECT_EQ(scope.currentProfile(), c.user);
    }
}

TEST(CompanyScope, ScopeMadeBeforeAWorkplaceSwitchSeesTheNewWorkplace)
{
    testsupport::FakeSessionState session;
    session.user = user(UserRole::office, "c-old");
    session.membership = membership("c-old");
    // Made once and kept through both changes below; a scope that copied the session here would go
    // on answering c-old.
    const CompanyScope scope;
    EXPECT_EQ(scope.requiredCompanyId(), "c-old");

    session.user = user(UserRole::driver, "c-new");
    session.membership = membership("c-new");
    EXPECT_EQ(scope.requiredCompanyId(), "c-new");
    // The role follows the switch as well: the same scope belonged to an office user before and
    // now belongs to a driver.
    EXPECT_EQ(outcome([&] { scope.requireOfficeProfile(); }), kOfficeOnly);

    session.user.reset();
    session.membership.reset();
    EXPECT_EQ(outcome([&] { scope.requiredCompanyId(); }), kNoWorkplace);
}

TEST(CompanyScope, ScopeOverAGivenSessionReadsThatSession)
{
    testsupport::FakeSessionState processWide;
    processWide.membership = membership("c-process");
    testsupport::FakeSessionState other;
    // The second fake registered itself; put the first one back as the process-wide session.
    SessionState::setInstance(&processWide);
    other.membership = membership("c-other");

    // The two sessions name different companies, so reading the wrong one would show in the id.
    EXPECT_EQ(CompanyScope(other).requiredCompanyId(), "c-other");
    EXPECT_EQ(CompanyScope().requiredCompanyId(), "c-process");
}

// Supplies the backend whose request log the test reads.
class CompanyScopeOnBackendTest : public testsupport::ConfiguredBackendFixture
{ };

TEST_F(CompanyScopeOnBackendTest, GuardsFailWithoutAnyRequest)
{
    // The client is configured so that an empty log means the guards sent nothing, not that no
    // request could be made.
    configureClient();
    testsupport::FakeSessionState session;
    const CompanyScope scope;
    EXPECT_EQ(outcome([&] { scope.requiredCompanyId(); }), kNoWorkplace);

    session.user = user(UserRole::driver, "c-1");
    EXPECT_EQ(outcome([&] { scope.requireOfficeProfile(); }), kOfficeOnly);
    // Office access is set here too, and an office user is still refused by the driver guard.
    session.user = user(UserRole::office, "c-1", true);
    EXPECT_EQ(outcome([&] { scope.requireDriverProfile(); }), kDriverOnly);

    EXPECT_TRUE(backend().requestLog().isEmpty());
}

} // namespace
