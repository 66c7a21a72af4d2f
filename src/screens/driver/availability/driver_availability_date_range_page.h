#pragma once

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "availability/driver_availability_date_range.h"

class QGridLayout;
class QLabel;
class QToolButton;
class DriverPageFrame;

namespace platform {
class Router;
}

// What the date-range page is opened with, carried as the route's extra.
struct DriverAvailabilityDateRangeQuestion
{
    DriverAvailabilityDateRange initial;
    QDate firstDate;
    QDate lastDate;
};

// Choosing a range of local dates on a page of its own over the current screen.
class DriverAvailabilityDateRangePicker
{
public:
    DriverAvailabilityDateRangePicker() = delete;

    static inline const QString routePath = QStringLiteral("/driver/availability/dates");

    // The range saved on the page; none when the driver went back.
    static QCoro::Task<std::optional<DriverAvailabilityDateRange>>
    pick(platform::Router &router, QDate firstDate, DriverAvailabilityDateRange initial,
         QDate lastDate);
};

// One day of the month grid: a number with the range band and the start, end or today circle.
class DriverAvailabilityDayCell final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverAvailabilityDayCell)

public:
    DriverAvailabilityDayCell(QDate day, QWidget *parent = nullptr);
    ~DriverAvailabilityDayCell() override;

    QDate day() const { return m_day; }
    void setState(const DriverAvailabilityDateRange &range, bool disabled, bool today);
    bool isRangeEnd() const { return m_isStart || m_isEnd; }
    bool isInside() const { return m_inside; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QDate m_day;
    bool m_isStart = false;
    bool m_isEnd = false;
    bool m_inside = false;
    bool m_single = false;
    bool m_today = false;
};

// The page: the count and range above a month calendar, "Save dates" below.
class DriverAvailabilityDateRangePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverAvailabilityDateRangePage)

public:
    DriverAvailabilityDateRangePage(platform::Router &router,
                                    const DriverAvailabilityDateRangeQuestion &question,
                                    QWidget *parent = nullptr);
    ~DriverAvailabilityDateRangePage() override;

    const DriverAvailabilityDateRangeSelection &selection() const { return m_selection; }
    QList<DriverAvailabilityDayCell *> dayCells() const { return m_cells; }
    DriverAvailabilityDayCell *cellFor(const QDate &day) const;

private:
    void rebuildGrid();
    void refresh();
    void save();

    platform::Router &m_router;
    DriverAvailabilityDateRangeSelection m_selection;
    DriverPageFrame *m_frame = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_range = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_monthTitle = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QList<DriverAvailabilityDayCell *> m_cells;
    QDate m_gridMonth;
};
