/*
 * Lets the driver fill in an incident report, new or from a draft, and save it as a draft or
 * submit it. The constructor shows a loading card and starts load(), which replaces it with the
 * form or with an error card; m_body holds whichever is on show. The fields keep their own text
 * while the time of the incident lives in m_occurredAt, and draft() gathers both into the value
 * that run() works with. Online, run() saves the report and then submits it if asked; offline it
 * puts the same data into a queue. m_busy stops a second action from starting while one is under
 * way.
 */
#include "screens/driver/information/driver_report_incident_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/connectivity_status_service.h"
#include "backend/user_facing_error.h"
#include "incidents/driver_incidents_presentation.h"
#include "incidents/incident_service.h"
#include "incidents/incident_submission_outbox.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/picker_combo_box.h"

Q_LOGGING_CATEGORY(lcReportIncident, "plimsorra.driver.incident_report")

namespace {

QLabel *reportFieldLabel(QVBoxLayout *layout, const QString &text)
{
    QLabel *label
        = OfficeFonts::wrappedLabel(text, AppType::label, AppWeight::semiBold, AppPalette::slate);
    layout->addWidget(label);
    return label;
}

// The caption sits above the field as a separate label. Making the field its buddy links the two,
// and the accessible name repeats the caption because the placeholder is just an example of what
// to type.
QLineEdit *reportLineEdit(QVBoxLayout *layout, const char *name, const QString &label,
                          const QString &hint = QString())
{
    QLabel *caption = reportFieldLabel(layout, label);
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    layout->addWidget(edit);
    return edit;
}

QCheckBox *reportSwitch(QVBoxLayout *layout, const char *name, const QString &label)
{
    auto *box = new QCheckBox(label);
    box->setObjectName(QString::fromLatin1(name));
    box->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(AppPalette::css(AppPalette::ink)));
    layout->addWidget(box);
    return box;
}

// A free function that holds the service by value and touches nothing of the screen, so it can run
// on after the form is closed and needs no check that the screen still exists. A failure is logged
// and does not disturb the driver, who did not ask for this send.
QCoro::Task<> reportIncidentDrainQueue(std::shared_ptr<IncidentService> service)
{
    // Offline the queue waits for the connection's return, when the app-wide drain sends it.
    if (!ConnectivityStatusService::instance().isOnline())
        co_return;
    try {
        co_await service->drainSubmissionOutbox();
    } catch (...) {
        qCDebug(lcReportIncident).noquote()
            << "incident queue drain failed: " + platform::logSummaryOf(std::current_exception());
    }
}

} // namespace

