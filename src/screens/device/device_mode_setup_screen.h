#pragma once

#include <QFrame>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

#include "devices/company_device.h"

class QBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;
namespace platform {
class Router;
}

// One answer of the device-mode question: a card that selects its mode when pressed anywhere.
class DeviceModeOption final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceModeOption)

public:
    DeviceModeOption(DeviceUsageMode mode, const QString &icon, const QString &title,
                     const QString &description, QWidget *parent = nullptr);
    ~DeviceModeOption() override;

    DeviceUsageMode mode() const { return m_mode; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

Q_SIGNALS:
    void chosen(DeviceUsageMode mode);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void render();

    DeviceUsageMode m_mode;
    QString m_iconName;
    bool m_selected = false;
    bool m_pressed = false;
    QLabel *m_icon;
    QLabel *m_radio;
};

// Asks whether this installation is a personal phone or a shared company device, stores the
// answer in the device profile and moves on to sign-in or to shared-device registration. No
// answer is preselected, whatever the device stored before.
class DeviceModeSetupScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DeviceModeSetupScreen)

public:
    static constexpr int wideLayoutWidth = 800;

    explicit DeviceModeSetupScreen(platform::Router &router, QWidget *parent = nullptr);
    ~DeviceModeSetupScreen() override;

    std::optional<DeviceUsageMode> selectedMode() const { return m_selected; }
    bool isWideLayout() const { return m_wide; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void select(DeviceUsageMode mode);
    QCoro::Task<> _continue();
    void applyLayout(int width);

    platform::Router &m_router;
    std::optional<DeviceUsageMode> m_selected;
    bool m_wide = false;
    bool m_layoutSet = false;
    QBoxLayout *m_cardLayout = nullptr;
    QBoxLayout *m_brandLayout = nullptr;
    QSpacerItem *m_brandTop = nullptr;
    QWidget *m_brandFooter = nullptr;
    DeviceModeOption *m_personal = nullptr;
    DeviceModeOption *m_shared = nullptr;
    QPushButton *m_continue = nullptr;
};
