/*
 * Lets a driver pick the vehicle for a walkaround and takes them on to the mileage page. The list
 * is loaded once at construction, then filtered locally and redrawn whole whenever the search text
 * or column count changes. A tap sets the busy flag and starts one coroutine that goes through
 * open defects, effective status, the restricted question and end of use, in that order; a refusal
 * at any step leaves the driver on the list. The screen can be destroyed during a wait, so that
 * coroutine tests a guarded pointer before it goes on using members.
 */
#include "screens/driver/walkaround/driver_vehicle_selection_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "app/app_routes.h"
#include "app/crash_reporting.h"
#include "backend/user_facing_error.h"
#include "checks/defect_service.h"
#include "checks/outstanding_defect_acknowledgement.h"
#include "fleet/driver_vehicle_selection.h"
#include "fleet/shift_vehicle_usage_exception.h"
#include "fleet/shift_vehicle_usage_service.h"
#include "fleet/vehicle_service.h"
#include "fleet/vehicle_status.h"
#include "maintenance/maintenance_service.h"
#include "pages/driver/end_mileage_flow.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/router_view.h"
#include "platform/ui/transient_message.h"
#include "rota/shift_service.h"
#include "screens/driver/walkaround_cancel.h"
#include "time/company_clock.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_outstanding_defects_dialog.h"
#include "widgets/driver_page_frame.h"
#include "widgets/end_mileage_dialog.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "workplace/company_service.h"

namespace {

// Used as the title of the message that turns a vehicle down. The switch has no default, so a
// compiler can warn when a new status lacks a label; the last return only serves a value outside
// the enum.
QString selectionStatusLabel(EffectiveVehicleStatus status)
{
    switch (status) {
    case EffectiveVehicleStatus::available:
        return QStringLiteral("Available");
    case EffectiveVehicleStatus::availableWithAdvisory:
        return QStringLiteral("Available with advisory");
    case EffectiveVehicleStatus::scheduledMaintenance:
        return QStringLiteral("Scheduled maintenance");
    case EffectiveVehicleStatus::inWorkshop:
        return QStringLiteral("In workshop");
    case EffectiveVehicleStatus::awaitingParts:
        return QStringLiteral("Awaiting parts");
    case EffectiveVehicleStatus::defectDoNotUse:
        return QStringLiteral("Do not use — safety defect");
    case EffectiveVehicleStatus::offRoad:
        return QStringLiteral("Off road");
    case EffectiveVehicleStatus::complianceBlocked:
        return QStringLiteral("Compliance issue — contact office");
    }
    return QStringLiteral("Available");
}

// A coroutine of its own so that the service lives in its frame until the request ends; the loader
// is handed just the task.
QCoro::Task<QList<Vehicle>> driverSelectableVehicles()
{
    VehicleService service;
    co_return co_await service.getDriverSelectableVehicles();
}

} // namespace

