#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// Whether the device can reach the backend, and when that changes. The connectivity service is
// one; tests drive their own.
class OnlineStatusSource : public QObject
{
    Q_OBJECT

public:
    ~OnlineStatusSource() override = default;
    virtual bool isOnline() const = 0;

Q_SIGNALS:
    void onlineChanged(bool online);

protected:
    OnlineStatusSource() = default;
};

// Sends what the offline queues hold when sending can work: when a driver signs in, when the
// session moves to another workplace and when the device comes back online. The drains themselves
// belong to the facades; each sends its queue in order, removes what was sent and what the backend
// refused for good, and stops at the first failure that leaves a record queued. One queue's failure
// does not keep the others from draining.
//
// One pass at a time: a trigger arriving during a pass makes one more pass after it, so nothing
// queued meanwhile waits for the next trigger.
class OutboxDrainTrigger final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(OutboxDrainTrigger)

public:
    // Sends one queue; answers how many records were sent.
    using Drain = std::function<QCoro::Task<int>()>;

    explicit OutboxDrainTrigger(OnlineStatusSource *online, QObject *parent = nullptr);
    ~OutboxDrainTrigger() override;

    // Drains run in the order added.
    void addDrain(QString name, Drain drain);
    // The signed-in user and the workplace they act in; a change to a user, or to another
    // workplace of theirs, starts a pass when online.
    void setSignedInUser(std::optional<QString> userId,
                         std::optional<QString> workplaceId = std::nullopt);
    // A pass now, unless offline or nobody is signed in; completes when no pass is running.
    QCoro::Task<> drainNow();

    bool isDraining() const { return m_running; }

Q_SIGNALS:
    // After each pass: how many records all drains sent.
    void passFinished(int sent);
    // A drain stopped at a failure; its remaining records stay queued.
    void drainFailed(const QString &name, const QString &message);

private:
    struct NamedDrain
    {
        QString name;
        Drain drain;
    };

    bool canSend() const;
    void onOnlineChanged(bool online);
    QCoro::Task<> runPasses();

    QPointer<OnlineStatusSource> m_online;
    QList<NamedDrain> m_drains;
    std::optional<QString> m_userId;
    std::optional<QString> m_workplaceId;
    bool m_running = false;
    bool m_again = false;
};
