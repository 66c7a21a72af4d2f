/*
 * Keeps the demo sign-ins in one process-wide optional, so the demo counts as active exactly while
 * that optional holds a value.
 */
#include "backend/demo_mode.h"

namespace {
std::optional<DemoSignInDetails> &current()
{
    static std::optional<DemoSignInDetails> signIn;
    return signIn;
}
} // namespace

namespace DemoMode {

void activate(DemoSignInDetails signIn)
{
    current() = std::move(signIn);
}

bool isActive()
{
    return current().has_value();
}

std::optional<DemoSignInDetails> signIn()
{
    return current();
}

void resetForTests()
{
    current().reset();
}

} // namespace DemoMode
