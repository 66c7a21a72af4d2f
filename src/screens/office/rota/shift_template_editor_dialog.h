#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "rota/shift_template_dialog_state.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class ShiftNoteCalendarColorBox;

// Stores a job type's calendar colour at once (none clears it); completes when stored.
using ShiftNoteColorAction
    = std::function<QCoro::Task<>(QString presetId, std::optional<quint32> color)>;

// Creating or editing one shift template. It writes nothing itself, except that a job type
// recoloured from it is handed at once to the colour action.
class ShiftTemplateEditorDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftTemplateEditorDialog)

public:
    ShiftTemplateEditorDialog(QList<Depot> depots, QList<Vehicle> vehicles,
                              std::optional<ShiftTemplate> shiftTemplate,
                              QList<ShiftNotePreset> jobTypes, ShiftNoteColorAction colorAction,
                              QWidget *parent = nullptr);
    ~ShiftTemplateEditorDialog() override;

    const ShiftTemplateDialogRules::EditorFields &fields() const { return m_fields; }
    const std::optional<ShiftTemplate> &result() const { return m_result; }

private:
    QCoro::Task<> pickTime(bool start);
    QCoro::Task<> pickNonWorking(bool start);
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
    QComboBox *m_depot = nullptr;
    QPushButton *m_start = nullptr;
    QPushButton *m_end = nullptr;
    QLabel *m_error = nullptr;
    QLineEdit *m_break = nullptr;
    QLabel *m_breakError = nullptr;
    QPushButton *m_nonWorkingStart = nullptr;
    QPushButton *m_nonWorkingEnd = nullptr;
    QPushButton *m_clearNonWorking = nullptr;
    QComboBox *m_jobType = nullptr;
    QPlainTextEdit *m_customNote = nullptr;
    QWidget *m_colourRow = nullptr;
    ShiftNoteCalendarColorBox *m_colourBox = nullptr;
    QLabel *m_colourHint = nullptr;
    QList<QPushButton *> m_vehicleChips;
};

// The editor window-modal over the parent: the template "Save" built, or none.
QCoro::Task<std::optional<ShiftTemplate>>
showShiftTemplateEditorDialog(QWidget *parent, QList<Depot> depots, QList<Vehicle> vehicles,
                              std::optional<ShiftTemplate> shiftTemplate,
                              QList<ShiftNotePreset> jobTypes, ShiftNoteColorAction colorAction);
