/*
 * Turns a stored vehicle into an editable draft, shows that draft in a dialog, and turns it back
 * into a vehicle for the service to save. The type, fuel, unit, active and feature controls write
 * to the draft as they are used; registration and nickname are read from their fields only on
 * saving. Choosing a type or fuel, or flipping a feature switch, rebuilds the feature groups,
 * because the draft decides which groups exist and which switches are on. Saving checks the input,
 * awaits the service and accepts the dialog only on success, which the awaiting caller receives as
 * true.
 */
#include "screens/office/fleet/office_vehicle_editor.h"
#include "screens/office/fleet/office_vehicles_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "backend/company_scope.h"
#include "backend/user_facing_error.h"
#include "checks/tyre_tread_depth.h"
#include "fleet/vehicle_service.h"
#include "platform/async/detached.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/retire_widget.h"
#include "platform/ui/transient_message.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace office_vehicle_editor_detail {

QString editorKey(const char *key)
{
    return QString::fromLatin1(key);
}

QLabel *editorHint(const QString &text)
{
    return OfficeFonts::wrappedLabel(text, AppType::caption, AppWeight::regular, AppPalette::slate);
}

} // namespace office_vehicle_editor_detail

namespace oved = office_vehicle_editor_detail;

// With no vehicle the draft keeps its own defaults. With one, the fuel and the electric flag are
// reconciled: an electric fuel sets the flag, and a set flag fills in a fuel that is none. A flag
// stored beside another fuel, say diesel, is left as it is.
VehicleEditorDraft VehicleEditorDraft::of(const std::optional<Vehicle> &vehicle)
{
    VehicleEditorDraft draft;
    if (vehicle) {
        draft.registration = vehicle->registration;
        // A missing nickname becomes empty text for the field; toVehicle() turns empty text back
        // into none.
        draft.nickname = vehicle->nickname.value_or(QString());
        draft.isActive = vehicle->isActive;
        draft.vehicleType = vehicle->vehicleType;
        draft.fuelType = VehicleFuelTypeX::tryParse(vehicle->fuelType);
        draft.features = vehicle->features;
        draft.odometerUnit = vehicle->odometerUnit;
    }
    const QString electric = oved::editorKey(VehicleFeatureKeys::electricVehicle);
    // Neither branch sets fuelChosen. A fuel inferred from the flag is still written on saving,
    // because toVehicle() holds back only an unchosen Other or an unchosen none.
    if (draft.fuelType == VehicleFuelType::electric)
        draft.features = draft.features.copyWithFlag(electric, true);
    else if (draft.features.has(electric) && !draft.fuelType)
        draft.fuelType = VehicleFuelType::electric;
    return draft;
}

// Either mark is enough, since a stored vehicle can carry the flag beside a fuel that is not
// electric.
bool VehicleEditorDraft::isElectric() const
{
    return fuelType == VehicleFuelType::electric
        || features.has(oved::editorKey(VehicleFeatureKeys::electricVehicle));
}

// Keeps the electric flag in step with the fuel. Going electric also clears both AdBlue flags,
// because groups() then leaves out their switches and the user could not turn them off. Going back
// to another fuel does not restore them.
void VehicleEditorDraft::applyFuelType(VehicleFuelType fuel)
{
    fuelType = fuel;
    fuelChosen = true;
    const QString electric = oved::editorKey(VehicleFeatureKeys::electricVehicle);
    if (fuel == VehicleFuelType::electric) {
        features
            = features.copyWithFlag(electric, true)
                  .copyWithFlag(oved::editorKey(VehicleFeatureKeys::adBlueEquipped), false)
                  .copyWithFlag(oved::editorKey(VehicleFeatureKeys::adBlueNoLevelGauge), false);
    } else {
        features = features.copyWithFlag(electric, false);
    }
}

// The flag has to go with the fuel: left on, isElectric() would stay true and of() would read the
// saved vehicle as electric again. Setting fuelChosen makes toVehicle() write none instead of the
// stored text.
void VehicleEditorDraft::clearFuelType()
{
    fuelType.reset();
    fuelChosen = true;
    features = features.copyWithFlag(oved::editorKey(VehicleFeatureKeys::electricVehicle), false);
}

// Turning on the missing level gauge implies that AdBlue is fitted, so it turns that flag on too.
// The caller has to refresh the switches afterwards, as one call can change two of them.
void VehicleEditorDraft::setFeature(const QString &key, bool on)
{
    features = features.copyWithFlag(key, on);
    if (on && key == oved::editorKey(VehicleFeatureKeys::adBlueNoLevelGauge))
        features = features.copyWithFlag(oved::editorKey(VehicleFeatureKeys::adBlueEquipped), true);
}

