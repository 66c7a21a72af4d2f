/*
 * Collects an odometer, a fuel and an AdBlue reading and hands them to the owner's callback once
 * they validate. The chosen levels live in m_fuel and m_adBlue, while the odometer reading stays
 * as text in its field and is parsed when needed. Edits, level choices and the owner's changes of
 * vehicle, state or further condition all end in refresh(), which derives the whole display from
 * those fields. submit() checks everything again before it starts the callback as a detached task.
 */
#include "widgets/run_out_readings_form.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "checks/odometer_reading.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "platform/async/detached.h"
#include "widgets/driver_home_views.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/office_style.h"
#include "widgets/unit_suffix.h"

RunOutReadingsForm::RunOutReadingsForm(const QString &title, Ids ids, const QString &submitLabel,
                                       Submit submit, QWidget *parent)
    : QWidget(parent)
    , m_submit(std::move(submit))
{
    setObjectName(QStringLiteral("runOutReadingsForm"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(
        OfficeFonts::wrappedLabel(title, AppType::bodyLarge, AppWeight::bold, AppPalette::ink));
    auto *fieldLabel = new QLabel(QStringLiteral("Odometer reading"));
    layout->addWidget(fieldLabel);
    layout->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("Include tenths if shown on the speedo."),
                                  AppType::caption, AppWeight::regular, AppPalette::slate));
    m_odometer = new QLineEdit;
    m_odometer->setObjectName(ids.mileage);
    m_odometer->setAccessibleName(QStringLiteral("Odometer reading"));
    // Limits typing to digits and dots but not their arrangement, so 1.2.3 can be entered; whether
    // the text is a reading is left to OdometerReading::tryParse.
    m_odometer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_odometer));
    m_odometer->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QAction *speedometer
        = m_odometer->addAction(MaterialIcons::icon(QStringLiteral("speed"), 20, AppPalette::slate),
                                QLineEdit::LeadingPosition);
    speedometer->setObjectName(QStringLiteral("speedometerIcon"));
    fieldLabel->setBuddy(m_odometer);
    // textEdited reports the user's typing only, not text set by code.
    connect(m_odometer, &QLineEdit::textEdited, this, &RunOutReadingsForm::refresh);
    layout->addWidget(m_odometer);
    m_fuelSelector = new FuelLevelBarSelector;
    m_fuelSelector->setObjectName(ids.fuel);
    connect(m_fuelSelector, &FuelLevelBarSelector::levelChosen, this,
            [this](FuelLevelReading level) {
                // A choice arriving while the form is disabled or saving is dropped, so the stored
                // level cannot change under a running save.
                if (!editable())
                    return;
                m_fuel = level;
                refresh();
            });
    layout->addWidget(m_fuelSelector);
    m_adBlueSelector = new AdBlueLevelBarSelector;
    m_adBlueSelector->setObjectName(ids.adblue);
    connect(m_adBlueSelector, &AdBlueLevelBarSelector::levelChosen, this,
            [this](AdBlueLevelReading level) {
                if (!editable())
                    return;
                m_adBlue = level;
                refresh();
            });
    layout->addWidget(m_adBlueSelector);
    m_noGauge = OfficeFonts::wrappedLabel(
        QStringLiteral("This vehicle uses AdBlue but has no dashboard level gauge. No AdBlue "
                       "reading is required."),
        AppType::label, AppWeight::regular, AppPalette::slate);
    layout->addWidget(m_noGauge);
    m_message = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                          AppPalette::grey);
    m_message->setObjectName(QStringLiteral("runOutBlockingLabel"));
    // Its line stays while no reading is missing, so the button does not jump up under a
    // finger as the last reading is entered.
    m_message->setMinimumHeight(m_message->fontMetrics().lineSpacing());
    QSizePolicy messagePolicy = m_message->sizePolicy();
    messagePolicy.setRetainSizeWhenHidden(true);
    m_message->setSizePolicy(messagePolicy);
    layout->addWidget(m_message);
    m_extra = new QVBoxLayout;
    layout->addLayout(m_extra);
    // The constructor's parameter is also called submit and has been moved from, so this-> is
    // needed to reach the method.
    m_button = new DriverPremiumCtaButton(
        submitLabel, [this] { this->submit(); }, true, false, QStringLiteral("Saving…"));
    m_button->setObjectName(QStringLiteral("runOutSubmitButton"));
    layout->addWidget(m_button);
    // Comes last because it uses the widgets created above. With no vehicle yet it shows km and
    // asks for an AdBlue level.
    refresh();
}

