#include "backend/send_failure.h"

namespace {

SendFailureKind sendFailureKindOfRest(const platform::RestError &error)
{
    const QString code = error.code().toUpper();
    const int status = error.httpStatus();
    if (code == QLatin1String("23505"))
        return SendFailureKind::alreadyExists;
    // Connection and resource classes (08, 53, 57) and server errors: the request may have
    // been applied; only another try tells.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("53"))
        || code.startsWith(QLatin1String("57")) || status >= 500 || status == 408 || status == 429)
        return SendFailureKind::unanswered;
    // Raised by a server function, no such row, or data (22) and integrity (23) errors: the
    // same record is refused again on every try.
    if (code == QLatin1String("P0001") || code == QLatin1String("P0002")
        || code == QLatin1String("PGRST116") || code.startsWith(QLatin1String("22"))
        || code.startsWith(QLatin1String("23")))
        return SendFailureKind::refused;
    // A missing function or table (PGRST202, PGRST205, 42883, 42P01) says "not found" in other
    // words and is a deployment waiting to happen, not an answer about the record.
    if (!code.startsWith(QLatin1String("PGRST")) && !code.startsWith(QLatin1String("42"))
        && error.message().contains(QLatin1String("not found"), Qt::CaseInsensitive))
        return SendFailureKind::refused;
    return SendFailureKind::declined;
}

} // namespace

MappedWriteError::MappedWriteError(QString sentence, std::exception_ptr cause)
    : platform::StateError(std::move(sentence))
    , m_cause(std::move(cause))
{ }

namespace SendFailure {

SendFailureKind kindOf(const std::exception &failure)
{
    if (const auto *mapped = dynamic_cast<const MappedWriteError *>(&failure))
        return kindOf(mapped->cause());
    if (const auto *rest = dynamic_cast<const platform::RestError *>(&failure))
        return sendFailureKindOfRest(*rest);
    // Network errors, guards that fail before anything is sent, answers of the wrong shape.
    return SendFailureKind::unanswered;
}

SendFailureKind kindOf(std::exception_ptr failure)
{
    if (!failure)
        return SendFailureKind::unanswered;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return kindOf(e);
    } catch (...) {
        return SendFailureKind::unanswered;
    }
}

} // namespace SendFailure
