/*
 * Drives the dialogs that choose a maintenance type, create or edit a schedule, and record its
 * completion. The picker yields a preset, and the form starts from that preset or from an existing
 * item. In the form m_data is the state: syncFromFields() reads the text fields into it,
 * MaintenanceScheduleFormLogic calculates and validates, and validateAndShow() brings the widgets
 * in line. The completion form gathers one entry and hands it to MaintenanceScheduleCompletion, by
 * one path for PMI and another for everything else. The schedule and completion forms accept
 * themselves only after the service has stored the data, and the functions that open them return
 * true only then.
 */
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "app/ui/app_theme.h"
#include "backend/user_facing_error.h"
#include "fleet/vehicle_service.h"
#include "maintenance/maintenance_schedule_completion.h"
#include "maintenance/maintenance_service.h"
#include "platform/async/detached.h"
#include "platform/time/clock.h"
#include "platform/ui/dialog_shell.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "widgets/field_message.h"
#include "widgets/flow_layout.h"
#include "widgets/office_layouts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace {

using Choice = ScheduleMaintenanceTypeChoice;
using Preset = MaintenanceScheduleFormPreset;
using Trigger = MaintenanceIntervalTrigger;

// One line of the picker together with the preset the form opens with when it is chosen. The icon
// is a name that AppTheme::iconLabel() takes.
struct ScheduleChoiceRow
{
    Choice choice;
    const char *title;
    const char *subtitle;
    const char *icon;
    Preset preset;
};

// Custom has to stay last: scheduleChoiceRow() falls back to the last entry. A new choice needs a
// row here and a place in kScheduleChoiceGroups, since the picker draws only what the groups name.
const ScheduleChoiceRow kScheduleChoices[] = {
    {Choice::pmi, "PMI", "Preventative inspection", "checklist", Preset::pmi28Days},
    {Choice::mot, "MOT", "Annual roadworthiness test", "verified", Preset::mot},
    {Choice::majorService, "Major Service", "Full workshop service", "build_circle",
     Preset::majorService},
    {Choice::minorService, "Minor Service", "Interim workshop service", "build",
     Preset::minorService},
    {Choice::oilAndFilterService, "Oil & Filter Service", "Oil, filter and fluids", "oil_barrel",
     Preset::oilAndFilterService},
    {Choice::safetyInspection, "Safety Inspection", "Workshop safety check", "health_and_safety",
     Preset::safetyInspection},
    {Choice::tachographCalibration, "Tachograph Calibration", "Tachograph due date", "speed",
     Preset::tachographCalibration},
    {Choice::insurance, "Insurance", "Policy renewal date", "policy", Preset::insurance},
    {Choice::tax, "Tax", "Vehicle tax due date", "receipt_long", Preset::tax},
    {Choice::loler, "LOLER", "Lifting equipment inspection", "precision_manufacturing",
     Preset::loler},
    {Choice::custom, "Custom", "Set your own interval", "tune", Preset::custom},
};

// Searches the table in order. A choice without a row gets the last one, Custom, so callers always
// have a row; the reference points into static data and stays valid.
const ScheduleChoiceRow &scheduleChoiceRow(Choice choice)
{
    for (const ScheduleChoiceRow &row : kScheduleChoices) {
        if (row.choice == choice)
            return row;
    }
    return kScheduleChoices[std::size(kScheduleChoices) - 1];
}

// Sets the headings and the order the picker shows; the order of kScheduleChoices has no effect on
// the screen.
const struct
{
    const char *heading;
    QList<Choice> choices;
} kScheduleChoiceGroups[] = {
    {"Inspections", {Choice::pmi, Choice::safetyInspection}},
    {"Services", {Choice::majorService, Choice::minorService, Choice::oilAndFilterService}},
    {"Compliance",
     {Choice::mot, Choice::tachographCalibration, Choice::insurance, Choice::tax, Choice::loler}},
    {"Other", {Choice::custom}},
};

// The chips of the PMI block in display order. inferPmiPreset() yields one of these presets for a
// PMI schedule, so one chip is lit.
const QList<QPair<Preset, const char *>> kPmiChipLabels = {
    {Preset::pmi28Days, "28 days"},
    {Preset::pmi42Days, "42 days"},
    {Preset::pmi91Days, "91 days / 13 weeks"},
    {Preset::pmiCustom, "Custom"},
    {Preset::pmiMileage, "Mileage"},
    {Preset::pmiWhicheverFirst, "Whichever comes first"},
};

// The triggers the drop-down offers. engineHoursFuture is not among them, so a schedule that has
// it shows an empty selection while m_data keeps the value.
const QList<QPair<Trigger, const char *>> kTriggerLabels = {
    {Trigger::calendarDays, "Calendar days"},
    {Trigger::calendarWeeks, "Calendar weeks"},
    {Trigger::calendarMonths, "Calendar months"},
    {Trigger::mileage, "Mileage"},
    {Trigger::whicheverComesFirst, "Whichever comes first"},
    {Trigger::manualOnly, "Manual only"},
};

// The day part of the ISO text: 2025-03-03T00:00:00 gives "2025-03-03".
QString scheduleDayText(const std::optional<platform::DateTime> &value)
{
    return value ? value->toIso8601String().left(10) : QStringLiteral("Not set");
}

QLabel *scheduleFieldLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setProperty("textStyle", QStringLiteral("bodySmall"));
    return label;
}

FieldMessage *scheduleErrorLabel(const char *name)
{
    return new FieldMessage(QString::fromLatin1(name));
}

// An empty message is how callers take an earlier error away, so it is called on success as well
// as on failure.
void scheduleShowError(FieldMessage *label, const QString &message)
{
    label->setMessage(message);
}

// A labelled field with its error line below, as one block.
QWidget *scheduleFieldBlock(const QString &label, QWidget *field, QLabel *error = nullptr,
                            QLabel *hint = nullptr)
{
    // The field becomes a direct child of the block. refreshVisibility() depends on that: it hides
    // some fields through parentWidget(), so that their label goes with them.
    auto *block = new QWidget;
    auto *layout = OfficeLayouts::column(block, 4);
    layout->addWidget(scheduleFieldLabel(label));
    layout->addWidget(field);
    if (hint != nullptr)
        layout->addWidget(hint);
    if (error != nullptr)
        layout->addWidget(error);
    return block;
}

// The input hint only suggests a digit keyboard and stops nothing from being typed or pasted, so
// the text still has to be checked when it is read.
QLineEdit *scheduleNumberField(const char *name)
{
    auto *field = new QLineEdit;
    field->setObjectName(QString::fromLatin1(name));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

// Reads a whole number and leaves its range to the caller: " 120 " gives 120 and "-5" gives -5,
// while an empty text, "12a" and "1,000" give none.
std::optional<qint64> scheduleWholeOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// An odometer reading or a mileage the forms take: a vehicle's odometer shows seven digits at
// most, and sums of two such stay far inside the range they are held in.
constexpr qint64 kScheduleLargestMileage = 9'999'999;
// Also keeps the cast of the reminder days to int in syncFromFields() free of loss. The message
// there spells the number out, so the two change together.
constexpr qint64 kScheduleLongestReminderDays = 36'500;

// Spells out kScheduleLargestMileage by hand: a change of the constant needs a change here.
QString scheduleMileageMessage()
{
    return QStringLiteral("Enter a mileage from 0 to 9,999,999.");
}

// The way back from scheduleWholeOf(): none gives an empty field, while 0 stays visible as "0".
QString scheduleNumberText(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

QPushButton *scheduleChip(const QString &label, const QString &name)
{
    auto *chip = new QPushButton(label);
    chip->setObjectName(name);
    OfficeChips::applyChoiceStyle(chip);
    return chip;
}

// Text of blanks alone counts as nothing entered, so optional texts are stored as none rather than
// as an empty string.
std::optional<QString> scheduleTrimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}

} // namespace

