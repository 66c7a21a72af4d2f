#pragma once

#include <QString>
#include <exception>

#include "platform/errors/errors.h"

// Why start-up stopped, with the reference code support matches against the logs.
enum class StartupFailureCategory {
    networkUnavailable,
    configurationMissing,
    supabaseInitialization,
    unsupportedBackend,
    unexpected,
};

// "NET_UNAVAILABLE", "CONFIG_MISSING", "SUPABASE_INIT", "UNSUPPORTED_BACKEND", "UNEXPECTED".
QString startupFailureReferenceCode(StartupFailureCategory category);
// "StartupFailureCategory." followed by the member's name.
QString startupFailureCategoryText(StartupFailureCategory category);

// A core start-up step failed.
class StartupBootstrapException : public platform::Error
{
public:
    StartupBootstrapException(StartupFailureCategory category, QString message);

    StartupFailureCategory category() const noexcept { return m_category; }
    QString referenceCode() const { return startupFailureReferenceCode(m_category); }
    // "StartupBootstrapException(<category text>): <message>".
    QString textForm() const override;

private:
    StartupFailureCategory m_category;
};

// A start-up failure's category by its text form (a StartupBootstrapException keeps its own).
StartupFailureCategory categorizeStartupError(std::exception_ptr error);
StartupFailureCategory categorizeStartupText(const QString &textForm);
// The failure itself when it is a StartupBootstrapException, otherwise one carrying its
// category and text form.
StartupBootstrapException toStartupBootstrapException(std::exception_ptr error);

// Logs under "plimsorra.startup" and reports with the context "startup".
void logStartupFailure(const StartupBootstrapException &error, const QString &stackTrace = {});
// Logs under "plimsorra.startup.optional" and reports with the context "optional_startup".
void logOptionalStartupFailure(const QString &service, std::exception_ptr error,
                               const QString &stackTrace = {});
