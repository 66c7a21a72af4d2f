#pragma once

#include <QByteArray>

namespace platform {

// The test runner marks its processes with this variable (any non-empty value), so that the
// factories of device services hand out their stand-ins there.
inline constexpr const char *kTestRunEnvironmentVariable = "PLIMSORRA_TEST_RUN";

bool isTestRun();

} // namespace platform
