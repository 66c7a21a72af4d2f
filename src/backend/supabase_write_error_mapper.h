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
    // What a unique violation (23505) of the write is about. The repository that wrote knows;
    // left to the error, only the constraint and key it names can tell a vehicle's registration
    // (or a resubmitted check) from any other key.
    enum class UniqueKey {
        namedByError,
        vehicleRegistration,
        rotaWeek,
    };

    // Never fails and never returns empty text.
    static QString map(const std::exception &error, UniqueKey key = UniqueKey::namedByError);
    static QString map(std::exception_ptr error, UniqueKey key = UniqueKey::namedByError);
    // What every repository does with a failed write: throw the sentence as a StateError.
    [[noreturn]] static void throwAsStateError(std::exception_ptr error,
                                               UniqueKey key = UniqueKey::namedByError);

private:
    static QString _mapPostgrest(const platform::RestError &error, UniqueKey key);
};
