/*
 * Checks how calls to a server function pass on or translate failures. Plain reads let the
 * original error through, while mapped and write forms turn it into a StateError with a sentence
 * for the user. The cases set a refusal or an answer for one function on the fixture's backend,
 * run the forms against it, and compare the error type or sentence. One reader, callRecordFromRow,
 * serves all forms that read rows, so differences come from the form alone.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_call.h"
#include "backend/strict_columns.h"
#include "platform/errors/errors.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

const QString kCalledFunction = QStringLiteral("do_the_thing");
// What the mapped forms say when an answer has the wrong shape and the error has no sentence fit
// for the user.
const char *const kCallSaveSentence = "Unable to save. Check the details and try again.";

struct CallRecord
{
    QString name;
};

// Text names fail the read with a TypeError; a blank id with the carried sentence.
CallRecord callRecordFromRow(const Json &row)
{
    // The id is read only for its check and then dropped. It comes first, so a row lacking both
    // fields fails with the id's sentence.
    SupabaseRowMappers::StrictColumns::requiredId(row, QStringLiteral("Call record"), "id");
    return CallRecord{SupabaseRowMappers::StrictColumns::requiredText(row, "name")};
}

Json callRow(const char *name)
{
    return Json{{"id", "r1"}, {"name", name}};
}

// Each server-function form, run to its end; reads pass failures on, writes map them.
struct CallForm
{
    const char *name;
    bool mapsFailures;
    // Runs the call to its end and throws its failure out of awaitTask(), so that one loop can
    // check forms with different result types.
    std::function<void()> run;
};

QList<CallForm> everyCallForm()
{
    using namespace RepositoryCall;
    return {
        {"call", false, [] { awaitTask(call(kCalledFunction, Json::object())); }},
        {"listCall", false,
         [] { awaitTask(listCall(kCalledFunction, Json::object(), &callRecordFromRow)); }},
        {"objectCall", false,
         [] { awaitTask(objectCall(kCalledFunction, Json::object(), &callRecordFromRow)); }},
        {"mappedCall", true, [] { awaitTask(mappedCall(kCalledFunction, Json::object())); }},
        {"mappedCall with a reader", true,
         [] { awaitTask(mappedCall(kCalledFunction, Json::object(), &callRecordFromRow)); }},
        {"mappedListCall", true,
         [] { awaitTask(mappedListCall(kCalledFunction, Json::object(), &callRecordFromRow)); }},
        {"writeCall without a reader", true,
         [] { awaitTask(writeCall(kCalledFunction, Json::object())); }},
        {"writeCall", true,
         [] { awaitTask(writeCall(kCalledFunction, Json::object(), &callRecordFromRow)); }},
        {"writeFirstCall", true,
         [] { awaitTask(writeFirstCall(kCalledFunction, Json::object(), &callRecordFromRow)); }},
        {"mapped work", true,
         [] {
             // The same objectCall that passes failures on in the third entry; wrapping it in
             // mapped() is enough to get the sentence instead.
             awaitTask(mapped(objectCall(kCalledFunction, Json::object(), &callRecordFromRow)));
         }},
    };
}

class RepositoryCallTest : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        configureClient();
    }
};

TEST_F(RepositoryCallTest, ARefusalPassesOnFromReadsAndBecomesTheSentenceOfWrites)
{
    // Set once for the function, so all ten forms below meet the same refusal: three pass it on
    // and seven map it.
    refuse(kCalledFunction, QStringLiteral("permission denied for function"),
           QStringLiteral("42501"));
    for (const CallForm &form : everyCallForm()) {
        SCOPED_TRACE(form.name);
        if (form.mapsFailures)
            testsupport::expectStateError(form.run, "You do not have permission for this action.");
        else
            EXPECT_THROW(form.run(), platform::RestError);
    }
}

TEST_F(RepositoryCallTest, AnAnswerThatCannotBeReadFailsReadsAsReadAndWritesAsTheirSentence)
{
    const struct
    {
        const char *name;
        Json answer;
        // True where the plain read throws a TypeError; false where it already throws a StateError
        // with a sentence of its own.
        bool readFailsOnTheKind;
        // Expected from the mapped forms in either case. A name of 7 ends in the general sentence,
        // but the missing id keeps its own, because mapping leaves a StateError's sentence as it
        // is.
        const char *writeSentence;
    } answers[] = {
        {"text where a list belongs", Json("done"), true, kCallSaveSentence},
        {"a record whose name is a number", Json::array({Json{{"id", "r1"}, {"name", 7}}}), true,
         kCallSaveSentence},
        {"a record without an id", Json::array({Json{{"name", "Ann"}}}), false,
         "Call record id is missing."},
    };
    const auto read = [] {
        awaitTask(RepositoryCall::listCall(kCalledFunction, Json::object(), &callRecordFromRow));
    };
    const auto mappedRead = [] {
        awaitTask(
            RepositoryCall::mappedListCall(kCalledFunction, Json::object(), &callRecordFromRow));
    };
    const auto write = [] {
        awaitTask(
            RepositoryCall::writeFirstCall(kCalledFunction, Json::object(), &callRecordFromRow));
    };
    for (const auto &a : answers) {
        SCOPED_TRACE(a.name);
        answer(kCalledFunction, a.answer);
        // Only the unmapped read tells the two kinds of failure apart; the mapped read and the
        // write are checked alike.
        if (a.readFailsOnTheKind)
            EXPECT_THROW(read(), platform::TypeError);
        else
            testsupport::expectStateError(read, a.writeSentence);
        testsupport::expectStateError(mappedRead, a.writeSentence);
        testsupport::expectStateError(write, a.writeSentence);
    }
}

TEST_F(RepositoryCallTest, AOneRecordWriteTakesAnObjectOrTheFirstOfAListAndRefusesAnEmptyList)
{
    const auto firstName = [] {
        return awaitTask(RepositoryCall::writeFirstCall(kCalledFunction, Json::object(),
                                                        &callRecordFromRow))
            .name;
    };
    answer(kCalledFunction, callRow("Ann"));
    EXPECT_EQ(firstName(), "Ann");
    // Two records are no error: the first is taken and Cal is ignored.
    answer(kCalledFunction, Json::array({callRow("Ben"), callRow("Cal")}));
    EXPECT_EQ(firstName(), "Ben");
    answer(kCalledFunction, Json::array());
    // An empty list has the right shape but no record, so it gets a sentence naming the function,
    // not the general one.
    testsupport::expectStateError(firstName, "No data returned from do_the_thing.");

    // A one-object write takes no list at all.
    answer(kCalledFunction, Json::array({callRow("Ben")}));
    // Even a list of exactly one record, which writeFirstCall accepts, is refused by writeCall.
    testsupport::expectStateError(
        [] {
            awaitTask(
                RepositoryCall::writeCall(kCalledFunction, Json::object(), &callRecordFromRow));
        },
        kCallSaveSentence);
}

} // namespace
