/*
 * Shows the office's incident counters above a list of incidents, read from the service by two
 * coroutines that run side by side. A read starts in reload(), which takes a new ticket, sets both
 * results back to pending, lays the page out and starts the loads. Each load stores its outcome
 * and calls render(), which builds the content afresh from m_summary, m_incidents and m_filter.
 * The list appears only once the counters have loaded. A tapped counter or the clear button
 * changes the filter and runs the whole round again.
 */
#include "screens/office/incidents/office_incidents_dashboard_screen.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "app/office_dashboard_layout.h"
#include "backend/user_facing_error.h"
#include "incidents/incident_display_names.h"
#include "incidents/incident_service.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/incidents/office_incidents_views.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/office_tinted_row.h"
#include "widgets/surface_cards.h"
#include "workplace/user_service.h"

Q_LOGGING_CATEGORY(lcOfficeIncidentsDashboard, "plimsorra.office.incidents")

namespace office_incidents_dashboard_detail {

QLabel *incidentsCell(const QString &text, AppWeight::Weight weight, const QColor &color)
{
    QLabel *label = OfficeIncidentsText::label(text, 13, weight, color);
    label->setWordWrap(false);
    // Columns share the width by their stretch, whatever their texts' lengths.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace office_incidents_dashboard_detail

namespace oidd = office_incidents_dashboard_detail;

OfficeIncidentsDashboardScreen::OfficeIncidentsDashboardScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeIncidentsDashboardScreen"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("incidentsDashboardBody"));
    // render() adds its content to m_body, so this column has to exist before the reload() that
    // ends the constructor. That first render emits stateShown before a caller can have connected
    // to it.
    m_body = OfficeLayouts::column(body);
    OfficeScaffold::Options scaffold;
    scaffold.children = {body};
    // An incident's status changed on its page shows on return.
    scaffold.reload = [this] { reload(); };
    OfficeScaffold::fill(this, std::move(scaffold));
    reload();
}

// Defined here because the header only declares IncidentService, and destroying the unique_ptr
// needs the complete type.
OfficeIncidentsDashboardScreen::~OfficeIncidentsDashboardScreen() = default;

IncidentService &OfficeIncidentsDashboardScreen::service()
{
    if (!m_service)
        m_service = std::make_unique<IncidentService>();
    return *m_service;
}

// The filter is stored first because loadIncidents() copies it as it starts. The counters take no
// filter but are read again too, and setting the same filter twice still reloads.
void OfficeIncidentsDashboardScreen::setStatusFilter(std::optional<IncidentStatus> filter)
{
    m_filter = filter;
    reload();
}

// The order matters. The new ticket comes first, so loads still running find theirs out of date.
// The results are then reset, which makes them pending by default, and the loading card is laid
// out before either load can finish and render again.
void OfficeIncidentsDashboardScreen::reload()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    m_summary = {};
    m_incidents = {};
    render();
    platform::runDetached(loadSummary(ticket), QStringLiteral("office incidents summary"));
    platform::runDetached(loadIncidents(ticket), QStringLiteral("office incidents list"));
}

// The outcome is gathered in a local of the coroutine and reaches m_summary only after the check
// below. On failure value stays unset, which render() takes as the error case.
QCoro::Task<> OfficeIncidentsDashboardScreen::loadSummary(platform::Generation::Ticket ticket)
{
    QPointer<OfficeIncidentsDashboardScreen> self(this);
    SummaryLoad result;
    result.pending = false;
    try {
        result.value = co_await service().getDashboardSummary();
    } catch (const std::exception &error) {
        qCWarning(lcOfficeIncidentsDashboard).noquote()
            << "Summary not loaded:" << platform::logSummaryOf(error);
        result.failure = UserFacingError::displayText(error);
    }
    // While this waited, the screen may have been destroyed, which clears self, or a newer reload
    // may have begun. Either way the result is dropped.
    if (!self || !ticket.isCurrent())
        co_return;
    m_summary = std::move(result);
    render();
}

