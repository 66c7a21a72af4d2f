/*
 * Builds the form that allocates one vehicle job to a driver, and sends it. The constructor starts
 * a load; readSources() fetches the choices, and render() swaps in a loading card, a failure card
 * or a form built from scratch. The widgets are disposable: their handlers write into m_form, and
 * buildForm() reads it back, so a value must reach m_form before render() runs. save() checks
 * m_form, allocates the job and then sets its clock-out cover as a second request. Coroutines that
 * touch the screen after waiting on a dialog or request first test a QPointer to it, since it may
 * have closed meanwhile.
 */
#include "screens/office/jobs/office_driver_job_allocate_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "backend/company_scope.h"
#include "backend/user_facing_error.h"
#include "fleet/driver_vehicle_job_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/async/settled.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "rota/shift_service.h"
#include "screens/office/depots/job_clock_out_editor_screen.h"
#include "screens/office/office_scaffold.h"
#include "sites/job_clock_out_zone_service.h"
#include "widgets/async_state_card.h"
#include "widgets/field_message.h"
#include "widgets/office_layouts.h"
#include "widgets/office_page_load.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/surface_cards.h"
#include "workplace/user_service.h"

Q_LOGGING_CATEGORY(lcOfficeJobAllocate, "plimsorra.office.job_allocate")

QCoro::Task<std::optional<JobClockOutZone>>
officeDriverJobsDrawClockOutZone(QPointer<QWidget> page, QString companyId,
                                 std::shared_ptr<JobClockOutZoneService> zones)
{
    // The page is held weakly, so it may already be destroyed when this runs; that ends as
    // "nothing drawn", the same answer as an editor closed without saving.
    if (!page)
        co_return std::nullopt;
    // A copy in the coroutine's own frame, so the service lasts as long as the editor is awaited,
    // whoever else lets go of `zones`. A null pointer gets a default-built service instead.
    const JobClockOutZoneService service = zones ? *zones : JobClockOutZoneService();
    co_return co_await JobClockOutEditorScreen::open(page.data(), std::move(companyId), service);
}

namespace {

namespace AllocateText = OfficeDriverJobsPresentation;

QLabel *allocateFieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, AppType::label, AppWeight::semiBold, AppPalette::slate);
    return label;
}

// The text under a field whose check failed; hidden while it passes.
FieldMessage *allocateCheckLabel(const std::optional<QString> &text, const QString &objectName)
{
    // recheckShown() later finds this label by its object name, so the name given here and the one
    // spelled there must stay the same; a mismatch would leave the old sentence standing without
    // any error.
    auto *label = new FieldMessage(objectName);
    label->setMessage(text.value_or(QString()));
    return label;
}

QComboBox *allocateCombo(const QString &objectName, const QString &accessibleName)
{
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->setAccessibleName(accessibleName);
    combo->setMinimumHeight(40);
    return combo;
}

} // namespace

