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
#include "platform/async/generation.h"

class DriverFilterPillCard;
class DriverListHeader;
class DriverPageFrame;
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
    bool isLoading() const { return m_loading; }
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
    platform::Generation m_loads;
    DriverIncidentFilter m_filter = DriverIncidentFilter::open;
    bool m_loading = true;
    std::optional<QString> m_failure;
    QList<Incident> m_incidents;
    QList<IncidentType> m_types;

    DriverPageFrame *m_frame = nullptr;
    DriverListHeader *m_header = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
    QWidget *m_shown = nullptr;
};
