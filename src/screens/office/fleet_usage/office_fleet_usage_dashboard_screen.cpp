/*
 * Shows the fleet usage dashboard: metric tiles from a summary, open alerts that can be
 * acknowledged, and recent events. refresh() clears the stored results and starts three
 * independent loads; each stores its result and calls settled(), which redraws the body from the
 * members. A ticket taken at each refresh lets a load notice that a newer one has replaced it.
 * Acknowledging an alert reloads everything on success and shows an error above the alerts on
 * failure. The body is rebuilt as a whole each time, with a stacked form for the compact frame.
 */
#include "screens/office/fleet_usage/office_fleet_usage_dashboard_screen.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/fleet_usage_service.h"
#include "platform/async/detached.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/router_view.h"
#include "screens/office/fleet_usage/fleet_usage_formatters.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_vehicle_docs_chrome.h"
#include "widgets/surface_cards.h"

namespace {

// Limits the desktop table only; the compact list shows every loaded event.
constexpr int kFleetUsageShownEvents = 20;

// The button's text is an icon name drawn in the icon font, so the tip also serves as the
// accessible name; otherwise a screen reader would be left with the icon's name.
QPushButton *fleetUsageIconButton(const QString &icon, const QString &tip, const char *name)
{
    auto *button = new QPushButton(icon);
    button->setObjectName(QString::fromLatin1(name));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFont(AppTheme::iconFont(22));
    button->setProperty("variant", QStringLiteral("text"));
    return button;
}

// Made without a parent, like the other builders here; the layout or card it is put into takes it
// over.
QWidget *fleetUsageEmptyLine(const QString &icon, const QString &text, const char *name)
{
    auto *line = new QWidget;
    line->setObjectName(QString::fromLatin1(name));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(AppSpacing::lg, AppSpacing::lg, AppSpacing::lg, AppSpacing::lg);
    layout->addWidget(AppTheme::iconLabel(icon, 20, AppPalette::grey));
    auto *label = officeVehicleDocsText(text, QStringLiteral("body"),
                                        AppTheme::sheet(QStringLiteral("{slate}")));
    label->setObjectName(QStringLiteral("fleetUsageEmptyText"));
    layout->addWidget(label, 1);
    return line;
}

QWidget *fleetUsageInlineLoading()
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("fleetUsageInlineLoading"));
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(AppSpacing::lg, AppSpacing::lg, AppSpacing::lg, AppSpacing::lg);
    layout->addWidget(new ProgressSpinner(20, 2, AppPalette::brandBlue), 0, Qt::AlignCenter);
    return holder;
}

// The stretch at the end takes spare height, so title and card stay together at the top.
QWidget *fleetUsageSection(const QString &title, QWidget *content, const char *name)
{
    auto *section = new QWidget;
    section->setObjectName(QString::fromLatin1(name));
    auto *layout = OfficeLayouts::column(section, 8);
    layout->addWidget(officeVehicleDocsText(title, QStringLiteral("title"), {}, true));
    layout->addWidget(new OfficeDashboardSurfaceCard(content, QMargins(0, 4, 0, 4)));
    layout->addStretch(1);
    return section;
}

QWidget *fleetUsageMetricTile(const FleetUsageMetricCell &cell)
{
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body);
    // Centred by stretches, not by the layout's alignment, which gives a wrapped value only
    // its one-line height.
    layout->addStretch(1);
    // A name such as the highest usage vehicle gets the smaller title type, a figure the headline
    // type. The accent replaces the default dark colour only where the cell has one.
    auto *value = officeVehicleDocsText(
        cell.value, cell.textValue ? QStringLiteral("title") : QStringLiteral("headline"),
        cell.accent ? cell.accent->name() : QStringLiteral("#111827"), true);
    value->setObjectName(QStringLiteral("fleetUsageMetricValue"));
    // The accent is also kept as a property, empty when there is none, so it can be read without
    // parsing the label's style.
    value->setProperty("accent", cell.accent ? cell.accent->name() : QString());
    value->setWordWrap(true);
    layout->addWidget(value);
    auto *label = officeVehicleDocsText(cell.label, QStringLiteral("bodySmall"),
                                        AppTheme::sheet(QStringLiteral("{slate}")));
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch(1);
    auto *tile = new OfficeDashboardSurfaceCard(body);
    tile->setObjectName(QStringLiteral("fleetUsageMetric"));
    tile->setAccessibleName(cell.label);
    return tile;
}

} // namespace

