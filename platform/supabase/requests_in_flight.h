#pragma once

namespace platform::supabase {

// How many backend requests, of every client in the process, have been sent and have neither
// been answered nor failed yet. Zero means no answer is on its way, so whatever waits on one
// already has it.
int requestsInFlight();

} // namespace platform::supabase
