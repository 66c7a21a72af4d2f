#pragma once

#include <QString>

// Where the session stands, in this order.
enum class SessionAuthState { signedOut, initializing, signedIn, blocked };

// "SessionAuthState." followed by the member's name.
QString sessionAuthStateText(SessionAuthState state);
