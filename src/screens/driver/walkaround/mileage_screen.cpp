/*
 * Runs the step that takes the odometer, fuel and AdBlue readings for a vehicle and passes them on
 * to the next walkaround step. The member fields hold the state, and refresh() redraws the widgets
 * from them after a change. Loading the vehicle, restoring the draft, checking the reading, saving
 * and continuing are detached coroutines, so each may finish after the screen has gone and tests a
 * QPointer before touching it again. An edit starts a live check and a draft write side by side.
 * Continue validates the reading again, asks for an override if one is needed, then looks up the
 * company to choose the next page.
 */
#include "screens/driver/walkaround/mileage_screen.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "checks/odometer_reading.h"
#include "checks/walkaround_draft.h"
#include "fleet/fleet_usage_service.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/driver/walkaround/walkaround_step_drafts.h"
#include "screens/driver/walkaround_cancel.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/fluid_level_bar_selector.h"
#include "widgets/mileage_override_prompt.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/unit_suffix.h"
#include "workplace/company_service.h"

namespace {

// "84210.0": the plain decimal form with at least one decimal place.
QString mileageScreenPrevious(double mileage)
{
    QString text = QString::number(mileage, 'f', 1);
    // Fifteen significant digits bring out decimals that one place would round off: 84210.37 gives
    // "84210.4" above and "84210.37" here, and the longer text wins. For 84210 the two are
    // "84210.0" and "84210", and the one without a point is passed over.
    const QString precise = QString::number(mileage, 'g', 15);
    if (precise.contains(QLatin1Char('.')) && precise.size() > text.size())
        text = precise;
    return text;
}

} // namespace

