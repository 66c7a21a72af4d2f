#include "screens/driver/information/driver_incidents_screen.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/connectivity_status_service.h"
#include "incidents/incident_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

Q_LOGGING_CATEGORY(lcDriverIncidents, "plimsorra.driver.incidents")

namespace {

using IncidentListFilter = DriverIncidentFilter;
using IncidentTexts = DriverIncidentsPresentation;

const IncidentListFilter kIncidentFilters[]
    = {IncidentListFilter::open, IncidentListFilter::drafts, IncidentListFilter::closed};

QColor incidentStatusColor(IncidentStatus status)
{
    switch (status) {
    case IncidentStatus::submitted:
    case IncidentStatus::awaitingInformation:
        return OfficePalette::amber;
    case IncidentStatus::resolved:
        return OfficePalette::green;
    case IncidentStatus::closed:
    case IncidentStatus::archived:
        return OfficePalette::slate;
    case IncidentStatus::draft:
    case IncidentStatus::underReview:
    case IncidentStatus::investigation:
        break;
    }
    return OfficePalette::brandBlue;
}

} // namespace

DriverIncidentsScreen::DriverIncidentsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<IncidentService>())
{
    setObjectName(QStringLiteral("driverIncidentsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("My incidents"));
    outer->addWidget(m_frame);
    m_frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverProfile);
    }));
    m_frame->addTrailing(driverInformationRefreshButton([this] { reload(); }, this));
    m_frame->setReload([this]() -> QCoro::Task<> { return load(); });
    m_header = new DriverListHeader;
    m_frame->content()->addWidget(m_header);
    QStringList labels;
    for (const IncidentListFilter filter : kIncidentFilters)
        labels.append(IncidentTexts::filterLabel(filter));
    m_pills = new DriverFilterPillCard({labels}, int(m_filter));
    connect(m_pills, &DriverFilterPillCard::chosen, this,
            [this](int index) { selectFilter(kIncidentFilters[index]); });
    m_frame->content()->addWidget(m_pills);
    auto *report = new DriverPremiumCtaButton(
        QStringLiteral("Report incident"),
        [this] {
            platform::runDetached(openReport(std::nullopt), QStringLiteral("report incident"));
        },
        true, false, QString(), QStringLiteral("report"));
    report->setObjectName(QStringLiteral("reportIncidentButton"));
    m_frame->footer()->addWidget(report);
    render();
    reload();
    platform::runDetached(drainQueued(), QStringLiteral("incident queue"));
}

DriverIncidentsScreen::~DriverIncidentsScreen() = default;

void DriverIncidentsScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver incidents"));
}

QCoro::Task<> DriverIncidentsScreen::drainQueued()
{
    QPointer<DriverIncidentsScreen> self(this);
    std::shared_ptr<IncidentService> service = m_service;
    // Offline the queue waits for the connection's return, when the app-wide drain sends it.
    if (!ConnectivityStatusService::instance().isOnline())
        co_return;
    int sent = 0;
    try {
        sent = co_await service->drainSubmissionOutbox();
    } catch (...) {
        qCDebug(lcDriverIncidents).noquote()
            << "incident queue drain failed: " + platform::logSummaryOf(std::current_exception());
    }
    if (!self)
        co_return;
    // What was sent is on the backend now, so the list shows it.
    if (sent > 0)
        reload();
    emit drainFinished();
}

QCoro::Task<> DriverIncidentsScreen::load()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    QPointer<DriverIncidentsScreen> self(this);
    std::shared_ptr<IncidentService> service = m_service;
    m_loading = true;
    render();
    QList<Incident> incidents;
    QList<IncidentType> types;
    std::optional<QString> failure;
    try {
        incidents = co_await service->listMyIncidents();
    } catch (...) {
        failure = driverListFailureText(std::current_exception());
    }
    if (!failure) {
        // Only for the tiles' titles: without them every tile reads "Incident".
        try {
            types = co_await service->listIncidentTypes();
        } catch (...) { }
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failure = failure;
    m_incidents = failure ? QList<Incident>() : incidents;
    m_types = types;
    render();
    emit loaded();
}

void DriverIncidentsScreen::selectFilter(DriverIncidentFilter filter)
{
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    render();
}

QCoro::Task<> DriverIncidentsScreen::openReport(std::optional<QString> incidentId)
{
    QPointer<DriverIncidentsScreen> self(this);
    const QString location = incidentId ? AppRoutes::driverReportIncidentEdit(*incidentId)
                                        : AppRoutes::driverIncidentReport;
    co_await m_router.pushForResult(location);
    if (self)
        reload();
}

void DriverIncidentsScreen::render()
{
    const QList<Incident> shown = m_loading || m_failure
        ? QList<Incident>()
        : IncidentTexts::filtered(m_incidents, m_filter);
    m_header->setTexts(m_loading ? QString()
                                 : IncidentTexts::overviewHeadline(m_filter, false, shown),
                       IncidentTexts::overviewSubtitle(m_filter, m_loading, shown));
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_frame->content()->addWidget(m_shown);
    if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading incidents…"), true));
    } else if (m_failure) {
        layout->addWidget(driverListErrorCard(*m_failure));
    } else if (shown.isEmpty()) {
        auto *empty = new AsyncStateCard(
            QStringLiteral("report"), IncidentTexts::emptyText(m_filter, !m_incidents.isEmpty()));
        empty->setObjectName(QStringLiteral("emptyCard"));
        layout->addWidget(empty);
    } else {
        for (const Incident &incident : shown) {
            const bool draft = incident.status == IncidentStatus::draft;
            DriverInformationTileContent content;
            content.icon = QStringLiteral("report");
            content.iconColor = OfficePalette::brandBlue;
            content.title = IncidentTexts::incidentTitle(incident, m_types);
            content.meta = IncidentTexts::incidentMeta(incident);
            content.badge = driverInformationBadge(IncidentTexts::statusLabel(incident.status),
                                                   incidentStatusColor(incident.status));
            content.chevron = draft;
            auto *tile = new DriverInformationTile(content, draft);
            tile->setObjectName(QStringLiteral("incidentTile"));
            tile->setProperty("incidentId", incident.id);
            if (draft) {
                const QString id = incident.id;
                connect(tile, &DriverInformationTile::clicked, this, [this, id] {
                    platform::runDetached(openReport(id), QStringLiteral("open incident draft"));
                });
            }
            layout->addWidget(tile);
        }
    }
    layout->addStretch(1);
}
