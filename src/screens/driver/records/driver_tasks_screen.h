#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

#include "rota/driver_task.h"

class DriverPageFrame;
class DriverPageLoader;
class DriverTaskCollector;
class QLabel;

namespace platform {
class Router;
}

// The driver's Tasks tab: everything waiting on the driver in one list ordered by urgency.
// Each collect sets the navigation badge to the number of tasks it found.
class DriverTasksScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverTasksScreen)

public:
    explicit DriverTasksScreen(platform::Router &router, QWidget *parent = nullptr);
    // Over a collector of the caller's (tests).
    DriverTasksScreen(platform::Router &router, std::shared_ptr<DriverTaskCollector> collector,
                      QWidget *parent = nullptr);
    ~DriverTasksScreen() override;

    bool isLoading() const;
    QList<DriverTask> tasks() const { return m_tasks; }
    void refresh();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> reload();
    void render();

    platform::Router &m_router;
    std::shared_ptr<DriverTaskCollector> m_collector;
    QList<DriverTask> m_tasks;

    DriverPageLoader *m_loader = nullptr;
    DriverPageFrame *m_frame = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_line = nullptr;
};
