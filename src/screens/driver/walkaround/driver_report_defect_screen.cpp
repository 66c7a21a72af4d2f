/*
 * Lets a driver report a defect on a vehicle, with a category, a description, notes and photos.
 * The page loads the selectable vehicles and render() builds the form from them; the chosen
 * vehicle and the photos live in members, so they outlast a redraw. submit() checks the input,
 * derives an id that stays the same across retries, keeps a copy on the device, sends the report,
 * then records the id and drops the copy. Waiting work runs as detached coroutines, which hold a
 * QPointer to the page because it may be closed meanwhile.
 */
#include "screens/driver/walkaround/driver_report_defect_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

#include "app/app_routes.h"
#include "backend/company_scope.h"
#include "backend/user_facing_error.h"
#include "checks/defect.h"
#include "checks/defect_report_rules.h"
#include "checks/defect_service.h"
#include "checks/pending_operations_store.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/routing/router.h"
#include "platform/time/clock.h"
#include "platform/ui/router_view.h"
#include "platform/ui/transient_message.h"
#include "widgets/async_state_card.h"
#include "widgets/driver_home_views.h"
#include "widgets/driver_page_frame.h"
#include "widgets/field_message.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/picker_combo_box.h"
#include "workplace/company_service.h"

namespace driver_report_defect_screen {

QPlainTextEdit *reportTextField(QVBoxLayout *layout, const QString &label, const QString &hint,
                                int minLines, int maxLines, const char *name)
{
    auto *caption = new QLabel(label);
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption);
    auto *field = new QPlainTextEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    // Tab moves on to the next field instead of being typed into the text.
    field->setTabChangesFocus(true);
    const int line = field->fontMetrics().lineSpacing();
    // Heights follow the font, plus 16 pixels for the frame and margins: with a line spacing of
    // 20, 3 to 5 lines give 76 to 116 pixels.
    field->setMinimumHeight(minLines * line + 16);
    field->setMaximumHeight(maxLines * line + 16);
    caption->setBuddy(field);
    layout->addWidget(field);
    return field;
}

FieldMessage *reportFieldError(QVBoxLayout *layout, const char *name)
{
    auto *error = new FieldMessage(QString::fromLatin1(name));
    layout->addWidget(error);
    return error;
}

QCoro::Task<QList<Vehicle>> reportDefectVehicles()
{
    VehicleService service;
    // Awaited here and not passed on as a task, so that the local service stays alive until the
    // list has arrived.
    co_return co_await service.getDriverSelectableVehicles();
}

} // namespace driver_report_defect_screen

namespace drd = driver_report_defect_screen;

DriverReportDefectScreen::DriverReportDefectScreen(platform::Router &router, QString vehicleId,
                                                   QString registration, bool lockVehicle,
                                                   QWidget *parent)
    : QWidget(parent)
    , m_router(router)
    , m_registration(std::move(registration))
    , m_lockVehicle(lockVehicle)
    , m_dialogs(this)
    , m_picker(m_dialogs)
{
    setObjectName(QStringLiteral("driverReportDefectScreen"));
    // An empty id leaves the optional unset, so the form starts with no vehicle chosen.
    if (!vehicleId.isEmpty())
        m_selectedVehicleId = vehicleId;
    m_loader = new DriverPageLoader(this, QStringLiteral("Report defect"), [this] { render(); });
    m_frame = m_loader->frame();
    // With no page beneath this one there is nothing to pop, so Back goes to the driver's start
    // page instead.
    m_frame->setBackArrow([this] {
        if (m_router.canPop())
            m_router.pop();
        else
            m_router.go(AppRoutes::driver);
    });
    // Needs m_frame, and so comes after the loader is made. The constructor cannot wait, so the
    // load runs detached and the loader has render() as its callback.
    render();
    platform::runDetached(load(), QStringLiteral("report defect vehicles"));
}

DriverReportDefectScreen::~DriverReportDefectScreen() = default;

bool DriverReportDefectScreen::isLoading() const
{
    return m_loader->isLoading();
}

QCoro::Task<> DriverReportDefectScreen::load()
{
    // Not a coroutine itself: it hands back the loader's task, and the callback stores the list
    // that render() and submit() read.
    return m_loader->load(drd::reportDefectVehicles(),
                          [this](QList<Vehicle> vehicles) { m_vehicles = std::move(vehicles); });
}

