#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class ProgressSpinner;
class QToolButton;
class SessionAppSwitchButton;

// The top row of the driver's main tabs, on their blue band: the greeting over the driver's
// name, and at the right the switch to the office app (only for an account that may switch)
// and a refresh button that, while a refresh runs, is disabled and turns a spinner.
class DriverHomeGreetingHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DriverHomeGreetingHeader)

public:
    explicit DriverHomeGreetingHeader(std::function<void()> onRefresh, QWidget *parent = nullptr);
    ~DriverHomeGreetingHeader() override;

    // An empty name reads "Driver".
    void setValues(const QString &greeting, const QString &name, bool refreshing);

    QString nameText() const;
    QToolButton *refreshButton() const { return m_refresh; }
    SessionAppSwitchButton *appSwitchButton() const { return m_switch; }

private:
    std::function<void()> m_onRefresh;
    QLabel *m_greeting = nullptr;
    QLabel *m_name = nullptr;
    SessionAppSwitchButton *m_switch = nullptr;
    QToolButton *m_refresh = nullptr;
    ProgressSpinner *m_spinner = nullptr;
};
