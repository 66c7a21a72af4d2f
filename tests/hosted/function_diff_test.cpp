#include <gtest/gtest.h>
#include <iostream>

#include "hosted/function_cases.h"
#include "hosted/hosted_world.h"
#include "platform/json/json.h"

namespace function_diff_test {

namespace {

using hosted::FunctionCase;

// The cluster is the process's: it ends with the last case, before the application object.
class HostedWorldEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { hosted::HostedWorld::shutDown(); }
};

[[maybe_unused]] ::testing::Environment *const hostedWorldEnvironment
    = ::testing::AddGlobalTestEnvironment(new HostedWorldEnvironment);

std::string pretty(const Json &value)
{
    return value.dump(2);
}

class ServerFunctionDiff : public ::testing::TestWithParam<FunctionCase>
{ };

// Each case calls one server function on the local backend and on the migrated PostgreSQL as
// the same caller, and compares what both answered and what both changed.
TEST_P(ServerFunctionDiff, AnswersAndChangesAsTheLocalBackendDoes)
{
    const FunctionCase &call = GetParam();
    if (call.expect.startsWith(QLatin1String("unreadable: ")))
        FAIL() << "supabase/tests/functions/" << call.area.toStdString()
               << ".json: " << call.expect.toStdString();
    if (const auto reason = hosted::HostedWorld::unavailable())
        GTEST_SKIP() << reason->toStdString();
    hosted::CaseRun run;
    try {
        run = hosted::HostedWorld::instance().run(call);
    } catch (const std::exception &e) {
        FAIL() << e.what();
    }
    const std::string where = call.area.toStdString() + ".json, " + call.function.toStdString()
        + ": \"" + call.name.toStdString() + "\" as " + call.caller.toStdString();
    EXPECT_EQ(run.localOutcome.toStdString(), call.expect.toStdString())
        << where << ": the local backend's answer is not the one the case is about\n"
        << pretty(run.local);
    const Json &result = run.local["answer"].value("result", Json());
    for (const auto &[column, value] : run.answerHas.items()) {
        // "attendance.evidence_ids" names a column of an object inside the answer.
        Json held = result;
        for (const QString &key : QString::fromStdString(column).split(QLatin1Char('.')))
            held = held.is_object() ? held.value(key.toStdString(), Json()) : Json();
        EXPECT_EQ(held, value) << where << ": the answer's " << column << " is not the one asked";
    }
    if (!run.rowsHave.empty()) {
        EXPECT_TRUE(result.is_array() && !result.empty())
            << where << ": the answer lists no rows to hold " << run.rowsHave.dump();
        for (const Json &row : result.is_array() ? result : Json::array()) {
            for (const auto &[column, value] : run.rowsHave.items())
                EXPECT_EQ(row.is_object() ? row.value(column, Json()) : Json(), value)
                    << where << ": a row's " << column << " is not the one asked";
        }
    }
    if (call.answerRows) {
        EXPECT_EQ(result.is_array() ? int(result.size()) : -1, *call.answerRows)
            << where << ": the answer does not list the rows asked";
    }
    // For writing cases: one line per case of what it expects and what each side answered.
    if (!qEnvironmentVariableIsEmpty("PLIMSORRA_HOSTED_OUTCOMES")) {
        const auto outcomeOf = [](const Json &side) {
            const Json &answer = side["answer"];
            return answer.contains("error") ? answer["error"].value("code", std::string("?"))
                                            : std::string("ok");
        };
        std::cout << "OUTCOME " << call.testName().toStdString()
                  << " expect=" << call.expect.toStdString() << " local=" << outcomeOf(run.local)
                  << " hosted=" << outcomeOf(run.hosted)
                  << (run.local == run.hosted ? " same" : " differ") << "\n";
    }
    // For writing a case: what both sides answered, even when they agree.
    if (!qEnvironmentVariableIsEmpty("PLIMSORRA_HOSTED_SHOW"))
        std::cout << where << "\n" << pretty(run.local) << "\n";
    EXPECT_TRUE(run.local == run.hosted) << where << "\n--- local backend:\n"
                                         << pretty(run.local) << "\n--- PostgreSQL:\n"
                                         << pretty(run.hosted);
}

std::string caseName(const ::testing::TestParamInfo<FunctionCase> &info)
{
    return info.param.testName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ServerFunctionDiff,
    ::testing::ValuesIn(hosted::loadFunctionCases(hosted::functionCaseFolder())), caseName);

} // namespace

} // namespace function_diff_test
