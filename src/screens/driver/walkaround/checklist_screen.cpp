/*
 * Runs the checklist step of a vehicle walkaround, from loading the questions to sending the
 * finished check. Loading fetches the vehicle, its template and the company's tread setting, then
 * lays the stored draft over the fresh items. Callbacks from the cards change the answer state
 * held here, from which the cards are redrawn and the draft is saved. Submitting waits for a
 * minimum time since the start, validates, settles the shift's vehicle usage, stores the draft
 * with an operation id and then sends. Coroutines hold a guarded pointer to the screen, because it
 * can be closed while they wait.
 */
#include "screens/driver/walkaround/checklist_screen.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "app/session_state.h"
#include "backend/supabase_ids.h"
#include "backend/user_facing_error.h"
#include "checks/check_service.h"
#include "checks/checklist_presentation.h"
#include "checks/odometer_reading.h"
#include "checks/tyre_checklist_helper.h"
#include "checks/tyre_tread_depth.h"
#include "checks/walkaround_check_validator.h"
#include "checks/walkaround_draft.h"
#include "checks/walkaround_submit_gate.h"
#include "fleet/level_readings.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "pages/driver/end_mileage_flow.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/timer.h"
#include "platform/ui/router_view.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/walkaround/walkaround_step_drafts.h"
#include "screens/driver/walkaround_cancel.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// How many pages on top of the stack are the walkaround's own steps, this checklist included:
// a finished check takes them all away, so back from its summary never finds one of them.
qsizetype walkaroundStepsOnTop(const platform::Router &router)
{
    // Only these routes count as steps. The walk goes down from the top and stops at the first
    // other page: with home, vehicle, mileage and checklist on the stack it counts 3, and a step
    // page lying below some other page is not counted.
    const QStringList steps{AppRoutes::driverSelectVehicle, AppRoutes::driverMileage,
                            AppRoutes::driverWalkaroundTread, AppRoutes::driverChecklist};
    qsizetype count = 0;
    const QList<platform::Router::Entry> &stack = router.stack();
    for (auto entry = stack.crbegin(); entry != stack.crend(); ++entry) {
        // Entries carry their arguments after a question mark; only the path before it is
        // compared, or a step opened with arguments would not match.
        if (!steps.contains(entry->location.section(QLatin1Char('?'), 0, 0)))
            break;
        ++count;
    }
    return count;
}

} // namespace

// Builds the whole page in its loading state and starts the load as its last act. The start time
// set here is provisional: a draft for the same vehicle that carries its own start replaces it, so
// reopening the screen does not restart the minimum time.
ChecklistScreen::ChecklistScreen(platform::Router &router, AppRoutes::WalkaroundStepArgs args,
                                 QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_args(std::move(args))
    , m_dialogs(this)
    , m_picker(m_dialogs)
    , m_startedAt(platform::DateTime::nowLocal())
{
    setObjectName(QStringLiteral("checklistScreen"));
    // Unknown names read as no reading, so the validator asks for them again.
    if (FuelLevelReadingX::tryParse(m_args.fuelLevel))
        m_fuelLevel = m_args.fuelLevel;
    if (AdBlueLevelReadingX::tryParse(m_args.adblueLevel))
        m_adblueLevel = m_args.adblueLevel;
    // The callbacks must be filled before rebuildSections() hands them to the cards. They take the
    // item id by value, and the photo coroutines then own it while the picker is open.
    m_actions.answer
        = [this](QString itemId, ChecklistItemStatus status) { answer(itemId, status); };
    m_actions.notesChanged = [this](QString itemId, QString notes) { changeNotes(itemId, notes); };
    m_actions.addPhotos = [this](QString itemId) { return _pickItemPhotos(std::move(itemId)); };
    m_actions.clearPhotos = [this](QString itemId) { clearPhotos(itemId); };
    m_actions.removePhoto = [this](QString itemId, int index) { removePhoto(itemId, index); };
    m_actions.addTyreEntry = [this](QString itemId) { addTyreEntry(itemId); };
    m_actions.removeTyreEntry
        = [this](QString itemId, int index) { removeTyreEntry(itemId, index); };
    m_actions.updateTyreEntry = [this](QString itemId, int index, TyreDefectEntry entry) {
        updateTyreEntry(itemId, index, entry);
    };
    m_actions.addTyreEntryPhotos = [this](QString itemId, int index) {
        return _pickTyreEntryPhotos(std::move(itemId), index);
    };
    m_actions.clearTyreEntryPhotos
        = [this](QString itemId, int index) { clearTyreEntryPhotos(itemId, index); };
    m_actions.removeTyreEntryPhoto = [this](QString itemId, int index, int photo) {
        removeTyreEntryPhoto(itemId, index, photo);
    };
    auto *outer = OfficeLayouts::column(this);
    // The header under the app bar names the vehicle.
    m_frame = new DriverPageFrame(QString());
    // The checklist's cards take a wider column than other driver pages.
    m_frame->setMaxContentWidth(checklistColumnWidth);
    outer->addWidget(m_frame);
    m_frame->setLeading(WalkaroundCancel::appBarButton(
        [this] { platform::runDetached(_cancel(), QStringLiteral("checklist cancel")); }));
    // Nothing is lost while the checklist loads, so back leaves at once; once it shows, back
    // asks as the cancel button does; a submission under way is never left behind.
    platform::ui::onBack(this, [this] {
        if (m_submitting)
            return true;
        if (m_loading)
            return false;
        // The back request is answered before _cancel() has finished, so it is reported as handled
        // and any leaving is left to the cancel request.
        platform::runDetached(_cancel(), QStringLiteral("checklist back"));
        return true;
    });
    m_header = new ChecklistHeader;
    m_header->hide();
    m_frame->content()->addWidget(m_header);
    m_warningBanner = new ChecklistBanner(QStringLiteral("warning_amber"), AppPalette::amber);
    m_warningBanner->setObjectName(QStringLiteral("vehicleTypeWarningBanner"));
    m_frame->content()->addWidget(m_warningBanner);
    m_statusBanner = new ChecklistBanner(QStringLiteral("sync"), AppPalette::brandBlue);
    m_statusBanner->setObjectName(QStringLiteral("checklistStatusBanner"));
    m_frame->content()->addWidget(m_statusBanner);
    m_skeleton = new ChecklistLoadingSkeleton;
    m_frame->content()->addWidget(m_skeleton);
    m_sectionsHost = new QWidget;
    OfficeLayouts::column(m_sectionsHost);
    m_frame->content()->addWidget(m_sectionsHost);
    m_notesCard = new GeneralDefectNotesCard;
    m_frame->content()->addWidget(m_notesCard);
    // Saved as they are typed: notes written just before the app is closed must not wait for
    // another answer to reach the device.
    connect(m_notesCard->notesEdit(), &QPlainTextEdit::textChanged, this, [this] { persist(); });
    // Kept apart from the route arguments because it can change: the draft can supply it and a
    // submission can replace it.
    m_usageId = m_args.shiftVehicleUsageId;
    // Both coroutines check for themselves whether they may run, so a press during a submission
    // does nothing.
    m_bar = new ChecklistBottomActionBar(
        [this] { platform::runDetached(_submitCheck(), QStringLiteral("checklist submit")); },
        [this] { platform::runDetached(_cancel(), QStringLiteral("checklist cancel")); });
    m_frame->footer()->addWidget(m_bar);
    // Nothing to answer or send until the checklist is there.
    m_sectionsHost->hide();
    m_notesCard->hide();
    m_bar->hide();
    // A save at the end of every scroll keeps the place the driver reached, however the list
    // moved (slider, wheel, keys, touch); a scroll still going on waits for its end.
    m_scrollSaveTimer = new platform::Timer(this);
    m_scrollSaveTimer->setSingleShot(true);
    m_scrollSaveTimer->setInterval(scrollSaveDelay);
    // No position needs passing: draftNow() reads the scroll bar itself.
    connect(m_scrollSaveTimer, &platform::Timer::timeout, this, [this] { persist(); });
    QScrollBar *scrollBar = m_frame->scrollArea()->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, [this, scrollBar] {
        if (!scrollBar->isSliderDown())
            m_scrollSaveTimer->start();
    });
    // Letting go of the slider need not change the value, so the release starts the timer by
    // itself.
    connect(scrollBar, &QScrollBar::sliderReleased, this, [this] { m_scrollSaveTimer->start(); });
    m_gateTimer = new platform::Timer(this);
    m_gateTimer->setSingleShot(true);
    // Redrawing opens the button; arming again does nothing once no time is left, and sets a new
    // wait if the clock says some remains.
    connect(m_gateTimer, &platform::Timer::timeout, this, [this] {
        redraw();
        armSubmitGate();
    });
    // A walkaround whose fifteen minutes ran out in the background opens at once on return.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            &ChecklistScreen::onApplicationStateChanged);
    armSubmitGate();
    redraw();
    // The coroutine runs at once up to its first wait, so the widgets and timers it uses must
    // exist by now.
    platform::runDetached(_loadChecklist(), QStringLiteral("checklist load"));
}

