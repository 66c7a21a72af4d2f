/*
 * Supplies the fuel and AdBlue parts of the driver's readings chooser and readings form, on top of
 * two shared base classes. In the chooser, a finished load fills two maps keyed by vehicle id,
 * from which the vehicle cards take their levels. In the form, the two selectors write into
 * optional levels, which are validated together with the mileage, shown again on the selectors and
 * copied onto the check to save. Both constructors call begin() last, once what the overrides use
 * is in place.
 */
#include "screens/driver/walkaround/driver_readings_screens.h"

#include <QLabel>
#include <QVBoxLayout>

#include "checks/check_readings_derived.h"
#include "checks/check_service.h"
#include "checks/driver_fuel_presentation.h"
#include "checks/odometer_reading.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "widgets/driver_reading_cards.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

DriverPortReadingsScreen::DriverPortReadingsScreen(platform::Router &router, QWidget *parent)
    : DriverReadingChooser(router, DriverReadingKind::fuel, QStringLiteral("Fuel & AdBlue"), parent)
{
    setObjectName(QStringLiteral("portReadingsScreen"));
    // Has to come from here and not from the base constructor: while that one runs, virtual calls
    // do not yet reach the overrides of this class.
    begin();
}

DriverPortReadingsScreen::~DriverPortReadingsScreen() = default;

QString DriverPortReadingsScreen::headline() const
{
    return DriverFuelPresentation::overviewHeadline(m_enabled, isLoading(), int(m_vehicles.size()));
}

bool DriverPortReadingsScreen::enabledFor(const Company &company) const
{
    return company.enableDriverFuelChecks;
}

void DriverPortReadingsScreen::takeChecks(const QList<WalkaroundCheck> &checks)
{
    // Both maps are replaced whole, so a vehicle with no reading in the new checks does not keep
    // its old entry.
    m_fuel = CheckReadingsDerived::latestFuelByVehicleId(checks);
    m_adBlue = CheckReadingsDerived::latestAdblueByVehicleId(checks);
}

QWidget *DriverPortReadingsScreen::vehicleCard(const Vehicle &vehicle,
                                               std::function<void()> open) const
{
    // Uses constFind because operator[] on a const hash gives a default level for an unknown id,
    // which would pass for a real reading. A vehicle with a fuel entry but no AdBlue entry gets
    // its fuel level and nullopt.
    const auto fuel = m_fuel.constFind(vehicle.id);
    const auto adBlue = m_adBlue.constFind(vehicle.id);
    return new DriverFuelVehicleCard(
        vehicle, fuel == m_fuel.constEnd() ? std::nullopt : std::optional(*fuel),
        adBlue == m_adBlue.constEnd() ? std::nullopt : std::optional(*adBlue), std::move(open));
}

void DriverPortReadingsScreen::addHeader(QVBoxLayout *layout) const
{
    auto *title = OfficeFonts::wrappedLabel(headline(), 22, AppWeight::bold, AppPalette::ink);
    title->setObjectName(QStringLiteral("fuelHeadlineLabel"));
    layout->addWidget(title);
    // The order of the tests decides the text: loading hides the other states, and a switched-off
    // check comes before an empty list. After a failed read an empty list proves nothing, so the
    // general prompt is used.
    const QString line = isLoading() ? QStringLiteral("Loading vehicles…")
        : !m_enabled ? QStringLiteral("Ask your office to enable fuel checks in Settings.")
        : m_vehicles.isEmpty() && !failed()
        ? QStringLiteral("There are no vehicles you can log fuel for.")
        : QStringLiteral("Choose a vehicle and record fuel and AdBlue.");
    auto *label
        = OfficeFonts::wrappedLabel(line, AppType::body, AppWeight::regular, AppPalette::slate);
    label->setObjectName(QStringLiteral("fuelHeadlineLineLabel"));
    layout->addWidget(label);
}

