#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The outcome of a periodic maintenance inspection.
enum class PmiInspectionResult {
    passed,
    passedWithAdvisories,
    failed,
    vehicleRemovedFromService,
};

namespace PmiInspectionResultX {
const QList<PmiInspectionResult> &values();
QString wireValue(PmiInspectionResult result);
} // namespace PmiInspectionResultX

// Exact match of a wire value; anything else, and no text, is passed.
PmiInspectionResult pmiInspectionResultFromString(const std::optional<QString> &text);

// One completed periodic maintenance inspection.
struct PmiCompletionRecord
{
    QString id;
    QString companyId;
    QString vehicleId;
    // The PMI schedule that was completed.
    QString maintenanceItemId;
    platform::DateTime inspectionDate; // a calendar day
    qint64 odometerAtInspection = 0;
    PmiInspectionResult result = PmiInspectionResult::passed;
    std::optional<QString> externalProviderId;
    std::optional<QString> advisories;
    std::optional<QString> notes;
    platform::DateTime completedAt;

    bool operator==(const PmiCompletionRecord &) const = default;
};
