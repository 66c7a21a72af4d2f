#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "incidents/incident.h"
#include "incidents/incident_dashboard_summary.h"
#include "platform/async/generation.h"

class IncidentService;
class QVBoxLayout;

// The office's incidents ("/office/incidents"): the workplace's eight counters, five of which
// filter the list by status, and the incidents that match. A row opens the incident over this
// page, so coming back finds it as it was left, without a reload.
class OfficeIncidentsDashboardScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeIncidentsDashboardScreen)

public:
    explicit OfficeIncidentsDashboardScreen(QWidget *parent = nullptr);
    ~OfficeIncidentsDashboardScreen() override;

    std::optional<IncidentStatus> statusFilter() const { return m_filter; }
    // Sets the filter and starts both loads anew.
    void setStatusFilter(std::optional<IncidentStatus> filter);

Q_SIGNALS:
    // The page has been laid out again (a load started or finished).
    void stateShown();

private:
    struct SummaryLoad
    {
        bool pending = true;
        std::optional<IncidentDashboardSummary> value;
        QString failure;
    };
    struct ListLoad
    {
        bool pending = true;
        std::optional<QList<Incident>> value;
        QString failure;
    };

    void reload();
    QCoro::Task<> loadSummary(platform::Generation::Ticket ticket);
    QCoro::Task<> loadIncidents(platform::Generation::Ticket ticket);
    void render();
    QWidget *buildTiles(const IncidentDashboardSummary &summary);
    QWidget *buildList();
    QWidget *buildRow(const Incident &incident, bool desktop, bool last);
    IncidentService &service();

    std::unique_ptr<IncidentService> m_service;
    std::optional<IncidentStatus> m_filter;
    platform::Generation m_loads;
    SummaryLoad m_summary;
    ListLoad m_incidents;
    QVBoxLayout *m_body = nullptr;
    QWidget *m_content = nullptr;
};