// Goes through the same table as the picker, so a choice cannot open the form with another row's
// preset.
MaintenanceScheduleFormPreset ScheduleMaintenanceTypeChoiceX::presetOf(Choice choice)
{
    return scheduleChoiceRow(choice).preset;
}

QString ScheduleMaintenanceTypeChoiceX::titleOf(Choice choice)
{
    return QString::fromUtf8(scheduleChoiceRow(choice).title);
}

// ---- the picker ----

ScheduleMaintenanceTypePicker::ScheduleMaintenanceTypePicker(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("scheduleMaintenanceTypePicker"));
    setWindowTitle(QStringLiteral("Schedule maintenance"));
    if (parent != nullptr && !OfficeShellScope::useDesktopChrome(parent)) {
        // A phone's picker rises from the bottom edge, its handle on top, as tall as its rows
        // ask up to the sheet's share of the screen.
        platform::ui::setDialogPresentation(this, platform::ui::DialogPresentation::sheet);
    } else {
        // Also taken when there is no parent, since the shell can only be asked through one.
        setMaximumSize(520, 680);
        resize(520, 640);
    }
    auto *outer = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Schedule maintenance"));
    heading->setProperty("textStyle", QStringLiteral("title"));
    outer->addWidget(heading);
    auto *hint = new QLabel(QStringLiteral("Choose a type to pre-fill the schedule."));
    hint->setProperty("textStyle", QStringLiteral("secondary"));
    outer->addWidget(hint);

    auto *content = new QWidget;
    auto *groups = OfficeLayouts::column(content, 12);
    for (const auto &group : kScheduleChoiceGroups) {
        auto *title = new QLabel(QString::fromUtf8(group.heading));
        title->setStyleSheet(QStringLiteral("font-weight: 600;"));
        groups->addWidget(title);
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("scheduleTypeGroup"));
        box->setStyleSheet(AppTheme::sheet(QStringLiteral(
            "QFrame#scheduleTypeGroup { border: 1px solid {rule}; border-radius: 12px; }")));
        auto *rows = OfficeLayouts::column(box, 0);
        bool first = true;
        for (const Choice choice : group.choices) {
            // Dividers stand between rows, so a group of one, such as Custom, has none.
            if (!first) {
                auto *divider = new QFrame;
                divider->setFixedHeight(1);
                divider->setStyleSheet(AppTheme::sheet(QStringLiteral("background: {rule};")));
                rows->addWidget(divider);
            }
            first = false;
            const ScheduleChoiceRow &row = scheduleChoiceRow(choice);
            // A push button sizes itself by its own text and not by a layout placed inside it, so
            // the minimum height in its style makes room for the two lines. The labels on it
            // ignore mouse presses, which therefore reach the button.
            auto *button = new QPushButton;
            button->setObjectName(QStringLiteral("scheduleTypeRow"));
            button->setProperty("variant", QStringLiteral("text"));
            button->setStyleSheet(
                QStringLiteral("QPushButton { min-height: 60px; border: none; background: "
                               "transparent; } QPushButton:hover { background: #F1F5F9; }"));
            auto *line = new QHBoxLayout(button);
            line->setContentsMargins(AppSpacing::md, 6, AppSpacing::md, 6);
            line->addWidget(
                AppTheme::iconLabel(QString::fromLatin1(row.icon), 22, AppPalette::brandBlue));
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(new QLabel(QString::fromUtf8(row.title)));
            auto *subtitle = new QLabel(QString::fromUtf8(row.subtitle));
            subtitle->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate};")));
            texts->addWidget(subtitle);
            line->addLayout(texts, 1);
            line->addWidget(
                AppTheme::iconLabel(QStringLiteral("chevron_right"), 20, AppPalette::slate));
            // The choice is stored before accept(), because the waiting flow reads it once the
            // dialog has closed. It is captured by value: the loop variable is gone by the time of
            // the click.
            connect(button, &QPushButton::clicked, this, [this, choice] {
                m_choice = choice;
                accept();
            });
            m_rows.insert(int(choice), button);
            rows->addWidget(button);
        }
        groups->addWidget(box);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);
}

ScheduleMaintenanceTypePicker::~ScheduleMaintenanceTypePicker() = default;

// Gives null for a choice that has no row in the picker.
QPushButton *ScheduleMaintenanceTypePicker::rowFor(Choice choice) const
{
    return m_rows.value(int(choice));
}

// Runs the picker and then the form. Returns true only if the form saved; leaving either dialog
// counts as false.
QCoro::Task<bool> showScheduleMaintenanceFlow(QPointer<QWidget> parent,
                                              platform::ui::Dialogs &dialogs,
                                              std::optional<QString> vehicleId,
                                              MaintenanceDialogServices services)
{
    if (parent.isNull())
        co_return false;
    QPointer<ScheduleMaintenanceTypePicker> picker(new ScheduleMaintenanceTypePicker(parent));
    const std::optional<int> result = co_await platform::ui::openAndAwait(picker.data());
    std::optional<Choice> choice;
    // The picker is a child of the parent and may have been destroyed with it. The choice has to
    // be copied out before the picker is released.
    if (picker) {
        choice = picker->choice();
        picker->deleteLater();
    }
    // The parent is tested again because it may have gone while the picker was open, and the form
    // needs it next.
    if (result != QDialog::Accepted || !choice || parent.isNull())
        co_return false;
    MaintenanceScheduleFormRequest request;
    request.initialVehicleId = vehicleId;
    request.preset = ScheduleMaintenanceTypeChoiceX::presetOf(*choice);
    const bool saved
        = co_await showMaintenanceScheduleFormDialog(parent, dialogs, std::move(services), request);
    co_return saved;
}

// Opens the form for a new or an existing schedule. The caller has to supply the maintenance
// service, which save() uses without a check; only the vehicle service gets a default here.
QCoro::Task<bool> showMaintenanceScheduleFormDialog(QPointer<QWidget> parent,
                                                    platform::ui::Dialogs &dialogs,
                                                    MaintenanceDialogServices services,
                                                    MaintenanceScheduleFormRequest request)
{
    if (parent.isNull())
        co_return false;
    if (!services.vehicles)
        services.vehicles = std::make_shared<VehicleService>();
    // An existing item wins: the request's preset and initial vehicle count only for a new
    // schedule.
    const MaintenanceScheduleFormData initial = request.existing
        ? MaintenanceScheduleFormLogic::fromItem(*request.existing)
        : MaintenanceScheduleFormLogic::applyPreset(request.preset, request.initialVehicleId);
    const bool archived = request.existing && request.existing->archivedAt.has_value();
    QPointer<MaintenanceScheduleFormDialog> form(new MaintenanceScheduleFormDialog(
        dialogs, std::move(services), initial, request.existing.has_value(), archived, parent));
    const std::optional<int> result = co_await platform::ui::openAndAwait(form.data());
    if (form)
        form->deleteLater();
    // An empty result, as well as a rejected one, compares unequal to Accepted and gives false.
    co_return result == QDialog::Accepted;
}

// ---- the schedule form ----

