/*
 * Shows the recorded fleet costs as a list and lets the driver add one through a dialog. The
 * screen reads events and vehicles together, keeps both, and uses the vehicles for the dialog's
 * choices as well as for the odometer unit of each row. A type button opens the dialog, which
 * turns its fields into a draft and passes it to a save callback supplied by the screen. The
 * dialog closes as accepted only after that callback has succeeded, and the screen then reads
 * everything again rather than inserting the new event itself.
 */
#include "screens/driver/records/driver_fleet_usage_screen.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "backend/user_facing_error.h"
#include "fleet/fleet_usage_service.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "screens/driver/information/driver_information_views.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_list_views.h"
#include "widgets/flow_layout.h"
#include "widgets/office_style.h"
#include "widgets/picker_combo_box.h"

namespace {

using FleetTexts = DriverFleetUsagePresentation;

// Sets which buttons the screen offers and in what order. A new event type needs an entry here and
// a name in fleetTypeButtonName().
const FleetUsageEventType kFleetTypes[]
    = {FleetUsageEventType::fuelPurchase, FleetUsageEventType::adblueRefill,
       FleetUsageEventType::evCharge, FleetUsageEventType::otherCost};

// Adds a caption, an edit and, if the hint is not empty, a line of help below them. The layout
// must already be installed on a widget, which then becomes the parent and owner of all three.
QLineEdit *fleetField(QVBoxLayout *layout, const char *name, const QString &label,
                      const QString &hint = QString())
{
    auto *caption = new QLabel(label);
    // Keeps the label from being interpreted as rich text.
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption);
    auto *edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setAccessibleName(label);
    caption->setBuddy(edit);
    layout->addWidget(edit);
    if (!hint.isEmpty())
        layout->addWidget(OfficeFonts::wrappedLabel(hint, AppType::caption, AppWeight::regular,
                                                    AppPalette::slate));
    return edit;
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new type here. Until it is handled, such a type would share the name given to other costs.
QString fleetTypeButtonName(FleetUsageEventType type)
{
    switch (type) {
    case FleetUsageEventType::fuelPurchase:
        return QStringLiteral("fuelPurchaseButton");
    case FleetUsageEventType::adblueRefill:
        return QStringLiteral("adblueRefillButton");
    case FleetUsageEventType::evCharge:
        return QStringLiteral("evChargeButton");
    case FleetUsageEventType::otherCost:
        break;
    }
    return QStringLiteral("vehicleCostButton");
}

// Carries both lists as one result, so the screen never pairs events from one read with vehicles
// from another.
struct DriverFleetUsageRead
{
    QList<FleetUsageEvent> events;
    QList<Vehicle> vehicles;
};

// Reads one list after the other; if either read throws, the whole task fails and neither list is
// delivered. The services are locals of the coroutine and so stay alive across the waits.
QCoro::Task<DriverFleetUsageRead> fleetUsageRead()
{
    DriverFleetUsageRead read;
    FleetUsageService service;
    read.events = co_await service.listEvents(std::nullopt, true);
    VehicleService vehicleService;
    read.vehicles = co_await vehicleService.getActiveVehicles();
    co_return read;
}

} // namespace

// Builds the form for one event type, which stays fixed for the dialog's lifetime. The save
// callback does the actual storing, so the dialog itself knows nothing of the service behind it.
DriverFleetUsageDialog::DriverFleetUsageDialog(FleetUsageEventType type,
                                               const QList<Vehicle> &vehicles, Save save,
                                               QWidget *parent)
    : QDialog(parent)
    , m_type(type)
    , m_save(std::move(save))
{
    setObjectName(QStringLiteral("fleetUsageDialog"));
    const QString title = QStringLiteral("Record ") + FleetTexts::typeLabel(type);
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(OfficeFonts::wrappedLabel(title, 18, AppWeight::bold, AppPalette::ink));
    auto *vehicleCaption = new QLabel(QStringLiteral("Vehicle"));
    layout->addWidget(vehicleCaption);
    m_vehicle = new PickerComboBox;
    m_vehicle->setObjectName(QStringLiteral("vehicleCombo"));
    m_vehicle->setAccessibleName(QStringLiteral("Vehicle"));
    vehicleCaption->setBuddy(m_vehicle);
    // No vehicle is assumed: the driver picks the one the cost belongs to.
    m_vehicle->addItem(QStringLiteral("Select a vehicle"), QString());
    // A registration AB12 CDE with the nickname " Van 3 " is listed as "AB12 CDE · Van 3"; a
    // missing or blank nickname leaves just the registration. The vehicle's id travels as item
    // data, so the visible text can change without affecting what is saved.
    for (const Vehicle &vehicle : vehicles)
        m_vehicle->addItem(vehicle.nickname && !vehicle.nickname->trimmed().isEmpty()
                               ? vehicle.registration + QStringLiteral(" · ")
                                   + vehicle.nickname->trimmed()
                               : vehicle.registration,
                           vehicle.id);
    layout->addWidget(m_vehicle);
    m_odometer = fleetField(layout, "odometerEdit", QStringLiteral("Odometer"),
                            QStringLiteral("Tenths allowed (e.g. 84210.3)"));
    m_odometer->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Only a fuel purchase has a litres field. For the other types the pointer stays null, and
    // form() has to allow for that.
    if (type == FleetUsageEventType::fuelPurchase) {
        m_litres = fleetField(layout, "litresEdit", QStringLiteral("Litres"));
        m_litres->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    }
    m_cost = fleetField(layout, "costEdit", FleetTexts::costLabel(type));
    m_cost->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_notes = fleetField(layout, "notesEdit", QStringLiteral("Notes"));
    m_error = OfficeFonts::wrappedLabel(QString(), AppType::label, AppWeight::semiBold,
                                        AppPalette::red);
    m_error->setObjectName(QStringLiteral("errorLabel"));
    m_error->hide();
    layout->addWidget(m_error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    m_saveButton = new QPushButton(QStringLiteral("Save"));
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    m_saveButton->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_saveButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(runSave(), QStringLiteral("save fleet usage")); });
    buttons->addWidget(cancel);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);
    // Save is re-evaluated when the vehicle or the odometer changes. If canSave() is to depend on
    // another field, that field's signal must be connected here too, or the button will lag behind
    // the input.
    connect(m_vehicle, &QComboBox::currentIndexChanged, this, &DriverFleetUsageDialog::refresh);
    connect(m_odometer, &QLineEdit::textChanged, this, &DriverFleetUsageDialog::refresh);
    // Sets the button's first state. It reads the fields through form(), so it has to come after
    // all of them have been created.
    refresh();
}

