#include "platform/errors/errors.h"

#include <mutex>

#include "platform/json/json.h"
#include "platform/json/text_form.h"

namespace platform {

struct Error::WhatText
{
    std::once_flag once;
    QByteArray text;
};

Error::Error(QString message)
    : m_message(std::move(message))
    , m_what(std::make_shared<WhatText>())
{ }

Error::Error(const Error &other)
    : std::exception(other)
    , m_message(other.m_message)
    , m_what(std::make_shared<WhatText>())
{ }

Error &Error::operator=(const Error &other)
{
    if (this != &other) {
        m_message = other.m_message;
        m_what = std::make_shared<WhatText>();
    }
    return *this;
}

Error::~Error() = default;

QString Error::textForm() const
{
    return m_message;
}

const char *Error::what() const noexcept
{
    try {
        std::call_once(m_what->once, [this] { m_what->text = textForm().toUtf8(); });
    } catch (...) {
        return "platform::Error";
    }
    return m_what->text.constData();
}

QString StateError::textForm() const
{
    return QStringLiteral("Bad state: ") + m_message;
}

SecureStoreError::SecureStoreError(QString detail)
    : StateError(QStringLiteral("The system keychain could not be used."))
    , m_detail(std::move(detail))
{ }

QString SecureStoreError::textForm() const
{
    return QStringLiteral("SecureStoreError: ") + m_message;
}

ArgumentError::ArgumentError()
    : ArgumentError(std::optional<Json>())
{ }

ArgumentError::ArgumentError(const std::optional<Json> &message, Kind kind)
    : Error(message ? json::textForm(*message) : QString())
    , m_messageValue(std::make_shared<const std::optional<Json>>(message))
    , m_kind(kind)
{ }

const std::optional<Json> &ArgumentError::messageValue() const noexcept
{
    return *m_messageValue;
}

ArgumentError::ArgumentError(const QString &message, Kind kind)
    : ArgumentError(std::optional<Json>(Json(message)), kind)
{ }

ArgumentError::ArgumentError(const Json &message, Kind kind)
    : ArgumentError(std::optional<Json>(message), kind)
{ }

ArgumentError::ArgumentError(const char *message, Kind kind)
    : ArgumentError(QString::fromUtf8(message), kind)
{ }

QString ArgumentError::textForm() const
{
    const QString prefix = m_kind == Kind::Range ? QStringLiteral("RangeError")
        : m_kind == Kind::Index                  ? QStringLiteral("IndexError")
                                                 : QStringLiteral("Invalid argument(s)");
    return *m_messageValue ? prefix + QStringLiteral(": ") + m_message : prefix;
}

QString FormatError::textForm() const
{
    return QStringLiteral("FormatException: ") + m_message;
}

QString TypeError::textForm() const
{
    return QStringLiteral("TypeError: ") + m_message;
}

RestError::RestError(QString message, QString code, QString details, QString hint, int httpStatus)
    : Error(std::move(message))
    , m_code(std::move(code))
    , m_details(std::move(details))
    , m_hint(std::move(hint))
    , m_httpStatus(httpStatus)
{ }

QString RestError::textForm() const
{
    return QStringLiteral("PostgrestException(message: %1, code: %2, details: %3, hint: %4)")
        .arg(m_message, m_code.isEmpty() ? QStringLiteral("null") : m_code,
             m_details.isEmpty() ? QStringLiteral("null") : m_details,
             m_hint.isEmpty() ? QStringLiteral("null") : m_hint);
}

AuthError::AuthError(QString message, std::optional<int> status, std::optional<QString> code)
    : Error(std::move(message))
    , m_status(status)
    , m_code(std::move(code))
{ }

QString AuthError::textForm() const
{
    return QStringLiteral("AuthException(message: %1, statusCode: %2, code: %3)")
        .arg(m_message, m_status ? QString::number(*m_status) : QStringLiteral("null"),
             m_code ? *m_code : QStringLiteral("null"));
}

StorageError::StorageError(QString message, std::optional<int> status, QString error)
    : Error(std::move(message))
    , m_status(status)
    , m_error(std::move(error))
{ }

QString StorageError::textForm() const
{
    return QStringLiteral("StorageException(message: %1, statusCode: %2, error: %3)")
        .arg(m_message, m_status ? QString::number(*m_status) : QStringLiteral("null"),
             m_error.isEmpty() ? QStringLiteral("null") : m_error);
}

namespace {
QString networkMessage(NetworkError::Cause cause, const QString &detail)
{
    QString base;
    switch (cause) {
    case NetworkError::Cause::Refused:
        base = QStringLiteral("Connection refused");
        break;
    case NetworkError::Cause::TimedOut:
        base = QStringLiteral("Connection timed out");
        break;
    case NetworkError::Cause::HostLookup:
        base = QStringLiteral("Failed host lookup");
        break;
    case NetworkError::Cause::Offline:
        base = QStringLiteral("Network is offline");
        break;
    case NetworkError::Cause::Other:
        base = QStringLiteral("Network request failed");
        break;
    }
    return detail.isEmpty() ? base : base + QStringLiteral(": ") + detail;
}
} // namespace

NetworkError::NetworkError(Cause cause, const QString &detail)
    : Error(networkMessage(cause, detail))
    , m_cause(cause)
{ }

QString NetworkError::textForm() const
{
    return QStringLiteral("NetworkException: ") + m_message;
}

DomainException::DomainException(QString typeName, QString message)
    : Error(std::move(message))
    , m_typeName(std::move(typeName))
{ }

QString DomainException::textForm() const
{
    return m_typeName + QStringLiteral(": ") + m_message;
}

QString textFormOf(const std::exception &e)
{
    if (const auto *error = dynamic_cast<const Error *>(&e))
        return error->textForm();
    return QString::fromUtf8(e.what());
}

QString textFormOf(std::exception_ptr e)
{
    if (!e)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return textFormOf(ex);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QString logSummaryOf(const std::exception &e)
{
    if (const auto *rest = dynamic_cast<const RestError *>(&e))
        return QStringLiteral("RestError code=%1 status=%2")
            .arg(rest->code().isEmpty() ? QStringLiteral("none") : rest->code())
            .arg(rest->httpStatus());
    if (const auto *auth = dynamic_cast<const AuthError *>(&e))
        return QStringLiteral("AuthError code=%1 status=%2")
            .arg(auth->code().value_or(QStringLiteral("none")),
                 auth->status() ? QString::number(*auth->status()) : QStringLiteral("none"));
    if (const auto *storage = dynamic_cast<const StorageError *>(&e))
        return QStringLiteral("StorageError error=%1 status=%2")
            .arg(storage->error().isEmpty() ? QStringLiteral("none") : storage->error(),
                 storage->status() ? QString::number(*storage->status()) : QStringLiteral("none"));
    if (const auto *network = dynamic_cast<const NetworkError *>(&e))
        return QStringLiteral("NetworkError cause=%1").arg(static_cast<int>(network->cause()));
    if (const auto *domain = dynamic_cast<const DomainException *>(&e))
        return domain->typeName();
    if (dynamic_cast<const SecureStoreError *>(&e))
        return QStringLiteral("SecureStoreError");
    if (dynamic_cast<const StateError *>(&e))
        return QStringLiteral("StateError");
    if (const auto *argument = dynamic_cast<const ArgumentError *>(&e))
        return QStringLiteral("ArgumentError kind=%1").arg(static_cast<int>(argument->kind()));
    if (dynamic_cast<const FormatError *>(&e))
        return QStringLiteral("FormatError");
    if (dynamic_cast<const TypeError *>(&e))
        return QStringLiteral("TypeError");
    if (dynamic_cast<const Error *>(&e))
        return QStringLiteral("Error");
    return QStringLiteral("std::exception");
}

QString logSummaryOf(std::exception_ptr e)
{
    if (!e)
        return QStringLiteral("null");
    try {
        std::rethrow_exception(e);
    } catch (const std::exception &ex) {
        return logSummaryOf(ex);
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

} // namespace platform