ChecklistScreen::~ChecklistScreen() = default;

// Gives an empty string when no status is set.
QString ChecklistScreen::statusMessage() const
{
    return m_statusMessage.value_or(QString());
}

// The edit is also where the general notes live: saving, cancelling and submitting read their text
// straight from the widget.
QPlainTextEdit *ChecklistScreen::generalNotesEdit() const
{
    return m_notesCard->notesEdit();
}

void ChecklistScreen::showStatus(const std::optional<QString> &text)
{
    m_statusMessage = text;
    m_statusBanner->showText(text);
}

// Only a return to the foreground is acted on. The remaining time is worked out afresh from the
// start time, so a timer held up while the app was suspended does not matter.
void ChecklistScreen::onApplicationStateChanged(Qt::ApplicationState state)
{
    if (state != Qt::ApplicationActive)
        return;
    armSubmitGate();
    redraw();
}

// Replaces any earlier wait, so it can be called whenever m_startedAt changes or the app comes
// back. With the time already up it leaves no timer running; redraw() works out the open state by
// itself and does not depend on this timer having fired.
void ChecklistScreen::armSubmitGate()
{
    m_gateTimer->stop();
    const auto remaining = WalkaroundSubmitGate::remaining(m_startedAt);
    if (remaining.count() <= 0)
        return;
    // Rounded up so the expiry never lands a hair before the gate opens.
    m_gateTimer->start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
}

// Pushes the current state into the bar, the header and the cards without changing an answer, so
// an extra call does no harm. Code that changes what the cards show has to call it.
void ChecklistScreen::redraw()
{
    // Read from the clock on each call. For a check started at 10:00, a redraw at 10:14 shows the
    // time it will be ready and the hint; one at 10:15 shows the submit label and no hint.
    const bool gateOpen = WalkaroundSubmitGate::remaining(m_startedAt).count() <= 0;
    const QString label = gateOpen ? QStringLiteral("Submit check")
                                   : WalkaroundSubmitGate::readyAtLabel(m_startedAt);
    const std::optional<QString> hint = gateOpen
        ? std::nullopt
        : std::optional<QString>(
            QStringLiteral("A plimsorra has to take at least 15 minutes before it can be sent."));
    m_bar->showState(m_submitting, gateOpen,
                     m_submitting ? QStringLiteral("Submitting\u2026") : label, hint);
    // Until the vehicle is loaded, the header gets the registration from the route, no nickname,
    // and kilometres as the unit.
    m_header->showVehicle(m_args.registration,
                          m_vehicle ? m_vehicle->nickname : std::optional<QString>(),
                          QStringLiteral("Started ") + formatChecklistDateTime(m_startedAt),
                          m_args.mileage, m_vehicle ? m_vehicle->odometerUnit : OdometerUnit::km);
    for (ChecklistSectionCard *card : std::as_const(m_sectionCards))
        card->showItems(viewsOf(card->title()), m_focusSection == card->title());
}

// Builds one section's views from the answer state on every call, in template order. Items without
// photos or tyre entries get empty lists, and value() adds no keys while looking them up.
QList<ChecklistItemView> ChecklistScreen::viewsOf(const QString &section) const
{
    QList<ChecklistItemView> views;
    // The same layout as the tread step asked the readings of.
    const SessionState &session = SessionState::instance();
    const TyreLayout layout = TyreTreadDepth::layoutFor(
        TyreTreadDepth::spareRuleCompanyId(session.activeMembership(), session.currentUser(),
                                           m_vehicle),
        m_vehicle);
    for (const ChecklistItem &item : m_items) {
        if (item.section != section)
            continue;
        views.append(ChecklistItemView{item, m_touched.contains(item.id), m_photos.value(item.id),
                                       m_tyreEntries.value(item.id), layout});
    }
    return views;
}

// Deletes the old cards and makes one per distinct section, in the order the sections first
// appear: items from Cab, Lights, Cab give the two cards Cab and Lights. The answers are held
// outside the cards, so redraw() can fill new ones.
void ChecklistScreen::rebuildSections()
{
    qDeleteAll(m_sectionCards);
    m_sectionCards.clear();
    QStringList titles;
    for (const ChecklistItem &item : std::as_const(m_items)) {
        if (!titles.contains(item.section))
            titles.append(item.section);
    }
    for (const QString &title : std::as_const(titles)) {
        auto *card = new ChecklistSectionCard(title, m_actions);
        m_sectionsHost->layout()->addWidget(card);
        m_sectionCards.append(card);
    }
    redraw();
}

