#pragma once

#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

#include "platform/async/generation.h"
#include "rota/driver_task.h"

class DriverPageFrame;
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

    bool isLoading() const { return m_collecting; }
    QList<DriverTask> tasks() const { return m_tasks; }
    void refresh();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> reload();
    void render();

    platform::Router &m_router;
    std::shared_ptr<DriverTaskCollector> m_collector;
    platform::Generation m_loads;
    bool m_collecting = true;
    std::optional<QString> m_failure;
    QList<DriverTask> m_tasks;

    DriverPageFrame *m_frame = nullptr;
    QLabel *m_headline = nullptr;
    QLabel *m_line = nullptr;
};