// `options` is moved into m_options first, and m_action then reads the dialogs pointer from the
// member, not from the emptied parameter. This depends on m_options being declared before m_action
// in the header, because members are initialised in declaration order.
OfficeDriverJobAllocateScreen::OfficeDriverJobAllocateScreen(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_action(this, m_options.dialogs)
    , m_load(this, [this] { render(); })
{
    m_load.setFailureLog(lcOfficeJobAllocate(), "Allocation form not loaded:");
    setObjectName(QStringLiteral("officeDriverJobAllocateScreen"));
    // Set before reload(), because the first form drawn already depends on the kind. The route's
    // kind and the user's later pick sit in separate fields, and formKind() settles which kind the
    // form has.
    m_form.routeKind = m_options.kind;
    // render() adds its body to this holder's layout, so the holder and its column must exist
    // before reload() is called at the end of the constructor.
    m_bodyHolder = new QWidget;
    OfficeLayouts::column(m_bodyHolder);
    OfficeScaffold::Options scaffold;
    scaffold.title = QStringLiteral("Allocate job");
    scaffold.subtitle
        = QStringLiteral("Assign a vehicle job to a driver. It appears in their Tasks "
                         "on the due day, or straight away if you leave Due empty.");
    scaffold.children = {m_bodyHolder};
    OfficeScaffold::fill(this, std::move(scaffold));
    officeReloadOnF5(this, [this] { reload(); });
    officeBackOnEscape(this, [] { OfficeNavigation::back(); });
    reload();
}

// Defaulted here rather than in the header, which only forward-declares the service classes:
// destroying a unique_ptr needs the complete type, and that is included in this file.
OfficeDriverJobAllocateScreen::~OfficeDriverJobAllocateScreen() = default;

// Goes through m_action, not m_options.dialogs, as the option may be null while m_action holds a
// usable set either way.
platform::ui::Dialogs *OfficeDriverJobAllocateScreen::dialogs()
{
    return &m_action.dialogs();
}

// Before data has arrived this returns a shared empty set, so callers can loop over the lists or
// take their size without a null test. The reference otherwise points into m_load, so it should
// not be kept across a reload.
const OfficeJobAllocateSources &OfficeDriverJobAllocateScreen::sources() const
{
    static const OfficeJobAllocateSources none;
    return m_load.data() ? *m_load.data() : none;
}

void OfficeDriverJobAllocateScreen::reload()
{
    platform::runDetached(load(), QStringLiteral("job allocation load"));
}

// Runs the read through m_load, whose callback is render(), so this method draws nothing itself.
// What remains is to log the two optional reads, whose failures do not put the page in its failed
// state and would otherwise leave no trace.
QCoro::Task<> OfficeDriverJobAllocateScreen::load()
{
    PageLoad<OfficeJobAllocateSources>::Read read = [this] { return readSources(); };
    const bool landed = co_await m_load.load(std::move(read));
    if (!landed || !m_load.data())
        co_return;
    // Zones and named jobs are optional: a failure leaves their list empty.
    if (m_load.data()->zonesFailure)
        qCWarning(lcOfficeJobAllocate).noquote()
            << "Clock-out zones not loaded:" << platform::logSummaryOf(m_load.data()->zonesFailure);
    if (m_load.data()->namedJobsFailure)
        qCWarning(lcOfficeJobAllocate).noquote()
            << "Named jobs not loaded:" << platform::logSummaryOf(m_load.data()->namedJobsFailure);
}

// Reads the four lists and trims them to what the form offers. A failure of drivers or vehicles is
// thrown and fails the page, since no job can be allocated without them; a failure of zones or
// named jobs is returned inside the result. The services are created on first use and kept for
// later reloads.
QCoro::Task<OfficeJobAllocateSources> OfficeDriverJobAllocateScreen::readSources()
{
    if (!m_userService)
        m_userService = std::make_unique<UserService>();
    if (!m_vehicleService)
        m_vehicleService = std::make_unique<VehicleService>();
    if (!m_zoneService)
        m_zoneService = std::make_shared<JobClockOutZoneService>();
    if (!m_shiftService)
        m_shiftService = std::make_unique<ShiftService>();
    // The form's four reads need nothing of each other: all start now.
    QCoro::Task<platform::Settled<QList<AppUser>>> usersRead
        = platform::settle(m_userService->getUsers());
    QCoro::Task<platform::Settled<QList<Vehicle>>> vehiclesRead
        = platform::settle(m_vehicleService->getVehicles());
    QCoro::Task<platform::Settled<QList<JobClockOutZone>>> zonesRead
        = platform::settle(m_zoneService->listZones());
    QCoro::Task<platform::Settled<QList<ShiftNotePreset>>> namedJobsRead
        = platform::settle(m_shiftService->listShiftNotePresets());
    // A QCoro task starts running when it is created, so these waits only collect results: reads
    // of 200, 300, 100 and 150 ms take about 300 ms together, not 750. settle() turns an exception
    // into a stored failure, so one failed read does not leave the others unawaited.
    platform::Settled<QList<AppUser>> users = co_await std::move(usersRead);
    platform::Settled<QList<Vehicle>> all = co_await std::move(vehiclesRead);
    platform::Settled<QList<JobClockOutZone>> zonesSettled = co_await std::move(zonesRead);
    platform::Settled<QList<ShiftNotePreset>> namedJobsSettled = co_await std::move(namedJobsRead);
    QList<AppUser> drivers;
    QList<Vehicle> vehicles;
    // When both required reads fail, the drivers' failure is the one reported. The values are
    // dereferenced only inside the branch below, where neither has failed.
    std::exception_ptr failure = users.failure ? users.failure : all.failure;
    if (!failure) {
        for (const AppUser &user : *users.value) {
            if (user.role == UserRole::driver && user.isActive)
                drivers.append(user);
        }
        // QString's `<` compares character codes, so capitals sort ahead of small letters: "Zoe"
        // comes before "adam". The stable sort keeps drivers with equal names in the order they
        // were read.
        std::stable_sort(drivers.begin(), drivers.end(), [](const AppUser &a, const AppUser &b) {
            return a.displayName < b.displayName;
        });
        for (const Vehicle &vehicle : *all.value) {
            if (vehicle.isActive)
                vehicles.append(vehicle);
        }
        std::stable_sort(vehicles.begin(), vehicles.end(), [](const Vehicle &a, const Vehicle &b) {
            return a.registration < b.registration;
        });
    }
    if (failure)
        std::rethrow_exception(failure);
    OfficeJobAllocateSources sources;
    sources.drivers = std::move(drivers);
    sources.vehicles = std::move(vehicles);
    sources.zonesFailure = zonesSettled.failure;
    // A failed read has no value to take, so the list stays empty and the failure travels beside
    // it for load() to log.
    if (!zonesSettled.failure)
        sources.zones = std::move(*zonesSettled.value);
    sources.namedJobsFailure = namedJobsSettled.failure;
    if (!namedJobsSettled.failure)
        sources.namedJobs = std::move(*namedJobsSettled.value);
    // Inactive named jobs go here, before the list is stored, so the count that checkForm() and
    // allocationFor() receive covers active ones only.
    sources.namedJobs.removeIf([](const ShiftNotePreset &preset) { return !preset.active; });
    co_return sources;
}

// Builds the new body completely before retiring the old one, then announces it with stateShown
// once it is in place. Since the widgets are replaced, focus and cursor position are lost;
// handlers for typed text therefore update m_form without calling this.
void OfficeDriverJobAllocateScreen::render()
{
    QWidget *body = nullptr;
    switch (m_load.state()) {
    case PageLoadState::loading:
        body = new AsyncStateCard(QStringLiteral("hourglass_empty"),
                                  QStringLiteral("Loading\u2026"), true);
        break;
    case PageLoadState::failed:
        body = new AsyncStateCard(QStringLiteral("error_outline"),
                                  UserFacingError::from(m_load.failure()));
        break;
    case PageLoadState::loaded:
    // An empty result still gets the form: cleaning or run-out, notes and due time do not depend
    // on the lists.
    case PageLoadState::empty:
        body = buildForm();
        break;
    }
    platform::ui::retireWidget(m_body);
    m_body = body;
    m_bodyHolder->layout()->addWidget(body);
    body->show();
    Q_EMIT stateShown();
}

// Lays the form out from m_form, m_checks, m_error and m_allocating. The combos listen to
// `activated`, which Qt emits for a user's choice and not for setCurrentIndex(), so restoring the
// stored values here does not fire the handlers and start another render().
QWidget *OfficeDriverJobAllocateScreen::buildForm()
{
    const bool runOut = AllocateText::formKind(m_form) == DriverVehicleJobKind::runOut;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("allocateForm"));
    auto *column = OfficeLayouts::column(content, 8);

    column->addWidget(allocateFieldLabel(QStringLiteral("Cleaning or run-out")));
    QComboBox *kind
        = allocateCombo(QStringLiteral("kindCombo"), QStringLiteral("Cleaning or run-out"));
    kind->addItem(QStringLiteral("Cleaning"), int(DriverVehicleJobKind::cleaning));
    kind->addItem(QStringLiteral("Run out"), int(DriverVehicleJobKind::runOut));
    // The index relies on the order of the two addItem() calls above: cleaning is 0 and run-out is
    // 1.
    kind->setCurrentIndex(runOut ? 1 : 0);
    // The kind decides which fields exist and how the notes are labelled, so this change needs a
    // full rebuild. Run-out values stay in m_form while cleaning is shown and reappear on
    // switching back.
    connect(kind, &QComboBox::activated, this, [this, kind](int index) {
        m_form.chosenKind = DriverVehicleJobKind(kind->itemData(index).toInt());
        render();
    });
    column->addWidget(kind);

    if (runOut) {
        column->addWidget(OfficeFonts::wrappedLabel(
            QStringLiteral(
                "Pick the named job (Northgate, Fenwick, and so on) so this run-out uses "
                "that job\u2019s clock-out zone. The driver is not clocked out "
                "automatically while this run-out is still open. Miles, fuel and "
                "AdBlue stay on this job, not the plimsorra vehicle."),
            AppType::label, AppWeight::regular, AppPalette::slate));

        column->addWidget(allocateFieldLabel(QStringLiteral("Run-out job")));
        QComboBox *named
            = allocateCombo(QStringLiteral("namedJobCombo"), QStringLiteral("Run-out job"));
        named->addItem(QStringLiteral("Choose a job"), QString());
        for (const ShiftNotePreset &preset : std::as_const(sources().namedJobs))
            named->addItem(AllocateText::namedJobLabel(preset), preset.id);
        if (m_form.namedJobId) {
            // findData() answers -1 for an id that is not in the list, and max(0, -1) gives 0, so
            // the combo falls back to "Choose a job" instead of showing a blank.
            const int at = named->findData(*m_form.namedJobId);
            named->setCurrentIndex(std::max(0, at));
        }
        connect(named, &QComboBox::activated, this, [this, named](int index) {
            const QString id = named->itemData(index).toString();
            if (id.isEmpty()) {
                m_form.namedJobId.reset();
            } else {
                m_form.namedJobId = id;
                // Choosing a named job that has its own zone also selects that zone. The render()
                // below is what makes the zone combo, a different widget, show it.
                for (const ShiftNotePreset &preset : std::as_const(sources().namedJobs)) {
                    if (preset.id == id && preset.clockOutZoneId
                        && !preset.clockOutZoneId->isEmpty())
                        m_form.zoneId = *preset.clockOutZoneId;
                }
            }
            recheckShown();
            render();
        });
        column->addWidget(named);
        column->addWidget(
            allocateCheckLabel(m_checks.namedJob, QStringLiteral("namedJobCheckLabel")));

        column->addWidget(
            allocateFieldLabel(QStringLiteral("Extend clock-out (minutes after end)")));
        auto *extension = new QLineEdit(m_form.extensionText);
        extension->setObjectName(QStringLiteral("extensionEdit"));
        extension->setAccessibleName(QStringLiteral("Extend clock-out (minutes after end)"));
        extension->setInputMethodHints(Qt::ImhDigitsOnly);
        // Rechecks without render(): a rebuild would replace the very line edit being typed in and
        // drop the focus after one character.
        connect(extension, &QLineEdit::textChanged, this, [this](const QString &text) {
            m_form.extensionText = text;
            recheckShown();
        });
        column->addWidget(extension);
        column->addWidget(
            allocateCheckLabel(m_checks.extension, QStringLiteral("extensionCheckLabel")));

        column->addWidget(allocateFieldLabel(QStringLiteral("Clock-out zone")));
        QComboBox *zone
            = allocateCombo(QStringLiteral("zoneCombo"), QStringLiteral("Clock-out zone"));
        zone->addItem(QStringLiteral("Use the job\u2019s zone"), QString());
        // Zones drawn on this screen are passed in beside the ones read, so a new zone can be
        // offered even when the zone read failed and sources().zones is empty.
        for (const JobClockOutZone &listed :
             AllocateText::listedZones(sources().zones, m_drawnZones))
            zone->addItem(AllocateText::zoneLabel(listed), listed.id);
        if (m_form.zoneId) {
            int at = zone->findData(*m_form.zoneId);
            if (at < 0) {
                // A named job's zone that is not listed (an inactive one) is still sent.
                zone->addItem(QStringLiteral("Zone of the named job"), *m_form.zoneId);
                // The item just added is the last one: with the default entry and two listed
                // zones, count() goes from 3 to 4 and the index is 3.
                at = zone->count() - 1;
            }
            zone->setCurrentIndex(at);
        }
        connect(zone, &QComboBox::activated, this, [this, zone](int index) {
            const QString id = zone->itemData(index).toString();
            // The first entry carries an empty id, which is stored as "no zone chosen" rather than
            // as an empty string.
            if (id.isEmpty())
                m_form.zoneId.reset();
            else
                m_form.zoneId = id;
        });
        column->addWidget(zone);
        auto *draw = new QPushButton(QStringLiteral("Draw a new zone"));
        draw->setObjectName(QStringLiteral("drawZoneButton"));
        draw->setAccessibleName(QStringLiteral("Draw a new zone"));
        draw->setProperty("variant", QStringLiteral("text"));
        draw->setIcon(
            MaterialIcons::icon(QStringLiteral("add_location_alt"), 18, AppPalette::brandBlue));
        connect(draw, &QPushButton::clicked, this, [this] {
            platform::runDetached(drawZone(), QStringLiteral("draw clock-out zone"));
        });
        column->addWidget(draw, 0, Qt::AlignLeft);
    }

    column->addWidget(allocateFieldLabel(QStringLiteral("Driver")));
    QComboBox *driver = allocateCombo(QStringLiteral("driverCombo"), QStringLiteral("Driver"));
    for (const AppUser &user : std::as_const(sources().drivers))
        driver->addItem(user.displayName, user.id);
    // The explicit -1 matters: Qt selects the first item added to an empty combo, so without it
    // the form would show a driver nobody picked while m_form.driverId is still empty. An id
    // missing from the list also gives -1. The vehicle combo below works the same way.
    driver->setCurrentIndex(m_form.driverId ? driver->findData(*m_form.driverId) : -1);
    connect(driver, &QComboBox::activated, this, [this, driver](int index) {
        m_form.driverId = driver->itemData(index).toString();
        recheckShown();
    });
    column->addWidget(driver);
    column->addWidget(allocateCheckLabel(m_checks.driver, QStringLiteral("driverCheckLabel")));

    column->addWidget(allocateFieldLabel(QStringLiteral("Vehicle")));
    QComboBox *vehicle = allocateCombo(QStringLiteral("vehicleCombo"), QStringLiteral("Vehicle"));
    for (const Vehicle &listed : std::as_const(sources().vehicles))
        vehicle->addItem(listed.registration, listed.id);
    vehicle->setCurrentIndex(m_form.vehicleId ? vehicle->findData(*m_form.vehicleId) : -1);
    connect(vehicle, &QComboBox::activated, this, [this, vehicle](int index) {
        m_form.vehicleId = vehicle->itemData(index).toString();
        recheckShown();
    });
    column->addWidget(vehicle);
    column->addWidget(allocateCheckLabel(m_checks.vehicle, QStringLiteral("vehicleCheckLabel")));

    const QString notesLabel = runOut ? QStringLiteral("Instructions") : QStringLiteral("Notes");
    column->addWidget(allocateFieldLabel(notesLabel));
    auto *notes = new QPlainTextEdit(m_form.notes);
    notes->setObjectName(QStringLiteral("notesEdit"));
    notes->setAccessibleName(notesLabel);
    notes->setTabChangesFocus(true);
    notes->setPlaceholderText(
        runOut ? QStringLiteral("Destination, timing or other run-out details")
               : QStringLiteral("What needs cleaning or any extra instructions"));
    // Sizes the editor in text lines so it follows the font: with a line spacing of 16 pixels it
    // is at least 3 * 16 + 16 = 64 and at most 6 * 16 + 16 = 112 pixels high.
    const int line = notes->fontMetrics().lineSpacing();
    notes->setMinimumHeight(3 * line + 16);
    notes->setMaximumHeight(6 * line + 16);
    connect(notes, &QPlainTextEdit::textChanged, this,
            [this, notes] { m_form.notes = notes->toPlainText(); });
    column->addWidget(notes);

    auto *dueRow = new QHBoxLayout;
    auto *dueTexts = new QVBoxLayout;
    dueTexts->setSpacing(AppSpacing::xxs);
    dueTexts->addWidget(allocateFieldLabel(QStringLiteral("Due")));
    auto *due = new QLabel(AllocateText::dueText(m_form.dueAt));
    due->setObjectName(QStringLiteral("dueLabel"));
    OfficeFonts::apply(due, AppType::body, AppWeight::regular, AppPalette::ink);
    dueTexts->addWidget(due);
    dueRow->addLayout(dueTexts, 1);
    if (m_form.dueAt) {
        auto *clear = new QToolButton;
        clear->setObjectName(QStringLiteral("clearDueButton"));
        clear->setIcon(MaterialIcons::icon(QStringLiteral("clear"), 20, AppPalette::slate));
        clear->setToolTip(QStringLiteral("Clear due date"));
        clear->setAccessibleName(QStringLiteral("Clear due date"));
        clear->setAutoRaise(true);
        // Needs a rebuild, because both the due text and the presence of this button depend on
        // dueAt.
        connect(clear, &QToolButton::clicked, this, [this] {
            m_form.dueAt.reset();
            render();
        });
        dueRow->addWidget(clear);
    }
    auto *choose = new QToolButton;
    choose->setObjectName(QStringLiteral("chooseDueButton"));
    choose->setIcon(MaterialIcons::icon(QStringLiteral("event"), 20, AppPalette::brandBlue));
    choose->setToolTip(QStringLiteral("Choose due date"));
    choose->setAccessibleName(QStringLiteral("Choose due date"));
    choose->setAutoRaise(true);
    connect(choose, &QToolButton::clicked, this,
            [this] { platform::runDetached(chooseDue(), QStringLiteral("job due date")); });
    dueRow->addWidget(choose);
    column->addLayout(dueRow);

    auto *error = new FieldMessage(QStringLiteral("errorLabel"));
    error->setTextSize(14);
    error->setMessage(m_error.value_or(QString()));
    m_errorLabel = error;
    column->addWidget(error);

    auto *allocate = new QPushButton(m_allocating ? QStringLiteral("Allocating\u2026")
                                                  : QStringLiteral("Allocate"));
    allocate->setObjectName(QStringLiteral("allocateButton"));
    allocate->setAccessibleName(QStringLiteral("Allocate"));
    // save() sets m_allocating and renders before its first request, so the button is drawn
    // disabled while the job is on its way.
    allocate->setEnabled(!m_allocating);
    allocate->setDefault(true);
    connect(allocate, &QPushButton::clicked, this,
            [this] { platform::runDetached(save(), QStringLiteral("allocate job")); });
    m_allocateButton = allocate;
    column->addWidget(allocate, 0, Qt::AlignLeft);

    auto *card = new SurfaceCard(content, QMargins(20, 20, 20, 20), 16);
    card->setMaximumWidth(720);
    return card;
}