// Members are initialised in the order of their declaration, so m_occurredAt, which copies
// m_startedAt, has to be declared after it. The two part ways later: the driver can change the
// time of the incident, while m_startedAt stays fixed and goes into the ids of queued operations.
DriverReportIncidentScreen::DriverReportIncidentScreen(platform::Router &router,
                                                       std::optional<QString> incidentId,
                                                       QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_service(std::make_shared<IncidentService>())
    , m_dialogs(std::make_unique<platform::ui::WidgetDialogs>(this))
    , m_incidentId(std::move(incidentId))
    , m_startedAt(platform::Clock::nowUtc())
    , m_occurredAt(m_startedAt)
{
    // An empty id counts as a new report. This has to come before the title is chosen and before
    // load() starts, as both go by m_incidentId.
    if (m_incidentId && m_incidentId->isEmpty())
        m_incidentId.reset();
    setObjectName(QStringLiteral("driverReportIncidentScreen"));
    m_frame = DriverPageFrame::fill(
        this, m_incidentId ? QStringLiteral("Edit draft") : QStringLiteral("Report incident"));
    m_frame->setBack(DriverPageFrame::backTo(m_router, AppRoutes::driverIncidents));
    // A placeholder at index 0 of the content, above the stretch. showLoadFailure() and
    // buildForm() retire it and insert their own widget at the same index.
    m_body = new AsyncStateCard(QString(), QStringLiteral("Loading…"), true);
    m_frame->content()->addWidget(m_body);
    m_frame->content()->addStretch(1);
    platform::runDetached(load(), QStringLiteral("incident report form"));
    // Reports queued earlier go out while the driver fills in this one.
    platform::runDetached(reportIncidentDrainQueue(m_service), QStringLiteral("incident queue"));
}

DriverReportIncidentScreen::~DriverReportIncidentScreen() = default;

// Takes ownership and destroys the previous object. It must not be given null, since pickDate()
// uses the pointer unchecked, nor be called while a date picker is open, since pickDate() is then
// waiting on the object replaced here.
void DriverReportIncidentScreen::setDialogs(std::unique_ptr<platform::ui::Dialogs> dialogs)
{
    m_dialogs = std::move(dialogs);
}

// Reads what the form needs and touches the screen again after the last await, once self is known
// to be alive. Unlike in the incident list, a failure to read the types fails the whole load:
// run() refuses a report without a type, so a form without them would be of no use.
QCoro::Task<> DriverReportIncidentScreen::load()
{
    QPointer<DriverReportIncidentScreen> self(this);
    // The service and the id are copied into the coroutine, because the members may be gone after
    // the first await.
    std::shared_ptr<IncidentService> service = m_service;
    const std::optional<QString> incidentId = m_incidentId;
    QList<IncidentType> types;
    std::optional<Incident> incident;
    std::optional<QString> failure;
    try {
        types = co_await service->listIncidentTypes();
        if (incidentId) {
            // The draft is picked out of the driver's own reports by its id. If none matches,
            // incident stays empty and buildForm() leaves the fields blank.
            const QList<Incident> mine = co_await service->listMyIncidents();
            for (const Incident &candidate : mine) {
                if (candidate.id == *incidentId) {
                    incident = candidate;
                    break;
                }
            }
        }
    } catch (...) {
        failure = UserFacingError::from(std::current_exception(),
                                        QStringLiteral("Unable to load the incident form."));
    }
    if (!self)
        co_return;
    // Cleared after a failure too. run() still does nothing then, because without a form draft()
    // finds no incident type.
    m_loading = false;
    if (failure) {
        showLoadFailure(*failure);
    } else {
        m_types = types;
        buildForm(incident);
    }
    emit loaded();
}

void DriverReportIncidentScreen::showLoadFailure(const QString &text)
{
    platform::ui::retireWidget(m_body);
    auto *box = new QWidget;
    auto *layout = OfficeLayouts::column(box, 12);
    auto *error = new AsyncStateCard(QStringLiteral("error_outline"), text);
    error->setObjectName(QStringLiteral("errorCard"));
    layout->addWidget(error);
    auto *back = new QPushButton(QStringLiteral("Back"));
    back->setObjectName(QStringLiteral("backButton"));
    // pop() returning false means there was no page to go back to, as when the form was opened
    // directly, so the incident list is opened instead.
    connect(back, &QPushButton::clicked, this, [this] {
        if (!m_router.pop())
            m_router.go(AppRoutes::driverIncidents);
    });
    layout->addWidget(back);
    m_body = box;
    m_frame->content()->insertWidget(0, box);
}

// Creates the fields, fills them from the draft if there is one, and then puts the card and the
// two buttons in place of the loading card. The member pointers set here are what draft(),
// setBusy() and showOccurredAt() test for null, so those can be called before the form exists.
void DriverReportIncidentScreen::buildForm(const std::optional<Incident> &incident)
{
    platform::ui::retireWidget(m_body);
    auto *fields = new QWidget;
    auto *layout = OfficeLayouts::column(fields, 8);

    reportFieldLabel(layout, QStringLiteral("Incident type"));
    m_type = new PickerComboBox;
    m_type->setObjectName(QStringLiteral("incidentTypeCombo"));
    m_type->setAccessibleName(QStringLiteral("Incident type"));
    // The id travels as the item's data: draft() reads it back from the current item, and the
    // prefill below finds the draft's type by it.
    for (const IncidentType &type : m_types)
        m_type->addItem(type.name, type.id);
    layout->addWidget(m_type);

    auto *dateRow = new QHBoxLayout;
    auto *dateLines = new QVBoxLayout;
    dateLines->setSpacing(AppSpacing::xxs);
    dateLines->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Date & time"), 15,
                                                   AppWeight::bold, AppPalette::ink));
    // Left empty until showOccurredAt() runs further down, when the draft's own time, if any, has
    // been taken over.
    m_occurredLabel = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::regular,
                                                AppPalette::slate);
    m_occurredLabel->setObjectName(QStringLiteral("occurredAtLabel"));
    dateLines->addWidget(m_occurredLabel);
    dateRow->addLayout(dateLines, 1);
    auto *pick = new QToolButton;
    pick->setObjectName(QStringLiteral("pickDateButton"));
    pick->setIcon(MaterialIcons::icon(QStringLiteral("edit_calendar"), 24, AppPalette::brandBlue));
    pick->setToolTip(QStringLiteral("Change date"));
    pick->setAccessibleName(QStringLiteral("Change date"));
    pick->setAutoRaise(true);
    connect(pick, &QToolButton::clicked, this,
            [this] { platform::runDetached(pickDate(), QStringLiteral("incident date")); });
    dateRow->addWidget(pick);
    layout->addLayout(dateRow);

    m_location = reportLineEdit(layout, "locationEdit", QStringLiteral("Location description"),
                                QStringLiteral("Road name, landmark or depot"));
    reportFieldLabel(layout, QStringLiteral("Description"));
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionEdit"));
    m_description->setAccessibleName(QStringLiteral("Description"));
    // Tab moves on to the next field instead of typing a tab character, so the form can be walked
    // through by keyboard.
    m_description->setTabChangesFocus(true);
    // Room for four lines of text plus 16 pixels for the surroundings: a line spacing of 18 gives
    // 4 * 18 + 16 = 88. Longer text scrolls inside the field.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 4 + 16);
    layout->addWidget(m_description);
    m_weather = reportLineEdit(layout, "weatherEdit", QStringLiteral("Weather"));
    m_road = reportLineEdit(layout, "roadConditionsEdit", QStringLiteral("Road conditions"));
    m_injuries = reportLineEdit(layout, "injuriesEdit", QStringLiteral("Injuries"));
    m_actions
        = reportLineEdit(layout, "immediateActionsEdit", QStringLiteral("Immediate actions taken"));
    m_emergency = reportSwitch(layout, "emergencyServicesCheckBox",
                               QStringLiteral("Emergency services attended"));
    m_passengers
        = reportSwitch(layout, "passengersCheckBox", QStringLiteral("Passengers involved"));

    if (incident) {
        m_location->setText(incident->locationDescription.value_or(QString()));
        m_description->setPlainText(incident->description.value_or(QString()));
        m_weather->setText(incident->weather.value_or(QString()));
        m_road->setText(incident->roadConditions.value_or(QString()));
        m_injuries->setText(incident->injuriesDescription.value_or(QString()));
        m_actions->setText(incident->immediateActions.value_or(QString()));
        m_emergency->setChecked(incident->emergencyServicesAttended);
        m_passengers->setChecked(incident->passengersInvolved);
        // m_occurredAt is kept in UTC, and pickDate() converts it to local time and back.
        m_occurredAt = incident->occurredAt.toUtc();
        // findData() returns -1 when the draft's type is not among those offered, and the
        // selection is then left as it was.
        const int index = m_type->findData(incident->incidentTypeId);
        if (index >= 0)
            m_type->setCurrentIndex(index);
    }
    showOccurredAt();

    auto *box = new QWidget;
    auto *column = OfficeLayouts::column(box, 12);
    auto *card = new DriverHomeSurfaceCard(fields);
    card->setObjectName(QStringLiteral("incidentFormCard"));
    column->addWidget(card);
    m_saveDraft = new QPushButton(QStringLiteral("Save draft"));
    m_saveDraft->setObjectName(QStringLiteral("saveDraftButton"));
    m_saveDraft->setStyleSheet(
        QStringLiteral("QPushButton { min-height: 48px; border-radius: 14px; font-weight: 700; "
                       "background: white; color: %1; border: 1px solid %1; }"
                       "QPushButton:disabled { color: %2; border-color: %2; }")
            .arg(AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::grey)));
    // Both buttons end up in run() and differ in the action alone, so the checks and the busy
    // state are shared.
    connect(m_saveDraft, &QPushButton::clicked, this, [this] {
        platform::runDetached(run(Action::saveDraft), QStringLiteral("save incident draft"));
    });
    column->addWidget(m_saveDraft);
    m_submit = new DriverPremiumCtaButton(
        QStringLiteral("Submit"),
        [this] { platform::runDetached(run(Action::submit), QStringLiteral("submit incident")); },
        true, false, QStringLiteral("Saving…"), QStringLiteral("send"));
    m_submit->setObjectName(QStringLiteral("submitButton"));
    column->addWidget(m_submit);
    m_body = box;
    m_frame->content()->insertWidget(0, box);
}