MaintenanceScheduleFormDialog::MaintenanceScheduleFormDialog(platform::ui::Dialogs &dialogs,
                                                             MaintenanceDialogServices services,
                                                             MaintenanceScheduleFormData initial,
                                                             bool editing, bool archived,
                                                             QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_services(std::move(services))
    , m_data(MaintenanceScheduleFormLogic::withCalculatedNextDue(initial))
    , m_editing(editing)
    , m_archived(archived)
    , m_openedAsPmi(initial.scheduleType
                    == MaintenanceScheduleType::preventativeMaintenanceInspection)
{
    // m_data has already been through the calculation, so the form opens with its next due values
    // worked out. m_openedAsPmi keeps the opening type, because the PMI presets stay on offer even
    // after the type is changed.
    setObjectName(QStringLiteral("maintenanceScheduleFormDialog"));
    setWindowTitle(editing ? QStringLiteral("Edit schedule")
                           : QStringLiteral("Schedule maintenance"));
    // The order matters: the title set above is read by build(), the widgets must exist before
    // they are filled, and the preset must be known before validateAndShow() lights its chip.
    build();
    inferPmiPreset();
    syncFieldsFromData();
    validateAndShow();
    // The vehicle list comes later. Until then the drop-down is empty, but m_data already holds
    // the vehicle, which refreshCombos() selects once the list is there.
    platform::runDetached(loadVehicles(), QStringLiteral("schedule form vehicles"));
}

// Coroutines still suspended share this flag and stop at their next check instead of touching the
// destroyed form.
MaintenanceScheduleFormDialog::~MaintenanceScheduleFormDialog()
{
    *m_alive = false;
}

// Creates the widgets once; later changes only show, hide, move or refill them. Typing leads to
// recalculate(), while the choices first read the fields and then change m_data.
void MaintenanceScheduleFormDialog::build()
{
    resize(560, 720);
    auto *outer = new QVBoxLayout(this);
    auto *content = new QWidget;
    auto *form = new QVBoxLayout(content);
    form->setSpacing(AppSpacing::md);

    auto *title = new QLabel(windowTitle());
    title->setTextFormat(Qt::PlainText);
    title->setProperty("textStyle", QStringLiteral("title"));
    form->addWidget(title);
    if (m_editing) {
        auto *chip = new QLabel(m_archived ? QStringLiteral("Archived") : QStringLiteral("Active"));
        chip->setObjectName(QStringLiteral("scheduleStateChip"));
        chip->setStyleSheet(
            m_archived ? AppTheme::sheet(QStringLiteral("color: {slate}; font-weight: 600;"))
                       : AppTheme::sheet(QStringLiteral("color: {green}; font-weight: 600;")));
        form->addWidget(chip);
    }

    m_vehicle = new QComboBox;
    m_vehicle->setObjectName(QStringLiteral("scheduleVehicleField"));
    m_vehicleError = scheduleErrorLabel("scheduleVehicleError");
    form->addWidget(scheduleFieldBlock(QStringLiteral("Vehicle"), m_vehicle, m_vehicleError));
    // The activated signal comes from the user's choice and not from code, so refilling the list
    // in refreshCombos() does not end up here.
    connect(m_vehicle, &QComboBox::activated, this, [this](int index) {
        const QString id = m_vehicle->itemData(index).toString();
        m_data.vehicleId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
        recalculate();
    });

    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("scheduleTypeField"));
    // The enum value travels as an int in the item's data, where refreshCombos() looks it up again
    // with findData().
    for (const MaintenanceScheduleType type : MaintenanceScheduleTypeX::values())
        m_type->addItem(MaintenanceScheduleTypeX::label(type), int(type));
    form->addWidget(scheduleFieldBlock(QStringLiteral("Maintenance type"), m_type));
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        const auto type = MaintenanceScheduleType(m_type->itemData(index).toInt());
        // Saves what has been typed before the type and title are replaced. Done afterwards, it
        // would read the old title back into m_data.
        syncFromFields();
        m_data.scheduleType = type;
        m_data.title = MaintenanceScheduleTypeX::label(type);
        // The PMI type goes with a fixed key, which save() passes on in the draft.
        if (type == MaintenanceScheduleType::preventativeMaintenanceInspection)
            m_data.customTypeKey = MaintenanceScheduleFormLogic::kPmiTypeKey;
        m_data.autoCalculateNextDue = true;
        m_updating = true;
        // The field has to follow m_data at once: recalculate() below starts by reading the title
        // from it and would otherwise bring the old one back.
        m_title->setText(m_data.title);
        m_updating = false;
        // Has to come before recalculate(), whose last steps light the chip of the current preset.
        inferPmiPreset();
        recalculate();
    });

    m_pmiPresets = new QWidget;
    auto *pmiRow = new FlowLayout(m_pmiPresets, 8, 8);
    pmiRow->setContentsMargins(0, 0, 0, 0);
    for (const auto &[preset, label] : kPmiChipLabels) {
        auto *chip = scheduleChip(QString::fromUtf8(label), QStringLiteral("pmiPresetChip"));
        connect(chip, &QPushButton::clicked, this,
                [this, preset = preset] { applyPreset(preset); });
        // Kept as pairs so that refreshVisibility() can compare each chip's preset with the
        // current one.
        m_pmiChips.append({preset, chip});
        pmiRow->addWidget(chip);
    }
    form->addWidget(scheduleFieldBlock(QStringLiteral("PMI presets"), m_pmiPresets));

    m_serviceTriggers = new QWidget;
    auto *triggerRow = new FlowLayout(m_serviceTriggers, 8, 8);
    triggerRow->setContentsMargins(0, 0, 0, 0);
    // Three coarse choices for service types. "Date only" stands for every calendar trigger: it is
    // lit for weeks and months as well as for days.
    const QList<QPair<Trigger, const char *>> serviceTriggers
        = {{Trigger::calendarDays, "Date only"},
           {Trigger::mileage, "Mileage only"},
           {Trigger::whicheverComesFirst, "Whichever comes first"}};
    for (const auto &[trigger, label] : serviceTriggers) {
        auto *chip = scheduleChip(QString::fromUtf8(label), QStringLiteral("serviceTriggerChip"));
        connect(chip, &QPushButton::clicked, this,
                [this, trigger = trigger] { applyServiceTrigger(trigger); });
        m_triggerChips.append({trigger, chip});
        triggerRow->addWidget(chip);
    }
    form->addWidget(scheduleFieldBlock(QStringLiteral("Trigger"), m_serviceTriggers));

    m_title = new QLineEdit;
    m_title->setObjectName(QStringLiteral("scheduleTitleField"));
    m_titleError = scheduleErrorLabel("scheduleTitleError");
    form->addWidget(scheduleFieldBlock(QStringLiteral("Title"), m_title, m_titleError));
    // The textEdited signal fires for typing and not for setText(), so filling the field from code
    // does not start a calculation.
    connect(m_title, &QLineEdit::textEdited, this, [this] { recalculate(); });

    m_trigger = new QComboBox;
    m_trigger->setObjectName(QStringLiteral("scheduleTriggerField"));
    for (const auto &[trigger, label] : kTriggerLabels)
        m_trigger->addItem(QString::fromUtf8(label), int(trigger));
    form->addWidget(scheduleFieldBlock(QStringLiteral("Trigger method"), m_trigger));
    connect(m_trigger, &QComboBox::activated, this, [this](int index) {
        syncFromFields();
        m_data.triggerMethod = Trigger(m_trigger->itemData(index).toInt());
        // A new trigger makes the old due values obsolete, so the calculation is turned back on
        // even if it had been off.
        m_data.autoCalculateNextDue = true;
        // For a PMI the trigger alone can decide the preset: switching to mileage lights the
        // "Mileage" chip whatever the interval says.
        inferPmiPreset();
        recalculate();
    });

    m_interval = scheduleNumberField("scheduleIntervalField");
    m_intervalError = scheduleErrorLabel("scheduleIntervalError");
    // The whole block is kept, since it is hidden and shown with its label and error. Hiding
    // leaves the text in place, and syncFromFields() still reads it.
    m_intervalRow
        = scheduleFieldBlock(QStringLiteral("Interval value"), m_interval, m_intervalError);
    form->addWidget(m_intervalRow);
    connect(m_interval, &QLineEdit::textEdited, this, [this] { recalculate(); });

    m_mileageInterval = scheduleNumberField("scheduleMileageIntervalField");
    m_mileageIntervalError = scheduleErrorLabel("scheduleMileageIntervalError");
    m_mileageIntervalRow = scheduleFieldBlock(QStringLiteral("Mileage interval"), m_mileageInterval,
                                              m_mileageIntervalError);
    form->addWidget(m_mileageIntervalRow);
    connect(m_mileageInterval, &QLineEdit::textEdited, this, [this] { recalculate(); });

    // The date fields: the day as text and a calendar button.
    const auto dateRow
        = [this](const QString &label, QLabel *&text, const char *name, bool lastCompleted) {
              // The label is passed as a reference to the member pointer, so this assigns
              // m_lastDate or m_nextDate. It only displays: the date itself lives in m_data and is
              // changed through pickDate().
              auto *row = new QWidget;
              auto *line = OfficeLayouts::row(row);
              text = new QLabel;
              text->setObjectName(QString::fromLatin1(name));
              line->addWidget(text, 1);
              auto *button = new QPushButton(QStringLiteral("Pick"));
              button->setObjectName(QString::fromLatin1(name) + QStringLiteral("Button"));
              button->setProperty("variant", QStringLiteral("outlined"));
              connect(button, &QPushButton::clicked, this, [this, lastCompleted] {
                  platform::runDetached(pickDate(lastCompleted), QStringLiteral("schedule date"));
              });
              line->addWidget(button);
              return scheduleFieldBlock(label, row);
          };
    // These rows are created without a place in the form. refreshVisibility() puts them into the
    // MOT box or the standard block, in the order that fits the type.
    m_lastDateRow
        = dateRow(QStringLiteral("Last completed date"), m_lastDate, "scheduleLastDateText", true);
    m_nextDateRow
        = dateRow(QStringLiteral("Next due date"), m_nextDate, "scheduleNextDateText", false);
    m_lastMileage = scheduleNumberField("scheduleLastMileageField");
    m_lastMileageError = scheduleErrorLabel("scheduleLastMileageError");
    m_lastMileageRow = scheduleFieldBlock(QStringLiteral("Last completed mileage"), m_lastMileage,
                                          m_lastMileageError);
    connect(m_lastMileage, &QLineEdit::textEdited, this, [this] { recalculate(); });
    m_nextMileage = scheduleNumberField("scheduleNextMileageField");
    m_nextMileageError = scheduleErrorLabel("scheduleNextMileageError");
    m_nextMileageRow
        = scheduleFieldBlock(QStringLiteral("Next due mileage"), m_nextMileage, m_nextMileageError);
    // A typed next due mileage is kept as typed: no recalculation, no validation.
    connect(m_nextMileage, &QLineEdit::textEdited, this, [this] {
        const QString key = QStringLiteral("nextDueMileage");
        // boundedNumber() adds errors but does not remove them, so the field's earlier one has to
        // go first.
        m_numberErrors.remove(key);
        m_data.nextDueMileage
            = boundedNumber(m_nextMileage, key, kScheduleLargestMileage, scheduleMileageMessage());
        scheduleShowError(m_nextMileageError, m_numberErrors.value(key));
    });
    m_reminderDays = scheduleNumberField("scheduleReminderDaysField");
    m_reminderDaysHint = new QLabel(QStringLiteral("How many days before MOT due to remind"));
    m_reminderDaysHint->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {slate};")));
    m_reminderDaysError = scheduleErrorLabel("scheduleReminderDaysError");
    m_reminderDaysRow = scheduleFieldBlock(QStringLiteral("Reminder days"), m_reminderDays,
                                           m_reminderDaysError, m_reminderDaysHint);
    connect(m_reminderDays, &QLineEdit::textEdited, this, [this] { recalculate(); });
    m_reminderMileage = scheduleNumberField("scheduleReminderMileageField");
    m_reminderMileageError = scheduleErrorLabel("scheduleReminderMileageError");
    m_reminderMileageRow = scheduleFieldBlock(QStringLiteral("Reminder mileage"), m_reminderMileage,
                                              m_reminderMileageError);
    connect(m_reminderMileage, &QLineEdit::textEdited, this, [this] { recalculate(); });

    m_motBox = new QFrame;
    m_motBox->setObjectName(QStringLiteral("motDatesBox"));
    static_cast<QFrame *>(m_motBox)->setFrameShape(QFrame::StyledPanel);
    m_motLayout = new QVBoxLayout(m_motBox);
    auto *motHeading = new QLabel(QStringLiteral("MOT dates"));
    motHeading->setStyleSheet(QStringLiteral("font-weight: 600;"));
    m_motLayout->addWidget(motHeading);
    m_motLayout->addWidget(new QLabel(
        QStringLiteral("Set the last completed MOT date, next due date, and reminder days.")));
    form->addWidget(m_motBox);
    // Starts empty and is filled by refreshVisibility(), which also moves rows between it and the
    // MOT box.
    auto *standard = new QWidget;
    m_standardLayout = new QVBoxLayout(standard);
    m_standardLayout->setContentsMargins(0, 0, 0, 0);
    m_standardLayout->setSpacing(AppSpacing::md);
    form->addWidget(standard);

    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("scheduleNotesField"));
    // Three lines of text in the current font plus 16 pixels for frame and margins.
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * 3 + 16);
    form->addWidget(scheduleFieldBlock(QStringLiteral("Notes"), m_notes));
    // Notes play no part in the dates or the validation, so they go straight into m_data. Unlike
    // textEdited, this signal also fires when code sets the text, hence the guard.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating)
            m_data.notes = scheduleTrimmedOrNone(m_notes->toPlainText());
    });

    m_warnings = new QLabel;
    m_warnings->setTextFormat(Qt::PlainText);
    m_warnings->setObjectName(QStringLiteral("scheduleWarnings"));
    m_warnings->setWordWrap(true);
    m_warnings->setStyleSheet(AppTheme::sheet(QStringLiteral("color: {amber};")));
    form->addWidget(m_warnings);
    form->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // Only the fields scroll: the buttons below lie outside the area and stay in view however long
    // the form gets.
    outer->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("scheduleCancelButton"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(QStringLiteral("Save schedule"));
    m_save->setObjectName(QStringLiteral("scheduleSaveButton"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { platform::runDetached(save(), QStringLiteral("save schedule")); });
    buttons->addWidget(m_save);
    outer->addLayout(buttons);
}

// Fetches the vehicles for the drop-down after the form is already usable. It works on local
// copies until the check shows that the form still exists.
QCoro::Task<> MaintenanceScheduleFormDialog::loadVehicles()
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<VehicleService> vehicles = m_services.vehicles;
    QList<Vehicle> loaded;
    try {
        loaded = co_await vehicles->getVehicles();
    } catch (const std::exception &) {
        // No list: the drop-down simply stays empty.
    }
    if (!*alive)
        co_return;
    // Ordered by registration for the drop-down; vehicles with equal registrations keep the order
    // they arrived in.
    std::stable_sort(loaded.begin(), loaded.end(), [](const Vehicle &a, const Vehicle &b) {
        return a.registration < b.registration;
    });
    m_vehicles = loaded;
    // Set after a failure as well: it says that the request has ended, not that vehicles were
    // found.
    m_vehiclesAnswered = true;
    refreshCombos();
}

