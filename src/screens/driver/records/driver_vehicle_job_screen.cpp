/*
 * Lets a driver carry out one vehicle job: a run out, in two steps with readings at start and end,
 * or a cleaning job, closed by one button. load() reads the job, render() rebuilds the body from
 * m_job and m_vehicle, and renderState() updates texts, busy flags and the error in place, so
 * typed input survives. startRunOut() saves the first step and reloads; complete() saves the end
 * and leaves the page. Both share m_busy, which admits one save at a time, and hold a QPointer
 * because the screen may be gone after a co_await.
 */
#include "screens/driver/records/driver_vehicle_job_screen.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "app/driver_geofence_controller.h"
#include "backend/user_facing_error.h"
#include "checks/odometer_reading.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/vehicle_service.h"
#include "pages/driver/driver_vehicle_job_presentation.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/routing/router.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/mileage_override_prompt.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"

namespace {

using JobTexts = DriverVehicleJobPresentation;

// The object name goes on the card, not on the body inside it, which keeps whatever name its
// builder gave it.
QWidget *jobCardOf(QWidget *body, const char *name, bool highlighted = false)
{
    auto *card = new DriverHomeSurfaceCard(body, QMargins(16, 14, 16, 14), highlighted);
    card->setObjectName(QString::fromLatin1(name));
    return card;
}

QWidget *jobTextCard(const char *name, const QString &text)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, 15, AppWeight::semiBold, AppPalette::ink);
    label->setObjectName(QStringLiteral("textLabel"));
    return jobCardOf(label, name);
}

QWidget *jobReadingsCard(const char *name, const QString &title, const QString &line)
{
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body, 4);
    layout->addWidget(OfficeFonts::wrappedLabel(title, 15, AppWeight::bold, AppPalette::ink));
    QLabel *readings
        = OfficeFonts::wrappedLabel(line, AppType::body, AppWeight::regular, AppPalette::slate);
    readings->setObjectName(QStringLiteral("readingsLabel"));
    layout->addWidget(readings);
    return jobCardOf(body, name);
}

// Makes a notes field that starts from what *text holds and writes each edit straight back to it,
// so the words outlive a rebuilt body. text must stay valid as long as the field can change; the
// callers pass a member of the screen, which is also the context.
QPlainTextEdit *jobNotesField(const char *name, const QString &label, const QString &hint,
                              int lines, QString *text, QWidget *context)
{
    auto *field = new QPlainTextEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    // Filled before textChanged is connected, so the initial text is not written back.
    field->setPlainText(*text);
    // Tab moves on to the next control; by default the editor would insert it as a character and
    // keep the keyboard focus.
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    // The height runs from two lines to the number asked for, plus 16 pixels. With a line spacing
    // of 20 and lines at 4, the field is between 56 and 96 pixels high.
    field->setMinimumHeight(line * 2 + 16);
    field->setMaximumHeight(line * lines + 16);
    QObject::connect(field, &QPlainTextEdit::textChanged, context,
                     [field, text] { *text = field->toPlainText(); });
    return field;
}

// The tick row: the whole row flips the confirmation.
class JobConfirmRow final : public QAbstractButton
{
public:
    JobConfirmRow(const QString &text, bool checked, QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("run-out-complete-confirm"));
        setAccessibleName(text);
        setCheckable(true);
        // Set before toggled is connected, so no signal restyles the row yet; the explicit
        // restyle() at the end of the constructor gives the box its first icon.
        setChecked(checked);
        // A button keeps its one-line width by default; the row must wrap on a phone instead
        // of pushing the page sideways, and grow to the lines it wraps to.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(10);
        m_box = MaterialIcons::label(QString(), 24, AppPalette::brandBlue);
        // Both labels let the mouse through, so a click on the icon or on the words lands on the
        // button and toggles it.
        m_box->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(m_box, 0, Qt::AlignTop);
        QLabel *label
            = OfficeFonts::wrappedLabel(text, AppType::body, AppWeight::semiBold, AppPalette::ink);
        label->setObjectName(QStringLiteral("confirmLabel"));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(label, 1);
        connect(this, &QAbstractButton::toggled, this, [this] { restyle(); });
        restyle();
    }
    // The content sits in child labels, so the layout that holds them is what knows the size the
    // row needs.
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // QAbstractButton leaves paintEvent pure virtual, so it has to be defined. The child labels
    // draw themselves and nothing remains to be painted here.
    void paintEvent(QPaintEvent *) override { }

