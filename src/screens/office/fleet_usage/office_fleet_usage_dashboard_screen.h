#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/fleet_usage_alert.h"
#include "fleet/fleet_usage_dashboard_summary.h"
#include "fleet/fleet_usage_event.h"
#include "platform/async/generation.h"

class FleetUsageService;
class QPushButton;

// "/office/fleet-usage": the fleet's usage and cost totals, the open alerts to acknowledge and
// the latest events drivers logged. The three loads run side by side; the alert and event
// sections show only once the totals are in.
class OfficeFleetUsageDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeFleetUsageDashboardScreen)

public:
    explicit OfficeFleetUsageDashboardScreen(QWidget *parent = nullptr);
    ~OfficeFleetUsageDashboardScreen() override;

    // True until all three loads of the newest reload have ended.
    bool isLoading() const;
    void refresh();

Q_SIGNALS:
    void loadSettled();
    // An acknowledgement ended, well or not.
    void acknowledgeSettled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    bool compact() const;
    QCoro::Task<> loadSummary(platform::Generation::Ticket ticket);
    QCoro::Task<> loadAlerts(platform::Generation::Ticket ticket);
    QCoro::Task<> loadEvents(platform::Generation::Ticket ticket);
    QCoro::Task<> acknowledge(QString alertId);
    void settled();
    void render();
    QWidget *buildMetrics() const;
    QWidget *buildAlerts();
    QWidget *buildEvents() const;

    std::shared_ptr<FleetUsageService> m_service;
    // Each load's outcome; none while it runs. A failed summary keeps its text, failed lists
    // read as empty ones.
    std::optional<FleetUsageDashboardSummary> m_summary;
    std::optional<QString> m_summaryFailure;
    std::optional<QList<FleetUsageAlert>> m_alerts;
    std::optional<QList<FleetUsageEvent>> m_events;
    std::optional<QString> m_acknowledgeFailure;
    bool m_acknowledging = false;
    platform::Generation m_loads;
    QWidget *m_body = nullptr;
    QPushButton *m_back = nullptr;
    // The form last rendered; none before the first render.
    std::optional<bool> m_shownCompact;
};
