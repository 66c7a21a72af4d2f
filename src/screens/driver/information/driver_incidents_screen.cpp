/*
 * Shows the driver's incident reports in a shared list page and fills it from one read that brings
 * the reports together with their types. The constructor wires the page's callbacks to load() and
 * render(), then starts the read and the sending of queued reports as two detached tasks. The
 * read's result is stored in m_incidents and m_types, and render() filters that stored list, so
 * changing the pill needs no new read. A send that got something through and the return from the
 * report form both lead back to reload().
 */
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
#include "screens/driver/information/driver_information_views.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_style.h"

Q_LOGGING_CATEGORY(lcDriverIncidents, "plimsorra.driver.incidents")

namespace {

using IncidentListFilter = DriverIncidentFilter;
using IncidentTexts = DriverIncidentsPresentation;

// The order has to follow the numeric values of the enum: a tapped pill's index is looked up here,
// while the selected pill is set with int(filter). If the two disagreed, tapping one pill would
// highlight another.
const IncidentListFilter kIncidentFilters[]
    = {IncidentListFilter::open, IncidentListFilter::drafts, IncidentListFilter::closed};

// The last three cases break out to the blue below, which also serves a value outside the enum.
// With no default label, a compiler that warns about unhandled enum values can point out a status
// added later.
QColor incidentStatusColor(IncidentStatus status)
{
    switch (status) {
    case IncidentStatus::submitted:
    case IncidentStatus::awaitingInformation:
        return AppPalette::amber;
    case IncidentStatus::resolved:
        return AppPalette::green;
    case IncidentStatus::closed:
    case IncidentStatus::archived:
        return AppPalette::slate;
    case IncidentStatus::draft:
    case IncidentStatus::underReview:
    case IncidentStatus::investigation:
        break;
    }
    return AppPalette::brandBlue;
}

struct DriverIncidentsRead
{
    QList<Incident> incidents;
    QList<IncidentType> types;
};

// The service is taken by value, so the coroutine's own frame keeps it alive if the screen goes
// away during the read. A failure of the first call reaches the caller, while a failure of the
// second leaves types empty.
QCoro::Task<DriverIncidentsRead> myIncidentsOf(std::shared_ptr<IncidentService> service)
{
    DriverIncidentsRead read;
    read.incidents = co_await service->listMyIncidents();
    // Only for the tiles' titles: without them every tile reads "Incident".
    try {
        read.types = co_await service->listIncidentTypes();
    } catch (...) { }
    co_return read;
}

} // namespace

DriverIncidentsScreen::DriverIncidentsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<IncidentService>())
{
    setObjectName(QStringLiteral("driverIncidentsScreen"));
    DriverListPage::Options options;
    options.title = QStringLiteral("My incidents");
    options.loadingText = QStringLiteral("Loading incidents…");
    options.emptyIcon = QStringLiteral("report");
    options.render = [this] { render(); };
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverProfile);
    options.refresh = [this] { reload(); };
    options.reload = [this] { return load(); };
    m_list = new DriverListPage(this, std::move(options));
    connect(m_list, &DriverListPage::loaded, this, &DriverIncidentsScreen::loaded);
    QStringList labels;
    for (const IncidentListFilter filter : kIncidentFilters)
        labels.append(IncidentTexts::filterLabel(filter));
    m_pills = m_list->addFilters(labels, int(m_filter),
                                 [this](int index) { selectFilter(kIncidentFilters[index]); });
    auto *report = new DriverPremiumCtaButton(
        QStringLiteral("Report incident"),
        [this] {
            platform::runDetached(openReport(std::nullopt), QStringLiteral("report incident"));
        },
        true, false, QString(), QStringLiteral("report"));
    report->setObjectName(QStringLiteral("reportIncidentButton"));
    m_list->frame()->footer()->addWidget(report);
    // From here on m_list must exist. A QCoro task runs as soon as it is called, up to its first
    // suspension, so part of load() and drainQueued() already executes inside this constructor.
    render();
    reload();
    platform::runDetached(drainQueued(), QStringLiteral("incident queue"));
}

DriverIncidentsScreen::~DriverIncidentsScreen() = default;

bool DriverIncidentsScreen::isLoading() const
{
    return m_list->isLoading();
}

void DriverIncidentsScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("driver incidents"));
}

// A failed send leaves sent at 0, so the list is not read again, yet drainFinished is still
// emitted. Offline the method ends before that signal.
QCoro::Task<> DriverIncidentsScreen::drainQueued()
{
    QPointer<DriverIncidentsScreen> self(this);
    // This local copy keeps the service alive across the await, when the screen and its m_service
    // may already be gone.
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
    // Nothing of the screen may be touched after the await until this check has passed, the signal
    // below included.
    if (!self)
        co_return;
    // What was sent is on the backend now, so the list shows it.
    if (sent > 0)
        reload();
    emit drainFinished();
}

// The page runs the read and the callback stores its result. That is why render() asks the page
// about loading and failure, but takes the data from the members.
QCoro::Task<> DriverIncidentsScreen::load()
{
    return m_list->load(myIncidentsOf(m_service), [this](DriverIncidentsRead read) {
        m_incidents = std::move(read.incidents);
        m_types = std::move(read.types);
    });
}

// m_filter has to change before render(), which filters and words the header by it.
void DriverIncidentsScreen::selectFilter(DriverIncidentFilter filter)
{
    m_filter = filter;
    m_pills->setSelectedIndex(int(filter));
    render();
}

// Without an id this opens an empty form, with one it opens that draft. The result of the pushed
// page is not looked at, so the list is read again whether or not anything was saved.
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
    // During a load or after a failure the header and the rows work with an empty list, even if
    // m_incidents still holds an earlier read.
    const bool listed = !m_list->isLoading() && !m_list->failure();
    const QList<Incident> shown
        = listed ? IncidentTexts::filtered(m_incidents, m_filter) : QList<Incident>();
    m_list->header()->setTexts(
        m_list->isLoading() ? QString() : IncidentTexts::overviewHeadline(m_filter, false, shown),
        IncidentTexts::overviewSubtitle(m_filter, m_list->isLoading(), shown));
    // The flag tells "no reports at all" from "none under this filter". With two closed reports
    // and the open filter, shown is empty but the flag is true.
    QVBoxLayout *rows = m_list->showState(
        shown.isEmpty(), IncidentTexts::emptyText(m_filter, !m_incidents.isEmpty()));
    if (!rows)
        return;
    for (const Incident &incident : shown) {
        const bool draft = incident.status == IncidentStatus::draft;
        DriverInformationTileContent content;
        content.icon = QStringLiteral("report");
        content.iconColor = AppPalette::brandBlue;
        content.title = IncidentTexts::incidentTitle(incident, m_types);
        content.meta = IncidentTexts::incidentMeta(incident);
        content.badge = driverInformationBadge(IncidentTexts::statusLabel(incident.status),
                                               incidentStatusColor(incident.status));
        content.chevron = draft;
        auto *tile = new DriverInformationTile(content, draft);
        tile->setObjectName(QStringLiteral("incidentTile"));
        tile->setProperty("incidentId", incident.id);
        if (draft) {
            // The id is copied because incident refers into the local list, which is gone by the
            // time of a click.
            const QString id = incident.id;
            connect(tile, &DriverInformationTile::clicked, this, [this, id] {
                platform::runDetached(openReport(id), QStringLiteral("open incident draft"));
            });
        }
        rows->addWidget(tile);
    }
}
