#include "screens/driver/walkaround/driver_readings_screens.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "backend/company_scope.h"
#include "backend/supabase_ids.h"
#include "backend/user_facing_error.h"
#include "checks/check_readings_derived.h"
#include "checks/check_service.h"
#include "checks/driver_fuel_presentation.h"
#include "checks/odometer_reading.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/transient_message.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// Out of the page at once, so nothing finds the old content any more, and deleted once the
// event that asked for the new content (a click on the old, perhaps) is over.
void dropShownReadingsPage(QWidget *old)
{
    old->hide();
    old->setParent(nullptr);
    old->deleteLater();
}

QLabel *readingsMessageCard(const QString &text)
{
    auto *label = OfficeFonts::wrappedLabel(text, 14, QFont::DemiBold, OfficePalette::slate);
    label->setObjectName(QStringLiteral("fuelMessageLabel"));
    return label;
}

} // namespace

DriverPortReadingsScreen::DriverPortReadingsScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("portReadingsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(QStringLiteral("Fuel & AdBlue"));
    outer->addWidget(m_frame);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 22, OfficePalette::ink));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, m_frame, &DriverPageFrame::reload);
    m_frame->addTrailing(refresh);
    QPointer<DriverPortReadingsScreen> self(this);
    m_frame->setReload([self]() -> QCoro::Task<> {
        if (self)
            co_await self->_reload();
    });
    auto *host = new QWidget;
    m_body = new QVBoxLayout(host);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_frame->content()->addWidget(host);
    render();
    m_frame->reload();
}

DriverPortReadingsScreen::~DriverPortReadingsScreen() = default;

QString DriverPortReadingsScreen::headline() const
{
    return DriverFuelPresentation::overviewHeadline(m_enabled, m_loading, int(m_vehicles.size()));
}

QCoro::Task<> DriverPortReadingsScreen::_reload()
{
    QPointer<DriverPortReadingsScreen> self(this);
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
        enabled = company.enableDriverFuelChecks;
        if (enabled) {
            VehicleService vehicleService;
            vehicles = co_await vehicleService.getDriverSelectableVehicles();
            CheckService checkService;
            checks = co_await checkService.getSubmittedChecks();
        }
    } catch (const std::exception &) {
        failed = true;
    }
    // The newest load decides what is shown.
    if (!self || !ticket.isCurrent())
        co_return;
    m_loading = false;
    m_failed = failed;
    m_enabled = enabled;
    m_vehicles = enabled ? vehicles : QList<Vehicle>();
    m_fuel = CheckReadingsDerived::latestFuelByVehicleId(checks);
    m_adBlue = CheckReadingsDerived::latestAdblueByVehicleId(checks);
    render();
}

void DriverPortReadingsScreen::render()
{
    if (m_shown)
        dropShownReadingsPage(m_shown);
    m_shown = new QWidget;
    auto *layout = new QVBoxLayout(m_shown);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_shown);
    auto *title = OfficeFonts::wrappedLabel(headline(), 22, QFont::Bold, OfficePalette::ink);
    title->setObjectName(QStringLiteral("fuelHeadlineLabel"));
    layout->addWidget(title);
    if (m_loading) {
        layout->addWidget(readingsMessageCard(QStringLiteral("Loading vehicles…")));
        return;
    }
    const QString line = !m_enabled
        ? QStringLiteral("Ask your office to enable fuel checks in Settings.")
        : m_vehicles.isEmpty() ? QStringLiteral("There are no vehicles you can log fuel for.")
                               : QStringLiteral("Choose a vehicle and record fuel and AdBlue.");
    layout->addWidget(OfficeFonts::wrappedLabel(line, 14, QFont::Normal, OfficePalette::slate));
    if (m_failed) {
        layout->addWidget(readingsMessageCard(QStringLiteral("Could not load vehicles.")));
        return;
    }
    if (!m_enabled || m_vehicles.isEmpty()) {
        layout->addWidget(readingsMessageCard(line));
        return;
    }
    for (const Vehicle &vehicle : std::as_const(m_vehicles)) {
        QStringList lines{vehicle.registration};
        if (const std::optional<QString> meta = DriverFuelPresentation::vehicleMeta(vehicle))
            lines.append(*meta);
        const auto fuel = m_fuel.constFind(vehicle.id);
        const auto adBlue = m_adBlue.constFind(vehicle.id);
        lines.append(DriverFuelPresentation::fuelLine(
            fuel == m_fuel.constEnd() ? std::nullopt : std::optional(*fuel)));
        lines.append(DriverFuelPresentation::adblueLine(
            adBlue == m_adBlue.constEnd() ? std::nullopt : std::optional(*adBlue)));
        auto *card = new QPushButton(lines.join(QLatin1Char('\n')));
        card->setObjectName(QStringLiteral("fuelVehicleCardButton"));
        card->setProperty("registration", vehicle.registration);
        card->setAccessibleName(vehicle.registration);
        card->setMinimumHeight(80);
        connect(card, &QPushButton::clicked, this, [this, vehicle] {
            platform::runDetached(_open(vehicle), QStringLiteral("record readings"));
        });
        layout->addWidget(card);
    }
}