DriverVehicleSelectionScreen::DriverVehicleSelectionScreen(platform::Router &router, Params params,
                                                           QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_params(std::move(params))
    , m_dialogs(this)
{
    setObjectName(QStringLiteral("vehicleSelectionScreen"));
    m_loader
        = new DriverPageLoader(this, QStringLiteral("Select vehicle"), [this] { renderList(); });
    m_frame = m_loader->frame();
    m_frame->setLeading(WalkaroundCancel::appBarButton([this] { requestCancel(); }));
    // Back cancels the walkaround as the buttons do, and like them does nothing while a
    // selection runs.
    platform::ui::onBack(this, [this] {
        requestCancel();
        return true;
    });
    auto *cancel = new QPushButton(QStringLiteral("Cancel plimsorra"));
    cancel->setObjectName(QStringLiteral("cancelPlimsorraButton"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &DriverVehicleSelectionScreen::requestCancel);
    m_frame->addTrailing(cancel);

    QVBoxLayout *content = m_frame->content();
    content->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Choose a vehicle"), 22,
                                                 AppWeight::bold, AppPalette::ink));
    content->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Start the plimsorra on the vehicle you are about to use."), AppType::body,
        AppWeight::regular, AppPalette::slate));
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("vehicleSearchEdit"));
    m_search->setAccessibleName(QStringLiteral("Search vehicles"));
    m_search->setPlaceholderText(QStringLiteral("Search vehicles…"));
    searchRow->addWidget(m_search, 1);
    m_clearSearch = new QToolButton;
    m_clearSearch->setObjectName(QStringLiteral("clearSearchButton"));
    m_clearSearch->setToolTip(QStringLiteral("Clear search"));
    m_clearSearch->setAccessibleName(QStringLiteral("Clear search"));
    m_clearSearch->setIcon(MaterialIcons::icon(QStringLiteral("close"), 20, AppPalette::slate));
    m_clearSearch->setAutoRaise(true);
    // Clearing changes the text, and textChanged then redraws the list, so the button needs no
    // call to renderList() itself.
    connect(m_clearSearch, &QToolButton::clicked, m_search, &QLineEdit::clear);
    searchRow->addWidget(m_clearSearch);
    content->addLayout(searchRow);
    // Each edit filters the vehicles already held in m_vehicles and sends no new request.
    connect(m_search, &QLineEdit::textChanged, this, &DriverVehicleSelectionScreen::renderList);

    m_listHost = new QWidget;
    m_list = OfficeLayouts::column(m_listHost);
    content->addWidget(m_listHost);
    // A translucent veil with a spinner over the list while a selection runs; it takes the
    // presses, so no card reacts under it.
    m_busyOverlay = new QWidget(this);
    // The veil sits in no layout, so resizeEvent() and setBusy() have to give it the size of the
    // screen.
    m_busyOverlay->setObjectName(QStringLiteral("selectionBusyOverlay"));
    m_busyOverlay->setAttribute(Qt::WA_StyledBackground);
    m_busyOverlay->setStyleSheet(
        QStringLiteral("#selectionBusyOverlay { background: rgba(255, 255, 255, 170); }"));
    m_busyOverlay->setAccessibleName(QStringLiteral("Please wait"));
    auto *veil = new QVBoxLayout(m_busyOverlay);
    auto *spinner = new ProgressSpinner(36, 4, AppPalette::brandBlue);
    spinner->setObjectName(QStringLiteral("selectionBusySpinner"));
    veil->addWidget(spinner, 0, Qt::AlignCenter);
    m_busyOverlay->hide();

    // Drawn before the load starts, and after the search field, clear button and list column
    // exist, because renderList() uses all three. The load may also redraw through the loader's
    // callback.
    renderList();
    platform::runDetached(_load(), QStringLiteral("selectable vehicles"));
}

DriverVehicleSelectionScreen::~DriverVehicleSelectionScreen() = default;

// Applies the same filter as renderList(), so the result matches the cards drawn; while loading or
// after a failure it is empty.
QStringList DriverVehicleSelectionScreen::shownRegistrations() const
{
    QStringList out;
    for (const Vehicle &vehicle : filterDriverVehicles(m_vehicles, m_search->text()))
        out.append(vehicle.registration);
    return loadState() == LoadState::loaded ? out : QStringList();
}

// Loading is tested before failure, so a load in progress is reported as loading even if a failure
// is still held.
DriverVehicleSelectionScreen::LoadState DriverVehicleSelectionScreen::loadState() const
{
    if (m_loader->isLoading())
        return LoadState::loading;
    return m_loader->failure() ? LoadState::failed : LoadState::loaded;
}

// The callback only stores the vehicles; drawing is left to the renderList callback given to the
// loader in the constructor.
QCoro::Task<> DriverVehicleSelectionScreen::_load()
{
    return m_loader->load(driverSelectableVehicles(),
                          [this](QList<Vehicle> vehicles) { m_vehicles = std::move(vehicles); });
}

