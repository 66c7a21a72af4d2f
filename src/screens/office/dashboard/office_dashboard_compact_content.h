#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "screens/office/dashboard/office_dashboard_cards.h"

class QLabel;

// The "Due soon" panel: drivers working today and the next 14 days' maintenance and MOTs from
// the operations calendar, and the vehicles off road. It reads no dashboard record: it loads
// its own figures once, when made, so each new record (which makes a new card) loads afresh
// and a resize never does.
class OfficeDashboardOperationsSnapshotCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardOperationsSnapshotCard)

public:
    struct Snapshot
    {
        int driversWorking = 0;
        int maintenanceEvents = 0;
        int motEvents = 0;
        int vehiclesOffRoad = 0;

        bool operator==(const Snapshot &) const = default;
    };

    explicit OfficeDashboardOperationsSnapshotCard(bool fill, QWidget *parent = nullptr);
    ~OfficeDashboardOperationsSnapshotCard() override;

    // None while loading, and for good after a failed clock or calendar load.
    std::optional<Snapshot> snapshot() const { return m_snapshot; }

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    void showSnapshot(const Snapshot &snapshot);

    QWidget *m_body = nullptr;
    std::optional<Snapshot> m_snapshot;
};

// The dashboard for pages narrower than the desktop chrome: greeting, today's figures, the
// attention list, today's shifts, recent activity and the snapshot card.
class OfficeDashboardCompactContent final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeDashboardCompactContent)

public:
    OfficeDashboardCompactContent(OfficeDashboardDataPtr data, std::function<void()> refresh,
                                  bool fill, QWidget *parent = nullptr);
    ~OfficeDashboardCompactContent() override;
};
