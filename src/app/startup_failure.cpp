/*
 * Turns a start-up exception into a category with a reference code, and logs and reports it. A
 * StartupBootstrapException keeps its category; other errors are judged by phrases in their text
 * form, so the wording of a message decides the result. Core failures are logged with their code,
 * while optional services log the error's text under the service's name. Both paths write a
 * warning and pass the exception to CrashReporting.
 */
#include "app/startup_failure.h"

#include <QLoggingCategory>
#include <QStringList>
#include <array>

#include "app/crash_reporting.h"

Q_LOGGING_CATEGORY(lcStartup, "plimsorra.startup")
Q_LOGGING_CATEGORY(lcStartupOptional, "plimsorra.startup.optional")

namespace {

// Rethrows to reach the object behind the pointer. A null pointer skips the throw and gives an
// empty string; a thrown object that is not a std::exception gives "Unknown error".
QString textFormOf(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return platform::textFormOf(e);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
    return QString();
}

// Expects text already in lower case, because the phrases are lower case and the comparison is
// case-sensitive.
bool looksLikeNetworkError(const QString &lower)
{
    static const std::array phrases = {
        QLatin1String("socketexception"),
        QLatin1String("failed host lookup"),
        QLatin1String("network is unreachable"),
        QLatin1String("connection refused"),
        QLatin1String("connection timed out"),
        QLatin1String("timed out"),
        QLatin1String("no internet"),
        QLatin1String("offline"),
    };
    for (const QLatin1String &phrase : phrases) {
        if (lower.contains(phrase))
            return true;
    }
    return false;
}

} // namespace

QString startupFailureReferenceCode(StartupFailureCategory category)
{
    switch (category) {
    case StartupFailureCategory::networkUnavailable:
        return QStringLiteral("NET_UNAVAILABLE");
    case StartupFailureCategory::configurationMissing:
        return QStringLiteral("CONFIG_MISSING");
    case StartupFailureCategory::supabaseInitialization:
        return QStringLiteral("SUPABASE_INIT");
    case StartupFailureCategory::unsupportedBackend:
        return QStringLiteral("UNSUPPORTED_BACKEND");
    case StartupFailureCategory::unexpected:
        break;
    }
    // Reached for unexpected and for a value outside the enum.
    return QStringLiteral("UNEXPECTED");
}

QString startupFailureCategoryText(StartupFailureCategory category)
{
    // The order must match the enum, whose value is the index: configurationMissing is 1 and picks
    // the second name. An index outside the list gives an empty name.
    static const QStringList names = {
        QStringLiteral("networkUnavailable"),
        QStringLiteral("configurationMissing"),
        QStringLiteral("supabaseInitialization"),
        QStringLiteral("unsupportedBackend"),
        QStringLiteral("unexpected"),
    };
    return QStringLiteral("StartupFailureCategory.") + names.value(static_cast<int>(category));
}

StartupBootstrapException::StartupBootstrapException(StartupFailureCategory category,
                                                     QString message)
    : platform::Error(std::move(message))
    , m_category(category)
{ }

QString StartupBootstrapException::textForm() const
{
    return QStringLiteral("StartupBootstrapException(") + startupFailureCategoryText(m_category)
        + QStringLiteral("): ") + m_message;
}

StartupFailureCategory categorizeStartupText(const QString &textForm)
{
    const QString lower = textForm.toLower();
    // The order of the tests decides overlapping texts. The configuration phrases contain
    // "supabase" too, so they must come before the general test at the end; likewise "Supabase:
    // connection refused" is networkUnavailable because the network test runs before that one.
    if (lower.contains(QLatin1String("supabase client configuration is missing"))
        || lower.contains(QLatin1String("supabase_url"))
        || lower.contains(QLatin1String("supabase_anon_key")))
        return StartupFailureCategory::configurationMissing;
    if (lower.contains(QLatin1String("firebase backend is no longer supported")))
        return StartupFailureCategory::unsupportedBackend;
    if (looksLikeNetworkError(lower))
        return StartupFailureCategory::networkUnavailable;
    if (lower.contains(QLatin1String("supabase")))
        return StartupFailureCategory::supabaseInitialization;
    return StartupFailureCategory::unexpected;
}

StartupFailureCategory categorizeStartupError(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const StartupBootstrapException &e) {
        return e.category();
    } catch (...) { }
    // Any other exception is judged by its text; a null pointer has an empty text, matches no
    // phrase and so is unexpected.
    return categorizeStartupText(textFormOf(error));
}

StartupBootstrapException toStartupBootstrapException(std::exception_ptr error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const StartupBootstrapException &e) {
        // Keeps the category and message given where it was thrown.
        return e;
    } catch (...) { }
    return StartupBootstrapException(categorizeStartupError(error), textFormOf(error));
}

void logStartupFailure(const StartupBootstrapException &error, const QString &stackTrace)
{
    const QString code = error.referenceCode();
    qCWarning(lcStartup).noquote() << QStringLiteral("PlimSorra startup failed [") + code
            + QStringLiteral("]: ") + error.textForm();
    CrashExtras extras;
    extras.insert(QStringLiteral("startup_code"), code);
    // The result is not awaited, so this function does not wait for the report. make_exception_ptr
    // copies the error, leaving the pointer independent of the caller's reference.
    [[maybe_unused]] auto pending = CrashReporting::captureException(
        std::make_exception_ptr(error), QStringLiteral("startup"), stackTrace, extras);
}

void logOptionalStartupFailure(const QString &service, std::exception_ptr error,
                               const QString &stackTrace)
{
    qCWarning(lcStartupOptional).noquote()
        << QStringLiteral("PlimSorra optional startup degraded [") + service + QStringLiteral("]: ")
            + textFormOf(error);
    CrashExtras extras;
    extras.insert(QStringLiteral("service"), service);
    [[maybe_unused]] auto pending = CrashReporting::captureException(
        error, QStringLiteral("optional_startup"), stackTrace, extras);
}
