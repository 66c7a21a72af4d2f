#include "screens/office/rota/shift_template_editor_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "platform/async/detached.h"
#include "platform/time/date_time.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "screens/office/rota/shift_editor_dialog.h"
#include "widgets/flow_layout.h"
#include "widgets/office_exact_time_picker.h"
#include "widgets/office_style.h"
#include "widgets/shift_note_calendar_color_picker.h"

namespace Rules = ShiftTemplateDialogRules;

namespace {

QLabel *templateEditorCaption(const QString &text)
{
    auto *label = new QLabel(text);
    OfficeFonts::apply(label, 13, QFont::DemiBold, OfficePalette::slate);
    return label;
}

QLabel *templateEditorError(const char *name)
{
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(OfficePalette::css(OfficePalette::red)));
    label->hide();
    return label;
}

void templateEditorShow(QLabel *label, const std::optional<QString> &text)
{
    label->setText(text.value_or(QString()));
    label->setVisible(text.has_value());
}

// A time row: its label at the left, the time (or "Not set") and a clock at the right.
QPushButton *templateEditorTimeRow(const char *name, const QString &label)
{
    auto *button = new QPushButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(label);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
    button->setIcon(MaterialIcons::icon(QStringLiteral("schedule"), 16, OfficePalette::slate));
    button->setLayoutDirection(Qt::RightToLeft);
    return button;
}

void templateEditorSetTime(QPushButton *row, const QString &label, const std::optional<QTime> &time)
{
    const QString value = time ? platform::time::clockText(*time) : QStringLiteral("Not set");
    row->setText(label + QStringLiteral("    ") + value);
}

} // namespace

