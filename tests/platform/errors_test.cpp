/*
 * Pins down how platform errors turn into text. The main table builds one error per row and
 * compares the message, the member text form, the free textFormOf and what() with fixed strings,
 * so a changed prefix or separator fails here. The other tests cover the fields behind the text,
 * the causes of a network failure, the text made from foreign exceptions and empty exception
 * pointers, and catching through the common base.
 */
#include "platform/errors/errors.h"

#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

#include "platform/json/json.h"

namespace errors_test {

using namespace platform;

TEST(Errors, TextFormsCarryTheKindPrefixTheMappersLookFor)
{
    struct Case
    {
        const char *name;
        // Held by pointer to the base so that the derived object stays whole; storing an Error by
        // value would slice off the part that supplies the prefix.
        std::shared_ptr<Error> error;
        QString message;
        QString text;
    };
    // The expected texts also fix how absent parts read. The empty hint of the "rest" row and the
    // missing status and code of "auth without status" print as null, while an ArgumentError
    // without a message drops the colon too and reads just "Invalid argument(s)".
    const Case cases[] = {
        {"state", std::make_shared<StateError>("No active workplace selected."),
         "No active workplace selected.", "Bad state: No active workplace selected."},
        {"argument with text", std::make_shared<ArgumentError>(QStringLiteral("Bad id")), "Bad id",
         "Invalid argument(s): Bad id"},
        {"argument without message", std::make_shared<ArgumentError>(), "", "Invalid argument(s)"},
        {"argument with a number", std::make_shared<ArgumentError>(Json(42)), "42",
         "Invalid argument(s): 42"},
        {"range",
         std::make_shared<ArgumentError>(QStringLiteral("Value 9 not in range 0..5"),
                                         ArgumentError::Kind::Range),
         "Value 9 not in range 0..5", "RangeError: Value 9 not in range 0..5"},
        {"format", std::make_shared<FormatError>("Unexpected character"), "Unexpected character",
         "FormatException: Unexpected character"},
        {"type", std::make_shared<TypeError>("Expected text"), "Expected text",
         "TypeError: Expected text"},
        {"rest", std::make_shared<RestError>("duplicate key", "23505", "Key exists", "", 409),
         "duplicate key",
         "PostgrestException(message: duplicate key, code: 23505, details: Key exists, hint: "
         "null)"},
        {"auth",
         std::make_shared<AuthError>("Invalid login credentials", 400,
                                     QStringLiteral("invalid_credentials")),
         "Invalid login credentials",
         "AuthException(message: Invalid login credentials, statusCode: 400, code: "
         "invalid_credentials)"},
        {"auth without status", std::make_shared<AuthError>("Session missing"), "Session missing",
         "AuthException(message: Session missing, statusCode: null, code: null)"},
        {"storage", std::make_shared<StorageError>("Object not found", 404, "not_found"),
         "Object not found",
         "StorageException(message: Object not found, statusCode: 404, error: not_found)"},
        {"domain", std::make_shared<DomainException>("DefectException", "Defect not found."),
         "Defect not found.", "DefectException: Defect not found."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error->message(), c.message);
        EXPECT_EQ(c.error->textForm(), c.text);
        // Called through a reference to the base, so the free function has to reach the derived
        // kind's text. The next check decodes what() as UTF-8 and expects the same characters.
        EXPECT_EQ(textFormOf(*c.error), c.text);
        EXPECT_EQ(QString::fromUtf8(c.error->what()), c.text);
    }
}

TEST(Errors, RestErrorKeepsItsFields)
{
    const RestError error("Permission denied", "42501", "row-level security", "Sign in", 403);
    EXPECT_EQ(error.code(), QStringLiteral("42501"));
    EXPECT_EQ(error.details(), QStringLiteral("row-level security"));
    EXPECT_EQ(error.hint(), QStringLiteral("Sign in"));
    EXPECT_EQ(error.httpStatus(), 403);
    // The argument stays a Json value beside its text: 7 comes back as the number 7. With no
    // argument messageValue() is empty, which differs from a message that is a Json null.
    const ArgumentError withNumber(Json(7));
    ASSERT_TRUE(withNumber.messageValue());
    EXPECT_EQ(*withNumber.messageValue(), Json(7));
    EXPECT_FALSE(ArgumentError().messageValue());
}

TEST(Errors, EveryNetworkFailureReadsAsANetworkException)
{
    const NetworkError::Cause causes[] = {
        NetworkError::Cause::Refused, NetworkError::Cause::TimedOut,
        NetworkError::Cause::HostLookup, NetworkError::Cause::Offline, NetworkError::Cause::Other};
    // The detail is appended to the wording of the cause, so the message ends in ": socket closed"
    // for all five causes. Without a detail the text stops after the wording, as the last check
    // shows with "Connection refused".
    for (NetworkError::Cause cause : causes) {
        const NetworkError error(cause, QStringLiteral("socket closed"));
        SCOPED_TRACE(error.textForm().toStdString());
        EXPECT_EQ(error.cause(), cause);
        EXPECT_TRUE(error.textForm().startsWith(QStringLiteral("NetworkException: ")));
        EXPECT_TRUE(error.textForm().toLower().contains(QStringLiteral("network")));
        EXPECT_TRUE(error.message().endsWith(QStringLiteral(": socket closed")));
    }
    EXPECT_EQ(NetworkError(NetworkError::Cause::Refused).textForm(),
              QStringLiteral("NetworkException: Connection refused"));
}

TEST(Errors, TextFormOfAnyCaughtFailure)
{
    // A standard exception has no kind prefix, so its what() is the whole text, both directly and
    // through an exception_ptr.
    EXPECT_EQ(textFormOf(std::runtime_error("boom")), QStringLiteral("boom"));
    EXPECT_EQ(textFormOf(std::make_exception_ptr(StateError("Nope"))),
              QStringLiteral("Bad state: Nope"));
    EXPECT_EQ(textFormOf(std::make_exception_ptr(std::logic_error("bad logic"))),
              QStringLiteral("bad logic"));
    // A thrown int is no std::exception and offers no text, hence the fixed fallback. An empty
    // exception_ptr holds nothing to rethrow and has its own answer, "null".
    EXPECT_EQ(textFormOf(std::make_exception_ptr(42)), QStringLiteral("Unknown error"));
    EXPECT_EQ(textFormOf(std::exception_ptr()), QStringLiteral("null"));
}

TEST(Errors, CatchableByKindAndAsTheCommonBase)
{
    try {
        throw DomainException("AttendanceException", "Already checked in.");
    } catch (const Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Already checked in."));
    }
    // Handlers written for std::exception catch these errors too, so code that knows nothing of
    // the platform types still sees them.
    EXPECT_THROW(throw StateError("x"), std::exception);
    EXPECT_THROW(throw ArgumentError(), Error);
}

TEST(Errors, ArgumentErrorTakesAMessageOfAnyKind)
{
    EXPECT_EQ(ArgumentError("literal").messageValue(), Json("literal"));
    EXPECT_EQ(ArgumentError(QStringLiteral("text")).messageValue(), Json("text"));
    // The text follows the Json text form: a whole real keeps its fraction, so 2.0 reads "2.0" and
    // not "2", and a string inside an array loses its quotes, so [1, "a"] reads "[1, a]".
    EXPECT_EQ(ArgumentError(Json(2.0)).message(), QStringLiteral("2.0"));
    EXPECT_EQ(ArgumentError(Json::array({1, "a"})).textForm(),
              QStringLiteral("Invalid argument(s): [1, a]"));
    // A null passed as the message still counts as a message, so the colon and "null" appear,
    // unlike in the form without an argument.
    EXPECT_EQ(ArgumentError(Json(nullptr)).textForm(), QStringLiteral("Invalid argument(s): null"));
    EXPECT_EQ(ArgumentError("x", ArgumentError::Kind::Index).kind(), ArgumentError::Kind::Index);
}

} // namespace errors_test
