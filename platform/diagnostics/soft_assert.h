#pragma once

// For broken invariants: logs the condition with file and line, then lets the caller recover.
// Evaluates to the condition, so it can guard an early return:
//     if (!PLIM_SOFT_ASSERT(row.isObject())) return {};
#define PLIM_SOFT_ASSERT(cond)                                                                     \
    (static_cast<bool>(cond) ? true                                                                \
                             : (::platform::softAssertFailed(#cond, __FILE__, __LINE__), false))

namespace platform {
void softAssertFailed(const char *condition, const char *file, int line);
// Tests count soft-assert failures to prove an invariant held.
int softAssertFailureCount();
} // namespace platform
