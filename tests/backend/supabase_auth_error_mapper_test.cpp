/*
 * Pins the sentence shown to the user for each failure around signing in, signing up and accepting
 * an invite. Auth service errors go through numbered rules in order, where the first match wins;
 * the first two tests cover each rule and then the overlaps between them. Later tests cover errors
 * from the database, local errors and foreign exceptions, most of which end in one generic
 * sentence. The last tests check the messages that two account exceptions build themselves.
 */
#include "backend/supabase_auth_error_mapper.h"

#include <gtest/gtest.h>
#include <stdexcept>

#include "account/email_confirmation_required_exception.h"
#include "account/existing_account_invite_exception.h"
#include "platform/errors/errors.h"

namespace supabase_auth_error_mapper_test {

namespace {

// The fallback sentence, given when no rule matches or when the raw text is not fit to show.
const QString kGeneric = QStringLiteral("Unable to continue. Check the details and try again.");
const QString kIncorrect = QStringLiteral("Incorrect username, email or password.");
const QString kConfirm = QStringLiteral("Confirm your email before signing in.");
const QString kExists = QStringLiteral("An account already exists for this email.");
const QString kStronger = QStringLiteral("Choose a stronger password (at least 6 characters).");
const QString kValidEmail = QStringLiteral("Enter a valid email address.");
const QString kNetwork = QStringLiteral("Network error. Check your connection and try again.");

// One auth error and the sentence it must map to. The name starts with or mentions the rule
// number, which ties a failure to its place in the order.
struct AuthCase
{
    const char *name;
    QString message;
    // Absent when the service sent no code, which leaves the message text as the only thing to
    // match on.
    std::optional<QString> code;
    QString expected;
};

void expectAuthCases(const std::vector<AuthCase> &cases)
{
    for (const AuthCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The status is 400 in every case, so only the message and code can tell the cases apart.
        const platform::AuthError error(c.message, 400, c.code);
        // Converted to std::string so that a mismatch prints as readable text.
        EXPECT_EQ(SupabaseAuthErrorMapper::map(error).toStdString(), c.expected.toStdString());
    }
}

// Where a rule matches on the code, the message is made unhelpful on purpose, such as "Nope" or
// "Conflict", so only the code can give the result. Where it matches on the message, the code is
// left out. Rules 9 and 12 have two rows because they can be met in two ways.
TEST(SupabaseAuthErrorMapper, EachAuthRuleGivesItsSentence)
{
    expectAuthCases({
        {"1 invalid_credentials code, any message", "Nope", QStringLiteral("invalid_credentials"),
         kIncorrect},
        {"2 invalid login", "Invalid login credentials", std::nullopt, kIncorrect},
        {"3 invalid email or password", "Invalid email or password", std::nullopt, kIncorrect},
        {"4 email_not_confirmed code", "Forbidden", QStringLiteral("email_not_confirmed"),
         kConfirm},
        {"5 email not confirmed in any case", "EMAIL NOT CONFIRMED", std::nullopt, kConfirm},
        {"6 user_already code", "Conflict", QStringLiteral("user_already_exists"), kExists},
        {"7 already registered", "User already registered", std::nullopt, kExists},
        {"8 already been registered", "A user with this email has already been registered",
         std::nullopt, kExists},
        {"9 weak_password code with weak", "Too weak", QStringLiteral("weak_password"), kStronger},
        {"9 password message with least", "Password should be at least 6 characters", std::nullopt,
         kStronger},
        {"10 validation code", "Bad input", QStringLiteral("validation_failed"), kValidEmail},
        {"11 invalid email", "Invalid email", std::nullopt, kValidEmail},
        {"12 network in the message", "Network timeout after 30s", std::nullopt, kNetwork},
        {"12 network in the code", "Failed", QStringLiteral("network_error"), kNetwork},
        {"13 otherwise", "Password is required", std::nullopt, kGeneric},
    });
}

// Each overlapping input satisfies more than one rule, so moving a rule changes its result.
// "Invalid login over network", for example, fits rules 2 and 12 and must give the credentials
// sentence. The weak_password rows show that the code alone is not enough: without "weak" or
// "least" in the message, matching carries on, reaching rule 11 for "Invalid email" and the
// generic sentence for "Rejected".
TEST(SupabaseAuthErrorMapper, EarlierAuthRulesShadowLaterOnes)
{
    expectAuthCases({
        {"credentials (1) before network (12)", "Network hiccup",
         QStringLiteral("invalid_credentials"), kIncorrect},
        {"invalid login (2) before network (12)", "Invalid login over network", std::nullopt,
         kIncorrect},
        {"not confirmed (5) before already registered (7)",
         "Email not confirmed; already registered", std::nullopt, kConfirm},
        {"already registered (7) before weak password (9)", "Already registered; password too weak",
         std::nullopt, kExists},
        {"weak password without weak or least goes on to validation (11)", "Invalid email",
         QStringLiteral("weak_password"), kValidEmail},
        {"weak password without weak or least reaches the generic sentence", "Rejected",
         QStringLiteral("weak_password"), kGeneric},
        {"codes are compared in lower case", "x", QStringLiteral("INVALID_CREDENTIALS"),
         kIncorrect},
    });
}

// Invite and membership messages raised by the database are already written for the user, so they
// are recognised by their wording and returned as they are.
TEST(SupabaseAuthErrorMapper, UserWordedInviteErrorsPassThroughUnchanged)
{
    const char *userWorded[] = {
        "Invalid or inactive invite code",
        "This invite has expired",
        "Invite codes cannot be reused",
        "User already has an active membership",
        "You are already a member of this company",
        "Invite was sent to a different email address",
        "Email does not match the invite",
        "Authentication required",
        "Only office users can create invites",
        "No active company for this account",
    };
    for (const char *message : userWorded) {
        SCOPED_TRACE(message);
        const QString text = QString::fromUtf8(message);
        // The result must equal the input exactly, not merely contain it.
        EXPECT_EQ(SupabaseAuthErrorMapper::map(platform::RestError(text, QStringLiteral("P0001"))),
                  text);
    }
    // Matching ignores case and needs no code, yet the returned text keeps its own capitals and
    // its extra words.
    EXPECT_EQ(SupabaseAuthErrorMapper::map(
                  platform::RestError(QStringLiteral("Invite Has Expired on Monday"))),
              QStringLiteral("Invite Has Expired on Monday"));
    // Database wording that is not meant for users is replaced, so constraint details do not reach
    // the screen.
    EXPECT_EQ(SupabaseAuthErrorMapper::map(platform::RestError(
                  QStringLiteral("duplicate key value violates unique constraint"),
                  QStringLiteral("23505"))),
              kGeneric);
}

// Covers the overload that takes an exception_ptr and must first find out what it holds.
TEST(SupabaseAuthErrorMapper, OtherFailuresFollowTheirKind)
{
    using Kind = platform::ArgumentError::Kind;
    struct Case
    {
        const char *name;
        // A pointer of this type can carry unrelated exception types in one table, including a
        // thrown int and no exception at all.
        std::exception_ptr error;
        QString expected;
    };
    // Local state and argument errors show their own message, trimmed, unless it is blank. A
    // non-text argument is shown in its text form, so the number 6 becomes "6". A NetworkError
    // gives the generic sentence here; the network sentence belongs to auth errors whose message
    // or code mentions it.
    const Case cases[] = {
        {"state error, trimmed",
         std::make_exception_ptr(
             platform::StateError(QStringLiteral(" Sign in before accepting an invite. "))),
         QStringLiteral("Sign in before accepting an invite.")},
        {"blank state error", std::make_exception_ptr(platform::StateError(QStringLiteral(" "))),
         kGeneric},
        {"argument error with a message",
         std::make_exception_ptr(platform::ArgumentError(QStringLiteral("Email is empty"))),
         QStringLiteral("Email is empty")},
        {"range error with a number",
         std::make_exception_ptr(platform::ArgumentError(std::optional<Json>(6), Kind::Range)),
         QStringLiteral("6")},
        {"argument error without a message", std::make_exception_ptr(platform::ArgumentError()),
         kGeneric},
        {"existing-account invite",
         std::make_exception_ptr(ExistingAccountInviteException(QStringLiteral("Acme"))), kGeneric},
        {"network failure outside the auth service",
         std::make_exception_ptr(platform::NetworkError(platform::NetworkError::Cause::Offline)),
         kGeneric},
        {"plain exception", std::make_exception_ptr(std::runtime_error("boom")), kGeneric},
        {"not an exception at all", std::make_exception_ptr(3), kGeneric},
        {"nothing", std::exception_ptr(), kGeneric},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupabaseAuthErrorMapper::map(c.error).toStdString(), c.expected.toStdString());
    }
}

TEST(SupabaseAuthErrorMapper, EmailConfirmationGivesItsMessageBeforeAnyRule)
{
    // The padding around the address must be gone in the finished sentence.
    const EmailConfirmationRequiredException office(QStringLiteral("  boss@acme.test "),
                                                    EmailConfirmationKind::officeSignup);
    EXPECT_EQ(SupabaseAuthErrorMapper::map(office),
              QStringLiteral("Check your email (boss@acme.test) to verify your account. After "
                             "you confirm, return here and sign in to finish company setup."));
}

// The sign-up kind picks the end of the sentence: drivers are told to join their company, the
// office to finish company setup.
TEST(EmailConfirmationRequiredException, MessageNamesTheAddressOrTheInbox)
{
    const EmailConfirmationRequiredException driver(QStringLiteral("ann@acme.test"),
                                                    EmailConfirmationKind::driverSignup);
    const QString driverText = QStringLiteral(
        "Check your email (ann@acme.test) to verify your account. After you confirm, return here "
        "and sign in to join your company.");
    EXPECT_EQ(driver.userMessage(), driverText);
    // The text form is the bare user message, with no class name in front, unlike the invite
    // exception tested below.
    EXPECT_EQ(platform::textFormOf(driver), driverText);
    EXPECT_EQ(driver.email(), QStringLiteral("ann@acme.test"));
    EXPECT_EQ(driver.kind(), EmailConfirmationKind::driverSignup);

    // An address of blanks only is treated as missing, and "your inbox" takes its place in the
    // brackets.
    const EmailConfirmationRequiredException blank(QStringLiteral("   "),
                                                   EmailConfirmationKind::officeSignup);
    EXPECT_EQ(blank.userMessage(),
              QStringLiteral("Check your email (your inbox) to verify your account. After you "
                             "confirm, return here and sign in to finish company setup."));
}

TEST(ExistingAccountInviteException, MessageAsksToSignInToTheCompany)
{
    // The company label is inserted as given, so a phrase such as "this workplace" has to read
    // well in the middle of the sentence.
    const ExistingAccountInviteException error(QStringLiteral("this workplace"));
    EXPECT_EQ(error.userMessage(),
              QStringLiteral("You already have a PlimSorra account. Sign in to join this "
                             "workplace."));
    // Here the class name is prefixed, so this form differs from userMessage().
    EXPECT_EQ(platform::textFormOf(error),
              QStringLiteral("ExistingAccountInviteException: You already have a PlimSorra "
                             "account. Sign in to join this workplace."));
}

} // namespace

} // namespace supabase_auth_error_mapper_test
