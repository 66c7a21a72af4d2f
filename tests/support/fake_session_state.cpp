/*
 * Registers itself as the process-wide session while it lives and answers from its public fields,
 * so changes show at the next call.
 */
#include "support/fake_session_state.h"

namespace testsupport {

FakeSessionState::FakeSessionState()
{
    SessionState::setInstance(this);
}

FakeSessionState::~FakeSessionState()
{
    SessionState::setInstance(nullptr);
}

std::optional<AppUser> FakeSessionState::currentUser() const
{
    return user;
}

std::optional<CompanyMembership> FakeSessionState::activeMembership() const
{
    return membership;
}

} // namespace testsupport