// Starts from a copy of the edited vehicle, so whatever the editor does not show goes back as it
// was read. Only a new vehicle gets a starting status and no checklist template; an edit leaves
// both alone.
Vehicle VehicleEditorDraft::toVehicle(const std::optional<Vehicle> &edited) const
{
    Vehicle vehicle = edited.value_or(Vehicle{});
    if (!edited) {
        vehicle.operationalStatus = VehicleOperationalStatus::available;
        vehicle.checklistTemplateId.reset();
    }
    // " ab12 cde " is saved as "AB12 CDE": the outer spaces go, the inner one stays.
    vehicle.registration = registration.trimmed().toUpper();
    const QString trimmedNickname = nickname.trimmed();
    vehicle.nickname
        = trimmedNickname.isEmpty() ? std::nullopt : std::optional<QString>(trimmedNickname);
    vehicle.isActive = isActive;
    // A stored text the five types do not name ("LPG") reads as Other; it is written back as
    // Other only when the user chose that.
    const bool storedTextUnnamed = edited && edited->fuelType && fuelType == VehicleFuelType::other
        && edited->fuelType->trimmed().compare(VehicleFuelTypeX::label(VehicleFuelType::other),
                                               Qt::CaseInsensitive)
            != 0;
    // With "LPG" stored and the fuel untouched, the draft says Other, both branches are passed
    // over and the copied "LPG" stays. Once the user picks Other, fuelChosen is true and the label
    // of Other replaces it. With no fuel in the draft, the stored text stays unless the user chose
    // "Not set", which writes none.
    if (fuelType && !(storedTextUnnamed && !fuelChosen))
        vehicle.fuelType = VehicleFuelTypeX::label(*fuelType);
    else if (!fuelType)
        vehicle.fuelType = edited && !fuelChosen ? edited->fuelType : std::nullopt;
    vehicle.odometerUnit = odometerUnit;
    vehicle.vehicleType = vehicleType;
    vehicle.features = features;
    // The service keeps the stored mileage when none is given.
    vehicle.latestMileage.reset();
    return vehicle;
}

// None means the text is acceptable; spaces alone count as empty. The dialog asks this both while
// the user types and on saving, so the two agree.
std::optional<QString> VehicleEditorRules::registrationProblem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Enter a registration.");
    return std::nullopt;
}

// The order here is the order in the type list. The list is built once and lives as long as the
// program, so the returned reference stays valid.
const QList<VehicleType> &VehicleEditorRules::offeredTypes()
{
    static const QList<VehicleType> types{VehicleType::car,
                                          VehicleType::van,
                                          VehicleType::minibus,
                                          VehicleType::bus,
                                          VehicleType::doubleDeckerBus,
                                          VehicleType::coach,
                                          VehicleType::doubleDeckerCoach,
                                          VehicleType::rigidHgv,
                                          VehicleType::articulatedHgv,
                                          VehicleType::tractorUnit,
                                          VehicleType::trailer};
    return types;
}

// Picks which switches to show and changes no flag. A diesel van outside the listed company gets
// four groups; an electric car gets two, without the van body and emissions groups. The titles
// also serve as the keys by which the dialog remembers folded groups.
QList<VehicleEditorGroup> VehicleEditorRules::groups(const VehicleEditorDraft &draft,
                                                     bool listedCompany)
{
    namespace k = VehicleFeatureKeys;
    QList<VehicleEditorGroup> groups;
    groups.append({QStringLiteral("Accessibility"),
                   {k::accessibilityEquipment, k::wheelchairRamp, k::wheelchairLift}});
    QStringList equipment = OfficeVehiclesRules::commonEquipmentKeys();
    // The spare tyre is offered only outside the listed company.
    if (!listedCompany)
        equipment.append(QString::fromLatin1(k::spareTyre));
    equipment.append(QString::fromLatin1(k::dualRearTyres));
    groups.append({QStringLiteral("Equipment on this vehicle"), equipment});
    if (draft.vehicleType == VehicleType::van)
        groups.append({QStringLiteral("Van body (up to 3.5t)"),
                       {k::curtainSider, k::dropSides, k::cageBody}});
    if (!draft.isElectric())
        groups.append({QStringLiteral("Emissions"), {k::adBlueEquipped, k::adBlueNoLevelGauge}});
    return groups;
}