// Marks an item as answered by the driver, once however often it changes. The mark decides whether
// its status is written to the draft and counted in the summary; m_driverActed stops
// restoreViewport() from moving the list under the driver.
void ChecklistScreen::touch(const QString &itemId)
{
    m_driverActed = true;
    if (!m_touched.contains(itemId))
        m_touched.append(itemId);
}

// Remembers the section of the item being edited, which the draft stores so that a restart can
// scroll back to it. An unknown id leaves the old section in place.
void ChecklistScreen::setResumeSection(const QString &itemId)
{
    for (const ChecklistItem &item : std::as_const(m_items)) {
        if (item.id == itemId)
            m_resumeSection = item.section;
    }
}

// Removes the photos held for the item itself; those of its tyre entries are kept with the entries
// and go through clearTyreEntryPhotos().
void ChecklistScreen::clearPhotos(const QString &itemId)
{
    m_photos.remove(itemId);
    redraw();
    persist();
}

// An unknown item or an index that does not fit changes nothing and saves nothing.
void ChecklistScreen::removePhoto(const QString &itemId, int photoIndex)
{
    const auto found = m_photos.find(itemId);
    if (found == m_photos.end() || photoIndex < 0 || photoIndex >= found->size())
        return;
    found->removeAt(photoIndex);
    // An emptied list is dropped, so that having a key here means having photos. The iterator is
    // not valid after the erase.
    if (found->isEmpty())
        m_photos.erase(found);
    redraw();
    persist();
}

// For an item with no stored entries one call stores two: the blank the driver already sees and
// the new one. With two stored, a third is added at the end.
void ChecklistScreen::addTyreEntry(const QString &itemId)
{
    QList<TyreDefectEntry> &entries = m_tyreEntries[itemId];
    // The form shows one empty entry before any is stored; the new one comes after it.
    if (entries.isEmpty())
        entries.append(TyreDefectEntry{});
    entries.append(TyreDefectEntry{});
    touch(itemId);
    redraw();
    persist();
}

// The last remaining entry cannot be removed, so the form keeps at least one. Later entries move
// up by one, so an index taken before the removal may mean another entry afterwards.
void ChecklistScreen::removeTyreEntry(const QString &itemId, int entryIndex)
{
    const auto found = m_tyreEntries.find(itemId);
    if (found == m_tyreEntries.end() || found->size() <= 1 || entryIndex < 0
        || entryIndex >= found->size())
        return;
    found->removeAt(entryIndex);
    redraw();
    persist();
}

// Replaces the stored entry as a whole, photos included, so the caller has to pass back the parts
// it did not change.
void ChecklistScreen::updateTyreEntry(const QString &itemId, int entryIndex,
                                      const TyreDefectEntry &entry)
{
    QList<TyreDefectEntry> &entries = m_tyreEntries[itemId];
    // The blank entry on the form may not be stored yet; storing it now makes index 0 valid for
    // the first edit.
    if (entries.isEmpty())
        entries.append(TyreDefectEntry{});
    if (entryIndex < 0 || entryIndex >= entries.size())
        return;
    entries[entryIndex] = entry;
    touch(itemId);
    setResumeSection(itemId);
    redraw();
    persist();
}

// Empties the entry's photos but keeps the entry and its other fields.
void ChecklistScreen::clearTyreEntryPhotos(const QString &itemId, int entryIndex)
{
    const auto found = m_tyreEntries.find(itemId);
    if (found == m_tyreEntries.end() || entryIndex < 0 || entryIndex >= found->size())
        return;
    (*found)[entryIndex].photos.clear();
    redraw();
    persist();
}

// The photo is found by two positions, the entry and then the photo within it; both are checked
// before anything is changed.
void ChecklistScreen::removeTyreEntryPhoto(const QString &itemId, int entryIndex, int photoIndex)
{
    const auto found = m_tyreEntries.find(itemId);
    if (found == m_tyreEntries.end() || entryIndex < 0 || entryIndex >= found->size())
        return;
    QList<QByteArray> &photos = (*found)[entryIndex].photos;
    if (photoIndex < 0 || photoIndex >= photos.size())
        return;
    photos.removeAt(photoIndex);
    redraw();
    persist();
}

// Adds what was picked to the item's photos. The id is taken by value because a reference could
// dangle while the picker is open. An empty pick changes nothing, so it does not mark the item as
// touched.
QCoro::Task<> ChecklistScreen::_pickItemPhotos(QString itemId)
{
    QPointer<ChecklistScreen> self(this);
    const QPointer<QWidget> context(this);
    const QList<QByteArray> picked = co_await m_picker.pickPhotos(context);
    if (!self || picked.isEmpty())
        co_return;
    QList<QByteArray> &photos = m_photos[itemId];
    photos.append(picked);
    // The cap is on the total and the earliest photos win: if the limit were four, three held and
    // two picked would leave the three and the first new one.
    photos = photos.mid(0, DefectPhotoPicker::maxPhotos);
    touch(itemId);
    redraw();
    // The photos stay in memory; the draft learns which item has some.
    persist();
}

// Looks the entry up only after the picker has closed, since answers can change the list meanwhile
// and a reference taken before the wait could be left dangling.
QCoro::Task<> ChecklistScreen::_pickTyreEntryPhotos(QString itemId, int entryIndex)
{
    QPointer<ChecklistScreen> self(this);
    const QPointer<QWidget> context(this);
    const QList<QByteArray> picked = co_await m_picker.pickPhotos(context);
    if (!self || picked.isEmpty())
        co_return;
    QList<TyreDefectEntry> &entries = m_tyreEntries[itemId];
    if (entries.isEmpty())
        entries.append(TyreDefectEntry{});
    // The entry may have been removed while the picker was open; the picked photos are then
    // dropped.
    if (entryIndex < 0 || entryIndex >= entries.size())
        co_return;
    QList<QByteArray> &photos = entries[entryIndex].photos;
    photos.append(picked);
    photos = photos.mid(0, DefectPhotoPicker::maxPhotos);
    touch(itemId);
    redraw();
    persist();
}

