#pragma once

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_service.h"
#include "attendance/late_clock_out_reason.h"
#include "platform/async/generation.h"

class QPushButton;
class QVBoxLayout;

namespace platform::ui {
class Dialogs;
}

// The company's late clock-out reasons on the settings page: each can be switched active and
// marked as overtime, and new ones are added through a small dialog. Every change is written at
// once, then the list is read again.
class OfficeLateClockOutReasonsCard final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OfficeLateClockOutReasonsCard)

public:
    OfficeLateClockOutReasonsCard(AttendanceService service, platform::ui::Dialogs &dialogs,
                                  bool compact, QWidget *parent = nullptr);
    ~OfficeLateClockOutReasonsCard() override;

    bool isLoading() const { return !m_reasons.has_value() && !m_failed; }
    bool isSaving() const { return m_saving; }

private:
    void _reload();
    QCoro::Task<> read(platform::Generation::Ticket ticket);
    QCoro::Task<> _addReason();
    QCoro::Task<> _upsert(LateClockOutReasonUpsert reason);
    void render();
    QWidget *reasonRow(const LateClockOutReason &reason, bool withDivider);

    AttendanceService m_service;
    platform::ui::Dialogs &m_dialogs;
    platform::Generation m_reads;
    std::optional<QList<LateClockOutReason>> m_reasons;
    bool m_failed = false;
    bool m_saving = false;
    QVBoxLayout *m_content = nullptr;
};
