#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include "platform/json/json_fwd.h"

namespace platform {

// Base of every failure the system raises on purpose. The message is what a user may be shown;
// textForm() is how the failure reads when printed whole, which some mappers search for phrases.
class Error : public std::exception
{
public:
    explicit Error(QString message);
    ~Error() override;
    // A copy makes its own text: a copy sliced to a base type may read differently.
    Error(const Error &other);
    Error &operator=(const Error &other);

    const QString &message() const noexcept { return m_message; }
    virtual QString textForm() const;
    // The text form as UTF-8, made on the first call and kept: the pointer stays valid for the
    // error's life, and threads that ask at once get the same text.
    const char *what() const noexcept override;

protected:
    QString m_message;

private:
    struct WhatText;
    std::shared_ptr<WhatText> m_what;
};

// An operation was asked for in a state that does not allow it. Application code throws these
// with the sentence to show.
class StateError : public Error
{
public:
    using Error::Error;
    QString textForm() const override;
};

// A caller passed a bad value. The message may be of any JSON kind, or absent.
class ArgumentError : public Error
{
public:
    enum class Kind { Invalid, Range, Index };
    ArgumentError();
    explicit ArgumentError(const std::optional<Json> &message, Kind kind = Kind::Invalid);
    explicit ArgumentError(const QString &message, Kind kind = Kind::Invalid);
    // Exact overloads: a Json converts to QString, and a literal to both, which would make the
    // two constructors above ambiguous for these arguments.
    explicit ArgumentError(const Json &message, Kind kind = Kind::Invalid);
    explicit ArgumentError(const char *message, Kind kind = Kind::Invalid);

    const std::optional<Json> &messageValue() const noexcept;
    Kind kind() const noexcept { return m_kind; }
    QString textForm() const override;

private:
    // Behind a pointer so that this header needs only the JSON value's declaration.
    std::shared_ptr<const std::optional<Json>> m_messageValue;
    Kind m_kind;
};

// Text (JSON, a number, a date) could not be parsed.
class FormatError : public Error
{
public:
    using Error::Error;
    QString textForm() const override;
};

// A value had the wrong type for where it was used (a number where text belongs, say).
class TypeError : public Error
{
public:
    using Error::Error;
    QString textForm() const override;
};

// An error answered by the backend's REST layer, in its own shape.
class RestError : public Error
{
public:
    RestError(QString message, QString code = {}, QString details = {}, QString hint = {},
              int httpStatus = 0);

    const QString &code() const noexcept { return m_code; }
    const QString &details() const noexcept { return m_details; }
    const QString &hint() const noexcept { return m_hint; }
    int httpStatus() const noexcept { return m_httpStatus; }
    QString textForm() const override;

private:
    QString m_code;
    QString m_details;
    QString m_hint;
    int m_httpStatus;
};

// A failure of the auth service.
class AuthError : public Error
{
public:
    AuthError(QString message, std::optional<int> status = std::nullopt,
              std::optional<QString> code = std::nullopt);

    const std::optional<int> &status() const noexcept { return m_status; }
    const std::optional<QString> &code() const noexcept { return m_code; }
    QString textForm() const override;

private:
    std::optional<int> m_status;
    std::optional<QString> m_code;
};

// A failure of object storage.
class StorageError : public Error
{
public:
    StorageError(QString message, std::optional<int> status = std::nullopt, QString error = {});

    const std::optional<int> &status() const noexcept { return m_status; }
    const QString &error() const noexcept { return m_error; }
    QString textForm() const override;

private:
    std::optional<int> m_status;
    QString m_error;
};

// The request never got an answer. The text names the cause and always carries the word
// "network", which the failure mappers look for.
class NetworkError : public Error
{
public:
    enum class Cause { Refused, TimedOut, HostLookup, Offline, Other };
    explicit NetworkError(Cause cause, const QString &detail = {});

    Cause cause() const noexcept { return m_cause; }
    QString textForm() const override;

private:
    Cause m_cause;
};

// The system keychain (or what stands in for it) could not do what was asked. A state error,
// so callers that handle those keep working; its own type so that no mapper mistakes it for a
// network or upload failure by the words of the keychain's report. The report is kept apart
// from the message, which names no key and no value.
class SecureStoreError : public StateError
{
public:
    explicit SecureStoreError(QString detail = {});

    // What the keychain said, for a developer; never shown, never a secret.
    const QString &detail() const noexcept { return m_detail; }
    QString textForm() const override;

private:
    QString m_detail;
};

// Base of the application's domain exceptions, whose message is shown unchanged. The text form
// is the type name, ": " and the message.
class DomainException : public Error
{
public:
    DomainException(QString typeName, QString message);

    const QString &typeName() const noexcept { return m_typeName; }
    QString textForm() const override;

private:
    QString m_typeName;
};

// The text form of any caught failure: an Error's textForm(), a standard exception's what().
QString textFormOf(const std::exception &e);
QString textFormOf(std::exception_ptr e);

// What a log line may say of a failure: its kind, and its code, status or cause where it has
// one. Never the message, details or hint, which can hold the values of a row (an e-mail, a
// registration) or what a user typed.
QString logSummaryOf(const std::exception &e);
QString logSummaryOf(std::exception_ptr e);

} // namespace platform
