/*
 * Declares a status pill that keeps the attendance status it was built from, while its look is
 * worked out by two static functions that can be called without a widget.
 */
#pragma once

#include <optional>

#include "attendance/attendance_record.h"
#include "rota/shift.h"
#include "widgets/async_state_card.h"
#include "widgets/office_style.h"

// The pill every screen shows for a shift's attendance: icon, colour and the one status word.
class AttendanceStatusBadge final : public StatusBadge
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttendanceStatusBadge)

public:
    // Without a shift the badge cannot be a standby one, and its icon and colours follow the
    // status alone.
    explicit AttendanceStatusBadge(AttendanceStatus status,
                                   const std::optional<Shift> &shift = std::nullopt,
                                   const QColor &onSurfaceVariant = AppPalette::slate,
                                   QWidget *parent = nullptr);
    ~AttendanceStatusBadge() override;

    AttendanceStatus status() const { return m_status; }

    static QString iconFor(AttendanceStatus status, bool standby);
    static StatusBadgeColors colorsFor(AttendanceStatus status, bool standby,
                                       const QColor &onSurfaceVariant = AppPalette::slate);

private:
    AttendanceStatus m_status;
};
