#pragma once

#include <QString>
#include <QUrl>
#include <optional>
#include <qcoro/qcorotask.h>

// The one place that knows the maker's support and privacy pages and the support mailbox, and
// composes the company-deletion e-mail. Opening never fails: a refusal or a failure is false,
// and callers decide what to show.
class PlimSorraLegalLinks
{
public:
    PlimSorraLegalLinks() = delete;

    static QUrl supportUri();
    static QUrl privacyPolicyUri();
    static QString supportEmail();

    static QCoro::Task<bool> openSupport();
    static QCoro::Task<bool> openPrivacyPolicy();
    static QCoro::Task<bool> openCompanyDeletionRequest(std::optional<QString> accountEmail,
                                                        std::optional<QString> companyName);

    // A mail link to the support mailbox with the subject and the prepared body; blank
    // prefill values are left out.
    static QUrl companyDeletionMailtoUri(const std::optional<QString> &accountEmail,
                                         const std::optional<QString> &companyName);
    static QString companyDeletionBody(const std::optional<QString> &accountEmail,
                                       const std::optional<QString> &companyName);

private:
    static QCoro::Task<bool> open(QUrl url);
};
