/*
 * Runs the office overtime report against a scripted local backend and checks what it lists and
 * what it sends. Four seeded requests, two waiting and two decided, go into the backend before the
 * page is opened, because the page loads as soon as it is shown. The tests then find widgets by
 * object name, click them and pump the event loop until the expected state appears. Two of them go
 * through the decision dialog and compare the exact arguments sent to decide_attendance_overtime.
 */
#include "screens/office/reports/office_overtime_report_screen.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "screens/office/report_screen_fixture.h"
#include "screens/office/reports/office_overtime_decision_dialog.h"
#include "support/await_task.h"
#include "widgets/office_reports/office_report_blocks.h"

namespace office_overtime_report_screen_test {

using testsupport::pumpUntil;

const QString kPendingAsked = QStringLiteral("7a000000-0000-4000-8000-0000000000c1");
const QString kPendingBare = QStringLiteral("7a000000-0000-4000-8000-0000000000c2");
const QString kApproved = QStringLiteral("7a000000-0000-4000-8000-0000000000c3");
const QString kDeclined = QStringLiteral("7a000000-0000-4000-8000-0000000000c4");

// Adds the overtime seed data and page opener to the shared report fixture, whose December 2026
// clock has the 10th as today. That puts days 7 to 9 in the current week but outside "today".
class OfficeOvertimeReportScreenTest : public testsupport::ReportScreenFixture
{
protected:
    void seedRequests()
    {
        // Check-out and requested end share one value, so a request made here always asks to be
        // paid until the driver checked out.
        const auto request
            = [&](const QString &id, const QString &driver, const char *name, int day,
                  const char *status, std::optional<platform::DateTime> asked) {
                  seedShift({.id = id,
                             .driverId = driver,
                             .driverName = QString::fromLatin1(name),
                             .start = local(day, 9),
                             .checkIn = local(day, 9),
                             .checkOut = asked,
                             .status = QStringLiteral("completed"),
                             .overtimeStatus = QString::fromLatin1(status),
                             .requestedEnd = asked});
              };
        // One waiting from last month: pending requests do not depend on the period.
        request(kPendingAsked, amy, "Amy Driver", 9, "pending", local(9, 17, 38));
        // Written out in full because the date is in November and the shift has neither a
        // check-out nor a requested end. It has to appear in the waiting list even though 20
        // November is outside the week shown.
        seedShift({.id = kPendingBare,
                   .driverId = ben,
                   .driverName = QStringLiteral("Ben Driver"),
                   .start = companyClock().combineLocal(QDate(2026, 11, 20), 9, 0).instant(),
                   .checkIn = companyClock().combineLocal(QDate(2026, 11, 20), 9, 0).instant(),
                   .status = QStringLiteral("completed"),
                   .overtimeStatus = QStringLiteral("pending")});
        request(kApproved, cal, "Cal Driver", 8, "approved", local(8, 17, 30));
        request(kDeclined, amy, "Amy Driver", 7, "declined", local(7, 17, 15));
    }

    OfficeOvertimeReportScreen *openOvertime()
    {
        auto *screen = new OfficeOvertimeReportScreen(pageOptions(), nullptr);
        showPage(screen);
        // EXPECT rather than ASSERT, because gtest's fatal assertions work only in functions
        // returning void.
        EXPECT_TRUE(waitForContent(screen));
        return screen;
    }

    static QStringList rowTitles(QWidget *list)
    {
        QStringList titles;
        // A list that is not on the page gives no titles, so a comparison fails, or a polling loop
        // tries again, instead of dereferencing null.
        if (list == nullptr)
            return titles;
        for (const OfficeReportDataRow *row : list->findChildren<OfficeReportDataRow *>())
            titles.append(row->title());
        return titles;
    }
};

TEST_F(OfficeOvertimeReportScreenTest, ListsWaitingRequestsAndThoseDecidedInThePeriod)
{
    seedRequests();
    OfficeOvertimeReportScreen *screen = openOvertime();
    const auto *tile = screen->findChild<OfficeReportKpiTile *>();
    ASSERT_NE(tile, nullptr);
    // The first tile counts waiting requests only: Amy's of 9 December and Ben's of 20 November.
    EXPECT_EQ(tile->value(), QStringLiteral("2"));
    EXPECT_EQ(tile->caption(), QStringLiteral("Change the paid finish before you approve"));
    EXPECT_EQ(rowTitles(screen->findChild<QWidget *>(QStringLiteral("pendingOvertimeList"))),
              (QStringList{"Amy Driver", "Ben Driver"}));
    // Order matters in these comparisons: Cal's request is from the 8th and Amy's from the 7th, so
    // the later one comes first. The extra parentheses stop the macro from splitting the braced
    // list at its commas.
    EXPECT_EQ(rowTitles(screen->findChild<QWidget *>(QStringLiteral("decidedOvertimeList"))),
              (QStringList{"Cal Driver", "Amy Driver"}));
    QStringList words;
    for (const QLabel *word : screen->findChildren<QLabel *>(QStringLiteral("overtimeStatusWord")))
        words.append(word->text());
    // The search covers the whole screen, so finding just two words also shows that waiting rows
    // carry none.
    EXPECT_EQ(words, (QStringList{"Approved", "Declined"}));

    // Today only: the decided list empties, the waiting ones stay.
    click(screen->findChild<QPushButton *>(QStringLiteral("presetTodayChip")));
    // With nothing decided today the list widget is gone altogether, not merely empty, so its
    // absence is what marks the reload as done.
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen)
            && screen->findChild<QWidget *>(QStringLiteral("decidedOvertimeList")) == nullptr;
    }));
    EXPECT_EQ(rowTitles(screen->findChild<QWidget *>(QStringLiteral("pendingOvertimeList"))),
              (QStringList{"Amy Driver", "Ben Driver"}));
}