MileageScreen::MileageScreen(platform::Router &router, Params params, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_params(std::move(params))
    , m_dialogs(this)
{
    // A location may carry an empty value; it means none.
    if (m_params.shiftId && m_params.shiftId->isEmpty())
        m_params.shiftId.reset();
    if (m_params.shiftVehicleUsageId && m_params.shiftVehicleUsageId->isEmpty())
        m_params.shiftVehicleUsageId.reset();
    // The widgets must exist before refresh(), which dereferences them without a check, and before
    // the two coroutines, which end in refresh() or read the fields. Those two may finish in
    // either order.
    build();
    refresh();
    platform::runDetached(_loadVehicle(), QStringLiteral("mileage vehicle"));
    platform::runDetached(_restoreThenPersist(), QStringLiteral("mileage draft"));
}

MileageScreen::~MileageScreen() = default;

// Creates the widgets once and wires their signals. Texts, visibility and enabled states that
// depend on the readings are left to refresh(), so build() must run before it and just once.
void MileageScreen::build()
{
    setObjectName(QStringLiteral("mileageScreen"));
    m_frame = DriverPageFrame::fill(this, QStringLiteral("Odometer"));
    QToolButton *close = WalkaroundCancel::appBarButton([this] { requestCancel(); });
    // The step never closes by itself: back is the cancel, which asks when there is progress.
    platform::ui::onBack(this, [this] {
        requestCancel();
        return true;
    });
    close->setToolTip(QStringLiteral("Cancel plimsorra"));
    m_frame->setLeading(close);

    QVBoxLayout *content = m_frame->content();
    content->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Record mileage, fuel and AdBlue before starting the plimsorra."), 15,
        AppWeight::regular, AppPalette::slate));

    auto *cardBody = new QWidget;
    auto *cardLayout = OfficeLayouts::column(cardBody, 10);
    auto *caption = OfficeFonts::wrappedLabel(QStringLiteral("VEHICLE"), AppType::caption,
                                              AppWeight::semiBold, AppPalette::slate);
    cardLayout->addWidget(caption);
    auto *plate = new QLabel(m_params.registration);
    plate->setObjectName(QStringLiteral("registrationPlateLabel"));
    plate->setStyleSheet(QStringLiteral("background: %1; color: %2; border: 1px solid %3; "
                                        "border-radius: 6px; padding: 6px 12px;")
                             .arg(AppPalette::css(AppPalette::plateYellow),
                                  AppPalette::css(AppPalette::ink),
                                  AppPalette::css(AppPalette::amber)));
    OfficeFonts::apply(plate, AppType::title, AppWeight::bold, AppPalette::ink);
    // The alignment keeps the plate at its own width; without it the layout would stretch the
    // yellow box across the card.
    cardLayout->addWidget(plate, 0, Qt::AlignLeft);

    auto *odometerLabel = new QLabel(QStringLiteral("Current odometer"));
    cardLayout->addWidget(odometerLabel);
    m_unitHint = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                           AppPalette::slate);
    m_unitHint->setObjectName(QStringLiteral("odometerUnitHintLabel"));
    cardLayout->addWidget(m_unitHint);
    m_odometer = new QLineEdit;
    m_odometer->setObjectName(QStringLiteral("odometerEdit"));
    m_odometer->setAccessibleName(QStringLiteral("Current odometer"));
    m_odometer->setPlaceholderText(QStringLiteral("e.g. 84210.3"));
    // This is a hint to on-screen keyboards and filters nothing, so other characters can still
    // arrive; OdometerReading::tryParse decides what counts as a reading.
    m_odometer->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    odometerLabel->setBuddy(m_odometer);
    // textEdited fires for the user's edits but not for setText(), so a restored draft does not
    // pass through onOdometerEdited() and has to start its own check.
    connect(m_odometer, &QLineEdit::textEdited, this, &MileageScreen::onOdometerEdited);
    // The Return key does not go through the Continue button, so its disabled state would not stop
    // an incomplete form here; the condition has to be tested again.
    connect(m_odometer, &QLineEdit::returnPressed, this, [this] {
        if (canContinue())
            requestContinue();
    });
    cardLayout->addWidget(m_odometer);
    m_previousLabel = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                                AppPalette::grey);
    m_previousLabel->setObjectName(QStringLiteral("previousReadingLabel"));
    cardLayout->addWidget(m_previousLabel);
    m_warningRow = new QWidget;
    m_warningRow->setObjectName(QStringLiteral("mileageWarningRow"));
    auto *warningLine = OfficeLayouts::row(m_warningRow, 6);
    auto *warningIcon = MaterialIcons::label(QStringLiteral("error"), 18, AppPalette::red);
    warningIcon->setObjectName(QStringLiteral("mileageWarningIcon"));
    // Aligned to the top so that the icon stays beside the first line when the warning wraps.
    warningLine->addWidget(warningIcon, 0, Qt::AlignTop);
    m_warningLabel
        = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular, AppPalette::red);
    m_warningLabel->setObjectName(QStringLiteral("mileageWarningLabel"));
    warningLine->addWidget(m_warningLabel, 1);
    cardLayout->addWidget(m_warningRow);
    m_overrideLabel = OfficeFonts::wrappedLabel(
        QStringLiteral("Override confirmed — office will be notified for review."), AppType::label,
        AppWeight::semiBold, AppPalette::amber);
    m_overrideLabel->setObjectName(QStringLiteral("overrideConfirmedLabel"));
    cardLayout->addWidget(m_overrideLabel);

    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("mileageCardDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("QFrame#mileageCardDivider { background: %1; }")
                               .arg(AppPalette::css(AppPalette::borderBlue)));
    cardLayout->addWidget(divider);
    auto *fuelTitle = OfficeFonts::wrappedLabel(QStringLiteral("Fuel level"), 15, AppWeight::bold,
                                                AppPalette::ink);
    cardLayout->addWidget(fuelTitle);
    m_fuelSelector = new FuelLevelBarSelector;
    connect(m_fuelSelector, &FuelLevelBarSelector::levelChosen, this, &MileageScreen::setFuel);
    cardLayout->addWidget(m_fuelSelector);

    // This block and the note below it are both built, and refresh() shows exactly one of them,
    // depending on adBlueRequired().
    m_adBlueBlock = new QWidget;
    auto *adBlueLayout = OfficeLayouts::column(m_adBlueBlock);
    adBlueLayout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("AdBlue level"), 15,
                                                      AppWeight::bold, AppPalette::ink));
    m_adBlueSelector = new AdBlueLevelBarSelector;
    connect(m_adBlueSelector, &AdBlueLevelBarSelector::levelChosen, this,
            &MileageScreen::setAdBlue);
    adBlueLayout->addWidget(m_adBlueSelector);
    cardLayout->addWidget(m_adBlueBlock);
    m_noGaugeNote = OfficeFonts::wrappedLabel(
        QStringLiteral("This vehicle uses AdBlue but has no dashboard level gauge. No AdBlue "
                       "reading is required."),
        AppType::label, AppWeight::regular, AppPalette::slate);
    m_noGaugeNote->setObjectName(QStringLiteral("noAdBlueGaugeLabel"));
    cardLayout->addWidget(m_noGaugeNote);
    content->addWidget(new DriverHomeSurfaceCard(cardBody));

    m_continueButton = new DriverHomePrimaryActionButton(
        DriverHomePrimaryAction{DriverHomePrimaryActionKind::startPlimSorra,
                                QStringLiteral("Continue")},
        [this] { requestContinue(); }, false);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    m_frame->footer()->addWidget(m_continueButton);
    auto *cancel = new QPushButton(QStringLiteral("Cancel plimsorra"));
    cancel->setObjectName(QStringLiteral("cancelPlimsorraButton"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &MileageScreen::requestCancel);
    m_frame->footer()->addWidget(cancel);
}