RunOutReadingsForm::~RunOutReadingsForm() = default;

void RunOutReadingsForm::setVehicle(std::optional<Vehicle> vehicle)
{
    // Compared before the move below replaces the old vehicle. It is true when either side is
    // empty or the ids differ; newer data for the same id therefore leaves m_adBlue alone.
    const bool changed = !m_vehicle || !vehicle || m_vehicle->id != vehicle->id;
    m_vehicle = std::move(vehicle);
    // The waiver sets na for a vehicle that needs no reading; it never clears a level.
    if (changed && m_vehicle && !VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading())
        m_adBlue = AdBlueLevelReading::na;
    refresh();
}

// Either flag can lock the inputs: they are editable only with enabled true and saving false.
// Readings already entered are kept.
void RunOutReadingsForm::setState(bool enabled, bool saving)
{
    m_enabled = enabled;
    m_saving = saving;
    refresh();
}

// Affects the button only. The fields stay editable and blockingMessage() does not mention this
// condition, so the owner has to explain it.
void RunOutReadingsForm::setFurtherCondition(bool allowed)
{
    m_further = allowed;
    refresh();
}

void RunOutReadingsForm::setExtraSection(QWidget *section)
{
    // Repeated calls stack the sections in the order they were added.
    m_extra->addWidget(section);
}

bool RunOutReadingsForm::adBlueRequired() const
{
    // Without a vehicle a reading is required, so the waiver can come only from a known vehicle's
    // configuration.
    return !m_vehicle || VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading();
}

// Validates the same inputs as canSubmit(), but ignores the lock and the owner's gate. Empty means
// the validator gave no message, and refresh() then hides the label.
QString RunOutReadingsForm::blockingMessage() const
{
    return OperationalReadingsValidator::validate(
               m_adBlue, m_fuel, OdometerReading::tryParse(m_odometer->text()), adBlueRequired())
        .blockingMessage.value_or(QString());
}

// Needs an unlocked form, the owner's gate and valid readings together: complete readings with
// m_further false still give false.
bool RunOutReadingsForm::canSubmit() const
{
    return editable() && m_further
        && OperationalReadingsValidator::validate(
               m_adBlue, m_fuel, OdometerReading::tryParse(m_odometer->text()), adBlueRequired())
               .canSave;
}

void RunOutReadingsForm::refresh()
{
    // Kilometres unless a vehicle is set and it counts in miles.
    const bool miles = m_vehicle && m_vehicle->odometerUnit == OdometerUnit::miles;
    UnitSuffix::set(m_odometer, miles ? QStringLiteral("mi") : QStringLiteral("km"));
    m_odometer->setEnabled(editable());
    m_fuelSelector->setEnabled(editable());
    m_adBlueSelector->setEnabled(editable());
    const bool required = adBlueRequired();
    m_adBlueSelector->setVisible(required);
    m_noGauge->setVisible(!required);
    // Writes the stored levels back to the selectors, so they also show a level that setVehicle()
    // filled in.
    m_fuelSelector->setLevel(m_fuel);
    m_adBlueSelector->setLevel(m_adBlue);
    const QString message = blockingMessage();
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
    // While saving the button spins where its icon was and reads "Saving…".
    m_button->setState(canSubmit(), m_saving);
}

void RunOutReadingsForm::submit()
{
    // Checked again at the moment of the press. The test of m_fuel guards the dereference below,
    // whatever the validator accepts.
    if (!canSubmit() || !m_fuel)
        return;
    const std::optional<double> mileage = OdometerReading::tryParse(m_odometer->text());
    if (!mileage)
        return;
    RunOutReadingsValue value;
    value.mileage = *mileage;
    value.fuelLevel = *m_fuel;
    // An absent level becomes na here, but the check below stops that value when a reading is
    // required. So with m_adBlue empty, a vehicle without the requirement sends na and one with it
    // sends nothing.
    value.adblueLevel = m_adBlue.value_or(AdBlueLevelReading::na);
    if (!m_adBlue && adBlueRequired())
        return;
    // Nothing here sets m_saving; the form locks only when the owner calls setState with saving
    // true.
    platform::runDetached(m_submit(value), QStringLiteral("run out readings"));
}