void OfficeDriverJobAllocateScreen::recheckShown()
{
    // The checks first run when "Allocate" is pressed; after that, each one shown follows its
    // field, so a chosen driver no longer reads "Choose a driver".
    const OfficeDriverJobAllocateChecks now
        = AllocateText::checkForm(m_form, int(sources().namedJobs.size()));
    // Updates one check in place. A check not shown stays hidden even if it would fail now, so the
    // form does not complain about fields not yet reached. Once a shown check passes it is
    // cleared, and it can return only when "Allocate" runs the checks again. On a cleaning form
    // the run-out labels do not exist; findChild() then gives null and just the stored check
    // changes.
    const auto follow = [this](std::optional<QString> &shown, const std::optional<QString> &current,
                               const QString &labelName) {
        if (!shown)
            return;
        shown = current;
        if (m_body == nullptr)
            return;
        if (auto *label = m_body->findChild<FieldMessage *>(labelName))
            label->setMessage(shown.value_or(QString()));
    };
    follow(m_checks.namedJob, now.namedJob, QStringLiteral("namedJobCheckLabel"));
    follow(m_checks.extension, now.extension, QStringLiteral("extensionCheckLabel"));
    follow(m_checks.driver, now.driver, QStringLiteral("driverCheckLabel"));
    follow(m_checks.vehicle, now.vehicle, QStringLiteral("vehicleCheckLabel"));
}

