/*
 * Builds the support and privacy links and a prefilled account-deletion mail link, and hands them
 * to the platform's URL launcher. The addresses come from BuildConfig. The three public open calls
 * only choose a URL and return the task of the shared open step, where an exception from the
 * launcher turns into false. The class keeps no state between calls.
 */
#include "app/plimsorra_legal_links.h"

#include <QLoggingCategory>

#include "app/build_config.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/services/outward_services.h"

namespace {
Q_LOGGING_CATEGORY(lcLegalLinks, "plimsorra.legal")

std::optional<QString> legalLinkPresent(const std::optional<QString> &value)
{
    if (!value)
        return std::nullopt;
    const QString trimmed = value->trimmed();
    // Whitespace alone counts as missing, so "  " gives no value while " Acme " gives "Acme".
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
} // namespace

QUrl PlimSorraLegalLinks::supportUri()
{
    return QUrl(QString::fromUtf8(BuildConfig::supportUrl));
}

QUrl PlimSorraLegalLinks::privacyPolicyUri()
{
    return QUrl(QString::fromUtf8(BuildConfig::privacyPolicyUrl));
}

QString PlimSorraLegalLinks::supportEmail()
{
    return QString::fromUtf8(BuildConfig::supportEmail);
}

QCoro::Task<bool> PlimSorraLegalLinks::openSupport()
{
    return open(supportUri());
}

QCoro::Task<bool> PlimSorraLegalLinks::openPrivacyPolicy()
{
    return open(privacyPolicyUri());
}

QCoro::Task<bool>
PlimSorraLegalLinks::openCompanyDeletionRequest(std::optional<QString> accountEmail,
                                                std::optional<QString> companyName)
{
    return open(companyDeletionMailtoUri(accountEmail, companyName));
}

QString PlimSorraLegalLinks::companyDeletionBody(const std::optional<QString> &accountEmail,
                                                 const std::optional<QString> &companyName)
{
    QString body = QStringLiteral(
        "Please close my PlimSorra company account.\n"
        "\n"
        "Company name:\n"
        "Account email:\n"
        "Reason (optional):\n"
        "\n"
        "I understand that walkaround, attendance and defect records may be retained where "
        "required for legal or regulatory compliance.\n");
    // The leading newline puts a blank line before the company line; a name that is absent or
    // blank adds nothing.
    if (const auto company = legalLinkPresent(companyName))
        body += QStringLiteral("\nPrefill company: ") + *company + QLatin1Char('\n');
    if (const auto email = legalLinkPresent(accountEmail))
        body += QStringLiteral("Prefill email: ") + *email + QLatin1Char('\n');
    return body;
}

QUrl PlimSorraLegalLinks::companyDeletionMailtoUri(const std::optional<QString> &accountEmail,
                                                   const std::optional<QString> &companyName)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(supportEmail());
    // Mail programs read '+' literally, so every reserved character is percent-encoded.
    const auto encode
        = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    // The separators '=' and '&' stay raw while each value is encoded on its own, so a company
    // called A&B arrives as A%26B and cannot start a new mail field. Line breaks in the body
    // become %0A. StrictMode takes the string as already encoded.
    url.setQuery(QStringLiteral("subject=")
                     + encode(QStringLiteral("PlimSorra company account deletion request"))
                     + QStringLiteral("&body=")
                     + encode(companyDeletionBody(accountEmail, companyName)),
                 QUrl::StrictMode);
    return url;
}

// Takes the URL by value because the coroutine can suspend after the caller's temporary is gone.
QCoro::Task<bool> PlimSorraLegalLinks::open(QUrl url)
{
    try {
        // The local shared pointer keeps the launcher alive until the awaited launch has finished.
        const std::shared_ptr<platform::UrlLauncher> launcher
            = platform::PlatformServices::urlLauncher();
        co_return co_await launcher->launch(url);
    } catch (...) {
        qCDebug(lcLegalLinks).noquote() << "PlimSorraLegalLinks open failed: "
                + platform::logSummaryOf(std::current_exception());
    }
    co_return false;
}
