/*
 * The dashboard shows summary tiles above a table of requests, and lets the office answer a
 * submitted request from a menu in its row. reload() fetches the summary and the requests for the
 * current filter and commits them together as one Data, from which render() builds both areas. A
 * click on a tile changes the filter and reloads. A row action asks for text where it needs it,
 * calls the service, and then reloads or shows the error. Widgets are rebuilt with new data, so
 * their handlers carry copied ids and not references to requests.
 */
#include "screens/office/availability/office_driver_availability_dashboard_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/target_platform.h"
#include "availability/driver_availability_service.h"
#include "backend/storage_gateway.h"
#include "backend/user_facing_error.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "platform/ui/transient_message.h"
#include "screens/office/availability/office_availability_prompts.h"
#include "screens/office/availability/office_availability_views.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_record_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"
#include "widgets/status_chips.h"

namespace {

namespace AvailabilityDashboardRules = OfficeAvailabilityPresentation;

// The last column has no heading and holds the menu. Rows must supply six cells in this order.
const QList<OfficeTableColumn> kAvailabilityDashboardColumns{
    {QStringLiteral("Driver"), 3}, {QStringLiteral("Type"), 3},   {QStringLiteral("Start"), 2},
    {QStringLiteral("End"), 2},    {QStringLiteral("Status"), 2}, {QString(), 1},
};

// The colours and weights are fixed when the tile is built, so a change of filter shows fully once
// render() has made new tiles.
QPushButton *availabilityDashboardTile(const OfficeAvailabilityTile &tile)
{
    // fromRgba() keeps the alpha part of the value, which the plain QColor constructor for such a
    // number ignores.
    const QColor colour = QColor::fromRgba(tile.argb);
    auto *button = new QPushButton;
    button->setObjectName(QStringLiteral("summaryTile"));
    button->setAccessibleName(tile.label);
    button->setCheckable(true);
    button->setChecked(tile.selected);
    button->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, not from a layout placed
    // inside it. Its text is empty here, so without this minimum the tile could be too low for its
    // labels.
    button->setMinimumHeight(96);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The selector names the tile, so the border and background are not repeated on the labels
    // inside it. An unselected tile keeps a border and has a transparent background.
    button->setStyleSheet(
        QStringLiteral("QPushButton#summaryTile { background: %1; border: 1px solid %2;"
                       " border-radius: 16px; text-align: left; }")
            .arg(tile.selected ? AppPalette::css(AppPalette::statusBackground(colour))
                               : QStringLiteral("transparent"),
                 AppPalette::css(tile.selected ? AppPalette::statusBorder(colour)
                                               : AppPalette::borderBlue)));
    auto *column = new QVBoxLayout(button);
    column->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    column->setSpacing(AppSpacing::xs);
    auto *count = new QLabel(QString::number(tile.count));
    count->setObjectName(QStringLiteral("tileCountLabel"));
    count->setFont(OfficeFonts::font(AppType::headline, AppWeight::bold));
    // The tile's own style sheet would otherwise give its labels the button's colour.
    count->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(AppPalette::css(colour)));
    column->addWidget(count);
    auto *label = new QLabel(tile.label);
    label->setWordWrap(true);
    label->setFont(OfficeFonts::font(13, tile.selected ? AppWeight::bold : AppWeight::regular));
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                             .arg(AppPalette::css(tile.selected ? colour : AppPalette::slate)));
    label->setObjectName(QStringLiteral("tileLabel"));
    // Allows two lines and 2 spare pixels: a line spacing of 16 gives 34. The font must be set
    // before this, as the height is measured from it.
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(label);
    column->addStretch(1);
    // The labels let clicks through to the tile.
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return button;
}

} // namespace

