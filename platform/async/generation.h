#pragma once

#include <QtGlobal>
#include <memory>

namespace platform {

// The version of one piece of state that asynchronous work commits to: a session, a cache, the
// load a screen shows. Work takes a ticket before its first co_await and, after each one, commits
// only while the ticket is still current. Any change since (a sign-out, a newer load) voids it, and
// so does the owner's destruction, so a ticket held in a coroutine frame is safe to check even
// when the object that handed it out is gone.
class Generation
{
public:
    class Ticket
    {
    public:
        Ticket() = default;

        bool isCurrent() const
        {
            const std::shared_ptr<const quint64> counter = m_counter.lock();
            return counter && *counter == m_value;
        }

    private:
        friend class Generation;
        Ticket(std::weak_ptr<const quint64> counter, quint64 value)
            : m_counter(std::move(counter))
            , m_value(value)
        { }

        std::weak_ptr<const quint64> m_counter;
        quint64 m_value = 0;
    };

    Generation() = default;
    Generation(const Generation &) = delete;
    Generation &operator=(const Generation &) = delete;

    // For work that commits to the state as it stands now.
    Ticket ticket() const { return {m_counter, *m_counter}; }
    // A change that voids every ticket handed out so far.
    void advance() { ++*m_counter; }
    // For a load that replaces every one still in flight: the newest load wins.
    Ticket next()
    {
        advance();
        return ticket();
    }

private:
    std::shared_ptr<quint64> m_counter = std::make_shared<quint64>(0);
};

} // namespace platform
