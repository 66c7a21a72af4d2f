#pragma once

#include <QWidget>
#include <memory>

namespace platform {
class Router;
}
namespace platform::ui {
class RouterView;
}

// The root application: the window over the process's router, covered by a busy layer while
// the session is still being restored.
class PlimSorraApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlimSorraApp)

public:
    explicit PlimSorraApp(QWidget *parent = nullptr);
    ~PlimSorraApp() override;

    platform::Router &router() const { return *m_router; }
    platform::ui::RouterView &view() const { return *m_view; }
    bool isBusy() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateBusy();

    std::unique_ptr<platform::Router> m_router;
    platform::ui::RouterView *m_view;
    QWidget *m_busy;
};
