#pragma once

#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace platform {

// The outcome of a read started alongside others: its value, or what it failed with. Reads
// started together are each awaited through one of these, so that a failure of the first is
// raised only once the others have ended too, and none of them runs on over a caller that is
// gone.
template <typename T> struct Settled
{
    std::optional<T> value;
    std::exception_ptr failure;

    // The value, or the failure raised.
    T take()
    {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
};

template <typename T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> read)
{
    Settled<T> settled;
    try {
        T value = co_await std::move(read);
        settled.value.emplace(std::move(value));
    } catch (...) {
        settled.failure = std::current_exception();
    }
    co_return settled;
}

// Raises the first failure among the settled reads, in the order given.
template <typename... Parts> void raiseFirstFailure(const Parts &...parts)
{
    std::exception_ptr first;
    ((first = first ? first : parts.failure), ...);
    if (first)
        std::rethrow_exception(first);
}

} // namespace platform