// The draft is built from m_vehicle, not from the request, whose vehicle has been moved out by
// then. Members are initialised in the order the class declares them, so m_vehicle must stay
// declared before m_draft.
OfficeVehicleEditorDialog::OfficeVehicleEditorDialog(std::shared_ptr<VehicleService> service,
                                                     VehicleEditorRequest request, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_vehicle(std::move(request.vehicle))
    , m_draft(VehicleEditorDraft::of(m_vehicle))
{
    setObjectName(QStringLiteral("vehicleEditorDialog"));
    // An answer given in the request wins over the company lookup.
    if (request.listedCompany) {
        m_listedCompany = *request.listedCompany;
    } else {
        std::optional<QString> company;
        // Without a company in scope the lookup throws; an edited vehicle then supplies its own
        // company, while a new one leaves it none for the match below.
        try {
            company = CompanyScope().requiredCompanyId();
        } catch (const std::exception &) {
            if (m_vehicle)
                company = m_vehicle->companyId;
        }
        m_listedCompany = OrvaneCompany::matches(company);
    }
    const QString title
        = m_vehicle ? QStringLiteral("Edit vehicle") : QStringLiteral("Add vehicle");
    setWindowTitle(title);
    setFixedWidth(460);
    // The body scrolls, so the dialog fits a laptop screen below the window's title bar.
    const int room = parent && parent->window() ? parent->window()->height() - 40 : 640;
    // A parent window 600 high gives 560, one 300 high gives the minimum of 360, and one 1000 high
    // stops at 640.
    resize(460, std::clamp(room, 360, 640));

    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(title);
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(OfficeFonts::font(AppType::title, AppWeight::bold));
    outer->addWidget(heading);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setSpacing(AppSpacing::sm);

    // The visible label also becomes the field's accessible name, so the two cannot drift apart.
    const auto labelled = [column](const QString &label, QWidget *field) {
        auto *name = new QLabel(label);
        name->setTextFormat(Qt::PlainText);
        name->setBuddy(field);
        field->setAccessibleName(label);
        column->addWidget(name);
        column->addWidget(field);
    };
    m_registration = new QLineEdit(m_draft.registration);
    m_registration->setObjectName(QStringLiteral("registrationEdit"));
    labelled(QStringLiteral("Registration"), m_registration);
    m_registrationError = oved::editorHint(QString());
    m_registrationError->setObjectName(QStringLiteral("registrationErrorLabel"));
    m_registrationError->setStyleSheet(
        QStringLiteral("color: %1;").arg(AppPalette::css(AppPalette::red)));
    m_registrationError->hide();
    column->addWidget(m_registrationError);
    // The sentence goes once the field holds a registration again.
    connect(m_registration, &QLineEdit::textEdited, this, [this](const QString &text) {
        // This only hides the sentence. Emptying the field does not bring it back until the next
        // attempt to save.
        if (!VehicleEditorRules::registrationProblem(text))
            m_registrationError->hide();
    });
    m_nickname = new QLineEdit(m_draft.nickname);
    m_nickname->setObjectName(QStringLiteral("nicknameEdit"));
    labelled(QStringLiteral("Nickname"), m_nickname);

    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("vehicleTypeCombo"));
    // -1 stands for no type: the handler below turns a negative value into none, and save()
    // refuses a draft without a type.
    m_type->addItem(QStringLiteral("Select a type"), -1);
    for (const VehicleType type : VehicleEditorRules::offeredTypes())
        m_type->addItem(VehicleTypeX::label(type), int(type));
    // A stored type the editor does not offer stays until another is chosen.
    if (m_draft.vehicleType && !VehicleEditorRules::offeredTypes().contains(*m_draft.vehicleType))
        m_type->addItem(VehicleTypeX::label(*m_draft.vehicleType), int(*m_draft.vehicleType));
    // The stored type is always found, since one outside the offered list was added just above.
    if (m_draft.vehicleType)
        m_type->setCurrentIndex(m_type->findData(int(*m_draft.vehicleType)));
    // activated comes from the user's choice, not from setCurrentIndex, so filling the list does
    // not write to the draft. The type decides whether the van body group exists, hence the
    // rebuild.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        const int value = m_type->itemData(index).toInt();
        m_draft.vehicleType
            = value < 0 ? std::nullopt : std::optional<VehicleType>(VehicleType(value));
        rebuildFeatures();
    });
    labelled(QStringLiteral("Vehicle type"), m_type);

    m_fuel = new QComboBox;
    m_fuel->setObjectName(QStringLiteral("fuelTypeCombo"));
    m_fuel->addItem(QStringLiteral("Not set"), -1);
    for (const VehicleFuelType fuel : VehicleFuelTypeX::values())
        m_fuel->addItem(VehicleFuelTypeX::label(fuel), int(fuel));
    if (m_draft.fuelType)
        m_fuel->setCurrentIndex(m_fuel->findData(int(*m_draft.fuelType)));
    // activated also fires when the user picks the entry already shown. That matters for a stored
    // "LPG", which shows as Other: picking Other again counts as a choice and replaces the stored
    // text.
    connect(m_fuel, &QComboBox::activated, this, [this](int index) {
        const int value = m_fuel->itemData(index).toInt();
        if (value < 0)
            m_draft.clearFuelType();
        else
            m_draft.applyFuelType(VehicleFuelType(value));
        rebuildFeatures();
    });
    labelled(QStringLiteral("Fuel / powertrain"), m_fuel);
    column->addWidget(
        oved::editorHint(QStringLiteral("Choose Electric for EVs — AdBlue checks are skipped.")));

    m_unit = new QComboBox;
    m_unit->setObjectName(QStringLiteral("odometerUnitCombo"));
    m_unit->addItem(QStringLiteral("Miles"), int(OdometerUnit::miles));
    m_unit->addItem(QStringLiteral("Kilometres"), int(OdometerUnit::km));
    m_unit->setCurrentIndex(m_unit->findData(int(m_draft.odometerUnit)));
    connect(m_unit, &QComboBox::activated, this, [this](int index) {
        m_draft.odometerUnit = OdometerUnit(m_unit->itemData(index).toInt());
    });
    labelled(QStringLiteral("Odometer unit"), m_unit);
    column->addWidget(oved::editorHint(QStringLiteral(
        "Match the speedo on this vehicle (miles or km). Drivers can enter tenths (0.1).")));

    m_active = new QCheckBox(QStringLiteral("Active"));
    m_active->setObjectName(QStringLiteral("activeSwitch"));
    m_active->setChecked(m_draft.isActive);
    connect(m_active, &QCheckBox::toggled, this, [this](bool on) { m_draft.isActive = on; });
    column->addWidget(m_active);

    // An empty holder that rebuildFeatures() clears and refills, so the fields above keep their
    // focus and text when the groups change.
    m_features = new QWidget;
    m_featuresLayout = new QVBoxLayout(m_features);
    m_featuresLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_features);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save"));
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    // The click handler cannot await, so the save runs detached and may still be in flight when
    // the dialog is destroyed.
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::runDetached(save(), QStringLiteral("vehicle editor save")); });
    actions->addWidget(m_save);
    outer->addLayout(actions);
    // Comes last because it needs m_featuresLayout and the settled m_listedCompany.
    rebuildFeatures();
}