DriverRecordReadingsScreen::DriverRecordReadingsScreen(platform::Router &router, QString vehicleId,
                                                       QString registration,
                                                       std::optional<double> mileage,
                                                       QWidget *parent)
    : DriverReadingForm(router, DriverReadingKind::fuel, std::move(vehicleId),
                        std::move(registration), mileage, QStringLiteral("Log fuel check"), parent)
{
    setObjectName(QStringLiteral("recordReadingsScreen"));
    // Reads the base's copy through this->, since the parameter of the same name hides the
    // accessor and has already been moved from.
    headerLayout()->addWidget(
        OfficeFonts::wrappedLabel(this->registration(), 22, AppWeight::bold, AppPalette::ink));
    m_subtitle = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::regular,
                                           AppPalette::slate);
    m_subtitle->setObjectName(QStringLiteral("readingsSubtitleLabel"));
    headerLayout()->addWidget(m_subtitle);

    QVBoxLayout *form = formLayout();
    form->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Fuel level"), 15, AppWeight::bold,
                                              AppPalette::ink));
    m_fuelSelector = new FuelLevelBarSelector;
    connect(m_fuelSelector, &FuelLevelBarSelector::levelChosen, this,
            [this](FuelLevelReading level) {
                m_fuel = level;
                refresh();
            });
    form->addWidget(m_fuelSelector);
    m_adBlueBlock = new QWidget;
    auto *adBlue = OfficeLayouts::column(m_adBlueBlock);
    adBlue->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("AdBlue level"), 15, AppWeight::bold,
                                                AppPalette::ink));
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
        AppType::label, AppWeight::regular, AppPalette::slate);
    m_noGauge->setObjectName(QStringLiteral("noAdBlueGaugeLabel"));
    form->addWidget(m_noGauge);
    // refreshReadings() uses the subtitle, both selectors, the AdBlue block and the gauge label
    // without null checks, so they must exist before the form starts.
    begin();
}

DriverRecordReadingsScreen::~DriverRecordReadingsScreen() = default;

bool DriverRecordReadingsScreen::enabledFor(const Company &company) const
{
    return company.enableDriverFuelChecks;
}

bool DriverRecordReadingsScreen::adBlueRequired() const
{
    // Until the vehicle has loaded, a level counts as required, so an unknown vehicle cannot skip
    // the AdBlue reading.
    return !vehicle() || VehicleAdBlueConfiguration(*vehicle()).requiresLevelReading();
}

QString DriverRecordReadingsScreen::validationMessage() const
{
    // Runs the same validation as readingsAllowSave() on the same inputs, so the text and the save
    // state agree.
    return OperationalReadingsValidator::validate(
               m_adBlue, m_fuel, OdometerReading::tryParse(mileageText()), adBlueRequired())
        .blockingMessage.value_or(QString());
}

bool DriverRecordReadingsScreen::readingsAllowSave() const
{
    return OperationalReadingsValidator::validate(
               m_adBlue, m_fuel, OdometerReading::tryParse(mileageText()), adBlueRequired())
        .canSave;
}

QString DriverRecordReadingsScreen::blockingMessage() const
{
    return validationMessage();
}

QString DriverRecordReadingsScreen::mileageFieldText(double mileage) const
{
    // Takes out the thousands commas, so a formatted 125,400 stands in the editable field as
    // 125400.
    return OdometerReading::format(mileage).remove(QLatin1Char(','));
}

void DriverRecordReadingsScreen::vehicleArrived()
{
    // Overwrites a level chosen before the vehicle arrived. When a reading is required, m_adBlue
    // stays as it is, empty or chosen.
    if (!VehicleAdBlueConfiguration(*vehicle()).requiresLevelReading())
        m_adBlue = AdBlueLevelReading::na;
}

void DriverRecordReadingsScreen::refreshReadings()
{
    switch (enabledState()) {
    case Enabled::unknown:
        m_subtitle->setText(QStringLiteral("Loading vehicle…"));
        break;
    case Enabled::off:
        m_subtitle->setText(QStringLiteral("Ask your office to enable fuel checks in Settings."));
        break;
    case Enabled::on:
        m_subtitle->setText(
            (vehicle() ? DriverFuelPresentation::vehicleMeta(*vehicle()) : std::nullopt)
                .value_or(QStringLiteral("Set fuel and AdBlue, then save.")));
        break;
    }
    const bool required = adBlueRequired();
    m_adBlueBlock->setVisible(required);
    m_noGauge->setVisible(!required);
    m_fuelSelector->setLevel(m_fuel);
    m_adBlueSelector->setLevel(m_adBlue);
    // Locked during a save, so the levels on screen stay those being saved.
    m_fuelSelector->setEnabled(!isSaving());
    m_adBlueSelector->setEnabled(!isSaving());
}

void DriverRecordReadingsScreen::fillCheck(WalkaroundCheck &check) const
{
    check.fuelLevel = m_fuel;
    check.adblueLevel = m_adBlue;
}

QCoro::Task<> DriverRecordReadingsScreen::saveCheck(WalkaroundCheck check, QString operationId)
{
    // The service lives in this coroutine's frame and so lasts until the awaited save ends.
    CheckService checks;
    co_await checks.saveOperationalReadings(std::move(check), std::move(operationId));
}
