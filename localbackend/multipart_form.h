#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace localbackend {

// One part of a multipart/form-data body.
struct FormPart
{
    QByteArray name;
    // Present (possibly empty) when the part's Content-Disposition names a file.
    std::optional<QByteArray> fileName;
    // The part's own Content-Type, or empty when it has none.
    QByteArray contentType;
    QByteArray body;

    bool isFile() const { return fileName.has_value(); }
};

// Why a form could not be read, in a sentence a client's developer can act on.
struct FormProblem
{
    QString message;
};

// Whether a Content-Type header names multipart/form-data, whatever its parameters hold.
bool isMultipartForm(const QByteArray &contentType);

// Splits a multipart/form-data body into its parts, exactly: the boundary comes from the
// Content-Type header's parameter, every part needs a form-data Content-Disposition, and the body
// must end with the closing delimiter (a truncated upload is refused, never stored in part).
std::variant<QList<FormPart>, FormProblem> parseMultipartForm(const QByteArray &contentType,
                                                              const QByteArray &body);

} // namespace localbackend
