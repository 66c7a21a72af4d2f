/*
 * Collects a template, days, drivers and a job type in one dialog and offers the outcome as an
 * optional request. The inputs arrive by value and m_fields holds the current choices, while
 * m_result starts empty, so result() has to be tested before use. The coroutine at the end wraps
 * the dialog for callers who want only the request.
 */
#pragma once

#include <QDialog>
#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "rota/shift_template_dialog_state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class FlowLayout;

namespace platform::ui {
class Dialogs;
}

// One template stamped onto chosen drivers and days: the choice comes back as a request and
// the rota page creates the shifts.
class ShiftTemplateAssignDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShiftTemplateAssignDialog)

public:
    ShiftTemplateAssignDialog(ShiftTemplateDialogRules::AssignInputs inputs,
                              platform::ui::Dialogs *pickers, QWidget *parent = nullptr);
    ~ShiftTemplateAssignDialog() override;

    // Both accessors return references into the dialog, so copy what must outlast it.
    const ShiftTemplateDialogRules::AssignFields &fields() const { return m_fields; }
    const std::optional<ShiftTemplateAssignRequest> &result() const { return m_result; }

private:
    QCoro::Task<> pickExtraDate();
    void toggleDate(const QDate &date);
    void refresh();
    void refreshDays();
    void refreshDrivers();
    void submit();

    ShiftTemplateDialogRules::AssignInputs m_inputs;
    // A bare pointer: the object has to outlive the dialog's use of it.
    platform::ui::Dialogs *m_pickers;
    ShiftTemplateDialogRules::AssignFields m_fields;
    std::optional<ShiftTemplateAssignRequest> m_result;
    // Shared so that a copy can still be read after the dialog has gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    QComboBox *m_template = nullptr;
    QComboBox *m_jobType = nullptr;
    QLabel *m_jobTypeHint = nullptr;
    QLineEdit *m_customNote = nullptr;
    QLabel *m_details = nullptr;
    QWidget *m_days = nullptr;
    FlowLayout *m_dayFlow = nullptr;
    QLabel *m_daysSelected = nullptr;
    QLineEdit *m_search = nullptr;
    QLabel *m_driverCount = nullptr;
    QWidget *m_driverList = nullptr;
    QVBoxLayout *m_driverLayout = nullptr;
    QPushButton *m_assign = nullptr;
};

// The dialog window-modal over the parent: the request "Assign" built, or none.
QCoro::Task<std::optional<ShiftTemplateAssignRequest>>
showShiftTemplateAssignDialog(QWidget *parent, ShiftTemplateDialogRules::AssignInputs inputs,
                              platform::ui::Dialogs *pickers);
