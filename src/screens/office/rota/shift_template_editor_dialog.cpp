/*
 * Builds the form for one shift template and hands back the template that validation made from it.
 * m_fields is the working copy: clicks change it and refresh() draws the rows, job types, colour
 * and vehicle chips from it, while typed text stays in its widgets until readTexts() copies it
 * over. Handlers that redraw therefore call readTexts() first, change m_fields next and call
 * refresh() last. submit() passes the fields to Rules::submitEditor and closes only when a
 * template comes back. Work that waits on another dialog shares m_alive, which the destructor
 * turns false, so it can tell whether the form still exists.
 */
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
#include "platform/ui/dialogs.h"
#include "platform/ui/transient_message.h"
#include "screens/office/rota/shift_editor_dialog.h"
#include "screens/office/rota/shift_form_parts.h"
#include "widgets/office_layouts.h"
#include "widgets/office_style.h"
#include "widgets/shift_note_calendar_color_picker.h"

namespace Rules = ShiftTemplateDialogRules;
namespace Form = ShiftFormParts;

// The members are initialised in the order the header declares them, and m_fields reads m_depots,
// m_template and m_jobTypes, so it has to stay declared after those three. It also reads the
// members rather than choices, whose depots have been moved out by then.
ShiftTemplateEditorDialog::ShiftTemplateEditorDialog(ShiftTemplateChoices choices,
                                                     std::optional<ShiftTemplate> shiftTemplate,
                                                     QWidget *parent)
    : QDialog(parent)
    , m_depots(std::move(choices.depots))
    , m_vehicles(std::move(choices.vehicles))
    , m_template(std::move(shiftTemplate))
    , m_jobTypes(Rules::orderedPresets(choices.jobTypes))
    , m_colorAction(std::move(choices.colorAction))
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
    OfficeFonts::apply(title, AppType::title, AppWeight::bold, AppPalette::ink);
    outer->addWidget(title);

    auto *column = new QWidget;
    column->setFixedWidth(480);
    auto *layout = OfficeLayouts::column(column, 8);

    layout->addWidget(Form::caption(QStringLiteral("Template name")));
    m_name = new QLineEdit(m_fields.name);
    m_name->setObjectName(QStringLiteral("templateNameEdit"));
    m_name->setAccessibleName(QStringLiteral("Template name"));
    layout->addWidget(m_name);
    m_nameError = Form::fieldError("templateNameErrorLabel");
    layout->addWidget(m_nameError);
    // Checked on saving; a message the text has since put right goes at once.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!text.trimmed().isEmpty())
            Form::showError(m_nameError, std::nullopt);
    });

    layout->addWidget(Form::caption(QStringLiteral("Depot")));
    const QString savedDepot = m_template && m_template->depotNameSnapshot
        ? *m_template->depotNameSnapshot
        : m_fields.depotId.value_or(QString());
    layout->addWidget(Form::depotCombo(
        "templateDepotCombo", m_depots, m_fields.depotId, savedDepot,
        [this](std::optional<QString> depotId) { m_fields.depotId = std::move(depotId); }));

    m_start = Form::fieldRow("templateStartButton", QStringLiteral("Start"), true);
    m_end = Form::fieldRow("templateEndButton", QStringLiteral("End"), true);
    layout->addWidget(m_start);
    layout->addWidget(m_end);
    m_error = Form::fieldError("templateErrorLabel");
    layout->addWidget(m_error);

    m_break = Form::addBreakField(layout, "templateBreakEdit", "templateBreakErrorLabel",
                                  m_fields.breakText);
    // The message goes as soon as the text is a whole number from 0 up to, but not including, the
    // template's length: if templateMinutes gives 480, then 479 clears it and 480 leaves it. Empty
    // text fails toInt and leaves it too. Nothing here raises a message; submit() does that.
    connect(m_break.edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        bool whole = false;
        const int minutes = text.trimmed().toInt(&whole);
        if (whole && minutes >= 0 && minutes < Rules::templateMinutes(m_fields))
            Form::showError(m_break.error, std::nullopt);
    });

    m_nonWorking = Form::addNonWorkingRows(layout, "templateNonWorkingStartButton",
                                           "templateNonWorkingEndButton",
                                           "templateClearNonWorkingButton", true);
    // Both ends are reset together, so the form is not left with half a period. Without
    // readTexts(), refresh() would find the note box differing from m_fields and write the older
    // note over what was typed.
    connect(m_nonWorking.clear, &QPushButton::clicked, this, [this] {
        readTexts();
        m_fields.nonWorkingStart.reset();
        m_fields.nonWorkingEnd.reset();
        refresh();
    });

    layout->addWidget(Form::caption(QStringLiteral("Job type")));
    m_jobType = new QComboBox;
    m_jobType->setObjectName(QStringLiteral("templateJobTypeCombo"));
    m_jobType->setAccessibleName(QStringLiteral("Job type"));
    // activated fires for a user's pick and not for setCurrentIndex, so the refresh() below does
    // not call this again. readTexts() must come before the selection changes, since it takes the
    // note only while Custom is still selected. An entry without data, which is None, becomes an
    // empty selection.
    connect(m_jobType, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_jobType->itemData(index);
        readTexts();
        m_fields = Rules::withEditorJobType(
            m_fields, value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
        refresh();
    });
    layout->addWidget(m_jobType);
    m_customNote = Form::customNote("templateCustomNoteEdit");
    layout->addWidget(m_customNote);
    m_colourRow = new QWidget;
    auto *colourLayout = OfficeLayouts::row(m_colourRow);
    const std::shared_ptr<bool> alive = m_alive;
    m_colourBox = new ShiftNoteCalendarColorBox(std::nullopt, [this, alive] {
        if (*alive)
            platform::runDetached(pickPresetColour(), QStringLiteral("template job type colour"));
    });
    m_colourBox->setObjectName(QStringLiteral("templateColourBox"));
    colourLayout->addWidget(m_colourBox);
    m_colourHint = OfficeFonts::wrappedLabel(QString(), AppType::caption, AppWeight::regular,
                                             AppPalette::slate);
    m_colourHint->setObjectName(QStringLiteral("templateColourHintLabel"));
    colourLayout->addWidget(m_colourHint, 1);
    layout->addWidget(m_colourRow);

    Form::addVehicleHeading(layout);
    for (const Vehicle &vehicle : m_vehicles) {
        QPushButton *chip
            = Form::vehicleChip("templateVehicleChip", vehicle.registration, vehicle.id);
        connect(chip, &QPushButton::clicked, this, [this, id = vehicle.id] {
            readTexts();
            Form::toggleVehicle(m_fields.vehicleId, id);
            refresh();
        });
        m_vehicleChips.append(chip);
    }
    layout->addWidget(Form::vehiclePicker("templateVehiclePicker", m_vehicleChips));
    layout->addStretch(1);

    QScrollArea *scroll = Form::scrollColumn(column);
    scroll->setMinimumWidth(500);
    outer->addWidget(scroll, 1);
    QPushButton *save = Form::addActions(this, outer, "templateCancelButton", "templateSaveButton");
    connect(save, &QPushButton::clicked, this, &ShiftTemplateEditorDialog::submit);

    const auto pickOn = [this](QPushButton *row, Form::TimeSlot slot) {
        connect(row, &QPushButton::clicked, this, [this, slot] { pickTime(slot); });
    };
    pickOn(m_start, Form::TimeSlot::start);
    pickOn(m_end, Form::TimeSlot::end);
    pickOn(m_nonWorking.start, Form::TimeSlot::nonWorkingStart);
    pickOn(m_nonWorking.end, Form::TimeSlot::nonWorkingEnd);
    refresh();
}