// Takes the text fields into m_data and rebuilds the set of number errors. Vehicle, type, trigger
// and the two dates are left alone, since their handlers write m_data directly.
void MaintenanceScheduleFormDialog::syncFromFields()
{
    // The form saves what it shows: an emptied or non-numeric number clears its value.
    m_data.title = m_title->text();
    // Read as 64 bits and then clamped: 3,000,000,000 becomes 2,147,483,647, where a plain cast
    // would give a negative number.
    const std::optional<qint64> interval = scheduleWholeOf(m_interval->text());
    // A value past int's range stays too long rather than wrapping round to a small or negative
    // one.
    m_data.intervalValue = interval
        ? std::optional<int>(int(std::clamp<qint64>(*interval, std::numeric_limits<int>::min(),
                                                    std::numeric_limits<int>::max())))
        : std::nullopt;
    // The errors are collected anew by the reads below, so this has to stand before the first of
    // them, or a corrected field would keep its message.
    m_numberErrors.clear();
    // A negative mileage interval stays as typed: the interval's own rule asks for a positive one.
    const std::optional<qint64> mileageInterval = scheduleWholeOf(m_mileageInterval->text());
    // boundedNumber() would refuse negatives, so the upper bound is tested by hand: 10,000,000
    // gives the message and no value, 9,999,999 passes.
    if (mileageInterval && *mileageInterval > kScheduleLargestMileage)
        m_numberErrors.insert(QStringLiteral("mileageInterval"),
                              QStringLiteral("Enter a mileage interval of at most 9,999,999."));
    m_data.mileageInterval = mileageInterval && *mileageInterval > kScheduleLargestMileage
        ? std::nullopt
        : mileageInterval;
    m_data.mileageAtLastCompletion
        = boundedNumber(m_lastMileage, QStringLiteral("mileageAtLastCompletion"),
                        kScheduleLargestMileage, scheduleMileageMessage());
    m_data.nextDueMileage = boundedNumber(m_nextMileage, QStringLiteral("nextDueMileage"),
                                          kScheduleLargestMileage, scheduleMileageMessage());
    // An empty or refused entry becomes 0, which save() later turns into its default. The bound on
    // the days makes the cast to int exact.
    m_data.reminderDays = int(boundedNumber(m_reminderDays, QStringLiteral("reminderDays"),
                                            kScheduleLongestReminderDays,
                                            QStringLiteral("Enter reminder days from 0 to 36,500."))
                                  .value_or(0));
    // Here 0 is kept as it is when saving; unlike the days, the mileage has no default put in its
    // place.
    m_data.reminderMileage
        = boundedNumber(m_reminderMileage, QStringLiteral("reminderMileage"),
                        kScheduleLargestMileage,
                        QStringLiteral("Enter a reminder mileage from 0 to 9,999,999."))
              .value_or(0);
    m_data.notes = scheduleTrimmedOrNone(m_notes->toPlainText());
}

