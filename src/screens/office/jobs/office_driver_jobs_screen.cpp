/*
 * Shows the list of driver jobs, filtered by status, and the detail of one job with its cancel
 * button. Both screens work alike: reload() puts up a loading card and starts load() with a new
 * ticket, and load() drops a result that is no longer current, or else shows a failure card or the
 * content through showBody(). A row in the list opens the detail by job id, and the detail reads
 * the job afresh rather than receiving it. Cancelling leaves the detail screen on success and
 * redraws it with an error on failure.
 */
#include "screens/office/jobs/office_driver_jobs_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "fleet/driver_vehicle_job_service.h"
#include "pages/office/office_driver_jobs_presentation.h"
#include "platform/async/detached.h"
#include "platform/errors/errors.h"
#include "platform/ui/retire_widget.h"
#include "screens/office/office_scaffold.h"
#include "widgets/async_state_card.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_tinted_row.h"
#include "widgets/surface_cards.h"

Q_LOGGING_CATEGORY(lcOfficeDriverJobs, "plimsorra.office.driver_jobs")

namespace {

namespace JobsText = OfficeDriverJobsPresentation;

QToolButton *driverJobsIconButton(const QString &icon, const QString &tip,
                                  const QString &objectName)
{
    auto *button = new QToolButton;
    button->setObjectName(objectName);
    button->setIcon(MaterialIcons::icon(icon, 22, AppPalette::brandBlue));
    button->setIconSize(QSize(22, 22));
    // The button has an icon and no text, so the same words serve as tooltip and as the name a
    // screen reader speaks.
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame *driverJobsDivider()
{
    auto *rule = new QFrame;
    rule->setObjectName(QStringLiteral("jobDivider"));
    rule->setFixedHeight(1);
    rule->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppPalette::css(AppPalette::borderBlue)));
    return rule;
}

QLabel *driverJobsLabel(const QString &text, int size, AppWeight::Weight weight,
                        const QColor &color, const QString &objectName)
{
    QLabel *label = OfficeFonts::wrappedLabel(text, size, weight, color);
    label->setObjectName(objectName);
    return label;
}

// A readings block of the detail: its label, then the mileage and fluids, or "Not recorded yet".
QWidget *driverJobsReadings(const QString &label, const std::optional<double> &mileage,
                            const std::optional<FuelLevelReading> &fuel,
                            const std::optional<AdBlueLevelReading> &adBlue,
                            const QString &objectName)
{
    auto *block = new QWidget;
    block->setObjectName(objectName);
    auto *column = OfficeLayouts::column(block, 2);
    column->addWidget(driverJobsLabel(label, AppType::body, AppWeight::bold, AppPalette::ink,
                                      QStringLiteral("readingsTitleLabel")));
    column->addWidget(driverJobsLabel(JobsText::readingsText(mileage, fuel, adBlue), AppType::body,
                                      AppWeight::regular, AppPalette::slate,
                                      QStringLiteral("readingsValueLabel")));
    return block;
}

// What a failed read of the jobs, or of one job, shows in place of the body.
QWidget *jobsFailureCard(const std::exception_ptr &failure)
{
    return new AsyncStateCard(QStringLiteral("error_outline"), UserFacingError::from(failure));
}

} // namespace

