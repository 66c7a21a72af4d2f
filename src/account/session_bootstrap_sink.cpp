/*
 * Holds one plain process-wide pointer to the registered sink; setting another replaces it and
 * deletes nothing.
 */
#include "account/session_bootstrap_sink.h"

namespace {
SessionBootstrapSink *g_sink = nullptr;
}

SessionBootstrapSink::~SessionBootstrapSink() = default;

SessionBootstrapSink *SessionBootstrapSink::instance()
{
    return g_sink;
}

void SessionBootstrapSink::setInstance(SessionBootstrapSink *sink)
{
    g_sink = sink;
}
