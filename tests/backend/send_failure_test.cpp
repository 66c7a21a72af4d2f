/*
 * Builds the failures a send can end in and checks which kind SendFailure sorts each into. Every
 * failure in the table is classified twice, first as thrown and then after the write error mapper
 * has rethrown it, so the kind has to survive the mapping. A second test checks the other half of
 * that bargain, that the mapped error still carries the sentence meant for the user.
 */
#include <gtest/gtest.h>

#include "backend/send_failure.h"
#include "backend/supabase_write_error_mapper.h"
#include "platform/errors/errors.h"

namespace send_failure_test {

namespace {

using platform::RestError;

// Runs the failure through the mapper and captures what it throws. The only return is in the
// handler, so the call has to throw.
std::exception_ptr asMapped(std::exception_ptr failure)
{
    try {
        SupabaseWriteErrorMapper::throwAsStateError(failure);
    } catch (...) {
        return std::current_exception();
    }
}

TEST(SendFailure, AQueueKeepsWhatMayHaveArrivedAndDropsOnlyWhatIsRefusedForGood)
{
    // An SQLSTATE outranks the HTTP status: code 08006 with status 400 is still unanswered.
    // Without a code the status decides, so 502 is unanswered and 404 is refused.
    const struct
    {
        const char *name;
        std::exception_ptr failure;
        SendFailureKind kind;
    } cases[] = {
        {"a lost connection",
         std::make_exception_ptr(platform::NetworkError(platform::NetworkError::Cause::TimedOut)),
         SendFailureKind::unanswered},
        {"a server error", std::make_exception_ptr(RestError("Bad gateway", {}, {}, {}, 502)),
         SendFailureKind::unanswered},
        {"a connection failure of the database",
         std::make_exception_ptr(RestError("offline", "08006", {}, {}, 400)),
         SendFailureKind::unanswered},
        {"a guard before anything was sent",
         std::make_exception_ptr(platform::StateError("No active workplace selected.")),
         SendFailureKind::unanswered},
        {"an answer of the wrong shape", std::make_exception_ptr(platform::TypeError("not a map")),
         SendFailureKind::unanswered},
        {"a refused permission", std::make_exception_ptr(RestError("permission denied", "42501")),
         SendFailureKind::declined},
        {"an expired session", std::make_exception_ptr(RestError("JWT expired", "PGRST303")),
         SendFailureKind::declined},
        {"a function not deployed",
         std::make_exception_ptr(RestError("Could not find the function", "PGRST202")),
         SendFailureKind::declined},
        {"an exception raised by the function",
         std::make_exception_ptr(RestError("This announcement has changed.", "P0001")),
         SendFailureKind::refused},
        {"no such row", std::make_exception_ptr(RestError("Document not found.", "P0002")),
         SendFailureKind::refused},
        {"a missing required value",
         std::make_exception_ptr(RestError("An incident type is required.", "23502")),
         SendFailureKind::refused},
        {"a row not found without a code",
         std::make_exception_ptr(RestError("Incident not found.", {}, {}, {}, 404)),
         SendFailureKind::refused},
        {"a unique violation", std::make_exception_ptr(RestError("duplicate key", "23505")),
         SendFailureKind::alreadyExists},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing raw and mapped against the same expected kind means callers may classify
        // before or after mapping.
        EXPECT_EQ(SendFailure::kindOf(c.failure), c.kind);
        EXPECT_EQ(SendFailure::kindOf(asMapped(c.failure)), c.kind) << "seen through the mapper";
    }
}

TEST(SendFailure, AMappedWriteStillReadsAsTheSentenceToShow)
{
    const std::exception_ptr mapped = asMapped(
        std::make_exception_ptr(platform::NetworkError(platform::NetworkError::Cause::Offline)));
    try {
        std::rethrow_exception(mapped);
    } catch (const platform::StateError &error) {
        // The expected text comes from map() on an equal failure, so rewording the sentence does
        // not break this test.
        EXPECT_EQ(error.message(),
                  SupabaseWriteErrorMapper::map(std::make_exception_ptr(
                      platform::NetworkError(platform::NetworkError::Cause::Offline))));
        return;
    }
    // Reached only if the rethrow did not land in the handler above, which returns.
    FAIL() << "not a StateError";
}

} // namespace

} // namespace send_failure_test
