#include "screens/office/reports/office_reports_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "backend/user_facing_error.h"
#include "reports/office_report_presentation.h"
#include "widgets/async_state_card.h"
#include "widgets/flow_layout.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"

namespace office_reports_screen_detail {

int hubTileColumns(int width)
{
    return ReportsHubPresentation::tileColumns(width,
                                               OfficeDashboardLayout::useDesktopChrome(width));
}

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
        if (index > 0) {
            auto *divider = new QFrame;
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: %1;")
                                       .arg(OfficePalette::css(OfficePalette::borderBlue)));
            listLayout->addWidget(divider);
        }
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("insightRow"));
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        rowLayout->addWidget(
            MaterialIcons::label(QStringLiteral("lightbulb"), 20, OfficePalette::amber), 0,
            Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        QLabel *title = OfficeFonts::wrappedLabel(insights.at(index).title, 15, QFont::Bold,
                                                  OfficePalette::ink);
        title->setObjectName(QStringLiteral("insightTitle"));
        texts->addWidget(title);
        QLabel *detail = OfficeFonts::wrappedLabel(insights.at(index).detail, 14, QFont::Normal,
                                                   OfficePalette::slate);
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
    m_area = makeSlot(QStringLiteral("reportsSnapshotArea"));
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading reports..."), true));
    start();
}

OfficeReportsScreen::~OfficeReportsScreen() = default;

QCoro::Task<> OfficeReportsScreen::loadPeriod(ReportDateRange period,
                                              platform::Generation::Ticket ticket)
{
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading reports..."), true));
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        const ReportsHubSnapshot snapshot = co_await service->hubSnapshot(period);
        if (!ticket.isCurrent())
            co_return;
        showSnapshot(snapshot);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_snapshot.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load reports: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

void OfficeReportsScreen::showSnapshot(const ReportsHubSnapshot &snapshot)
{
    m_snapshot = snapshot;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reportsSnapshot"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    auto *tiles = new QWidget;
    tiles->setObjectName(QStringLiteral("reportsTileGrid"));
    auto *grid = new ColumnGridLayout(tiles, &orsd::hubTileColumns, 12);
    grid->setContentsMargins(0, 0, 0, 0);
    for (const ReportsHubTile &tile : ReportsHubPresentation::tiles(snapshot)) {
        OfficeReportKpiTile::Options options;
        options.label = tile.title;
        options.value = tile.value;
        options.caption = tile.caption;
        options.icon = tile.icon;
        // Replaces the location: the hub is not kept under the report.
        options.onTap = [route = tile.route] { OfficeNavigation::go(route); };
        grid->addWidget(new OfficeReportKpiTile(std::move(options)));
    }
    layout->addWidget(tiles);
    if (!snapshot.insights.isEmpty())
        layout->addWidget(orsd::insightsSection(snapshot.insights));
    layout->addWidget(new OfficeReportDisclaimer(
        QStringLiteral("Driver hours are operational figures derived from attendance records. "
                       "Review before payroll use \u2014 not an authoritative payroll "
                       "calculation.")));
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}
