#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_service.h"
#include "attendance/late_clock_out_reason.h"

class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Why a clock-in or clock-out is late: one choice among reasons, with details where the reason
// needs them. A clock-in offers the five fixed reasons; a clock-out offers the workplace's own,
// or only a details box ("Other") when it has none. Continue answers the selection; Cancel,
// Escape and closing answer none.
class LateReasonDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LateReasonDialog)

public:
    enum class Kind { clockIn, clockOut };

    // The question's column, scrolled when the window is short.
    static constexpr int contentMaxWidth = 360;

    static inline const QStringList clockInReasons{
        QStringLiteral("Traffic delay"), QStringLiteral("Previous job overran"),
        QStringLiteral("Vehicle issue"), QStringLiteral("Personal"), QStringLiteral("Other")};

    LateReasonDialog(Kind kind, int minutesLate, QList<LateClockOutReason> reasons,
                     QWidget *parent);
    ~LateReasonDialog() override;

    static QCoro::Task<std::optional<LateClockOutReasonSelection>>
    ask(QPointer<QWidget> context, Kind kind, int minutesLate,
        QList<LateClockOutReason> reasons = {});

    // What Continue would answer now; none while it is disabled.
    std::optional<LateClockOutReasonSelection> selection() const;

private:
    bool needsDetails() const;
    void choose(int index);
    void refresh();

    Kind m_kind;
    QList<LateClockOutReason> m_reasons;
    std::optional<int> m_chosen;
    QButtonGroup *m_group = nullptr;
    QLabel *m_detailsLabel = nullptr;
    QPlainTextEdit *m_details = nullptr;
    QPushButton *m_continue = nullptr;
};