// Two reads in a row: the incidents, then the names to show for them. The value is set only after
// both, so failing to load the names fails the whole list.
QCoro::Task<> OfficeIncidentsDashboardScreen::loadIncidents(platform::Generation::Ticket ticket)
{
    QPointer<OfficeIncidentsDashboardScreen> self(this);
    const std::optional<IncidentStatus> filter = m_filter;
    ListLoad result;
    result.pending = false;
    try {
        QList<Incident> incidents
            = co_await service().listIncidents(std::nullopt, std::nullopt, filter);
        // Checked between the reads too, because service() below goes through this screen. It also
        // spares a needless read: tap Open, then Closed before the answer comes, and the Open load
        // holds the older ticket and stops here.
        if (!self || !ticket.isCurrent())
            co_return;
        // Lives in the coroutine across the wait below, so the reference handed to load() stays
        // valid until it finishes.
        UserService users;
        const IncidentDisplayNames names = co_await IncidentDisplayNames::load(service(), users);
        result.value = names.named(std::move(incidents));
    } catch (const std::exception &error) {
        qCWarning(lcOfficeIncidentsDashboard).noquote()
            << "Incidents not loaded:" << platform::logSummaryOf(error);
        result.failure = UserFacingError::displayText(error);
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_incidents = std::move(result);
    render();
}

// Replaces the whole content at each change of state. If the list is ready before the counters,
// this still shows the loading card, and the rows appear when the counters arrive. The number of
// tile columns is chosen here, so a resize takes effect at the next render.
void OfficeIncidentsDashboardScreen::render()
{
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("incidentsDashboardContent"));
    auto *column = OfficeLayouts::column(content, 0);
    column->addWidget(officeIncidentsPageHeader(
        QStringLiteral("Incidents"),
        QStringLiteral("Report, investigate and resolve operational incidents"), {}));
    column->addSpacing(desktop ? 16 : 12);
    if (m_summary.pending) {
        column->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading dashboard…"), true));
    } else if (!m_summary.value) {
        column->addWidget(new AsyncStateCard(QStringLiteral("error_outline"), m_summary.failure));
    } else {
        column->addWidget(buildTiles(*m_summary.value));
        if (m_filter) {
            column->addSpacing(AppSpacing::lg);
            QPushButton *clear = OfficeIncidentsText::textButton(
                QStringLiteral("clearFiltersButton"), QStringLiteral("Clear filters"));
            connect(clear, &QPushButton::clicked, this, [this] { setStatusFilter(std::nullopt); });
            column->addWidget(clear, 0, Qt::AlignRight);
            column->addSpacing(AppSpacing::sm);
        } else {
            column->addSpacing(AppSpacing::lg);
        }
        column->addWidget(buildList());
    }
    column->addStretch(1);
    // The old content may hold the very button or tile whose click led here, hence no plain
    // delete. On the first render m_content is still null.
    platform::ui::retireWidget(m_content);
    m_content = content;
    m_body->addWidget(content);
    // A widget added to a parent already on screen is not shown at once by that alone, and
    // listeners to stateShown expect the new layout.
    content->show();
    Q_EMIT stateShown();
}

QWidget *OfficeIncidentsDashboardScreen::buildTiles(const IncidentDashboardSummary &summary)
{
    struct Tile
    {
        const char *label;
        int count;
        const char *icon;
        std::optional<IncidentStatus> filter;
    };
    const Tile tiles[] = {
        {"Open", summary.openCount, "report", IncidentStatus::submitted},
        {"Investigation", summary.underInvestigationCount, "search", IncidentStatus::investigation},
        {"Awaiting info", summary.awaitingInformationCount, "hourglass_top",
         IncidentStatus::awaitingInformation},
        {"Resolved", summary.resolvedCount, "task_alt", IncidentStatus::resolved},
        {"Closed", summary.closedCount, "lock", IncidentStatus::closed},
        {"This month", summary.thisMonthCount, "calendar_month", std::nullopt},
        {"Near miss", summary.nearMissCount, "warning", std::nullopt},
        {"Injuries", summary.injuryCount, "personal_injury", std::nullopt},
    };
    // Eight to a row under the desktop chrome, one on a phone, else two.
    int columns = 2;
    if (OfficeShellScope::useDesktopChrome(this))
        columns = 8;
    else if (OfficeDashboardLayout::isPhoneLayout(width()))
        columns = 1;
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("incidentKpiTiles"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppSpacing::md);
    int index = 0;
    for (const Tile &tile : tiles) {
        // Stays empty for a counter without a status, which the tile takes to mean it cannot be
        // tapped.
        std::function<void()> onTap;
        if (const std::optional<IncidentStatus> filter = tile.filter) {
            QPointer<OfficeIncidentsDashboardScreen> self(this);
            onTap = [self, filter] {
                if (self)
                    self->setStatusFilter(filter);
            };
        }
        // The running index gives the cell: "This month" is index 5, so row 0, column 5 with eight
        // columns, but row 2, column 1 with two.
        layout->addWidget(new OfficeIncidentsKpiTile(QString::fromUtf8(tile.label), tile.count,
                                                     QString::fromUtf8(tile.icon),
                                                     std::move(onTap)),
                          index / columns, index % columns);
        ++index;
    }
    for (int c = 0; c < columns; ++c)
        layout->setColumnStretch(c, 1);
    return grid;
}

