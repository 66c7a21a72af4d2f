/*
 * Pins down which sentence a user sees for a given failure. The small helpers wrap errors in a
 * std::exception_ptr without throwing, tables of rows pair each one with its expected text, and a
 * shared loop passes it to UserFacingError::from. Numbers at the start of row names give the step
 * expected to answer; one test covers the steps singly, another feeds inputs that fit two steps to
 * fix their order. Later tests cover keychain failures, the fallback and the separate displayText
 * function, which gives an error's own words.
 */
#include "backend/user_facing_error.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "attendance/attendance_exception.h"
#include "checks/defect.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"

namespace user_facing_error_test {

namespace {

// Differs from the default "Something went wrong.", so a result equal to this one proves that the
// caller's fallback was used.
const QString kFallback = QStringLiteral("Unable to load the rota.");
// The REST step answers with the first half only, without "Contact your office.", which lets the
// tests tell the keyword step from the write mapper.
const QString kPermission
    = QStringLiteral("You do not have permission for this action. Contact your office.");
const QString kRegistration = QStringLiteral("A vehicle with this registration already exists.");
const QString kOutOfService
    = QStringLiteral("That vehicle is out of service and cannot be assigned.");
const QString kInvalidForCompany
    = QStringLiteral("Invalid driver, depot, or vehicle for this company.");
const QString kNetwork
    = QStringLiteral("Network unavailable. Check your connection and try again. PlimSorra will not "
                     "mark this as complete until the server confirms.");
const QString kSignIn
    = QStringLiteral("Sign-in failed. Check your username or email and password.");
const QString kUpload
    = QStringLiteral("Upload failed. Your details were kept \u2014 try again shortly.");
const QString kStoredData
    = QStringLiteral("Some stored data could not be read. Pull to refresh or ask office.");

// Decodes the text as UTF-8, so a caller holding a QString must pass toUtf8() for non-ASCII
// characters to survive.
std::exception_ptr stateError(const char *message)
{
    return std::make_exception_ptr(platform::StateError(QString::fromUtf8(message)));
}

// The type is passed as text, and the result depends on it: "AttendanceException" and
// "ShiftVehicleUsageException" yield their message, "DefectException" ends in the fallback.
std::exception_ptr domain(const char *type, const char *message)
{
    return std::make_exception_ptr(
        platform::DomainException(QString::fromUtf8(type), QString::fromUtf8(message)));
}

// A bare runtime_error has no telling type, so only the words in its message can select a step.
std::exception_ptr plain(const char *what)
{
    return std::make_exception_ptr(std::runtime_error(what));
}

// The name serves only the failure trace and is not copied, so it has to outlive the row; string
// literals do.
struct Case
{
    const char *name;
    std::exception_ptr error;
    QString expected;
};

void expectCases(const std::vector<Case> &cases)
{
    // EXPECT_EQ does not stop the loop, so one run reports each failing row, and the trace tells
    // which row it was. Converting to std::string makes gtest print readable text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserFacingError::from(c.error, kFallback).toStdString(),
                  c.expected.toStdString());
    }
}

// Obtains the parser's real exception by making it fail on an object cut off before its value, so
// the test does not depend on how that exception is built.
std::exception_ptr jsonSyntaxFailure()
{
    try {
        const Json parsed = Json::parse("{\"a\": ");
        // Reached only if the broken text parses; the failure is recorded here and the empty
        // pointer returned below.
        ADD_FAILURE() << parsed.dump();
    } catch (...) {
        // The returned pointer keeps the exception alive after the handler ends.
        return std::current_exception();
    }
    return {};
}

