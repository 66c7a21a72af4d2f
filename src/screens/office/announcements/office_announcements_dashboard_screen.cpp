/*
 * Shows the announcement counters and, below them, the announcements matching the chosen status
 * filter. _reload() clears both results, takes a new ticket and starts one load for the counters
 * and one for the list; each stores its result if its ticket is still current and calls render().
 * render() rebuilds the page from m_summary, m_list and m_filter through summaryArea() and
 * listArea(). Tapping a counter that stands for a filter changes m_filter and reloads, while a row
 * or header button navigates away.
 */
#include "screens/office/announcements/office_announcements_dashboard_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "app/target_platform.h"
#include "backend/user_facing_error.h"
#include "comms/announcement_presentation.h"
#include "comms/announcement_service.h"
#include "platform/async/detached.h"
#include "widgets/async_state_card.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_layouts.h"
#include "widgets/office_list_page.h"
#include "widgets/office_page_arrangements.h"
#include "widgets/office_page_header.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace {

// Column shares of the table: title, category, status.
constexpr int kDashboardTitleShare = 4;
constexpr int kDashboardCategoryShare = 2;
constexpr int kDashboardStatusShare = 2;

// Below this width of their own six counters on one line would cut their labels; from it they
// stand in one line in the window the desktop opens with, beside the sidebar.
constexpr int kDashboardOneLineFrom = 900;
// Below this width of a page without desktop chrome (a phone) each counter takes the full width.
constexpr int kDashboardTwoUpFrom = 600;

// Also leaves the icon name and colour as properties, so they can be read back from the label.
QLabel *dashboardSeverityIcon(const AnnouncementPresentation::Look &severity, int size)
{
    QLabel *icon = MaterialIcons::label(severity.icon, size, QColor::fromRgba(severity.color));
    icon->setObjectName(QStringLiteral("severityIcon"));
    icon->setProperty("ligature", severity.icon);
    icon->setProperty("iconColor", severity.color);
    return icon;
}

QWidget *dashboardTableHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("announcementsTableHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(AppSpacing::lg, 10, AppSpacing::lg, 10);
    row->setSpacing(AppSpacing::md);
    // The ignored width hint makes a column's width depend on its share alone: 800 pixels, gaps
    // aside, split 4:2:2 into 400, 200 and 200. The margins, spacing and shares must match those
    // of the rows in _announcementsTable(), or the headings drift away from their cells.
    const auto column = [&](const char *text, int share) {
        auto *label = new QLabel(QString::fromUtf8(text));
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        officeCommsStyleText(label, AppType::caption, AppWeight::semiBold, AppPalette::slate);
        row->addWidget(label, share);
    };
    column("Title", kDashboardTitleShare);
    column("Category", kDashboardCategoryShare);
    column("Status", kDashboardStatusShare);
    return header;
}

} // namespace

OfficeAnnouncementsDashboardScreen::OfficeAnnouncementsDashboardScreen(platform::Router *router,
                                                                       QWidget *parent)
    : OfficeAnnouncementPage(router, parent)
{
    setObjectName(QStringLiteral("officeAnnouncementsDashboardScreen"));
    // Window-wide while the page is shown, as on the other office pages; a hidden page's is off.
    auto *reload = new QShortcut(QKeySequence(Qt::Key_F5), this);
    reload->setContext(Qt::WindowShortcut);
    connect(reload, &QShortcut::activated, this, &OfficeAnnouncementsDashboardScreen::_reload);
    _reload();
}

OfficeAnnouncementsDashboardScreen::~OfficeAnnouncementsDashboardScreen() = default;

// Runs on opening, on F5 and after a filter change. The new ticket makes answers to earlier
// requests stale, so when two counters are tapped in quick succession the list for the first
// filter cannot replace the list for the second. Both results are dropped before render(), which
// keeps old rows from standing under a new filter.
void OfficeAnnouncementsDashboardScreen::_reload()
{
    const platform::Generation::Ticket ticket = m_loads.next();
    m_summary = {};
    m_list = {};
    render();
    platform::runDetached(loadSummary(ticket), QStringLiteral("announcement dashboard summary"));
    platform::runDetached(loadList(ticket, m_filter), QStringLiteral("announcement list"));
}

