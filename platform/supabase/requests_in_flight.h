#pragma once

namespace platform::supabase {

// How many backend requests, of every client in the process, have been sent and have neither
// been answered nor failed yet. Zero means no answer is on its way, so whatever waits on one
// already has it.
int requestsInFlight();

// Starts the count over from none: requests sent until now are no longer counted, even when
// they end later (a test's case starts so, whatever an earlier case left on its way).
void restartRequestsInFlight();

// Ends every request of every backend client in the process, before its answer: each awaiter
// resumes, inside this call, with a NetworkError ("request cancelled"), and when this returns no
// client holds a network manager or its HTTP thread. A request sent later makes a new manager.
// A test case ends so, so that nothing it sent reaches the next case's backend.
void endAllRequests();

// Ends every request as endAllRequests does, and refuses every later one at once with a
// NetworkError: the process is ending. Called when the application quits, before the
// application object and the local backend go; calling it again does nothing more.
void closeNetwork();

// Tests only: requests are sent again after closeNetwork (a case that quit the program's loop).
void reopenNetworkForTests();

// Opens the network (again, after an earlier closeNetwork) and makes the application's quit
// (QCoreApplication::aboutToQuit, before exec returns) close it. The program calls it as it
// starts, after making its application object.
void closeNetworkOnQuit();

} // namespace platform::supabase