// The states are tested in a fixed order: loading, failed, no vehicles at all, no match for the
// search, then the grid. The order matters because m_vehicles is also empty before a load ends,
// and testing it first would tell the driver that nothing is available.
void DriverVehicleSelectionScreen::renderList()
{
    // Only spaces in the field count as no search here, so the clear button stays hidden for them.
    m_clearSearch->setVisible(!m_search->text().trimmed().isEmpty());
    // The list is rebuilt whole: the old one goes with its cards.
    platform::ui::retireWidget(m_listBody);
    m_listBody = new QWidget;
    auto *list = OfficeLayouts::column(m_listBody);
    m_list->addWidget(m_listBody);
    auto message = [&](const QString &text) {
        auto *label = OfficeFonts::wrappedLabel(text, AppType::body, AppWeight::semiBold,
                                                AppPalette::slate);
        label->setObjectName(QStringLiteral("vehicleListMessageLabel"));
        list->addWidget(label);
    };
    if (m_loader->isLoading()) {
        message(QStringLiteral("Loading vehicles…"));
        return;
    }
    if (m_loader->failure()) {
        message(QStringLiteral("Unable to load vehicles."));
        return;
    }
    if (m_vehicles.isEmpty()) {
        message(QStringLiteral("No vehicles are currently available."));
        return;
    }
    const QList<Vehicle> shown = filterDriverVehicles(m_vehicles, m_search->text());
    if (shown.isEmpty()) {
        message(QStringLiteral("No vehicles match your search."));
        auto *clear = new QPushButton(QStringLiteral("Clear search"));
        clear->setObjectName(QStringLiteral("clearSearchTextButton"));
        connect(clear, &QPushButton::clicked, m_search, &QLineEdit::clear);
        list->addWidget(clear, 0, Qt::AlignLeft);
        return;
    }
    auto *grid = new QGridLayout;
    // Remembers the column count the grid was drawn with, which resizeEvent() compares with the
    // count for the new width.
    m_columns = columnsFor(width());
    const int columns = m_columns;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // A copy, since the click handler below keeps it after the filtered list is gone.
        const Vehicle vehicle = shown.at(i);
        auto *card = new QPushButton;
        card->setObjectName(QStringLiteral("vehicleCardButton"));
        card->setProperty("registration", vehicle.registration);
        card->setAccessibleName(vehicle.registration);
        card->setCursor(Qt::PointingHandCursor);
        // A card, not a filled button: the registration leads and the lines under it read as
        // details. The labels let the press through to the button.
        auto *lines = new QVBoxLayout(card);
        lines->setContentsMargins(AppSpacing::lg, AppSpacing::md, AppSpacing::lg, AppSpacing::md);
        lines->setSpacing(AppSpacing::xxs);
        auto makeLine = [](const QString &text, int pixelSize, AppWeight::Weight weight,
                           const QColor &color) {
            QLabel *line = OfficeFonts::wrappedLabel(text, pixelSize, weight, color);
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Under the button's style sheet a palette colour would be lost.
            line->setStyleSheet(QStringLiteral("color: %1;").arg(AppPalette::css(color)));
            return line;
        };
        lines->addWidget(
            makeLine(vehicle.registration, AppType::bodyLarge, AppWeight::bold, AppPalette::ink));
        if (const std::optional<QString> meta = driverVehicleCardMeta(vehicle))
            lines->addWidget(
                makeLine(*meta, AppType::label, AppWeight::regular, AppPalette::slate));
        // A restricted vehicle is marked but can still be pressed; the driver is asked to confirm
        // after choosing it.
        if (vehicle.operationalStatus == VehicleOperationalStatus::restricted) {
            auto *restricted = new QHBoxLayout;
            restricted->setSpacing(AppSpacing::xs);
            QLabel *icon
                = MaterialIcons::label(QStringLiteral("warning_amber"), 16, AppPalette::amber);
            icon->setObjectName(QStringLiteral("restrictedIconLabel"));
            restricted->addWidget(icon, 0, Qt::AlignVCenter);
            restricted->addWidget(makeLine(QStringLiteral("Restricted"), AppType::label,
                                           AppWeight::semiBold, AppPalette::amber),
                                  1);
            lines->addLayout(restricted);
        }
        // The application's style sheet sizes every button for one line of text; the card's
        // lines decide its height instead.
        card->setStyleSheet(
            QStringLiteral("QPushButton#vehicleCardButton { background: %1; border: 1px solid %2;"
                           " border-radius: 12px; padding: 0; min-height: %5px; }"
                           "QPushButton#vehicleCardButton:hover { border-color: %3; }"
                           "QPushButton#vehicleCardButton:pressed { background: %4; }")
                .arg(AppPalette::css(AppPalette::white), AppPalette::css(AppPalette::borderBlue),
                     AppPalette::css(AppPalette::brandBlue), AppPalette::css(AppPalette::paleBlue))
                .arg(std::max(64, lines->sizeHint().height())));
        connect(card, &QPushButton::clicked, this, [this, vehicle] { selectVehicle(vehicle); });
        // Fills row by row: with two columns, index 3 lands in row 1, column 1, and with one
        // column in row 3, column 0.
        grid->addWidget(card, int(i) / columns, int(i) % columns);
    }
    list->addLayout(grid);
}