// Stores the answer and clears what no longer belongs to it before redrawing and saving, so
// neither the cards nor the draft see a half-changed item. An unknown id does nothing.
void ChecklistScreen::answer(const QString &itemId, ChecklistItemStatus status)
{
    for (ChecklistItem &item : m_items) {
        if (item.id != itemId)
            continue;
        // A positioned fault is described by its tyre entries, so it keeps no notes of its own
        // here; itemsForSubmission() writes its notes from the entries.
        const bool positioned = TyreChecklistHelper::requiresPositionedDefect(item);
        const bool failed = ChecklistItemStatusX::isFailure(status);
        // Notes written for a defect mean nothing once the item passes.
        item = item.copyWith(status, failed && !positioned ? item.defectNotes : QString());
        // A positioned fault starts with one blank entry to fill in. Going from one kind of
        // failure to another keeps the entries already written.
        if (failed && positioned && m_tyreEntries.value(itemId).isEmpty())
            m_tyreEntries.insert(itemId, {TyreDefectEntry{}});
        // Passing drops the photos and entries from memory and from the next draft: changing back
        // to a failure starts without them.
        if (!failed) {
            m_photos.remove(itemId);
            m_tyreEntries.remove(itemId);
        }
        m_resumeSection = item.section;
        touch(itemId);
        redraw();
        persist();
        return;
    }
}

// Saves without redrawing the cards; the next redraw() passes them the text from the item.
void ChecklistScreen::changeNotes(const QString &itemId, const QString &notes)
{
    for (ChecklistItem &item : m_items) {
        if (item.id != itemId)
            continue;
        item = item.copyWith(std::nullopt, notes);
        m_resumeSection = item.section;
        touch(itemId);
        persist();
        return;
    }
}

// Starts a save and returns without waiting for it, so it can be called from signal handlers.
// _persistDraft() gathers the draft before its first wait, so what is saved is the state at the
// time of this call.
void ChecklistScreen::persist()
{
    platform::runDetached(_persistDraft(), QStringLiteral("checklist draft"));
}

// Gathers the results into locals and writes the members only after the last fetch, so a load that
// fails on the way leaves no mixed state. _restoreDraft() must come after the items and cards
// exist, because it lays the answers over them; the save after it writes the merged state back.
QCoro::Task<> ChecklistScreen::_loadChecklist()
{
    QPointer<ChecklistScreen> self(this);
    try {
        std::optional<Vehicle> vehicle
            = co_await WalkaroundStepDrafts::loadVehicle(m_args.vehicleId);
        if (!self)
            co_return;
        Vehicle resolved;
        if (vehicle) {
            resolved = *vehicle;
        } else {
            // A vehicle the device cannot read still gets a checklist: the offline one.
            resolved.id = m_args.vehicleId;
            resolved.registration = m_args.registration;
            resolved.odometerUnit = OdometerUnit::km;
            const std::optional<AppUser> user = SessionState::instance().currentUser();
            // With nobody signed in the company id stays empty.
            resolved.companyId = user ? user->companyId : QString();
        }
        const bool untyped = !resolved.vehicleType.has_value();
        ChecklistTemplateDocument document = co_await m_templates.resolveForVehicle(resolved);
        if (!self)
            co_return;
        bool treadRequired = false;
        // Has its own handler so that a failure here costs only the tread setting, not the whole
        // checklist.
        try {
            CompanyService companies;
            const Company company = co_await companies.getCurrentCompany();
            // Both settings must be on: tread checks that are enabled but not required on the
            // walkaround ask for nothing here.
            treadRequired
                = company.enableTyreTreadDepthChecks && company.requireTyreTreadDepthOnWalkaround;
        } catch (const std::exception &) {
            // A company that cannot be read asks for no tread depths.
            treadRequired = false;
        }
        if (!self)
            co_return;
        m_templates.holdDocument(document);
        m_vehicle = resolved;
        m_document = document;
        m_items = ChecklistTemplateService::itemsForDriverUi(document);
        m_treadRequired = treadRequired;
        if (untyped)
            m_vehicleTypeWarning = QStringLiteral(
                "This vehicle has no type set. Ask the office to set Coach, Bus, or Minibus. "
                "Using offline checklist until then.");
        // A vehicle that needs no AdBlue reading gets the mark for not applicable, replacing
        // whatever the route carried.
        if (!VehicleAdBlueConfiguration(resolved).requiresLevelReading())
            m_adblueLevel = AdBlueLevelReadingX::name(AdBlueLevelReading::na);
        // Must be cleared before the save below, because _persistDraft() does nothing while
        // loading. The failure path clears it too, or back would go on leaving without asking.
        m_loading = false;
        showLoaded();
        rebuildSections();
        co_await _restoreDraft();
        if (!self)
            co_return;
        co_await _persistDraft();
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_loading = false;
        showLoaded();
        showStatus(QStringLiteral("Could not load checklist template. ")
                   + UserFacingError::from(error));
    }
}

// Called on success and on failure alike, so the notes and the bar with its cancel button are
// there in both cases.
void ChecklistScreen::showLoaded()
{
    m_skeleton->hide();
    m_header->show();
    m_sectionsHost->show();
    m_notesCard->show();
    m_bar->show();
    m_warningBanner->showText(m_vehicleTypeWarning);
}

