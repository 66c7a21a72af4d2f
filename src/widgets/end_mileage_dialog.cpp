/*
 * Collects the closing odometer, fuel and AdBlue readings of a vehicle in use and returns them as
 * one value. show() opens the dialog and waits; saving validates the input, has the fleet service
 * check the mileage, asks for an override where one is needed, then stores the reading and
 * accepts. Handlers change the members and call refresh(), which brings the widgets into line with
 * them. m_saving locks the controls and keeps a second save from starting. The dialog can be
 * destroyed during a wait, so the coroutines watch it through a QPointer.
 */
#include "widgets/end_mileage_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "checks/odometer_reading.h"
#include "fleet/fleet_usage_service.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/mileage_override_prompt.h"
#include "widgets/office_style.h"
#include "widgets/unit_suffix.h"

// The fallback is built from m_usage because usage has already been moved from. Members are
// initialised in the order of their declaration, so m_usage must be declared before m_vehicle.
EndMileageDialog::EndMileageDialog(ShiftVehicleUsage usage, std::optional<Vehicle> vehicle,
                                   QWidget *parent)
    : QDialog(parent)
    , m_usage(std::move(usage))
    , m_vehicle(vehicle.value_or(EndMileageFlow::fallbackVehicle(m_usage)))
{
    setObjectName(QStringLiteral("endMileageDialog"));
    setWindowTitle(QStringLiteral("End mileage"));
    setMaximumWidth(420);
    auto *outer = new QVBoxLayout(this);
    auto *title = OfficeFonts::wrappedLabel(QStringLiteral("End mileage"), 18, AppWeight::bold,
                                            AppPalette::ink);
    title->setObjectName(QStringLiteral("dialogTitle"));
    outer->addWidget(title);
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Enter the odometer, fuel, and AdBlue readings for ")
            + m_usage.vehicleRegistrationSnapshot
            + QStringLiteral(" before you finish using this vehicle."),
        AppType::body, AppWeight::regular, AppPalette::ink));
    m_startLabel = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                             AppPalette::slate);
    m_startLabel->setObjectName(QStringLiteral("startReadingLabel"));
    layout->addWidget(m_startLabel);
    auto *fieldLabel = new QLabel(QStringLiteral("Odometer reading"));
    layout->addWidget(fieldLabel);
    layout->addWidget(
        OfficeFonts::wrappedLabel(QStringLiteral("Include tenths if shown on the speedo."),
                                  AppType::caption, AppWeight::regular, AppPalette::slate));
    m_odometer = new QLineEdit;
    m_odometer->setObjectName(QStringLiteral("end-mileage-field"));
    m_odometer->setAccessibleName(QStringLiteral("Odometer reading"));
    // The pattern limits the characters, not the form: "1.2.3" passes, and tryParse() decides at
    // save. An empty field passes too, so Enter still reaches requestSave() and its validation
    // message.
    m_odometer->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), m_odometer));
    m_odometer->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    fieldLabel->setBuddy(m_odometer);
    connect(m_odometer, &QLineEdit::returnPressed, this, [this] {
        if (!m_saving)
            requestSave();
    });
    layout->addWidget(m_odometer);
    m_errorLabel
        = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular, AppPalette::red);
    m_errorLabel->setObjectName(QStringLiteral("endMileageErrorLabel"));
    layout->addWidget(m_errorLabel);
    m_fuelSelector = new FuelLevelBarSelector;
    m_fuelSelector->setObjectName(QStringLiteral("end-mileage-fuel"));
    connect(m_fuelSelector, &FuelLevelBarSelector::levelChosen, this,
            [this](FuelLevelReading level) {
                m_fuel = level;
                m_error.reset();
                refresh();
            });
    layout->addWidget(m_fuelSelector);
    m_adBlueBlock = new QWidget;
    auto *adBlueLayout = new QVBoxLayout(m_adBlueBlock);
    adBlueLayout->setContentsMargins(0, 0, 0, 0);
    m_adBlueSelector = new AdBlueLevelBarSelector;
    m_adBlueSelector->setObjectName(QStringLiteral("end-mileage-adblue"));
    connect(m_adBlueSelector, &AdBlueLevelBarSelector::levelChosen, this,
            [this](AdBlueLevelReading level) {
                m_adBlue = level;
                m_error.reset();
                refresh();
            });
    adBlueLayout->addWidget(m_adBlueSelector);
    layout->addWidget(m_adBlueBlock);
    // The body alone scrolls; the title and the buttons sit in the outer layout and stay in view
    // on a low screen.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("endMileageCancelButton"));
    // Push buttons in a dialog are auto-default, so Enter in the odometer field would otherwise
    // also click one of them, and Cancel comes first.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("endMileageSaveButton"));
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &EndMileageDialog::requestSave);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);

    // Has to come after all the widgets are made, because it ends in refresh(), which touches them
    // without null tests.
    setVehicle(m_vehicle);
    m_odometer->setFocus();
    if (!vehicle)
        platform::runDetached(_loadVehicle(), QStringLiteral("end mileage vehicle"));
}

EndMileageDialog::~EndMileageDialog() = default;

// For a vehicle that needs no AdBlue reading the level becomes na, which also replaces a level
// chosen while the fallback vehicle was shown.
void EndMileageDialog::setVehicle(Vehicle vehicle)
{
    m_vehicle = std::move(vehicle);
    if (!VehicleAdBlueConfiguration(m_vehicle).requiresLevelReading())
        m_adBlue = AdBlueLevelReading::na;
    refresh();
}

