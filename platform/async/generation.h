#pragma once

#include <cstdint>

namespace platform {

// Tells a coroutine whether what it awaited for is still wanted. Take a ticket before the first
// co_await; every event that makes earlier work stale (a sign-out, a newer request) advances the
// generation; after each co_await, commit only while the ticket is current.
class Generation
{
public:
    using Ticket = std::uint64_t;

    // Makes every earlier ticket stale and answers the new current one.
    Ticket advance() noexcept { return ++m_current; }
    Ticket current() const noexcept { return m_current; }
    bool isCurrent(Ticket ticket) const noexcept { return ticket == m_current; }

private:
    Ticket m_current = 0;
};

} // namespace platform
