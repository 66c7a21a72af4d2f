#include "screens/office/reports/office_walkaround_report_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "reports/office_report_presentation.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_service.h"
#include "sites/depot_service.h"
#include "widgets/async_state_card.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "workplace/user_service.h"

namespace office_walkaround_report_screen_detail {

const QList<WalkaroundComplianceState> kWalkaroundFilterStates{WalkaroundComplianceState::passed,
                                                               WalkaroundComplianceState::defects,
                                                               WalkaroundComplianceState::missing};

AsyncStateCard *walkaroundLoadingCard()
{
    return new AsyncStateCard(QStringLiteral("hourglass_empty"),
                              QStringLiteral("Loading walkaround data..."), true);
}

} // namespace office_walkaround_report_screen_detail

namespace owrsd = office_walkaround_report_screen_detail;

OfficeWalkaroundReportScreen::OfficeWalkaroundReportScreen(QWidget *parent)
    : OfficeWalkaroundReportScreen(Options{}, parent)
{ }

OfficeWalkaroundReportScreen::OfficeWalkaroundReportScreen(Options options, QWidget *parent)
    : OfficeReportPage(std::move(options),
                       Texts{.title = QStringLiteral("Walkaround compliance"),
                             .subtitle = QStringLiteral(
                                 "Expected checks from vehicle usage vs submitted inspections.")},
                       parent)
{
    setObjectName(QStringLiteral("officeWalkaroundReportScreen"));
    m_filterSlot = makeSlot(QStringLiteral("walkaroundFilterSlot"));
    m_area = makeSlot(QStringLiteral("walkaroundReportArea"));
    bodyLayout()->addWidget(m_filterSlot);
    bodyLayout()->addWidget(m_area);
    fillSlot(m_area, owrsd::walkaroundLoadingCard());
    platform::runDetached(loadFilterOptions(), QStringLiteral("walkaround filter options"));
    start();
}

OfficeWalkaroundReportScreen::~OfficeWalkaroundReportScreen() = default;

QCoro::Task<> OfficeWalkaroundReportScreen::loadFilterOptions()
{
    QPointer<OfficeWalkaroundReportScreen> self(this);
    UserService users(scope());
    DepotService depots(scope());
    VehicleService vehicles(scope());
    FilterOptions options;
    try {
        const QList<AppUser> everyone = co_await users.getUsers();
        for (const AppUser &user : everyone) {
            if (user.role == UserRole::driver)
                options.drivers.append(user);
        }
        options.depots = co_await depots.getDepots();
        options.vehicles = co_await vehicles.getVehicles();
    } catch (const std::exception &) {
        // Without the options the page has no filter bar; the report loads all the same.
        co_return;
    }
    if (!self)
        co_return;
    m_filterOptions = std::move(options);
    renderFilters();
}

void OfficeWalkaroundReportScreen::renderFilters()
{
    if (!m_filterOptions)
        return;
    QPointer<OfficeWalkaroundReportScreen> self(this);
    QList<OfficeReportFilterDropdown<QString>::Item> drivers;
    for (const AppUser &driver : m_filterOptions->drivers)
        drivers.append({driver.id, driver.displayName});
    QList<OfficeReportFilterDropdown<QString>::Item> depots;
    for (const Depot &depot : m_filterOptions->depots)
        depots.append({depot.id, depot.name});
    QList<OfficeReportFilterDropdown<QString>::Item> vehicles;
    for (const Vehicle &vehicle : m_filterOptions->vehicles)
        vehicles.append({vehicle.id, vehicle.registration});
    QList<OfficeReportFilterDropdown<WalkaroundComplianceState>::Item> states;
    for (const WalkaroundComplianceState state : owrsd::kWalkaroundFilterStates)
        states.append({state, WalkaroundReportPresentation::stateLabel(state)});
    const auto change = [self](ReportFilters::Changes changes) {
        if (self)
            self->setFilters(self->m_filters.copyWith(changes));
    };
    QList<QWidget *> fields{
        OfficeReportFilterDropdown<QString>::create(
            QStringLiteral("Driver"), QStringLiteral("All drivers"), m_filters.driverId, drivers,
            [change](std::optional<QString> driver) {
                change({.driverId = driver, .clearDriver = !driver});
            }),
        OfficeReportFilterDropdown<QString>::create(
            QStringLiteral("Depot"), QStringLiteral("All depots"), m_filters.depotId, depots,
            [change](std::optional<QString> depot) {
                change({.depotId = depot, .clearDepot = !depot});
            }),
        OfficeReportFilterDropdown<QString>::create(
            QStringLiteral("Vehicle"), QStringLiteral("All vehicles"), m_filters.vehicleId,
            vehicles,
            [change](std::optional<QString> vehicle) {
                change({.vehicleId = vehicle, .clearVehicle = !vehicle});
            }),
        OfficeReportFilterDropdown<WalkaroundComplianceState>::create(
            QStringLiteral("State"), QStringLiteral("All states"), m_filters.complianceState,
            states,
            [change](std::optional<WalkaroundComplianceState> state) {
                change({.complianceState = state, .clearComplianceState = !state});
            }),
    };
    fillSlot(m_filterSlot, new OfficeReportFilterBar(fields));
}