TEST_F(OfficeOvertimeReportScreenTest, DecliningSendsNoEndAndABlankNoteAsNone)
{
    seedRequests();
    OfficeOvertimeReportScreen *screen = openOvertime();
    // Drops the requests made while loading, so that what is inspected later comes from the
    // decision.
    backend().clearRequestLog();
    // Both waiting rows can be reviewed, and findChild returns the first match. That is Amy's, as
    // the shift id checked below confirms.
    click(screen->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton")));
    OfficeOvertimeDecisionDialog *dialog = nullptr;
    // Existing is not enough: the dialog must also be visible before its buttons are clicked.
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<OfficeOvertimeDecisionDialog *>();
        return dialog != nullptr && dialog->isVisible();
    }));
    // A later paid finish chosen, then declined all the same.
    dialogs->answerTime(QTime(19, 0));
    auto *time = dialog->findChild<QPushButton *>(QStringLiteral("paidFinishTimeButton"));
    click(time);
    // Waiting for the new text proves that 19:00 was taken up before the decline. Otherwise a null
    // end in the request would show nothing.
    ASSERT_TRUE(pumpUntil([&] { return time->text() == QStringLiteral("19:00"); }));
    click(dialog->findChild<QPushButton *>(QStringLiteral("overtimeDeclineButton")));
    ASSERT_TRUE(pumpUntil([&] { return message(screen) == QStringLiteral("Overtime declined."); }));
    // The chosen 19:00 must not travel with a refusal, and the untouched note goes as null rather
    // than as an empty string.
    EXPECT_EQ(sentOnceTo(QStringLiteral("decide_attendance_overtime")),
              (Json{{"p_shift_id", kPendingAsked},
                    {"p_approve", false},
                    {"p_note", nullptr},
                    {"p_approved_end", nullptr}}));
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen)
            && rowTitles(screen->findChild<QWidget *>(QStringLiteral("pendingOvertimeList")))
            == QStringList{"Ben Driver"};
    }));
}

TEST_F(OfficeOvertimeReportScreenTest, APaidFinishBeforeTheScheduledEndCanStillBeApproved)
{
    seedRequests();
    OfficeOvertimeReportScreen *screen = openOvertime();
    backend().clearRequestLog();
    click(screen->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton")));
    OfficeOvertimeDecisionDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<OfficeOvertimeDecisionDialog *>();
        return dialog != nullptr && dialog->isVisible();
    }));
    auto *extra = dialog->findChild<QLabel *>(QStringLiteral("paidExtraLabel"));
    // The request asked for 17:38, yet the extra time offered is a whole number of quarter hours.
    EXPECT_EQ(extra->text(), QStringLiteral("Pays 45m after the scheduled finish."));
    // 15:52 is seven minutes past 15:45 and eight short of 16:00, so the button settles on 15:45.
    dialogs->answerTime(QTime(15, 52));
    auto *time = dialog->findChild<QPushButton *>(QStringLiteral("paidFinishTimeButton"));
    click(time);
    ASSERT_TRUE(pumpUntil([&] { return time->text() == QStringLiteral("15:45"); }));
    // A finish before the scheduled end is described as no extra time, never as a negative amount,
    // and approval stays possible.
    EXPECT_EQ(extra->text(), QStringLiteral("No extra paid time beyond the scheduled finish."));
    click(dialog->findChild<QPushButton *>(QStringLiteral("overtimeApproveButton")));
    ASSERT_TRUE(pumpUntil([&] { return message(screen) == QStringLiteral("Overtime approved."); }));
    // The end sent is the rounded 15:45, not the 15:52 picked, and it goes in UTC. Auckland is 13
    // hours ahead in December, so this is 02:45 UTC on the same day.
    EXPECT_EQ(sentOnceTo(QStringLiteral("decide_attendance_overtime")),
              (Json{{"p_shift_id", kPendingAsked},
                    {"p_approve", true},
                    {"p_note", nullptr},
                    {"p_approved_end", local(9, 15, 45).toUtcIsoString().toStdString()}}));
}

} // namespace office_overtime_report_screen_test