// Finishes independently of loadList(), in either order, and each of them renders with what has
// arrived by then. A failure here is kept in m_summary alone and does not touch the list's state.
QCoro::Task<> OfficeAnnouncementsDashboardScreen::loadSummary(platform::Generation::Ticket ticket)
{
    std::optional<AnnouncementDashboardSummary> summary;
    QString failure;
    try {
        summary = co_await service().getDashboardSummary();
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!ticket.isCurrent())
        co_return;
    m_summary.pending = false;
    m_summary.value = summary;
    m_summary.failure = failure;
    render();
}

// Takes the filter by value, so the request keeps the status it was started with even if m_filter
// changes meanwhile. An empty filter asks for the list without a status.
QCoro::Task<>
OfficeAnnouncementsDashboardScreen::loadList(platform::Generation::Ticket ticket,
                                             std::optional<AnnouncementPublicationStatus> filter)
{
    std::optional<QList<Announcement>> announcements;
    QString failure;
    try {
        announcements = co_await service().listOfficeAnnouncements(filter);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    if (!ticket.isCurrent())
        co_return;
    m_list.pending = false;
    m_list.value = announcements;
    m_list.failure = failure;
    render();
}

// Replaces the whole page on each call, header included, so no widget from an earlier render may
// be kept for later use. One reload normally calls it three times: at the start and after each of
// the two answers.
void OfficeAnnouncementsDashboardScreen::render()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("announcementsDashboardContent"));
    auto *column = OfficeLayouts::column(page, 0);

    // The header's buttons are dense beside a wide page's title; under the compact layout of a
    // phone-sized window they keep the standard density.
    const bool dense = wideLayout();
    QPushButton *categories
        = officeAnnouncementButton(QStringLiteral("Categories"), QStringLiteral("categoriesButton"),
                                   "text", QStringLiteral("category"), dense);
    connect(categories, &QPushButton::clicked, this,
            [this] { push(AppRoutes::officeAnnouncementsCategories); });
    QPushButton *create
        = officeAnnouncementButton(QStringLiteral("Create"), QStringLiteral("createButton"),
                                   nullptr, QStringLiteral("add"), dense);
    connect(create, &QPushButton::clicked, this,
            [this] { push(AppRoutes::officeAnnouncementsCreate); });
    OfficePageHeader::Options header;
    header.variant = OfficePageHeader::Variant::wideOnWorkspace;
    header.title = QStringLiteral("Announcements");
    header.subtitle = QStringLiteral("Company notices and driver communications");
    header.actions = {categories, create};
    header.compact = !wideLayout();
    column->addWidget(new OfficePageHeader(std::move(header), this));
    column->addSpacing(dense ? 16 : 12);
    column->addWidget(summaryArea());
    column->addStretch(1);
    setContent(page);
}