// A save in flight holds its own share of this flag, so it can learn that the dialog is gone
// without touching a member.
OfficeVehicleEditorDialog::~OfficeVehicleEditorDialog()
{
    *m_alive = false;
}

// Builds the groups anew from the draft instead of adjusting single switches. That way a side
// effect shows at once: turning on the missing level gauge also shows AdBlue as fitted, and going
// electric removes the emissions group.
void OfficeVehicleEditorDialog::rebuildFeatures()
{
    OfficeLayouts::clear(m_featuresLayout);
    const QList<VehicleEditorGroup> groups = VehicleEditorRules::groups(m_draft, m_listedCompany);
    for (const VehicleEditorGroup &group : groups) {
        auto *box = new QWidget;
        box->setObjectName(QStringLiteral("featureGroup"));
        box->setProperty("title", group.title);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, AppSpacing::sm, 0, 0);
        boxColumn->setSpacing(0);
        // Each group folds away under its heading; a rebuild keeps what the user folded.
        const bool expanded = !m_collapsedGroups.contains(group.title);
        auto *heading = new QToolButton;
        heading->setObjectName(QStringLiteral("featureGroupHeading"));
        heading->setText(group.title);
        heading->setFont(OfficeFonts::font(AppType::body, AppWeight::bold));
        heading->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        heading->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
        heading->setCheckable(true);
        // Checked means unfolded. It is set before the handler is connected, so building the
        // heading does not alter the remembered folds.
        heading->setChecked(expanded);
        heading->setAutoRaise(true);
        heading->setAccessibleName(group.title);
        heading->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        boxColumn->addWidget(heading);
        auto *groupBody = new QWidget;
        groupBody->setObjectName(QStringLiteral("featureGroupBody"));
        auto *bodyColumn = OfficeLayouts::column(groupBody, 0);
        groupBody->setVisible(expanded);
        boxColumn->addWidget(groupBody);
        // Copied because group refers to a list that ends with this call, while the handler runs
        // later.
        const QString title = group.title;
        // With groupBody as the context object, the connection ends when a rebuild deletes the
        // body.
        connect(heading, &QToolButton::toggled, groupBody,
                [this, heading, groupBody, title](bool on) {
                    if (on)
                        m_collapsedGroups.remove(title);
                    else
                        m_collapsedGroups.insert(title);
                    heading->setArrowType(on ? Qt::DownArrow : Qt::RightArrow);
                    groupBody->setVisible(on);
                });
        for (const QString &key : group.keys) {
            OfficeSwitchRow::Options row;
            row.title = VehicleFeatureKeys::labelFor(key);
            row.subtitle = VehicleFeatureKeys::helperFor(key).value_or(QString());
            row.value = m_draft.features.has(key);
            // The draft is changed first, since the rebuild reads each switch's value from it.
            row.onChanged = [this, key](bool on) {
                m_draft.setFeature(key, on);
                rebuildFeatures();
            };
            auto *switchRow = new OfficeSwitchRow(std::move(row));
            switchRow->setObjectName(QStringLiteral("featureSwitch"));
            switchRow->setProperty("featureKey", key);
            bodyColumn->addWidget(switchRow);
        }
        m_featuresLayout->addWidget(box);
    }
    // The same test that drops the emissions group, so the note appears exactly when those
    // switches are absent.
    if (m_draft.isElectric()) {
        auto *note = oved::editorHint(QStringLiteral(
            "Electric vehicle — high-voltage checks apply and AdBlue is not required."));
        note->setObjectName(QStringLiteral("electricNote"));
        m_featuresLayout->addWidget(note);
    }
}

