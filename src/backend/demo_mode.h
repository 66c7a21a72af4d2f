#pragma once

#include <QString>
#include <optional>

// Whether the application runs on the demo workplace in this computer's local backend, and the
// sign-ins the demo was seeded with (shown by the demo banner). Set once at start-up by the
// host, before the first window shows.
struct DemoSignInDetails
{
    // The office user's.
    QString email;
    QString password;
    // The demo driver's; empty when the demo has none.
    QString driverEmail{};
    QString driverPassword{};
    // For trying the invite join and a shared device's registration; empty when there are none.
    QString inviteCode{};
    QString setupCode{};
};

namespace DemoMode {
void activate(DemoSignInDetails signIn);
bool isActive();
std::optional<DemoSignInDetails> signIn();
// Tests only.
void resetForTests();
} // namespace DemoMode