// The list sits inside this area, so the counters gate it: a list that arrives first waits in
// m_list behind the loading card, and a failed summary shows its error in place of both.
QWidget *OfficeAnnouncementsDashboardScreen::summaryArea()
{
    if (m_summary.pending)
        return new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                  QStringLiteral("Loading dashboard…"), true);
    if (!m_summary.value)
        return new AsyncStateCard(QStringLiteral("error_outline"), m_summary.failure);

    auto *area = new QWidget;
    area->setObjectName(QStringLiteral("announcementsSummaryArea"));
    auto *column = OfficeLayouts::column(area, 16);
    QList<QWidget *> counters;
    for (const AnnouncementPresentation::KpiTile &tile :
         AnnouncementPresentation::kpiTiles(*m_summary.value, m_filter)) {
        auto *button = new OfficeCommsKpiTile(tile.label, tile.count, tile.selected);
        // The tile is captured by copy, since the list it comes from ends with the loop while the
        // click comes later.
        connect(button, &OfficeCommsKpiTile::clicked, this, [this, tile] {
            switch (tile.tap) {
            case AnnouncementPresentation::KpiTile::Tap::setStatus:
                m_filter = tile.status;
                break;
            case AnnouncementPresentation::KpiTile::Tap::clearFilter:
                m_filter.reset();
                break;
            case AnnouncementPresentation::KpiTile::Tap::nothing:
                // The office list has no severity filter, so these counters only inform.
                return;
            }
            // Reached by the two filter cases only. The counters are requested again along with
            // the list, and the tile just clicked is among the widgets being replaced.
            _reload();
        });
        counters.append(button);
    }
    OfficeTileGrid::Options grid;
    const bool desktopChrome = wideLayout();
    // The desktop build keeps the six in one line in a narrower window, which scrolls sideways
    // to them; the phone build's desktop frame takes two to a row there.
    const bool desktopBuild = buildTargetPlatform() == TargetPlatform::desktop;
    // The condition reads as (desktopBuild || width >= 900) ? 6 : 2. With desktop chrome, the
    // desktop build gets 6 at any width, while another build gets 2 at 899 and 6 at 900. Without
    // the chrome, 599 gives 1 and 600 gives 2. The flags are captured by value because the grid
    // keeps the function beyond this method.
    grid.columns = [desktopChrome, desktopBuild](int width) {
        if (desktopChrome)
            return desktopBuild || width >= kDashboardOneLineFrom ? 6 : 2;
        return width >= kDashboardTwoUpFrom ? 2 : 1;
    };
    // Set in just the case where the function above answers 6 whatever the width, so that six
    // columns have 900 pixels to share.
    if (desktopChrome && desktopBuild)
        grid.minimumWidth = kDashboardOneLineFrom;
    auto *tiles = new OfficeTileGrid(counters, grid);
    tiles->setObjectName(QStringLiteral("announcementTiles"));
    column->addWidget(tiles);
    column->addWidget(listArea());
    return area;
}

// A missing value means the load failed, an empty list means it succeeded without a match; the
// order of the tests keeps both from reaching the list page.
QWidget *OfficeAnnouncementsDashboardScreen::listArea()
{
    if (m_list.pending)
        return new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                  QStringLiteral("Loading announcements…"), true);
    if (!m_list.value)
        return new AsyncStateCard(QStringLiteral("error_outline"), m_list.failure);
    if (m_list.value->isEmpty())
        return new AsyncStateCard(QStringLiteral("campaign"),
                                  QStringLiteral("No announcements match this filter."));

    OfficeListPage::Options list;
    // The callbacks hold no copy of the announcements but read m_list when they are called. m_list
    // must therefore still hold the list this page was built from, and a row number is an index
    // into it.
    list.table = [this] { return _announcementsTable(*m_list.value); };
    list.row = [this](int row) { return _announcementRow(m_list.value->at(row)); };
    list.open = [this](int row) { push(AppRoutes::officeAnnouncement(m_list.value->at(row).id)); };
    list.scrollsRows = false;
    auto *page = new OfficeListPage(std::move(list));
    page->setObjectName(QStringLiteral("announcementsList"));
    page->showList(int(m_list.value->size()));
    return page;
}

