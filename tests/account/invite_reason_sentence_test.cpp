/*
 * Checks the sentence shown for each reason an invite preview can give, with one fallback for the
 * rest.
 */
#include <gtest/gtest.h>

#include "account/supabase_auth_service.h"

namespace {

// Reasons match exactly: "expired" has its own sentence, but "Expired" with a capital falls to the
// same "not valid" text as a missing reason, so nobody is left without an answer.
TEST(InviteReasonSentence, EachPreviewReasonHasItsSentence)
{
    const struct
    {
        const char *name;
        std::optional<QString> reason;
        QString sentence;
    } cases[] = {
        {"expired", QStringLiteral("expired"), QStringLiteral("This invite code has expired.")},
        {"inactive", QStringLiteral("inactive"),
         QStringLiteral("This invite code is no longer active.")},
        {"invalid code", QStringLiteral("invalid_code"),
         QStringLiteral("This invite code is not valid.")},
        {"unknown reason", QStringLiteral("Expired"),
         QStringLiteral("This invite code is not valid.")},
        {"no reason", std::nullopt, QStringLiteral("This invite code is not valid.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupabaseAuthService::inviteReasonSentence(c.reason), c.sentence);
    }
}

} // namespace