// The flag is shared, not held by the dialog alone: a suspended coroutine keeps its copy after the
// dialog has gone and reads false there instead of touching freed members.
ShiftTemplateEditorDialog::~ShiftTemplateEditorDialog()
{
    *m_alive = false;
}

// Copies typed text into m_fields. The note is read only while Custom is selected; under any other
// choice the hidden box may hold an old text, and m_fields.customNote stays as it is.
void ShiftTemplateEditorDialog::readTexts()
{
    m_fields.name = m_name->text();
    m_fields.breakText = m_break.edit->text();
    if (m_fields.jobTypeSelection == QLatin1String(Rules::kCustomJobType))
        m_fields.customNote = m_customNote->toPlainText();
}

void ShiftTemplateEditorDialog::refresh()
{
    // A template is a time of day, written as the system writes one.
    Form::setRow(m_start, QStringLiteral("Start"), Form::localTimeText(m_fields.start));
    Form::setRow(m_end, QStringLiteral("End"), Form::localTimeText(m_fields.end));
    Form::setNonWorkingRows(m_nonWorking, m_fields.nonWorkingStart, m_fields.nonWorkingEnd, true);
    // The entries are redrawn so a colour changed here shows in the list at once.
    m_jobType->clear();
    // None carries no data and sits at index 0. With three job types they take 1 to 3 and Custom
    // takes 4.
    m_jobType->addItem(QStringLiteral("None"));
    for (const ShiftNotePreset &preset : std::as_const(m_jobTypes))
        m_jobType->addItem(ShiftJobTypeLabel::dotIcon(m_fields.calendarColors.value(preset.id)),
                           preset.name, preset.name);
    m_jobType->addItem(QStringLiteral("Custom…"), QString::fromLatin1(Rules::kCustomJobType));
    // findData gives -1 for a saved job type that is not on offer; the max below turns that into
    // 0, so the box shows None while m_fields keeps the saved selection.
    const int jobIndex
        = m_fields.jobTypeSelection ? m_jobType->findData(*m_fields.jobTypeSelection) : 0;
    m_jobType->setCurrentIndex(std::max(0, jobIndex));
    const bool custom = m_fields.jobTypeSelection == QLatin1String(Rules::kCustomJobType);
    m_customNote->setVisible(custom);
    // setPlainText drops the cursor position and the undo history, so the box is written only when
    // its text really differs.
    if (custom && m_customNote->toPlainText() != m_fields.customNote)
        m_customNote->setPlainText(m_fields.customNote);
    // Stays null for None, Custom and a name not on offer, and the colour row is then hidden. The
    // pointer is into m_jobTypes, which this method does not change.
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

// The messages are set again from the outcome, so one that no longer applies is cleared by its
// empty value. Without a template the dialog stays open for correction.
void ShiftTemplateEditorDialog::submit()
{
    readTexts();
    Form::showError(m_error, std::nullopt);
    const Rules::EditorOutcome outcome = Rules::submitEditor(m_fields, m_template, m_depots);
    Form::showError(m_nameError, outcome.nameError);
    Form::showError(m_break.error, outcome.breakError);
    Form::showError(m_error, outcome.error);
    if (!outcome.shiftTemplate)
        return;
    // Stored before accept(), since closing lets showShiftTemplateEditorDialog go on and read
    // result().
    m_result = outcome.shiftTemplate;
    accept();
}

void ShiftTemplateEditorDialog::pickTime(ShiftFormParts::TimeSlot slot)
{
    platform::runDetached(Form::pickTime(this, m_alive, slot, Form::timesOf(m_fields),
                                         [this, slot](QTime picked) {
                                             readTexts();
                                             Form::storeTime(m_fields, slot, picked);
                                             refresh();
                                         }),
                          QStringLiteral("template time"));
}

// Recolours the selected job type. The preset is copied out of m_jobTypes, so its id and name
// remain usable across both waits even if the dialog has gone.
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
        // The copy sits in the coroutine's frame, so the function lives until the store completes
        // even if the dialog and its m_colorAction go first.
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
showShiftTemplateEditorDialog(QWidget *parent, ShiftTemplateChoices choices,
                              std::optional<ShiftTemplate> shiftTemplate)
{
    if (parent == nullptr)
        co_return std::nullopt;
    // The parent owns the dialog and may destroy it during the wait; the QPointer then turns null
    // and the answer is none.
    QPointer<ShiftTemplateEditorDialog> dialog(
        new ShiftTemplateEditorDialog(std::move(choices), std::move(shiftTemplate), parent));
    const std::optional<int> answer = co_await platform::ui::openAndAwait(dialog.data());
    std::optional<ShiftTemplate> result;
    if (dialog) {
        // The result is copied before deleteLater(), because result() returns a reference into the
        // dialog. Cancel, or an answer that is empty, leaves it none.
        if (answer == QDialog::Accepted)
            result = dialog->result();
        dialog->deleteLater();
    }
    co_return result;
}