void DriverReportDefectScreen::render()
{
    // Builds the form anew and points the member pointers at the new widgets, so a pointer to a
    // field must not be kept across a render.
    QVBoxLayout *layout = m_frame->renewBody(10);
    if (m_loader->isLoading()) {
        // No form fields are built in this state, which is why submit() turns back while the
        // loader is busy.
        layout->addWidget(new AsyncStateCard(QString(), QStringLiteral("Loading vehicles…"), true));
        return;
    }
    // A failed load still shows the form below, since a vehicle handed to the page can be reported
    // without the list; submit() then looks it up by id.
    if (m_loader->failure())
        layout->addWidget(new AsyncStateCard(QStringLiteral("error_outline"),
                                             QStringLiteral("Unable to load vehicles.")));
    layout->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("Report a defect"), AppType::title,
                                                AppWeight::bold, AppPalette::ink));
    const QString subtitle = m_lockVehicle && !m_registration.isEmpty()
        ? QStringLiteral("Report a fault on %1 without changing a walkaround check. Critical "
                         "severity is set by the office.")
              .arg(m_registration)
        : QStringLiteral("Report a mid-shift issue without changing a walkaround check. Critical "
                         "severity is set by the office.");
    auto *subtitleLabel
        = OfficeFonts::wrappedLabel(subtitle, AppType::body, AppWeight::regular, AppPalette::slate);
    subtitleLabel->setObjectName(QStringLiteral("subtitleLabel"));
    layout->addWidget(subtitleLabel);

    auto *form = new QWidget;
    auto *fields = OfficeLayouts::column(form, 6);
    fields->addWidget(new QLabel(QStringLiteral("Vehicle")));
    // Stays null when the vehicle is locked. The error watch below and submit() use this to tell
    // whether there is a picker.
    m_vehicle = nullptr;
    if (m_lockVehicle && m_selectedVehicleId) {
        // The given registration comes first, then the one from the list, then the bare id. With
        // no registration given and the id not in the list, the field shows the id.
        QString shown = m_registration;
        for (const Vehicle &vehicle : m_vehicles) {
            if (shown.isEmpty() && vehicle.id == *m_selectedVehicleId)
                shown = vehicle.registration;
        }
        auto *readOnly = new QLineEdit(shown.isEmpty() ? *m_selectedVehicleId : shown);
        readOnly->setObjectName(QStringLiteral("vehicleField"));
        readOnly->setReadOnly(true);
        readOnly->setAccessibleName(QStringLiteral("Vehicle"));
        fields->addWidget(readOnly);
    } else {
        m_vehicle = new PickerComboBox;
        m_vehicle->setObjectName(QStringLiteral("vehicleCombo"));
        m_vehicle->setAccessibleName(QStringLiteral("Vehicle"));
        m_vehicle->setPlaceholderText(QStringLiteral("Select a vehicle"));
        bool listed = false;
        for (const Vehicle &vehicle : m_vehicles) {
            const bool restricted
                = vehicle.operationalStatus == VehicleOperationalStatus::restricted;
            // The text is for the driver only; the id travels as item data, so the restricted mark
            // does not affect what is submitted.
            m_vehicle->addItem(vehicle.registration
                                   + (restricted ? QStringLiteral(" (restricted)") : QString()),
                               vehicle.id);
            listed = listed || (m_selectedVehicleId && vehicle.id == *m_selectedVehicleId);
        }
        // A preselected vehicle may be absent from the list, for instance after a failed load.
        // With a known registration it gets an entry of its own, so the selection is kept.
        if (m_selectedVehicleId && !listed && !m_registration.isEmpty()) {
            m_vehicle->addItem(m_registration + QStringLiteral(" (assigned)"),
                               *m_selectedVehicleId);
            listed = true;
        }
        // Index -1 shows the placeholder. The id is read only when listed is true, which implies
        // that it is set.
        m_vehicle->setCurrentIndex(listed ? m_vehicle->findData(*m_selectedVehicleId) : -1);
        // activated fires on a choice by the user and not on setCurrentIndex(), so filling the
        // picker does not change the selection.
        connect(m_vehicle, &QComboBox::activated, this,
                [this](int index) { m_selectedVehicleId = m_vehicle->itemData(index).toString(); });
        fields->addWidget(m_vehicle);
        // A selection the picker cannot show is dropped; otherwise submit() would report on a
        // vehicle the driver does not see.
        if (!listed)
            m_selectedVehicleId.reset();
    }
    m_vehicleError = drd::reportFieldError(fields, "vehicleErrorLabel");
    if (m_vehicle) {
        // The rule returns the text to show, or an empty string when the field is in order.
        m_vehicleError->watch(m_vehicle, [this] {
            return m_vehicle->currentIndex() < 0 ? QStringLiteral("Select a vehicle") : QString();
        });
    }
    fields->addWidget(new QLabel(QStringLiteral("Category")));
    m_category = new PickerComboBox;
    m_category->setObjectName(QStringLiteral("categoryCombo"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->addItems(DefectReportRules::categories());
    fields->addWidget(m_category);
    m_description = drd::reportTextField(fields, QStringLiteral("Description"),
                                         QStringLiteral("What is wrong?"), 3, 5, "descriptionEdit");
    m_descriptionError = drd::reportFieldError(fields, "descriptionErrorLabel");
    m_descriptionError->watch(m_description, [this] {
        return m_description->toPlainText().trimmed().isEmpty()
            ? QStringLiteral("Description is required")
            : QString();
    });
    m_notes = drd::reportTextField(fields, QStringLiteral("Notes (optional)"), QString(), 2, 4,
                                   "notesEdit");
    m_photoButton = new QPushButton;
    m_photoButton->setObjectName(QStringLiteral("photoButton"));
    connect(m_photoButton, &QPushButton::clicked, this,
            [this] { platform::runDetached(pickPhotos(), QStringLiteral("defect photos")); });
    fields->addWidget(m_photoButton);
    m_removePhotos = new QPushButton(QStringLiteral("Remove photos"));
    m_removePhotos->setObjectName(QStringLiteral("removePhotosButton"));
    m_removePhotos->setFlat(true);
    connect(m_removePhotos, &QPushButton::clicked, this, [this] {
        m_photos.clear();
        showPhotoState();
    });
    fields->addWidget(m_removePhotos, 0, Qt::AlignLeft);
    layout->addWidget(new DriverHomeSurfaceCard(form));

    m_submit = new DriverPremiumCtaButton(
        QStringLiteral("Submit defect"),
        [this] { platform::runDetached(submit(), QStringLiteral("report defect")); }, true, false,
        QStringLiteral("Submitting…"), QStringLiteral("send"));
    m_submit->setObjectName(QStringLiteral("submitDefectButton"));
    layout->addWidget(m_submit);
    layout->addStretch(1);
    // Comes last because it uses the photo, remove and submit buttons. It also gives the new
    // buttons the current photos and submitting state.
    showPhotoState();
}

void DriverReportDefectScreen::showPhotoState()
{
    if (!m_photoButton)
        return;
    if (m_photos.isEmpty()) {
        m_photoButton->setText(QStringLiteral("Add photo (optional)"));
        m_photoButton->setIcon(
            MaterialIcons::icon(QStringLiteral("add_a_photo"), 18, AppPalette::actionBlue));
    } else {
        m_photoButton->setText(QStringLiteral("%1 photo(s) attached").arg(m_photos.size()));
        m_photoButton->setIcon(
            MaterialIcons::icon(QStringLiteral("check_circle"), 18, AppPalette::green));
    }
    m_photoButton->setEnabled(!m_submitting);
    m_removePhotos->setVisible(!m_photos.isEmpty());
    // The submit button follows m_submitting here too, so a change of that flag has to be followed
    // by a call to this method.
    m_submit->setState(true, m_submitting);
}

void DriverReportDefectScreen::showMessage(const QString &text)
{
    // Shown on the top-level window and not on this page, because submit() routes away right after
    // some messages.
    platform::ui::showTransientMessage(window(), text);
}

QCoro::Task<> DriverReportDefectScreen::pickPhotos()
{
    QPointer<DriverReportDefectScreen> self(this);
    const QList<QByteArray> picked = co_await m_picker.pickPhotos(QPointer<QWidget>(this));
    // The page may have been closed while the picker was open. An empty pick leaves the photos
    // chosen earlier in place.
    if (!self || picked.isEmpty())
        co_return;
    // A new pick replaces the earlier one and does not add to it. Photos beyond the limit are
    // dropped from the end: with a limit of 3, five picked would leave the first three.
    m_photos = picked.mid(0, DefectPhotoPicker::maxPhotos);
    showPhotoState();
}

QCoro::Task<> DriverReportDefectScreen::submit()
{
    // Turns back a second press during a submission, and a call made while the form is not built.
    if (m_submitting || m_loader->isLoading())
        co_return;
    QPointer<DriverReportDefectScreen> self(this);
    const QString description = m_description->toPlainText().trimmed();
    const bool vehicleMissing = !m_selectedVehicleId || m_selectedVehicleId->isEmpty();
    // The message belongs to the picker, so it is set only when there is one. Both field errors
    // are updated before the return below, so the driver sees them together.
    m_vehicleError->setMessage(m_vehicle && vehicleMissing ? QStringLiteral("Select a vehicle")
                                                           : QString());
    m_descriptionError->validate();
    if (description.isEmpty() || (m_vehicle && vehicleMissing))
        co_return;
    if (vehicleMissing) {
        showMessage(QStringLiteral("Select a vehicle."));
        co_return;
    }
    // A copy, so a different choice in the picker during the awaits below does not change the
    // vehicle being reported.
    const QString vehicleId = *m_selectedVehicleId;
    // Stays empty for an id outside the loaded list, such as an assigned vehicle added by
    // render(); it is then fetched by id.
    std::optional<Vehicle> vehicle;
    for (const Vehicle &listed : m_vehicles) {
        if (listed.id == vehicleId)
            vehicle = listed;
    }
    // Set before the first await, so that a second press meets the check at the top.
    m_submitting = true;
    showPhotoState();
    PendingOperationsStore store;
    // C++ does not allow co_await inside a catch handler, so the handlers only note the texts, and
    // the device's copy is marked after them. One text is for that copy, the other for the driver.
    std::optional<QString> failureReason;
    std::optional<QString> shownFailure;
    try {
        if (!vehicle) {
            VehicleService vehicles;
            vehicle = co_await vehicles.getVehicleById(vehicleId);
        }
        // The page may be gone after an await, so members are used again only once this has been
        // checked.
        if (!self)
            co_return;
        if (!vehicle) {
            m_submitting = false;
            showPhotoState();
            showMessage(QStringLiteral("Vehicle not found."));
            co_return;
        }
        const CompanyScope scope;
        const QString driverId = scope.currentDriverId();
        const QString notes = m_notes->toPlainText().trimmed();
        const QString category = m_category->currentText().isEmpty() ? QStringLiteral("Exterior")
                                                                     : m_category->currentText();
        // An unchanged report keeps the milliseconds of its first attempt, so a retry carries
        // the same id and the backend stores it once.
        const QString attemptKey
            = driverId + QLatin1Char('\n') + vehicleId + QLatin1Char('\n') + description;
        // The key holds the driver, the vehicle and the trimmed description, so changed notes,
        // category or photos still count as the same report. A first try at 1000 ms and a retry at
        // 5000 ms both use 1000; a changed description would take 5000.
        if (attemptKey != m_attemptKey) {
            m_attemptKey = attemptKey;
            m_firstAttemptMs = platform::Clock::nowUtc().microsecondsSinceEpoch() / 1000;
        }
        const QString operationId = DefectReportRules::clientOperationId(
            driverId, vehicleId, description, m_firstAttemptMs);
        // The id is recorded only after a report has gone through, so finding it means that an
        // earlier attempt succeeded and nothing is sent again.
        const bool sent = co_await store.hasClientOperation(operationId);
        if (!self)
            co_return;
        if (sent) {
            showMessage(QStringLiteral("This defect was already submitted."));
            m_router.go(AppRoutes::driver);
            co_return;
        }
        // The report goes to the workplace as it stands now: one that cannot be read (gone,
        // or the network down) stops the report before the device keeps a copy of it.
        CompanyService companies;
        // Only the success of the read matters, not the company itself; a failure throws to the
        // handlers below.
        [[maybe_unused]] const Company company = co_await companies.getCurrentCompany();
        if (!self)
            co_return;
        Json pending = Json::object();
        pending["clientOperationId"] = operationId;
        pending["vehicleId"] = vehicleId;
        pending["description"] = description;
        pending["category"] = category;
        // Fixed here, as the form offers no severity and tells the driver that the office sets a
        // critical one.
        pending["severity"] = "minor";
        pending["driverNotes"] = notes;
        // The device's copy holds the number of photos, not the images.
        pending["photoCount"] = m_photos.size();
        // Stored before the sending, so that a failed send leaves the text on the device.
        co_await store.savePendingDefect(pending);
        DefectService defects;
        const std::optional<QString> driverNotes
            = notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
        const QList<QByteArray> photos = m_photos;
        co_await defects.reportDefect(*vehicle, category, description, driverNotes, photos,
                                      operationId);
        // Recorded before the copy is cleared: a stop between the two leaves a copy whose id is
        // known as sent, and a retry with that id ends at the check above.
        co_await store.recordClientOperation(operationId);
        co_await store.clearPendingDefect();
        if (!self)
            co_return;
        showMessage(DefectReportRules::reportedMessage(int(photos.size())));
        // m_submitting stays set on this path, as the page is being left and should take no
        // further press.
        m_router.go(AppRoutes::driver);
        co_return;
    } catch (const DefectException &error) {
        // The exception's own message serves both the copy and the driver.
        failureReason = error.message();
        shownFailure = error.message();
    } catch (const std::exception &error) {
        // The copy keeps the error's text form, while the driver gets the wording from
        // UserFacingError.
        failureReason = platform::textFormOf(error);
        shownFailure = UserFacingError::from(
            error,
            QStringLiteral("Defect could not be confirmed. Your text was saved locally "
                           "to retry."));
    }
    // Runs even when the page is gone, because the store is a local of this coroutine.
    if (failureReason) {
        // Nothing more to do when even the device's copy cannot be marked.
        try {
            co_await store.markPendingDefectFailed(*failureReason);
        } catch (const std::exception &) { }
    }
    if (self && shownFailure)
        showMessage(*shownFailure);
    if (!self)
        co_return;
    // Reached after a failure with the page still open; the form is unlocked for a retry with its
    // text intact.
    m_submitting = false;
    showPhotoState();
}
