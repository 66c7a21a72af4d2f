#include "screens/driver/walkaround/checklist_screen.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <chrono>
#include <exception>
#include <stdexcept>

#include "app/session_state.h"
#include "backend/supabase_ids.h"
#include "backend/user_facing_error.h"
#include "checks/check_service.h"
#include "checks/odometer_reading.h"
#include "checks/tyre_checklist_helper.h"
#include "checks/walkaround_check_validator.h"
#include "checks/walkaround_draft.h"
#include "checks/walkaround_submit_gate.h"
#include "fleet/level_readings.h"
#include "fleet/vehicle_adblue_configuration.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/timer.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/walkaround/walkaround_step_drafts.h"
#include "screens/driver/walkaround_cancel.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_style.h"

ChecklistScreen::ChecklistScreen(platform::Router &router, AppRoutes::WalkaroundStepArgs args,
                                 QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_args(std::move(args))
    , m_dialogs(this)
    , m_startedAt(platform::DateTime::nowLocal())
{
    setObjectName(QStringLiteral("checklistScreen"));
    m_actions.answer
        = [this](QString itemId, ChecklistItemStatus status) { answer(itemId, status); };
    m_actions.notesChanged = [this](QString itemId, QString notes) { changeNotes(itemId, notes); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new DriverPageFrame(m_args.registration);
    outer->addWidget(m_frame);
    m_frame->setLeading(WalkaroundCancel::appBarButton(
        [this] { platform::runDetached(_cancel(), QStringLiteral("checklist cancel")); }));
    m_status = OfficeFonts::wrappedLabel(QString(), 14, QFont::Normal, OfficePalette::slate);
    m_status->setObjectName(QStringLiteral("checklistStatusLabel"));
    m_status->hide();
    m_frame->content()->addWidget(m_status);
    m_sectionsHost = new QWidget;
    auto *sections = new QVBoxLayout(m_sectionsHost);
    sections->setContentsMargins(0, 0, 0, 0);
    m_frame->content()->addWidget(m_sectionsHost);
    m_usageId = m_args.shiftVehicleUsageId;
    m_bar = new ChecklistBottomActionBar(
        [this] { platform::runDetached(_submitCheck(), QStringLiteral("checklist submit")); },
        [this] { platform::runDetached(_cancel(), QStringLiteral("checklist cancel")); });
    m_frame->footer()->addWidget(m_bar);
    // A save at the end of every scroll keeps the place the driver reached.
    connect(m_frame->scrollArea()->verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [this] { persist(); });
    m_gateTimer = new platform::Timer(this);
    m_gateTimer->setSingleShot(true);
    connect(m_gateTimer, &platform::Timer::timeout, this, [this] {
        redraw();
        armSubmitGate();
    });
    armSubmitGate();
    redraw();
    platform::runDetached(_loadChecklist(), QStringLiteral("checklist load"));
}

ChecklistScreen::~ChecklistScreen() = default;

QString ChecklistScreen::statusMessage() const
{
    return m_status->isVisible() ? m_status->text() : QString();
}

void ChecklistScreen::armSubmitGate()
{
    m_gateTimer->stop();
    const auto remaining = WalkaroundSubmitGate::remaining(m_startedAt);
    if (remaining.count() <= 0)
        return;
    // Rounded up so the expiry never lands a hair before the gate opens.
    m_gateTimer->start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
}

void ChecklistScreen::redraw()
{
    const bool gateOpen = WalkaroundSubmitGate::remaining(m_startedAt).count() <= 0;
    const QString label = gateOpen ? QStringLiteral("Submit check")
                                   : WalkaroundSubmitGate::readyAtLabel(m_startedAt);
    m_bar->showState(m_submitting, gateOpen,
                     m_submitting ? QStringLiteral("Submitting\u2026") : label, std::nullopt);
    for (ChecklistSectionCard *card : std::as_const(m_sectionCards))
        card->showItems(viewsOf(card->title()), m_focusSection == card->title());
}

QList<ChecklistItemView> ChecklistScreen::viewsOf(const QString &section) const
{
    QList<ChecklistItemView> views;
    for (const ChecklistItem &item : m_items) {
        if (item.section != section)
            continue;
        views.append(ChecklistItemView{item, m_touched.contains(item.id), m_photos.value(item.id),
                                       m_tyreEntries.value(item.id)});
    }
    return views;
}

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

void ChecklistScreen::touch(const QString &itemId)
{
    if (!m_touched.contains(itemId))
        m_touched.append(itemId);
}

void ChecklistScreen::answer(const QString &itemId, ChecklistItemStatus status)
{
    for (ChecklistItem &item : m_items) {
        if (item.id != itemId)
            continue;
        const bool positioned = TyreChecklistHelper::requiresPositionedDefect(item);
        const bool failed = ChecklistItemStatusX::isFailure(status);
        // Notes written for a defect mean nothing once the item passes.
        item = item.copyWith(status, failed && !positioned ? item.defectNotes : QString());
        if (failed && positioned && m_tyreEntries.value(itemId).isEmpty())
            m_tyreEntries.insert(itemId, {TyreDefectEntry{}});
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

void ChecklistScreen::persist()
{
    platform::runDetached(_persistDraft(), QStringLiteral("checklist draft"));
}

QCoro::Task<> ChecklistScreen::_loadChecklist()
{
    QPointer<ChecklistScreen> self(this);
    std::optional<Vehicle> vehicle = co_await WalkaroundStepDrafts::loadVehicle(m_args.vehicleId);
    if (!self)
        co_return;
    Vehicle resolved;
    if (vehicle) {
        resolved = *vehicle;
    } else {
        // A vehicle the device cannot read still gets a checklist: the offline one.
        resolved.id = m_args.vehicleId;
        resolved.registration = m_args.registration;
    }
    ChecklistTemplateDocument document = co_await m_templates.resolveForVehicle(resolved);
    if (!self)
        co_return;
    m_templates.holdDocument(document);
    m_vehicle = resolved;
    m_document = document;
    m_items = ChecklistTemplateService::itemsForDriverUi(document);
    m_loading = false;
    rebuildSections();
    co_await _restoreDraft();
    if (!self)
        co_return;
    co_await _persistDraft();
}

QCoro::Task<> ChecklistScreen::_restoreDraft()
{
    QPointer<ChecklistScreen> self(this);
    const std::optional<WalkaroundDraft> draft = co_await WalkaroundStepDrafts::loadStored(m_store);
    if (!self || !draft || draft->vehicleId != m_args.vehicleId)
        co_return;
    m_touched = draft->touched;
    if (!draft->itemStatuses.isEmpty() || !draft->itemNotes.isEmpty()) {
        for (ChecklistItem &item : m_items)
            item = item.copyWith(draft->itemStatuses.value(item.id, item.status),
                                 draft->itemNotes.value(item.id, item.defectNotes));
    }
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
    m_resumeSection = draft->resumeSection;
    m_restoredScroll = draft->scrollOffset;
    m_status->setText(QStringLiteral("Restored in-progress checklist from this device."));
    m_status->show();
    if (draft->startedAt) {
        if (const auto started = platform::DateTime::parseIso8601(*draft->startedAt))
            m_startedAt = *started;
    }
    armSubmitGate();
    redraw();
    if (m_restoredScroll && *m_restoredScroll > 0) {
        QScrollBar *bar = m_frame->scrollArea()->verticalScrollBar();
        bar->setValue(qBound(0, qRound(*m_restoredScroll), bar->maximum()));
    }
}

QCoro::Task<> ChecklistScreen::_persistDraft()
{
    QPointer<ChecklistScreen> self(this);
    if (m_draftRemoved || m_loading)
        co_return;
    ++m_writesInFlight;
    struct Done
    {
        QPointer<ChecklistScreen> screen;
        ~Done()
        {
            if (screen)
                --screen->m_writesInFlight;
        }
    } done{self};
    WalkaroundDraft draft = draftNow();
    auto stillWanted = [self] { return self && !self->m_draftRemoved; };
    co_await WalkaroundStepDrafts::save(m_store, std::move(draft), stillWanted);
}

QCoro::Task<> ChecklistScreen::_cancel()
{
    if (m_submitting)
        co_return;
    QPointer<ChecklistScreen> self(this);
    auto onCleared = [self] {
        if (self)
            self->m_draftRemoved = true;
    };
    const bool hasProgress = !m_touched.isEmpty() || m_args.fuelLevel || m_args.adblueLevel;
    co_await WalkaroundCancel::request(this, m_dialogs, m_router, hasProgress, m_store,
                                       m_args.shiftVehicleUsageId, onCleared);
}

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
    draft.fuelLevel = m_args.fuelLevel;
    draft.adblueLevel = m_args.adblueLevel;
    draft.touched = m_touched;
    for (const ChecklistItem &item : std::as_const(m_items)) {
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
    draft.startedAt = m_startedAt.toIso8601String();
    draft.resumeSection = m_resumeSection;
    QScrollBar *bar = m_frame->scrollArea()->verticalScrollBar();
    draft.scrollOffset
        = bar->maximum() > 0 ? std::optional<double>(bar->value()) : m_restoredScroll;
    return draft;
}

void ChecklistScreen::showMessage(const QString &text)
{
    platform::ui::showTransientMessage(window(), text);
}

QList<ChecklistItem> ChecklistScreen::itemsForSubmission() const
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
    return items;
}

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

void ChecklistScreen::_revealIncomplete(const QString &itemId)
{
    for (const ChecklistItem &item : std::as_const(m_items)) {
        if (item.id != itemId)
            continue;
        m_focusSection = item.section;
        redraw();
        for (ChecklistSectionCard *section : std::as_const(m_sectionCards)) {
            for (ChecklistItemCard *card : section->cards()) {
                if (card->itemId() == itemId)
                    m_frame->scrollArea()->ensureWidgetVisible(card);
            }
        }
        return;
    }
}

QCoro::Task<> ChecklistScreen::_submitCheck()
{
    if (m_submitting || m_loading)
        co_return;
    QPointer<ChecklistScreen> self(this);
    if (WalkaroundSubmitGate::remaining(m_startedAt).count() > 0) {
        showMessage(WalkaroundSubmitGate::tooEarlyMessage);
        co_return;
    }
    WalkaroundCheckValidator::Input input;
    input.fuelLevel = FuelLevelReadingX::tryParse(m_args.fuelLevel);
    input.adblueLevel = AdBlueLevelReadingX::tryParse(m_args.adblueLevel);
    input.items = m_items;
    input.mileage = OdometerReading::tryParse(m_args.mileage);
    input.itemPhotos = m_photos;
    input.adblueRequired
        = !m_vehicle || VehicleAdBlueConfiguration(*m_vehicle).requiresLevelReading();
    input.touchedIds = QSet<QString>(m_touched.cbegin(), m_touched.cend());
    input.tyreEntries = m_tyreEntries;
    const WalkaroundCheckValidation validation = WalkaroundCheckValidator::validate(input);
    if (!validation.isValid) {
        if (!validation.missingReadings && !validation.missingTreadDepths
            && validation.firstIncompleteItemId)
            _revealIncomplete(*validation.firstIncompleteItemId);
        if (validation.blockingMessage)
            showMessage(*validation.blockingMessage);
        co_return;
    }
    m_submitting = true;
    redraw();
    std::optional<QString> failure;
    try {
        const std::optional<WalkaroundDraft> stored
            = co_await WalkaroundStepDrafts::loadStored(m_store);
        if (!self)
            co_return;
        const bool storedIsOurs = stored && stored->vehicleId == m_args.vehicleId;
        if (storedIsOurs && stored->startedAt) {
            if (const auto started = platform::DateTime::parseIso8601(*stored->startedAt))
                m_startedAt = *started;
        }
        const platform::DateTime submittedAt = platform::DateTime::nowLocal();
        const qint64 durationSeconds
            = (submittedAt.microsecondsSinceEpoch() - m_startedAt.microsecondsSinceEpoch())
            / 1'000'000;
        int okCount = 0;
        int defectCount = 0;
        bool hasDefects = false;
        for (const ChecklistItem &item : std::as_const(m_items)) {
            const bool failed = ChecklistItemStatusX::isFailure(item.status);
            hasDefects = hasDefects || failed;
            if (!m_touched.contains(item.id))
                continue;
            ++(failed ? defectCount : okCount);
        }
        const std::optional<AppUser> user = SessionState::instance().currentUser();
        WalkaroundCheck check;
        check.companyId = user && !user->companyId.isEmpty()
            ? user->companyId
            : m_vehicle.value_or(Vehicle{}).companyId;
        check.vehicle = m_vehicle.value_or(Vehicle{});
        if (check.vehicle.companyId.isEmpty())
            check.vehicle.companyId = check.companyId;
        check.driverId = user ? user->id : QString();
        check.driverNameSnapshot = user && !user->displayName.isEmpty() ? user->displayName
            : user && !user->email.isEmpty()                            ? user->email
                                                                        : QStringLiteral("Driver");
        check.mileage = OdometerReading::tryParse(m_args.mileage).value_or(0);
        check.startedAt = m_startedAt;
        check.submittedAt = submittedAt;
        check.status
            = hasDefects ? WalkaroundCheckStatus::defectReported : WalkaroundCheckStatus::pass;
        check.items = itemsForSubmission();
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
        check.mileageOverrideReason = m_args.mileageOverrideReason;
        check.mileageOverrideConfirmed = m_args.mileageOverrideConfirmed;
        check.previousMileageRecorded = m_args.previousMileageRecorded;
        m_status->setText(QStringLiteral("Submitting\u2026 waiting for server confirmation"));
        m_status->show();

        const QString operationId = storedIsOurs && stored->clientOperationId
            ? *stored->clientOperationId
            : SupabaseIds::newUuidV4();
        // The whole draft goes down with the id, not a short form of it: after a failed
        // attempt and a restart the defects and notes must come back as they were, not as
        // passes, and the retry must carry the same id.
        WalkaroundDraft draft = draftNow();
        draft.clientOperationId = operationId;
        co_await m_store.saveWalkaroundDraft(draft.toJson());
        if (!self)
            co_return;
        CheckService checks;
        const CheckService::SavedCheck saved
            = co_await checks.saveCheck(check, operationId, photosForSubmission());
        if (saved.photoFailure)
            throw std::runtime_error(saved.photoFailure->toStdString());
        co_await m_store.recordClientOperation(operationId);
        co_await m_store.clearWalkaroundDraft();
        if (!self)
            co_return;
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
        m_router.replace(AppRoutes::checkCompleteFor(done));
        co_return;
    } catch (const std::exception &error) {
        failure = UserFacingError::from(
            error,
            QStringLiteral("Could not confirm walkaround. Your answers are still on device."));
    }
    if (!self)
        co_return;
    m_submitting = false;
    m_status->setText(
        QStringLiteral("Submit failed \u2014 checklist kept on this device. Try again."));
    m_status->show();
    redraw();
    if (failure)
        showMessage(*failure);
}