OfficeDriverAvailabilityDashboardScreen::OfficeDriverAvailabilityDashboardScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("officeDriverAvailabilityDashboard"));
    auto *headline = new OfficeHubPremiumHeadline(
        QStringLiteral("Driver availability"),
        QStringLiteral("Holiday, sickness and absence management."), false);
    auto *buttons = new QWidget;
    auto *buttonRow = OfficeLayouts::row(buttons, 8);
    buttonRow->addStretch(1);
    for (const auto &[label, icon, name, route] :
         {std::tuple{QStringLiteral("Types"), QStringLiteral("category"),
                     QStringLiteral("typesButton"), AppRoutes::officeDriverAvailabilityTypes},
          std::tuple{QStringLiteral("Settings"), QStringLiteral("settings"),
                     QStringLiteral("settingsButton"), AppRoutes::officeDriverAvailabilitySettings},
          std::tuple{QStringLiteral("Calendar"), QStringLiteral("calendar_month"),
                     QStringLiteral("calendarButton"),
                     AppRoutes::officeDriverAvailabilityCalendar}}) {
        QPushButton *button = OfficeAvailabilityViews::textButton(label, icon, name);
        // The route is copied into the lambda because the loop's list no longer exists when the
        // button is clicked.
        connect(button, &QPushButton::clicked, this,
                [location = route] { OfficeNavigation::push(location); });
        buttonRow->addWidget(button);
    }
    OfficeRecordPage::Options frame;
    frame.above = {headline, buttons};
    frame.spacing = 16;
    frame.forget = [this] { m_data.reset(); };
    frame.render = [this] { render(); };
    frame.reload = [this] { reload(); };
    frame.userFacingFailures = true;
    // reload() uses m_frame at once, so the frame is created first.
    m_frame = new OfficeRecordPage(this, std::move(frame));
    reload();
}

OfficeDriverAvailabilityDashboardScreen::~OfficeDriverAvailabilityDashboardScreen() = default;

// Empty while there is no committed result, which includes the time before the first load and
// after the frame's forget callback has run.
QList<DriverAvailabilityRequest> OfficeDriverAvailabilityDashboardScreen::requests() const
{
    return m_data ? m_data->requests : QList<DriverAvailabilityRequest>();
}

bool OfficeDriverAvailabilityDashboardScreen::isLoading() const
{
    return m_frame->isLoading();
}

// The filter is copied at the start, so a click during the load does not change what this load
// asks for. An exception from one of the requests ends the coroutine before its commit, so the
// counters are not updated without the rows.
void OfficeDriverAvailabilityDashboardScreen::reload()
{
    m_frame->load(
        [this, facade = m_service.get(),
         filter = m_filter]() -> QCoro::Task<OfficeRecordPage::Commit> {
            Data data;
            data.summary = co_await facade->getDashboardSummary();
            // The time is read once and used for both the query and keep(), so the two agree even
            // if midnight passes while the requests run.
            const platform::DateTime now = platform::Clock::nowUtc();
            const OfficeAvailabilityListQuery query
                = AvailabilityDashboardRules::queryFor(filter, now);
            QSet<QString> sickness;
            // The types cost an extra request, so they are fetched only for a query that needs
            // them; otherwise the set stays empty.
            if (query.needsTypes) {
                const QList<AvailabilityType> types = co_await facade->listAvailabilityTypes();
                sickness = AvailabilityDashboardRules::sicknessTypeIds(types);
            }
            const QList<DriverAvailabilityRequest> listed
                = co_await facade->listRequests(query.status, query.from, query.to,
                                                query.hasConflict, query.returnToWorkOutstanding);
            // The service's answer is narrowed again here with the same filter and time.
            data.requests = AvailabilityDashboardRules::keep(filter, listed, now, sickness);
            // The members change only when the frame runs this commit.
            co_return [this, data = std::move(data)] { m_data = data; };
        },
        QStringLiteral("availability dashboard load"), [this] { Q_EMIT loadSettled(); });
}

// The new filter depends on the old one as well as on the tile clicked, so m_filter must still
// hold the old value when toggled() is called.
void OfficeDriverAvailabilityDashboardScreen::selectFilter(OfficeAvailabilityFilter clicked)
{
    m_filter = AvailabilityDashboardRules::toggled(m_filter, clicked);
    reload();
}

