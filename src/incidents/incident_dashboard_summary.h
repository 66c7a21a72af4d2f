#pragma once

#include <QMap>
#include <QString>
#include <optional>

// The office's incident counts; a count the backend leaves out is zero.
struct IncidentDashboardSummary
{
    int openCount = 0;
    int underInvestigationCount = 0;
    int awaitingInformationCount = 0;
    int resolvedCount = 0;
    int closedCount = 0;
    int thisMonthCount = 0;
    int nearMissCount = 0;
    int injuryCount = 0;
    // The dashboard answer's averages and breakdowns are not read, so these stay unset.
    std::optional<double> averageResolutionHours;
    QMap<QString, int> byType;
    QMap<QString, int> byVehicle;
    QMap<QString, int> byDriver;
};