// Builds the fixed parts once, the header with its buttons and an empty body, and then starts the
// first load. refresh() renders at once and render() uses both m_back and m_body, so it has to
// come last.
OfficeFleetUsageDashboardScreen::OfficeFleetUsageDashboardScreen(QWidget *parent)
    : QWidget(parent)
    , m_service(std::make_shared<FleetUsageService>())
{
    setObjectName(QStringLiteral("officeFleetUsageDashboard"));
    auto *report
        = fleetUsageIconButton(QStringLiteral("assessment"), QStringLiteral("Mileage report"),
                               "fleetUsageMileageReportButton");
    connect(report, &QPushButton::clicked, this,
            [] { OfficeNavigation::go(AppRoutes::officeReportsMileage); });
    auto *refreshButton = fleetUsageIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                               "fleetUsageRefreshButton");
    connect(refreshButton, &QPushButton::clicked, this, &OfficeFleetUsageDashboardScreen::refresh);

    m_back = new QPushButton(QStringLiteral("arrow_back"));
    m_back->setObjectName(QStringLiteral("fleetUsageBackButton"));
    m_back->setToolTip(QStringLiteral("Back"));
    m_back->setAccessibleName(QStringLiteral("Back"));
    m_back->setFont(AppTheme::iconFont(22));
    m_back->setProperty("variant", QStringLiteral("text"));
    platform::ui::markBackControl(m_back);
    // Only where the frame has no way back of its own: a phone's page.
    m_back->hide();
    connect(m_back, &QPushButton::clicked, this, [] { OfficeNavigation::back(); });

    OfficePageHeader::Options header;
    header.title = QStringLiteral("Fleet usage");
    header.subtitle = QStringLiteral("Mileage, fuel, AdBlue, charging and running costs.");
    header.actions = {report, refreshButton};
    header.leading = m_back;

    m_body = new QWidget;
    // render() relies on this column layout being in place and fetches it from m_body each time.
    OfficeLayouts::column(m_body, 16);

    OfficeScaffold::Options scaffold;
    scaffold.children = {new OfficePageHeader(std::move(header)), m_body};
    OfficeLayouts::column(this)->addWidget(new OfficeScaffold(std::move(scaffold)));
    refresh();
}

OfficeFleetUsageDashboardScreen::~OfficeFleetUsageDashboardScreen() = default;

// The summary counts as finished with either a result or a failure. Alerts and events need no
// failure of their own, because a failed load stores an empty list.
bool OfficeFleetUsageDashboardScreen::isLoading() const
{
    return !(m_summary || m_summaryFailure) || !m_alerts || !m_events;
}

// Starts a new round of loads. Taking the next ticket makes those of earlier rounds stale, so a
// slow answer from before cannot overwrite a newer one.
void OfficeFleetUsageDashboardScreen::refresh()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    // Emptied before rendering, so the page shows its loading card instead of the previous
    // figures.
    m_summary.reset();
    m_summaryFailure.reset();
    m_alerts.reset();
    m_events.reset();
    render();
    // The three run side by side and settle in any order. The metrics can therefore appear while
    // alerts or events still show their spinner.
    platform::runDetached(loadSummary(ticket), QStringLiteral("fleet usage summary"));
    platform::runDetached(loadAlerts(ticket), QStringLiteral("fleet usage alerts"));
    platform::runDetached(loadEvents(ticket), QStringLiteral("fleet usage events"));
}