// A vehicle that is not loaded counts as needing a reading, so Continue cannot skip AdBlue before
// the configuration is known.
bool MileageScreen::adBlueRequired() const
{
    return !m_vehicle || VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading();
}

// Needs a reading that parses, a fuel level and, where required, an AdBlue level. A mileage
// warning does not count here: the button stays enabled and _continue() deals with the override.
bool MileageScreen::canContinue() const
{
    return OdometerReading::tryParse(m_odometer->text()).has_value() && m_fuel.has_value()
        && (!adBlueRequired() || m_adBlue.has_value());
}

// May hold text while no override is confirmed, since a reason typed into a declined prompt is
// kept.
QString MileageScreen::overrideReason() const
{
    return m_overrideReason;
}

// Redraws everything from the fields and changes none of them, so it can be called after any
// change of state once build() has run. Code that changes a field shown here must call it, or the
// screen goes stale.
void MileageScreen::refresh()
{
    const bool miles = m_vehicle && m_vehicle->odometerUnit == OdometerUnit::miles;
    m_unitHint->setText(QStringLiteral("Match the speedo (")
                        + (miles ? QStringLiteral("miles") : QStringLiteral("km"))
                        + QStringLiteral("), including tenths if shown."));
    // The unit suffix shows only while the text parses.
    const bool parses = OdometerReading::tryParse(m_odometer->text()).has_value();
    m_odometer->setToolTip(parses ? (miles ? QStringLiteral("mi") : QStringLiteral("km"))
                                  : QString());
    UnitSuffix::set(m_odometer,
                    parses ? (miles ? QStringLiteral("mi") : QStringLiteral("km")) : QString());
    // The previous reading gives way to a warning. With 84210 known and no warning the line reads
    // "Previous reading: 84210.0"; once a warning is set it is emptied and hidden.
    const bool showPrevious = m_previousMileage.has_value() && !m_warning.has_value();
    m_previousLabel->setText(showPrevious ? QStringLiteral("Previous reading: ")
                                     + mileageScreenPrevious(*m_previousMileage)
                                          : QString());
    m_previousLabel->setVisible(showPrevious);
    m_warningLabel->setText(m_warning.value_or(QString()));
    m_warningRow->setVisible(m_warning.has_value());
    m_overrideLabel->setVisible(m_overrideConfirmed);
    const bool required = adBlueRequired();
    m_adBlueBlock->setVisible(required);
    m_noGaugeNote->setVisible(!required);
    m_fuelSelector->setLevel(m_fuel);
    m_adBlueSelector->setLevel(m_adBlue);
    // Also disabled while a Continue is running, which is why _continue() refreshes after setting
    // the flag and again after releasing it.
    m_continueButton->setEnabled(canContinue() && !m_continuing);
}