// Returns the number if it lies from 0 to the largest allowed, else none. With a largest of
// 9,999,999, "10000000" and "-3" give none and record the message, while an empty field or "12a"
// gives none without one.
std::optional<qint64> MaintenanceScheduleFormDialog::boundedNumber(const QLineEdit *field,
                                                                   const QString &key,
                                                                   qint64 largest,
                                                                   const QString &message)
{
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Digits past qint64's range do not parse either, and are no more a mileage than a word.
    const bool digits = !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (ok && value >= 0 && value <= largest)
        return value;
    // Three cases earn the message: a number out of range, a run of digits too long to parse, and
    // anything that starts with a minus, including the minus alone.
    if (ok || digits || text.startsWith(QLatin1Char('-')))
        m_numberErrors.insert(key, message);
    return std::nullopt;
}

// The counterpart of syncFromFields(), for when m_data was replaced as a whole. m_updating tells
// the handlers that the texts come from code; the notes' handler in particular would fire
// otherwise.
void MaintenanceScheduleFormDialog::syncFieldsFromData()
{
    m_updating = true;
    m_title->setText(m_data.title);
    m_interval->setText(m_data.intervalValue ? QString::number(*m_data.intervalValue) : QString());
    m_mileageInterval->setText(scheduleNumberText(m_data.mileageInterval));
    m_lastMileage->setText(scheduleNumberText(m_data.mileageAtLastCompletion));
    m_nextMileage->setText(scheduleNumberText(m_data.nextDueMileage));
    // The reminders are plain numbers with no "none", so 0 is shown as "0" and not as an empty
    // field.
    m_reminderDays->setText(QString::number(m_data.reminderDays));
    m_reminderMileage->setText(QString::number(m_data.reminderMileage));
    m_notes->setPlainText(m_data.notes.value_or(QString()));
    m_updating = false;
}

// The entry point after typing: fields into m_data, then the calculation. It does nothing while
// code is filling the widgets.
void MaintenanceScheduleFormDialog::recalculate()
{
    if (m_updating)
        return;
    syncFromFields();
    recalculateData();
}

// For callers that have already changed m_data. It does not read the fields, so whatever was typed
// has to be taken over with syncFromFields() beforehand.
void MaintenanceScheduleFormDialog::recalculateData()
{
    m_data = MaintenanceScheduleFormLogic::withCalculatedNextDue(m_data);
    m_updating = true;
    // Only the calculated mileage is written back. Rewriting the other fields would move the
    // cursor in the one being typed in; the due date is shown by validateAndShow().
    m_nextMileage->setText(scheduleNumberText(m_data.nextDueMileage));
    m_updating = false;
    validateAndShow();
}

// Brings the screen in line with m_data: errors, dates, warnings, visible rows and selections. It
// changes no schedule value, so it can be called after any edit.
void MaintenanceScheduleFormDialog::validateAndShow()
{
    m_validation = MaintenanceScheduleFormLogic::validate(m_data);
    const auto shownError = [this](const QString &key) {
        // A number out of bounds says so at once: it was just typed.
        if (m_numberErrors.contains(key))
            return m_numberErrors.value(key);
        // Every field's error shows from the start: a new custom schedule opens with what it
        // still needs under its fields.
        return m_validation.errorFor(key);
    };
    scheduleShowError(m_vehicleError, shownError(QStringLiteral("vehicleId")));
    scheduleShowError(m_titleError, shownError(QStringLiteral("title")));
    scheduleShowError(m_intervalError, shownError(QStringLiteral("intervalValue")));
    scheduleShowError(m_mileageIntervalError, shownError(QStringLiteral("mileageInterval")));
    scheduleShowError(m_nextMileageError, shownError(QStringLiteral("nextDueMileage")));
    // These three fields show range errors only; nothing is asked of the validation for them.
    scheduleShowError(m_lastMileageError,
                      m_numberErrors.value(QStringLiteral("mileageAtLastCompletion")));
    scheduleShowError(m_reminderDaysError, m_numberErrors.value(QStringLiteral("reminderDays")));
    scheduleShowError(m_reminderMileageError,
                      m_numberErrors.value(QStringLiteral("reminderMileage")));
    m_lastDate->setText(scheduleDayText(m_data.lastCompletedDate));
    m_nextDate->setText(scheduleDayText(m_data.nextDueDate));
    // The next due date has no error line of its own, so an error turns the day red instead.
    m_nextDate->setStyleSheet(shownError(QStringLiteral("nextDueDate")).isEmpty()
                                  ? QString()
                                  : AppTheme::sheet(QStringLiteral("color: {red};")));
    m_warnings->setText(m_validation.warnings.join(QLatin1Char('\n')));
    m_warnings->setVisible(!m_validation.warnings.isEmpty());
    refreshVisibility();
    refreshCombos();
}

// Works out which PMI chip matches the data. The trigger is tested before the interval, so
// whichever-comes-first with 28 lights "Whichever comes first", while calendar days with 28 light
// "28 days". Any other interval, 35 for instance, or none at all counts as custom.
void MaintenanceScheduleFormDialog::inferPmiPreset()
{
    if (m_data.scheduleType != MaintenanceScheduleType::preventativeMaintenanceInspection) {
        // With no preset, no chip is lit, even where the block stays visible because the form was
        // opened as a PMI.
        m_pmiPreset.reset();
        return;
    }
    if (m_data.triggerMethod == Trigger::mileage)
        m_pmiPreset = Preset::pmiMileage;
    else if (m_data.triggerMethod == Trigger::whicheverComesFirst)
        m_pmiPreset = Preset::pmiWhicheverFirst;
    else if (m_data.intervalValue == 28)
        m_pmiPreset = Preset::pmi28Days;
    else if (m_data.intervalValue == 42)
        m_pmiPreset = Preset::pmi42Days;
    else if (m_data.intervalValue == 91)
        m_pmiPreset = Preset::pmi91Days;
    else
        m_pmiPreset = Preset::pmiCustom;
}

