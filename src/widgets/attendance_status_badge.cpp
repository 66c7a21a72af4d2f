/*
 * Chooses the icon, colours and label of an attendance pill and hands them to StatusBadge. Standby
 * is derived from the optional shift and outranks the status for both icon and colours, while the
 * label comes from AttendanceFormatters with the same status and shift. The choices are static
 * functions because they run before the base is built.
 */
#include "widgets/attendance_status_badge.h"

#include "app/ui/app_theme.h"
#include "rota/shift_formatters.h"

namespace attendance_status_badge_detail {

// Differs from StatusBadgeColors::fromTone in its border, which is the tone at half opacity.
StatusBadgeColors toned(const QColor &foreground)
{
    return {foreground, AppPalette::statusBackground(foreground),
            AppPalette::withOpacity(foreground, 0.5)};
}

} // namespace attendance_status_badge_detail

// An absent shift counts as not standby, since the && tests it before reading its kind.
AttendanceStatusBadge::AttendanceStatusBadge(AttendanceStatus status,
                                             const std::optional<Shift> &shift,
                                             const QColor &onSurfaceVariant, QWidget *parent)
    : StatusBadge(AttendanceFormatters::statusLabel(status, shift),
                  iconFor(status, shift && shift->kind == ShiftKind::standby),
                  colorsFor(status, shift && shift->kind == ShiftKind::standby, onSurfaceVariant),
                  parent)
    , m_status(status)
{
    setObjectName(QStringLiteral("attendanceStatusBadge"));
}

AttendanceStatusBadge::~AttendanceStatusBadge() = default;

QString AttendanceStatusBadge::iconFor(AttendanceStatus status, bool standby)
{
    // Tested before the status, so a late standby shift shows the hourglass rather than the late
    // icon.
    if (standby)
        return QStringLiteral("hourglass_empty");
    switch (status) {
    case AttendanceStatus::expected:
        return QStringLiteral("schedule");
    case AttendanceStatus::arrived:
        return QStringLiteral("login");
    case AttendanceStatus::onShift:
        return QStringLiteral("play_circle");
    case AttendanceStatus::completed:
        return QStringLiteral("check_circle");
    case AttendanceStatus::late:
        return QStringLiteral("running_with_errors");
    case AttendanceStatus::missed:
        return QStringLiteral("cancel");
    case AttendanceStatus::manuallyAdjusted:
        break;
    }
    // Reached by manuallyAdjusted, and by a value outside the enumeration.
    return QStringLiteral("edit_note");
}

StatusBadgeColors AttendanceStatusBadge::colorsFor(AttendanceStatus status, bool standby,
                                                   const QColor &onSurfaceVariant)
{
    namespace d = attendance_status_badge_detail;
    const QColor grey(0x6B, 0x72, 0x80);
    if (standby)
        return d::toned(grey);
    switch (status) {
    // Of these cases only this one follows the caller's theme colour; the others use fixed tones.
    case AttendanceStatus::expected:
        return {onSurfaceVariant, AppPalette::withOpacity(onSurfaceVariant, 0.1),
                AppPalette::withOpacity(onSurfaceVariant, 0.5)};
    case AttendanceStatus::arrived:
    case AttendanceStatus::onShift:
        return d::toned(AppPalette::brandBlue);
    case AttendanceStatus::completed:
        return d::toned(AppPalette::green);
    case AttendanceStatus::late:
        return d::toned(AppPalette::amber);
    case AttendanceStatus::missed:
        return d::toned(AppPalette::red);
    case AttendanceStatus::manuallyAdjusted:
        break;
    }
    return d::toned(grey);
}