// Decides whether cancelling has something to lose. Text that does not parse still counts, but
// blanks do not. AdBlue counts just where it is required, so the "na" filled in by
// applyAdBlueDefault() is not taken for the driver's own entry.
bool MileageScreen::hasProgress() const
{
    return !m_odometer->text().trimmed().isEmpty() || m_fuel.has_value()
        || (adBlueRequired() && m_adBlue.has_value());
}

void MileageScreen::onOdometerEdited()
{
    // A confirmation belongs to the reading it was given for, so any edit withdraws it. The reason
    // stays and is offered to the next prompt.
    m_overrideConfirmed = false;
    refresh();
    platform::runDetached(_liveCheck(), QStringLiteral("mileage live check"));
    persist();
}

void MileageScreen::setFuel(FuelLevelReading level)
{
    m_fuel = level;
    refresh();
    persist();
}

void MileageScreen::setAdBlue(AdBlueLevelReading level)
{
    m_adBlue = level;
    refresh();
    persist();
}

// Sets "na" when the loaded vehicle needs no level, replacing any earlier choice. It runs after
// the vehicle load and after the draft restore because either can come last; without the second
// call a restored level could stay in place.
void MileageScreen::applyAdBlueDefault()
{
    if (m_vehicle && !VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading())
        m_adBlue = AdBlueLevelReading::na;
}

QCoro::Task<> MileageScreen::_loadVehicle()
{
    QPointer<MileageScreen> self(this);
    // Without the vehicle AdBlue stays required and the unit reads as kilometres.
    std::optional<Vehicle> vehicle = co_await WalkaroundStepDrafts::loadVehicle(m_params.vehicleId);
    // A vehicle that could not be loaded leaves the fields as they were, and the step can still be
    // completed.
    if (!self || !vehicle)
        co_return;
    m_vehicle = std::move(vehicle);
    applyAdBlueDefault();
    refresh();
}

// Fills the form from the stored draft, if it belongs here, and then saves the form's state.
// Saving first could overwrite the draft before it had been read.
QCoro::Task<> MileageScreen::_restoreThenPersist()
{
    QPointer<MileageScreen> self(this);
    const std::optional<WalkaroundDraft> draft = co_await WalkaroundStepDrafts::loadStored(m_store);
    if (!self)
        co_return;
    // A draft for another vehicle, or one that stopped at another step, is not restored; persist()
    // below then saves this screen's own state.
    if (draft && draft->vehicleId == m_params.vehicleId
        && draft->resumeStep == WalkaroundResumeStep::mileage) {
        if (!draft->mileage.isEmpty()) {
            m_odometer->setText(draft->mileage);
            // setText() emits no textEdited, so the warning and previous reading for the restored
            // value have to be requested here.
            platform::runDetached(_liveCheck(), QStringLiteral("mileage live check"));
        }
        // A stored name that does not parse, such as the empty one of a level never chosen, leaves
        // the current choice alone.
        if (const std::optional<FuelLevelReading> fuel
            = FuelLevelReadingX::tryParse(draft->fuelLevel))
            m_fuel = fuel;
        if (const std::optional<AdBlueLevelReading> adBlue
            = AdBlueLevelReadingX::tryParse(draft->adblueLevel))
            m_adBlue = adBlue;
        applyAdBlueDefault();
        refresh();
    }
    persist();
}

