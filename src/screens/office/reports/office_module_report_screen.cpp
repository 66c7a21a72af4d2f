/*
 * Serves six different reports with one page by turning each into the same kind of view. The kind
 * given at construction picks the texts and, on each load, the service call with its matching
 * presenter; the finished view is kept in m_view. The page is then drawn from that view alone,
 * export text included, so the drawing code has no case per kind. Loading needs the company clock,
 * which the base page has before it asks for a period.
 */
#include "screens/office/reports/office_module_report_screen.h"

#include <QLabel>
#include <QVBoxLayout>

#include "reports/report_service.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_style.h"

namespace office_module_report_screen_detail {

// The view of a module's report once it is read, in company time.
template <typename Report>
QCoro::Task<ModuleReportPresentation::View>
presented(QCoro::Task<Report> read,
          ModuleReportPresentation::View (*present)(const Report &, const CompanyClock &),
          CompanyClock clock)
{
    // The task was taken by value, so it lives in this coroutine's frame while awaited. The report
    // stays here too until the presenter has made the view, and only the view is handed on.
    const Report report = co_await std::move(read);
    co_return present(report, clock);
}

} // namespace office_module_report_screen_detail

namespace omodd = office_module_report_screen_detail;

// Static because it is called for the base class's arguments, before m_kind and m_copy exist.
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
    m_area = addArea({.name = QStringLiteral("moduleReportArea"),
                      .loadingText = m_copy.loadingText,
                      .failurePrefix = QStringLiteral("Unable to load report: "),
                      .report = [this] { return reportView(); }});
    // Has to follow addArea and the members above: the loads that follow use m_area and m_kind.
    start();
}

OfficeModuleReportScreen::~OfficeModuleReportScreen() = default;

// Not a coroutine itself: it picks a read and returns the task that presents it. For jobs,
// jobsReport(period) goes to P::jobs, which yields the same View type as the other presenters.
QCoro::Task<ModuleReportPresentation::View>
OfficeModuleReportScreen::loadView(const ReportService &service, ReportDateRange period) const
{
    namespace P = ModuleReportPresentation;
    // Dereferenced unchecked. The base's reload returns early without a clock, so loadPeriod is
    // not reached from there before one exists.
    const CompanyClock clock = *this->clock();
    switch (m_kind) {
    case OfficeModuleReportKind::compliance:
        return omodd::presented(service.complianceReport(period), &P::compliance, clock);
    case OfficeModuleReportKind::incidents:
        return omodd::presented(service.incidentReport(period), &P::incidents, clock);
    case OfficeModuleReportKind::tyreTread:
        return omodd::presented(service.tyreTreadReport(period), &P::tyreTread, clock);
    case OfficeModuleReportKind::fuelLogs:
        return omodd::presented(service.fuelLogReport(period), &P::fuelLogs, clock);
    case OfficeModuleReportKind::jobs:
        return omodd::presented(service.jobsReport(period), &P::jobs, clock);
    // Holidays leaves the switch for the return below it, so a task is returned on every path
    // while the switch still needs no default.
    case OfficeModuleReportKind::holidays:
        break;
    }
    return omodd::presented(service.holidayReport(period), &P::holidays, clock);
}

QCoro::Task<> OfficeModuleReportScreen::loadPeriod(ReportDateRange period,
                                                   platform::Generation::Ticket ticket)
{
    // The old view leaves the screen as soon as the new load starts.
    return loadArea(m_area, ticket, m_view, [this, period](const ReportService &service) {
        // Captures this for m_kind and the period by value, since loadPeriod's own parameters end
        // when it returns the task.
        return loadView(service, period);
    });
}

QWidget *OfficeModuleReportScreen::reportView()
{
    // Requires a loaded m_view. The row builder below refers into it, so it must run before the
    // view is replaced.
    const ModuleReportPresentation::View &view = *m_view;
    OfficeReportKpiTile::Options tile;
    tile.label = view.kpiLabel;
    tile.value = view.kpiValue;
    tile.caption = view.kpiCaption;
    tile.icon = m_copy.icon;
    const auto rows = [&view] {
        QList<OfficeReportDataRow::Options> rows;
        for (const ModuleReportPresentation::RowView &row : view.rows) {
            // A row without trailing text keeps a null pointer and gets no label. Text that is
            // present but empty would still make one.
            QLabel *trailing = nullptr;
            if (row.trailing) {
                trailing = new QLabel(*row.trailing);
                trailing->setObjectName(QStringLiteral("moduleRowTrailing"));
                OfficeFonts::apply(trailing, AppType::label, AppWeight::medium, AppPalette::slate);
            }
            rows.append({.title = row.title, .subtitle = row.subtitle, .trailing = trailing});
        }
        return rows;
    };
    // The export text and file prefix come from the view, so the file holds what was built at load
    // time, not what the rows display. No PDF builder is passed. The copy's icon serves both the
    // tile and the empty list.
    return OfficeReportArea::stack(
        QStringLiteral("moduleReport"),
        {makeReportExportBar(view.csv, view.filePrefix), new OfficeReportKpiTile(std::move(tile)),
         m_area->entries({.none = view.rows.isEmpty(),
                          .emptyIcon = m_copy.icon,
                          .emptyText = m_copy.emptyText,
                          .rows = rows,
                          .rowName = QStringLiteral("moduleReportRow"),
                          .listName = QStringLiteral("moduleReportRows")})},
        12);
}
