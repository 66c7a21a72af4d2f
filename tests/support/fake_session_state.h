#pragma once

#include <optional>

#include "app/session_state.h"

namespace testsupport {

// A session whose user and membership the test sets. While it lives it is the process-wide
// session; it unregisters itself when it goes.
class FakeSessionState final : public SessionState
{
public:
    FakeSessionState();
    ~FakeSessionState() override;
    FakeSessionState(const FakeSessionState &) = delete;
    FakeSessionState &operator=(const FakeSessionState &) = delete;

    std::optional<AppUser> currentUser() const override;
    std::optional<CompanyMembership> activeMembership() const override;

    std::optional<AppUser> user;
    std::optional<CompanyMembership> membership;
};

} // namespace testsupport
