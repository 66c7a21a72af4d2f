/*
 * Checks the mail with which a company asks for its account to be closed, and the opening of the
 * support and privacy policy links. The body is first compared as text and then read back from the
 * finished link, which tests wording and encoding apart. Opening goes through the launcher
 * registered in PlatformServices, so the last test needs that none is registered when it starts.
 */
#include "app/plimsorra_legal_links.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

#include "platform/registry/platform_services.h"
#include "platform/services/outward_services.h"
#include "support/await_task.h"

namespace {

// Ends with a line break, so a prefill line can be appended directly.
const QString kFixedBody = QStringLiteral(
    "Please close my PlimSorra company account.\n\nCompany name:\nAccount email:\nReason "
    "(optional):\n\nI understand that walkaround, attendance and defect records may be retained "
    "where required for legal or regulatory compliance.\n");

TEST(PlimSorraLegalLinks, DeletionBodyAddsOnlyThePrefillValuesThatAreGiven)
{
    const struct
    {
        const char *name;
        std::optional<QString> email;
        std::optional<QString> company;
        // An email alone follows the fixed body at once, but a company is preceded by an empty
        // line and comes before the email. Spaces around either value are trimmed.
        QString expected;
    } cases[] = {
        {"neither", std::nullopt, std::nullopt, kFixedBody},
        {"blank values count as absent", QStringLiteral("  "), QStringLiteral("\t"), kFixedBody},
        {"email only", QStringLiteral(" pat@example.com "), std::nullopt,
         kFixedBody + QStringLiteral("Prefill email: pat@example.com\n")},
        {"both", QStringLiteral("pat@example.com"), QStringLiteral(" Acme Haulage "),
         kFixedBody
             + QStringLiteral("\nPrefill company: Acme Haulage\nPrefill email: pat@example.com\n")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlimSorraLegalLinks::companyDeletionBody(c.email, c.company), c.expected);
    }
}

TEST(PlimSorraLegalLinks, DeletionLinkIsAMailToSupportWithSubjectAndBody)
{
    // The plus sign in the address must survive decoding below, yet the encoded link may not
    // contain a bare one, so it has to be percent-encoded.
    const QUrl url
        = PlimSorraLegalLinks::companyDeletionMailtoUri(QStringLiteral("a+b@x.com"), std::nullopt);
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), PlimSorraLegalLinks::supportEmail());
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
              QStringLiteral("PlimSorra company account deletion request"));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded),
              kFixedBody + QStringLiteral("Prefill email: a+b@x.com\n"));
    // Mail programs would show a '+' for a space.
    EXPECT_FALSE(url.toString(QUrl::FullyEncoded).contains(QLatin1Char('+')));
}

TEST(PlimSorraLegalLinks, OpeningAsksTheSystemAndAnswersWhetherItOpened)
{
    // Without a launcher nothing can open.
    EXPECT_FALSE(testsupport::awaitTask(PlimSorraLegalLinks::openSupport()));

    auto launcher = std::make_shared<platform::RecordingUrlLauncher>();
    platform::PlatformServices::setUrlLauncher(launcher);
    EXPECT_FALSE(testsupport::awaitTask(PlimSorraLegalLinks::openPrivacyPolicy()));
    launcher->allowScheme(PlimSorraLegalLinks::supportUri().scheme());
    EXPECT_TRUE(testsupport::awaitTask(PlimSorraLegalLinks::openSupport()));
    // The refused privacy policy attempt is recorded too, so the list shows what was asked for, in
    // call order, and not what opened.
    EXPECT_EQ(
        launcher->launched(),
        (QList<QUrl>{PlimSorraLegalLinks::privacyPolicyUri(), PlimSorraLegalLinks::supportUri()}));
}

} // namespace
