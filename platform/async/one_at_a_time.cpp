#include "platform/async/one_at_a_time.h"

#include <qcoro/qcorosignal.h>
#include <utility>

namespace platform {

OneAtATime::Turn::Turn(OneAtATime *owner)
    : m_owner(owner)
{ }

OneAtATime::Turn::Turn(Turn &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
{ }

OneAtATime::Turn &OneAtATime::Turn::operator=(Turn &&other) noexcept
{
    if (this != &other) {
        giveBack();
        m_owner = std::exchange(other.m_owner, nullptr);
    }
    return *this;
}

OneAtATime::Turn::~Turn()
{
    giveBack();
}

void OneAtATime::Turn::giveBack()
{
    OneAtATime *owner = std::exchange(m_owner, nullptr);
    if (owner == nullptr)
        return;
    owner->m_taken = false;
    // Those waiting hear of it from the event loop (a queued wake-up), never from inside the
    // work that gave the turn back.
    Q_EMIT owner->givenBack();
}

OneAtATime::OneAtATime(QObject *parent)
    : QObject(parent)
{ }

OneAtATime::~OneAtATime() = default;

QCoro::Task<OneAtATime::Turn> OneAtATime::take()
{
    const QPointer<OneAtATime> self(this);
    while (self && self->m_taken)
        co_await qCoro(self.data(), &OneAtATime::givenBack);
    if (!self)
        co_return Turn();
    self->m_taken = true;
    co_return Turn(self.data());
}

} // namespace platform
