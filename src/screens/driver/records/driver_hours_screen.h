#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "attendance/attendance_record.h"
#include "attendance/driver_hours_presentation.h"
#include "sites/depot.h"
#include "workplace/company.h"

class DriverFilterPillCard;
class DriverListPage;

namespace platform {
class Router;
}

// What one load of the hours page holds.
struct DriverHoursHubData
{
    CompanyClock clock = CompanyClock::forTimezone();
    Company company;
    DriverHoursSummary today;
    DriverHoursSummary week;
    DriverHoursSummary month;
    // Not cancelled, newest scheduled start first.
    QList<Shift> history;
    QHash<QString, AttendanceRecord> attendanceByShift;
    QHash<QString, Depot> depotsById;
};

// The driver's "My hours": scheduled, worked and net minutes of today, this week and this month
// in the company's calendar, with the shifts of the chosen period. The pills only redraw.
class DriverHoursScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHoursScreen)

public:
    explicit DriverHoursScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DriverHoursScreen() override;

    bool isLoading() const;
    DriverHoursPeriod period() const { return m_period; }
    void reload();

Q_SIGNALS:
    void loaded();

private:
    static QCoro::Task<DriverHoursHubData> load();
    QCoro::Task<> runLoad();
    void selectPeriod(DriverHoursPeriod period);
    void render();
    QWidget *summaryCard(const DriverHoursSummary &summary);
    QWidget *shiftTile(const Shift &shift, const DriverHoursHubData &data);

    platform::Router &m_router;
    DriverHoursPeriod m_period = DriverHoursPeriod::week;
    std::optional<DriverHoursHubData> m_data;

    DriverListPage *m_list = nullptr;
    DriverFilterPillCard *m_pills = nullptr;
};
