#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/realtime_subscription.h"
#include "backend/realtime_table.h"

// Follows the change feed of one workplace's tables for one subscriber. Subscribers learn of
// changes through their callbacks and of a recovered connection through refetchNeeded.
class RealtimeGateway : public QObject
{
    Q_OBJECT

public:
    using ChangeCallback = std::function<void(RealtimeTable)>;

    ~RealtimeGateway() override = default;

    // The tables in the order given (duplicates dropped). No tables or no company id give an
    // inert subscription and touch nothing else. Throws StateError when the backend client is
    // not configured.
    virtual std::shared_ptr<RealtimeSubscription>
    subscribeCompanyChanges(const QString &companyId, ChangeCallback onChange,
                            const QList<RealtimeTable> &tables)
        = 0;
    // Ends every subscription; nothing is signalled afterwards.
    virtual QCoro::Task<> dispose() = 0;

Q_SIGNALS:
    // The feed came back after having been live: what was shown may have missed changes.
    void refetchNeeded();
    // The feed became live for the first time. A subscriber that read its rows before
    // subscribing may have missed what was written until now, as no change is sent for it.
    void firstLive();

protected:
    RealtimeGateway() = default;
};
