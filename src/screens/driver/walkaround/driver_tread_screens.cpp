#include "screens/driver/walkaround/driver_tread_screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "app/session_state.h"
#include "backend/company_scope.h"
#include "backend/supabase_ids.h"
#include "backend/user_facing_error.h"
#include "checks/check_readings_derived.h"
#include "checks/check_service.h"
#include "checks/driver_tread_presentation.h"
#include "checks/odometer_reading.h"
#include "checks/tyre_tread_depth.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/transient_message.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"
#include "widgets/tyre_tread_depth_card.h"
#include "workplace/company_service.h"

namespace {

// Out of the page at once, so nothing finds the old content any more, and deleted once the
// event that asked for the new content (a click on the old, perhaps) is over.
void dropShownTreadPage(QWidget *old)
{
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}

QLabel *treadMessageCard(const QString &text)
{
    auto *label = OfficeFonts::wrappedLabel(text, 14, QFont::DemiBold, OfficePalette::slate);
    label->setObjectName(QStringLiteral("treadMessageLabel"));
    return label;
}

} // namespace

DriverPortTreadScreen::DriverPortTreadScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("portTreadScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new DriverPageFrame(QStringLiteral("Tyre tread depth"));
    outer->addWidget(frame);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 22, OfficePalette::ink));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, frame, &DriverPageFrame::reload);
    frame->addTrailing(refresh);
    QPointer<DriverPortTreadScreen> self(this);
    frame->setReload([self]() -> QCoro::Task<> {
        if (self)
            co_await self->_reload();
    });
    auto *host = new QWidget;
    m_body = new QVBoxLayout(host);
    m_body->setContentsMargins(0, 0, 0, 0);
    frame->content()->addWidget(host);
    render();
    frame->reload();
}

DriverPortTreadScreen::~DriverPortTreadScreen() = default;

QCoro::Task<> DriverPortTreadScreen::_reload()
{
    QPointer<DriverPortTreadScreen> self(this);
    const platform::Generation::Ticket ticket = m_loads.next();
    m_loading = true;
    render();
    bool enabled = true;
    bool failed = false;
    QList<Vehicle> vehicles;
    QList<WalkaroundCheck> checks;
    try {
        CompanyService companies;
        const Company company = co_await companies.getCurrentCompany();
        enabled = company.enableTyreTreadDepthChecks;
        if (enabled) {
            VehicleService vehicleService;
            vehicles = co_await vehicleService.getDriverSelectableVehicles();
            CheckService checkService;
            checks = co_await checkService.getSubmittedChecks();
        }
    } catch (const std::exception &) {
        failed = true;
    }
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = failed;
    m_enabled = enabled;
    m_vehicles = enabled ? vehicles : QList<Vehicle>();
    m_latest = CheckReadingsDerived::latestTyreTreadCheckByVehicleId(checks);
    render();
}

void DriverPortTreadScreen::render()
{
    if (m_shown)
        dropShownTreadPage(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_shown);
    if (m_failed) {
        layout->addWidget(treadMessageCard(QStringLiteral("Could not load vehicles.")));
        return;
    }
    if (m_loading) {
        layout->addWidget(treadMessageCard(QStringLiteral("Loading vehicles…")));
        return;
    }
    if (!m_enabled) {
        layout->addWidget(treadMessageCard(
            QStringLiteral("Ask your office to enable tyre tread depth checks in Settings.")));
        return;
    }
    if (m_vehicles.isEmpty()) {
        layout->addWidget(
            treadMessageCard(QStringLiteral("There are no vehicles you can log tread for.")));
        return;
    }
    for (const Vehicle &vehicle : std::as_const(m_vehicles)) {
        QStringList lines{vehicle.registration};
        if (const std::optional<QString> meta = DriverTreadPresentation::vehicleMeta(vehicle))
            lines.append(*meta);
        const auto latest = m_latest.constFind(vehicle.id);
        lines.append(DriverTreadPresentation::latestLine(
            latest == m_latest.constEnd() ? std::nullopt : std::optional(*latest)));
        auto *card = new QPushButton(lines.join(QLatin1Char('\n')));
        card->setObjectName(QStringLiteral("treadVehicleCardButton"));
        card->setProperty("registration", vehicle.registration);
        card->setAccessibleName(vehicle.registration);
        card->setMinimumHeight(72);
        connect(card, &QPushButton::clicked, this, [this, vehicle] {
            platform::runDetached(_open(vehicle), QStringLiteral("record tread"));
        });
        layout->addWidget(card);
    }
}

QCoro::Task<> DriverPortTreadScreen::_open(Vehicle vehicle)
{
    QPointer<DriverPortTreadScreen> self(this);
    const QString location
        = AppRoutes::recordTreadFor(vehicle.id, vehicle.registration, vehicle.latestMileage);
    const QVariant result = co_await m_router.pushForResult(location);
    if (!self || result != QVariant(true))
        co_return;
    co_await _reload();
    if (!self)
        co_return;
    platform::ui::showTransientMessage(
        window(), vehicle.registration + QStringLiteral(" tread depths saved."));
}

