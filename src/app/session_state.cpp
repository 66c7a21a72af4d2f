/*
 * Holds the process-wide session as a raw, unowned pointer and answers with a static signed-out
 * object while it is null, so instance() has something to return before registration.
 */
#include "app/session_state.h"

namespace {

class SignedOutSession final : public SessionState
{
public:
    std::optional<AppUser> currentUser() const override { return std::nullopt; }
    std::optional<CompanyMembership> activeMembership() const override { return std::nullopt; }
};

const SessionState *g_session = nullptr;

} // namespace

SessionState::~SessionState() = default;

const SessionState &SessionState::instance()
{
    static const SignedOutSession signedOut;
    return g_session ? *g_session : signedOut;
}

void SessionState::setInstance(const SessionState *session)
{
    g_session = session;
}
