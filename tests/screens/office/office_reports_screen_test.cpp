/*
 * Exercises the office reports hub: its period chips, custom date pickers, summary tiles and
 * failure cards. Each test opens the page on a fixed clock, 10 December 2026 in Pacific/Auckland,
 * and drives it by clicks and scripted picker answers. A change of period starts a new load, so
 * the tests pump until content is back before they read labels, the period or the snapshot. The
 * request log is cleared before an action whenever a test needs to tell its requests from earlier
 * ones.
 */
#include "screens/office/reports/office_reports_screen.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/app_routes.h"
#include "screens/office/report_screen_fixture.h"
#include "support/await_task.h"
#include "widgets/async_state_card.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_period_bar.h"

namespace office_reports_screen_test {

using testsupport::pumpUntil;

class OfficeReportsScreenTest : public testsupport::ReportScreenFixture
{
protected:
    OfficeReportsScreen *openHub()
    {
        auto *screen = new OfficeReportsScreen(pageOptions(), nullptr);
        showPage(screen);
        // Content here includes a failed load: the refused-load test below also opens the page
        // through this helper and then finds its error card.
        EXPECT_TRUE(waitForContent(screen));
        return screen;
    }

    static QString periodLabel(QWidget *screen)
    {
        const auto *label = screen->findChild<QLabel *>(QStringLiteral("periodLabel"));
        // A missing label reads as an empty string, so the comparison fails without a crash.
        return label != nullptr ? label->text() : QString();
    }

    static QStringList tileTitles(QWidget *screen)
    {
        QStringList titles;
        for (const OfficeReportKpiTile *tile : screen->findChildren<OfficeReportKpiTile *>())
            titles.append(tile->label());
        return titles;
    }
};

TEST_F(OfficeReportsScreenTest, OpensOnThisCompanyWeekAndEveryPresetChipReloadsEvenTheSelectedOne)
{
    // 06:00 on the 10th in Auckland is 17:00 UTC on the 9th, so this shift has different dates in
    // company time and in UTC.
    seedShift({.id = QStringLiteral("7a000000-0000-4000-8000-000000000001"),
               .driverId = amy,
               .driverName = QStringLiteral("Amy Driver"),
               .start = local(10, 6),
               .checkIn = local(10, 6)});
    OfficeReportsScreen *screen = openHub();
    // The 10th is a Thursday, and the company week that holds it starts on Monday the 7th.
    EXPECT_EQ(periodLabel(screen), QStringLiteral("Week of 7 Dec 2026"));
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("periodZoneLabel"))->text(),
              QStringLiteral("Times shown in Pacific/Auckland"));
    ASSERT_TRUE(screen->shownSnapshot().has_value());
    EXPECT_EQ(screen->shownSnapshot()->attendance.total, 1);
    // Both custom days start as today, company time.
    EXPECT_EQ(screen->customStart(), local(10, 0));
    EXPECT_EQ(screen->customEnd(), local(10, 0));

    struct Case
    {
        const char *chip;
        ReportPeriodPreset preset;
    };
    // This week comes first because it is already selected, which makes its click the test of
    // reloading an unchanged preset. This month comes last because the label checked after the
    // loop depends on it.
    const Case cases[] = {{"presetThisWeekChip", ReportPeriodPreset::thisWeek},
                          {"presetTodayChip", ReportPeriodPreset::today},
                          {"presetThisMonthChip", ReportPeriodPreset::thisMonth}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.chip);
        // Without this the requests of the previous load would satisfy the wait below, and a chip
        // that did nothing would pass.
        backend().clearRequestLog();
        click(screen->findChild<QPushButton *>(QString::fromLatin1(c.chip)));
        EXPECT_TRUE(pumpUntil([&] {
            return !sentTo(QStringLiteral("list_attendance_office_deletes")).isEmpty()
                && waitForContent(screen);
        }));
        EXPECT_EQ(screen->preset(), c.preset);
        // Looked up again after the reload instead of keeping the pointer that was clicked.
        EXPECT_TRUE(screen->findChild<QPushButton *>(QString::fromLatin1(c.chip))
                        ->property("selected")
                        .toBool());
    }
    EXPECT_EQ(periodLabel(screen), QStringLiteral("December 2026"));
}

TEST_F(OfficeReportsScreenTest, CustomDaysArriveAsCompanyMidnightOfTheDayPicked)
{
    OfficeReportsScreen *screen = openHub();
    click(screen->findChild<QPushButton *>(QStringLiteral("presetCustomChip")));
    // The custom day buttons appear only once the custom preset is chosen, so they have to be
    // awaited.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->findChild<QPushButton *>(QStringLiteral("customStartButton")) != nullptr;
    }));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("customStartButton"))->text(),
              QStringLiteral("Start: 10/12/2026"));

    // The answer is set before the click that opens the picker. January lies well before the end
    // day of 10 December, so the resulting range is valid.
    dialogs->answerDate(QDate(2026, 1, 6));
    click(screen->findChild<QPushButton *>(QStringLiteral("customStartButton")));
    // Midnight of the picked day in company time, which for Auckland is 11:00 UTC on 5 January.
    // Treating the picked date as UTC midnight would miss this by 13 hours.
    const platform::DateTime sixthOfJanuary
        = companyClock().combineLocal(QDate(2026, 1, 6), 0, 0).instant();
    ASSERT_TRUE(pumpUntil([&] { return screen->customStart() == sixthOfJanuary; }));
    ASSERT_EQ(dialogs->dateQuestions().size(), 1);
    // The picker opens on the start day held before the change, not on the day about to be picked.
    EXPECT_EQ(dialogs->dateQuestions().first().initial, QDate(2026, 12, 10));
    EXPECT_EQ(dialogs->dateQuestions().first().first, QDate(2020, 1, 1));
    EXPECT_EQ(dialogs->dateQuestions().first().last, QDate(2100, 1, 1));
    EXPECT_EQ(dialogs->dateQuestions().first().helpText,
              QStringLiteral("Select date (Pacific/Auckland)"));
    // The day comes first in the label: 06/01/2026 is 6 January.
    ASSERT_TRUE(pumpUntil([&] {
        const auto *start = screen->findChild<QPushButton *>(QStringLiteral("customStartButton"));
        return start != nullptr && start->text() == QStringLiteral("Start: 06/01/2026");
    }));
    // The stored custom start changes before the new period has loaded, so the period itself is
    // awaited separately.
    EXPECT_TRUE(pumpUntil([&] {
        return waitForContent(screen) && screen->period()->start().instant() == sixthOfJanuary;
    }));

    // A dismissed picker changes nothing.
    dialogs->answerDate(std::nullopt);
    click(screen->findChild<QPushButton *>(QStringLiteral("customEndButton")));
    // A dismissal leaves nothing new on the page to wait for, so the recorded second question
    // shows that the picker was opened.
    ASSERT_TRUE(pumpUntil([&] { return dialogs->dateQuestions().size() == 2; }));
    EXPECT_EQ(dialogs->dateQuestions().at(1).initial, QDate(2026, 12, 10));
    EXPECT_EQ(screen->customEnd(), local(10, 0));
}

