#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "rota/shift_template_dialog_state.h"
#include "screens/office/rota/shift_form_parts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ShiftNoteCalendarColorBox;

// Stores a job type's calendar colour at once (none clears it); completes when stored.
using ShiftNoteColorAction
    = std::function<QCoro::Task<>(QString presetId, std::optional<quint32> color)>;

// What a template may name: the depots, vehicles and job types on offer, and how a job type's
// calendar colour is stored.
struct ShiftTemplateChoices
{
    QList<Depot> depots;
    QList<Vehicle> vehicles;
    QList<ShiftNotePreset> jobTypes;
    ShiftNoteColorAction colorAction;
};

// Creating or editing one shift template. It writes nothing itself, except that a job type
// recoloured from it is handed at once to the colour action.
class ShiftTemplateEditorDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftTemplateEditorDialog)

public:
    ShiftTemplateEditorDialog(ShiftTemplateChoices choices,
                              std::optional<ShiftTemplate> shiftTemplate,
                              QWidget *parent = nullptr);
    ~ShiftTemplateEditorDialog() override;

    const ShiftTemplateDialogRules::EditorFields &fields() const { return m_fields; }
    const std::optional<ShiftTemplate> &result() const { return m_result; }

private:
    void pickTime(ShiftFormParts::TimeSlot slot);
    QCoro::Task<> pickPresetColour();
    void submit();
    void readTexts();
    void refresh();

    QList<Depot> m_depots;
    QList<Vehicle> m_vehicles;
    std::optional<ShiftTemplate> m_template;
    QList<ShiftNotePreset> m_jobTypes;
    ShiftNoteColorAction m_colorAction;
    ShiftTemplateDialogRules::EditorFields m_fields;
    std::optional<ShiftTemplate> m_result;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QLabel *m_error = nullptr;
    ShiftFormParts::BreakField m_break;
    ShiftFormParts::NonWorkingRows m_nonWorking;
    QComboBox *m_jobType = nullptr;
    QPlainTextEdit *m_customNote = nullptr;
    QWidget *m_colourRow = nullptr;
    ShiftNoteCalendarColorBox *m_colourBox = nullptr;
    QLabel *m_colourHint = nullptr;
    QList<QPushButton *> m_vehicleChips;
};

// The editor window-modal over the parent: the template "Save" built, or none.
QCoro::Task<std::optional<ShiftTemplate>>
showShiftTemplateEditorDialog(QWidget *parent, ShiftTemplateChoices choices,
                              std::optional<ShiftTemplate> shiftTemplate);
