/*
 * Runs a call and turns the StateError it throws into text a test can compare. stateErrorMessage()
 * fails the test when nothing is thrown and lets other exceptions through, while
 * stateFailureText() puts both cases into its result.
 */
#include "support/expect_error.h"

#include <gtest/gtest.h>

#include "platform/errors/errors.h"

namespace testsupport {

QString stateErrorMessage(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::StateError &e) {
        return e.message();
    }
    // Records the failure without ending the test, so the caller gets an empty string.
    ADD_FAILURE() << "no StateError was thrown";
    return {};
}

void expectStateError(const std::function<void()> &call, const char *message)
{
    EXPECT_EQ(stateErrorMessage(call).toStdString(), message);
}

QString stateFailureText(const std::function<void()> &call)
{
    try {
        call();
    } catch (const platform::StateError &error) {
        return error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("<not a StateError: %1>").arg(QString::fromUtf8(error.what()));
    }
    return QStringLiteral("<no failure>");
}

} // namespace testsupport
