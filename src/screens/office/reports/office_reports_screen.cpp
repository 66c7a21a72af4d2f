/*
 * Builds the reports hub page: a grid of figure tiles that navigate on tap, a card of management
 * insights when there are some, and a fixed note on driver hours. The base page drives it, calling
 * opening() to start the reads that need no period and loadPeriod() for each resolved period. The
 * first load uses up what was read at opening. A load that is still the newest when it ends leaves
 * its result in m_snapshot, from which the area builds its view through snapshotView().
 */
#include "screens/office/reports/office_reports_screen.h"

#include <utility>

#include <QLabel>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "reports/office_report_presentation.h"
#include "widgets/flow_layout.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_reports_screen_detail {

// Passed to the tile grid by address, so it can hold no state: the width alone decides the count,
// both directly and through the desktop chrome check.
int hubTileColumns(int width)
{
    return ReportsHubPresentation::tileColumns(width,
                                               OfficeDashboardLayout::useDesktopChrome(width));
}

// The returned widget has no parent, so the caller must place it where something will own it. An
// empty list would still give a heading over an empty card, so snapshotView() checks first.
QWidget *insightsSection(const QList<ManagementInsight> &insights)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("insightsSection"));
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *heading = new QLabel(QStringLiteral("Management insights"));
    heading->setObjectName(QStringLiteral("sectionTitle"));
    OfficeDashboardVisual::applySectionTitle(heading, false);
    layout->addWidget(heading);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(10);
    for (qsizetype index = 0; index < insights.size(); ++index) {
        // Dividers go before every row but the first: three insights get two lines, with none at
        // the card's edges.
        if (index > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(
                QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
            listLayout->addWidget(divider);
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("insightRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(
            MaterialIcons::label(QStringLiteral("lightbulb"), 20, AppPalette::amber), 0,
            Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        QLabel *title = OfficeFonts::wrappedLabel(insights.at(index).title, 15, AppWeight::bold,
                                                  AppPalette::ink);
        title->setObjectName(QStringLiteral("insightTitle"));
        texts->addWidget(title);
        QLabel *detail = OfficeFonts::wrappedLabel(insights.at(index).detail, AppType::body,
                                                   AppWeight::regular, AppPalette::slate);
        detail->setObjectName(QStringLiteral("insightDetail"));
        texts->addWidget(detail);
        rowLayout->addLayout(texts, 1);
        listLayout->addWidget(row);
    }
    layout->addWidget(new OfficeDashboardSurfaceCard(list));
    return section;
}

} // namespace office_reports_screen_detail

namespace orsd = office_reports_screen_detail;

OfficeReportsScreen::OfficeReportsScreen(QWidget *parent)
    : OfficeReportsScreen(Options{}, parent)
{ }

OfficeReportsScreen::OfficeReportsScreen(Options options, QWidget *parent)
    : OfficeReportPage(
        std::move(options),
        Texts{.title = QStringLiteral("Reports"),
              .subtitle = QStringLiteral("Operational summaries for the selected period.")},
        parent)
{
    setObjectName(QStringLiteral("officeReportsScreen"));
    m_area = addArea({.name = QStringLiteral("reportsSnapshotArea"),
                      .loadingText = QStringLiteral("Loading reports..."),
                      .failurePrefix = QStringLiteral("Unable to load reports: "),
                      .report = [this] { return snapshotView(); }});
    // Comes last because a load needs m_area, and here rather than in the base constructor, where
    // virtual calls would not yet reach this class's overrides.
    start();
}

OfficeReportsScreen::~OfficeReportsScreen() = default;

QCoro::Task<> OfficeReportsScreen::loadPeriod(ReportDateRange period,
                                              platform::Generation::Ticket ticket)
{
    // Both values are moved out, so only one load can use them. If the preset changes while the
    // first load runs, the second passes a null opening and no company.
    std::shared_ptr<ReportService::HubOpening> opening = std::exchange(m_opening, {});
    std::optional<Company> company = takeOpeningCompany();
    // The lambda captures by value because the task outlives this call; loadArea() keeps the
    // lambda in its own frame while it awaits the read.
    return loadArea(m_area, ticket, m_snapshot,
                    [period, opening, company](const ReportService &service) {
                        return service.hubSnapshot(period, company, opening);
                    });
}

void OfficeReportsScreen::opening()
{
    m_opening = reportService().openHub();
}

// Needs a filled m_snapshot, which is dereferenced unchecked; a failed load empties it and shows
// the failure card instead.
QWidget *OfficeReportsScreen::snapshotView()
{
    const ReportsHubSnapshot &snapshot = *m_snapshot;
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("reportsTileGrid"));
    auto *grid = new ColumnGridLayout(tiles, &orsd::hubTileColumns, 12);
    grid->setContentsMargins(0, 0, 0, 0);
    // Each tap handler copies its route, since the tile list is gone once the loop ends.
    for (const ReportsHubTile &tile : ReportsHubPresentation::tiles(snapshot)) {
        // Replaces the location: the hub is not kept under the report.
        grid->addWidget(new OfficeReportKpiTile(
            {.label = tile.title,
             .value = tile.value,
             .caption = tile.caption,
             .icon = tile.icon,
             .onTap = [route = tile.route] { OfficeNavigation::go(route); }}));
    }
    QList<QWidget *> parts{tiles};
    if (!snapshot.insights.isEmpty())
        parts.append(orsd::insightsSection(snapshot.insights));
    parts.append(new OfficeReportDisclaimer(
        QStringLiteral("Driver hours are operational figures derived from attendance records. "
                       "Review before payroll use \u2014 not an authoritative payroll "
                       "calculation.")));
    return OfficeReportArea::stack(QStringLiteral("reportsSnapshot"), parts);
}