// The kind is fixed for the life of the screen and shapes its title, its query and the allocation
// route, while the status changes with the chips. The body holder has to be in place before the
// closing reload(), which shows the loading card at once.
OfficeDriverJobsScreen::OfficeDriverJobsScreen(std::optional<DriverVehicleJobKind> kind,
                                               QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("officeDriverJobsScreen"));
    auto *refresh = driverJobsIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                         QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, this, &OfficeDriverJobsScreen::reload);
    auto *allocate = driverJobsIconButton(QStringLiteral("add"), QStringLiteral("Allocate"),
                                          QStringLiteral("allocateButton"));
    connect(allocate, &QToolButton::clicked, this,
            [this] { platform::runDetached(openAllocation(), QStringLiteral("job allocation")); });

    auto *page = new QWidget;
    auto *column = OfficeLayouts::column(page, 16);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(AppSpacing::sm);
    for (const DriverVehicleJobStatus status :
         {DriverVehicleJobStatus::open, DriverVehicleJobStatus::completed,
          DriverVehicleJobStatus::cancelled}) {
        auto *chip = new QPushButton(JobsText::statusLabel(status));
        chip->setObjectName(QStringLiteral("statusChip"));
        chip->setAccessibleName(JobsText::statusLabel(status));
        chip->setCheckable(true);
        // The chip matching the initial m_status starts checked, so the chips agree with the first
        // load before anything is clicked.
        chip->setChecked(status == m_status);
        OfficeChips::applyChoiceStyle(chip);
        connect(chip, &QPushButton::clicked, this, [this, status] { selectStatus(status); });
        chips->addWidget(chip);
        // Each chip is kept with its status so selectStatus() can set the whole row from one
        // value.
        m_chips.append({status, chip});
    }
    chips->addStretch(1);
    column->addLayout(chips);
    m_bodyHolder = new QWidget;
    OfficeLayouts::column(m_bodyHolder);
    column->addWidget(m_bodyHolder);
    // Takes up the spare height, so a short list or a loading card stays right below the chips
    // instead of being stretched.
    column->addStretch(1);

    OfficeScaffold::Options scaffold;
    scaffold.title = JobsText::headline(m_kind);
    scaffold.subtitle = JobsText::subtitle(m_kind);
    scaffold.actions = {refresh, allocate};
    scaffold.children = {page};
    OfficeScaffold::fill(this, std::move(scaffold));
    officeReloadOnF5(this, [this] { reload(); });
    reload();
}

OfficeDriverJobsScreen::~OfficeDriverJobsScreen() = default;

// A checkable button toggles itself when clicked, so clicking the chip already selected would
// switch it off; setting every chip from the status puts it back. From open to completed, the
// three become off, on, off. setChecked() does not emit clicked, so the loop does not call this
// method again. m_status must be set before reload(), since the query reads it.
void OfficeDriverJobsScreen::selectStatus(DriverVehicleJobStatus status)
{
    m_status = status;
    for (const auto &[value, chip] : std::as_const(m_chips))
        chip->setChecked(value == status);
    reload();
}

