#pragma once

#include <QMap>
#include <QString>
#include <optional>

// The office's incident counts; a count the backend leaves out is zero.
struct IncidentDashboardSummary
{
    int open = 0;
    int underInvestigation = 0;
    int awaitingInformation = 0;
    int resolved = 0;
    int closed = 0;
    int thisMonth = 0;
    int nearMissCount = 0;
    int injuryCount = 0;
    // The dashboard answer's averages and breakdowns are not read, so these stay unset.
    std::optional<double> averageResolutionHours;
    QMap<QString, int> byType;
    QMap<QString, int> byVehicle;
    QMap<QString, int> byDriver;
};