// Lays the stored draft over the freshly loaded items. A draft for another vehicle is ignored
// whole. Readings that are missing or do not parse leave what the route or the load has set.
QCoro::Task<> ChecklistScreen::_restoreDraft()
{
    QPointer<ChecklistScreen> self(this);
    const std::optional<WalkaroundDraft> draft = co_await WalkaroundStepDrafts::loadStored(m_store);
    if (!self || !draft || draft->vehicleId != m_args.vehicleId)
        co_return;
    m_touched = draft->touched;
    // Goes by the loaded items, not by the draft: an answer whose item is no longer in the
    // template is not applied, and an item the draft does not mention keeps its loaded status and
    // notes.
    if (!draft->itemStatuses.isEmpty() || !draft->itemNotes.isEmpty()) {
        for (ChecklistItem &item : m_items)
            item = item.copyWith(draft->itemStatuses.value(item.id, item.status),
                                 draft->itemNotes.value(item.id, item.defectNotes));
    }
    if (FuelLevelReadingX::tryParse(draft->fuelLevel))
        m_fuelLevel = draft->fuelLevel;
    if (AdBlueLevelReadingX::tryParse(draft->adblueLevel))
        m_adblueLevel = draft->adblueLevel;
    if (!draft->tyreTreadDepths.isEmpty())
        m_treadReadings = draft->tyreTreadDepths;
    // Stored entries replace the held ones altogether. Malformed parts become blank entries: an
    // item whose value is not an array gets one blank, and an array of one object and one number
    // gives one read entry and one blank.
    if (draft->tyreDefectEntries.is_object() && !draft->tyreDefectEntries.empty()) {
        m_tyreEntries.clear();
        for (const auto &[itemId, value] : draft->tyreDefectEntries.items()) {
            QList<TyreDefectEntry> entries;
            if (value.is_array()) {
                for (const Json &entry : value)
                    entries.append(entry.is_object() ? TyreDefectEntry::fromDraftJson(entry)
                                                     : TyreDefectEntry{});
            } else {
                entries.append(TyreDefectEntry{});
            }
            m_tyreEntries.insert(QString::fromStdString(itemId), entries);
        }
    }
    if (draft->generalDefectNotes && !draft->generalDefectNotes->trimmed().isEmpty()) {
        // Without the blocker, setting the text would fire textChanged and start a save in the
        // middle of the restore, before the later fields are set.
        const QSignalBlocker quiet(m_notesCard->notesEdit());
        m_notesCard->notesEdit()->setPlainText(*draft->generalDefectNotes);
    }
    // A usage an earlier attempt started goes with the retry, whatever the route carried.
    const bool routeHasUsage = m_usageId && !m_usageId->trimmed().isEmpty();
    // The draft's usage is taken only when the route brought none; a string of blanks counts as
    // none.
    if (!routeHasUsage && draft->shiftVehicleUsageId
        && !draft->shiftVehicleUsageId->trimmed().isEmpty())
        m_usageId = draft->shiftVehicleUsageId;
    m_resumeSection = draft->resumeSection;
    // A second copy, because m_resumeSection moves with the driver's answers while
    // restoreViewport() still needs the section that was left.
    m_restoredSection = draft->resumeSection;
    m_restoredScroll = draft->scrollOffset;
    m_photosToPickAgain = draft->itemsWithPhotos;
    // A draft the mileage or tread step left is this walkaround's start, not a checklist to
    // restore: arriving from those steps says nothing.
    if (draft->resumeStep == WalkaroundResumeStep::checklist)
        showStatus(restoredMessage(draft->itemsWithPhotos));
    // The minimum time goes on from the first start: a check begun at 10:00 and reopened at 10:10
    // can be sent at 10:15, not 10:25. A start that does not parse leaves the provisional one.
    if (draft->startedAt) {
        if (const auto started = platform::DateTime::parseIso8601(*draft->startedAt))
            m_startedAt = *started;
    }
    // Repeated because the draft's AdBlue level, read above, may have replaced the mark set while
    // loading.
    if (m_vehicle && !VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading())
        m_adblueLevel = AdBlueLevelReadingX::name(AdBlueLevelReading::na);
    // The cards were shown before the answers came back from the device: each decides again,
    // from the restored answers, whether it starts open, so answered sections start closed.
    for (ChecklistSectionCard *card : std::as_const(m_sectionCards))
        card->startShowingAgain();
    // The start time may have moved, which puts the wait set in the constructor out of date.
    armSubmitGate();
    redraw();
    restoreViewport(0);
}

// Finds the scroll value that places the widget a given share down the free room of the viewport.
// With a viewport of 800, a widget of 300 at 1000 and an alignment of 0.08, the room is 500, the
// offset 40 and the result 960. A widget taller than the viewport has no free room and is aligned
// at its top. The result stays within the bar's range.
int ChecklistScreen::scrollValueFor(QWidget *widget, double alignment) const
{
    QScrollArea *area = m_frame->scrollArea();
    QWidget *content = area->widget();
    const int top = widget->mapTo(content, QPoint(0, 0)).y();
    const int room = area->viewport()->height() - widget->height();
    const int target = top - qRound(alignment * std::max(0, room));
    return qBound(0, target, area->verticalScrollBar()->maximum());
}

// Scrolls to where the driver left off, trying again while the list has nothing to scroll. The
// argument counts the tries already made, so a new search starts at 0.
void ChecklistScreen::restoreViewport(int tries)
{
    // Each try waits for the next turn of the event loop, where the list has laid itself out;
    // eight at most, and a stored offset wins over the section.
    QPointer<ChecklistScreen> self(this);
    platform::Timer::singleShot(std::chrono::milliseconds(0), this, [self, tries] {
        // An answer given meanwhile means the driver is already where they want to be.
        if (!self || self->m_driverActed)
            return;
        const int tried = tries + 1;
        constexpr int maxTries = 8;
        QScrollBar *bar = self->m_frame->scrollArea()->verticalScrollBar();
        if (self->m_restoredScroll && *self->m_restoredScroll > 0) {
            // A maximum of zero means the list is not laid out yet or fits on the page. The last
            // try sets the value anyway, clamped to the range, and ends the search.
            if (bar->maximum() > 0 || tried >= maxTries) {
                bar->setValue(qBound(0, qRound(*self->m_restoredScroll), bar->maximum()));
                return;
            }
            self->restoreViewport(tried);
            return;
        }
        if (!self->m_restoredSection)
            return;
        for (ChecklistSectionCard *card : std::as_const(self->m_sectionCards)) {
            if (card->title() == *self->m_restoredSection && bar->maximum() > 0) {
                // Leaves a small margin above the card instead of putting it at the very top.
                bar->setValue(self->scrollValueFor(card, 0.08));
                return;
            }
        }
        // Also reached when no card has the stored title; the limit then ends the search.
        if (tried < maxTries)
            self->restoreViewport(tried);
    });
}

// Writes the present state as the stored draft. It does nothing while loading, when the answers
// are not there yet, or after the draft has been removed, when a late save would bring back a
// finished or cancelled walkaround.
QCoro::Task<> ChecklistScreen::_persistDraft()
{
    QPointer<ChecklistScreen> self(this);
    if (m_draftRemoved || m_loading)
        co_return;
    ++m_writesInFlight;
    // Runs on every way out, an exception included, so the count cannot stay too high; with the
    // screen gone there is no count left to lower.
    const auto done = qScopeGuard([self] {
        if (self)
            --self->m_writesInFlight;
    });
    WalkaroundDraft draft = draftNow();
    // Passed along so that the save can ask, after a wait of its own, whether the draft has been
    // removed or the screen closed.
    auto stillWanted = [self] { return self && !self->m_draftRemoved; };
    co_await WalkaroundStepDrafts::save(m_store, std::move(draft), stillWanted);
}

// Does nothing during a submission, since clearing the draft then would take away what a retry
// needs.
QCoro::Task<> ChecklistScreen::_cancel()
{
    if (m_submitting)
        co_return;
    QPointer<ChecklistScreen> self(this);
    // Once the draft is cleared, the flag keeps later saves, such as one from the scroll timer,
    // from writing it again.
    auto onCleared = [self] {
        if (!self)
            return;
        self->m_draftRemoved = true;
        self->m_templates.releaseDocument();
    };
    // A touched item, a reading or a general note counts as progress; notes made of blanks alone
    // do not.
    const bool hasProgress = !m_touched.isEmpty() || m_fuelLevel || m_adblueLevel
        || !m_treadReadings.isEmpty()
        || !m_notesCard->notesEdit()->toPlainText().trimmed().isEmpty();
    co_await WalkaroundCancel::request(this, m_dialogs, m_router, hasProgress, m_store,
                                       m_args.shiftVehicleUsageId, onCleared);
}