DriverRecordTreadScreen::DriverRecordTreadScreen(platform::Router &router, QString vehicleId,
                                                 QString registration,
                                                 std::optional<double> mileage, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_vehicleId(std::move(vehicleId))
    , m_registration(std::move(registration))
{
    setObjectName(QStringLiteral("recordTreadScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new DriverPageFrame(m_registration);
    outer->addWidget(frame);
    frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driver);
    }));
    m_form = new QWidget;
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(new QLabel(QStringLiteral("Mileage")));
    m_mileage = new QLineEdit;
    m_mileage->setObjectName(QStringLiteral("mileageEdit"));
    m_mileage->setAccessibleName(QStringLiteral("Mileage"));
    m_mileage->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    if (mileage && *mileage >= 0)
        m_mileage->setText(QString::number(*mileage, 'f', 1));
    connect(m_mileage, &QLineEdit::textEdited, this, &DriverRecordTreadScreen::refresh);
    form->addWidget(m_mileage);
    m_card = new TyreTreadDepthCard;
    connect(m_card, &TyreTreadDepthCard::readingChanged, this,
            [this](const TyreTreadReading &reading) {
                QList<TyreTreadReading> next;
                for (const TyreTreadReading &old : std::as_const(m_readings)) {
                    if (old.position != reading.position)
                        next.append(old);
                }
                next.append(reading);
                m_readings = std::move(next);
                refresh();
            });
    form->addWidget(m_card);
    frame->content()->addWidget(new DriverHomeSurfaceCard(m_form));
    m_message = treadMessageCard(QString());
    frame->content()->addWidget(m_message);
    m_save = new DriverPremiumCtaButton(QStringLiteral("Save tread depths"), [this] {
        if (canSave())
            platform::runDetached(_save(), QStringLiteral("save tread"));
    });
    m_save->setObjectName(QStringLiteral("saveTreadButton"));
    frame->footer()->addWidget(m_save);
    refresh();
    platform::runDetached(_start(), QStringLiteral("record tread"));
}

DriverRecordTreadScreen::~DriverRecordTreadScreen() = default;

bool DriverRecordTreadScreen::includeDualRear() const
{
    return TyreTreadDepth::includeDualRearFor(m_vehicle);
}

bool DriverRecordTreadScreen::includeSpare() const
{
    std::optional<QString> companyId;
    if (const std::optional<CompanyMembership> membership
        = SessionState::instance().activeMembership())
        companyId = membership->companyId;
    return TyreTreadDepth::includeSpareFor(companyId, m_vehicle);
}

bool DriverRecordTreadScreen::canSave() const
{
    return m_enabled == Enabled::on && !m_saving
        && OdometerReading::tryParse(m_mileage->text()).has_value()
        && TyreTreadDepth::isComplete(m_readings, includeDualRear(), includeSpare());
}

void DriverRecordTreadScreen::refresh()
{
    m_form->parentWidget()->setVisible(m_enabled == Enabled::on);
    m_save->setVisible(m_enabled == Enabled::on);
    m_card->setReadings(m_readings, includeDualRear(), includeSpare());
    QString message;
    if (m_enabled == Enabled::unknown)
        message = QStringLiteral("Loading vehicle…");
    else if (m_enabled == Enabled::off)
        message = QStringLiteral("Tyre tread depth checks are turned off. Ask your office to "
                                 "enable them in Settings.");
    else if (!canSave() && !m_saving)
        message = OdometerReading::tryParse(m_mileage->text())
            ? DriverTreadPresentation::readingsSummary(m_readings)
            : QStringLiteral("Enter the current mileage before saving.");
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_save->setEnabled(canSave());
}

QCoro::Task<> DriverRecordTreadScreen::_start()
{
    QPointer<DriverRecordTreadScreen> self(this);
    CompanyService companies;
    const Company company = co_await companies.getCurrentCompany();
    if (!self)
        co_return;
    if (!company.enableTyreTreadDepthChecks) {
        m_enabled = Enabled::off;
        refresh();
        co_return;
    }
    m_enabled = Enabled::on;
    refresh();
    std::optional<Vehicle> vehicle;
    try {
        VehicleService vehicles;
        vehicle = co_await vehicles.getVehicleById(m_vehicleId);
    } catch (const std::exception &) {
        // The four base positions stay and the route's vehicle is saved.
        co_return;
    }
    if (!self || !vehicle)
        co_return;
    m_vehicle = std::move(vehicle);
    if (m_mileage->text().trimmed().isEmpty() && m_vehicle->latestMileage
        && *m_vehicle->latestMileage >= 0)
        m_mileage->setText(QString::number(*m_vehicle->latestMileage, 'f', 1));
    refresh();
}

QCoro::Task<> DriverRecordTreadScreen::_save()
{
    QPointer<DriverRecordTreadScreen> self(this);
    const std::optional<AppUser> user = CompanyScope().currentProfile();
    Vehicle vehicle;
    if (m_vehicle) {
        vehicle = *m_vehicle;
    } else {
        vehicle.id = m_vehicleId;
        vehicle.registration = m_registration;
        vehicle.companyId = user ? user->companyId : QString();
    }
    const platform::DateTime now = platform::Clock::nowUtc().toLocal();
    m_saving = true;
    refresh();
    const QString operationId = SupabaseIds::newUuidV4();
    WalkaroundCheck check;
    check.companyId = user && !user->companyId.isEmpty() ? user->companyId : vehicle.companyId;
    check.vehicle = vehicle;
    check.driverId = user ? user->id : QString();
    check.driverNameSnapshot = user && !user->displayName.isEmpty() ? user->displayName
        : user && !user->email.isEmpty()                            ? user->email
                                                                    : QStringLiteral("Driver");
    check.mileage = OdometerReading::tryParse(m_mileage->text()).value_or(0);
    check.startedAt = now;
    check.submittedAt = now;
    check.status = WalkaroundCheckStatus::pass;
    check.tyreTreadDepths = m_readings;
    try {
        CheckService checks;
        co_await checks.saveTyreTreadReadings(check, operationId);
    } catch (const std::exception &error) {
        if (self) {
            m_saving = false;
            refresh();
            platform::ui::showTransientMessage(
                window(),
                UserFacingError::from(error,
                                      QStringLiteral("Could not save tread depths. Try again.")));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_saving = false;
    m_router.pop(QVariant(true));
}
