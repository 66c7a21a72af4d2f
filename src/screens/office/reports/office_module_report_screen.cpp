#include "screens/office/reports/office_module_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/office_dashboard_layout.h"
#include "backend/user_facing_error.h"
#include "reports/report_service.h"
#include "widgets/async_state_card.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_style.h"

OfficeReportPage::Texts OfficeModuleReportScreen::textsOf(OfficeModuleReportKind kind)
{
    const ModuleReportPresentation::Copy copy = ModuleReportPresentation::copyOf(kind);
    return {.title = copy.title, .subtitle = copy.description};
}

OfficeModuleReportScreen::OfficeModuleReportScreen(OfficeModuleReportKind kind, QWidget *parent)
    : OfficeModuleReportScreen(kind, Options{}, parent)
{ }

OfficeModuleReportScreen::OfficeModuleReportScreen(OfficeModuleReportKind kind, Options options,
                                                   QWidget *parent)
    : OfficeReportPage(std::move(options), textsOf(kind), parent)
    , m_kind(kind)
    , m_copy(ModuleReportPresentation::copyOf(kind))
{
    setObjectName(QStringLiteral("officeModuleReportScreen"));
    m_area = makeSlot(QStringLiteral("moduleReportArea"));
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"), m_copy.loadingText, true));
    start();
}

OfficeModuleReportScreen::~OfficeModuleReportScreen() = default;

QCoro::Task<ModuleReportPresentation::View>
OfficeModuleReportScreen::loadView(ReportDateRange period) const
{
    namespace P = ModuleReportPresentation;
    const std::shared_ptr<ReportService> service = sharedReportService();
    const CompanyClock clock = *this->clock();
    switch (m_kind) {
    case OfficeModuleReportKind::compliance: {
        const ComplianceExpiryReport report = co_await service->complianceReport(period);
        co_return P::compliance(report, clock);
    }
    case OfficeModuleReportKind::incidents: {
        const IncidentReport report = co_await service->incidentReport(period);
        co_return P::incidents(report, clock);
    }
    case OfficeModuleReportKind::tyreTread: {
        const TyreTreadReport report = co_await service->tyreTreadReport(period);
        co_return P::tyreTread(report, clock);
    }
    case OfficeModuleReportKind::fuelLogs: {
        const FuelLogReport report = co_await service->fuelLogReport(period);
        co_return P::fuelLogs(report, clock);
    }
    case OfficeModuleReportKind::jobs: {
        const JobsReport report = co_await service->jobsReport(period);
        co_return P::jobs(report, clock);
    }
    case OfficeModuleReportKind::holidays:
        break;
    }
    const HolidayReport report = co_await service->holidayReport(period);
    co_return P::holidays(report, clock);
}

QCoro::Task<> OfficeModuleReportScreen::loadPeriod(ReportDateRange period,
                                                   platform::Generation::Ticket ticket)
{
    // The old view leaves the screen as soon as the new load starts.
    fillSlot(m_area,
             new AsyncStateCard(QStringLiteral("hourglass_empty"), m_copy.loadingText, true));
    QPointer<OfficeModuleReportScreen> self(this);
    try {
        const ModuleReportPresentation::View view = co_await loadView(period);
        if (!self || !ticket.isCurrent())
            co_return;
        showView(view);
    } catch (const std::exception &error) {
        if (!self || !ticket.isCurrent())
            co_return;
        m_view.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load report: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

void OfficeModuleReportScreen::showView(const ModuleReportPresentation::View &view)
{
    m_view = view;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("moduleReport"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(makeReportExportBar(view.csv, view.filePrefix));
    OfficeReportKpiTile::Options tile;
    tile.label = view.kpiLabel;
    tile.value = view.kpiValue;
    tile.caption = view.kpiCaption;
    tile.icon = m_copy.icon;
    layout->addWidget(new OfficeReportKpiTile(std::move(tile)));
    if (view.rows.isEmpty()) {
        layout->addWidget(new AsyncStateCard(m_copy.icon, m_copy.emptyText));
    } else {
        const int windowWidth = window() != nullptr ? window()->width() : width();
        QList<QWidget *> rows;
        for (const ModuleReportPresentation::RowView &row : view.rows) {
            OfficeReportDataRow::Options options;
            options.title = row.title;
            options.subtitle = row.subtitle;
            if (row.trailing) {
                auto *trailing = new QLabel(*row.trailing);
                trailing->setObjectName(QStringLiteral("moduleRowTrailing"));
                OfficeFonts::apply(trailing, 13, QFont::Medium, OfficePalette::slate);
                options.trailing = trailing;
            }
            options.compact = OfficeDashboardLayout::isPhoneLayout(windowWidth);
            auto *rowView = new OfficeReportDataRow(std::move(options));
            rowView->setObjectName(QStringLiteral("moduleReportRow"));
            rows.append(rowView);
        }
        auto *list = new OfficeReportListSurface(rows);
        list->setObjectName(QStringLiteral("moduleReportRows"));
        layout->addWidget(list);
    }
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}
