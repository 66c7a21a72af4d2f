/*
 * Holds the two widgets that fuel and tread logging share: a chooser that lists vehicles, and a
 * form that saves one vehicle's readings as a submitted check. The chooser pushes the form's route
 * and waits for its result; the form pops with true after a save, and only that makes the chooser
 * read again and show a message. Each widget is built by its constructor and started by begin(),
 * which draws the first state before it starts reading. Reads and saves are coroutines that can
 * outlast their widget, so a QPointer is tested after a wait before members are touched.
 */
#include "screens/driver/walkaround/driver_reading_screen_base.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "app/crash_reporting.h"
#include "backend/company_scope.h"
#include "backend/supabase_ids.h"
#include "backend/user_facing_error.h"
#include "checks/check_service.h"
#include "checks/odometer_reading.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/driver_reading_cards.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// The texts in which the two kinds differ.
struct DriverReadingTexts
{
    QString offChooser;
    QString noVehicles;
    // Begins with a space because it is appended straight to the registration: "AB12 CDE" gives
    // "AB12 CDE readings saved."
    QString savedSuffix;
    QString offForm;
    QString saveLabel;
    QString saveFailed;
};

// Any kind other than fuel gets the tread texts, so a third kind would need a branch of its own
// here.
DriverReadingTexts driverReadingTexts(DriverReadingKind kind)
{
    if (kind == DriverReadingKind::fuel)
        return {
            .offChooser = QStringLiteral("Ask your office to enable fuel checks in Settings."),
            .noVehicles = QStringLiteral("There are no vehicles you can log fuel for."),
            .savedSuffix = QStringLiteral(" readings saved."),
            .offForm = QStringLiteral(
                "Fuel checks are turned off. Ask your office to enable them in Settings."),
            .saveLabel = QStringLiteral("Save readings"),
            .saveFailed = QStringLiteral("Could not save readings. Try again."),
        };
    return {
        .offChooser
        = QStringLiteral("Ask your office to enable tyre tread depth checks in Settings."),
        .noVehicles = QStringLiteral("There are no vehicles you can log tread for."),
        .savedSuffix = QStringLiteral(" tread depths saved."),
        .offForm = QStringLiteral(
            "Tyre tread depth checks are turned off. Ask your office to enable them in Settings."),
        .saveLabel = QStringLiteral("Save tread depths"),
        .saveFailed = QStringLiteral("Could not save tread depths. Try again."),
    };
}

// What the chooser reads: whether the check is switched on and, if it is, the vehicles and the
// submitted checks their latest readings come from.
struct DriverReadingChooserRead
{
    bool enabled = true;
    QList<Vehicle> vehicles;
    QList<WalkaroundCheck> checks;
};

// The predicate is taken by value, so the coroutine holds its own copy while it waits for the
// company. When the check is off, the function returns after that one read with both lists empty.
QCoro::Task<DriverReadingChooserRead>
driverReadingChooserRead(std::function<bool(const Company &)> enabledFor)
{
    DriverReadingChooserRead read;
    CompanyService companies;
    const Company company = co_await companies.getCurrentCompany();
    read.enabled = enabledFor(company);
    if (read.enabled) {
        VehicleService vehicleService;
        read.vehicles = co_await vehicleService.getDriverSelectableVehicles();
        CheckService checkService;
        read.checks = co_await checkService.getSubmittedChecks();
    }
    co_return read;
}

DriverReadingEmptyCard *driverReadingEmptyCard(DriverReadingKind kind, const QString &message)
{
    if (kind == DriverReadingKind::fuel)
        return new DriverFuelEmptyCard(message);
    return new DriverTreadEmptyCard(message);
}

} // namespace