// Called only once the counters have loaded, so the loading card here means the list is the slower
// of the two reads.
QWidget *OfficeIncidentsDashboardScreen::buildList()
{
    if (m_incidents.pending)
        return new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                  QStringLiteral("Loading incidents…"), true);
    if (!m_incidents.failure.isEmpty())
        return new AsyncStateCard(QStringLiteral("error_outline"), m_incidents.failure);
    const QList<Incident> incidents = m_incidents.value.value_or(QList<Incident>());
    if (incidents.isEmpty())
        return new AsyncStateCard(QStringLiteral("inbox"),
                                  QStringLiteral("No incidents match the current filters."));
    const bool desktop = OfficeShellScope::useDesktopChrome(this);
    auto *rows = new QWidget;
    auto *column = OfficeLayouts::column(rows, 0);
    if (desktop) {
        // The shares 4, 2, 3 and 3 repeat the stretches of the cells in buildRow(). Change them
        // together, or the titles no longer match their columns.
        column->addWidget(new OfficeIncidentsTableHeader({{4, QStringLiteral("Incident")},
                                                          {2, QStringLiteral("Date")},
                                                          {3, QStringLiteral("Status")},
                                                          {3, QStringLiteral("Reporter")}}));
        column->addWidget(OfficeIncidentsText::rule());
    }
    for (qsizetype i = 0; i < incidents.size(); ++i)
        column->addWidget(buildRow(incidents[i], desktop, i + 1 == incidents.size()));
    auto *card = new OfficeHubSurfaceCard(rows, QMargins(0, 4, 0, 4), false, 20);
    card->setObjectName(QStringLiteral("incidentsListCard"));
    return card;
}

// Under the desktop chrome a row is four cells whose shares add up to 12, so the title gets 4/12,
// a third, of the width left after margins and gaps. Otherwise the title stands over one line of
// details.
QWidget *OfficeIncidentsDashboardScreen::buildRow(const Incident &incident, bool desktop, bool last)
{
    auto *row = new OfficeTintedTapRow;
    row->setObjectName(QStringLiteral("incidentRow"));
    row->setProperty("incidentId", incident.id);
    row->setBottomRule(!last);
    row->setAccessibleName(IncidentDisplayNames::titleOf(incident));
    auto *outer = OfficeLayouts::column(row, 0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(18, AppSpacing::md, 18, AppSpacing::md);
    line->setSpacing(AppSpacing::md);
    const QString title = IncidentDisplayNames::titleOf(incident);
    const QString reporter = IncidentDisplayNames::reporterOf(incident);
    const QString date = officeComplianceDateLabel(incident.occurredAt);
    if (desktop) {
        QLabel *name = oidd::incidentsCell(title, AppWeight::bold, AppPalette::ink);
        name->setObjectName(QStringLiteral("incidentTitle"));
        line->addWidget(name, 4);
        QLabel *when = oidd::incidentsCell(date, AppWeight::regular, AppPalette::ink);
        when->setObjectName(QStringLiteral("incidentDate"));
        line->addWidget(when, 2);
        // This wrapper takes the column's share whatever the chip's size, while the stretch after
        // the chip keeps it at its own width on the left.
        auto *chipCell = new QWidget;
        chipCell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *chipRow = OfficeLayouts::row(chipCell);
        chipRow->addWidget(new OfficeIncidentsStatusChip(incident.status));
        chipRow->addStretch(1);
        line->addWidget(chipCell, 3);
        QLabel *who = oidd::incidentsCell(reporter, AppWeight::regular, AppPalette::slate);
        who->setObjectName(QStringLiteral("incidentReporter"));
        line->addWidget(who, 3);
    } else {
        auto *texts = new QVBoxLayout;
        texts->setSpacing(AppSpacing::xxs);
        QLabel *name = oidd::incidentsCell(title, AppWeight::bold, AppPalette::ink);
        name->setObjectName(QStringLiteral("incidentTitle"));
        texts->addWidget(name);
        QStringList parts{IncidentStatusX::label(incident.status), date};
        if (!reporter.isEmpty())
            parts.append(reporter);
        QLabel *meta = oidd::incidentsCell(parts.join(QStringLiteral(" · ")), AppWeight::regular,
                                           AppPalette::slate);
        meta->setObjectName(QStringLiteral("incidentMeta"));
        texts->addWidget(meta);
        line->addLayout(texts, 1);
        line->addWidget(
            MaterialIcons::label(QStringLiteral("chevron_right"), 20, AppPalette::slate));
    }
    outer->addLayout(line);
    // Clicks on the texts and the chip have to reach the row itself. This must follow addLayout(),
    // which makes the widgets children of the row. findChildren() searches all depths, so it also
    // reaches the chip inside its cell.
    for (QWidget *child : row->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The incident belongs to a list that buildList() holds only while building, so the click
    // handler keeps its own copy of the id.
    const QString id = incident.id;
    connect(row, &OfficeTintedTapRow::clicked, this,
            [id] { OfficeNavigation::push(AppRoutes::officeIncident(id)); });
    return row;
}
