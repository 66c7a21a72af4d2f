#pragma once

#include "screens/driver/driver_scaffold.h"

class DriverTaskBadgeStore;

// A driver task badge store as the driver frame reads it.
class DriverTaskBadge final : public DriverTaskBadgeSource
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverTaskBadge)

public:
    explicit DriverTaskBadge(DriverTaskBadgeStore &store, QObject *parent = nullptr);
    ~DriverTaskBadge() override;

    // Over the process's badge store; made on first use, lives for the process.
    static DriverTaskBadge &instance();

    int taskCount() const override;
    void startRefresh() override;

private:
    DriverTaskBadgeStore &m_store;
};
