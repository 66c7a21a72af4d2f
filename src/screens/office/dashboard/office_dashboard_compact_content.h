#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

#include "screens/office/dashboard/office_dashboard_cards.h"

class QLabel;
class QScrollArea;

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
    bool fills() const { return m_fill; }
    // Stretched to its panel with the figures scrolling inside, or laid out at full height. The
    // figures already loaded (or loading) stay: only making a card loads them.
    void setFill(bool fill);

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();
    void showSnapshot(const Snapshot &snapshot);

    QWidget *m_content = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_frame = nullptr;
    QScrollArea *m_scroll = nullptr;
    std::optional<Snapshot> m_snapshot;
    bool m_fill = false;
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

    // The fill form (panels side by side, each scrolling inside) or the scroll form (one
    // column, the page scrolls).
    const OfficeDashboardDataPtr &data() const { return m_data; }
    bool fills() const { return m_fill; }
    // Lays the same record out in the other form, as a resize across the phone width asks. The
    // snapshot card moves across rather than being made again, so a resize never reloads it.
    void setFill(bool fill);
    OfficeDashboardOperationsSnapshotCard *snapshotCard() const { return m_snapshot; }

private:
    void layOut();

    OfficeDashboardDataPtr m_data;
    std::function<void()> m_refresh;
    bool m_fill = false;
    QPointer<OfficeDashboardOperationsSnapshotCard> m_snapshot;
    QWidget *m_form = nullptr;
};
