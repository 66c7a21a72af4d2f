/*
 * Checks that the process-wide SessionState reads as signed out while no session is registered,
 * that constructing a FakeSessionState makes it the current instance, and that its destruction at
 * the end of the inner block brings the signed-out answer back.
 */
#include <gtest/gtest.h>

#include "app/session_state.h"
#include "support/fake_session_state.h"

namespace {

TEST(SessionState, ProcessReadsSignedOutUntilASessionRegisters)
{
    EXPECT_FALSE(SessionState::instance().currentUser().has_value());
    EXPECT_FALSE(SessionState::instance().activeMembership().has_value());

    {
        testsupport::FakeSessionState session;
        AppUser user;
        user.id = QStringLiteral("u-1");
        session.user = user;
        EXPECT_EQ(&SessionState::instance(), &session);
        EXPECT_EQ(SessionState::instance().currentUser()->id, QStringLiteral("u-1"));
    }

    EXPECT_FALSE(SessionState::instance().currentUser().has_value());
}

} // namespace
