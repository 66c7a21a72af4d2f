/*
 * Builds the texts of the check-complete page from one input struct: the warning sentence, and the
 * label and value rows. Both read the same defect count, but only the warning adds the general
 * notes to it. Nothing is stored or changed, so the functions can be called in any order.
 */
#include "checks/checklist_submission_summary.h"

#include "checks/check_formatters.h"

namespace ChecklistSubmissionSummary {

namespace {

// Only 1 is singular, so 0 gives "0 items". The plural is a bare s, so a word with another plural
// does not fit here.
QString countedSummaryWord(int count, const char *word)
{
    return QStringLiteral("%1 %2%3")
        .arg(count)
        .arg(QLatin1String(word))
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

bool passed(const ChecklistSubmissionSummaryInput &input)
{
    return input.status == QLatin1String("Pass");
}

std::optional<QString> warningText(const ChecklistSubmissionSummaryInput &input)
{
    // An absent defect count adds 0. Two defects with general notes make 3, and notes alone make
    // 1, which warns even on a pass.
    const int reported = input.defectCount.value_or(0) + (input.hasGeneralDefectNotes ? 1 : 0);
    if (passed(input) && reported == 0)
        return std::nullopt;
    // Not a pass, yet nothing was counted, so the sentence gives no number.
    if (reported == 0)
        return QStringLiteral("Defects were reported. The office will review.");
    return countedSummaryWord(reported, "defect")
        + QStringLiteral(" reported. The office will review.");
}

QString summaryDateTime(const platform::DateTime &instant)
{
    const platform::DateTime local = instant.toLocal();
    return QStringLiteral("%1/%2/%3 %4:%5")
        .arg(local.day(), 2, 10, QLatin1Char('0'))
        .arg(local.month(), 2, 10, QLatin1Char('0'))
        .arg(local.year())
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

QList<std::pair<QString, QString>> rows(const ChecklistSubmissionSummaryInput &input)
{
    QList<std::pair<QString, QString>> shown;
    if (!input.mileage.trimmed().isEmpty())
        shown.append({QStringLiteral("Odometer"), input.mileage});
    // Only an absent count drops its row; a count of 0 still shows as "0 checks".
    if (input.okCount)
        shown.append({QStringLiteral("Satisfactory"), countedSummaryWord(*input.okCount, "check")});
    if (input.defectCount)
        shown.append({QStringLiteral("Defects"), countedSummaryWord(*input.defectCount, "item")});
    if (input.startedAt)
        shown.append({QStringLiteral("Started"), summaryDateTime(*input.startedAt)});
    shown.append({QStringLiteral("Finished"), summaryDateTime(input.finishedAt)});
    shown.append(
        {QStringLiteral("Duration"),
         CheckFormatters::duration(input.durationSeconds, QStringLiteral("Under 1 minute"))});
    return shown;
}

} // namespace ChecklistSubmissionSummary
