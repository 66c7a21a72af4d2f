#include "platform/diagnostics/soft_assert.h"

#include <QLoggingCategory>
#include <atomic>

Q_LOGGING_CATEGORY(lcSoftAssert, "plimsorra.assert")

namespace platform {

namespace {
std::atomic<int> failures{0};
}

void softAssertFailed(const char *condition, const char *file, int line)
{
    ++failures;
    qCWarning(lcSoftAssert, "Soft assertion failed: %s (%s:%d)", condition, file, line);
}

int softAssertFailureCount()
{
    return failures.load();
}

} // namespace platform