QCoro::Task<> OfficeFleetUsageDashboardScreen::loadSummary(platform::Generation::Ticket ticket)
{
    // The page may be destroyed while the request is running. The guarded pointer then turns null,
    // and the local copy of the service pointer keeps the service alive until the call is over.
    const QPointer<OfficeFleetUsageDashboardScreen> self = this;
    const std::shared_ptr<FleetUsageService> service = m_service;
    std::optional<FleetUsageDashboardSummary> summary;
    std::optional<QString> failure;
    try {
        summary = co_await service->getDashboardSummary();
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    // Nothing of the page may be touched after the wait until this check has passed. The pointer
    // is tested first, then whether a later refresh has taken over.
    if (!self || !ticket.isCurrent())
        co_return;
    // Exactly one of the two holds a value here, which is what ends the loading state for the
    // summary.
    m_summary = summary;
    m_summaryFailure = failure;
    settled();
}

QCoro::Task<> OfficeFleetUsageDashboardScreen::loadAlerts(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeFleetUsageDashboardScreen> self = this;
    const std::shared_ptr<FleetUsageService> service = m_service;
    QList<FleetUsageAlert> alerts;
    try {
        alerts = co_await service->listAlerts();
    } catch (const std::exception &) {
        // Shown as no alerts, as the page has nothing better to offer for them.
    }
    if (!self || !ticket.isCurrent())
        co_return;
    // Set after a failure too. An absent list means still loading, so leaving it unset would keep
    // the spinner and hold back loadSettled.
    m_alerts = alerts;
    settled();
}

QCoro::Task<> OfficeFleetUsageDashboardScreen::loadEvents(platform::Generation::Ticket ticket)
{
    const QPointer<OfficeFleetUsageDashboardScreen> self = this;
    const std::shared_ptr<FleetUsageService> service = m_service;
    QList<FleetUsageEvent> events;
    try {
        events = co_await service->listEvents(std::nullopt, false);
    } catch (const std::exception &) {
        // Shown as no events.
    }
    if (!self || !ticket.isCurrent())
        co_return;
    // As with the alerts, an empty list is a finished load and an absent one is not.
    m_events = events;
    settled();
}

// Runs after each load that is still current, so the page fills in step by step. Of the three
// calls in a round only the last finds nothing outstanding and emits loadSettled; a round replaced
// halfway does not emit it.
void OfficeFleetUsageDashboardScreen::settled()
{
    render();
    if (!isLoading())
        Q_EMIT loadSettled();
}

// Takes the id by value, since the coroutine outlives the click that started it. The page is
// redrawn at the start to disable the acknowledge buttons and remove an earlier error, and again
// once the answer is in.
QCoro::Task<> OfficeFleetUsageDashboardScreen::acknowledge(QString alertId)
{
    const QPointer<OfficeFleetUsageDashboardScreen> self = this;
    const std::shared_ptr<FleetUsageService> service = m_service;
    m_acknowledging = true;
    m_acknowledgeFailure.reset();
    render();
    std::optional<QString> failure;
    try {
        co_await service->acknowledgeAlert(alertId);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // Only the page's existence is checked, not a ticket: the outcome still matters if the page
    // was refreshed in the meantime, and the buttons have to be enabled again.
    if (!self)
        co_return;
    // Cleared before the redraw below, because buildAlerts reads both members to set the buttons
    // and the error line.
    m_acknowledging = false;
    m_acknowledgeFailure = failure;
    // A failure changes no data, so redrawing is enough. After a success the summary's counts may
    // differ as well as the list, so all three parts are loaded again.
    if (failure)
        render();
    else
        refresh();
    // Tells that the acknowledgement is over, not the reload: after a success the new loads have
    // only been started.
    Q_EMIT acknowledgeSettled();
}

bool OfficeFleetUsageDashboardScreen::compact() const
{
    return !OfficeShellScope::useDesktopChrome(this);
}

// The form last drawn is compared with the one now needed, so an ordinary resize does not rebuild
// the body. render() records the new form, which stops the next resize from repeating the work.
void OfficeFleetUsageDashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Built before it was placed, the page learns its frame's chrome once it is laid out there.
    if (m_shownCompact != compact())
        render();
}

// Draws the body anew from the stored results. The summary decides what is seen: its failure or
// its loading card stands alone, and alerts and events appear only once it has arrived, even if
// they were loaded earlier.
void OfficeFleetUsageDashboardScreen::render()
{
    const bool phone = compact();
    m_shownCompact = phone;
    m_back->setVisible(phone);
    auto *layout = static_cast<QVBoxLayout *>(m_body->layout());
    // Empties the body of the previous round's widgets and of its closing stretch, which would
    // otherwise pile up with each call.
    OfficeLayouts::clear(layout);
    if (m_summaryFailure) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("error_outline"), *m_summaryFailure));
    } else if (!m_summary) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                             QStringLiteral("Loading fleet dashboard…"), true));
    } else {
        layout->addWidget(buildMetrics());
        auto *sections = new QWidget;
        sections->setObjectName(QStringLiteral("fleetUsageSections"));
        // Side by side on the desktop at any width; one under the other on a phone.
        auto *row
            = new QBoxLayout(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, sections);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(AppSpacing::lg);
        // On the desktop the stretch factors share the width 4 to 6, so of 1000 pixels after the
        // gap the alerts get about 400 and the events 600. Stacked, both take their natural
        // height.
        row->addWidget(buildAlerts(), phone ? 0 : 4, Qt::AlignTop);
        row->addWidget(buildEvents(), phone ? 0 : 6, Qt::AlignTop);
        layout->addWidget(sections);
    }
    layout->addStretch(1);
}

