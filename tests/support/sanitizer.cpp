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
    // 1 in a plain build, several in a sanitized one (cmake/PlimSorraOptions.cmake).
    return limit * PLIMSORRA_TEST_TIME_SCALE;
}
