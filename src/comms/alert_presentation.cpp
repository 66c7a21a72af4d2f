/*
 * Turns an alert's enums and fields into the labels, icon names, colours and text lines that the
 * office pages show. The functions keep no state; those that print times take the company clock
 * from the caller, so times follow that clock's formatting. The enum lookups share one pattern:
 * the fallback enumerator breaks out of the switch and gets the value after it. The lists and the
 * offers rules tell a page which filters and buttons to show.
 */
#include "comms/alert_presentation.h"

#include "time/company_clock.h"

namespace AlertPresentation {

namespace {

// ARGB with full opacity in the top byte. Severity, status and row tints draw on the same four, so
// a change to one shows in several places.
constexpr quint32 kAlertRed = 0xFFDC2626;
constexpr quint32 kAlertAmber = 0xFFF59E0B;
constexpr quint32 kAlertGreen = 0xFF16A34A;
constexpr quint32 kAlertBlue = 0xFF1E88C7;

// The colour's RGB at the opacity (0..255).
constexpr quint32 alertWithAlpha(quint32 argb, quint32 alpha)
{
    // Clears the top byte before putting the new alpha there; without the mask the old FF would
    // stay and the colour would remain opaque.
    return (alpha << 24) | (argb & 0x00FFFFFFu);
}

} // namespace

QList<AlertType> allTypes()
{
    // Written out by hand in the enum's order; a type added to the enum has to be added here as
    // well or the list leaves it out.
    return {AlertType::driverNotArrived,
            AlertType::driverLate,
            AlertType::shiftMissed,
            AlertType::walkaroundMissing,
            AlertType::attendanceAdjusted,
            AlertType::criticalDefect,
            AlertType::vehicleOutOfServiceAssigned,
            AlertType::system};
}

QList<AlertSeverity> allSeverities()
{
    return {AlertSeverity::info, AlertSeverity::warning, AlertSeverity::critical};
}

QList<AlertStatus> allStatuses()
{
    return {AlertStatus::open, AlertStatus::acknowledged, AlertStatus::resolved};
}

QString typeLabel(AlertType type)
{
    // No default branch, so a compiler that warns about unhandled enumerators can point here when
    // a type is added. Until it has a case it would read "System".
    switch (type) {
    case AlertType::driverNotArrived:
        return QStringLiteral("Not arrived");
    case AlertType::driverLate:
        return QStringLiteral("Late");
    case AlertType::shiftMissed:
        return QStringLiteral("Missed shift");
    case AlertType::walkaroundMissing:
        return QStringLiteral("Walkaround missing");
    case AlertType::attendanceAdjusted:
        return QStringLiteral("Attendance adjusted");
    case AlertType::criticalDefect:
        return QStringLiteral("Critical defect");
    case AlertType::vehicleOutOfServiceAssigned:
        return QStringLiteral("OOS vehicle assigned");
    case AlertType::system:
        break;
    }
    return QStringLiteral("System");
}

QString typeIcon(AlertType type)
{
    // Must cover the same types as typeLabel; one without a case gets the "info" icon.
    switch (type) {
    case AlertType::driverNotArrived:
        return QStringLiteral("schedule");
    case AlertType::driverLate:
        return QStringLiteral("running_with_errors");
    case AlertType::shiftMissed:
        return QStringLiteral("event_busy");
    case AlertType::walkaroundMissing:
        return QStringLiteral("assignment_late");
    case AlertType::attendanceAdjusted:
        return QStringLiteral("edit_note");
    case AlertType::criticalDefect:
        return QStringLiteral("report_problem");
    case AlertType::vehicleOutOfServiceAssigned:
        return QStringLiteral("block");
    case AlertType::system:
        break;
    }
    return QStringLiteral("info");
}

QString severityLabel(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::warning:
        return QStringLiteral("Warning");
    case AlertSeverity::critical:
        return QStringLiteral("Critical");
    case AlertSeverity::info:
        break;
    }
    return QStringLiteral("Info");
}