// Reads m_summary without a test, so it may be called only when the summary is present, as
// render() makes sure.
QWidget *OfficeFleetUsageDashboardScreen::buildMetrics() const
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("fleetUsageMetrics"));
    auto *layout = OfficeLayouts::column(panel, 16);
    for (const FleetUsageMetricGroup &group : FleetUsageFormat::metricGroups(*m_summary)) {
        layout->addWidget(officeVehicleDocsText(group.title, QStringLiteral("title"), {}, true));
        if (compact()) {
            // A phone's tiles two to a row, not the desktop's four or five cut to its width.
            QList<QWidget *> tiles;
            for (const FleetUsageMetricCell &cell : group.cells)
                tiles.append(fleetUsageMetricTile(cell));
            OfficeTileGrid::Options grid;
            grid.columns = [](int) { return 2; };
            layout->addWidget(new OfficeTileGrid(tiles, std::move(grid)));
            continue;
        }
        const int columns = FleetUsageFormat::columnsFor(static_cast<int>(group.cells.size()));
        // Cuts the group into rows of that many tiles. Five cells at three columns start rows at 0
        // and 3; the second row has two tiles, which share its full width because each has the
        // same stretch.
        for (qsizetype start = 0; start < group.cells.size(); start += columns) {
            auto *row = new QHBoxLayout;
            row->setSpacing(AppSpacing::md);
            for (qsizetype i = start; i < std::min(start + columns, group.cells.size()); ++i)
                row->addWidget(fleetUsageMetricTile(group.cells.at(i)), 1);
            layout->addLayout(row);
        }
    }
    return panel;
}

