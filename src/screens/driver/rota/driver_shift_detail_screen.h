#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "rota/depot_co_shift.h"
#include "rota/shift.h"
#include "time/company_clock.h"

class DriverPageLoader;
class QVBoxLayout;
namespace platform {
class Router;
} // namespace platform

// Everything one load of the shift detail read.
struct DriverShiftDetailData
{
    CompanyClock clock = CompanyClock::forTimezone();
    // None when the shift does not exist or drivers may not see it.
    std::optional<Shift> shift;
    // The shift's attendance, when the driver has checked in.
    std::optional<AttendanceRecord> attendance;
    QHash<QString, QString> registrationsById;
    // Empty unless the depot shows who else is working.
    QList<DepotCoShift> coShifts;
};

namespace DriverShiftDetailPresentation {
QString overviewHeadline(const std::optional<CompanyClock> &clock, bool loading,
                         const std::optional<Shift> &shift);
QString overviewSubtitle(const std::optional<CompanyClock> &clock, bool loading,
                         const std::optional<Shift> &shift);
// The status the badge names: a shift worked through to its check-out is completed, as the rota
// counts it, whatever the stored status still says.
ShiftStatus shownStatus(const Shift &shift, const std::optional<AttendanceRecord> &attendance,
                        const CompanyClock &clock);
// "Any" without an assigned vehicle; an id missing from the map stands for itself.
QString vehicleLabel(const Shift &shift, const QHash<QString, QString> &registrationsById);
} // namespace DriverShiftDetailPresentation

// "/driver/shift/:shiftId": one of the driver's shifts, its schedule and, at the one depot that
// allows it, who else is booked over the same times.
class DriverShiftDetailScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverShiftDetailScreen)

public:
    DriverShiftDetailScreen(platform::Router &router, QString shiftId, QWidget *parent = nullptr);
    ~DriverShiftDetailScreen() override;

    bool isLoading() const;
    const std::optional<DriverShiftDetailData> &data() const { return m_data; }
    bool lastLoadFailed() const;
    // Starts a new load; finishes when it does.
    QCoro::Task<> refresh();

    static QCoro::Task<DriverShiftDetailData> load(QString shiftId);

Q_SIGNALS:
    void loadSettled();

private:
    void goBack();
    void render();

    platform::Router &m_router;
    QString m_shiftId;
    DriverPageLoader *m_loader = nullptr;
    std::optional<DriverShiftDetailData> m_data;
    QVBoxLayout *m_column = nullptr;
};
