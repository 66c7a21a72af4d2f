#pragma once

#include <QHash>
#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "rota/shift.h"
#include "time/company_clock.h"

// The one wording of shift facts that driver and office screens share; all times in the
// company's zone.
namespace ShiftFormatters {
// "06:00–14:00" by default; a standby shift names its period ("Morning standby").
QString scheduleLabel(const Shift &shift, const CompanyClock &clock,
                      const QString &separator = QStringLiteral("–"));
// The trimmed depot name; none for a standby shift or a blank name.
std::optional<QString> depotLabel(const Shift &shift);
// "—" for a standby shift whatever its depot, else the label or the missing text.
QString depotLabelOrFallback(const Shift &shift,
                             const QString &missing = QStringLiteral("No depot"));
QString nonWorkingLabel(const Shift &shift, const CompanyClock &clock);
std::optional<QString> rotaNonWorkingLabel(const Shift &shift, const CompanyClock &clock);
QString breakLabel(int minutes);
// The registration of the shift's one assigned vehicle, its id when the map lacks it.
std::optional<QString> vehicleDisplay(const Shift &shift,
                                      const QHash<QString, QString> &registrationsById);
} // namespace ShiftFormatters

namespace AttendanceFormatters {
// "Standby" for any status of a standby shift.
QString statusLabel(AttendanceStatus status, const std::optional<Shift> &shift = std::nullopt);
} // namespace AttendanceFormatters
