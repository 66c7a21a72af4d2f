/*
 * Keeps the scripted monitor's state: a check suspends until an answer or a failure is stored, and
 * the one stored last then settles later checks at once.
 */
#include "platform/connectivity/connectivity_monitor.h"

#include <algorithm>
#include <qcoro/qcorosignal.h>

#include "platform/errors/errors.h"

namespace platform {

bool reportsConnection(const QList<ConnectionKind> &kinds)
{
    // An empty list gives false, while {none, wifi} gives true.
    return std::any_of(kinds.begin(), kinds.end(),
                       [](ConnectionKind kind) { return kind != ConnectionKind::none; });
}

ScriptedConnectivityMonitor::ScriptedConnectivityMonitor(QObject *parent)
    : ConnectivityMonitor(parent)
{ }

QCoro::Task<QList<ConnectionKind>> ScriptedConnectivityMonitor::checkConnectivity()
{
    ++m_checks;
    if (!m_answer && !m_failure)
        co_await qCoro(this, &ScriptedConnectivityMonitor::checksSettled);
    if (m_failure)
        throw StateError(*m_failure);
    co_return *m_answer;
}

void ScriptedConnectivityMonitor::answerChecks(QList<ConnectionKind> kinds)
{
    // A check looks at the failure first, so an old one left here would hide the new answer.
    m_failure.reset();
    m_answer = std::move(kinds);
    Q_EMIT checksSettled();
}

void ScriptedConnectivityMonitor::failChecks(QString message)
{
    m_answer.reset();
    m_failure = std::move(message);
    Q_EMIT checksSettled();
}

void ScriptedConnectivityMonitor::report(const QList<ConnectionKind> &kinds)
{
    Q_EMIT connectivityChanged(kinds);
}

} // namespace platform
