/*
 * Finds the text a failure can show: one function reads it from the two error types that carry it,
 * the other opens an exception_ptr so that a mapper can inspect what it holds.
 */
#include "backend/carried_sentence.h"

#include "platform/errors/errors.h"
#include "platform/json/text_form.h"

namespace CarriedSentence {

std::optional<QString> of(const std::exception &error)
{
    QString message;
    if (const auto *state = dynamic_cast<const platform::StateError *>(&error)) {
        message = state->message().trimmed();
    } else if (const auto *argument = dynamic_cast<const platform::ArgumentError *>(&error)) {
        // An absent or null value leaves the message empty, which ends in nullopt below.
        const auto &value = argument->messageValue();
        if (value && !value->is_null())
            message = platform::json::textForm(*value).trimmed();
    }
    if (message.isEmpty())
        return std::nullopt;
    return message;
}

QString mapHeld(std::exception_ptr error, const QString &fallback,
                const std::function<QString(const std::exception &)> &map)
{
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // An exception thrown by map itself leaves this function; the handler below does not catch
        // it.
        return map(e);
    } catch (...) {
        return fallback;
    }
}

} // namespace CarriedSentence