// Takes a snapshot of the form. The mileage is kept as typed, even if it does not parse, so
// half-finished input survives a restart. Levels are stored by name, the form
// _restoreThenPersist() parses back.
WalkaroundDraft MileageScreen::draft() const
{
    WalkaroundDraft draft;
    draft.vehicleId = m_params.vehicleId;
    draft.registration = m_params.registration;
    draft.mileage = m_odometer->text().trimmed();
    draft.resumeStep = WalkaroundResumeStep::mileage;
    draft.shiftId = m_params.shiftId;
    draft.shiftVehicleUsageId = m_params.shiftVehicleUsageId;
    if (m_fuel)
        draft.fuelLevel = FuelLevelReadingX::name(*m_fuel);
    if (m_adBlue)
        draft.adblueLevel = AdBlueLevelReadingX::name(*m_adBlue);
    return draft;
}

void MileageScreen::persist()
{
    // After a cancel has cleared the draft, a late edit or restore must not write it again.
    if (m_cleared)
        return;
    // Counted here and taken off by the scope guard in _persistDraft(), so each call to one needs
    // exactly one call to the other.
    ++m_writesInFlight;
    platform::runDetached(_persistDraft(draft()), QStringLiteral("mileage draft"));
}

// The draft is taken by value because the coroutine outlives the caller's temporary, and later
// edits must not alter a write already under way.
QCoro::Task<> MileageScreen::_persistDraft(WalkaroundDraft draftValue)
{
    QPointer<MileageScreen> self(this);
    // Runs on every way out, early return and exception included, and skips the count if the
    // screen has been destroyed.
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_writesInFlight;
    });
    if (m_cleared)
        co_return;
    // Tells the save whether to go on. It turns false once a living screen has been cleared; a
    // screen that was merely destroyed still wants its last write.
    auto stillWanted = [self] { return !self || !self->m_cleared; };
    co_await WalkaroundStepDrafts::save(m_store, std::move(draftValue), stillWanted);
}

// Checks the current text and updates the warning, the previous reading and the override state.
// Text that does not parse is answered at once, without calling the service.
QCoro::Task<> MileageScreen::_liveCheck()
{
    QPointer<MileageScreen> self(this);
    const std::optional<double> value = OdometerReading::tryParse(m_odometer->text());
    // Taken before the text is tested, so emptying the field also outdates a check still running.
    // If the driver types 84210 and then deletes it, the late answer for 84210 is dropped and the
    // entry warning stays.
    const platform::Generation::Ticket ticket = m_liveChecks.next();
    if (!value) {
        m_warning = entryWarning;
        m_previousMileage.reset();
        m_overrideConfirmed = false;
        refresh();
        co_return;
    }
    ++m_checksInFlight;
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_checksInFlight;
    });
    MileageValidationResult answer;
    try {
        FleetUsageService usage;
        answer = co_await usage.validateMileage(m_params.vehicleId, *value);
    } catch (const std::exception &) {
        // A failed check leaves what is shown as it was.
        co_return;
    }
    // Checks overlap while the driver types: only the newest one's answer is shown.
    if (!self || !ticket.isCurrent())
        co_return;
    m_previousMileage = answer.previousMileage;
    // No override needed means no warning, which also lets refresh() show the previous reading
    // again.
    m_warning = answer.requiresOverride ? answer.warningMessage : std::nullopt;
    // A reading that needs no override drops the old confirmation and its reason, so neither is
    // sent along with it.
    if (!answer.requiresOverride) {
        m_overrideConfirmed = false;
        m_overrideReason.clear();
    }
    refresh();
}

void MileageScreen::requestContinue()
{
    if (m_continuing)
        return;
    platform::runDetached(_continue(), QStringLiteral("mileage continue"));
}

