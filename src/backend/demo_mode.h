#pragma once

#include <QString>
#include <optional>

// Whether the application runs on the demo workplace in this computer's local backend, and the
// office sign-in the demo was seeded with (shown by the demo banner). Set once at start-up by
// the host, before the first window shows.
struct DemoSignInDetails
{
    QString email;
    QString password;
};

namespace DemoMode {
void activate(DemoSignInDetails signIn);
bool isActive();
std::optional<DemoSignInDetails> signIn();
// Tests only.
void resetForTests();
} // namespace DemoMode
