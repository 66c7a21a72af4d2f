#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// A garage or workshop that the workplace uses.
struct ExternalRepairProvider
{
    QString id;
    QString companyId;
    QString companyName; // the provider's business name
    std::optional<QString> contactName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> notes;
    // UTC; archived providers are hidden unless asked for.
    std::optional<platform::DateTime> archivedAt;
    QString createdBy;
    platform::DateTime createdAt;

    bool operator==(const ExternalRepairProvider &) const = default;
};
