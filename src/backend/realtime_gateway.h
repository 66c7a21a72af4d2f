#pragma once

#include <QObject>

// Follows the change feed of one workplace's tables for one subscriber. Subscribers learn of
// changes through their callbacks and of a recovered connection through refetchNeeded.
class RealtimeGateway : public QObject
{
    Q_OBJECT

public:
    ~RealtimeGateway() override = default;

Q_SIGNALS:
    // The feed came back after having been live: what was shown may have missed changes.
    void refetchNeeded();

protected:
    RealtimeGateway() = default;
};
