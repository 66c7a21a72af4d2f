#pragma once

namespace platform::supabase {

// How many backend requests, of every client in the process, have been sent and have neither
// been answered nor failed yet. Zero means no answer is on its way, so whatever waits on one
// already has it.
int requestsInFlight();

// Starts the count over from none: requests sent until now are no longer counted, even when
// they end later (a test's case starts so, whatever an earlier case left on its way).
void restartRequestsInFlight();

} // namespace platform::supabase