ShiftTemplateEditorDialog::ShiftTemplateEditorDialog(QList<Depot> depots, QList<Vehicle> vehicles,
                                                     std::optional<ShiftTemplate> shiftTemplate,
                                                     QList<ShiftNotePreset> jobTypes,
                                                     ShiftNoteColorAction colorAction,
                                                     QWidget *parent)
    : QDialog(parent)
    , m_depots(std::move(depots))
    , m_vehicles(std::move(vehicles))
    , m_template(std::move(shiftTemplate))
    , m_jobTypes(Rules::orderedPresets(jobTypes))
    , m_colorAction(std::move(colorAction))
    , m_fields(Rules::initialEditorFields(m_depots, m_template, m_jobTypes))
{
    setObjectName(QStringLiteral("shiftTemplateEditorDialog"));
    setAutoFillBackground(true);
    setMinimumHeight(560);
    const QString titleText
        = m_template ? QStringLiteral("Edit template") : QStringLiteral("New shift template");
    setWindowTitle(titleText);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(titleText);
    title->setObjectName(QStringLiteral("templateEditorTitleLabel"));
    OfficeFonts::apply(title, 20, QFont::Bold, OfficePalette::ink);
    outer->addWidget(title);

    auto *column = new QWidget;
    column->setFixedWidth(480);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    layout->addWidget(templateEditorCaption(QStringLiteral("Template name")));
    m_name = new QLineEdit(m_fields.name);
    m_name->setObjectName(QStringLiteral("templateNameEdit"));
    m_name->setAccessibleName(QStringLiteral("Template name"));
    layout->addWidget(m_name);
    m_nameError = templateEditorError("templateNameErrorLabel");
    layout->addWidget(m_nameError);

    layout->addWidget(templateEditorCaption(QStringLiteral("Depot")));
    m_depot = new QComboBox;
    m_depot->setObjectName(QStringLiteral("templateDepotCombo"));
    m_depot->setAccessibleName(QStringLiteral("Depot"));
    m_depot->addItem(QStringLiteral("No depot"));
    for (const Depot &depot : m_depots)
        m_depot->addItem(depot.name, depot.id);
    if (m_fields.depotId && m_depot->findData(*m_fields.depotId) < 0) {
        // A depot no longer offered stays the template's under the name it was saved with.
        m_depot->addItem(m_template && m_template->depotNameSnapshot
                             ? *m_template->depotNameSnapshot
                             : *m_fields.depotId,
                         *m_fields.depotId);
    }
    m_depot->setCurrentIndex(m_fields.depotId ? m_depot->findData(*m_fields.depotId) : 0);
    connect(m_depot, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_depot->itemData(index);
        m_fields.depotId
            = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
    });
    layout->addWidget(m_depot);

    m_start = templateEditorTimeRow("templateStartButton", QStringLiteral("Start"));
    m_end = templateEditorTimeRow("templateEndButton", QStringLiteral("End"));
    layout->addWidget(m_start);
    layout->addWidget(m_end);
    m_error = templateEditorError("templateErrorLabel");
    layout->addWidget(m_error);

    layout->addWidget(templateEditorCaption(QStringLiteral("Break minutes")));
    m_break = new QLineEdit(m_fields.breakText);
    m_break->setObjectName(QStringLiteral("templateBreakEdit"));
    m_break->setAccessibleName(QStringLiteral("Break minutes"));
    layout->addWidget(m_break);
    m_breakError = templateEditorError("templateBreakErrorLabel");
    layout->addWidget(m_breakError);

    layout->addWidget(templateEditorCaption(QStringLiteral("Non-working time")));
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Specific start and finish. Still counts as worked hours."), 12,
        QFont::Normal, OfficePalette::slate));
    m_nonWorkingStart = templateEditorTimeRow("templateNonWorkingStartButton",
                                              QStringLiteral("Non-working start"));
    m_nonWorkingEnd = templateEditorTimeRow("templateNonWorkingEndButton",
                                            QStringLiteral("Non-working finish"));
    layout->addWidget(m_nonWorkingStart);
    layout->addWidget(m_nonWorkingEnd);
    m_clearNonWorking = new QPushButton(QStringLiteral("Clear non-working time"));
    m_clearNonWorking->setObjectName(QStringLiteral("templateClearNonWorkingButton"));
    m_clearNonWorking->setProperty("variant", QStringLiteral("text"));
    connect(m_clearNonWorking, &QPushButton::clicked, this, [this] {
        readTexts();
        m_fields.nonWorkingStart.reset();
        m_fields.nonWorkingEnd.reset();
        refresh();
    });
    layout->addWidget(m_clearNonWorking, 0, Qt::AlignLeft);

    layout->addWidget(templateEditorCaption(QStringLiteral("Job type")));
    m_jobType = new QComboBox;
    m_jobType->setObjectName(QStringLiteral("templateJobTypeCombo"));
    m_jobType->setAccessibleName(QStringLiteral("Job type"));
    connect(m_jobType, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_jobType->itemData(index);
        readTexts();
        m_fields = Rules::withEditorJobType(
            m_fields, value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
        refresh();
    });
    layout->addWidget(m_jobType);
    m_customNote = new QPlainTextEdit;
    m_customNote->setObjectName(QStringLiteral("templateCustomNoteEdit"));
    m_customNote->setAccessibleName(QStringLiteral("Custom note"));
    m_customNote->setPlaceholderText(QStringLiteral("Custom note"));
    m_customNote->setTabChangesFocus(true);
    m_customNote->setFixedHeight(m_customNote->fontMetrics().lineSpacing() * 2 + 16);
    layout->addWidget(m_customNote);
    m_colourRow = new QWidget;
    auto *colourLayout = new QHBoxLayout(m_colourRow);
    colourLayout->setContentsMargins(0, 0, 0, 0);
    const std::shared_ptr<bool> alive = m_alive;
    m_colourBox = new ShiftNoteCalendarColorBox(std::nullopt, [this, alive] {
        if (*alive)
            platform::runDetached(pickPresetColour(), QStringLiteral("template job type colour"));
    });
    m_colourBox->setObjectName(QStringLiteral("templateColourBox"));
    colourLayout->addWidget(m_colourBox);
    m_colourHint = OfficeFonts::wrappedLabel(QString(), 12, QFont::Normal, OfficePalette::slate);
    m_colourHint->setObjectName(QStringLiteral("templateColourHintLabel"));
    colourLayout->addWidget(m_colourHint, 1);
    layout->addWidget(m_colourRow);

    layout->addWidget(templateEditorCaption(QStringLiteral("Vehicle")));
    layout->addWidget(OfficeFonts::wrappedLabel(
        QStringLiteral("Tap a registration to allocate it. Leave none selected so the driver "
                       "can take any vehicle."),
        12, QFont::Normal, OfficePalette::slate));
    auto *vehiclePicker = new QWidget;
    vehiclePicker->setObjectName(QStringLiteral("templateVehiclePicker"));
    if (m_vehicles.isEmpty()) {
        auto *none = new QVBoxLayout(vehiclePicker);
        none->setContentsMargins(0, 0, 0, 0);
        none->addWidget(OfficeFonts::wrappedLabel(QStringLiteral("No vehicles available."), 12,
                                                  QFont::Normal, OfficePalette::slate));
    } else {
        auto *flow = new FlowLayout(vehiclePicker, 8, 8);
        for (const Vehicle &vehicle : m_vehicles) {
            auto *chip = new QPushButton(vehicle.registration);
            chip->setObjectName(QStringLiteral("templateVehicleChip"));
            chip->setCheckable(true);
            chip->setProperty("vehicleId", vehicle.id);
            OfficeChips::applyChoiceStyle(chip);
            const QString id = vehicle.id;
            connect(chip, &QPushButton::clicked, this, [this, id] {
                readTexts();
                if (m_fields.vehicleId == id)
                    m_fields.vehicleId.reset();
                else
                    m_fields.vehicleId = id;
                refresh();
            });
            m_vehicleChips.append(chip);
            flow->addWidget(chip);
        }
    }
    layout->addWidget(vehiclePicker);
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setWidget(column);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumWidth(500);
    outer->addWidget(scroll, 1);
    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("templateCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *save = new QPushButton(QStringLiteral("Save"));
    save->setObjectName(QStringLiteral("templateSaveButton"));
    save->setDefault(true);
    connect(save, &QPushButton::clicked, this, &ShiftTemplateEditorDialog::submit);
    actions->addWidget(cancel);
    actions->addWidget(save);
    outer->addLayout(actions);

    const auto detached = [this](QCoro::Task<> (ShiftTemplateEditorDialog::*member)(bool),
                                 bool start) {
        const std::shared_ptr<bool> alive = m_alive;
        return [this, alive, member, start] {
            if (*alive)
                platform::runDetached((this->*member)(start), QStringLiteral("template time"));
        };
    };
    connect(m_start, &QPushButton::clicked, this,
            detached(&ShiftTemplateEditorDialog::pickTime, true));
    connect(m_end, &QPushButton::clicked, this,
            detached(&ShiftTemplateEditorDialog::pickTime, false));
    connect(m_nonWorkingStart, &QPushButton::clicked, this,
            detached(&ShiftTemplateEditorDialog::pickNonWorking, true));
    connect(m_nonWorkingEnd, &QPushButton::clicked, this,
            detached(&ShiftTemplateEditorDialog::pickNonWorking, false));
    refresh();
}