void DriverReportIncidentScreen::showOccurredAt()
{
    if (m_occurredLabel)
        m_occurredLabel->setText(DriverIncidentsPresentation::occurredAtText(m_occurredAt));
}

// Takes a snapshot of the form and can be called at any stage: run() does so before it checks
// m_loading. While there is no form, the missing combo leaves incidentTypeId unset, and run()
// stops on that.
IncidentDraft DriverReportIncidentScreen::draft() const
{
    IncidentDraft draft;
    draft.id = m_incidentId;
    if (m_type && m_type->currentIndex() >= 0)
        draft.incidentTypeId = m_type->currentData().toString();
    draft.occurredAt = m_occurredAt;
    // The result is trimmed and has a value even for an untouched field: " Depot 4 " becomes
    // "Depot 4", and blanks become an empty string, not none.
    const auto text = [](const QString &value) { return std::optional<QString>(value.trimmed()); };
    draft.locationDescription = text(m_location ? m_location->text() : QString());
    draft.description = text(m_description ? m_description->toPlainText() : QString());
    draft.weather = text(m_weather ? m_weather->text() : QString());
    draft.roadConditions = text(m_road ? m_road->text() : QString());
    draft.injuriesDescription = text(m_injuries ? m_injuries->text() : QString());
    draft.immediateActions = text(m_actions ? m_actions->text() : QString());
    draft.emergencyServicesAttended = m_emergency && m_emergency->isChecked();
    draft.passengersInvolved = m_passengers && m_passengers->isChecked();
    return draft;
}