// Asks for a date and then a time. Leaving the date dialog without a date keeps the old due time;
// leaving the time dialog without a time does not cancel, since dueFromPick() takes the date with
// an optional time.
QCoro::Task<> OfficeDriverJobAllocateScreen::chooseDue()
{
    QPointer<OfficeDriverJobAllocateScreen> self(this);
    const platform::DateTime now = platform::Clock::nowUtc().toLocal();
    const QDate today = now.date();
    platform::ui::DatePickRequest dateRequest;
    dateRequest.title = QStringLiteral("Choose due date");
    dateRequest.initial = m_form.dueAt ? m_form.dueAt->toLocal().date() : today;
    dateRequest.first = AllocateText::firstDueDate(today);
    dateRequest.last = AllocateText::lastDueDate(today);
    const std::optional<QDate> date = co_await dialogs()->pickDate(dateRequest);
    if (!date || !self)
        co_return;
    // The time dialog opens on the due time already set, else on the moment this method started.
    // Seconds are dropped: 14:35:20 is offered as 14:35.
    const platform::DateTime from = m_form.dueAt ? m_form.dueAt->toLocal() : now;
    platform::ui::TimePickRequest timeRequest;
    timeRequest.initial = QTime(from.hour(), from.minute());
    const std::optional<QTime> time = co_await dialogs()->pickTime(timeRequest);
    if (!self)
        co_return;
    m_form.dueAt = AllocateText::dueFromPick(*date, time);
    render();
}

