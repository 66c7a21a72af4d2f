#include "platform/diagnostics/test_run.h"

#include <QtGlobal>

namespace platform {

bool isTestRun()
{
    return !qEnvironmentVariableIsEmpty(kTestRunEnvironmentVariable);
}

} // namespace platform
