#pragma once

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "rota/shift_editor_state.h"
#include "screens/office/rota/shift_form_parts.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace platform::ui {
class Dialogs;
}

// A job type's colour dot (green when it has none) and its name.
class ShiftJobTypeLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftJobTypeLabel)

public:
    ShiftJobTypeLabel(const QString &name, std::optional<quint32> color, QWidget *parent = nullptr);
    ~ShiftJobTypeLabel() override;

    static QIcon dotIcon(std::optional<quint32> color);
};

// Adding or editing one rota shift, a standby, or the swap of a confirmed standby for a timed
// shift. It writes nothing: the page that opened it checks and saves what it hands back.
class ShiftEditorDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftEditorDialog)

public:
    ShiftEditorDialog(ShiftEditorInputs inputs, platform::ui::Dialogs *pickers,
                      QWidget *parent = nullptr);
    ~ShiftEditorDialog() override;

    const ShiftEditorFields &fields() const { return m_fields; }
    // The shift "Save" built; none until then.
    const std::optional<Shift> &result() const { return m_result; }

private:
    QCoro::Task<> pickDate(bool start);
    void pickTime(ShiftFormParts::TimeSlot slot);
    void submit();
    void readTexts();
    void refresh();
    QWidget *buildVehiclePicker();

    ShiftEditorInputs m_inputs;
    platform::ui::Dialogs *m_pickers;
    ShiftEditorFields m_fields;
    std::optional<Shift> m_result;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QLabel *m_title = nullptr;
    QComboBox *m_driver = nullptr;
    QLabel *m_driverError = nullptr;
    QPushButton *m_timedButton = nullptr;
    QPushButton *m_standbyButton = nullptr;
    QList<QPushButton *> m_periodButtons;
    QWidget *m_standbyRows = nullptr;
    QWidget *m_timedRows = nullptr;
    QWidget *m_timedLowerRows = nullptr;
    QComboBox *m_jobType = nullptr;
    QLabel *m_jobTypeHint = nullptr;
    QPlainTextEdit *m_customNote = nullptr;
    QPushButton *m_startDate = nullptr;
    QPushButton *m_startTime = nullptr;
    QPushButton *m_endDate = nullptr;
    QPushButton *m_endTime = nullptr;
    QLabel *m_error = nullptr;
    ShiftFormParts::BreakField m_break;
    ShiftFormParts::NonWorkingRows m_nonWorking;
    QList<QPushButton *> m_vehicleChips;
};

// Opens the editor window-modal over the parent; the shift built on "Save", or none when it is
// cancelled or dismissed.
QCoro::Task<std::optional<Shift>> showShiftEditorDialog(QWidget *parent, ShiftEditorInputs inputs,
                                                        platform::ui::Dialogs *pickers);