// The order of the tests matters. A load with earlier data leaves the page alone, and one without
// data shows the loading state. After that a failure wins even if old data is still held. The last
// branch is reached only with data, which summaryStrip() and requestsArea() rely on when they
// dereference m_data.
void OfficeDriverAvailabilityDashboardScreen::render()
{
    if (m_frame->isLoading() && m_data)
        return; // the last result stays until the new one arrives
    if (m_frame->isLoading())
        m_frame->showLoading(QStringLiteral("Loading availability…"));
    else if (m_frame->failure() || !m_data)
        m_frame->showFailure(QStringLiteral("availabilityErrorCard"));
    else
        m_frame->show({summaryStrip(), requestsArea()});
}

// Needs m_data to be set; render() sees to that.
QWidget *OfficeDriverAvailabilityDashboardScreen::summaryStrip()
{
    QList<QWidget *> tiles;
    for (const OfficeAvailabilityTile &tile :
         AvailabilityDashboardRules::tiles(m_data->summary, m_filter)) {
        QPushButton *button = availabilityDashboardTile(tile);
        // Copied out because the tile exists only during the loop.
        const OfficeAvailabilityFilter filter = tile.filter;
        connect(button, &QPushButton::clicked, this, [this, filter] { selectFilter(filter); });
        tiles.append(button);
    }
    OfficeTileGrid::Options grid;
    // The grid keeps the function below and can call it later, so it holds a guarded pointer and
    // falls back to two columns if the screen is gone.
    const QPointer<QWidget> screen = this;
    // Six in one row under desktop chrome, two to a row on a phone. The desktop build keeps the
    // six in a window too narrow for their labels, and the page scrolls sideways to them; the
    // phone build's desktop frame takes three to a row there.
    grid.columns = [screen](int width) {
        if (!screen || !OfficeShellScope::useDesktopChrome(screen))
            return 2;
        if (buildTargetPlatform() == TargetPlatform::desktop)
            return 6;
        // One pixel below the default side-by-side width gives three columns; exactly that width
        // gives six.
        return width < OfficeSplit::defaultSideBySideWidth ? 3 : 6;
    };
    // This is decided once, when the strip is built, while the function above looks at the chrome
    // again on each call.
    if (buildTargetPlatform() == TargetPlatform::desktop
        && OfficeShellScope::useDesktopChrome(this))
        grid.minimumWidth = OfficeSplit::defaultSideBySideWidth;
    auto *strip = new OfficeTileGrid(tiles, grid);
    strip->setObjectName(QStringLiteral("summaryStrip"));
    return strip;
}