// The limit itself belongs to the wide layout: 720 gives two columns, 719 gives one.
int DriverVehicleSelectionScreen::columnsFor(int width)
{
    return width >= 720 ? 2 : 1;
}

void DriverVehicleSelectionScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_busyOverlay->setGeometry(rect());
    // A turned phone or a resized window crosses 720 at any time, not only before the first
    // layout.
    if (columnsFor(width()) != m_columns)
        renderList();
}

// The veil is raised each time because widgets added to the screen later would otherwise lie above
// it and still take presses.
void DriverVehicleSelectionScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_busyOverlay->setGeometry(rect());
    m_busyOverlay->setVisible(busy);
    m_busyOverlay->raise();
}

void DriverVehicleSelectionScreen::selectVehicle(const Vehicle &vehicle)
{
    // The busy flag is the only guard against a second selection.
    if (m_busy)
        return;
    // Set before the coroutine starts, because it runs at once up to its first wait. If it ended
    // without waiting, setting the flag afterwards would leave the screen busy for good.
    setBusy(true);
    platform::runDetached(_selectVehicle(vehicle), QStringLiteral("vehicle selection"));
}

// Takes the vehicle by value: the caller's reference points into the click handler of a card, and
// a redraw during a wait can destroy that card.
QCoro::Task<> DriverVehicleSelectionScreen::_selectVehicle(Vehicle vehicle)
{
    // Becomes null when the screen is destroyed. After a wait it has to be tested before members
    // are used again.
    QPointer<DriverVehicleSelectionScreen> self(this);
    // Lifts the veil on every way out, whether a refusal, an error or success, and does nothing if
    // the screen is already gone.
    const auto release = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });

    // Declared outside the try block so the result outlives it. It is filled once the catch is
    // passed, since the handler returns, so the dereference below is valid.
    std::optional<Company> loaded;
    try {
        CompanyService companies;
        loaded = co_await companies.getCurrentCompany();
    } catch (...) {
        // Nothing to show the driver, who may tap the vehicle again; the fault is reported.
        platform::runDetached(CrashReporting::captureException(
            std::current_exception(), QStringLiteral("vehicle selection")));
        co_return;
    }
    if (!self)
        co_return;
    const Company company = std::move(*loaded);
    const CompanyClock clock = CompanyClock::forTimezone(company.timezone);

    OutstandingDefectAcknowledgement &acknowledged = OutstandingDefectAcknowledgement::instance();
    // Once acknowledged, a vehicle skips the defect lookup altogether. An empty defect list
    // records no acknowledgement, so the next selection of that vehicle looks again.
    if (!acknowledged.isAcknowledged(vehicle.id)) {
        QList<Defect> defects;
        // C++ does not allow co_await inside a catch handler, so the handler only sets this flag
        // and the message is awaited further down.
        bool failed = false;
        try {
            DefectService service;
            defects = co_await service.getOpenDefectsForVehicle(vehicle.id);
        } catch (const std::exception &) {
            failed = true;
        }
        if (!self)
            co_return;
        // A failed defect lookup stops the selection, unlike a failed status lookup below, which
        // lets it go on.
        if (failed) {
            co_await m_dialogs.message(
                QStringLiteral("Unable to check defects"),
                QStringLiteral("PlimSorra could not verify outstanding defects for this vehicle. "
                               "Check your connection and try again."));
            co_return;
        }
        if (!defects.isEmpty()) {
            const bool ok = co_await DriverOutstandingDefectsDialog::show(this, m_router, clock,
                                                                          defects, vehicle);
            // Declining the dialog ends the selection without recording an acknowledgement, so the
            // defects are shown again on the next try.
            if (!self || !ok)
                co_return;
            acknowledged.acknowledge(vehicle.id);
        }
    }

    std::optional<VehicleEffectiveStatus> status;
    try {
        MaintenanceService maintenance;
        status = co_await maintenance.getVehicleEffectiveStatus(vehicle.id);
    } catch (const std::exception &) {
        // An error of the lookup never blocks the vehicle.
        status.reset();
    }
    if (!self)
        co_return;
    // The blocksUse flag decides, not the status value; an advisory with the flag unset passes
    // without a message. The driver's own message is preferred, with the general reason as the
    // fallback.
    if (status && status->blocksUse) {
        co_await m_dialogs.message(selectionStatusLabel(status->status),
                                   status->driverMessage.value_or(status->reason));
        co_return;
    }

    // Read from the vehicle as it was when the list was loaded, so it agrees with the mark on the
    // card.
    const bool restricted = vehicle.operationalStatus == VehicleOperationalStatus::restricted;
    if (restricted) {
        platform::ui::ConfirmRequest question{
            .title = QStringLiteral("Restricted vehicle"),
            .text = vehicle.registration
                + QStringLiteral(" is restricted. Continue only if the office has authorised "
                                 "this use."),
            .confirmLabel = QStringLiteral("Continue"),
        };
        const bool go = co_await m_dialogs.confirm(std::move(question));
        if (!self || !go)
            co_return;
    }

    // Stays empty when the driver takes over a vehicle whose last use was not ended; the mileage
    // page is then opened without a usage id.
    std::optional<QString> usageId;
    try {
        // The callback holds a guarded pointer, not this, because it may be called after a wait
        // during which the screen was destroyed.
        QPointer<QWidget> context(this);
        EndMileageFlow::AskReadings ask = [context](ShiftVehicleUsage usage, Vehicle usageVehicle) {
            return EndMileageDialog::show(context, std::move(usage), std::move(usageVehicle));
        };
        const bool closed = co_await EndMileageFlow::completeIfRequired(
            company, this, ask, ShiftVehicleUsageService(), VehicleService(), std::nullopt, false,
            vehicle.id);
        // A false result means the end mileage step was not completed, so the selection ends here
        // and no new usage is started.
        if (!self || !closed)
            co_return;

        ShiftVehicleUsageService usages;
        // Looked up after the end mileage step, so a usage closed there is no longer expected to
        // count as active.
        const std::optional<ShiftVehicleUsage> active
            = co_await usages.getActiveUsageForVehicle(vehicle.id);
        if (!self)
            co_return;
        // Only a usage held by someone else takes this branch. No active usage, or one that
        // belongs to this driver, goes on to the else part.
        if (active && active->driverId != AbandonedEndOfUse::currentDriverId()) {
            // Without the end mileage rule there is no take-over: the exception is caught by the
            // first handler below, which shows its text to the driver.
            if (!company.requireEndMileage)
                throw ShiftVehicleUsageException(QStringLiteral("That vehicle is already in use."));
            platform::ui::ConfirmRequest takeOver{
                .title = QStringLiteral("Previous End of use missing"),
                .text = QStringLiteral(
                    "The last driver did not complete End of use. Your plimsorra mileage, fuel "
                    "and AdBlue will be copied onto that session so this vehicle can go back into "
                    "use."),
                .confirmLabel = QStringLiteral("Continue plimsorra"),
            };
            const bool go = co_await m_dialogs.confirm(std::move(takeOver));
            if (!self || !go)
                co_return;
        } else {
            // Within the try block because starting a usage can fail; the error is then shown and
            // the mileage page is not opened.
            usageId = co_await _usageIdForSelection(vehicle, company);
            if (!self)
                co_return;
        }
    } catch (const ShiftVehicleUsageException &error) {
        // This handler shows the exception's own text, while the general one below first turns the
        // error into wording for the user. The message is attached to the window, not to this
        // screen.
        if (self)
            platform::ui::showTransientMessage(window(), error.message());
        co_return;
    } catch (const std::exception &error) {
        if (self)
            platform::ui::showTransientMessage(window(), UserFacingError::from(error));
        co_return;
    }

    // Reached only when no step above ended the selection. The shift id is passed on as it was
    // received, while usageId may be empty.
    m_router.replace(
        AppRoutes::mileageFor(vehicle.id, vehicle.registration, m_params.shiftId, usageId));
}

