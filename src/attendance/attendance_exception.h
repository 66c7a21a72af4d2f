#pragma once

#include <QString>

#include "platform/errors/errors.h"

// A failed attendance operation; the message is the sentence shown to the user unchanged.
class AttendanceException : public platform::DomainException
{
public:
    explicit AttendanceException(QString message)
        : platform::DomainException(QStringLiteral("AttendanceException"), std::move(message))
    { }
};