// Needs m_data to be set, as summaryStrip() does. The rows take copies of what their handlers
// need, since the next commit replaces the requests.
QWidget *OfficeDriverAvailabilityDashboardScreen::requestsArea()
{
    if (m_data->requests.isEmpty())
        return OfficeAvailabilityViews::emptyState(
            QStringLiteral("event_available"), AvailabilityDashboardRules::emptyTitle(m_filter),
            AvailabilityDashboardRules::emptyMessage(m_filter),
            QStringLiteral("availabilityEmptyState"));
    QList<OfficeWeightedTableRow *> rows;
    for (const DriverAvailabilityRequest &request : std::as_const(m_data->requests)) {
        const QString driver
            = AvailabilityDashboardRules::driverLabel(request.driverName, request.driverId);
        // Made for each row, so that the cell count matches the columns; it stays empty unless the
        // request is still in the submitted state.
        QWidget *menuCell = new QWidget;
        if (request.status == AvailabilityRequestStatus::submitted) {
            auto *menuButton = new QToolButton;
            menuButton->setObjectName(QStringLiteral("requestMenuButton"));
            menuButton->setAccessibleName(QStringLiteral("Actions for ") + driver);
            menuButton->setIcon(
                MaterialIcons::icon(QStringLiteral("more_vert"), 20, AppPalette::slate));
            menuButton->setAutoRaise(true);
            // The menu opens on the press itself, with no delay and no separate click action.
            menuButton->setPopupMode(QToolButton::InstantPopup);
            menuButton->setStyleSheet(
                QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
            // The button is made the parent because setMenu() does not take ownership; the menu
            // then goes when the row does.
            auto *menu = new QMenu(menuButton);
            menu->setObjectName(QStringLiteral("requestMenu"));
            const QString id = request.id;
            for (const auto &[label, action] :
                 {std::pair{QStringLiteral("Approve"), RowAction::approve},
                  std::pair{QStringLiteral("Deny"), RowAction::deny},
                  std::pair{QStringLiteral("Request info"), RowAction::requestInfo}}) {
                // The id and the action are copied, since the menu is used long after this loop
                // has ended.
                connect(menu->addAction(label), &QAction::triggered, this,
                        [this, id, rowAction = action] {
                            platform::runDetached(runRowAction(id, rowAction),
                                                  QStringLiteral("availability row action"));
                        });
            }
            menuButton->setMenu(menu);
            auto *holder = OfficeLayouts::row(menuCell);
            holder->addStretch(1);
            holder->addWidget(menuButton);
        }
        // The stretch after the chip keeps it at its natural width instead of filling the column.
        auto *chipHolder = new QWidget;
        auto *chipRow = OfficeLayouts::row(chipHolder);
        chipRow->addWidget(new OfficeAvailabilityStatusChip(request.status));
        chipRow->addStretch(1);
        // A request without a known conflict value is shown as having none, with the plain event
        // icon.
        auto *row = new OfficeWeightedTableRow(
            kAvailabilityDashboardColumns,
            {OfficeAvailabilityViews::driverCell(request.hasConflict.value_or(false), driver),
             OfficeAvailabilityViews::textCell(
                 AvailabilityDashboardRules::typeLabel(request.availabilityTypeName), true),
             OfficeAvailabilityViews::textCell(officeAvailabilityDateLabel(request.startAt)),
             OfficeAvailabilityViews::textCell(officeAvailabilityDateLabel(request.endAt)),
             chipHolder, menuCell},
            {.clickable = true});
        row->setObjectName(QStringLiteral("requestRow"));
        row->setAccessibleName(driver);
        const QString id = request.id;
        // A press on the menu button is handled by that button and does not also open the request.
        connect(row, &QAbstractButton::clicked, this,
                [id] { OfficeNavigation::push(AppRoutes::officeDriverAvailabilityRequest(id)); });
        rows.append(row);
    }
    return officeRecordTable(kAvailabilityDashboardColumns, rows, QStringLiteral("requestsTable"));
}

// The id is taken by value because the coroutine outlives the click, and the row that supplied it
// may be gone after a wait. Each wait is followed by a check that the screen still exists.
QCoro::Task<> OfficeDriverAvailabilityDashboardScreen::runRowAction(QString requestId,
                                                                    RowAction action)
{
    const QPointer<OfficeDriverAvailabilityDashboardScreen> self = this;
    const std::shared_ptr<DriverAvailabilityService> facade = m_service.get();
    // Stays empty for an approval, which asks for no text.
    std::optional<QString> response;
    if (action == RowAction::deny) {
        response = co_await OfficeAvailabilityPrompts::response(
            this, QStringLiteral("Deny request"),
            QStringLiteral("Tell the driver why this was not approved"), QStringLiteral("Deny"));
    } else if (action == RowAction::requestInfo) {
        response = co_await OfficeAvailabilityPrompts::response(
            this, QStringLiteral("Request more information"),
            QStringLiteral("What do you need from the driver?"), QStringLiteral("Send"));
    }
    // Approval goes on without a response; the other two actions stop when the prompt was
    // cancelled or dismissed. Past this point *response is set wherever it is used.
    if (!self || (action != RowAction::approve && !response))
        co_return;
    // The error is kept as text and shown after the try block, so that the check on the screen
    // comes before window() is used. In the two calls that carry a response it goes before the id;
    // both are strings, so a swap would still compile.
    std::optional<QString> failure;
    try {
        if (action == RowAction::approve)
            co_await facade->approveRequest(requestId);
        else if (action == RowAction::deny)
            co_await facade->rejectRequest(*response, requestId);
        else
            co_await facade->requestMoreInformation(*response, requestId);
    } catch (const std::exception &error) {
        failure = UserFacingError::displayText(error);
    }
    if (!self)
        co_return;
    if (failure) {
        // A failure leaves the list as it was, without a reload, and the row's menu can be used
        // again.
        platform::ui::showTransientMessage(window(), *failure);
        co_return;
    }
    // The new status and counters come from the service; nothing is changed locally. If the
    // current filter no longer matches the request, its row goes with this load.
    reload();
}
