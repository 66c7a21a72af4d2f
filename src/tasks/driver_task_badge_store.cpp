#include "tasks/driver_task_badge_store.h"

DriverTaskBadgeStore &DriverTaskBadgeStore::instance()
{
    // Never destroyed: it outlives the application object and every screen that listens to it.
    static DriverTaskBadgeStore *store = new DriverTaskBadgeStore(DriverTaskCollector());
    return *store;
}

DriverTaskBadgeStore::DriverTaskBadgeStore(DriverTaskCollector collector, QObject *parent)
    : QObject(parent)
    , m_collector(std::move(collector))
    , m_alive(std::make_shared<bool>(true))
{ }

DriverTaskBadgeStore::~DriverTaskBadgeStore()
{
    *m_alive = false;
}

QCoro::Task<> DriverTaskBadgeStore::refresh(DriverTaskKnownReads known)
{
    const quint64 generation = ++m_generation;
    const std::shared_ptr<bool> alive = m_alive;
    // A copy, so the collection does not depend on the store staying.
    const DriverTaskCollector collector = m_collector.withKnown(std::move(known));
    QList<DriverTask> tasks;
    ++m_refreshing;
    bool collected = true;
    try {
        tasks = co_await collector.collect();
    } catch (...) {
        collected = false;
    }
    if (!*alive)
        co_return;
    --m_refreshing;
    if (!collected || generation != m_generation)
        co_return;
    setCount(static_cast<int>(tasks.size()));
}

void DriverTaskBadgeStore::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    Q_EMIT countChanged(m_count);
}