QCoro::Task<> OfficeDriverJobAllocateScreen::drawZone()
{
    QPointer<OfficeDriverJobAllocateScreen> self(this);
    // The active membership's company, else the signed-in user's; with neither, nothing opens.
    QString companyId;
    try {
        companyId = CompanyScope().requiredCompanyId();
    } catch (const platform::StateError &) {
        co_return;
    }
    if (!m_zoneService)
        m_zoneService = std::make_shared<JobClockOutZoneService>();
    std::optional<JobClockOutZone> drawn;
    if (m_options.drawZone) {
        // Copied into the coroutine's frame because a lambda coroutine reads its captures from the
        // function object: that object has to outlive the wait, even if the screen and its options
        // are destroyed meanwhile.
        const DrawZone given = m_options.drawZone;
        drawn = co_await given(QPointer<QWidget>(this), companyId, m_zoneService);
    } else {
        drawn = co_await officeDriverJobsDrawClockOutZone(QPointer<QWidget>(this), companyId,
                                                          m_zoneService);
    }
    if (!drawn || !self)
        co_return;
    // Stored before reload(), so the rebuilt zone combo selects the new zone. m_form is separate
    // from the loaded data, and the reload keeps what the user has entered.
    m_form.zoneId = drawn->id;
    // Removing an earlier entry with the same id first keeps one entry per zone, holding its
    // latest form.
    m_drawnZones.removeIf([&drawn](const JobClockOutZone &zone) { return zone.id == drawn->id; });
    m_drawnZones.append(*drawn);
    reload();
}