// Checks the input, locks the buttons, awaits the service, then either accepts the dialog or
// leaves it open with the input kept for another try.
QCoro::Task<> OfficeVehicleEditorDialog::save()
{
    if (m_saving)
        co_return;
    // Checked and shown before the type is tested, so with both missing the user sees both
    // messages at once. Focus moves to the registration only when the type is already chosen.
    const std::optional<QString> registration
        = VehicleEditorRules::registrationProblem(m_registration->text());
    m_registrationError->setText(registration.value_or(QString()));
    m_registrationError->setVisible(registration.has_value());
    if (!m_draft.vehicleType) {
        platform::ui::showTransientMessage(window(),
                                           QStringLiteral("Select a vehicle type before saving."));
        co_return;
    }
    if (registration) {
        m_registration->setFocus();
        co_return;
    }
    m_draft.registration = m_registration->text();
    m_draft.nickname = m_nickname->text();
    Vehicle vehicle = m_draft.toVehicle(m_vehicle);
    // Stops a second save from starting during the await. It does not keep the dialog open: Escape
    // can still close it.
    m_saving = true;
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    // These copies live in the coroutine, so the flag can be read and the service stays alive even
    // if the dialog is destroyed during the await.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<VehicleService> service = m_service;
    // Held until the dialog is known to exist, because showing the message needs its window.
    std::optional<QString> failure;
    try {
        co_await service->saveVehicle(std::move(vehicle));
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error, QStringLiteral("Could not save this vehicle."));
    }
    // From here on members are used, so a destroyed dialog has to end the coroutine first.
    if (!*alive)
        co_return;
    m_saving = false;
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    if (failure) {
        platform::ui::showTransientMessage(window(), *failure);
        co_return;
    }
    accept();
}

// Gives true only when the vehicle was saved and the dialog accepted. Cancelling, a parent already
// gone, or a wait that ends without a result all give false.
QCoro::Task<bool> showOfficeVehicleEditor(QPointer<QWidget> parent,
                                          std::shared_ptr<VehicleService> service,
                                          VehicleEditorRequest request)
{
    if (!parent)
        co_return false;
    // The parent owns the dialog and may delete it during the await; the guarded pointer then
    // becomes null and the later deletion is skipped.
    QPointer<QDialog> dialog
        = new OfficeVehicleEditorDialog(std::move(service), std::move(request), parent);
    const std::optional<int> result = co_await platform::ui::openAndAwait(dialog);
    if (dialog)
        dialog->deleteLater();
    // An empty result compares unequal to Accepted, so it needs no test of its own.
    co_return result == QDialog::Accepted;
}
