#pragma once

#include <QList>
#include <qcoro/qcorotask.h>

#include "workplace/app_user.h"

// The members of the active workplace, as the office manages them. Every update is one server
// function given the whole set of values it changes; each fails with a StateError carrying the
// sentence shown (no active workplace included).
class UserRepository
{
public:
    virtual ~UserRepository() = default;

    // Members of every role, by display name. Raw: the backend's own failure reaches the caller.
    virtual QCoro::Task<QList<AppUser>> getUsers() = 0;
    // Display name and active flag.
    virtual QCoro::Task<> updateUserProfile(AppUser user) = 0;
    virtual QCoro::Task<> updateDriverDetails(AppUser user) = 0;
    virtual QCoro::Task<> updateDriverEmployment(AppUser user) = 0;
    virtual QCoro::Task<> updateDriverLateNotificationException(AppUser user) = 0;
};