// Validates, asks for an override where needed, chooses the next step and pushes it. Any early
// return leaves the driver on this screen with the entries intact.
QCoro::Task<> MileageScreen::_continue()
{
    QPointer<MileageScreen> self(this);
    // Read once, so the text passed on is the one that was validated, even if the field is edited
    // during the waits below.
    const QString mileageText = m_odometer->text().trimmed();
    const std::optional<double> value = OdometerReading::tryParse(mileageText);
    if (!value || !canContinue())
        co_return;
    // Set before the first co_await, so a second press or Return key finds it in requestContinue()
    // and does nothing.
    m_continuing = true;
    refresh();
    // Releases Continue on every exit, after a failed check or a declined prompt as well as after
    // the push; otherwise the button would stay disabled.
    const auto release = qScopeGuard([self] {
        if (self) {
            self->m_continuing = false;
            self->refresh();
        }
    });

    MileageValidationResult answer;
    try {
        FleetUsageService usage;
        // Asked again because the live check may still be running or may have failed, so the
        // warning on screen need not match this value.
        answer = co_await usage.validateMileage(m_params.vehicleId, *value);
    } catch (const std::exception &) {
        // The driver may press again.
        co_return;
    }
    if (!self)
        co_return;
    // An override already confirmed for the unchanged text is not asked for twice, for instance
    // when the driver comes back and continues again.
    if (answer.requiresOverride && !m_overrideConfirmed) {
        std::optional<QString> previousLine;
        if (answer.previousMileage)
            previousLine = QStringLiteral("Previous reading: ")
                + OdometerReading::formatWithUnit(answer.previousMileage,
                                                  m_vehicle ? m_vehicle->odometerUnit
                                                            : OdometerUnit::km);
        QString reason = m_overrideReason;
        const bool confirmed = co_await MileageOverridePrompt::ask(this, answer.warningMessage,
                                                                   previousLine, &reason);
        if (!self)
            co_return;
        // Stored before the answer is looked at, so a reason typed into a declined prompt is there
        // the next time.
        m_overrideReason = reason;
        if (!confirmed)
            co_return;
        m_overrideConfirmed = true;
        refresh();
    }

    bool treadStep = false;
    try {
        CompanyService companies;
        const Company company = co_await companies.getCurrentCompany();
        // Both settings must be on: with depth checks enabled but not required on the walkaround,
        // the checklist comes next.
        treadStep = company.enableTyreTreadDepthChecks && company.requireTyreTreadDepthOnWalkaround;
    } catch (const std::exception &) {
        // A failed company lookup does not hold the driver up; the route falls back to the
        // checklist.
        treadStep = false;
    }
    if (!self)
        co_return;
    AppRoutes::WalkaroundStepArgs args;
    args.vehicleId = m_params.vehicleId;
    args.registration = m_params.registration;
    args.mileage = mileageText;
    if (m_params.shiftId && !m_params.shiftId->isEmpty())
        args.shiftId = m_params.shiftId;
    if (m_params.shiftVehicleUsageId && !m_params.shiftVehicleUsageId->isEmpty())
        args.shiftVehicleUsageId = m_params.shiftVehicleUsageId;
    // A blank reason is left out, while the confirmation itself is still passed on below.
    const QString reason = m_overrideReason.trimmed();
    if (m_overrideConfirmed && !reason.isEmpty())
        args.mileageOverrideReason = reason;
    args.mileageOverrideConfirmed = m_overrideConfirmed;
    args.previousMileageRecorded = m_previousMileage;
    if (m_fuel)
        args.fuelLevel = FuelLevelReadingX::name(*m_fuel);
    if (m_adBlue)
        args.adblueLevel = AdBlueLevelReadingX::name(*m_adBlue);
    m_router.push(treadStep ? AppRoutes::walkaroundTreadFor(args) : AppRoutes::checklistFor(args));
}

void MileageScreen::requestCancel()
{
    platform::runDetached(_cancel(), QStringLiteral("mileage cancel"));
}

// Hands over whether there is progress, the store and the usage id. The callback sets m_cleared,
// which stops later persist() calls and makes a save in progress see that it is no longer wanted.
QCoro::Task<> MileageScreen::_cancel()
{
    QPointer<MileageScreen> self(this);
    auto onCleared = [self] {
        if (self)
            self->m_cleared = true;
    };
    co_await WalkaroundCancel::request(this, m_dialogs, m_router, hasProgress(), m_store,
                                       m_params.shiftVehicleUsageId, onCleared);
}
