#pragma once

#include <QDialog>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/time/date_time.h"
#include "reports/office_report_presentation.h"
#include "reports/report_models.h"
#include "time/company_clock.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform::ui {
class Dialogs;
}

// "Review overtime": the request's facts, the paid finish on quarter hours (its day and time
// picked apart), an optional note, and Cancel, Decline or Approve. It checks nothing: a paid
// finish at or before the scheduled end may still be approved.
class OfficeOvertimeDecisionDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeOvertimeDecisionDialog)

public:
    enum Answer { cancelled = 0, declined = 2, approved = 3 };

    OfficeOvertimeDecisionDialog(AttendanceReportRow row, CompanyClock clock,
                                 std::shared_ptr<platform::ui::Dialogs> pickers,
                                 QWidget *parent = nullptr);
    ~OfficeOvertimeDecisionDialog() override;

    const platform::DateTime &paidEnd() const { return m_paidEnd; }
    // What the dialog closed with; none when cancelled or dismissed.
    std::optional<OfficeOvertimeDecisionResult> decision() const;

private:
    QCoro::Task<> pickDay();
    QCoro::Task<> pickTime();
    void showPaidEnd();

    AttendanceReportRow m_row;
    CompanyClock m_clock;
    std::shared_ptr<platform::ui::Dialogs> m_pickers;
    platform::DateTime m_paidEnd;
    QPushButton *m_dayButton = nullptr;
    QPushButton *m_timeButton = nullptr;
    QLabel *m_paysLabel = nullptr;
    QPlainTextEdit *m_note = nullptr;
};

// Opens the dialog for the row over the parent, window-modal, and completes with the decision,
// or none when it is cancelled or dismissed.
QCoro::Task<std::optional<OfficeOvertimeDecisionResult>>
showOfficeOvertimeDecisionDialog(QWidget *parent, AttendanceReportRow row, CompanyClock clock,
                                 std::shared_ptr<platform::ui::Dialogs> pickers);