QWidget *
OfficeAnnouncementsDashboardScreen::_announcementsTable(const QList<Announcement> &announcements)
{
    auto *table = new QWidget;
    auto *rows = OfficeLayouts::column(table, 0);
    rows->addWidget(dashboardTableHeader());
    rows->addWidget(officeCommsDivider());
    for (qsizetype i = 0; i < announcements.size(); ++i) {
        const Announcement &announcement = announcements.at(i);
        const AnnouncementPresentation::Look severity
            = AnnouncementPresentation::severityLook(announcement.severity);
        const QString title = AnnouncementPresentation::titleOf(announcement.title);
        auto *row = new OfficeAnnouncementTapRow;
        row->setObjectName(QStringLiteral("announcementRow"));
        // The row is a button without text of its own, so assistive technology needs the title set
        // as its name.
        row->setAccessibleName(title);
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
        cells->setSpacing(AppSpacing::md);
        // Cells take their width from their column's share alone, so rows line up.
        auto *titleBox = new QWidget;
        titleBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *titleCell = OfficeLayouts::row(titleBox, 8);
        titleCell->addWidget(dashboardSeverityIcon(severity, 16));
        auto *titleText = new OfficeCommsElidedLabel(title);
        titleText->setObjectName(QStringLiteral("announcementTitleLabel"));
        officeCommsStyleText(titleText, AppType::body, AppWeight::semiBold, AppPalette::ink);
        titleCell->addWidget(titleText, 1);
        cells->addWidget(titleBox, kDashboardTitleShare);
        auto *category = new OfficeCommsElidedLabel(
            AnnouncementPresentation::categoryNameOf(announcement.categoryName));
        category->setObjectName(QStringLiteral("announcementCategoryLabel"));
        officeCommsStyleText(category, AppType::body, AppWeight::regular, AppPalette::ink);
        cells->addWidget(category, kDashboardCategoryShare);
        auto *statusBox = new QWidget;
        // The box takes the column's share while the stretch after the chip keeps the chip at its
        // own width on the left.
        statusBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *statusCell = OfficeLayouts::row(statusBox);
        statusCell->addWidget(new AnnouncementStatusChip(announcement.status));
        statusCell->addStretch(1);
        cells->addWidget(statusBox, kDashboardStatusShare);
        // Lets clicks on the icon, the texts and the chip fall through to the row, which is the
        // button. findChildren() also returns nested widgets, but only those already added, so
        // this has to follow the last cell.
        for (QWidget *child : row->findChildren<QWidget *>())
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Copied because announcement refers into the list held by m_list, which the next
        // _reload() discards.
        const QString id = announcement.id;
        connect(row, &OfficeAnnouncementTapRow::clicked, this,
                [this, id] { push(AppRoutes::officeAnnouncement(id)); });
        rows->addWidget(row);
        if (i + 1 < announcements.size())
            rows->addWidget(officeCommsDivider());
    }
    // Zero margins let the rows' tint and the rules run to the card's edges; the rows bring their
    // own padding.
    auto *card = new OfficeHubSurfaceCard(table, QMargins());
    card->setObjectName(QStringLiteral("announcementsTable"));
    return card;
}

// The list-row counterpart of a table row, with category and status joined in one line under the
// title. It is a plain widget with no click handler: opening goes through the list page's open
// callback, unlike the table, whose rows connect their own.
QWidget *OfficeAnnouncementsDashboardScreen::_announcementRow(const Announcement &announcement)
{
    const bool compact = !wideLayout();
    const AnnouncementPresentation::Look severity
        = AnnouncementPresentation::severityLook(announcement.severity);
    const QString title = AnnouncementPresentation::titleOf(announcement.title);
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("announcementRow"));
    row->setAccessibleName(title);
    auto *across = new QHBoxLayout(row);
    across->setContentsMargins(0, compact ? 2 : 0, 0, compact ? 2 : 0);
    across->setSpacing(AppSpacing::md);
    across->addWidget(dashboardSeverityIcon(severity, compact ? 20 : 18), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    auto *titleText = new OfficeCommsElidedLabel(title);
    titleText->setObjectName(QStringLiteral("announcementTitleLabel"));
    officeCommsStyleText(titleText, AppType::body, AppWeight::semiBold, AppPalette::ink);
    texts->addWidget(titleText);
    auto *line = new OfficeCommsElidedLabel(
        AnnouncementPresentation::categoryNameOf(announcement.categoryName) + QStringLiteral(" · ")
        + AnnouncementPresentation::statusLook(announcement.status).label);
    line->setObjectName(QStringLiteral("announcementLineLabel"));
    officeCommsStyleText(line, AppType::caption, AppWeight::regular, AppPalette::slate);
    texts->addWidget(line);
    // The stretch gives the texts the width left by the icon, within which a long title is elided.
    across->addLayout(texts, 1);
    return row;
}
