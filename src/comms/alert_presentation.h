#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "comms/alert.h"

class CompanyClock;

// How every office page names and colours an alert: its type, severity and status, the tint of
// its row and the lines of its detail. Colours are ARGB.
namespace AlertPresentation {

// Every type in declaration order, as the inbox's type filter lists them.
QList<AlertType> allTypes();
QList<AlertSeverity> allSeverities();
QList<AlertStatus> allStatuses();

// "Not arrived", "OOS vehicle assigned", ...
QString typeLabel(AlertType type);
// The Material Symbols name of the type's icon.
QString typeIcon(AlertType type);
QString severityLabel(AlertSeverity severity);
quint32 severityColor(AlertSeverity severity);
QString statusLabel(AlertStatus status);
quint32 statusColor(AlertStatus status);

// A row's background: red at 6 % for critical, amber at 8 % for a warning, none for info.
std::optional<quint32> rowTint(AlertSeverity severity);

// One label and value of the detail dialog.
struct DetailLine
{
    QString label;
    QString value;

    bool operator==(const DetailLine &) const = default;
};

// Type and status always; driver, times and note only when the alert carries them.
QList<DetailLine> detailLines(const Alert &alert, const CompanyClock &clock);
// The compact row's subtitle: driver, "Shift HH:MM", "Detected DD/MM/YYYY HH:MM", when present.
QStringList subtitleParts(const Alert &alert, const CompanyClock &clock);

// What the inbox offers for an alert of the status: acknowledge only while open, resolve until
// resolved.
bool offersAcknowledge(AlertStatus status);
bool offersResolve(AlertStatus status);

} // namespace AlertPresentation

// The type's label, as the pages and filters show it.
inline QString alertTypeLabel(AlertType type)
{
    return AlertPresentation::typeLabel(type);
}
