#pragma once

#include <QObject>
#include <qcoro/qcorotask.h>

#include "tasks/driver_task_collector.h"

// The number of open driver tasks behind the badge dot on the driver's Tasks entry. Lives for
// the process and keeps its last count across sign-outs and workplace switches until the next
// refresh or setCount.
class DriverTaskBadgeStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverTaskBadgeStore)

public:
    // The process's store over the process-wide session, made on first use.
    static DriverTaskBadgeStore &instance();

    // A store of its own (tests).
    explicit DriverTaskBadgeStore(DriverTaskCollector collector, QObject *parent = nullptr);
    ~DriverTaskBadgeStore() override;

    int count() const { return m_count; }
    bool hasOpenTasks() const { return m_count > 0; }
    // A refresh is still collecting (one whose count is no longer wanted included): what it
    // reads may still be in flight.
    bool isRefreshing() const { return m_refreshing > 0; }

    // Collects again and takes the number of tasks, unless a later refresh started meanwhile:
    // only the newest refresh may set the count. Never fails. What the caller just read of
    // the driver's day and jobs stands for its reads.
    QCoro::Task<> refresh(DriverTaskKnownReads known = {});
    // The task list's own count after it reloaded. Does not stop a refresh already running
    // from setting its count when it finishes.
    void setCount(int count);

Q_SIGNALS:
    // Only when the count changes.
    void countChanged(int count);

private:
    DriverTaskCollector m_collector;
    int m_count = 0;
    quint64 m_generation = 0;
    int m_refreshing = 0;
    // Set while the store lives: a refresh may finish after it went.
    std::shared_ptr<bool> m_alive;
};