quint32 severityColor(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::warning:
        // Amber and red here match the hues rowTint uses, so a row's background agrees with its
        // severity colour.
        return kAlertAmber;
    case AlertSeverity::critical:
        return kAlertRed;
    case AlertSeverity::info:
        break;
    }
    return kAlertBlue;
}

QString statusLabel(AlertStatus status)
{
    switch (status) {
    case AlertStatus::acknowledged:
        return QStringLiteral("Acknowledged");
    case AlertStatus::resolved:
        return QStringLiteral("Resolved");
    case AlertStatus::open:
        break;
    }
    return QStringLiteral("Open");
}

quint32 statusColor(AlertStatus status)
{
    switch (status) {
    case AlertStatus::acknowledged:
        return kAlertAmber;
    case AlertStatus::resolved:
        return kAlertGreen;
    case AlertStatus::open:
        break;
    }
    // Open shares red with critical severity, so an open alert of mere info severity has a blue
    // severity colour and a red status colour.
    return kAlertRed;
}

std::optional<quint32> rowTint(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::critical:
        // 0.06 × 255 is 15.3, taken as 15 (0x0F), which gives 0x0FDC2626.
        return alertWithAlpha(kAlertRed, 15); // 6 % of 255
    case AlertSeverity::warning:
        // 0.08 × 255 is 20.4, taken as 20 (0x14), which gives 0x14F59E0B.
        return alertWithAlpha(kAlertAmber, 20); // 8 % of 255
    case AlertSeverity::info:
        break;
    }
    // None, not a transparent colour, so the caller can tell that an info row has no tint of its
    // own.
    return std::nullopt;
}

QList<DetailLine> detailLines(const Alert &alert, const CompanyClock &clock)
{
    // The order of appending is the order of display: type, status, driver, the times, then the
    // note.
    QList<DetailLine> lines{{QStringLiteral("Type"), typeLabel(alert.type)},
                            {QStringLiteral("Status"), statusLabel(alert.status)}};
    if (alert.driverNameSnapshot)
        lines.append({QStringLiteral("Driver"), *alert.driverNameSnapshot});
    // Appends to lines by reference and does nothing without a time, so each call below adds one
    // line or none. Labels are read as Latin-1.
    const auto timeLine = [&](const char *label, const std::optional<platform::DateTime> &at) {
        if (at)
            lines.append({QString::fromLatin1(label), clock.formatDateTime(*at)});
    };
    // Follows the life of an alert, from the planned start to its resolution; an open alert
    // usually stops at "Detected".
    timeLine("Scheduled start", alert.scheduledStart);
    timeLine("Detected", alert.detectedAt);
    timeLine("Acknowledged", alert.acknowledgedAt);
    timeLine("Resolved", alert.resolvedAt);
    // An empty note counts as no note, so the dialog shows no "Note" label with nothing beside it.
    if (alert.resolutionNote && !alert.resolutionNote->isEmpty())
        lines.append({QStringLiteral("Note"), *alert.resolutionNote});
    return lines;
}

QStringList subtitleParts(const Alert &alert, const CompanyClock &clock)
{
    // May come back empty when the alert has no driver, start or detection time. The parts are
    // left unjoined, so the separator is the caller's choice.
    QStringList parts;
    if (alert.driverNameSnapshot && !alert.driverNameSnapshot->isEmpty())
        parts.append(*alert.driverNameSnapshot);
    // Time only, while the detection below carries its date as well.
    if (alert.scheduledStart)
        parts.append(QStringLiteral("Shift ") + clock.formatTime(*alert.scheduledStart));
    if (alert.detectedAt)
        parts.append(QStringLiteral("Detected ") + clock.formatDateTime(*alert.detectedAt));
    return parts;
}

bool offersAcknowledge(AlertStatus status)
{
    return status == AlertStatus::open;
}

bool offersResolve(AlertStatus status)
{
    // An open alert can be resolved straight away; acknowledging it first is not required.
    return status != AlertStatus::resolved;
}

} // namespace AlertPresentation
