#include "screens/driver/records/driver_vehicle_history_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "checks/check_formatters.h"
#include "checks/check_service.h"
#include "checks/defect_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "screens/driver/records/driver_history_screen.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/driver_history_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

QWidget *vehicleHistoryDefectRow(const Defect &defect, const CompanyClock &clock)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("defectRow"));
    auto *layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    auto *top = new QHBoxLayout;
    QLabel *title = OfficeFonts::wrappedLabel(DriverDefectPresentation::title(defect), 15,
                                              QFont::DemiBold, OfficePalette::ink);
    title->setObjectName(QStringLiteral("titleLabel"));
    top->addWidget(title, 1);
    top->addWidget(new DefectStatusChip(defect.status), 0, Qt::AlignTop);
    layout->addLayout(top);
    if (const std::optional<QString> description = DriverDefectPresentation::description(defect)) {
        QLabel *label
            = OfficeFonts::wrappedLabel(*description, 13, QFont::Normal, OfficePalette::slate);
        label->setObjectName(QStringLiteral("descriptionLabel"));
        layout->addWidget(label);
    }
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Reported ") + CheckFormatters::historyDateTime(defect.reportedAt, clock),
        12, QFont::Normal, OfficePalette::slate));
    return row;
}

} // namespace

DriverVehicleHistoryScreen::DriverVehicleHistoryScreen(platform::Router &router, QString vehicleId,
                                                       QString registration, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_vehicleId(std::move(vehicleId))
{
    setObjectName(QStringLiteral("driverVehicleHistoryScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame
        = new DriverPageFrame(registration.isEmpty() ? QStringLiteral("Vehicle") : registration);
    outer->addWidget(m_frame);
    m_frame->setLeading(
        new DriverHubLeadingAction([this] { DriverHistoryScreen::returnTo(m_router); }));
    render();
    reload();
}

DriverVehicleHistoryScreen::~DriverVehicleHistoryScreen() = default;

void DriverVehicleHistoryScreen::reload()
{
    platform::runDetached(runLoad(), QStringLiteral("driver vehicle history"));
}

QCoro::Task<> DriverVehicleHistoryScreen::runLoad()
{
    QPointer<DriverVehicleHistoryScreen> self(this);
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    render();
    std::optional<CompanyClock> clock;
    QList<WalkaroundCheck> checks;
    QList<Defect> defects;
    bool failed = false;
    // Copied before the first wait: the page may be closed while the reads run.
    const QString vehicleId = m_vehicleId;
    try {
        CompanyService companies;
        const Company company = co_await companies.getCurrentCompany();
        clock = CompanyClock::forTimezone(company.timezone);
        CheckService checkService;
        checks = co_await checkService.getVehicleWalkaroundHistory(vehicleId);
        DefectService defectService;
        defects = co_await defectService.getOpenDefectsForVehicle(vehicleId);
    } catch (...) {
        failed = true;
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = failed;
    if (clock)
        m_clock = *clock;
    m_checks = checks;
    m_defects = defects;
    render();
    emit loaded();
}

void DriverVehicleHistoryScreen::render()
{
    if (m_shown)
        platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(8);
    m_frame->content()->addWidget(m_shown);
    if (m_loading) {
        layout->addWidget(
            new AsyncStateCard(QString(), QStringLiteral("Loading vehicle history…"), true));
    } else if (m_failed) {
        auto *error = new AsyncStateCard(QStringLiteral("error_outline"),
                                         QStringLiteral("Unable to load vehicle history."));
        error->setObjectName(QStringLiteral("errorCard"));
        layout->addWidget(error);
        auto *retry = new QPushButton(
            MaterialIcons::icon(QStringLiteral("refresh"), 18, OfficePalette::brandBlue),
            QStringLiteral("Retry"));
        retry->setObjectName(QStringLiteral("retryButton"));
        retry->setFlat(true);
        connect(retry, &QPushButton::clicked, this, &DriverVehicleHistoryScreen::reload);
        layout->addWidget(retry, 0, Qt::AlignLeft);
    } else {
        if (!m_defects.isEmpty()) {
            auto *body = new QWidget;
            auto *defects = new QVBoxLayout(body);
            defects->setContentsMargins(0, 0, 0, 0);
            defects->setSpacing(10);
            defects->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Outstanding defects"), 16,
                                                         QFont::Bold, OfficePalette::ink));
            for (const Defect &defect : m_defects)
                defects->addWidget(vehicleHistoryDefectRow(defect, m_clock));
            auto *card = new DriverHomeSurfaceCard(body, QMargins(16, 14, 16, 14), true);
            card->setObjectName(QStringLiteral("outstandingDefectsCard"));
            layout->addWidget(card);
        }
        QLabel *heading = new QLabel(QStringLiteral("Walkarounds"));
        heading->setObjectName(QStringLiteral("walkaroundsHeading"));
        DriverHomeVisual::applySectionTitle(heading);
        layout->addWidget(heading);
        if (m_checks.isEmpty()) {
            auto *empty
                = new AsyncStateCard(QStringLiteral("assignment"),
                                     QStringLiteral("No walkarounds recorded for this vehicle."));
            empty->setObjectName(QStringLiteral("emptyCard"));
            layout->addWidget(empty);
        }
        for (const WalkaroundCheck &check : m_checks) {
            const QString checkId = check.id;
            layout->addWidget(new DriverHistoryCard(
                check, m_clock, [this, checkId] { m_router.go(AppRoutes::driverCheck(checkId)); },
                {}));
        }
    }
    layout->addStretch(1);
}