// Replaces the form's data with the preset's and keeps just the vehicle and the id. Without the id
// an edited schedule would be saved as a new one.
void MaintenanceScheduleFormDialog::applyPreset(MaintenanceScheduleFormPreset preset)
{
    MaintenanceScheduleFormData next
        = MaintenanceScheduleFormLogic::applyPreset(preset, m_data.vehicleId);
    // An edited schedule stays the same schedule.
    next.id = m_data.id;
    m_data = MaintenanceScheduleFormLogic::withCalculatedNextDue(next);
    // Taken from the click and not inferred, so the chip that lights up is the one that was
    // pressed.
    m_pmiPreset = preset;
    // The fields must be rewritten here: the next keystroke reads them all back into m_data and
    // would undo the preset.
    syncFieldsFromData();
    validateAndShow();
}

// Handles the three chips of a service schedule. With a trigger of months, "Date only" leaves
// months in place; coming from mileage it sets calendar days.
void MaintenanceScheduleFormDialog::applyServiceTrigger(MaintenanceIntervalTrigger trigger)
{
    // recalculateData() at the end does not read the fields, so typed values are taken over first.
    syncFromFields();
    const bool calendar = m_data.triggerMethod == Trigger::calendarDays
        || m_data.triggerMethod == Trigger::calendarWeeks
        || m_data.triggerMethod == Trigger::calendarMonths;
    // "Date only" keeps a calendar count already chosen (weeks, months).
    if (!(trigger == Trigger::calendarDays && calendar))
        m_data.triggerMethod = trigger;
    m_data.autoCalculateNextDue = true;
    recalculateData();
}

// Shows the rows that fit the type and trigger, lights the chips and places the date, mileage and
// reminder rows. It reads m_data and the preset, so both have to be up to date before the call.
void MaintenanceScheduleFormDialog::refreshVisibility()
{
    const bool pmi
        = m_data.scheduleType == MaintenanceScheduleType::preventativeMaintenanceInspection;
    // The parent is the block made by scheduleFieldBlock(), so the heading disappears with the
    // chips.
    m_pmiPresets->parentWidget()->setVisible(pmi || m_openedAsPmi);
    m_serviceTriggers->parentWidget()->setVisible(m_data.isServiceType());
    const Trigger trigger = m_data.triggerMethod;
    // Whichever-comes-first shows both this row and the mileage interval; manual only shows
    // neither.
    m_intervalRow->setVisible(trigger != Trigger::mileage && trigger != Trigger::manualOnly);
    m_mileageIntervalRow->setVisible(trigger == Trigger::mileage
                                     || trigger == Trigger::whicheverComesFirst
                                     || trigger == Trigger::engineHoursFuture);
    // The preset may be absent, and an absent one equals none of the chips' values.
    for (const auto &[preset, chip] : m_pmiChips)
        chip->setChecked(m_pmiPreset == preset);
    const bool calendar = trigger == Trigger::calendarDays || trigger == Trigger::calendarWeeks
        || trigger == Trigger::calendarMonths;
    for (const auto &[chipTrigger, chip] : m_triggerChips) {
        // The "Date only" chip stands for all three calendar triggers; the other two light up on
        // an exact match.
        chip->setChecked(chipTrigger == Trigger::calendarDays ? calendar : trigger == chipTrigger);
    }

    // The MOT block or the standard one; the fields move between them.
    const bool mot = m_data.scheduleType == MaintenanceScheduleType::mot;
    m_motBox->setVisible(mot);
    m_reminderDaysHint->setVisible(mot);
    // This runs after every edit, so the rows are moved only when the type crosses between MOT and
    // the others.
    if (m_laidOutMot == mot)
        return;
    m_laidOutMot = mot;
    // For an MOT these three go into the box and the other three into the standard block, so each
    // of the six rows has a place in either layout.
    const QList<QWidget *> motFields = {m_lastDateRow, m_nextDateRow, m_reminderDaysRow};
    const QList<QWidget *> standardOrder = mot
        ? QList<QWidget *>{m_lastMileageRow, m_nextMileageRow, m_reminderMileageRow}
        : QList<QWidget *>{m_lastDateRow,    m_lastMileageRow,  m_nextDateRow,
                           m_nextMileageRow, m_reminderDaysRow, m_reminderMileageRow};
    if (mot) {
        for (QWidget *field : motFields)
            m_motLayout->addWidget(field);
    }
    // Adding a widget to a layout takes it out of the one it was in. Since the rows are added in
    // full order, leaving the MOT type puts the dates back between the mileages.
    for (QWidget *field : standardOrder)
        m_standardLayout->addWidget(field);
}

// Refills the vehicles and sets the three selections from m_data, which is what counts: clearing
// the list does not lose the chosen vehicle.
void MaintenanceScheduleFormDialog::refreshCombos()
{
    m_updating = true;
    m_vehicle->clear();
    for (const Vehicle &vehicle : m_vehicles)
        m_vehicle->addItem(vehicle.registration, vehicle.id);
    // findData() gives -1 for an id that is not in the list, as before the vehicles have loaded.
    // Nothing is then selected, and m_data keeps the id.
    m_vehicle->setCurrentIndex(m_data.vehicleId ? m_vehicle->findData(*m_data.vehicleId) : -1);
    m_type->setCurrentIndex(m_type->findData(int(m_data.scheduleType)));
    m_trigger->setCurrentIndex(m_trigger->findData(int(m_data.triggerMethod)));
    m_updating = false;
}

// Lets the user pick one of the two dates; the flag tells which. The calculation follows a change
// of the last completed date, not of the next due date.
QCoro::Task<> MaintenanceScheduleFormDialog::pickDate(bool lastCompleted)
{
    const std::shared_ptr<bool> alive = m_alive;
    // A reference into m_data, used only before the wait: afterwards the form, and m_data with it,
    // may be gone.
    const std::optional<platform::DateTime> &current
        = lastCompleted ? m_data.lastCompletedDate : m_data.nextDueDate;
    const QDate today = platform::Clock::nowUtc().toLocal().date();
    platform::ui::DatePickRequest request;
    request.title
        = lastCompleted ? QStringLiteral("Last completed date") : QStringLiteral("Next due date");
    // Opens on the stored day, or on today's local date if there is none.
    request.initial = current ? QDate(current->year(), current->month(), current->day()) : today;
    request.first = QDate(2000, 1, 1);
    // Counted from today, so the latest day on offer is 1825 days ahead.
    request.last = today.addDays(1825);
    const std::optional<QDate> picked = co_await m_dialogs.pickDate(request);
    if (!*alive)
        co_return;
    // Midnight UTC of the picked day, so the first ten characters of its ISO text give that same
    // day back.
    const auto dayOf = [](const QDate &day) {
        return platform::DateTime::utc(day.year(), day.month(), day.day());
    };
    if (lastCompleted) {
        // The calculation below works on m_data alone, so typed intervals and mileages are read
        // first.
        syncFromFields();
        if (picked)
            m_data.lastCompletedDate = dayOf(*picked);
        // Even a cancelled pick turns the calculation on.
        m_data.autoCalculateNextDue = true;
        recalculateData();
    } else if (picked) {
        // A next due date set by hand is stored and validated, without a calculation at this
        // point.
        m_data.nextDueDate = dayOf(*picked);
        validateAndShow();
    }
}