DriverReadingChooser::DriverReadingChooser(platform::Router &router, DriverReadingKind kind,
                                           const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_kind(kind)
{
    m_loader = new DriverPageLoader(this, title, [this] {
        // A failed read lists nothing, as for a company with the check switched on.
        if (!m_loader->isLoading() && m_loader->failure()) {
            // Reached only when a read has ended in failure. While a read is still running the
            // previous lists stay in the members, though render() shows the loading state instead
            // of them.
            m_enabled = true;
            m_vehicles.clear();
            takeChecks({});
        }
        render();
    });
    m_loader->setFailureText(QStringLiteral("Could not load vehicles."));
    m_frame = m_loader->frame();
    m_frame->setBack(DriverPageFrame::backTo(m_router, AppRoutes::driverVehicle));
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setToolTip(QStringLiteral("Refresh"));
    refresh->setAccessibleName(QStringLiteral("Refresh"));
    refresh->setIcon(MaterialIcons::icon(QStringLiteral("refresh"), 22, AppPalette::ink));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, m_frame, &DriverPageFrame::reload);
    m_frame->addTrailing(refresh);
    // A coroutine lambda reads its captures through the closure and not from its own frame. That
    // is why self is used only to start the reload and not again after the wait.
    QPointer<DriverReadingChooser> self(this);
    m_frame->setReload([self]() -> QCoro::Task<> {
        if (self)
            co_await self->_reload();
    });
    // Its form reports a save, and only then does the list read again.
    m_frame->setReloadsWhenShownAgain(false);
    // render() replaces only what is inside this host, so the back arrow and the refresh button
    // stay in place across redraws.
    auto *host = new QWidget;
    m_body = OfficeLayouts::column(host);
    m_frame->content()->addWidget(host);
}

DriverReadingChooser::~DriverReadingChooser() = default;

// Kept apart from the constructor because drawing and reading call hooks such as addHeader() and
// enabledFor(). A virtual call made in a base constructor does not reach the derived class's
// override.
void DriverReadingChooser::begin()
{
    render();
    m_frame->reload();
}

// Adds nothing by default. render() calls it before it looks at the state, so a header added here
// also stands above the loading, failure and empty cards.
void DriverReadingChooser::addHeader(QVBoxLayout *) const
{ }

// Reads the registrations from the cards now on screen and not from m_vehicles. The result is
// therefore empty before the first render, and while a state card is shown in place of the list.
QStringList DriverReadingChooser::shownRegistrations() const
{
    QStringList out;
    if (!m_shown)
        return out;
    for (const DriverReadingVehicleCard *card : m_shown->findChildren<DriverReadingVehicleCard *>())
        out.append(card->registration());
    return out;
}

bool DriverReadingChooser::isLoading() const
{
    return m_loader->isLoading();
}

bool DriverReadingChooser::failed() const
{
    return m_loader->failure().has_value();
}

// Gives the loader the read and a callback that stores its result. The three members are set
// together, so the list and the checks behind it come from the same read.
QCoro::Task<> DriverReadingChooser::_reload()
{
    QPointer<DriverReadingChooser> self(this);
    // Called after the company has been read, when the chooser may be gone. It then answers false,
    // which also spares the vehicle and check reads.
    auto enabled = [self](const Company &company) { return self && self->enabledFor(company); };
    return m_loader->load(driverReadingChooserRead(enabled), [this](DriverReadingChooserRead read) {
        m_enabled = read.enabled;
        m_vehicles = read.enabled ? read.vehicles : QList<Vehicle>();
        takeChecks(read.checks);
    });
}

