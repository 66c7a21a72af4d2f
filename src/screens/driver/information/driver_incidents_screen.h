#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "incidents/driver_incidents_presentation.h"
#include "incidents/incident.h"
#include "incidents/incident_type.h"

class DriverFilterPillCard;
class DriverListPage;
class IncidentService;

namespace platform {
class Router;
}

// The driver's own incident reports through three filters applied on the device, with the way
// into a new report and into finishing a draft. Opening it also sends reports queued offline.
class DriverIncidentsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverIncidentsScreen)

public:
    explicit DriverIncidentsScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverIncidentsScreen() override;

    DriverIncidentFilter filter() const { return m_filter; }
    bool isLoading() const;
    void reload();

Q_SIGNALS:
    void loaded();
    void drainFinished();

private:
    QCoro::Task<> load();
    QCoro::Task<> drainQueued();
    QCoro::Task<> openReport(std::optional<QString> incidentId);
    void selectFilter(DriverIncidentFilter filter);
    void render();

    platform::Router &m_router;
    std::shared_ptr<IncidentService> m_service;
    DriverIncidentFilter m_filter = DriverIncidentFilter::open;
    QList<Incident> m_incidents;
    QList<IncidentType> m_types;

    DriverListPage *m_list = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
};