// Picks one of three contents: a spinner while the list is absent, a line of text when it is
// empty, otherwise one row for each alert.
QWidget *OfficeFleetUsageDashboardScreen::buildAlerts()
{
    QWidget *content = nullptr;
    if (!m_alerts) {
        content = fleetUsageInlineLoading();
    } else if (m_alerts->isEmpty()) {
        content = fleetUsageEmptyLine(QStringLiteral("notifications_none"),
                                      QStringLiteral("No open fleet usage alerts."),
                                      "fleetUsageNoAlerts");
    } else {
        QList<QWidget *> rows;
        for (const FleetUsageAlert &alert : *m_alerts) {
            const bool phone = compact();
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("fleetUsageAlertRow"));
            // A phone's row stacks its lines above a button across its width.
            auto *rowLayout
                = new QBoxLayout(phone ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, row);
            rowLayout->setContentsMargins(16, 8, phone ? 16 : 8, 8);
            rowLayout->setSpacing(phone ? 6 : 8);
            rowLayout->addWidget(
                AppTheme::iconLabel(QStringLiteral("warning"), 22, AppPalette::amber), 0,
                phone ? Qt::AlignLeft : Qt::Alignment());
            auto *text = new QWidget;
            auto *textLayout = OfficeLayouts::column(text, 2);
            auto *message = officeVehicleDocsText(alert.message, QStringLiteral("body"), {}, true);
            message->setWordWrap(true);
            textLayout->addWidget(message);
            // Falls back from the registration to the vehicle's id, and to "Fleet" for an alert
            // that names no vehicle.
            const QString where = alert.vehicleRegistration.value_or(
                alert.vehicleId.value_or(QStringLiteral("Fleet")));
            auto *meta = officeVehicleDocsText(
                where + QStringLiteral(" · ") + FleetUsageFormat::formatWhen(alert.detectedAt),
                QStringLiteral("bodySmall"), AppTheme::sheet(QStringLiteral("{slate}")));
            meta->setObjectName(QStringLiteral("fleetUsageAlertMeta"));
            textLayout->addWidget(meta);
            rowLayout->addWidget(text, 1);
            QPushButton *ack = nullptr;
            if (phone) {
                ack = new QPushButton(
                    MaterialIcons::icon(QStringLiteral("check"), 18, AppPalette::brandBlue),
                    QStringLiteral("Acknowledge"));
                ack->setObjectName(QStringLiteral("fleetUsageAcknowledgeButton"));
                ack->setProperty("variant", QStringLiteral("outlined"));
            } else {
                ack = fleetUsageIconButton(QStringLiteral("check_circle"),
                                           QStringLiteral("Acknowledge"),
                                           "fleetUsageAcknowledgeButton");
            }
            // One acknowledgement at a time: while it runs the buttons of all rows are disabled,
            // not just the one clicked.
            ack->setEnabled(!m_acknowledging);
            // Copied for the click handler, because the alert belongs to m_alerts, which a refresh
            // empties.
            const QString alertId = alert.id;
            connect(ack, &QPushButton::clicked, this, [this, alertId] {
                platform::runDetached(acknowledge(alertId),
                                      QStringLiteral("acknowledge fleet usage alert"));
            });
            rowLayout->addWidget(ack);
            rows.append(row);
        }
        content = officeVehicleDocsCard(rows);
    }
    // Placed above whichever content was chosen, so the error is seen with an empty or loading
    // list too. It stays through a plain refresh and goes when the next acknowledgement starts.
    if (m_acknowledgeFailure) {
        auto *holder = new QWidget;
        auto *holderLayout = OfficeLayouts::column(holder);
        auto *error = officeVehicleDocsText(*m_acknowledgeFailure, QStringLiteral("body"),
                                            AppTheme::sheet(QStringLiteral("{red}")));
        error->setObjectName(QStringLiteral("fleetUsageAcknowledgeError"));
        error->setWordWrap(true);
        error->setContentsMargins(AppSpacing::lg, AppSpacing::sm, AppSpacing::lg, 0);
        holderLayout->addWidget(error);
        holderLayout->addWidget(content);
        content = holder;
    }
    return fleetUsageSection(QStringLiteral("Open alerts"), content, "fleetUsageAlerts");
}

