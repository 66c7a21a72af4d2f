#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "backend/realtime_table.h"

class RealtimeGateway;
class RealtimeSubscription;

// Asks every live list that follows it to reload (a push about a new row, say).
class ListRefreshSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ListRefreshSignals)

public:
    ListRefreshSignals() = default;
    void requestRefresh() { Q_EMIT refreshRequested(); }

Q_SIGNALS:
    void refreshRequested();
};

// A list reloaded on every change the realtime feed reports for its tables, when the feed first
// becomes live, on every return of the feed and on every refresh request. Nothing happens until
// listen(). Failures arrive as loadFailed and leave the stream open; only cancel() ends it.
//
// Reloads may overlap; a list is delivered only when no later-started reload has delivered yet,
// so an older answer never replaces a newer one.
class RealtimeListStream : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RealtimeListStream)

public:
    ~RealtimeListStream() override;

    // Loads once, then follows the feed. A second call does nothing.
    QCoro::Task<> listen();
    // Stops every source; a reload still running delivers nothing.
    QCoro::Task<> cancel();

Q_SIGNALS:
    void loadFailed(const QString &message);

protected:
    // The delivery of one finished load, run only while that load is still the newest.
    using Delivery = std::function<void()>;

    RealtimeListStream(QList<RealtimeTable> tables, ListRefreshSignals &refresh,
                       QString reloadContext, QObject *parent);

    // Loads the list and returns how to deliver it; a failure is thrown.
    virtual QCoro::Task<Delivery> fetch() = 0;
    // The workplace whose feed to follow; a platform::Error means no feed (the first load has
    // then reported the reason already).
    virtual QString feedCompanyId() const = 0;

private:
    QCoro::Task<> reload();
    void startReload();

    QList<RealtimeTable> m_tables;
    ListRefreshSignals &m_refresh;
    QString m_reloadContext;
    std::unique_ptr<RealtimeGateway> m_gateway;
    std::shared_ptr<RealtimeSubscription> m_subscription;
    quint64 m_nextTicket = 0;
    quint64 m_deliveredTicket = 0;
    bool m_listening = false;
    bool m_cancelled = false;
};