QCoro::Task<> DriverPortReadingsScreen::_open(Vehicle vehicle)
{
    QPointer<DriverPortReadingsScreen> self(this);
    const QString location
        = AppRoutes::recordReadingsFor(vehicle.id, vehicle.registration, vehicle.latestMileage);
    const QVariant result = co_await m_router.pushForResult(location);
    if (!self || result != QVariant(true))
        co_return;
    co_await _reload();
    if (!self)
        co_return;
    platform::ui::showTransientMessage(window(),
                                       vehicle.registration + QStringLiteral(" readings saved."));
}

DriverRecordReadingsScreen::DriverRecordReadingsScreen(platform::Router &router, QString vehicleId,
                                                       QString registration,
                                                       std::optional<double> mileage,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_vehicleId(std::move(vehicleId))
    , m_registration(std::move(registration))
{
    setObjectName(QStringLiteral("recordReadingsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *frame = new DriverPageFrame(QStringLiteral("Log fuel check"));
    outer->addWidget(frame);
    frame->setLeading(new DriverHubLeadingAction([this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driver);
    }));
    QVBoxLayout *content = frame->content();
    content->addWidget(
        OfficeFonts::wrappedLabel(m_registration, 22, QFont::Bold, OfficePalette::ink));
    m_subtitle = OfficeFonts::wrappedLabel(QString(), 14, QFont::Normal, OfficePalette::slate);
    m_subtitle->setObjectName(QStringLiteral("readingsSubtitleLabel"));
    content->addWidget(m_subtitle);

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
    connect(m_mileage, &QLineEdit::textEdited, this, &DriverRecordReadingsScreen::refresh);
    form->addWidget(m_mileage);
    form->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Fuel level"), 15, QFont::Bold,
                                              OfficePalette::ink));
    m_fuelSelector = new FuelLevelBarSelector;
    connect(m_fuelSelector, &FuelLevelBarSelector::levelChosen, this,
            [this](FuelLevelReading level) {
                m_fuel = level;
                refresh();
            });
    form->addWidget(m_fuelSelector);
    m_adBlueBlock = new QWidget;
    auto *adBlue = new QVBoxLayout(m_adBlueBlock);
    adBlue->setContentsMargins(0, 0, 0, 0);
    adBlue->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("AdBlue level"), 15, QFont::Bold,
                                                OfficePalette::ink));
    m_adBlueSelector = new AdBlueLevelBarSelector;
    connect(m_adBlueSelector, &AdBlueLevelBarSelector::levelChosen, this,
            [this](AdBlueLevelReading level) {
                m_adBlue = level;
                refresh();
            });
    adBlue->addWidget(m_adBlueSelector);
    form->addWidget(m_adBlueBlock);
    m_noGauge = OfficeFonts::wrappedLabel(
        QStringLiteral("This vehicle uses AdBlue but has no dashboard level gauge. No AdBlue "
                       "reading is required."),
        13, QFont::Normal, OfficePalette::slate);
    form->addWidget(m_noGauge);
    content->addWidget(new DriverHomeSurfaceCard(m_form));
    m_message = readingsMessageCard(QString());
    content->addWidget(m_message);
    m_save = new DriverPremiumCtaButton(QStringLiteral("Save readings"), [this] {
        if (canSave())
            platform::runDetached(_save(), QStringLiteral("save readings"));
    });
    m_save->setObjectName(QStringLiteral("saveReadingsButton"));
    frame->footer()->addWidget(m_save);
    refresh();
    platform::runDetached(_start(), QStringLiteral("record readings"));
}

