/*
 * Sets the checks that were expected against those submitted, and lets the office narrow the rows,
 * open a check or take a row out of the reports. Two loads run side by side: the filter choices
 * are fetched once, while loadPeriod queries the report with the filters then in force and the
 * area draws it through reportView. Hiding a row asks first, calls the service and then reloads
 * the page. The coroutines here can outlive the screen, so after an await they test a QPointer to
 * it before touching its members.
 */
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
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "workplace/user_service.h"

namespace office_walkaround_report_screen_detail {

// The choices of the State filter, in the order they are listed. "All states" is not among them,
// since it is expressed as an empty optional.
const QList<WalkaroundComplianceState> kWalkaroundFilterStates{WalkaroundComplianceState::passed,
                                                               WalkaroundComplianceState::defects,
                                                               WalkaroundComplianceState::missing};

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
    addFilterSlot(QStringLiteral("walkaroundFilterSlot"));
    m_area = addArea({.name = QStringLiteral("walkaroundReportArea"),
                      .loadingText = QStringLiteral("Loading walkaround data..."),
                      .failurePrefix = QStringLiteral("Unable to load walkaround: "),
                      .report = [this] { return reportView(); }});
    // Nothing waits for this task, so a slow or failed fetch of the choices does not hold back the
    // report.
    platform::runDetached(loadFilterOptions(), QStringLiteral("walkaround filter options"));
    start();
}

OfficeWalkaroundReportScreen::~OfficeWalkaroundReportScreen() = default;

