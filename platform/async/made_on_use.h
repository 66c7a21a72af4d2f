#pragma once

#include <memory>

namespace platform {

// An object made the first time it is asked for and shared from then on. A page's service is
// made this way so that a page never read from makes none, and a read still running holds the
// service it began with even if the page closes under it.
template <typename T> class MadeOnUse
{
public:
    const std::shared_ptr<T> &get()
    {
        if (!m_value)
            m_value = std::make_shared<T>();
        return m_value;
    }
    T *operator->() { return get().get(); }
    T &operator*() { return *get(); }

private:
    std::shared_ptr<T> m_value;
};

} // namespace platform