// Reads, calculates and validates once more, and only then writes. The form closes on success;
// otherwise it stays open with its entries.
QCoro::Task<> MaintenanceScheduleFormDialog::save()
{
    // Stops a second save while the first is waiting for the service, which could store the
    // schedule twice.
    if (m_saving)
        co_return;
    // The same order as on an edit, run again so that the draft is built from what the fields hold
    // at the click.
    syncFromFields();
    m_data = MaintenanceScheduleFormLogic::withCalculatedNextDue(m_data);
    inferPmiPreset();
    validateAndShow();
    // Has to be tested apart from the validation: a refused number was stored as none, and an
    // optional field that is empty would pass.
    if (!m_numberErrors.isEmpty()) {
        platform::ui::showTransientMessage(window(), m_numberErrors.begin().value());
        co_return;
    }
    // The message names the first error only; the fields with an error line already show theirs.
    if (!m_validation.isValid()) {
        platform::ui::showTransientMessage(window(), m_validation.fieldErrors.first().second);
        co_return;
    }
    MaintenanceItemDraft draft;
    draft.id = m_data.id;
    draft.vehicleId = m_data.vehicleId.value_or(QString());
    draft.scheduleType = m_data.scheduleType;
    // Trimmed here and not while typing, where it would leave m_data differing from the field
    // after each space.
    draft.title = m_data.title.trimmed();
    draft.notes = m_data.notes;
    draft.lastCompletedDate = m_data.lastCompletedDate;
    draft.nextDueDate = m_data.nextDueDate;
    // Both mileage fields get the same value, so a reader of either one sees the same due mileage.
    draft.mileageDue = m_data.nextDueMileage;
    draft.nextDueMileage = m_data.nextDueMileage;
    // A reminder of 0 days, which is also what an empty field gives, is stored as 7; from 1 day on
    // the entry is kept.
    draft.reminderDays = m_data.reminderDays < 1 ? 7 : m_data.reminderDays;
    draft.reminderMileage = m_data.reminderMileage;
    draft.triggerMethod = m_data.triggerMethod;
    draft.intervalValue = m_data.intervalValue;
    draft.mileageInterval = m_data.mileageInterval;
    draft.mileageAtLastCompletion = m_data.mileageAtLastCompletion;
    draft.customTypeKey = m_data.customTypeKey;

    // Locked only after the checks, which return early and would otherwise leave the buttons off.
    m_saving = true;
    m_save->setText(QStringLiteral("Saving…"));
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
    // Both are copied before the wait. The service has to live until its call ends, even if the
    // form does not.
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    std::optional<QString> failure;
    try {
        co_await service->upsertMaintenanceItem(std::move(draft));
    } catch (const std::exception &error) {
        // Only noted here, since the form may no longer exist; it is shown after the check below.
        failure = UserFacingError::from(
            error, QStringLiteral("Could not save this maintenance schedule."));
    }
    if (!*alive)
        co_return;
    m_saving = false;
    m_save->setText(QStringLiteral("Save schedule"));
    m_save->setEnabled(true);
    m_cancel->setEnabled(true);
    if (failure) {
        platform::ui::showTransientMessage(window(), *failure);
        co_return;
    }
    // Reached only after a successful write, so an accepted result means that the schedule is
    // stored.
    accept();
}

// ---- the completion forms ----

MaintenanceCompletionFormDialog::MaintenanceCompletionFormDialog(
    platform::ui::Dialogs &dialogs, VehicleMaintenanceItem item, MaintenanceDialogServices services,
    QList<ExternalRepairProvider> providers, QWidget *parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_item(std::move(item))
    , m_services(std::move(services))
    , m_providers(std::move(providers))
    , m_pmi(m_item.scheduleType == MaintenanceScheduleType::preventativeMaintenanceInspection)
    , m_date(platform::Clock::nowUtc().toLocal().date())
{
    // m_pmi is set once from the item and steers the whole form: its labels, the list of results,
    // the order of the fields, whether the odometer is required and which completion is called.
    setObjectName(QStringLiteral("maintenanceCompletionDialog"));
    setWindowTitle(m_pmi ? QStringLiteral("Complete PMI — ") + m_item.title
                         : QStringLiteral("Complete ") + m_item.title);
    resize(480, 600);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle());
    title->setTextFormat(Qt::PlainText);
    title->setProperty("textStyle", QStringLiteral("title"));
    outer->addWidget(title);

    auto *dateRow = new QWidget;
    auto *dateLine = OfficeLayouts::row(dateRow);
    m_dateText = new QLabel(m_date.toString(Qt::ISODate));
    m_dateText->setObjectName(QStringLiteral("completionDateText"));
    dateLine->addWidget(m_dateText, 1);
    auto *pick = new QPushButton(QStringLiteral("Pick"));
    pick->setObjectName(QStringLiteral("completionDateButton"));
    pick->setProperty("variant", QStringLiteral("outlined"));
    connect(pick, &QPushButton::clicked, this,
            [this] { platform::runDetached(pickDate(), QStringLiteral("completion date")); });
    dateLine->addWidget(pick);
    outer->addWidget(scheduleFieldBlock(
        m_pmi ? QStringLiteral("Inspection date") : QStringLiteral("Completion date"), dateRow));

    m_odometer = scheduleNumberField("completionOdometerField");
    // A service starts from the mileage of its last completion. For a PMI the field stays empty,
    // so the reading has to be entered before submit() lets the form through.
    if (!m_pmi)
        m_odometer->setText(scheduleNumberText(m_item.mileageAtLastCompletion));
    m_odometerError = scheduleErrorLabel("completionOdometerError");
    QWidget *odometer = scheduleFieldBlock(m_pmi ? QStringLiteral("Odometer at inspection")
                                                 : QStringLiteral("Odometer at completion"),
                                           m_odometer, m_odometerError);

    m_result = new QComboBox;
    m_result->setObjectName(QStringLiteral("completionResultField"));
    // A PMI result carries its enum value as an int; a service result carries the text to be
    // stored. submit() reads the data by the same distinction.
    if (m_pmi) {
        for (const PmiInspectionResult result : PmiInspectionResultX::values())
            m_result->addItem(PmiInspectionResultX::wireValue(result), int(result));
    } else {
        m_result->addItem(QStringLiteral("Passed"), QStringLiteral("passed"));
        m_result->addItem(QStringLiteral("Passed with advisories"),
                          QStringLiteral("passed_with_advisories"));
        m_result->addItem(QStringLiteral("Failed"), QStringLiteral("failed"));
        // The empty data marks the entry whose result comes from the free text field. It has to
        // stay fourth, because the handler below shows that field at index 3.
        m_result->addItem(QStringLiteral("Other"), QString());
    }
    QWidget *result = scheduleFieldBlock(QStringLiteral("Result"), m_result);
    m_otherResult = new QLineEdit;
    m_otherResult->setObjectName(QStringLiteral("completionOtherResultField"));
    QWidget *other = scheduleFieldBlock(QStringLiteral("Result (free text)"), m_otherResult);
    // The list starts at its first entry, so the free text is hidden until "Other" is chosen.
    other->hide();
    connect(m_result, &QComboBox::currentIndexChanged, this,
            [this, other](int index) { other->setVisible(!m_pmi && index == 3); });

    // Without providers there is no drop-down, and m_provider stays null, which submit() checks
    // before reading it.
    QWidget *provider = nullptr;
    if (!m_providers.isEmpty()) {
        m_provider = new QComboBox;
        m_provider->setObjectName(QStringLiteral("completionProviderField"));
        // The empty id stands for no provider and is turned into none when the entry is built.
        m_provider->addItem(QStringLiteral("None"), QString());
        for (const ExternalRepairProvider &entry : m_providers)
            m_provider->addItem(entry.companyName, entry.id);
        provider = scheduleFieldBlock(QStringLiteral("Provider"), m_provider);
    }
    m_inspector = new QLineEdit;
    m_inspector->setObjectName(QStringLiteral("completionInspectorField"));
    QWidget *inspector = scheduleFieldBlock(QStringLiteral("Inspector"), m_inspector);
    m_advisories = new QPlainTextEdit;
    m_advisories->setObjectName(QStringLiteral("completionAdvisoriesField"));
    m_advisories->setFixedHeight(m_advisories->fontMetrics().lineSpacing() * 2 + 16);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("completionNotesField"));
    m_notes->setFixedHeight(m_notes->fontMetrics().lineSpacing() * (m_pmi ? 2 : 3) + 16);

    QList<QWidget *> order;
    // The inspector comes early for a PMI and last for a service. The free text result belongs to
    // the service form only.
    if (m_pmi)
        order = {odometer, inspector, provider, result};
    else
        order = {odometer, result, other, provider, inspector};
    for (QWidget *widget : order) {
        // The provider block is null when there are no providers to choose from.
        if (widget != nullptr)
            outer->addWidget(widget);
    }
    outer->addWidget(scheduleFieldBlock(QStringLiteral("Advisories"), m_advisories));
    outer->addWidget(scheduleFieldBlock(QStringLiteral("Notes"), m_notes));
    // Failures of the write are shown here inside the form, below the entries they concern.
    m_failure = scheduleErrorLabel("completionFailure");
    outer->addWidget(m_failure);
    outer->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("completionCancelButton"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_submit = new QPushButton(m_pmi ? QStringLiteral("Save") : QStringLiteral("Complete"));
    m_submit->setObjectName(QStringLiteral("completionSubmitButton"));
    connect(m_submit, &QPushButton::clicked, this,
            [this] { platform::runDetached(submit(), QStringLiteral("complete schedule")); });
    buttons->addWidget(m_submit);
    outer->addLayout(buttons);
}