// Sets the flag that run() and pickDate() check, along with the look of both buttons, so the two
// cannot drift apart.
void DriverReportIncidentScreen::setBusy(bool busy)
{
    m_busy = busy;
    if (m_submit)
        m_submit->setState(!busy, busy);
    if (m_saveDraft)
        m_saveDraft->setEnabled(!busy);
}

QCoro::Task<> DriverReportIncidentScreen::pickDate()
{
    if (m_busy)
        co_return;
    QPointer<DriverReportIncidentScreen> self(this);
    // The picker works in the driver's local days, which can differ from the UTC date. If the
    // report says 3 May 14:35 and the driver picks 1 May, it becomes 1 May 14:35 local time,
    // converted back to UTC.
    const platform::DateTime local = m_occurredAt.toLocal();
    platform::ui::DatePickRequest request;
    request.title = QStringLiteral("Date of incident");
    request.initial = local.date();
    request.first = QDate(2020, 1, 1);
    // The last day on offer is the local date 24 hours from now, normally tomorrow: on 10 June the
    // picker ends at 11 June.
    request.last = platform::Clock::nowUtc().addSeconds(24 * 3600).toLocal().date();
    const std::optional<QDate> picked = co_await m_dialogs->pickDate(request);
    // No date means the picker was cancelled, and the time stays as it was.
    if (!self || !picked)
        co_return;
    // The driver picks a day; the time of day they see stays as it was.
    m_occurredAt = platform::DateTime::local(picked->year(), picked->month(), picked->day(),
                                             local.hour(), local.minute())
                       .toUtc();
    showOccurredAt();
}

