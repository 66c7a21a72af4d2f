#pragma once

#include <QWidget>
#include <memory>

class DismissKeyboard;
class ScrollWheelGuard;
class QLabel;
namespace platform {
class Router;
}
namespace platform::ui {
class RouterView;
}

// The root application: the process's router shown in the window, covered by a translucent busy
// layer with a spinner while the session is still being restored. Focus leaves a text field
// when the pointer goes down outside it.
class PlimSorraApp final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlimSorraApp)

public:
    explicit PlimSorraApp(QWidget *parent = nullptr);
    ~PlimSorraApp() override;

    platform::Router &router() const { return *m_router; }
    platform::ui::RouterView &view() const { return *m_view; }
    // The session is restoring and nobody is signed in yet.
    bool isBusy() const;
    bool isBusyLayerShown() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateBusy();

    std::unique_ptr<platform::Router> m_router;
    platform::ui::RouterView *m_view;
    QWidget *m_busy;
    DismissKeyboard *m_dismissKeyboard;
    ScrollWheelGuard *m_scrollWheelGuard;
};
