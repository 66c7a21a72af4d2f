#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "rota/operations_calendar_event.h"

// How every calendar view colours an event: the kind gives the base colour, a job type's colour
// overrides it, and an urgent status overrides both, so a late MOT reads red in every view.
namespace OperationsCalendarColors {

QColor forKind(OperationsCalendarEventKind kind);
// "Shift", "CPC expiry", ..., "Event" for other.
QString kindLabel(OperationsCalendarEventKind kind);
// Red for overdue, expired, unavailable or critical anywhere in the text (any case), amber for
// due soon; none otherwise.
std::optional<QColor> statusAttention(const std::optional<QString> &status);
// The job type's colour carried in the event's "calendarColor" entry, when it parses.
std::optional<QColor> jobTypeColor(const OperationsCalendarEvent &event);
// Status attention, else job-type colour, else the kind colour.
QColor eventAccent(const OperationsCalendarEvent &event);
// The colour at the given opacity, for tinted fills.
QColor tinted(QColor color, double opacity);

inline const QColor kAccentBlue{0xFF1E88C7};
inline const QColor kBodyText{0xFF1F2937};
inline const QColor kSecondaryText{0xFF6B7280};
inline const QColor kLine{0xFFD6EAF2};

} // namespace OperationsCalendarColors
