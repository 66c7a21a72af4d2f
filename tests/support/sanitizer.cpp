#include "support/sanitizer.h"

bool testsupport::underSanitizer()
{
    // g++ defines it for -fsanitize=address, which the sanitized build always has beside
    // -fsanitize=undefined (cmake/PlimSorraOptions.cmake).
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

std::chrono::milliseconds testsupport::waitLimit(std::chrono::milliseconds limit)
{
    constexpr int kSanitizedSlowdown = 5;
    return underSanitizer() ? limit * kSanitizedSlowdown : limit;
}