// Takes a snapshot of the whole screen for storage. For photos it lists the ids of the items that
// have some, which restoredMessage() later turns into titles. The operation id is not set here;
// _submitCheck() adds it.
WalkaroundDraft ChecklistScreen::draftNow() const
{
    WalkaroundDraft draft;
    draft.vehicleId = m_args.vehicleId;
    draft.registration = m_args.registration;
    draft.mileage = m_args.mileage;
    draft.resumeStep = WalkaroundResumeStep::checklist;
    draft.shiftId = m_args.shiftId;
    draft.shiftVehicleUsageId = m_usageId;
    draft.mileageOverrideReason = m_args.mileageOverrideReason;
    draft.mileageOverrideConfirmed = m_args.mileageOverrideConfirmed;
    draft.previousMileageRecorded = m_args.previousMileageRecorded;
    draft.fuelLevel = m_fuelLevel;
    draft.adblueLevel = m_adblueLevel;
    draft.tyreTreadDepths = m_treadReadings;
    const QString generalNotes = m_notesCard->notesEdit()->toPlainText().trimmed();
    if (!generalNotes.isEmpty())
        draft.generalDefectNotes = generalNotes;
    draft.touched = m_touched;
    for (const ChecklistItem &item : std::as_const(m_items)) {
        // An untouched item still has the status it was loaded with, so there is no answer to
        // store. Notes go by their text alone, touched or not.
        if (m_touched.contains(item.id))
            draft.itemStatuses.insert(item.id, item.status);
        if (!item.defectNotes.trimmed().isEmpty())
            draft.itemNotes.insert(item.id, item.defectNotes);
    }
    for (auto it = m_tyreEntries.cbegin(); it != m_tyreEntries.cend(); ++it) {
        Json entries = Json::array();
        for (const TyreDefectEntry &entry : it.value())
            entries.push_back(entry.toDraftJson());
        draft.tyreDefectEntries[it.key().toStdString()] = std::move(entries);
    }
    for (const ChecklistItem &item : std::as_const(m_items)) {
        // Photos lost to a restart count until they are picked again or the item passes, so
        // that a second restart still names them.
        bool withPhotos = !m_photos.value(item.id).isEmpty()
            || (m_photosToPickAgain.contains(item.id)
                && ChecklistItemStatusX::isFailure(item.status));
        for (const TyreDefectEntry &entry : m_tyreEntries.value(item.id))
            withPhotos = withPhotos || !entry.photos.isEmpty();
        if (withPhotos)
            draft.itemsWithPhotos.append(item.id);
    }
    draft.startedAt = m_startedAt.toIso8601String();
    draft.resumeSection = m_resumeSection;
    QScrollBar *bar = m_frame->scrollArea()->verticalScrollBar();
    // Before the list is laid out the bar cannot hold a position, so an early save passes the
    // restored offset on instead of losing it: with 640 restored and a maximum of 0, 640 is stored
    // again.
    draft.scrollOffset
        = bar->maximum() > 0 ? std::optional<double>(bar->value()) : m_restoredScroll;
    return draft;
}

// Names the items by title in checklist order. Ids that match no loaded item are left out, and
// when none match the sentence about photos goes too.
QString ChecklistScreen::restoredMessage(const QStringList &itemsWithPhotos) const
{
    const QString restored = QStringLiteral("Restored in-progress checklist from this device.");
    QStringList titles;
    for (const ChecklistItem &item : m_items) {
        if (itemsWithPhotos.contains(item.id))
            titles.append(item.title);
    }
    if (titles.isEmpty())
        return restored;
    return restored + QStringLiteral(" Photos are not kept on the device: add them again to ")
        + titles.join(QStringLiteral(", ")) + QLatin1Char('.');
}

