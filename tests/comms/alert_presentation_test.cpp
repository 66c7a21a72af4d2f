/*
 * Checks the wording, icons, colours and buttons that alerts are shown with, and the detail and
 * subtitle lines built from an alert. The first two tests are tables over types, severities and
 * statuses. The last builds alerts with more or fewer fields filled in and checks that absent ones
 * leave no line, with times converted through a CompanyClock set to London.
 */
#include "comms/alert_presentation.h"

#include <gtest/gtest.h>

#include "time/company_clock.h"

namespace alert_presentation_test {

using AlertPresentation::DetailLine;

TEST(AlertPresentation, EveryTypeHasItsLabelAndIconInDeclarationOrder)
{
    // The pairs are matched to allTypes() by index, so their order matters as much as their text.
    // Adding or moving an alert type means changing the same place here.
    const QList<std::pair<QString, QString>> expected{
        {"Not arrived", "schedule"},          {"Late", "running_with_errors"},
        {"Missed shift", "event_busy"},       {"Walkaround missing", "assignment_late"},
        {"Attendance adjusted", "edit_note"}, {"Critical defect", "report_problem"},
        {"OOS vehicle assigned", "block"},    {"System", "info"},
    };
    const QList<AlertType> types = AlertPresentation::allTypes();
    // This has to stop the test on a mismatch, because the loop indexes both lists up to the size
    // of one.
    ASSERT_EQ(types.size(), expected.size());
    for (qsizetype i = 0; i < types.size(); ++i) {
        EXPECT_EQ(alertTypeLabel(types.at(i)), expected.at(i).first);
        EXPECT_EQ(AlertPresentation::typeIcon(types.at(i)), expected.at(i).second);
    }
    EXPECT_EQ(types.front(), AlertType::driverNotArrived);
    EXPECT_EQ(types.back(), AlertType::system);
}

TEST(AlertPresentation, SeveritiesAndStatusesHaveTheirLabelsColoursAndTints)
{
    // A row tint keeps the lower three bytes of its severity's colour and changes the top one, as
    // in 0xFFF59E0B and 0x14F59E0B. Info rows have no tint, which is different from a tint of
    // zero.
    const QList<std::tuple<AlertSeverity, QString, quint32, std::optional<quint32>>> severities{
        {AlertSeverity::info, "Info", 0xFF1E88C7, std::nullopt},
        {AlertSeverity::warning, "Warning", 0xFFF59E0B, 0x14F59E0B},
        {AlertSeverity::critical, "Critical", 0xFFDC2626, 0x0FDC2626},
    };
    for (const auto &[severity, label, colour, tint] : severities) {
        EXPECT_EQ(AlertPresentation::severityLabel(severity), label);
        EXPECT_EQ(AlertPresentation::severityColor(severity), colour);
        EXPECT_EQ(AlertPresentation::rowTint(severity), tint);
    }
    // The two flags are whether acknowledging and resolving are offered. An acknowledged alert can
    // still be resolved, but a resolved one offers neither.
    const QList<std::tuple<AlertStatus, QString, quint32, bool, bool>> statuses{
        {AlertStatus::open, "Open", 0xFFDC2626, true, true},
        {AlertStatus::acknowledged, "Acknowledged", 0xFFF59E0B, false, true},
        {AlertStatus::resolved, "Resolved", 0xFF16A34A, false, false},
    };
    for (const auto &[status, label, colour, acknowledge, resolve] : statuses) {
        EXPECT_EQ(AlertPresentation::statusLabel(status), label);
        EXPECT_EQ(AlertPresentation::statusColor(status), colour);
        EXPECT_EQ(AlertPresentation::offersAcknowledge(status), acknowledge);
        EXPECT_EQ(AlertPresentation::offersResolve(status), resolve);
    }
}

TEST(AlertPresentation, DetailLinesShowOnlyWhatTheAlertCarriesInCompanyTime)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    // 08:00 UTC is 09:00 in London summer time.
    const platform::DateTime summer = platform::DateTime::utc(2025, 7, 1, 8);
    // Only the type is set, so the Open status expected for this alert comes from the default.
    Alert bare;
    bare.type = AlertType::driverLate;
    Alert resolved;
    resolved.type = AlertType::shiftMissed;
    resolved.status = AlertStatus::resolved;
    resolved.driverNameSnapshot = QStringLiteral("Amy Driver");
    resolved.scheduledStart = summer;
    // The offsets are seconds after 09:00 London time: 600 gives 09:10, the 1200 used further down
    // gives 09:20 and 3600 gives 10:00.
    resolved.detectedAt = summer.addSeconds(600);
    resolved.resolvedAt = summer.addSeconds(3600);
    resolved.resolutionNote = QStringLiteral("Covered by Ben");
    Alert emptyNote = resolved;
    // An empty note must drop the whole Note line, not leave a label with nothing after it.
    emptyNote.resolutionNote = QString();
    emptyNote.acknowledgedAt = summer.addSeconds(1200);

    struct Case
    {
        const char *name;
        Alert alert;
        QList<DetailLine> lines;
    };
    // DetailLine lists are compared in order, so the Acknowledged line must sit between Detected
    // and Resolved.
    const QList<Case> cases{
        {"bare", bare, {{"Type", "Late"}, {"Status", "Open"}}},
        {"resolved with a note",
         resolved,
         {{"Type", "Missed shift"},
          {"Status", "Resolved"},
          {"Driver", "Amy Driver"},
          {"Scheduled start", "01/07/2025 09:00"},
          {"Detected", "01/07/2025 09:10"},
          {"Resolved", "01/07/2025 10:00"},
          {"Note", "Covered by Ben"}}},
        {"acknowledged first, resolved without a note",
         emptyNote,
         {{"Type", "Missed shift"},
          {"Status", "Resolved"},
          {"Driver", "Amy Driver"},
          {"Scheduled start", "01/07/2025 09:00"},
          {"Detected", "01/07/2025 09:10"},
          {"Acknowledged", "01/07/2025 09:20"},
          {"Resolved", "01/07/2025 10:00"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AlertPresentation::detailLines(c.alert, clock), c.lines) << c.name;

    // The subtitle shortens the start to a time but keeps the date for detection, and leaves out
    // the resolution and its note.
    EXPECT_EQ(AlertPresentation::subtitleParts(resolved, clock),
              QStringList({"Amy Driver", "Shift 09:00", "Detected 01/07/2025 09:10"}));
    Alert nameless = resolved;
    // An empty name and a missing start are both dropped, so no blank parts remain in the list.
    nameless.driverNameSnapshot = QString();
    nameless.scheduledStart.reset();
    EXPECT_EQ(AlertPresentation::subtitleParts(nameless, clock),
              QStringList({"Detected 01/07/2025 09:10"}));
}

} // namespace alert_presentation_test
