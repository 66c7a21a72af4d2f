#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <chrono>

class QTcpServer;

namespace testsupport {

// A loopback proxy in front of the local backend that makes it as far away as a hosted one:
// each HTTP request and each answer is held for half the round-trip time before it is passed
// on, and after a websocket upgrade every chunk either way is held alike. It records when each
// request had fully arrived and when its answer was handed back, so that a flow's longest
// chain of requests can be told from what the proxy saw.
class LatencyProxy final : public QObject
{
    Q_DISABLE_COPY_MOVE(LatencyProxy)

public:
    struct Exchange
    {
        QByteArray method;
        QString path;
        qint64 startedMs = 0; // when the request had fully arrived
        qint64 endedMs = -1; // when the answer had been handed back; -1 while none
    };

    LatencyProxy(QUrl upstream, std::chrono::milliseconds roundTrip, QObject *parent = nullptr);
    ~LatencyProxy() override;

    // http://127.0.0.1:<port> of the proxy.
    QUrl url() const;

    // Since the last clear (or the start): the exchanges and the clock they are timed on.
    void clear();
    const QList<Exchange> &exchanges() const { return m_exchanges; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    // The longest chain among the exchanges that started at or after `fromMs` and had ended by
    // `toMs` (what a figure drawn then can rest on): each counts 1 + the greatest depth among
    // those that had ended before it started.
    int depthBetween(qint64 fromMs, qint64 toMs) const;
    // The requests started from `fromMs` up to `toMs`.
    int countBetween(qint64 fromMs, qint64 toMs) const;

private:
    class Connection;
    friend class Connection;

    void onNewConnection();
    int recordStart(QByteArray method, QString path);
    void recordEnd(int index);

    QUrl m_upstream;
    std::chrono::milliseconds m_half;
    QTcpServer *m_server = nullptr;
    QElapsedTimer m_clock;
    QList<Exchange> m_exchanges;
};

} // namespace testsupport