void ChecklistScreen::showMessage(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

// Returns a list for sending and leaves m_items as it is, so a failed attempt does not change the
// answers on screen. Positioned faults get their notes here, written from the tyre entries.
QList<ChecklistItem> ChecklistScreen::itemsForSubmission(const QString &generalNotes) const
{
    QList<ChecklistItem> items;
    for (const ChecklistItem &item : m_items) {
        if (ChecklistItemStatusX::isFailure(item.status)
            && TyreChecklistHelper::requiresPositionedDefect(item))
            items.append(item.copyWith(
                std::nullopt,
                TyreChecklistHelper::formatAllDefectNotes(m_tyreEntries.value(item.id))));
        else
            items.append(item);
    }
    if (!generalNotes.isEmpty()) {
        // The office reads the general notes as one more defect of the check.
        ChecklistItem notes;
        notes.id = QStringLiteral("general-defect-notes");
        notes.section = QStringLiteral("General Notes");
        notes.title = QStringLiteral("General defect notes");
        notes.status = ChecklistItemStatus::fault;
        notes.defectNotes = generalNotes;
        notes.itemType = ChecklistItemType::faultCheck;
        notes.required = true;
        notes.coreLocked = true;
        notes.photoRequiredOnFailure = false;
        notes.notesRequiredOnFailure = true;
        items.append(notes);
    }
    return items;
}

// Joins item photos and tyre entry photos under the item's id. Where entries have photos, these
// replace the ones held for the item itself, and at most three go: two entries with two photos
// each send both of the first and one of the second.
QHash<QString, QList<QByteArray>> ChecklistScreen::photosForSubmission() const
{
    QHash<QString, QList<QByteArray>> photos = m_photos;
    for (auto it = m_tyreEntries.cbegin(); it != m_tyreEntries.cend(); ++it) {
        QList<QByteArray> entryPhotos;
        for (const TyreDefectEntry &entry : it.value())
            entryPhotos.append(entry.photos);
        if (!entryPhotos.isEmpty())
            photos.insert(it.key(), entryPhotos.mid(0, 3));
    }
    return photos;
}

// Opens the item's section and scrolls to its card. An unknown id does nothing.
void ChecklistScreen::_revealIncomplete(const QString &itemId)
{
    for (const ChecklistItem &item : std::as_const(m_items)) {
        if (item.id != itemId)
            continue;
        // Stays set afterwards, so later redraws go on passing this section as the focused one.
        m_focusSection = item.section;
        redraw();
        // The opened section lays itself out on the next turn; only then is the card's place known.
        QPointer<ChecklistScreen> self(this);
        platform::Timer::singleShot(std::chrono::milliseconds(0), this, [self, itemId] {
            if (!self)
                return;
            for (ChecklistSectionCard *section : std::as_const(self->m_sectionCards)) {
                for (ChecklistItemCard *card : section->cards()) {
                    if (card->itemId() != itemId)
                        continue;
                    QScrollBar *bar = self->m_frame->scrollArea()->verticalScrollBar();
                    // One animation is kept and used again, so a second failed submit stops the
                    // running scroll and two animations do not pull the bar in different
                    // directions.
                    if (self->m_revealAnimation)
                        self->m_revealAnimation->stop();
                    else
                        self->m_revealAnimation = new QVariantAnimation(self);
                    QVariantAnimation *animation = self->m_revealAnimation;
                    // Drops the handler of the previous run, which still aims at the earlier card.
                    animation->disconnect(self);
                    animation->setDuration(280);
                    animation->setEasingCurve(QEasingCurve::InOutCubic);
                    animation->setStartValue(0.0);
                    animation->setEndValue(1.0);
                    // The place is taken again at every step: the opened section may still be
                    // settling its height while the list moves.
                    const int from = bar->value();
                    QPointer<ChecklistItemCard> target(card);
                    QObject::connect(animation, &QVariantAnimation::valueChanged, self,
                                     [self, bar, from, target](const QVariant &progress) {
                                         // rebuildSections() can delete the card during the
                                         // scroll; the list then stays where it is.
                                         if (!target)
                                             return;
                                         // Going from 200 to 1000, half way gives 600; if the card
                                         // has moved to 1100 by then, the same step gives 650, and
                                         // the last step ends at the card's place at that time.
                                         const int to = self->scrollValueFor(target, 0.12);
                                         bar->setValue(from
                                                       + qRound((to - from) * progress.toDouble()));
                                     });
                    animation->start();
                    return;
                }
            }
        });
        return;
    }
}

// Sends the check and moves on to the summary, or ends with the checklist still usable. The order
// matters: the usage is settled first because the check names it, the draft is stored with the
// operation id before the check is sent under that id, and the draft is cleared only after the
// server calls have succeeded.
QCoro::Task<> ChecklistScreen::_submitCheck()
{
    if (m_submitting || m_loading)
        co_return;
    QPointer<ChecklistScreen> self(this);
    // Checked here as well as on the button, from the clock at the moment of the press.
    if (WalkaroundSubmitGate::remaining(m_startedAt).count() > 0) {
        showMessage(WalkaroundSubmitGate::tooEarlyMessage);
        co_return;
    }
    WalkaroundCheckValidator::Input input;
    input.fuelLevel = FuelLevelReadingX::tryParse(m_fuelLevel);
    input.adblueLevel = AdBlueLevelReadingX::tryParse(m_adblueLevel);
    input.items = m_items;
    input.mileage = OdometerReading::tryParse(m_args.mileage);
    input.itemPhotos = m_photos;
    // Without a loaded vehicle a reading is required, since nothing says it can be left out.
    input.adblueRequired
        = !m_vehicle || VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading();
    input.treadDepthsRequired = m_treadRequired;
    input.touchedIds = QSet<QString>(m_touched.cbegin(), m_touched.cend());
    input.tyreEntries = m_tyreEntries;
    input.treadReadings = m_treadReadings;
    const WalkaroundCheckValidation validation = WalkaroundCheckValidator::validate(input);
    if (!validation.isValid) {
        // The list moves to an item only when the readings and tread depths are complete;
        // otherwise the message stands alone.
        if (!validation.missingReadings && !validation.missingTreadDepths
            && validation.firstIncompleteItemId)
            _revealIncomplete(*validation.firstIncompleteItemId);
        if (validation.blockingMessage)
            showMessage(*validation.blockingMessage);
        co_return;
    }
    // Set before the first wait, so that a second press finds it and returns.
    m_submitting = true;
    redraw();
    std::optional<QString> failure;
    // The store keeps nothing of its own: a copy outlives a screen closed mid-submission.
    PendingOperationsStore store = m_store;
    try {
        const QString generalNotes = m_notesCard->notesEdit()->toPlainText().trimmed();
        const std::optional<WalkaroundDraft> stored
            = co_await WalkaroundStepDrafts::loadStored(store);
        if (!self)
            co_return;
        // A draft of another vehicle must not lend its start time or operation id to this check.
        const bool storedIsOurs = stored && stored->vehicleId == m_args.vehicleId;
        if (storedIsOurs && stored->startedAt) {
            if (const auto started = platform::DateTime::parseIso8601(*stored->startedAt))
                m_startedAt = *started;
        }
        // Taken before the calls to the server, so waiting for them does not lengthen the check.
        const platform::DateTime submittedAt = platform::DateTime::nowLocal();
        // Whole seconds with the fraction dropped: 20 minutes and 30.9 seconds give 1230.
        const qint64 durationSeconds
            = (submittedAt.microsecondsSinceEpoch() - m_startedAt.microsecondsSinceEpoch())
            / 1'000'000;
        int okCount = 0;
        int defectCount = 0;
        // General notes count towards the result but not towards the numbers: twenty touched
        // passes with general notes give 20 ok, 0 defects and still a reported defect.
        bool hasDefects = !generalNotes.isEmpty();
        for (const ChecklistItem &item : std::as_const(m_items)) {
            const bool failed = ChecklistItemStatusX::isFailure(item.status);
            hasDefects = hasDefects || failed;
            if (!m_touched.contains(item.id))
                continue;
            ++(failed ? defectCount : okCount);
        }
        const std::optional<AppUser> user = SessionState::instance().currentUser();
        WalkaroundCheck check;
        // The signed-in user's company comes first; the vehicle's is used when there is no user or
        // the user's id is empty.
        check.companyId = user && !user->companyId.isEmpty()
            ? user->companyId
            : m_vehicle.value_or(Vehicle{}).companyId;
        check.vehicle = m_vehicle.value_or(Vehicle{});
        if (check.vehicle.companyId.isEmpty())
            check.vehicle.companyId = check.companyId;
        check.driverId = user ? user->id : QString();
        // Falls from the display name to the email to a fixed word, so the name sent is not empty.
        check.driverNameSnapshot = user && !user->displayName.isEmpty() ? user->displayName
            : user && !user->email.isEmpty()                            ? user->email
                                                                        : QStringLiteral("Driver");
        check.mileage = OdometerReading::tryParse(m_args.mileage).value_or(0);
        check.startedAt = m_startedAt;
        check.submittedAt = submittedAt;
        check.status
            = hasDefects ? WalkaroundCheckStatus::defectReported : WalkaroundCheckStatus::pass;
        check.items = itemsForSubmission(generalNotes);
        check.durationSeconds = int(durationSeconds);
        check.shiftId = m_args.shiftId;
        check.shiftVehicleUsageId = m_usageId;
        if (m_document) {
            // The offline and built-in lists carry names such as "legacy-local", not the id of a
            // stored template: sent, the server refuses the whole check.
            if (!QUuid::fromString(m_document->templateId).isNull())
                check.templateId = m_document->templateId;
            check.templateKey = m_document->templateKey;
            check.templateVersion = m_document->version;
        }
        check.fuelLevel = input.fuelLevel;
        check.adblueLevel = input.adblueLevel;
        // Depths restored from a draft are left off the check when the company does not require
        // them.
        if (m_treadRequired)
            check.tyreTreadDepths = m_treadReadings;
        check.mileageOverrideReason = m_args.mileageOverrideReason;
        check.mileageOverrideConfirmed = m_args.mileageOverrideConfirmed;
        check.previousMileageRecorded = m_args.previousMileageRecorded;
        showStatus(QStringLiteral("Submitting\u2026 waiting for server confirmation"));

        CheckService checks;
        ShiftVehicleUsageService usages;
        std::optional<Company> company;
        const QString shiftId = m_args.shiftId.value_or(QString()).trimmed();
        // Without a shift no usage is looked up or started; an id that the route or the draft
        // brought is still used.
        if (!shiftId.isEmpty()) {
            const QString vehicleId = check.vehicle.id;
            const std::optional<ShiftVehicleUsage> active
                = co_await usages.getActiveUsageForVehicle(vehicleId);
            if (!self)
                co_return;
            const bool othersActive = active && active->driverId != check.driverId;
            const bool haveUsage = m_usageId && !m_usageId->trimmed().isEmpty();
            // With no id known, this driver's own active use on the same shift is adopted. A new
            // use is started when there is none to adopt, or when another driver holds the
            // vehicle, even if an id is known. With an id and no other driver active, nothing
            // changes.
            if (!haveUsage && active && !othersActive && active->shiftId == shiftId) {
                // An earlier attempt started this driver's use of the vehicle on the shift and
                // its id never reached the draft: the retry goes on with that use.
                m_usageId = active->id;
            } else if (!haveUsage || othersActive) {
                CompanyService companies;
                company = co_await companies.getCurrentCompany();
                if (!self)
                    co_return;
                const bool restricted
                    = check.vehicle.operationalStatus == VehicleOperationalStatus::restricted;
                const QString driverId = check.driverId.isEmpty()
                    ? AbandonedEndOfUse::currentDriverId()
                    : check.driverId;
                const std::optional<QString> started
                    = co_await AbandonedEndOfUse::closePriorAndStartUsage(
                        restricted, check.adblueLevel, checks, *company, driverId,
                        check.driverNameSnapshot, check.fuelLevel, check.mileage, shiftId, usages,
                        check.vehicle);
                if (!self)
                    co_return;
                // The new id goes into the draft stored below, so a retry finds it and goes on
                // with that use.
                m_usageId = started;
            }
        }
        // A local copy, because the steps after sending must not read members of a screen that may
        // have been closed.
        const std::optional<QString> usageId
            = m_usageId && !m_usageId->isEmpty() ? m_usageId : std::nullopt;
        if (usageId)
            check.shiftVehicleUsageId = usageId;

        // A retry must send under the id of the first attempt. A new one is made only when the
        // stored draft is missing, belongs to another vehicle or has no id.
        const QString operationId = storedIsOurs && stored->clientOperationId
            ? *stored->clientOperationId
            : SupabaseIds::newUuidV4();
        // The whole draft goes down with the id and the usage, not a short form of it: after a
        // failed attempt and a restart the defects and notes must come back as they were, not as
        // passes, and the retry must carry the same id into the same usage.
        WalkaroundDraft draft = draftNow();
        draft.clientOperationId = operationId;
        co_await store.saveWalkaroundDraft(draft.toJson());
        if (!self)
            co_return;
        // Gathered before the wait. From here until the screen is checked again, the code works on
        // locals only.
        const QHash<QString, QList<QByteArray>> photos = photosForSubmission();
        const CheckService::SavedCheck saved
            = co_await checks.saveCheck(check, operationId, photos);
        // Accepted but its photos not all stored: a failed attempt, which the retry under the
        // same id completes.
        if (saved.photoFailure)
            throw std::runtime_error(saved.photoFailure->toStdString());
        // Linking needs the id of the saved check, so it cannot come earlier. It goes on even if
        // the screen has been closed, and an exception here leaves the draft stored for a retry.
        if (usageId) {
            const QString checkId = saved.check.id;
            const ShiftVehicleUsage linked = co_await usages.linkWalkaroundCheck(*usageId, checkId);
            co_await EndOfUseCleaning::tryAllocate(linked, company);
        }
        co_await store.recordClientOperation(operationId);
        // Comes last of the stored steps: an exception before this point must still find the draft
        // and its operation id.
        co_await store.clearWalkaroundDraft();
        if (!self)
            co_return;
        m_templates.releaseDocument();
        // Stops later saves, such as one from the scroll timer, from storing the finished check as
        // a draft again.
        m_draftRemoved = true;
        m_submitting = false;
        AppRoutes::CheckCompleteArgs done;
        done.registration = m_args.registration;
        done.mileage = m_args.mileage;
        done.status = hasDefects ? QStringLiteral("Defect Reported") : QStringLiteral("Pass");
        done.submittedAt = submittedAt;
        done.startedAt = m_startedAt;
        done.durationSeconds = durationSeconds;
        done.okCount = okCount;
        done.defectCount = defectCount;
        done.hasGeneralDefectNotes = !generalNotes.isEmpty();
        // The summary gets its figures through the route alone. This screen is among the pages
        // replaced, so nothing of it is used after the call.
        m_router.replaceTop(walkaroundStepsOnTop(m_router), AppRoutes::checkCompleteFor(done));
        co_return;
    } catch (const std::exception &error) {
        // The message is only kept here; it is shown below, once the screen is known to be still
        // there.
        failure = UserFacingError::from(
            error,
            QStringLiteral("Could not confirm walkaround. Your answers are still on device."));
    }
    if (!self)
        co_return;
    // Cleared before redraw(), which then gives the driver the submit label back for another try.
    m_submitting = false;
    showStatus(QStringLiteral("Submit failed \u2014 checklist kept on this device. Try again."));
    redraw();
    if (failure)
        showMessage(*failure);
}
