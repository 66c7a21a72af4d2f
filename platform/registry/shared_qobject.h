#pragma once

#include <QObject>
#include <memory>
#include <utility>

namespace platform {

// The deleter for a QObject held by shared_ptr. The last owner may let go inside one of the
// object's own signals or slots (a reply handler dropping its client); deleting it there would
// pull the object out from under the code still running in it, so it goes on the event loop's
// next turn instead.
struct DeleteLater
{
    void operator()(QObject *object) const
    {
        if (object)
            object->deleteLater();
    }
};

template <typename T, typename... Args> std::shared_ptr<T> makeSharedQObject(Args &&...args)
{
    static_assert(std::is_base_of_v<QObject, T>, "makeSharedQObject is for QObjects");
    return std::shared_ptr<T>(new T(std::forward<Args>(args)...), DeleteLater{});
}

} // namespace platform
