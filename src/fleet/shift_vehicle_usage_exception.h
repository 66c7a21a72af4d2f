#pragma once

#include <QString>

#include "platform/errors/errors.h"

// A failed vehicle-usage operation; the message is the sentence shown to the driver.
class ShiftVehicleUsageException : public platform::DomainException
{
public:
    explicit ShiftVehicleUsageException(QString message)
        : platform::DomainException(QStringLiteral("ShiftVehicleUsageException"),
                                    std::move(message))
    { }
};