DriverFleetUsageDialog::~DriverFleetUsageDialog() = default;

// Collects the input as typed, without trimming or parsing; canSave() and draftFrom() both work
// from this one snapshot. With no vehicle picked, the id is the empty one of the placeholder
// entry.
DriverFleetUsageForm DriverFleetUsageDialog::form() const
{
    DriverFleetUsageForm form;
    form.type = m_type;
    form.vehicleId = m_vehicle->currentData().toString();
    form.odometer = m_odometer->text();
    form.litres = m_litres ? m_litres->text() : QString();
    form.cost = m_cost->text();
    form.notes = m_notes->text();
    return form;
}

void DriverFleetUsageDialog::refresh()
{
    m_saveButton->setEnabled(!m_saving && FleetTexts::canSave(form()));
    m_saveButton->setText(m_saving ? QStringLiteral("Saving…") : QStringLiteral("Save"));
}

// Turns the form into a draft, awaits the callback, then either closes the dialog or shows the
// error and leaves the input in place for another try.
QCoro::Task<> DriverFleetUsageDialog::runSave()
{
    if (m_saving)
        co_return;
    // Taken before the first wait, so later edits to the fields do not reach the save in progress.
    // The time passed in is that of the Save click, in UTC.
    const std::optional<FleetUsageEventDraft> draft
        = FleetTexts::draftFrom(form(), platform::Clock::nowUtc());
    // Input that yields no draft ends the attempt quietly, before any state has changed.
    if (!draft)
        co_return;
    // Cancel stays enabled during a save, so the dialog may be closed and deleted before the
    // callback returns.
    QPointer<DriverFleetUsageDialog> self(this);
    m_saving = true;
    m_error->hide();
    refresh();
    std::optional<QString> failure;
    try {
        co_await m_save(*draft);
    } catch (...) {
        // The exception is turned into text here, but the dialog is updated only after the check
        // of self below.
        failure = UserFacingError::from(std::current_exception());
    }
    if (!self)
        co_return;
    m_saving = false;
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        // Enables Save again and restores its label, now that m_saving is false.
        refresh();
        co_return;
    }
    // Gives the screen the Accepted result it waits for; a failed save never gets this far.
    accept();
}