DriverRecordReadingsScreen::~DriverRecordReadingsScreen() = default;

bool DriverRecordReadingsScreen::adBlueRequired() const
{
    return !m_vehicle || VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading();
}

QString DriverRecordReadingsScreen::validationMessage() const
{
    return OperationalReadingsValidator::validate(
               m_adBlue, m_fuel, OdometerReading::tryParse(m_mileage->text()), adBlueRequired())
        .blockingMessage.value_or(QString());
}

bool DriverRecordReadingsScreen::canSave() const
{
    return m_enabled == Enabled::on && !m_saving
        && OperationalReadingsValidator::validate(
               m_adBlue, m_fuel, OdometerReading::tryParse(m_mileage->text()), adBlueRequired())
               .canSave;
}

void DriverRecordReadingsScreen::refresh()
{
    if (m_enabled == Enabled::unknown)
        m_subtitle->setText(QStringLiteral("Loading vehicle…"));
    else if (m_enabled == Enabled::off)
        m_subtitle->setText(QStringLiteral("Ask your office to enable fuel checks in Settings."));
    else
        m_subtitle->setText(
            (m_vehicle ? DriverFuelPresentation::vehicleMeta(*m_vehicle) : std::nullopt)
                .value_or(QStringLiteral("Set fuel and AdBlue, then save.")));
    m_form->parentWidget()->setVisible(m_enabled == Enabled::on);
    m_save->setVisible(m_enabled == Enabled::on);
    const bool required = adBlueRequired();
    m_adBlueBlock->setVisible(required);
    m_noGauge->setVisible(!required);
    m_fuelSelector->setLevel(m_fuel);
    m_adBlueSelector->setLevel(m_adBlue);
    QString message;
    if (m_enabled == Enabled::off)
        message = QStringLiteral(
            "Fuel checks are turned off. Ask your office to enable them in Settings.");
    else if (m_enabled == Enabled::on && !canSave() && !m_saving)
        message = validationMessage();
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    m_save->setEnabled(canSave());
}

QCoro::Task<> DriverRecordReadingsScreen::_start()
{
    QPointer<DriverRecordReadingsScreen> self(this);
    CompanyService companies;
    const Company company = co_await companies.getCurrentCompany();
    if (!self)
        co_return;
    if (!company.enableDriverFuelChecks) {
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
        // Without the vehicle AdBlue counts as required and the route's vehicle is saved.
        co_return;
    }
    if (!self || !vehicle)
        co_return;
    m_vehicle = std::move(vehicle);
    if (!VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading())
        m_adBlue = AdBlueLevelReading::na;
    if (m_mileage->text().trimmed().isEmpty() && m_vehicle->latestMileage
        && *m_vehicle->latestMileage >= 0)
        m_mileage->setText(
            OdometerReading::format(m_vehicle->latestMileage).remove(QLatin1Char(',')));
    refresh();
}

QCoro::Task<> DriverRecordReadingsScreen::_save()
{
    QPointer<DriverRecordReadingsScreen> self(this);
    const std::optional<AppUser> user = CompanyScope().currentProfile();
    const std::optional<double> mileage = OdometerReading::tryParse(m_mileage->text());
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
    check.mileage = mileage.value_or(0);
    check.startedAt = now;
    check.submittedAt = now;
    check.status = WalkaroundCheckStatus::pass;
    check.fuelLevel = m_fuel;
    check.adblueLevel = m_adBlue;
    try {
        CheckService checks;
        co_await checks.saveOperationalReadings(check, operationId);
    } catch (const std::exception &error) {
        if (self) {
            m_saving = false;
            refresh();
            platform::ui::showTransientMessage(
                window(),
                UserFacingError::from(error,
                                      QStringLiteral("Could not save readings. Try again.")));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_saving = false;
    m_router.pop(QVariant(true));
}