QCoro::Task<> OfficeDriverJobAllocateScreen::save()
{
    // The disabled button covers clicks; this test also covers a second call that was started
    // before the form was redrawn.
    if (m_allocating)
        co_return;
    QPointer<OfficeDriverJobAllocateScreen> self(this);
    m_checks = AllocateText::checkForm(m_form, int(sources().namedJobs.size()));
    if (!m_checks.passed()) {
        render();
        co_return;
    }
    if (!m_jobService)
        m_jobService = std::make_unique<DriverVehicleJobService>();
    // A snapshot taken before the first wait. Fields can still be edited while the request runs,
    // and such edits do not alter what is sent.
    const DriverVehicleJobAllocation allocation
        = AllocateText::allocationFor(m_form, int(sources().namedJobs.size()));
    // A job id left by an earlier press is reused only for the same job. The remembered copy had
    // its extension and zone cleared while this one may carry both, so the two can match only if
    // sameJob() leaves those fields out.
    if (m_allocatedJobId && !AllocateText::sameJob(m_allocatedJob, allocation))
        m_allocatedJobId.reset();
    m_allocating = true;
    m_error.reset();
    render();
    std::exception_ptr failure;
    try {
        if (!m_allocatedJobId) {
            // The job first, its cover after: should the cover fail, the job keeps its id and
            // the next press sets only the cover.
            DriverVehicleJobAllocation job = allocation;
            job.clockOutExtendMinutes.reset();
            job.clockOutZoneId.reset();
            const DriverVehicleJob allocated = co_await m_jobService->allocateJob(job);
            if (self) {
                m_allocatedJobId = allocated.id;
                m_allocatedJob = job;
            }
        }
        if (self && AllocateText::needsClockOut(allocation)) {
            // The id is present here: it was either kept from an earlier press or set just above,
            // and a failed allocateJob() would have jumped to the catch.
            const QString jobId = *m_allocatedJobId;
            co_await m_jobService->setJobClockOutCover(jobId, allocation.clockOutExtendMinutes,
                                                       allocation.clockOutZoneId);
        }
    } catch (...) {
        // Kept for later rather than handled here, so the screen's existence is tested once,
        // below, before either outcome touches a member.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // m_allocating stays true on success, so another press cannot allocate a second job while
        // the screen is closing. back() is the way out when there is nothing to pop.
        if (!OfficeNavigation::pop())
            OfficeNavigation::back();
        co_return;
    }
    // Frees the button for another try. m_allocatedJobId is left alone: if the job was made and
    // its cover failed, the next press continues from there.
    m_allocating = false;
    m_error = UserFacingError::from(failure);
    render();
}