// The list page supplies loading, empty and failure states and calls back into render() and
// reload(). The header and type buttons are added to its frame once and stay there while the rows
// change.
DriverFleetUsageScreen::DriverFleetUsageScreen(platform::Router &router, QWidget *parent)
    : QWidget(parent)
    , m_router(router)
{
    setObjectName(QStringLiteral("driverFleetUsageScreen"));
    DriverListPage::Options options;
    options.title = QStringLiteral("Fleet usage");
    options.loadingText = QStringLiteral("Loading events…");
    options.emptyIcon = QStringLiteral("receipt_long");
    options.render = [this] { render(); };
    options.back = DriverPageFrame::backTo(m_router, AppRoutes::driverVehicle);
    options.refresh = [this] { reload(); };
    options.header = false;
    options.retry = Qt::AlignRight;
    options.spacing = 10;
    options.bottomMargin = 16;
    m_list = new DriverListPage(this, std::move(options));
    m_list->setFailureText([](const std::exception_ptr &failure) {
        return UserFacingError::from(failure, QStringLiteral("Unable to load fleet usage events."));
    });
    connect(m_list, &DriverListPage::loaded, this, &DriverFleetUsageScreen::loaded);
    auto *header = new QWidget;
    auto *headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(AppSpacing::xs, 0, AppSpacing::xs, 0);
    headerLayout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Fuel and running costs"), 22,
                                                      AppWeight::bold, AppPalette::ink));
    headerLayout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Record fuel, AdBlue, charging and running costs."), AppType::body,
        AppWeight::regular, AppPalette::slate));
    m_list->frame()->content()->addWidget(header);
    auto *actions = new QWidget;
    auto *flow = new FlowLayout(actions, 8, 8);
    for (const FleetUsageEventType type : kFleetTypes) {
        auto *button = new QPushButton(
            MaterialIcons::icon(FleetTexts::typeIcon(type), 18, AppPalette::actionBlue),
            FleetTexts::typeLabel(type));
        button->setObjectName(fleetTypeButtonName(type));
        button->setAccessibleName(FleetTexts::typeLabel(type));
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(
            QStringLiteral("QPushButton { background: %1; color: %2; border: none; "
                           "border-radius: 18px; padding: 8px 14px; "
                           "font-weight: 700; }")
                .arg(AppPalette::css(AppPalette::paleBlue),
                     AppPalette::css(AppPalette::actionBlue)));
        // The type is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(button, &QPushButton::clicked, this, [this, type] {
            platform::runDetached(showCreateDialog(type), QStringLiteral("fleet usage dialog"));
        });
        flow->addWidget(button);
    }
    m_list->frame()->content()->addWidget(new DriverHomeSurfaceCard(actions));
    // Draws the page from the still empty lists before the first read is started.
    render();
    reload();
}

DriverFleetUsageScreen::~DriverFleetUsageScreen() = default;

bool DriverFleetUsageScreen::isLoading() const
{
    return m_list->isLoading();
}

// The list page runs the read, and the callback replaces both lists together, so rows and vehicle
// units come from the same read. Used for the first load, the page's refresh and after a
// successful save.
void DriverFleetUsageScreen::reload()
{
    platform::runDetached(m_list->load(fleetUsageRead(),
                                       [this](DriverFleetUsageRead read) {
                                           m_events = std::move(read.events);
                                           m_vehicles = std::move(read.vehicles);
                                       }),
                          QStringLiteral("driver fleet usage"));
}

// Opens at most one dialog at a time, waits for it to close and reloads only if it was accepted.
QCoro::Task<> DriverFleetUsageScreen::showCreateDialog(FleetUsageEventType type)
{
    if (m_dialogOpen)
        co_return;
    m_dialogOpen = true;
    QPointer<DriverFleetUsageScreen> self(this);
    // The dialog is a child of the screen and may be destroyed with it during the wait, hence the
    // QPointer. It gets the vehicles known at this moment; if it is opened before the first read
    // is done, only the placeholder can be chosen.
    QPointer<QDialog> dialog = new DriverFleetUsageDialog(
        type, m_vehicles,
        [](FleetUsageEventDraft draft) -> QCoro::Task<> {
            // The lambda captures nothing, and its draft and service live in its own coroutine. A
            // save under way therefore does not depend on the dialog that started it; a capture
            // would be lost along with the dialog's callback.
            FleetUsageService service;
            co_await service.upsertEvent(std::move(draft));
        },
        this);
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog);
    // Comes before the check of self because it needs only the dialog's own pointer.
    if (dialog)
        dialog->deleteLater();
    if (!self)
        co_return;
    m_dialogOpen = false;
    // An empty result also differs from Accepted, so a dialog that ended without an answer is
    // treated like a cancelled one.
    if (result != QDialog::Accepted)
        co_return;
    reload();
    platform::ui::showTransientMessage(window(), QStringLiteral("Fleet usage event recorded."));
}

void DriverFleetUsageScreen::render()
{
    // Passes on whether there are any events along with the text for that case, and gets back the
    // layout for the rows, or null when no rows are to be drawn.
    QVBoxLayout *layout = m_list->showState(m_events.isEmpty(),
                                            QStringLiteral("No fleet usage events recorded yet."));
    if (!layout)
        return;
    // Indexes the units by vehicle id once, instead of searching the vehicle list again for each
    // event.
    QHash<QString, OdometerUnit> units;
    for (const Vehicle &vehicle : m_vehicles)
        units.insert(vehicle.id, vehicle.odometerUnit);
    for (const FleetUsageEvent &event : m_events) {
        DriverInformationTileContent content;
        content.icon = FleetTexts::typeIcon(event.eventType);
        content.iconColor = AppPalette::brandBlue;
        content.title = FleetTexts::rowTitle(event);
        // Only active vehicles are read, so an older event may belong to one not in the table. Its
        // row is still shown, with no unit passed to rowSubtitle() rather than a guessed one.
        const auto unit = units.constFind(event.vehicleId);
        content.meta = FleetTexts::rowSubtitle(
            event, unit == units.cend() ? std::nullopt : std::optional<OdometerUnit>(*unit));
        auto *tile = new DriverInformationTile(content, false);
        tile->setObjectName(QStringLiteral("fleetEventTile"));
        layout->addWidget(tile);
    }
}