private:
    // The box is an icon label, so ticking it means swapping the icon's name for the other one.
    void restyle()
    {
        m_box->setText(isChecked() ? QStringLiteral("check_box")
                                   : QStringLiteral("check_box_outline_blank"));
    }
    QLabel *m_box = nullptr;
};

} // namespace

DriverVehicleJobScreen::DriverVehicleJobScreen(platform::Router &router, QString jobId,
                                               QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_jobId(std::move(jobId))
{
    setObjectName(QStringLiteral("driverVehicleJobScreen"));
    m_loader = new DriverPageLoader(this, QStringLiteral("Job"), [this] {
        // While the job is read again the form stays as the driver has filled it in.
        if (m_loader->isLoading()) {
            renderState();
            return;
        }
        // Reached when the read has ended, well or badly. A failure drops the previous job and
        // vehicle, so the page shows the message instead of a form for data that could not be
        // confirmed.
        m_everLoaded = true;
        if (m_loader->failure()) {
            m_job.reset();
            m_vehicle.reset();
        }
        render();
    });
    m_loader->setFailureText(
        [](const std::exception_ptr &failure) { return UserFacingError::from(failure); });
    connect(m_loader, &DriverPageLoader::loaded, this, &DriverVehicleJobScreen::loaded);
    m_frame = m_loader->frame();
    m_frame->hideTitle();
    // The frame's own reload clears the last error as reload() does, but hands back the task, so
    // the frame can wait for its end.
    m_frame->setReload([this]() -> QCoro::Task<> {
        m_error.reset();
        return runLoad();
    });
    auto *overview = new QWidget;
    auto *row = OfficeLayouts::row(overview, 12);
    row->addWidget(new DriverHubLeadingAction([this] { goBack(); }), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    m_title = OfficeFonts::wrappedLabel(QString(), 19, AppWeight::bold, AppPalette::ink);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    texts->addWidget(m_title);
    m_subtitle = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::regular,
                                           AppPalette::slate);
    m_subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    row->addWidget(driverRefreshButton([this] { reload(); }, this), 0, Qt::AlignTop);
    m_frame->content()->addWidget(jobCardOf(overview, "jobOverviewCard", true));
    // m_job is still empty here, so this draws the page without a job until the read started next
    // comes back.
    render();
    reload();
}

DriverVehicleJobScreen::~DriverVehicleJobScreen() = default;

void DriverVehicleJobScreen::reload()
{
    m_error.reset();
    platform::runDetached(runLoad(), QStringLiteral("driver vehicle job"));
}

// The id is taken by value, as the coroutine may outlive the caller's string. A run out also needs
// its vehicle, and a missing one throws, which fails the read as a whole. A job of another kind
// leaves vehicle empty.
QCoro::Task<DriverVehicleJobScreen::Data> DriverVehicleJobScreen::load(QString jobId)
{
    DriverVehicleJobService jobs;
    // Named first: g++ 12 mishandles a co_await inside a braced initialiser.
    Data data;
    data.job = co_await jobs.getJob(jobId);
    if (data.job.kind == DriverVehicleJobKind::runOut) {
        VehicleService vehicles;
        data.vehicle = co_await vehicles.getVehicleById(data.job.vehicleId);
        if (!data.vehicle)
            throw platform::StateError(QStringLiteral("This vehicle could not be found."));
    }
    co_return data;
}

QCoro::Task<> DriverVehicleJobScreen::runLoad()
{
    // Job and vehicle are replaced together, so the two members stay a matching pair.
    return m_loader->load(load(m_jobId), [this](Data data) {
        m_job = data.job;
        m_vehicle = data.vehicle;
    });
}

bool DriverVehicleJobScreen::isLoading() const
{
    return m_loader->isLoading();
}

// When pop() reports that it did not go back, the driver is sent to the tasks page instead.
void DriverVehicleJobScreen::goBack()
{
    if (!m_router.pop())
        m_router.go(AppRoutes::driverTasks);
}

// Saves the start readings. After a success the job is read again, and once it carries a start
// mileage jobBody() offers the end form. After a failure the form is left as it is and the message
// appears below it.
QCoro::Task<> DriverVehicleJobScreen::startRunOut(RunOutReadingsValue readings)
{
    // Turns away a second submit while a save is running, and a call with no job loaded.
    if (m_busy || !m_job)
        co_return;
    QPointer<DriverVehicleJobScreen> self(this);
    m_busy = true;
    m_error.reset();
    renderState();
    // Copied before the await, because a reload that fails in the meantime resets m_job.
    const QString jobId = m_job->id;
    std::optional<QString> failure;
    try {
        DriverVehicleJobService jobs;
        const std::optional<AdBlueLevelReading> adBlue = readings.adblueLevel;
        co_await jobs.startRunOut(jobId, readings.mileage, readings.fuelLevel, adBlue);
    } catch (...) {
        // Just the message is kept here, in a local; the members are not touched until the self
        // check below has passed.
        failure = UserFacingError::from(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared on both paths, so after a failure the driver can send the same readings again.
    m_busy = false;
    if (failure) {
        m_error = failure;
        renderState();
        co_return;
    }
    reload();
}

// Completes either kind of job: runOut adds the confirmation, the mileage question and the end
// readings, while a cleaning job goes straight to the save with its notes. Each early return that
// follows m_busy being set either clears it first or finds the screen gone.
QCoro::Task<> DriverVehicleJobScreen::complete(bool runOut,
                                               std::optional<RunOutReadingsValue> endReadings)
{
    if (m_busy || !m_job)
        co_return;
    // Checked before m_busy is set, so the refusal has nothing to undo. The form is told of the
    // same condition in renderState(); this check also covers a submit that gets here without the
    // tick.
    if (runOut && !m_confirmed) {
        m_error = JobTexts::confirmFirstMessage;
        renderState();
        co_return;
    }
    QPointer<DriverVehicleJobScreen> self(this);
    m_busy = true;
    m_error.reset();
    renderState();
    const QString jobId = m_job->id;
    // Worked out now, while m_job is known to be set. The steps after the awaits use these copies
    // and do not go back to m_job.
    std::optional<QString> notes = JobTexts::completedNotes(runOut, m_notes, m_job->notes);
    // An odometer does not run back over a run: an end below the start is a slip or a replaced
    // clock, and the driver says which before it goes to the office.
    const std::optional<double> started = m_job->startMileage;
    // With a start of 1200, an end of 1150 brings up the question, while 1200 or more goes
    // straight on. If either reading is missing there is nothing to compare and the question is
    // skipped.
    if (runOut && endReadings && started && endReadings->mileage < *started) {
        // The start line needs a unit even when no vehicle is loaded, and kilometres are used
        // then.
        const OdometerUnit unit = m_vehicle ? m_vehicle->odometerUnit : OdometerUnit::km;
        const std::optional<QString> startLine
            = QStringLiteral("Start of run: ") + OdometerReading::formatWithUnit(started, unit);
        const std::optional<QString> warning;
        // m_busy stays true while the prompt is open, so the form cannot be sent a second time
        // behind it. If the driver does not confirm, the flag is cleared and nothing is saved.
        const bool confirmed
            = co_await MileageOverridePrompt::ask(this, warning, startLine, &m_overrideReason);
        if (!self)
            co_return;
        if (!confirmed) {
            m_busy = false;
            renderState();
            co_return;
        }
        // The reason travels inside the notes, since completeJob() is given no separate argument
        // for it.
        notes = JobTexts::withMileageOverride(notes, m_overrideReason);
    }
    // These stay empty for a cleaning job, so completeJob() is called without readings.
    std::optional<double> mileage;
    std::optional<FuelLevelReading> fuel;
    std::optional<AdBlueLevelReading> adBlue;
    if (runOut && endReadings) {
        mileage = endReadings->mileage;
        fuel = endReadings->fuelLevel;
        adBlue = endReadings->adblueLevel;
    }
    std::optional<QString> failure;
    try {
        DriverVehicleJobService jobs;
        co_await jobs.completeJob(jobId, notes, mileage, fuel, adBlue);
    } catch (...) {
        failure = UserFacingError::from(std::current_exception());
    }
    // This stands before the self check, so closing the screen during the save does not lose the
    // notice that the run is over. A failed save or a cleaning job skips it.
    if (!failure && runOut) {
        // The attendance engine may clock the driver out; the screen does not wait for it.
        platform::runDetached(DriverGeofenceController::instance().onRunOutCompleted(),
                              QStringLiteral("run out completed"));
    }
    if (!self)
        co_return;
    // A failure frees the form for another try. After a success m_busy is left set, so nothing
    // more is sent while the page is being left.
    if (failure) {
        m_busy = false;
        m_error = failure;
        renderState();
        co_return;
    }
    goBack();
}

// Called when the tick row is toggled. It refreshes in place, because render() would rebuild the
// form along with the very row that is sending the signal. Ticking also clears the message that
// asked for the tick; unticking leaves an error standing.
void DriverVehicleJobScreen::setConfirmed(bool confirmed)
{
    m_confirmed = confirmed;
    if (confirmed)
        m_error.reset();
    renderState();
}

// Builds the extra section of the end form and needs m_job to be set. m_confirmed and m_notes seed
// the new controls, so a redraw brings back what the driver had already ticked and typed.
QWidget *DriverVehicleJobScreen::completionConfirm()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("runOutCompletionConfirm"));
    auto *layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, AppSpacing::sm, 0, AppSpacing::sm);
    layout->setSpacing(AppSpacing::sm);
    layout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Reason for this run out"), 15,
                                                AppWeight::bold, AppPalette::ink));
    QLabel *reason = OfficeFonts::wrappedLabel(JobTexts::reasonText(m_job->notes), AppType::body,
                                               AppWeight::regular, AppPalette::slate);
    reason->setObjectName(QStringLiteral("reasonLabel"));
    layout->addWidget(reason);
    auto *tick = new JobConfirmRow(JobTexts::confirmText(m_job->notes), m_confirmed);
    connect(tick, &QAbstractButton::toggled, this, [this](bool on) { setConfirmed(on); });
    m_tickRow = tick;
    layout->addWidget(tick);
    layout->addWidget(new QLabel(QStringLiteral("Additional notes (optional)")));
    layout->addWidget(
        jobNotesField("runOutNotesEdit", QStringLiteral("Additional notes (optional)"),
                      QStringLiteral("Anything else the office should know"), 4, &m_notes, this));
    return block;
}

