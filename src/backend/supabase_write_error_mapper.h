#pragma once

#include <QString>
#include <exception>

namespace platform {
class RestError;
}

// Turns any failure of a backend write or server-function call into the one sentence the user
// sees. Repositories wrap the sentence in a new StateError and throw it.
class SupabaseWriteErrorMapper
{
public:
    // Never fails and never returns empty text.
    static QString map(const std::exception &error);
    static QString map(std::exception_ptr error);
    // What every repository does with a failed write: throw the sentence as a StateError.
    [[noreturn]] static void throwAsStateError(std::exception_ptr error);

private:
    static QString _mapPostgrest(const platform::RestError &error);
};