TEST(UserFacingError, EachStepGivesItsSentence)
{
    // Texts are chosen to fit their own step and no earlier one: "Registration already exists"
    // lacks "duplicate" and "Duplicate registration AB12" lacks "already exists", so steps 3 and 4
    // are tested apart. "PERMISSION_DENIED" and "outOfService" show that letter case must not
    // matter. In step 12 the two leading blanks and the trailing one go, while inner blanks stay.
    expectCases({
        {"1 REST error through the write mapper",
         std::make_exception_ptr(
             platform::RestError(QStringLiteral("duplicate key"), QStringLiteral("23505"),
                                 QStringLiteral("Key (registration)=(AB12) already exists."))),
         kRegistration},
        {"2 permission-denied", plain("permission-denied: rules"), kPermission},
        {"2 permission_denied", plain("PERMISSION_DENIED"), kPermission},
        {"2 missing or insufficient permissions", plain("Missing or insufficient permissions."),
         kPermission},
        {"2 you do not have permission", stateError("You do not have permission for this action."),
         kPermission},
        {"3 registration already exists", plain("Registration already exists"), kRegistration},
        {"4 duplicate and registration", plain("Duplicate registration AB12"), kRegistration},
        {"5 outofservice", plain("vehicle is outOfService"), kOutOfService},
        {"5 out of service", stateError("This vehicle is out of service and cannot be used."),
         kOutOfService},
        {"5 cannot newly assign", plain("cannot newly assign"), kOutOfService},
        {"6 invalid driver", plain("Invalid driver id"), kInvalidForCompany},
        {"6 must belong to the same company", plain("Depot must belong to the same company"),
         kInvalidForCompany},
        {"7 network", stateError("Network error. Check your connection and try again."), kNetwork},
        {"7 unavailable", plain("Service unavailable"), kNetwork},
        {"7 socket", plain("SocketException: Connection reset by peer"), kNetwork},
        {"7 offline", plain("Device is offline"), kNetwork},
        {"7 network failure of the client",
         std::make_exception_ptr(platform::NetworkError(platform::NetworkError::Cause::Refused)),
         kNetwork},
        {"8 unauthenticated", plain("UNAUTHENTICATED"), kSignIn},
        {"8 user-not-found", plain("auth/user-not-found"), kSignIn},
        {"8 wrong-password", plain("auth/wrong-password"), kSignIn},
        {"8 invalid-credential", plain("auth/invalid-credential"), kSignIn},
        {"9 storage", stateError("Invalid photo storage path."), kUpload},
        {"9 upload", plain("Upload interrupted"), kUpload},
        {"10 format error",
         std::make_exception_ptr(platform::FormatError(QStringLiteral("Invalid date"))),
         kStoredData},
        {"10 JSON syntax failure of the parser", jsonSyntaxFailure(), kStoredData},
        {"10 JSON syntax failure of our reader",
         [] {
             try {
                 const Json parsed = platform::json::parse(QStringLiteral("[1,"));
                 ADD_FAILURE() << parsed.dump();
             } catch (...) {
                 return std::current_exception();
             }
             // Spelled out instead of {} because the lambda's return type is deduced, and both
             // returns must give the same type.
             return std::exception_ptr();
         }(),
         kStoredData},
        {"11 malformed", plain("Malformed response"), kStoredData},
        {"12 state error, trimmed", stateError("  Maximum of 5 photos per defect. "),
         QStringLiteral("Maximum of 5 photos per defect.")},
        {"12 a write mapper sentence passes unchanged",
         stateError("Unable to save. Check the details and try again."),
         QStringLiteral("Unable to save. Check the details and try again.")},
        {"13 attendance exception loses its prefix",
         domain("AttendanceException", "You are late for this shift."),
         QStringLiteral("You are late for this shift.")},
        {"14 vehicle usage exception loses its prefix",
         domain("ShiftVehicleUsageException", "That vehicle is already in use."),
         QStringLiteral("That vehicle is already in use.")},
        {"15 otherwise the fallback", plain("Something odd"), kFallback},
    });
}

TEST(UserFacingError, EarlierStepsShadowLaterOnes)
{
    // Moving a step in the mapper breaks a row here. For example "storage unavailable" fits step 9
    // by "storage" and step 7 by "unavailable", and 7 must win. The last row is a state error that
    // merely quotes a prefix: step 12 answers before step 13 could strip it, so the text stays
    // whole.
    expectCases({
        {"REST error (1) ignores the keyword steps",
         std::make_exception_ptr(platform::RestError(QStringLiteral("permission denied"))),
         QStringLiteral("You do not have permission for this action.")},
        {"REST error (1) never gives the fallback",
         std::make_exception_ptr(platform::RestError(QStringLiteral("Something odd"))),
         QStringLiteral("Unable to save. Check the details and try again.")},
        {"permission (2) before network (7)", plain("permission_denied while offline"),
         kPermission},
        {"out of service (5) before network (7)", plain("out of service; network down"),
         kOutOfService},
        {"network (7) before storage (9)", plain("storage unavailable"), kNetwork},
        {"keyword (9) before the format kind (10)",
         std::make_exception_ptr(platform::FormatError(QStringLiteral("Upload size unreadable"))),
         kUpload},
        {"malformed (11) before a state message (12)", stateError("Malformed checklist."),
         kStoredData},
        {"network keyword (7) before the attendance prefix (13)",
         domain("AttendanceException", "Network error. Check your connection and try again."),
         kNetwork},
        {"a state message (12) keeps a prefix inside it", stateError("AttendanceException: Late"),
         QStringLiteral("AttendanceException: Late")},
    });
}