// Needs m_job. The step of an open run out is read from startMileage: while it is empty the start
// form is shown, and with a value such as 1200 the start card and the end form are. A job that is
// no longer open returns early, so m_form, m_cta and m_errorLabel stay null.
QWidget *DriverVehicleJobScreen::jobBody()
{
    const DriverVehicleJob &job = *m_job;
    const bool runOut = job.kind == DriverVehicleJobKind::runOut;
    auto *body = new QWidget;
    auto *layout = OfficeLayouts::column(body, 12);
    if (runOut && job.startMileage)
        layout->addWidget(
            jobReadingsCard("startReadingsCard", QStringLiteral("Start of run"),
                            JobTexts::readingsLine(job.startMileage, job.startFuelLevel,
                                                   job.startAdBlueLevel, m_vehicle)));
    if (runOut && job.endMileage)
        layout->addWidget(jobReadingsCard("endReadingsCard", QStringLiteral("End of run"),
                                          JobTexts::readingsLine(job.endMileage, job.endFuelLevel,
                                                                 job.endAdBlueLevel, m_vehicle)));
    if (job.status != DriverVehicleJobStatus::open) {
        layout->addWidget(jobTextCard("jobStateCard",
                                      job.status == DriverVehicleJobStatus::completed
                                          ? QStringLiteral("This job is complete.")
                                          : QStringLiteral("This job was cancelled.")));
        // value_or() makes missing notes count as blank, so the dereference is reached only when
        // there is text. Notes made of spaces alone give no card either.
        if (!job.completedNotes.value_or(QString()).trimmed().isEmpty())
            layout->addWidget(jobTextCard("completedNotesCard", *job.completedNotes));
        return body;
    }
    if (runOut) {
        const bool started = job.startMileage.has_value();
        RunOutReadingsForm::Ids ids;
        // The ids differ by step: a started run gives run-out-end-mileage, one not yet started
        // run-out-start-mileage.
        const QString prefix
            = started ? QStringLiteral("run-out-end-") : QStringLiteral("run-out-start-");
        ids.mileage = prefix + QStringLiteral("mileage");
        ids.fuel = prefix + QStringLiteral("fuel");
        ids.adblue = prefix + QStringLiteral("adblue");
        // The form keeps the submit handler, so it holds a QPointer instead of this and does
        // nothing once the screen has gone.
        QPointer<DriverVehicleJobScreen> self(this);
        RunOutReadingsForm::Submit submit;
        if (started) {
            submit = [self](RunOutReadingsValue value) -> QCoro::Task<> {
                const std::optional<RunOutReadingsValue> end = value;
                if (self)
                    co_await self->complete(true, end);
            };
        } else {
            submit = [self](RunOutReadingsValue value) -> QCoro::Task<> {
                if (self)
                    co_await self->startRunOut(value);
            };
        }
        m_form = new RunOutReadingsForm(
            started ? QStringLiteral("End of run") : QStringLiteral("Start of run"), ids,
            started ? QStringLiteral("Complete run out") : QStringLiteral("Start run out"),
            std::move(submit));
        m_form->setVehicle(m_vehicle);
        if (started)
            m_form->setExtraSection(completionConfirm());
        layout->addWidget(jobCardOf(m_form, "runOutFormCard"));
    } else {
        auto *notes = new QWidget;
        auto *notesLayout = OfficeLayouts::column(notes);
        notesLayout->addWidget(new QLabel(QStringLiteral("Notes (optional)")));
        notesLayout->addWidget(
            jobNotesField("cleaningNotesEdit", QStringLiteral("Notes (optional)"),
                          QStringLiteral("Anything the office should know"), 5, &m_notes, this));
        layout->addWidget(jobCardOf(notes, "cleaningNotesCard"));
        auto *cta = new DriverPremiumCtaButton(
            QStringLiteral("Mark complete"),
            [this] {
                // The button takes a plain callback that cannot await, so the coroutine runs
                // detached. complete() catches a failed save itself and puts the message in
                // m_error.
                platform::runDetached(complete(false, std::nullopt),
                                      QStringLiteral("complete cleaning job"));
            },
            true, false, QStringLiteral("Saving…"));
        cta->setObjectName(QStringLiteral("markCompleteButton"));
        m_cta = cta;
        layout->addWidget(cta);
    }
    // Shared by both kinds of job and created empty; renderState() fills it and hides it while
    // there is no error.
    m_errorLabel
        = OfficeFonts::wrappedLabel(QString(), AppType::body, AppWeight::semiBold, AppPalette::red);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    layout->addWidget(m_errorLabel);
    return body;
}

