#pragma once

// The gateway's view of its change feed.
enum class RealtimeConnectionStatus {
    disconnected, // no channel open: a new gateway, or a disposed one
    reconnecting, // asked to subscribe and not confirmed yet, or the channel failed or timed out
    live, // the channel confirmed its subscription
    offline, // the channel was closed
};
