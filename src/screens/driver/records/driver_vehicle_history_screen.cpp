/*
 * Shows one vehicle's walkaround checks and outstanding defects on a DriverListPage. reload()
 * starts vehicleChecksRead(), which gathers the company clock, the checks and the defects into one
 * value; a callback moves that value into the members, and render() builds the cards from them
 * without reading anything itself. m_list has to exist before render() or reload() is called, as
 * both go through it.
 */
#include "screens/driver/records/driver_vehicle_history_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_formatters.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "screens/driver/records/driver_history_screen.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/driver_history_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// The reported time is formatted with the clock passed in, which is the one the check cards get
// too, so dates on the page agree with each other.
QWidget *vehicleHistoryDefectRow(const Defect &defect, const CompanyClock &clock)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("defectRow"));
    auto *layout = OfficeLayouts::column(row, 3);
    auto *top = new QHBoxLayout;
    QLabel *title = OfficeFonts::wrappedLabel(DriverDefectPresentation::title(defect), 15,
                                              AppWeight::semiBold, AppPalette::ink);
    title->setObjectName(QStringLiteral("titleLabel"));
    top->addWidget(title, 1);
    top->addWidget(new DefectStatusChip(defect.status), 0, Qt::AlignTop);
    layout->addLayout(top);
    // A defect without a description gets no label at all, so the reported time moves up and no
    // blank line is left.
    if (const std::optional<QString> description = DriverDefectPresentation::description(defect)) {
        QLabel *label = OfficeFonts::wrappedLabel(*description, AppType::label, AppWeight::regular,
                                                  AppPalette::slate);
        label->setObjectName(QStringLiteral("descriptionLabel"));
        layout->addWidget(label);
    }
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Reported ") + CheckFormatters::historyDateTime(defect.reportedAt, clock),
        AppType::caption, AppWeight::regular, AppPalette::slate));
    return row;
}

struct DriverVehicleHistoryRead
{
    CompanyClock clock = CompanyClock::forTimezone();
    QList<WalkaroundCheck> checks;
    QList<Defect> defects;
};

// The three reads run one after the other. An exception in one ends the coroutine, so the caller
// gets a full read or none. vehicleId is taken by value because it is needed after the first
// suspension, when a caller's string might be gone.
QCoro::Task<DriverVehicleHistoryRead> vehicleChecksRead(QString vehicleId)
{
    DriverVehicleHistoryRead read;
    read.clock = co_await DriverHistoryScreen::companyClock();
    CheckService checkService;
    read.checks = co_await checkService.getVehicleWalkaroundHistory(vehicleId);
    DefectService defectService;
    read.defects = co_await defectService.getOpenDefectsForVehicle(vehicleId);
    co_return read;
}

} // namespace

DriverVehicleHistoryScreen::DriverVehicleHistoryScreen(platform::Router &router, QString vehicleId,
                                                       QString registration, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_vehicleId(std::move(vehicleId))
{
    setObjectName(QStringLiteral("driverVehicleHistoryScreen"));
    DriverListPage::Options options;
    // An empty registration falls back to a plain title; the vehicle id is not shown in its place.
    options.title = registration.isEmpty() ? QStringLiteral("Vehicle") : registration;
    options.loadingText = QStringLiteral("Loading vehicle history…");
    options.render = [this] { render(); };
    options.back = [this] { DriverHistoryScreen::returnTo(m_router); };
    options.refresh = [this] { reload(); };
    options.refreshInBar = false;
    options.header = false;
    options.retry = Qt::AlignLeft;
    options.spacing = 8;
    options.bottomMargin = 16;
    // options is moved away here, so a further setting has to be made above this line.
    m_list = new DriverListPage(this, std::move(options));
    m_list->setFailureText(QStringLiteral("Unable to load vehicle history."));
    connect(m_list, &DriverListPage::loaded, this, &DriverVehicleHistoryScreen::loaded);
    render();
    reload();
}

DriverVehicleHistoryScreen::~DriverVehicleHistoryScreen() = default;

bool DriverVehicleHistoryScreen::isLoading() const
{
    return m_list->isLoading();
}

void DriverVehicleHistoryScreen::reload()
{
    platform::runDetached(m_list->load(vehicleChecksRead(m_vehicleId),
                                       [this](DriverVehicleHistoryRead read) {
                                           // Clock and lists are replaced in one go, so the checks
                                           // and defects are drawn with the clock that was read
                                           // along with them.
                                           m_clock = read.clock;
                                           m_checks = std::move(read.checks);
                                           m_defects = std::move(read.defects);
                                       }),
                          QStringLiteral("driver vehicle history"));
}

void DriverVehicleHistoryScreen::render()
{
    // Without a layout there is nothing to fill, and the redraw stops before it touches the stored
    // lists.
    QVBoxLayout *layout = m_list->showState(false);
    if (!layout)
        return;
    // With no outstanding defects the whole card is left out, whereas the Walkarounds heading
    // below stays and an empty card accounts for missing checks.
    if (!m_defects.isEmpty()) {
        auto *body = new QWidget;
        auto *defects = OfficeLayouts::column(body, 10);
        defects->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Outstanding defects"),
                                                     AppType::bodyLarge, AppWeight::bold,
                                                     AppPalette::ink));
        for (const Defect &defect : m_defects)
            defects->addWidget(vehicleHistoryDefectRow(defect, m_clock));
        auto *card = new DriverHomeSurfaceCard(body, QMargins(16, 14, 16, 14), true);
        card->setObjectName(QStringLiteral("outstandingDefectsCard"));
        layout->addWidget(card);
    }
    QLabel *heading
        = DriverHomeVisual::sectionTitle(QStringLiteral("Walkarounds"), "walkaroundsHeading");
    layout->addWidget(heading);
    if (m_checks.isEmpty())
        layout->addWidget(
            driverListEmptyCard(QStringLiteral("assignment"),
                                QStringLiteral("No walkarounds recorded for this vehicle.")));
    for (const WalkaroundCheck &check : m_checks) {
        // The id is copied into the handler because check refers into m_checks, which a reload
        // replaces. The handler opens the check with replace(), not by pushing it on top of this
        // page.
        const QString checkId = check.id;
        layout->addWidget(new DriverHistoryCard(
            check, m_clock, [this, checkId] { m_router.replace(AppRoutes::driverCheck(checkId)); },
            {}));
    }
}
