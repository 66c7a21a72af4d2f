#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "checks/driver_history_filters.h"
#include "time/company_clock.h"

class DriverListPage;
class DriverSegmentedControl;
class QLineEdit;
class QToolButton;

namespace platform {
class Router;
}

// The company's recent checks for a driver, newest first, with a vehicle search and three
// filters that work on the loaded list. A check opens its detail; a vehicle name its history.
class DriverHistoryScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHistoryScreen)

public:
    // The route's "filter" value picks the filter when it names one.
    DriverHistoryScreen(platform::Router &router, const QString &filterQuery = QString(),
                        QWidget *parent = nullptr);
    ~DriverHistoryScreen() override;

    // The way back of the pages it opens: to the history under them when it is there, else the
    // history takes the top page's place, so the page under that stays to go back to.
    static void returnTo(platform::Router &router);
    // The clock the check history pages give times in: the company's.
    static QCoro::Task<CompanyClock> companyClock();

    bool isLoading() const;
    DriverHistoryFilter filter() const { return m_filter; }
    void reload();

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> runLoad();
    void selectFilter(DriverHistoryFilter filter);
    void render();

    platform::Router &m_router;
    DriverHistoryFilter m_filter = DriverHistoryFilter::all;
    CompanyClock m_clock = CompanyClock::forTimezone();
    QList<WalkaroundCheck> m_checks;

    DriverListPage *m_list = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    DriverSegmentedControl *m_filters = nullptr;
};