ShiftTemplateEditorDialog::~ShiftTemplateEditorDialog()
{
    *m_alive = false;
}

void ShiftTemplateEditorDialog::readTexts()
{
    m_fields.name = m_name->text();
    m_fields.breakText = m_break->text();
    if (m_fields.jobTypeSelection == QLatin1String(Rules::kCustomJobType))
        m_fields.customNote = m_customNote->toPlainText();
}

void ShiftTemplateEditorDialog::refresh()
{
    templateEditorSetTime(m_start, QStringLiteral("Start"), m_fields.start);
    templateEditorSetTime(m_end, QStringLiteral("End"), m_fields.end);
    templateEditorSetTime(m_nonWorkingStart, QStringLiteral("Non-working start"),
                          m_fields.nonWorkingStart);
    templateEditorSetTime(m_nonWorkingEnd, QStringLiteral("Non-working finish"),
                          m_fields.nonWorkingEnd);
    m_clearNonWorking->setVisible(m_fields.nonWorkingStart || m_fields.nonWorkingEnd);
    // The entries are redrawn so a colour changed here shows in the list at once.
    m_jobType->clear();
    m_jobType->addItem(QStringLiteral("None"));
    for (const ShiftNotePreset &preset : std::as_const(m_jobTypes))
        m_jobType->addItem(ShiftJobTypeLabel::dotIcon(m_fields.calendarColors.value(preset.id)),
                           preset.name, preset.name);
    m_jobType->addItem(QStringLiteral("Custom…"), QString::fromLatin1(Rules::kCustomJobType));
    const int jobIndex
        = m_fields.jobTypeSelection ? m_jobType->findData(*m_fields.jobTypeSelection) : 0;
    m_jobType->setCurrentIndex(std::max(0, jobIndex));
    const bool custom = m_fields.jobTypeSelection == QLatin1String(Rules::kCustomJobType);
    m_customNote->setVisible(custom);
    if (custom && m_customNote->toPlainText() != m_fields.customNote)
        m_customNote->setPlainText(m_fields.customNote);
    const ShiftNotePreset *selected = nullptr;
    for (const ShiftNotePreset &preset : std::as_const(m_jobTypes)) {
        if (m_fields.jobTypeSelection == preset.name) {
            selected = &preset;
            break;
        }
    }
    m_colourRow->setVisible(selected != nullptr);
    if (selected != nullptr) {
        m_colourBox->setColor(m_fields.calendarColors.value(selected->id));
        m_colourHint->setText(selected->name
                              + QStringLiteral(" uses this colour on the calendar."));
    }
    for (QPushButton *chip : std::as_const(m_vehicleChips))
        chip->setChecked(m_fields.vehicleId == chip->property("vehicleId").toString());
}