// Can be called at any time after construction. It leaves the odometer text alone, so what the
// driver has typed survives an error or a vehicle that loads late.
void EndMileageDialog::refresh()
{
    if (m_usage.startMileage)
        m_startLabel->setText(
            QStringLiteral("Start reading: ")
            + OdometerReading::formatWithUnit(m_usage.startMileage, m_vehicle.odometerUnit));
    m_startLabel->setVisible(m_usage.startMileage.has_value());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    // The same test decides in _save() whether a level is required, so a hidden selector is not
    // asked for.
    m_adBlueBlock->setVisible(VehicleAdBlueConfiguration(m_vehicle).requiresLevelReading());
    UnitSuffix::set(m_odometer,
                    m_vehicle.odometerUnit == OdometerUnit::miles ? QStringLiteral("mi")
                                                                  : QStringLiteral("km"));
    m_fuelSelector->setLevel(m_fuel);
    // na is not a level on the bar, so it is shown as nothing chosen.
    m_adBlueSelector->setLevel(m_adBlue == AdBlueLevelReading::na ? std::nullopt : m_adBlue);
    m_odometer->setEnabled(!m_saving);
    // A level chosen while the readings are on their way would not be the one saved.
    m_fuelSelector->setEnabled(!m_saving);
    m_adBlueSelector->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving);
}

QCoro::Task<> EndMileageDialog::_loadVehicle()
{
    QPointer<EndMileageDialog> self(this);
    std::optional<Vehicle> loaded;
    try {
        VehicleService vehicles;
        loaded = co_await vehicles.getVehicleById(m_usage.vehicleId);
    } catch (const std::exception &) {
        // The fallback stays.
        co_return;
    }
    // An empty result keeps the fallback, just as a failed call does.
    if (self && loaded)
        setVehicle(std::move(*loaded));
}

void EndMileageDialog::requestSave()
{
    if (m_saving)
        return;
    platform::runDetached(_save(), QStringLiteral("end mileage save"));
}

QCoro::Task<> EndMileageDialog::_save()
{
    QPointer<EndMileageDialog> self(this);
    const std::optional<double> mileage = OdometerReading::tryParse(m_odometer->text().trimmed());
    const bool adBlueRequired = VehicleAdBlueConfiguration(m_vehicle).requiresLevelReading();
    const OperationalReadingsValidation validation
        = OperationalReadingsValidator::validate(m_adBlue, m_fuel, mileage, adBlueRequired);
    // Ends before m_saving is set, so the controls stay enabled and the driver can correct the
    // input.
    if (!validation.canSave) {
        m_error = validation.blockingMessage;
        refresh();
        co_return;
    }
    // Set before the first co_await: from there on the event loop runs, and another press must
    // find the flag up.
    m_saving = true;
    m_error.reset();
    refresh();

    bool overrideConfirmed = false;
    std::optional<QString> reason;
    std::optional<MileageValidationResult> answer;
    try {
        FleetUsageService fleet;
        answer = co_await fleet.validateMileage(m_usage.vehicleId, *mileage);
    } catch (const std::exception &) {
        // Without the backend's word the reading is taken without an override.
        answer.reset();
    }
    // The dialog may have been destroyed or closed during the call, and a closed one must not be
    // accepted. self is tested first because isVisible() needs a living object.
    if (!self || !isVisible())
        co_return;
    // The use's own start is a reading the backend may not hold (taken at the check, or under
    // an override there): an end below it needs the same confirmation as one below the
    // backend's last reading.
    const bool belowStart = m_usage.startMileage && *mileage < *m_usage.startMileage;
    const bool backendAsks = answer && answer->requiresOverride;
    // Either reason is enough. With a start of 1000.0, an entry of 990.5 asks for confirmation
    // even when the backend call failed, while 1000.0 itself is not below the start and asks only
    // if the backend does.
    if (backendAsks || belowStart) {
        QString typed = m_overrideReason;
        const std::optional<QString> warning
            = backendAsks ? answer->warningMessage : std::optional<QString>();
        const std::optional<QString> startLine = belowStart
            ? std::optional<QString>(
                QStringLiteral("Start reading: ")
                + OdometerReading::formatWithUnit(m_usage.startMileage, m_vehicle.odometerUnit))
            : std::nullopt;
        const bool confirmed
            = co_await MileageOverridePrompt::ask(this, warning, startLine, &typed);
        if (!self)
            co_return;
        // Kept even when the prompt is cancelled, so the next prompt opens with the reason already
        // typed.
        m_overrideReason = typed;
        if (!confirmed) {
            m_saving = false;
            refresh();
            co_return;
        }
        overrideConfirmed = true;
        reason = typed.trimmed();
    }
    m_saving = false;
    // Dereferencing the mileage and the fuel level relies on canSave being false when either is
    // missing. The selectors are disabled during the save, so the driver cannot change the
    // validated levels meanwhile.
    m_reading = EndMileageReading{
        .mileage = *mileage,
        .fuelLevel = *m_fuel,
        .adblueLevel = m_adBlue.value_or(AdBlueLevelReading::na),
        .overrideConfirmed = overrideConfirmed,
        .overrideReason = reason,
    };
    // Closing the dialog lets show() go on, so m_reading has to be filled before this.
    accept();
}

QCoro::Task<std::optional<EndMileageReading>> EndMileageDialog::show(QPointer<QWidget> context,
                                                                     ShiftVehicleUsage usage,
                                                                     std::optional<Vehicle> vehicle)
{
    if (context.isNull())
        co_return std::nullopt;
    QPointer<EndMileageDialog> dialog
        = new EndMileageDialog(std::move(usage), std::move(vehicle), context.data());
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    if (dialog.isNull())
        co_return std::nullopt;
    // Copied out before the dialog is scheduled for deletion, so the result does not depend on its
    // lifetime.
    const std::optional<EndMileageReading> reading = dialog->reading();
    dialog->deleteLater();
    if (answer != QDialog::Accepted)
        co_return std::nullopt;
    co_return reading;
}