// Empties the list and shows the loading card before asking, so rows of the previous status are
// not left under the newly chosen chip.
void OfficeDriverJobsScreen::reload()
{
    m_jobs.clear();
    showBody(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading jobs\u2026"), true));
    // The new ticket tells this load apart from earlier ones. If the user picks completed and then
    // cancelled before the first answer arrives, the completed jobs belong to an older ticket and
    // must not replace the cancelled ones.
    platform::runDetached(load(m_loads.next()), QStringLiteral("driver jobs load"));
}

QCoro::Task<> OfficeDriverJobsScreen::load(platform::Generation::Ticket ticket)
{
    if (!m_service)
        m_service = std::make_unique<DriverVehicleJobService>();
    // The status and kind are read when the request is made, before the wait, so a chip clicked
    // later affects the next load and not this one.
    OfficePageLoaded<QList<DriverVehicleJob>> loaded = co_await officePageLoad(
        QPointer<QObject>(this), ticket, m_service->listJobs(false, m_status, m_kind),
        lcOfficeDriverJobs(), "Jobs not loaded:");
    // Tested before any member is touched: the wait may have outlasted this load's turn, and a
    // stale result has to leave the body alone.
    if (!loaded.current)
        co_return;
    if (loaded.failure) {
        showBody(jobsFailureCard(loaded.failure));
        co_return;
    }
    // `data` is dereferenced only after the failure branch has returned. An empty list is a
    // successful answer and gets its own card, not the failure one.
    m_jobs = std::move(*loaded.data);
    if (m_jobs.isEmpty()) {
        showBody(emptyState());
        co_return;
    }
    auto *rows = new QWidget;
    auto *column = OfficeLayouts::column(rows, 0);
    for (int i = 0; i < m_jobs.size(); ++i) {
        // Dividers go between rows, not around them: three jobs get two dividers, and a single job
        // gets none.
        if (i > 0)
            column->addWidget(driverJobsDivider());
        column->addWidget(jobRow(m_jobs[i]));
    }
    auto *card = new SurfaceCard(rows, QMargins(0, 4, 0, 4), 16);
    card->setObjectName(QStringLiteral("jobsCard"));
    showBody(card);
}

// Makes the whole row one button, with the job's title as its accessible name and strong focus so
// it can be reached by Tab as well as by mouse.
QWidget *OfficeDriverJobsScreen::jobRow(const DriverVehicleJob &job)
{
    auto *row = new OfficeTintedTapRow;
    row->setObjectName(QStringLiteral("jobRow"));
    row->setAccessibleName(job.taskTitle());
    row->setFocusPolicy(Qt::StrongFocus);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
    line->setSpacing(AppSpacing::md);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(AppSpacing::xxs);
    texts->addWidget(driverJobsLabel(job.taskTitle(), 15, AppWeight::bold, AppPalette::ink,
                                     QStringLiteral("jobTitleLabel")));
    texts->addWidget(driverJobsLabel(JobsText::jobLine(job), AppType::label, AppWeight::regular,
                                     AppPalette::slate, QStringLiteral("jobLineLabel")));
    line->addLayout(texts, 1);
    line->addWidget(MaterialIcons::label(QStringLiteral("chevron_right"), 22, AppPalette::slate));
    // The click handler holds its own copy of the id. `job` refers to an element of m_jobs, which
    // reload() clears, so capturing the reference would leave it dangling.
    const QString id = job.id;
    connect(row, &QAbstractButton::clicked, this,
            [id] { OfficeNavigation::push(AppRoutes::officeDriverJob(id)); });
    return row;
}

// Shown when a load succeeds with no jobs. The title follows the selected status and the message
// follows the screen's kind, so both depend on members that were current when the load landed.
QWidget *OfficeDriverJobsScreen::emptyState()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("jobsEmptyState"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(AppSpacing::xl, AppSpacing::xl, AppSpacing::xl, AppSpacing::xl);
    column->setSpacing(AppSpacing::sm);
    column->addWidget(MaterialIcons::label(QStringLiteral("assignment"), 36, AppPalette::slate), 0,
                      Qt::AlignHCenter);
    QLabel *title = driverJobsLabel(JobsText::emptyTitle(m_status), 17, AppWeight::bold,
                                    AppPalette::ink, QStringLiteral("emptyTitleLabel"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    QLabel *message
        = driverJobsLabel(JobsText::emptyMessage(m_kind), AppType::body, AppWeight::regular,
                          AppPalette::slate, QStringLiteral("emptyMessageLabel"));
    message->setAlignment(Qt::AlignHCenter);
    column->addWidget(message);
    // Allocating creates work still to be done, so the button is offered under the open status and
    // left out where past jobs are listed.
    if (m_status == DriverVehicleJobStatus::open) {
        auto *allocate = new QPushButton(QStringLiteral("Allocate job"));
        allocate->setObjectName(QStringLiteral("allocateJobButton"));
        allocate->setAccessibleName(QStringLiteral("Allocate job"));
        allocate->setIcon(MaterialIcons::icon(QStringLiteral("add"), 18, AppPalette::white));
        connect(allocate, &QPushButton::clicked, this, [this] {
            platform::runDetached(openAllocation(), QStringLiteral("job allocation"));
        });
        column->addWidget(allocate, 0, Qt::AlignHCenter);
    }
    return new SurfaceCard(content, QMargins(0, 0, 0, 0), 16);
}

// Opens the allocation form for this list's kind and waits until it closes. The result is not
// looked at: the list is read again whether or not a job was allocated, with the status chip left
// as it was.
QCoro::Task<> OfficeDriverJobsScreen::openAllocation()
{
    QPointer<OfficeDriverJobsScreen> self(this);
    const QString location = AppRoutes::officeDriverJobAllocateFor(JobsText::kindQuery(m_kind));
    co_await OfficeNavigation::pushForResult(location);
    // The list itself may have been closed while the form was open, and the weak pointer is then
    // null.
    if (self)
        reload();
}

// Replaces the body in a fixed order: the old one is retired, the new one takes its place in the
// holder, and stateShown is emitted last, so a listener finds the new body already there.
void OfficeDriverJobsScreen::showBody(QWidget *body)
{
    platform::ui::retireWidget(m_body);
    m_body = body;
    m_bodyHolder->layout()->addWidget(body);
    body->show();
    Q_EMIT stateShown();
}

// Takes only the job's id, so the screen can be opened from a route without the list having
// loaded. As in the list, the holder is created before reload() needs it.
OfficeDriverJobDetailScreen::OfficeDriverJobDetailScreen(QString jobId, QWidget *parent)
    : QWidget(parent)
    , m_jobId(std::move(jobId))
{
    setObjectName(QStringLiteral("officeDriverJobDetailScreen"));
    auto *refresh = driverJobsIconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"),
                                         QStringLiteral("refreshButton"));
    connect(refresh, &QToolButton::clicked, this, &OfficeDriverJobDetailScreen::reload);
    m_bodyHolder = new QWidget;
    OfficeLayouts::column(m_bodyHolder);
    OfficeScaffold::Options scaffold;
    scaffold.title = QStringLiteral("Job");
    scaffold.subtitle = QStringLiteral("Driver assignment details.");
    scaffold.actions = {refresh};
    scaffold.children = {m_bodyHolder};
    OfficeScaffold::fill(this, std::move(scaffold));
    officeReloadOnF5(this, [this] { reload(); });
    officeBackOnEscape(this, [] { OfficeNavigation::back(); });
    reload();
}

OfficeDriverJobDetailScreen::~OfficeDriverJobDetailScreen() = default;

// Dropping the job as well as the error means render() has nothing to draw until the new read
// lands, so the loading card cannot be replaced by old details.
void OfficeDriverJobDetailScreen::reload()
{
    m_error.reset();
    m_job.reset();
    showBody(new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                QStringLiteral("Loading job\u2026"), true));
    platform::runDetached(load(m_loads.next()), QStringLiteral("driver job load"));
}

// Reads the one job under the same ticket rule as the list. m_job has to be filled before
// render(), which draws from it and takes no argument.
QCoro::Task<> OfficeDriverJobDetailScreen::load(platform::Generation::Ticket ticket)
{
    if (!m_service)
        m_service = std::make_unique<DriverVehicleJobService>();
    OfficePageLoaded<DriverVehicleJob> loaded
        = co_await officePageLoad(QPointer<QObject>(this), ticket, m_service->getJob(m_jobId),
                                  lcOfficeDriverJobs(), "Job not loaded:");
    if (!loaded.current)
        co_return;
    if (loaded.failure) {
        showBody(jobsFailureCard(loaded.failure));
        co_return;
    }
    m_job = std::move(*loaded.data);
    render();
}

void OfficeDriverJobDetailScreen::render()
{
    // cancel() calls this after its wait, and a refresh in between may have reset m_job. Returning
    // keeps the loading card up; an error stored by then appears when load() renders the job.
    if (!m_job)
        return;
    const DriverVehicleJob &job = *m_job;
    auto *content = new QWidget;
    auto *column = OfficeLayouts::column(content, 12);
    column->addWidget(driverJobsLabel(job.taskTitle(), 22, AppWeight::bold, AppPalette::ink,
                                      QStringLiteral("jobTitleLabel")));
    column->addWidget(driverJobsLabel(JobsText::detailLine(job), AppType::body, AppWeight::regular,
                                      AppPalette::slate, QStringLiteral("jobLineLabel")));
    const QString notes = job.notes.value_or(QString());
    // Notes made of spaces or line breaks alone are treated as absent, so "  \n" adds no blank
    // label. Trimming is just for this test; the text is shown as it was written.
    if (!notes.trimmed().isEmpty())
        column->addWidget(driverJobsLabel(notes, AppType::body, AppWeight::regular, AppPalette::ink,
                                          QStringLiteral("officeNotesLabel")));
    // Start and end readings are drawn for run-outs alone. Both blocks appear even before the run
    // has begun, with a missing reading told in words rather than by leaving the block out.
    if (job.kind == DriverVehicleJobKind::runOut) {
        column->addWidget(driverJobsLabel(
            QStringLiteral("Run-out vehicle data is for this job only. It does not change the "
                           "driver's current plimsorra vehicle."),
            AppType::label, AppWeight::regular, AppPalette::slate,
            QStringLiteral("runOutNoteLabel")));
        column->addWidget(driverJobsReadings(QStringLiteral("Start of run"), job.startMileage,
                                             job.startFuelLevel, job.startAdBlueLevel,
                                             QStringLiteral("startReadings")));
        column->addWidget(driverJobsReadings(QStringLiteral("End of run"), job.endMileage,
                                             job.endFuelLevel, job.endAdBlueLevel,
                                             QStringLiteral("endReadings")));
    }
    const QString driverNotes = job.completedNotes.value_or(QString());
    // The heading and the text depend on the same test, so a heading never stands without notes
    // under it.
    if (!driverNotes.trimmed().isEmpty()) {
        column->addWidget(driverJobsLabel(QStringLiteral("Driver notes"), AppType::body,
                                          AppWeight::bold, AppPalette::ink,
                                          QStringLiteral("driverNotesHeading")));
        column->addWidget(driverJobsLabel(driverNotes, AppType::body, AppWeight::regular,
                                          AppPalette::ink, QStringLiteral("driverNotesLabel")));
    }
    // Holds the message of a failed cancel and sits just above the button, which is drawn again
    // for another try. reload() clears it.
    if (m_error)
        column->addWidget(driverJobsLabel(*m_error, AppType::body, AppWeight::regular,
                                          AppPalette::red, QStringLiteral("errorLabel")));
    // A completed or cancelled job gets no button, so cancel() can be started only from a job that
    // was open when last read.
    if (job.status == DriverVehicleJobStatus::open) {
        auto *cancelButton = new QPushButton(m_cancelling ? QStringLiteral("Cancelling\u2026")
                                                          : QStringLiteral("Cancel job"));
        cancelButton->setObjectName(QStringLiteral("cancelJobButton"));
        cancelButton->setAccessibleName(QStringLiteral("Cancel job"));
        cancelButton->setProperty("variant", QStringLiteral("outlined"));
        // The caption and the enabled state both come from m_cancelling, so cancel() changes the
        // flag first and then calls render() to make it visible.
        cancelButton->setEnabled(!m_cancelling);
        connect(cancelButton, &QPushButton::clicked, this,
                [this] { platform::runDetached(cancel(), QStringLiteral("cancel driver job")); });
        column->addWidget(cancelButton, 0, Qt::AlignLeft);
    }
    auto *card = new SurfaceCard(content, QMargins(20, 20, 20, 20), 16);
    card->setObjectName(QStringLiteral("jobCard"));
    showBody(card);
}

// Cancels the job shown and then leaves, or stays with an error. The flag stops a second request
// while one is running, and the weak pointer covers the screen being closed during the wait.
QCoro::Task<> OfficeDriverJobDetailScreen::cancel()
{
    if (m_cancelling)
        co_return;
    QPointer<OfficeDriverJobDetailScreen> self(this);
    m_cancelling = true;
    m_error.reset();
    render();
    std::exception_ptr failure;
    try {
        // m_service needs no creation here: the button that leads to this call is drawn only after
        // load() has made the service and read the job.
        co_await m_service->cancelJob(m_jobId);
    } catch (...) {
        // Storing the exception lets both outcomes pass the same test for a closed screen before a
        // member is used.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // Reached by going rather than pushing, there is nothing below: the list instead.
        if (!OfficeNavigation::pop())
            OfficeNavigation::go(AppRoutes::officeDriverJobsFor(QString()));
        // m_cancelling is left true, so the button stays inactive while the screen goes away.
        co_return;
    }
    // The job is still held from before the request, so render() brings back the same details with
    // the error added and the button enabled.
    m_cancelling = false;
    m_error = UserFacingError::from(failure);
    render();
}

// Works as the list's own showBody() does. The loading card, the failure card and the job card all
// pass through here, so there is one body at a time and stateShown follows each change.
void OfficeDriverJobDetailScreen::showBody(QWidget *body)
{
    platform::ui::retireWidget(m_body);
    m_body = body;
    m_bodyHolder->layout()->addWidget(body);
    body->show();
    Q_EMIT stateShown();
}
