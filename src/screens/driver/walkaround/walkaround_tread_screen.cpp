/*
 * Collects the tread readings for one vehicle and keeps the stored draft in step with them. A
 * changed reading is merged into the list, then the widgets are refreshed and a save is started.
 * Two detached tasks begun at the end of construction bring in the stored readings and the
 * vehicle, in whichever order they finish. The coroutines hold a QPointer to the page, because it
 * can be deleted while they are suspended. Continuing saves first and then replaces the route,
 * while cancelling sets a flag that stops further saves.
 */
#include "screens/driver/walkaround/walkaround_tread_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <exception>

#include "app/session_state.h"
#include "backend/company_scope.h"
#include "checks/driver_tread_presentation.h"
#include "checks/tyre_tread_depth.h"
#include "checks/walkaround_draft.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "screens/driver/walkaround/walkaround_step_drafts.h"
#include "screens/driver/walkaround_cancel.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/driver_reading_cards.h"
#include "widgets/office_style.h"
#include "widgets/tyre_tread_depth_card.h"

WalkaroundTreadScreen::WalkaroundTreadScreen(platform::Router &router,
                                             AppRoutes::WalkaroundStepArgs args, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_args(std::move(args))
    , m_dialogs(this)
{
    setObjectName(QStringLiteral("walkaroundTreadScreen"));
    m_frame = DriverPageFrame::fill(this, m_args.registration);
    m_frame->setTitleCentred(true);
    m_frame->setLeading(WalkaroundCancel::appBarButton(
        [this] { platform::runDetached(_cancel(), QStringLiteral("tread cancel")); }));
    // Back asks the same question as the close button. The handler returns true at once, before
    // the answer is known, and the cancel task does any leaving.
    platform::ui::onBack(this, [this] {
        platform::runDetached(_cancel(), QStringLiteral("tread back"));
        return true;
    });
    m_card = new TyreTreadDepthCard;
    connect(m_card, &TyreTreadDepthCard::readingChanged, this,
            &WalkaroundTreadScreen::onReadingChanged);
    m_frame->content()->addWidget(new DriverHomeSurfaceCard(m_card));
    m_summary = new DriverTreadEmptyCard(QString());
    m_summary->setObjectName(QStringLiteral("treadSummaryCard"));
    m_frame->content()->addWidget(m_summary);
    m_continueButton = new DriverHomePrimaryActionButton(
        DriverHomePrimaryAction{DriverHomePrimaryActionKind::startPlimSorra,
                                QStringLiteral("Continue")},
        [this] {
            if (canContinue() && !m_continuing)
                platform::runDetached(_continue(), QStringLiteral("tread continue"));
        },
        false);
    m_continueButton->setObjectName(QStringLiteral("continueButton"));
    m_frame->footer()->addWidget(m_continueButton);
    auto *cancel = new QPushButton(QStringLiteral("Cancel plimsorra"));
    cancel->setObjectName(QStringLiteral("cancelPlimsorraButton"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this,
            [this] { platform::runDetached(_cancel(), QStringLiteral("tread cancel")); });
    m_frame->footer()->addWidget(cancel);
    // Sets the card, summary and button from no readings and no vehicle. It dereferences all
    // three, so they have to exist by here, and so they must before the tasks below, which refresh
    // again.
    refresh();
    platform::runDetached(_restoreThenSave(), QStringLiteral("tread draft"));
    platform::runDetached(_loadVehicle(), QStringLiteral("tread vehicle"));
}

WalkaroundTreadScreen::~WalkaroundTreadScreen() = default;

bool WalkaroundTreadScreen::includeDualRear() const
{
    return TyreTreadDepth::includeDualRearFor(m_vehicle);
}

bool WalkaroundTreadScreen::includeSpare() const
{
    // The spare rule depends on the company as well as the vehicle, so the answer may change when
    // the vehicle arrives; it is worked out on each call and not kept.
    const SessionState &session = SessionState::instance();
    return TyreTreadDepth::includeSpareFor(
        TyreTreadDepth::spareRuleCompanyId(session.activeMembership(), session.currentUser(),
                                           m_vehicle),
        m_vehicle);
}

bool WalkaroundTreadScreen::canContinue() const
{
    return TyreTreadDepth::isComplete(m_readings, includeDualRear(), includeSpare());
}

void WalkaroundTreadScreen::refresh()
{
    m_card->setReadings(m_readings, includeDualRear(), includeSpare());
    const bool complete = canContinue();
    m_summary->setMessage(DriverTreadPresentation::readingsSummary(m_readings));
    // The summary is there to say how far the readings have got, so it goes once they are
    // complete.
    m_summary->setVisible(!complete);
    m_continueButton->setEnabled(complete && !m_continuing);
}

void WalkaroundTreadScreen::onReadingChanged(const TyreTreadReading &reading)
{
    // The list has to be updated first: refresh and the save both read m_readings.
    m_readings = TyreTreadDepth::withReading(m_readings, reading);
    refresh();
    persist();
}

void WalkaroundTreadScreen::persist()
{
    platform::runDetached(_saveDraft(), QStringLiteral("tread draft"));
}

QCoro::Task<> WalkaroundTreadScreen::_loadVehicle()
{
    QPointer<WalkaroundTreadScreen> self(this);
    // Without the vehicle the four base positions stay.
    std::optional<Vehicle> vehicle = co_await WalkaroundStepDrafts::loadVehicle(m_args.vehicleId);
    if (!self || !vehicle)
        co_return;
    m_vehicle = std::move(vehicle);
    // The vehicle may add dual rear or spare positions, so the card, the summary and the button
    // are worked out again.
    refresh();
}

QCoro::Task<> WalkaroundTreadScreen::_restoreThenSave()
{
    QPointer<WalkaroundTreadScreen> self(this);
    const std::optional<WalkaroundDraft> draft = co_await WalkaroundStepDrafts::loadStored(m_store);
    if (!self)
        co_return;
    // A draft of another vehicle is ignored, and so is one without readings, such as a draft that
    // has not got past the mileage step.
    if (draft && draft->vehicleId == m_args.vehicleId && !draft->tyreTreadDepths.isEmpty()) {
        m_readings = draft->tyreTreadDepths;
        refresh();
    }
    // Restoring comes before this save, as saving first would write an empty list over the stored
    // readings. It runs even when nothing was restored, to mark the draft as having reached this
    // step.
    co_await _saveDraft();
}

QCoro::Task<> WalkaroundTreadScreen::_saveDraft()
{
    QPointer<WalkaroundTreadScreen> self(this);
    if (m_leaving)
        co_return;
    ++m_writesInFlight;
    // The guard also runs when the save throws. It goes through the QPointer because the page may
    // be gone by the time the coroutine ends.
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_writesInFlight;
    });
    // The draft is written whole, so the values from the mileage step are copied in again; one
    // left out here would be missing from what is stored.
    WalkaroundDraft draft;
    draft.vehicleId = m_args.vehicleId;
    draft.registration = m_args.registration;
    draft.mileage = m_args.mileage;
    draft.resumeStep = WalkaroundResumeStep::tread;
    draft.shiftId = m_args.shiftId;
    draft.shiftVehicleUsageId = m_args.shiftVehicleUsageId;
    draft.mileageOverrideReason = m_args.mileageOverrideReason;
    draft.mileageOverrideConfirmed = m_args.mileageOverrideConfirmed;
    draft.previousMileageRecorded = m_args.previousMileageRecorded;
    draft.fuelLevel = m_args.fuelLevel;
    draft.adblueLevel = m_args.adblueLevel;
    draft.tyreTreadDepths = m_readings;
    // Covers a save that was already waiting on its read when the walkaround was cancelled or the
    // page destroyed.
    auto stillWanted = [self] { return self && !self->m_leaving; };
    co_await WalkaroundStepDrafts::save(m_store, std::move(draft), stillWanted);
}

QCoro::Task<> WalkaroundTreadScreen::_continue()
{
    QPointer<WalkaroundTreadScreen> self(this);
    // Set before refresh so that the button goes off for the length of the save.
    m_continuing = true;
    refresh();
    co_await _saveDraft();
    if (!self)
        co_return;
    m_continuing = false;
    // m_args goes on as it came in; the readings travel in the draft, which is why the save is
    // awaited first.
    m_router.replace(AppRoutes::checklistFor(m_args));
}

QCoro::Task<> WalkaroundTreadScreen::_cancel()
{
    QPointer<WalkaroundTreadScreen> self(this);
    // Called once the stored draft is removed and before the route changes, so later saves return
    // at once and do not bring the draft back.
    auto onCleared = [self] {
        if (self)
            self->m_leaving = true;
    };
    co_await WalkaroundCancel::request(this, m_dialogs, m_router, !m_readings.isEmpty(), m_store,
                                       m_args.shiftVehicleUsageId, onCleared);
}