// Rebuilds the whole list in a new widget. The states are tried in order: loading or failed,
// switched off, no vehicles, and last the cards.
void DriverReadingChooser::render()
{
    platform::ui::retireWidget(m_shown);
    m_shown = new QWidget;
    auto *layout = OfficeLayouts::column(m_shown, 12);
    m_body->addWidget(m_shown);
    addHeader(layout);
    const DriverReadingTexts texts = driverReadingTexts(m_kind);
    if (driverStateShown(layout, m_loader->isLoading(), QStringLiteral("Loading vehicles…"),
                         m_loader->failure()))
        return;
    // Tested before the empty list because a switched-off company has no vehicles loaded either,
    // and would otherwise get the wrong message.
    if (!m_enabled) {
        layout->addWidget(driverReadingEmptyCard(m_kind, texts.offChooser));
        return;
    }
    if (m_vehicles.isEmpty()) {
        layout->addWidget(driverReadingEmptyCard(m_kind, texts.noVehicles));
        return;
    }
    for (const Vehicle &vehicle : std::as_const(m_vehicles)) {
        // The vehicle is captured by value: a reload replaces m_vehicles, and a reference to the
        // loop's element would then dangle.
        layout->addWidget(vehicleCard(vehicle, [this, vehicle] {
            platform::runDetached(_open(vehicle), QStringLiteral("record driver readings"));
        }));
    }
}

// Opens the form for one vehicle and resumes when its route is popped. The vehicle is a copy, so
// its registration is still at hand for the message after the reload has replaced the list.
QCoro::Task<> DriverReadingChooser::_open(Vehicle vehicle)
{
    QPointer<DriverReadingChooser> self(this);
    // The latest mileage travels in the route, so the form can fill its field before it has read
    // the vehicle.
    const QString location = m_kind == DriverReadingKind::fuel
        ? AppRoutes::recordReadingsFor(vehicle.id, vehicle.registration, vehicle.latestMileage)
        : AppRoutes::recordTreadFor(vehicle.id, vehicle.registration, vehicle.latestMileage);
    const QVariant result = co_await m_router.pushForResult(location);
    // Leaving the form without a save gives a result other than true; the list is then left as it
    // is and no message appears.
    if (!self || result != QVariant(true))
        co_return;
    // The reload is awaited before the message is shown. It is a second wait, so self has to be
    // tested again after it.
    co_await _reload();
    if (!self)
        co_return;
    platform::ui::showTransientMessage(
        window(), vehicle.registration + driverReadingTexts(m_kind).savedSuffix);
}

