#pragma once

#include <QStringList>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

#include "app/crash_reporting.h"

namespace testsupport {

// Keeps the context of every failure it is asked to report; installed for a case, it tells a
// fault that went to error reporting from one that went to the user.
class RecordingCrashReporter final : public CrashReporter
{
public:
    QCoro::Task<> captureException(std::exception_ptr, QString, QString context,
                                   CrashExtras) override
    {
        contexts.append(context);
        co_return;
    }
    QCoro::Task<> setUser(std::optional<QString>, QString, std::optional<QString>) override
    {
        co_return;
    }
    QCoro::Task<> clearUser() override { co_return; }

    QStringList contexts;
};

} // namespace testsupport
