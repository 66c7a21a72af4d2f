#pragma once

#include <chrono>
#include <gtest/gtest.h>

namespace testsupport {

// Whether this build runs under AddressSanitizer and UndefinedBehaviorSanitizer
// (scripts/test --sanitize).
bool underSanitizer();

// The time limit of a wait for the app (pumpUntil, awaitTask): as given, or several times longer
// under the sanitizers, where every memory access is checked and the code runs several times
// slower. Such a limit only guards against a step that never ends, so a slow build must not
// trip it.
std::chrono::milliseconds waitLimit(std::chrono::milliseconds limit);

} // namespace testsupport

// Skips a case that bounds elapsed time or memory when the build is sanitized: the sanitizers
// slow every access down and hold freed memory back in quarantine, so the bound would measure
// them rather than the code. The reason says which bound.
#define SKIP_UNDER_SANITIZER(reason)                                                               \
    if (!testsupport::underSanitizer()) {                                                          \
    } else                                                                                         \
        GTEST_SKIP() << "under the sanitizer: " << (reason)