void OfficeWalkaroundReportScreen::setFilters(ReportFilters filters)
{
    m_filters = std::move(filters);
    renderFilters();
    requestReload();
}

QCoro::Task<> OfficeWalkaroundReportScreen::loadPeriod(ReportDateRange period,
                                                       platform::Generation::Ticket ticket)
{
    fillSlot(m_area, owrsd::walkaroundLoadingCard());
    const std::shared_ptr<ReportService> service = sharedReportService();
    const ReportFilters filters = m_filters;
    try {
        const WalkaroundComplianceReport report
            = co_await service->walkaroundReport(period, filters);
        if (!ticket.isCurrent())
            co_return;
        showReport(report);
    } catch (const std::exception &error) {
        if (!ticket.isCurrent())
            co_return;
        m_report.reset();
        fillSlot(m_area,
                 new AsyncStateCard(QStringLiteral("error_outline"),
                                    QStringLiteral("Unable to load walkaround: ")
                                        + UserFacingError::displayText(error)));
        Q_EMIT contentShown();
    }
}

void OfficeWalkaroundReportScreen::showReport(const WalkaroundComplianceReport &report)
{
    m_report = report;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("walkaroundReport"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(makeReportExportBar(
        ReportCsvExporters::walkaroundCompliance(report), QStringLiteral("walkaround"),
        [clock = *clock(), name = companyName(), report] {
            return PdfReportBuilder::walkaroundComplianceSummary(clock, name, report);
        }));
    const WalkaroundComplianceSummary &summary = report.summary;
    layout->addWidget(
        makeKpiTiles(QStringLiteral("walkaroundKpiTiles"),
                     {{QStringLiteral("Expected"), QString::number(summary.expected)},
                      {QStringLiteral("Completed"), QString::number(summary.completed)},
                      {QStringLiteral("Missing"), QString::number(summary.missing)},
                      {QStringLiteral("Compliance"),
                       WalkaroundReportPresentation::compliancePercent(summary)}}));
    if (report.rows.isEmpty()) {
        layout->addWidget(new AsyncStateCard(QStringLiteral("checklist"),
                                             QStringLiteral("No rows match the current filters.")));
    } else {
        QList<QWidget *> rows;
        for (const WalkaroundComplianceRow &row : report.rows)
            rows.append(rowView(row));
        auto *list = new OfficeReportListSurface(rows);
        list->setObjectName(QStringLiteral("walkaroundRows"));
        layout->addWidget(list);
    }
    fillSlot(m_area, content);
    Q_EMIT contentShown();
}

QWidget *OfficeWalkaroundReportScreen::rowView(const WalkaroundComplianceRow &row)
{
    QPointer<OfficeWalkaroundReportScreen> self(this);
    auto *trailing = new QWidget;
    auto *trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(4);
    auto *time = new QLabel(WalkaroundReportPresentation::rowTime(row, *clock()));
    OfficeFonts::apply(time, 12, QFont::Normal, OfficePalette::slate);
    time->setObjectName(QStringLiteral("walkaroundRowTime"));
    trailingLayout->addWidget(time);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeFromReportsButton"));
    remove->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), 20, OfficePalette::red));
    remove->setToolTip(QStringLiteral("Remove from reports"));
    remove->setAccessibleName(QStringLiteral("Remove from reports"));
    remove->setAutoRaise(true);
    connect(remove, &QToolButton::clicked, this, [self, row] {
        if (self)
            platform::runDetached(self->confirmHide(row), QStringLiteral("walkaround hide"));
    });
    trailingLayout->addWidget(remove);

    OfficeReportDataRow::Options options;
    options.title = row.label;
    options.subtitle = WalkaroundReportPresentation::rowSubtitle(row);
    options.trailing = trailing;
    // A missing check has nothing to open.
    if (row.checkId)
        options.onTap
            = [check = *row.checkId] { OfficeNavigation::go(AppRoutes::officeCheck(check)); };
    auto *view = new OfficeReportDataRow(std::move(options));
    view->setObjectName(QStringLiteral("walkaroundRow"));
    return view;
}

QCoro::Task<> OfficeWalkaroundReportScreen::confirmHide(WalkaroundComplianceRow row)
{
    QPointer<OfficeWalkaroundReportScreen> self(this);
    const std::shared_ptr<platform::ui::Dialogs> dialogs = sharedDialogs();
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Remove from reports?");
    question.text = QStringLiteral("This entry is kept for legal records, but it will no longer "
                                   "appear on Walkaround compliance reports.");
    question.confirmLabel = QStringLiteral("Remove");
    const bool confirmed = co_await dialogs->confirm(std::move(question));
    if (!confirmed || !self)
        co_return;
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        co_await service->hideWalkaroundRow(row);
    } catch (const std::exception &error) {
        if (self)
            self->showMessage(QStringLiteral("Could not remove entry: ")
                              + UserFacingError::displayText(error));
        co_return;
    }
    if (!self)
        co_return;
    showMessage(QStringLiteral("Removed from reports."));
    co_await reload();
}
