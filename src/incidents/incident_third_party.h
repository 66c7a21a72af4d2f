/*
 * Plain value record for one third party as listThirdParties returns it; the optional fields let a
 * missing detail be told apart from one that is an empty text.
 */
#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// Another party involved in an incident.
struct IncidentThirdParty
{
    QString id;
    QString companyId;
    QString incidentId;
    QString name;
    std::optional<QString> vehicleRegistration;
    std::optional<QString> insuranceCompany;
    std::optional<QString> policyNumber;
    std::optional<QString> telephone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> notes;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
};
