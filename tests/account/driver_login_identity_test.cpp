/*
 * Checks how a typed login identifier becomes the e-mail used to sign in: usernames are reduced
 * and given the login domain, while e-mail addresses keep their shape.
 */
#include "account/driver_login_identity.h"

#include <gtest/gtest.h>

namespace {

TEST(DriverLoginIdentity, IdentifiersBecomeTheAuthEmail)
{
    // Taken from the code under test, so the cases hold whatever the domain is; the last check
    // makes sure it isn't empty.
    const QString domain = QLatin1Char('@') + DriverLoginIdentity::loginDomain();
    struct Case
    {
        const char *name;
        QString identifier;
        QString expected;
    };
    const Case cases[] = {
        {"username with capitals, punctuation and blanks", QStringLiteral("  J.Smith-01 "),
         QStringLiteral("jsmith01") + domain},
        {"accented letters are dropped", QStringLiteral("Zoë_B"), QStringLiteral("zob") + domain},
        {"an e-mail is only trimmed and lower-cased", QStringLiteral("  Pat.Jones@Example.COM "),
         QStringLiteral("pat.jones@example.com")},
        {"only punctuation comes back as typed", QStringLiteral("  .-_ "), QStringLiteral(".-_")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DriverLoginIdentity::authEmailForIdentifier(c.identifier), c.expected);
    }
    EXPECT_FALSE(DriverLoginIdentity::loginDomain().isEmpty());
}

} // namespace