// With a shift id, a usage is started for that shift and its id returned. Without one, a usage id
// handed to the screen is reused, but only for the vehicle it was opened for; picking another
// vehicle gives nullopt.
QCoro::Task<std::optional<QString>>
DriverVehicleSelectionScreen::_usageIdForSelection(Vehicle vehicle, Company company)
{
    // A missing id and one made of spaces both end up empty here and count as no shift.
    const QString shiftId = m_params.shiftId.value_or(QString()).trimmed();
    if (!shiftId.isEmpty()) {
        ShiftService shifts = ShiftService::forDriver(company);
        const std::optional<Shift> shift = co_await shifts.getDriverShiftById(shiftId);
        // An unknown shift gives no usage id and does not fall back to the one in m_params.
        if (!shift)
            co_return std::nullopt;
        const std::optional<AppUser> user = CompanyScope().currentProfile();
        // Without a profile the usage is started with an empty driver name.
        const QString driverName = user ? user->displayName : QString();
        ShiftVehicleUsageService usages;
        const ShiftVehicleUsage started = co_await usages.startUsage(
            *shift, vehicle, AbandonedEndOfUse::currentDriverId(), driverName,
            vehicle.operationalStatus == VehicleOperationalStatus::restricted);
        co_return started.id;
    }
    if (m_params.usageVehicleId == vehicle.id && m_params.usageId && !m_params.usageId->isEmpty())
        co_return m_params.usageId;
    co_return std::nullopt;
}

// Shared by the leading button, the trailing button and Back, so the busy test here covers all
// three.
void DriverVehicleSelectionScreen::requestCancel()
{
    if (m_busy)
        return;
    platform::runDetached(_cancel(), QStringLiteral("vehicle selection cancel"));
}

QCoro::Task<> DriverVehicleSelectionScreen::_cancel()
{
    // Only whether a draft exists is passed on; its content is not read here.
    const std::optional<Json> stored = co_await m_store.loadWalkaroundDraft();
    // An empty function, passed because this screen has no cleanup of its own to add.
    std::function<void()> noCleanup;
    co_await WalkaroundCancel::request(this, m_dialogs, m_router, stored.has_value(), m_store,
                                       m_params.usageId, noCleanup, ShiftVehicleUsageService());
}
