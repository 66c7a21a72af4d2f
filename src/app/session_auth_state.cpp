/*
 * Maps each session state to its fixed text; a value outside the enum, possible through a cast,
 * falls past the switch and reads as signed out.
 */
#include "app/session_auth_state.h"

QString sessionAuthStateText(SessionAuthState state)
{
    switch (state) {
    case SessionAuthState::signedOut:
        return QStringLiteral("SessionAuthState.signedOut");
    case SessionAuthState::initializing:
        return QStringLiteral("SessionAuthState.initializing");
    case SessionAuthState::signedIn:
        return QStringLiteral("SessionAuthState.signedIn");
    case SessionAuthState::blocked:
        return QStringLiteral("SessionAuthState.blocked");
    }
    return QStringLiteral("SessionAuthState.signedOut");
}