TEST_F(OfficeReportsScreenTest, AnEndBeforeTheStartSaysSoAndKeepsThePeriodShown)
{
    OfficeReportsScreen *screen = openHub();
    click(screen->findChild<QPushButton *>(QStringLiteral("presetCustomChip")));
    ASSERT_TRUE(waitForContent(screen));
    // A copy, so that it keeps the old range for the comparison after the rejected change.
    const ReportDateRange before = *screen->period();
    // The start is still today, the 10th, so an end on the 8th gives a backwards range.
    dialogs->answerDate(QDate(2026, 12, 8));
    click(screen->findChild<QPushButton *>(QStringLiteral("customEndButton")));
    ASSERT_TRUE(pumpUntil([&] { return !message(screen).isEmpty(); }));
    EXPECT_EQ(message(screen),
              QStringLiteral("Unable to resolve period: Invalid argument(s): Custom range end must "
                             "be on or after start"));
    // A rejected range must leave both the period and the loaded figures in place, so the page
    // never shows an empty report because of a bad date.
    EXPECT_EQ(*screen->period(), before);
    EXPECT_TRUE(screen->shownSnapshot().has_value());
}

TEST_F(OfficeReportsScreenTest, TilesOpenTheirReportsAndTheDisclaimerFollows)
{
    OfficeReportsScreen *screen = openHub();
    const QStringList titles = tileTitles(screen);
    // Pins the number of tiles; only three of the twelve have their destination checked below.
    ASSERT_EQ(titles.size(), 12);
    EXPECT_NE(screen->findChild<OfficeReportDisclaimer *>(), nullptr);
    const struct
    {
        const char *title;
        QString route;
    } cases[] = {{"Attendance", AppRoutes::officeReportsAttendance},
                 {"Overtime requests", AppRoutes::officeReportsOvertime},
                 {"Driver compliance", AppRoutes::officeReportsCompliance}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        // Cleared for each case, so the list must end up with exactly one route. Two tiles sharing
        // a label would both be clicked and fail the comparison.
        visited.clear();
        for (OfficeReportKpiTile *tile : screen->findChildren<OfficeReportKpiTile *>()) {
            if (tile->label() == QLatin1String(c.title))
                click(tile);
        }
        EXPECT_EQ(visited, QStringList{c.route});
    }
}

TEST_F(OfficeReportsScreenTest, AFailedLoadShowsItsCardAndAFailedClockKeepsThePeriodLoading)
{
    // Set before the page opens, so its very first load meets the refusal.
    refuse(QStringLiteral("list_attendance_office_deletes"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    OfficeReportsScreen *screen = openHub();
    QStringList cards;
    for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>())
        cards.append(card->message());
    // One refused call fails the whole load: a single card stands in for the report and no partial
    // snapshot is kept.
    ASSERT_EQ(cards.size(), 1);
    EXPECT_TRUE(cards.first().startsWith(QStringLiteral("Unable to load reports: ")))
        << cards.first().toStdString();
    EXPECT_FALSE(screen->shownSnapshot().has_value());

    // Without its company the page cannot know its clock: it stays on the period's loading card
    // and says nothing.
    backend().clearTable(QStringLiteral("companies"));
    backend().clearRequestLog();
    // Opened by hand because openHub() expects content, and this page is meant to stay on its
    // loading cards.
    auto *again = new OfficeReportsScreen(pageOptions(), nullptr);
    showPage(again);
    // The log was cleared above, so this request belongs to the second page. Waiting for its
    // answer keeps the checks below from passing merely because the page had not yet asked.
    ASSERT_TRUE(pumpUntil([&] {
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path.endsWith(QStringLiteral("/companies")) && request.status != 0)
                return true;
        }
        return false;
    }));
    // Gives the page time to react to the company answer; an error card or message would have
    // appeared by then.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    QStringList loading;
    for (const AsyncStateCard *card : again->findChildren<AsyncStateCard *>()) {
        EXPECT_TRUE(card->isLoading());
        loading.append(card->message());
    }
    // Both cards are still loading, since the reports cannot be fetched until the period is known.
    EXPECT_EQ(loading, (QStringList{"Loading report period...", "Loading reports..."}));
    EXPECT_EQ(again->findChild<ReportPeriodBar *>(), nullptr);
    EXPECT_TRUE(message(again).isEmpty());
}

} // namespace office_reports_screen_test
