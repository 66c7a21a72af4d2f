/*
 * Runs the registered drains one after another when a sender appears or the connection returns.
 * setSignedInUser and onOnlineChanged start drainNow detached; it either enters runPasses or, if a
 * pass is under way, asks that pass for a repeat. m_running and m_again carry this hand-over, and
 * canSend gates the start, the drains and the repeat.
 */
#include "comms/outbox_drain_trigger.h"

#include <QDebug>
#include <exception>

#include "platform/async/detached.h"
#include "platform/errors/errors.h"

OutboxDrainTrigger::OutboxDrainTrigger(OnlineStatusSource *online, QObject *parent)
    : QObject(parent)
    , m_online(online)
{
    if (online)
        connect(online, &OnlineStatusSource::onlineChanged, this,
                &OutboxDrainTrigger::onOnlineChanged);
}

OutboxDrainTrigger::~OutboxDrainTrigger() = default;

void OutboxDrainTrigger::addDrain(QString name, Drain drain)
{
    m_drains.append({std::move(name), std::move(drain)});
}

void OutboxDrainTrigger::setSignedInUser(std::optional<QString> userId,
                                         std::optional<QString> workplaceId)
{
    // Empty ids become none, and a workplace without a user is dropped, so equal states compare
    // equal below.
    if (userId && userId->isEmpty())
        userId.reset();
    if (!userId || (workplaceId && workplaceId->isEmpty()))
        workplaceId.reset();
    // The queues hold records of every workplace the driver worked in: the one just entered
    // may have some waiting even when the user is the same.
    const bool newSender = userId && (userId != m_userId || workplaceId != m_workplaceId);
    // Stored before the pass starts, because canSend reads m_userId; newSender had to be worked
    // out earlier, against the old values.
    m_userId = std::move(userId);
    m_workplaceId = std::move(workplaceId);
    if (newSender)
        platform::runDetached(drainNow(), QStringLiteral("Outbox drain on sign-in"));
}

bool OutboxDrainTrigger::canSend() const
{
    return m_userId && m_online && m_online->isOnline();
}

void OutboxDrainTrigger::onOnlineChanged(bool online)
{
    if (online)
        platform::runDetached(drainNow(), QStringLiteral("Outbox drain on reconnect"));
}

QCoro::Task<> OutboxDrainTrigger::drainNow()
{
    if (!canSend())
        co_return;
    if (m_running) {
        // Several triggers during one pass merge into a single repeat.
        m_again = true;
        co_return;
    }
    co_await runPasses();
}

QCoro::Task<> OutboxDrainTrigger::runPasses()
{
    // The object may be deleted while a drain is suspended or by a slot of its signals, so after
    // either one self is checked before members are touched.
    QPointer<OutboxDrainTrigger> self(this);
    m_running = true;
    do {
        // Cleared at the start of a pass, so a request arriving during it survives to the loop
        // condition.
        m_again = false;
        int sent = 0;
        // A copy: a drain added during the pass joins the next one.
        const QList<NamedDrain> drains = m_drains;
        for (const NamedDrain &entry : drains) {
            if (!self || !canSend())
                break;
            std::optional<QString> failure;
            try {
                // A drain that throws adds nothing: results of 3, a failure and 2 end in
                // passFinished(5).
                sent += co_await entry.drain();
            } catch (const platform::Error &error) {
                failure = error.message();
            } catch (const std::exception &error) {
                failure = QString::fromUtf8(error.what());
            }
            if (!self)
                co_return;
            if (failure) {
                qWarning().noquote() << "Outbox" << entry.name << "stopped:" << *failure;
                Q_EMIT drainFailed(entry.name, *failure);
            }
        }
        if (!self)
            co_return;
        Q_EMIT passFinished(sent);
    } while (self && m_again && canSend());
    if (self)
        m_running = false;
}
