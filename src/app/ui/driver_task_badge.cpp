/*
 * Adapts a DriverTaskBadgeStore to the DriverTaskBadgeSource interface. The count is read from the
 * store on each call and not cached here, and the store's countChanged is passed on as
 * taskCountChanged.
 */
#include "app/ui/driver_task_badge.h"

#include "platform/async/detached.h"
#include "tasks/driver_task_badge_store.h"

DriverTaskBadge::DriverTaskBadge(DriverTaskBadgeStore &store, QObject *parent)
    : DriverTaskBadgeSource(parent)
    , m_store(store)
{
    connect(&m_store, &DriverTaskBadgeStore::countChanged, this,
            &DriverTaskBadgeSource::taskCountChanged);
}

DriverTaskBadge::~DriverTaskBadge() = default;

DriverTaskBadge &DriverTaskBadge::instance()
{
    // Never deleted, so the returned reference stays valid during static destruction at exit.
    static auto *badge = new DriverTaskBadge(DriverTaskBadgeStore::instance());
    return *badge;
}

int DriverTaskBadge::taskCount() const
{
    return m_store.count();
}

void DriverTaskBadge::startRefresh()
{
    platform::runDetached(m_store.refresh(), QStringLiteral("driver task badge"));
}
