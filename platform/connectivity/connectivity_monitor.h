#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace platform {

// One kind of network connection the device reports. A report holding only `none` (or nothing
// at all) means the device has no connection.
enum class ConnectionKind { wifi, mobile, ethernet, vpn, bluetooth, other, none };

// True when at least one kind in the report is a real connection.
bool reportsConnection(const QList<ConnectionKind> &kinds);

// The device's network connectivity: the current set of connection kinds on request, and each
// new set as it changes. It says nothing about whether any server can be reached.
class ConnectivityMonitor : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ConnectivityMonitor() override = default;

    virtual QCoro::Task<QList<ConnectionKind>> checkConnectivity() = 0;

Q_SIGNALS:
    void connectivityChanged(const QList<platform::ConnectionKind> &kinds);
};

// Tests drive this one: a check waits until the test answers or fails it, and reports reach
// listeners when the test sends them.
class ScriptedConnectivityMonitor final : public ConnectivityMonitor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ScriptedConnectivityMonitor)

public:
    explicit ScriptedConnectivityMonitor(QObject *parent = nullptr);

    QCoro::Task<QList<ConnectionKind>> checkConnectivity() override;

    // Settles every check waiting now and every later one with this answer.
    void answerChecks(QList<ConnectionKind> kinds);
    void failChecks(QString message);
    void report(const QList<ConnectionKind> &kinds);
    int checkCount() const { return m_checks; }

Q_SIGNALS:
    void checksSettled();

private:
    int m_checks = 0;
    std::optional<QList<ConnectionKind>> m_answer;
    std::optional<QString> m_failure;
};

} // namespace platform
