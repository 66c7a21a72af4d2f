#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

// What the failure mappers share: the application's own errors already carry the sentence to
// show, and a failure held as an exception_ptr is mapped like the exception it holds.
namespace CarriedSentence {

// The trimmed message of a state error, or the trimmed text of an argument error's message;
// nothing when there is none or it is blank.
std::optional<QString> of(const std::exception &error);

// Rethrows the held failure into map; a null pointer or a non-standard exception gives fallback.
QString mapHeld(std::exception_ptr error, const QString &fallback,
                const std::function<QString(const std::exception &)> &map);

} // namespace CarriedSentence
