#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

#include "platform/time/date_time.h"

// What the check-complete page shows of a submitted walkaround, from its route alone.
struct ChecklistSubmissionSummaryInput
{
    QString registration;
    QString mileage;
    QString status = QStringLiteral("Pass");
    platform::DateTime finishedAt; // the submission, or the page's own time without one
    std::optional<platform::DateTime> startedAt;
    std::optional<qint64> durationSeconds;
    std::optional<int> okCount;
    std::optional<int> defectCount;
    bool hasGeneralDefectNotes = false;
};

namespace ChecklistSubmissionSummary {

// Only "Pass" exactly is a pass.
bool passed(const ChecklistSubmissionSummaryInput &input);
// The amber box's sentence; none only for a pass with nothing reported. General notes count as
// one defect more, though the "Defects" row keeps the items' own count.
std::optional<QString> warningText(const ChecklistSubmissionSummaryInput &input);
// Label and value of each row shown, in order.
QList<std::pair<QString, QString>> rows(const ChecklistSubmissionSummaryInput &input);
// "03/02/2025 09:05" in device local time.
QString summaryDateTime(const platform::DateTime &instant);

} // namespace ChecklistSubmissionSummary