// A keychain that cannot be reached reports it in words ("not available", "secure storage")
// that the network and upload steps would take for their own.
TEST(UserFacingError, ASecureStoreFailureHasItsOwnSentenceNeverTheNetworkOne)
{
    const QString keychain
        = QStringLiteral("The system keychain could not be used, so PlimSorra cannot remember "
                         "passwords or sign-ins on this computer.");
    // The first row holds "storage" and "unavailable", the second "offline" and "socket", so the
    // keychain check has to run before steps 7 and 9. The sentence itself contains "keychain",
    // which is why mapping it again changes nothing. The last row guards against the check
    // catching ordinary network failures.
    expectCases({
        {"the keychain store's report",
         stateError("Secure storage is unavailable: The name org.freedesktop.secrets was not "
                    "provided by any .service files"),
         keychain},
        {"a keychain failure held in a plain exception",
         plain("Keychain offline: no socket to the secret service"), keychain},
        {"a keychain failure carried by an attendance exception",
         domain("AttendanceException", "keychain unavailable"), keychain},
        {"the sentence passed on again maps to itself", stateError(keychain.toUtf8().constData()),
         keychain},
        {"the network without a keychain stays the network", plain("Service unavailable"),
         kNetwork},
    });
    // By its type, whatever the keychain said.
    const platform::SecureStoreError typed(QStringLiteral("Network unavailable, socket offline"));
    // The message has four network words and no mention of a keychain, so only the exception's
    // type can lead to this sentence.
    EXPECT_EQ(UserFacingError::from(typed, kFallback).toStdString(), keychain.toStdString());
    // make_exception_ptr copies the object as a SecureStoreError, so the type survives the
    // wrapping. No fallback is passed, which must make no difference.
    EXPECT_EQ(UserFacingError::from(std::make_exception_ptr(typed)).toStdString(),
              keychain.toStdString());
}

TEST(UserFacingError, FallsBackWhenNothingIsRecognised)
{
    // A blank state message must not reach the user as an empty sentence. The integer 42 covers
    // thrown values that have no what(). In the last row the prefix is recognised, since the
    // fallback is not given, but it is removed only when a blank follows the colon.
    expectCases({
        {"blank state error", stateError("   "), kFallback},
        {"defect exception is not stripped", domain("DefectException", "Photo too large."),
         kFallback},
        {"not an exception", std::make_exception_ptr(42), kFallback},
        {"a prefix without its blank stays whole", plain("x AttendanceException:y"),
         QStringLiteral("x AttendanceException:y")},
    });
    EXPECT_EQ(UserFacingError::from(std::runtime_error("Something odd")),
              QStringLiteral("Something went wrong."));
    // A null pointer needs its own handling, because rethrowing one is undefined behaviour.
    EXPECT_EQ(UserFacingError::from(std::exception_ptr()), QStringLiteral("Something went wrong."));
}

TEST(UserFacingError, RestErrorWithTheUniqueCodeIgnoresTheFallback)
{
    // The message says "duplicate" but never "registration", so step 4 could not produce the
    // expected sentence; it has to come from the REST step.
    const platform::RestError error(
        QStringLiteral("duplicate key value violates unique constraint \"vehicles_reg_key\""),
        QStringLiteral("23505"));
    EXPECT_EQ(UserFacingError::from(error, kFallback), kRegistration);
}

} // namespace

// Unlike from, displayText does no keyword mapping and takes no fallback: "disk full" comes back
// as it is. State and argument errors gain a leading label, while the attendance and defect
// exceptions, built here from their real classes, give the bare message.
TEST(UserFacingError, DisplayTextNamesStateAndArgumentErrorsAndGivesDomainMessagesAlone)
{
    const std::vector<Case> cases{
        {"state error", stateError("Report not ready"),
         QStringLiteral("Bad state: Report not ready")},
        {"invalid argument",
         std::make_exception_ptr(
             platform::ArgumentError(QStringLiteral("Custom range end must be on or after start"))),
         QStringLiteral("Invalid argument(s): Custom range end must be on or after start")},
        {"attendance exception",
         std::make_exception_ptr(AttendanceException(QStringLiteral("Shift already closed."))),
         QStringLiteral("Shift already closed.")},
        {"defect exception",
         std::make_exception_ptr(DefectException(QStringLiteral("Defect not found."))),
         QStringLiteral("Defect not found.")},
        {"standard exception", plain("disk full"), QStringLiteral("disk full")},
    };
    // Repeats the loop of expectCases because that helper calls from, not displayText.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UserFacingError::displayText(c.error).toStdString(), c.expected.toStdString());
    }
}

} // namespace user_facing_error_test