// Carries out both buttons' actions. Without a workplace, a driver or an incident type it ends
// silently, with no message and no actionFinished; once past those checks it emits actionFinished
// on success and on failure alike, provided the screen still exists.
QCoro::Task<> DriverReportIncidentScreen::run(Action action)
{
    const DriverInformationSender sender = driverInformationSender();
    // Taken before the first await, so what is sent is the form as it stood at the tap, even if
    // the driver goes on typing.
    const IncidentDraft form = draft();
    if (m_busy || m_loading || !sender.workplaceId || !sender.driverId || !form.incidentTypeId)
        co_return;
    QPointer<DriverReportIncidentScreen> self(this);
    std::shared_ptr<IncidentService> service = m_service;
    const bool submitting = action == Action::submit;
    // No await lies between the check of m_busy and this call, so a second tap cannot slip in and
    // start the same action twice.
    setBusy(true);
    std::optional<QString> failure;
    QString message;
    try {
        if (ConnectivityStatusService::instance().isOnline()) {
            const Incident saved = co_await service->upsertIncident(form);
            // Kept at once: a failed submit retried from here saves over this report.
            if (self)
                m_incidentId = saved.id;
            // Submitting works on a stored report, so the save above has to finish first and
            // supply the id. If the submit then fails, the catch below reports it and the driver
            // stays on the form.
            if (submitting) {
                const QString savedId = saved.id;
                co_await service->submitIncident(savedId);
            } else {
                // A message is set for a saved draft alone; after an online submit it stays empty
                // and none is shown.
                message = QStringLiteral("Draft saved.");
            }
        } else {
            const PendingIncidentAction queued
                = submitting ? PendingIncidentAction::submit : PendingIncidentAction::saveDraft;
            // m_startedAt does not change while the form is open, so repeating an action on the
            // same report asks for the operation id with the same inputs. m_occurredAt would not
            // serve here, since picking another day changes it.
            const QString operationId
                = PendingIncidentSubmission::operationIdFor(queued, form.id, m_startedAt);
            const Json payload = form.toPayload();
            if (submitting) {
                // queueSubmit() is given a plain id, so a report that has none yet goes in as
                // "pending". The draft branch passes form.id on as it is, set or not.
                const QString incidentId = form.id.value_or(QStringLiteral("pending"));
                co_await service->queueSubmit(operationId, *sender.workplaceId, *sender.driverId,
                                              incidentId, payload);
                message = QStringLiteral("Submission queued — will send when online.");
            } else {
                co_await service->queueDraftSubmission(operationId, *sender.workplaceId,
                                                       *sender.driverId, form.id, payload);
                message = QStringLiteral("Draft saved offline — will sync later.");
            }
        }
    } catch (...) {
        // The text is kept for later because the screen may no longer exist here; it is shown
        // after the check below.
        failure = UserFacingError::from(std::current_exception(),
                                        submitting ? QStringLiteral("Could not submit the report.")
                                                   : QStringLiteral("Could not save the draft."));
    }
    if (!self)
        co_return;
    // Comes before the failure branch, so the buttons work again and the driver can retry with the
    // entries still in place.
    setBusy(false);
    if (failure) {
        platform::ui::showTransientMessage(window(), *failure);
        emit actionFinished();
        co_return;
    }
    // Shown on the window and not on this screen, which is left a few lines below.
    if (!message.isEmpty())
        platform::ui::showTransientMessage(window(), message);
    // Emitted before the route changes, because go() takes the driver off this screen and nothing
    // of it should be needed afterwards.
    emit actionFinished();
    m_router.go(AppRoutes::driverIncidents);
}
