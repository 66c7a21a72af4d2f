#pragma once

#include <QString>
#include <exception>

#include "platform/errors/errors.h"

// The StateError a failed backend write raises (the write-error mapper's sentence), keeping the
// failure underneath it: an offline queue that sends a record again must know whether the
// backend answered at all, which the sentence does not tell.
class MappedWriteError final : public platform::StateError
{
public:
    MappedWriteError(QString sentence, std::exception_ptr cause);

    const std::exception_ptr &cause() const noexcept { return m_cause; }

private:
    std::exception_ptr m_cause;
};

// What a failed send tells an offline queue about the record it sent. The one place that sorts
// failures for the queues' drains.
enum class SendFailureKind {
    // No answer, or none to go by (the connection, the server, a failure before sending, an
    // answer that could not be read): the record may or may not have arrived. Keep it and stop.
    unanswered,
    // The backend answered with a refusal that can end differently later (permission, the
    // session, a function not deployed yet). Keep it and stop.
    declined,
    // The backend refused this record for good (a raised exception, a row not found, a value it
    // can never take): sending it again gets the same answer. Drop it and go on.
    refused,
    // A unique violation: what the record creates is already there.
    alreadyExists,
};

namespace SendFailure {

// Looks through a mapped write's StateError to the failure it carries.
SendFailureKind kindOf(const std::exception &failure);
SendFailureKind kindOf(std::exception_ptr failure);

} // namespace SendFailure