void ShiftTemplateEditorDialog::submit()
{
    readTexts();
    templateEditorShow(m_error, std::nullopt);
    const Rules::EditorOutcome outcome = Rules::submitEditor(m_fields, m_template, m_depots);
    templateEditorShow(m_nameError, outcome.nameError);
    templateEditorShow(m_breakError, outcome.breakError);
    templateEditorShow(m_error, outcome.error);
    if (!outcome.shiftTemplate)
        return;
    m_result = outcome.shiftTemplate;
    accept();
}

QCoro::Task<> ShiftTemplateEditorDialog::pickTime(bool start)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QTime initial = start ? m_fields.start : m_fields.end;
    const QString title = start ? QStringLiteral("Start time") : QStringLiteral("End time");
    const std::optional<QTime> picked = co_await showOfficeExactTimePicker(this, initial, title);
    if (!*alive || !picked)
        co_return;
    readTexts();
    (start ? m_fields.start : m_fields.end) = *picked;
    refresh();
}

QCoro::Task<> ShiftTemplateEditorDialog::pickNonWorking(bool start)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QTime> current = start ? m_fields.nonWorkingStart : m_fields.nonWorkingEnd;
    const QTime initial = current.value_or(start ? m_fields.start : m_fields.end);
    const QString title
        = start ? QStringLiteral("Non-working start") : QStringLiteral("Non-working finish");
    const std::optional<QTime> picked = co_await showOfficeExactTimePicker(this, initial, title);
    if (!*alive || !picked)
        co_return;
    readTexts();
    (start ? m_fields.nonWorkingStart : m_fields.nonWorkingEnd) = *picked;
    refresh();
}

QCoro::Task<> ShiftTemplateEditorDialog::pickPresetColour()
{
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<ShiftNotePreset> preset;
    for (const ShiftNotePreset &candidate : std::as_const(m_jobTypes)) {
        if (m_fields.jobTypeSelection == candidate.name)
            preset = candidate;
    }
    if (!preset)
        co_return;
    const std::optional<quint32> current = m_fields.calendarColors.value(preset->id);
    const std::optional<ShiftNoteCalendarColorSelection> selection
        = co_await showShiftNoteCalendarColorDialog(this, preset->name, current);
    if (!*alive || !selection)
        co_return;
    readTexts();
    m_fields.calendarColors.insert(preset->id, selection->color);
    refresh();
    if (!m_colorAction)
        co_return;
    bool failed = false;
    try {
        const ShiftNoteColorAction action = m_colorAction;
        co_await action(preset->id, selection->color);
    } catch (const std::exception &) {
        failed = true;
    }
    if (*alive && failed)
        platform::ui::showTransientMessage(window(),
                                           QStringLiteral("Unable to save the calendar colour."));
}

QCoro::Task<std::optional<ShiftTemplate>>
showShiftTemplateEditorDialog(QWidget *parent, QList<Depot> depots, QList<Vehicle> vehicles,
                              std::optional<ShiftTemplate> shiftTemplate,
                              QList<ShiftNotePreset> jobTypes, ShiftNoteColorAction colorAction)
{
    if (parent == nullptr)
        co_return std::nullopt;
    QPointer<ShiftTemplateEditorDialog> dialog(new ShiftTemplateEditorDialog(
        std::move(depots), std::move(vehicles), std::move(shiftTemplate), std::move(jobTypes),
        std::move(colorAction), parent));
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<ShiftTemplate> result;
    if (dialog) {
        if (answer == QDialog::Accepted)
            result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}