// Builds all the widgets once; which of them are visible is decided by refresh(). begin() has to
// follow, as it makes the first refresh and starts the reads.
DriverReadingForm::DriverReadingForm(platform::Router &router, DriverReadingKind kind,
                                     QString vehicleId, QString registration,
                                     std::optional<double> mileage, const QString &title,
                                     QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_kind(kind)
    , m_vehicleId(std::move(vehicleId))
    , m_registration(std::move(registration))
{
    auto *outer = OfficeLayouts::column(this);
    auto *frame = new DriverPageFrame(title);
    // The tread form is named by the vehicle's registration, centred; the fuel form by its task.
    frame->setTitleCentred(m_kind == DriverReadingKind::tread);
    outer->addWidget(frame);
    frame->setBack(DriverPageFrame::backTo(m_router, AppRoutes::driver));
    QVBoxLayout *content = frame->content();
    m_header = new QVBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    content->addLayout(m_header);
    m_loadingCard = new AsyncStateCard(QString(), QStringLiteral("Loading vehicle…"), true);
    content->addWidget(m_loadingCard);

    auto *body = new QWidget;
    m_formLayout = OfficeLayouts::column(body);
    auto *mileageRow = new QHBoxLayout;
    mileageRow->addWidget(MaterialIcons::label(QStringLiteral("speed"), 22, AppPalette::slate));
    auto *mileageLabel = new QLabel(QStringLiteral("Mileage"));
    mileageRow->addWidget(mileageLabel, 1);
    m_formLayout->addLayout(mileageRow);
    m_mileage = new QLineEdit;
    m_mileage->setObjectName(QStringLiteral("mileageEdit"));
    m_mileage->setAccessibleName(QStringLiteral("Mileage"));
    m_mileage->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    mileageLabel->setBuddy(m_mileage);
    // Written with one decimal, so 45210 appears as "45210.0". A missing or negative mileage
    // leaves the field blank, and _start() may fill it later.
    if (mileage && *mileage >= 0)
        m_mileage->setText(QString::number(*mileage, 'f', 1));
    // textEdited is emitted when the driver types, not on setText(), so code that fills the field
    // has to call refresh() itself.
    connect(m_mileage, &QLineEdit::textEdited, this, &DriverReadingForm::refresh);
    m_formLayout->addWidget(m_mileage);
    m_formCard = new DriverHomeSurfaceCard(body);
    content->addWidget(m_formCard);
    m_content = content;

    m_message = driverReadingEmptyCard(m_kind, QString());
    content->addWidget(m_message);
    const DriverReadingTexts texts = driverReadingTexts(m_kind);
    // canSave() is asked again at the press. _save() sets m_saving before its first wait, so a
    // second press during a save starts nothing.
    auto save = [this] {
        if (canSave())
            platform::runDetached(_save(), QStringLiteral("save driver readings"));
    };
    if (m_kind == DriverReadingKind::fuel) {
        m_save = new DriverFuelPrimaryButton(texts.saveLabel, save);
        m_save->setObjectName(QStringLiteral("saveReadingsButton"));
    } else {
        m_save
            = new DriverPremiumCtaButton(texts.saveLabel, save, true, false,
                                         QStringLiteral("Saving…"), QStringLiteral("tire_repair"));
        m_save->setObjectName(QStringLiteral("saveTreadButton"));
    }
    frame->footer()->addWidget(m_save);
}

DriverReadingForm::~DriverReadingForm() = default;

// Places the card directly under the mileage card and above the message. Only the last card given
// is remembered, so refresh() shows and hides just that one.
void DriverReadingForm::addCardBelowForm(QWidget *card)
{
    m_cardBelowForm = card;
    m_content->insertWidget(m_content->indexOf(m_formCard) + 1, card);
}

void DriverReadingForm::begin()
{
    refresh();
    platform::runDetached(_start(), QStringLiteral("driver readings form"));
}

QString DriverReadingForm::mileageText() const
{
    return m_mileage->text();
}

// Needs all three: the check is known to be switched on, no save is running, and the readings
// themselves allow it.
bool DriverReadingForm::canSave() const
{
    return m_enabled == Enabled::on && !m_saving && readingsAllowSave();
}

// The one place that turns m_enabled and m_saving into what is shown, so it has to be called after
// either changes. Unknown shows the loading card, on shows the form and the button, and off leaves
// only the message.
void DriverReadingForm::refresh()
{
    const bool on = m_enabled == Enabled::on;
    m_loadingCard->setVisible(m_enabled == Enabled::unknown);
    m_formCard->setVisible(on);
    if (m_cardBelowForm)
        m_cardBelowForm->setVisible(on);
    m_save->setVisible(on);
    m_mileage->setEnabled(!m_saving);
    refreshReadings();
    QString message;
    // A form that is on explains why it cannot save, except during a save: canSave() is false then
    // too, but the driver has nothing to correct. An empty message hides the card.
    if (m_enabled == Enabled::off)
        message = driverReadingTexts(m_kind).offForm;
    else if (on && !canSave() && !m_saving)
        message = blockingMessage();
    m_message->setMessage(message);
    m_message->setVisible(!message.isEmpty());
    m_save->setState(canSave(), m_saving);
}

// Reads the company first, then the vehicle. The form opens between the two, so the driver can
// begin typing before the vehicle has arrived.
QCoro::Task<> DriverReadingForm::_start()
{
    QPointer<DriverReadingForm> self(this);
    // A company that cannot be read leaves the form loading, with nothing more to say; the driver
    // leaves with Back. The fault is reported.
    std::optional<Company> current;
    try {
        CompanyService companies;
        current = co_await companies.getCurrentCompany();
    } catch (...) {
        // The exception is taken while the handler is still active and reported detached, since a
        // coroutine cannot co_await inside a catch block.
        platform::runDetached(CrashReporting::captureException(std::current_exception(),
                                                               QStringLiteral("driver readings")));
        co_return;
    }
    if (!self)
        co_return;
    const Company company = std::move(*current);
    if (!enabledFor(company)) {
        m_enabled = Enabled::off;
        refresh();
        co_return;
    }
    m_enabled = Enabled::on;
    refresh();
    std::optional<Vehicle> loaded;
    try {
        VehicleService vehicles;
        loaded = co_await vehicles.getVehicleById(m_vehicleId);
    } catch (const std::exception &) {
        // Without the vehicle the route's vehicle is saved.
        co_return;
    }
    // With no vehicle found, m_vehicle stays empty and _save() builds one from the route's values.
    if (!self || !loaded)
        co_return;
    // Stored before vehicleArrived() is called, so that the hook can already read m_vehicle.
    m_vehicle = std::move(loaded);
    vehicleArrived();
    // Only a blank field is filled. If the route brought 45210 or the driver has typed a figure,
    // that stays even when the vehicle's latest mileage is different.
    if (m_mileage->text().trimmed().isEmpty() && m_vehicle->latestMileage
        && *m_vehicle->latestMileage >= 0)
        m_mileage->setText(mileageFieldText(*m_vehicle->latestMileage));
    refresh();
}

// Saves the readings as a complete check with status pass. On success the form closes with true;
// on failure it stays open with its values, ready for another try.
QCoro::Task<> DriverReadingForm::_save()
{
    QPointer<DriverReadingForm> self(this);
    const std::optional<AppUser> user = CompanyScope().currentProfile();
    // Without a loaded vehicle, the route's id and registration and the user's company make a
    // minimal one; its other fields keep their defaults.
    Vehicle vehicle;
    if (m_vehicle) {
        vehicle = *m_vehicle;
    } else {
        vehicle.id = m_vehicleId;
        vehicle.registration = m_registration;
        vehicle.companyId = user ? user->companyId : QString();
    }
    // One moment serves as both start and submission, so the two times of the check are equal.
    const platform::DateTime now = platform::Clock::nowUtc().toLocal();
    // Set before the first wait, and refresh() then locks the mileage field and shows the button
    // as saving.
    m_saving = true;
    refresh();
    // A new id for every press: each is its own attempt.
    const QString operationId = SupabaseIds::newUuidV4();
    WalkaroundCheck check;
    // The signed-in user's company comes first; the vehicle's is used when there is no user or the
    // user's company is empty.
    check.companyId = user && !user->companyId.isEmpty() ? user->companyId : vehicle.companyId;
    check.vehicle = vehicle;
    check.driverId = user ? user->id : QString();
    // Takes the first that is not empty: display name, then email, then the word "Driver".
    check.driverNameSnapshot = user && !user->displayName.isEmpty() ? user->displayName
        : user && !user->email.isEmpty()                            ? user->email
                                                                    : QStringLiteral("Driver");
    // Text that does not parse as an odometer reading, a blank field included, is stored as 0.
    check.mileage = OdometerReading::tryParse(m_mileage->text()).value_or(0);
    check.startedAt = now;
    check.submittedAt = now;
    check.status = WalkaroundCheckStatus::pass;
    // Called after the shared fields are set, so whatever it writes to the check is what gets
    // saved.
    fillCheck(check);
    try {
        co_await saveCheck(std::move(check), operationId);
    } catch (const std::exception &error) {
        // If the form has gone there is nothing left to unlock. Otherwise m_saving is cleared
        // before refresh(), so the button can be pressed again.
        if (self) {
            m_saving = false;
            refresh();
            platform::ui::showTransientMessage(
                window(), UserFacingError::from(error, driverReadingTexts(m_kind).saveFailed));
        }
        co_return;
    }
    if (!self)
        co_return;
    m_saving = false;
    // The true is what DriverReadingChooser::_open() compares with, and so what triggers its
    // reload and message.
    m_router.pop(QVariant(true));
}
