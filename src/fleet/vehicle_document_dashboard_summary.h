#pragma once

#include <QMap>
#include <QString>
#include <optional>

// The office's vehicle document counts; a count the backend leaves out is zero, except the
// two that are null then.
struct VehicleDocumentDashboardSummary
{
    int current = 0;
    int expiringSoon = 0;
    int expired = 0;
    int archived = 0;
    // Required documents not on file.
    int missing = 0;
    int driverVisible = 0;
    std::optional<int> officeOnly;
    std::optional<int> vehiclesMissingDocuments;
    QMap<QString, int> byVehicle;
    QMap<QString, int> byType;
};