// Fetches the three lists one after another into a local value and stores it only when all have
// arrived. If the depots fail after the users have loaded, m_filterOptions stays empty rather than
// half filled.
QCoro::Task<> OfficeWalkaroundReportScreen::loadFilterOptions()
{
    QPointer<OfficeWalkaroundReportScreen> self(this);
    // The services are built before the first await, while the screen is certain to exist, because
    // scope() belongs to it. They then live in the coroutine's frame.
    UserService users(scope());
    DepotService depots(scope());
    VehicleService vehicles(scope());
    FilterOptions options;
    try {
        // Everyone is fetched but only drivers are kept: of five users with two drivers, the
        // driver filter offers two names.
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
    // The screen may have been closed during any of the awaits above, and the lines below write to
    // its members.
    if (!self)
        co_return;
    m_filterOptions = std::move(options);
    renderFilters();
}

void OfficeWalkaroundReportScreen::renderFilters()
{
    // This overrides a method of the page, so it can be called before the choices have arrived; it
    // then does nothing, and loadFilterOptions calls it again once they are stored.
    if (!m_filterOptions)
        return;
    QPointer<OfficeWalkaroundReportScreen> self(this);
    QList<OfficeReportFilterDropdown<WalkaroundComplianceState>::Item> states;
    for (const WalkaroundComplianceState state : owrsd::kWalkaroundFilterStates)
        states.append({state, WalkaroundReportPresentation::stateLabel(state)});
    showFilters({
        driverFilter(m_filterOptions->drivers),
        depotFilter(m_filterOptions->depots),
        vehicleFilter(m_filterOptions->vehicles),
        OfficeReportFilterDropdown<WalkaroundComplianceState>::create(
            QStringLiteral("State"), QStringLiteral("All states"), filters().complianceState,
            states,
            [self](std::optional<WalkaroundComplianceState> state) {
                // Clearing travels as a flag of its own. Choosing "All states" gives an empty
                // state with clearComplianceState true; choosing the missing state gives that
                // value with the flag false.
                if (self)
                    self->changeFilters({.complianceState = state, .clearComplianceState = !state});
            }),
    });
}

QCoro::Task<> OfficeWalkaroundReportScreen::loadPeriod(ReportDateRange period,
                                                       platform::Generation::Ticket ticket)
{
    // The filters are copied when the load begins, so changing them later does not alter a query
    // already under way.
    return loadArea(m_area, ticket, m_report,
                    [period, filters = filters()](const ReportService &service) {
                        return service.walkaroundReport(period, filters);
                    });
}

QWidget *OfficeWalkaroundReportScreen::reportView()
{
    // Needs a loaded report, as an empty optional must not be dereferenced. The rows callback
    // below refers to this same object, so it may run only while m_report keeps it.
    const WalkaroundComplianceReport &report = *m_report;
    const WalkaroundComplianceSummary &summary = report.summary;
    return OfficeReportArea::stack(
        QStringLiteral("walkaroundReport"),
        {makeReportExportBar(
             ReportCsvExporters::walkaroundCompliance(report), QStringLiteral("walkaround"),
             [clock = *clock(), name = companyName(), report] {
                 // The builder works on its own copies of the clock, company name and report, so a
                 // document made later still matches the report this bar was built for, even if
                 // m_report has been replaced.
                 return PdfReportBuilder::walkaroundComplianceSummary(clock, name, report);
             }),
         makeKpiTiles(QStringLiteral("walkaroundKpiTiles"),
                      {{QStringLiteral("Expected"), QString::number(summary.expected)},
                       {QStringLiteral("Completed"), QString::number(summary.completed)},
                       {QStringLiteral("Missing"), QString::number(summary.missing)},
                       {QStringLiteral("Compliance"),
                        WalkaroundReportPresentation::compliancePercent(summary)}}),
         m_area->entries({.none = report.rows.isEmpty(),
                          .emptyIcon = QStringLiteral("checklist"),
                          .emptyText = QStringLiteral("No rows match the current filters."),
                          .rows =
                              [this, &report] {
                                  QList<OfficeReportDataRow::Options> rows;
                                  for (const WalkaroundComplianceRow &row : report.rows)
                                      rows.append(rowView(row));
                                  return rows;
                              },
                          .rowName = QStringLiteral("walkaroundRow"),
                          .listName = QStringLiteral("walkaroundRows")})});
}

OfficeReportDataRow::Options
OfficeWalkaroundReportScreen::rowView(const WalkaroundComplianceRow &row)
{
    // Builds one row: its time and remove button go into a single trailing widget, and a tap on
    // the row opens the check if one was submitted.
    QPointer<OfficeWalkaroundReportScreen> self(this);
    auto *trailing = new QWidget;
    auto *trailingLayout = new QHBoxLayout(trailing);
    trailingLayout->setContentsMargins(0, 0, 0, 0);
    trailingLayout->setSpacing(AppSpacing::xs);
    auto *time = new QLabel(WalkaroundReportPresentation::rowTime(row, *clock()));
    OfficeFonts::apply(time, AppType::caption, AppWeight::regular, AppPalette::slate);
    time->setObjectName(QStringLiteral("walkaroundRowTime"));
    trailingLayout->addWidget(time);
    auto *remove = new QToolButton;
    remove->setObjectName(QStringLiteral("removeFromReportsButton"));
    remove->setIcon(MaterialIcons::icon(QStringLiteral("delete_outline"), 20, AppPalette::red));
    remove->setToolTip(QStringLiteral("Remove from reports"));
    remove->setAccessibleName(QStringLiteral("Remove from reports"));
    remove->setAutoRaise(true);
    // The row is copied into the handler because the reference passed in points into the report,
    // which a reload can replace before the button is clicked.
    connect(remove, &QToolButton::clicked, this, [self, row] {
        // The task waits for an answer from the user, so the click handler starts it and returns
        // at once.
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
    return options;
}

// Takes the row by value so that the coroutine's frame owns it across the awaits; a reference
// could dangle by the time the question is answered.
QCoro::Task<> OfficeWalkaroundReportScreen::confirmHide(WalkaroundComplianceRow row)
{
    QPointer<OfficeWalkaroundReportScreen> self(this);
    // The shared pointer held in the frame keeps the dialogs alive while the question is open,
    // even if the screen goes away meanwhile.
    const std::shared_ptr<platform::ui::Dialogs> dialogs = sharedDialogs();
    platform::ui::ConfirmRequest question;
    question.title = QStringLiteral("Remove from reports?");
    question.text = QStringLiteral("This entry is kept for legal records, but it will no longer "
                                   "appear on Walkaround compliance reports.");
    question.confirmLabel = QStringLiteral("Remove");
    const bool confirmed = co_await dialogs->confirm(std::move(question));
    // Nothing has been changed yet, so a refusal and a closed screen both simply end here.
    if (!confirmed || !self)
        co_return;
    // Held in the frame for the same reason as the dialogs: the request may still be running when
    // the screen is closed.
    const std::shared_ptr<ReportService> service = sharedReportService();
    try {
        co_await service->hideWalkaroundRow(row);
    } catch (const std::exception &error) {
        // The failure ends here, with a message only if the screen is still there to show it. The
        // rows are left as they were, with no reload.
        if (self)
            self->showMessage(QStringLiteral("Could not remove entry: ")
                              + UserFacingError::displayText(error));
        co_return;
    }
    if (!self)
        co_return;
    showMessage(QStringLiteral("Removed from reports."));
    // Loads the report again instead of removing the row locally, so the figures, the exports and
    // the rows all come from one result.
    co_await reload();
}
