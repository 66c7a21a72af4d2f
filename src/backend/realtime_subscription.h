#pragma once

#include <qcoro/qcorotask.h>

// The handle a subscriber keeps to end its subscription.
class RealtimeSubscription
{
public:
    virtual ~RealtimeSubscription() = default;

    // Ends the subscription; a second call does nothing.
    virtual QCoro::Task<> cancel() = 0;
};
