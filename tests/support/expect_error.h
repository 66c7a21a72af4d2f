#pragma once

#include <QString>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"

namespace testsupport {

// The message of the StateError the call throws; a test failure when it throws none.
template <typename F> QString stateErrorMessage(F &&call)
{
    try {
        call();
    } catch (const platform::StateError &e) {
        return e.message();
    }
    ADD_FAILURE() << "no StateError was thrown";
    return {};
}

template <typename F> void expectStateError(F &&call, const char *message)
{
    EXPECT_EQ(stateErrorMessage(std::forward<F>(call)).toStdString(), message);
}

} // namespace testsupport