void DriverVehicleJobScreen::render()
{
    // The pointers to the old body's widgets are dropped before the body is renewed. Those that
    // the new body does not set stay null, and renderState() passes over them.
    m_form = nullptr;
    m_cta = nullptr;
    m_errorLabel = nullptr;
    m_tickRow = nullptr;
    QVBoxLayout *layout = m_frame->renewBody();
    const std::optional<QString> &failure = m_loader->failure();
    // The second argument is true while there is neither a job nor a failure. The block below
    // dereferences m_job, so it depends on the helper returning true in that state and after a
    // failure.
    if (!driverStateShown(layout, !m_job && !failure, QStringLiteral("Loading job…"), failure)) {
        auto *info = new QWidget;
        auto *infoLayout = OfficeLayouts::column(info, 4);
        infoLayout->addWidget(OfficeFonts::wrappedLabel(m_job->taskTitle(), AppType::bodyLarge,
                                                        AppWeight::bold, AppPalette::ink));
        if (const std::optional<QString> due = JobTexts::dueLine(*m_job)) {
            QLabel *dueLabel = OfficeFonts::wrappedLabel(*due, AppType::body, AppWeight::semiBold,
                                                         AppPalette::ink);
            dueLabel->setObjectName(QStringLiteral("dueLabel"));
            infoLayout->addWidget(dueLabel);
        }
        if (!m_job->notes.value_or(QString()).trimmed().isEmpty())
            infoLayout->addWidget(OfficeFonts::wrappedLabel(*m_job->notes, AppType::body,
                                                            AppWeight::regular, AppPalette::ink));
        if (m_job->kind == DriverVehicleJobKind::runOut)
            infoLayout->addWidget(OfficeFonts::wrappedLabel(
                QStringLiteral("This run out is a separate job. It does not change the vehicle on "
                               "your current plimsorra."),
                AppType::label, AppWeight::regular, AppPalette::slate));
        layout->addWidget(jobCardOf(info, "jobInfoCard"));
        layout->addWidget(jobBody());
    }
    layout->addStretch(1);
    // The widgets just built know nothing of the busy flag, the confirmation or the error, so this
    // has to follow the rebuild.
    renderState();
}

// Brings the existing widgets up to date without replacing any, which keeps focus and typed text.
// It works with or without a body, since the form, button and error label are each tested first.
void DriverVehicleJobScreen::renderState()
{
    m_title->setText(JobTexts::title(m_job));
    // The loading subtitle is meant for the first read; once m_everLoaded is set, a later read no
    // longer asks for it.
    m_subtitle->setText(JobTexts::subtitle(m_job, m_loader->isLoading() && !m_everLoaded));
    if (m_form) {
        m_form->setState(true, m_busy);
        // Only the end of a run waits for the driver's confirmation.
        m_form->setFurtherCondition(!m_job || !m_job->startMileage || m_confirmed);
    }
    // The cast gives null when the body has no such button, as with a run out or a closed job.
    if (auto *cta = qobject_cast<DriverPremiumCtaButton *>(m_cta))
        cta->setState(true, m_busy);
    if (m_errorLabel) {
        m_errorLabel->setText(m_error.value_or(QString()));
        m_errorLabel->setVisible(m_error.has_value());
    }
}