// Shows the events in the order they were received, without sorting: a list of two-line rows in
// the compact frame, a table of five columns on the desktop. Absent and empty lists are treated as
// in buildAlerts.
QWidget *OfficeFleetUsageDashboardScreen::buildEvents() const
{
    QWidget *content = nullptr;
    if (!m_events) {
        content = fleetUsageInlineLoading();
    } else if (m_events->isEmpty()) {
        content = fleetUsageEmptyLine(QStringLiteral("receipt_long"),
                                      QStringLiteral("No fleet usage events yet."),
                                      "fleetUsageNoEvents");
    } else if (compact()) {
        // Every event as two lines, not a table cut to the phone's width.
        QList<QWidget *> rows;
        for (const FleetUsageEvent &event : *m_events) {
            QWidget *row = OfficeListPage::rowContent(
                QStringLiteral("fleetUsageEventRow"),
                FleetUsageFormat::eventTypeLabel(event.eventType) + QStringLiteral(" · ")
                    + event.vehicleRegistration.value_or(event.vehicleId),
                {event.driverName.value_or(event.driverId) + QStringLiteral(" · ")
                 + FleetUsageFormat::odometerText(event.odometer) + QStringLiteral(" · ")
                 + FleetUsageFormat::formatWhen(event.eventDate)});
            // Looks the title up by the row's name with "Title" added. If no such label is found,
            // the row simply keeps its own type style.
            if (auto *title = row->findChild<QLabel *>(QStringLiteral("fleetUsageEventRowTitle")))
                OfficeFonts::apply(title, AppType::body, AppWeight::semiBold, AppPalette::ink);
            row->setContentsMargins(AppSpacing::lg, 10, AppSpacing::lg, 10);
            rows.append(row);
        }
        content = officeVehicleDocsCard(rows, QStringLiteral("fleetUsageEventRows"));
    } else {
        // With 35 events the table gets the first 20 rows, with 8 it gets 8.
        const qsizetype shown = std::min<qsizetype>(m_events->size(), kFleetUsageShownEvents);
        auto *table = new QTableWidget(static_cast<int>(shown), 5);
        table->setObjectName(QStringLiteral("fleetUsageEventsTable"));
        table->setHorizontalHeaderLabels({QStringLiteral("When"), QStringLiteral("Type"),
                                          QStringLiteral("Vehicle"), QStringLiteral("Driver"),
                                          QStringLiteral("Odometer")});
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->setSelectionMode(QAbstractItemView::NoSelection);
        table->setFocusPolicy(Qt::NoFocus);
        table->setShowGrid(false);
        table->setFrameShape(QFrame::NoFrame);
        table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // The table is given the height of all its rows below, so it needs no vertical scrolling
        // of its own; a narrow width can still be scrolled sideways.
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        table->horizontalHeader()->setStretchLastSection(true);
        for (int i = 0; i < shown; ++i) {
            const FleetUsageEvent &event = m_events->at(i);
            // The values follow the order of the header labels above. Without a registration or a
            // driver's name the id is shown in its place.
            const QStringList cells{FleetUsageFormat::formatWhen(event.eventDate),
                                    FleetUsageFormat::eventTypeLabel(event.eventType),
                                    event.vehicleRegistration.value_or(event.vehicleId),
                                    event.driverName.value_or(event.driverId),
                                    FleetUsageFormat::odometerText(event.odometer)};
            for (int column = 0; column < cells.size(); ++column)
                table->setItem(i, column, new QTableWidgetItem(cells.at(column)));
        }
        // The rows take their final heights first, since the sum below reads them.
        table->resizeRowsToContents();
        // Header, 4 pixels to spare and every row: a header of 30 and 20 rows of 32 make 674.
        int height = table->horizontalHeader()->sizeHint().height() + 4;
        for (int i = 0; i < table->rowCount(); ++i)
            height += table->rowHeight(i);
        table->setFixedHeight(height);
        content = table;
    }
    return fleetUsageSection(QStringLiteral("Recent events"), content, "fleetUsageEvents");
}
