#pragma once

#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"

class QBoxLayout;
class QPushButton;
class QFrame;
namespace platform {
class Router;
}

// Asks whether this installation is a personal phone or a shared company device, stores the
// answer in the device profile and moves on to sign-in or to shared-device registration.
class DeviceModeSetupScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceModeSetupScreen)

public:
    static constexpr int wideLayoutWidth = 800;

    explicit DeviceModeSetupScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DeviceModeSetupScreen() override;

    std::optional<DeviceUsageMode> selectedMode() const { return m_selected; }
    bool isWideLayout() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void select(DeviceUsageMode mode);
    QCoro::Task<> continueWithSelection();
    void applyLayout(int width);

    platform::Router &m_router;
    std::optional<DeviceUsageMode> m_selected;
    QBoxLayout *m_cardLayout = nullptr;
    QFrame *m_brandPanel = nullptr;
    QWidget *m_brandFooter = nullptr;
    QPushButton *m_personal = nullptr;
    QPushButton *m_shared = nullptr;
    QPushButton *m_continue = nullptr;
};