// Lets a date pick or a submit that is still waiting find out that the form is gone.
MaintenanceCompletionFormDialog::~MaintenanceCompletionFormDialog()
{
    *m_alive = false;
}

// Offers days from 2000 up to 365 days after today. A cancelled pick leaves the date as it was.
QCoro::Task<> MaintenanceCompletionFormDialog::pickDate()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QDate today = platform::Clock::nowUtc().toLocal().date();
    platform::ui::DatePickRequest request;
    request.title = m_pmi ? QStringLiteral("Inspection date") : QStringLiteral("Completion date");
    // Opens on the day chosen last, which is today until another is picked.
    request.initial = m_date;
    request.first = QDate(2000, 1, 1);
    request.last = today.addDays(365);
    const std::optional<QDate> picked = co_await m_dialogs.pickDate(request);
    if (!*alive || !picked)
        co_return;
    m_date = *picked;
    m_dateText->setText(m_date.toString(Qt::ISODate));
}

// Checks the odometer, gathers the entry and writes it. The form closes only on success.
QCoro::Task<> MaintenanceCompletionFormDialog::submit()
{
    if (m_saving)
        co_return;
    const QString odometerText = m_odometer->text().trimmed();
    const std::optional<qint64> odometer = scheduleWholeOf(odometerText);
    // An empty reading is allowed on the service form only; a reading that is not a whole number
    // is never taken as none.
    // A reading below 0 or past what an odometer shows is no reading either.
    const bool inBounds = odometer && *odometer >= 0 && *odometer <= kScheduleLargestMileage;
    // An empty field is refused for a PMI and accepted for a service. Anything typed must be in
    // bounds on both forms: "0" passes, "12a", "-1" and "10000000" do not.
    const bool invalid = odometerText.isEmpty() ? m_pmi : !inBounds;
    // Called for a valid reading too, which clears the error of an earlier attempt.
    scheduleShowError(m_odometerError,
                      invalid ? QStringLiteral("Enter a valid odometer.") : QString());
    if (invalid)
        co_return;

    MaintenanceCompletionEntry entry;
    // The picked day is stored as midnight UTC, like the dates of the schedule form, so its day
    // part reads the same everywhere.
    entry.date = platform::DateTime::utc(m_date.year(), m_date.month(), m_date.day());
    entry.odometer = odometer;
    entry.inspectorName = scheduleTrimmedOrNone(m_inspector->text());
    entry.advisories = scheduleTrimmedOrNone(m_advisories->toPlainText());
    entry.notes = scheduleTrimmedOrNone(m_notes->toPlainText());
    if (m_provider != nullptr) {
        const QString id = m_provider->currentData().toString();
        entry.externalProviderId = id.isEmpty() ? std::nullopt : std::optional<QString>(id);
    }
    QString serviceResult;
    PmiInspectionResult pmiResult = PmiInspectionResult::passed;
    if (m_pmi) {
        pmiResult = PmiInspectionResult(m_result->currentData().toInt());
    } else {
        serviceResult = m_result->currentData().toString();
        // Empty data means "Other": the typed text becomes the result, and blanks alone give
        // "other", so the stored result is not empty.
        if (serviceResult.isEmpty()) {
            const QString typed = m_otherResult->text().trimmed();
            serviceResult = typed.isEmpty() ? QStringLiteral("other") : typed;
        }
    }

    // The form stays open while it writes, so a refusal keeps every entry.
    m_saving = true;
    m_submit->setEnabled(false);
    m_cancel->setEnabled(false);
    // Takes away the failure of an earlier attempt before the next one starts.
    scheduleShowError(m_failure, QString());
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<MaintenanceService> service = m_services.maintenance;
    // The item and the entry are passed on from this coroutine's own copies, so they stay valid if
    // the form is destroyed during the write.
    const VehicleMaintenanceItem item = m_item;
    std::optional<QString> failure;
    try {
        // A PMI hands over its result as the enum value, a service as text.
        if (m_pmi)
            co_await MaintenanceScheduleCompletion::completePmiSchedule(*service, item, entry,
                                                                        pmiResult);
        else
            co_await MaintenanceScheduleCompletion::completeServiceSchedule(*service, item, entry,
                                                                            serviceResult);
    } catch (const std::exception &error) {
        failure = UserFacingError::from(error);
    }
    // If the form is gone there is nothing to unlock or report; a completed write stands all the
    // same.
    if (!*alive)
        co_return;
    m_saving = false;
    m_submit->setEnabled(true);
    m_cancel->setEnabled(true);
    if (failure) {
        scheduleShowError(m_failure, *failure);
        co_return;
    }
    accept();
}

// Opens the completion form and returns true once the completion is stored. Providers may be
// passed in to spare a request.
QCoro::Task<bool> showMaintenanceScheduleCompletionDialog(QPointer<QWidget> parent,
                                                          platform::ui::Dialogs &dialogs,
                                                          VehicleMaintenanceItem item,
                                                          MaintenanceDialogServices services,
                                                          QList<ExternalRepairProvider> providers)
{
    // An empty list is taken as not loaded yet and fetched here. A failure of that request is not
    // caught and reaches the caller. If the list is still empty, the form opens without the
    // provider field.
    if (providers.isEmpty()) {
        const std::shared_ptr<MaintenanceService> service = services.maintenance;
        providers = co_await service->listProviders(false, std::nullopt);
    }
    // Tested after the fetch, since the parent may have gone meanwhile and the form is about to
    // become its child.
    if (parent.isNull())
        co_return false;
    QPointer<MaintenanceCompletionFormDialog> form(new MaintenanceCompletionFormDialog(
        dialogs, std::move(item), std::move(services), std::move(providers), parent));
    const std::optional<int> result = co_await platform::ui::openAndAwait(form.data());
    if (form)
        form->deleteLater();
    co_return result == QDialog::Accepted;
}

// The way in from a list, where no providers have been loaded yet: it fetches them, then opens the
// completion form.
QCoro::Task<bool> completeMaintenanceScheduleFromList(QPointer<QWidget> parent,
                                                      platform::ui::Dialogs &dialogs,
                                                      VehicleMaintenanceItem item,
                                                      MaintenanceDialogServices services)
{
    const std::shared_ptr<MaintenanceService> service = services.maintenance;
    QList<ExternalRepairProvider> providers;
    try {
        providers = co_await service->listProviders(false, std::nullopt);
    } catch (const std::exception &) {
        // Without an answer about the providers no form is opened, and the caller sees the same
        // false as for a cancelled one.
        co_return false;
    }
    if (parent.isNull())
        co_return false;
    // The services are moved only here, after the request above; the local service pointer has
    // kept its own share for that call.
    const bool completed = co_await showMaintenanceScheduleCompletionDialog(
        parent, dialogs, std::move(item), std::move(services), std::move(providers));
    co_return completed;
}
