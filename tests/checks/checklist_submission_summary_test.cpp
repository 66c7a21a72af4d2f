/*
 * Checks the two texts built from a finished checklist: the warning about reported defects and the
 * label and value rows. Both take the same input struct, which summaryOf fills with a fixed finish
 * time and the tests then extend. The rows test also sets the shared device time zone and resets
 * it at the end.
 */
#include "checks/checklist_submission_summary.h"

#include <gtest/gtest.h>

#include "platform/time/clock.h"

namespace checklist_submission_summary_test {

namespace {

const platform::DateTime kFinished = *platform::DateTime::parseIso8601("2025-02-03T09:25:00Z");

// A missing defect count is distinct from 0: without one the warning falls back to a sentence with
// no number.
ChecklistSubmissionSummaryInput summaryOf(const char *status, std::optional<int> defects,
                                          bool generalNotes)
{
    ChecklistSubmissionSummaryInput input;
    input.status = QString::fromLatin1(status);
    input.defectCount = defects;
    input.hasGeneralDefectNotes = generalNotes;
    input.finishedAt = kFinished;
    return input;
}

TEST(ChecklistSubmissionSummary, TheWarningCountsGeneralNotesAsOneDefectMore)
{
    struct Case
    {
        const char *name;
        ChecklistSubmissionSummaryInput input;
        std::optional<QString> expected;
    };
    // General notes add one to the count, so 2 items with notes read as 3, and a "Pass" with 0
    // items still warns of 1. The status match is case-sensitive: "pass" is treated as failed.
    const std::vector<Case> cases{
        {"clean pass", summaryOf("Pass", 0, false), std::nullopt},
        {"pass without counts", summaryOf("Pass", std::nullopt, false), std::nullopt},
        {"pass with only general notes", summaryOf("Pass", 0, true),
         QStringLiteral("1 defect reported. The office will review.")},
        {"failed without counts", summaryOf("Defect Reported", std::nullopt, false),
         QStringLiteral("Defects were reported. The office will review.")},
        {"two items and notes", summaryOf("Defect Reported", 2, true),
         QStringLiteral("3 defects reported. The office will review.")},
        {"status in other case is no pass", summaryOf("pass", 0, false),
         QStringLiteral("Defects were reported. The office will review.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChecklistSubmissionSummary::warningText(c.input), c.expected);
    }
}

TEST(ChecklistSubmissionSummary, RowsAppearByWhatTheRouteGaveAndCountTheirWords)
{
    // Times are shown in the device's zone. London is on UTC in February, so 09:25Z appears as
    // 09:25.
    platform::Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    ChecklistSubmissionSummaryInput full = summaryOf("Defect Reported", 2, true);
    full.mileage = QStringLiteral("12,345");
    full.okCount = 1;
    full.startedAt = kFinished.addSeconds(-20 * 60);
    // Deliberately at odds with the 20 minutes between start and finish: the Duration row follows
    // this field, not the timestamps.
    full.durationSeconds = 45;
    using Rows = QList<std::pair<QString, QString>>;
    // The Defects row says 2, not 3, since general notes count in the warning but not here.
    EXPECT_EQ(ChecklistSubmissionSummary::rows(full),
              Rows({{"Odometer", "12,345"},
                    {"Satisfactory", "1 check"},
                    {"Defects", "2 items"},
                    {"Started", "03/02/2025 09:05"},
                    {"Finished", "03/02/2025 09:25"},
                    {"Duration", "45 seconds"}}));

    // Blank mileage and unset counts drop their rows, whereas an unset duration still gives one.
    ChecklistSubmissionSummaryInput bare = summaryOf("Pass", std::nullopt, false);
    bare.mileage = QStringLiteral("   ");
    EXPECT_EQ(ChecklistSubmissionSummary::rows(bare),
              Rows({{"Finished", "03/02/2025 09:25"}, {"Duration", "Under 1 minute"}}));
    // A count of 0 is a known value and gets its row, with the plural "checks".
    bare.okCount = 0;
    bare.durationSeconds = 0;
    EXPECT_EQ(ChecklistSubmissionSummary::rows(bare),
              Rows({{"Satisfactory", "0 checks"},
                    {"Finished", "03/02/2025 09:25"},
                    {"Duration", "Under 1 minute"}}));
    platform::Clock::reset();
}

} // namespace

} // namespace checklist_submission_summary_test
