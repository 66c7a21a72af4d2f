/*
 * Builds the report page widgets directly, drives them with synthetic clicks and keys, and reads
 * back their children by object name. Callbacks passed in the options write into local counters
 * and lists, which the tests then compare with what was expected. The period bar takes its dates
 * from a company clock in Auckland; the test about custom days also fixes the platform clock and
 * resets it at the end. Date picking is asynchronous: the answer is queued in the scripted dialogs
 * before the click, and the event loop is pumped until the question or the result appears.
 */
#include "widgets/office_reports/office_report_blocks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/office_reports/report_export_bar.h"
#include "widgets/office_reports/report_period_bar.h"

namespace office_report_blocks_test {

using testsupport::pumpUntil;

// Auckland is 13 hours ahead of UTC in December and January, so a date worked out in UTC by
// mistake is the wrong day for more than half of the day.
CompanyClock reportBlocksClock()
{
    return CompanyClock::forTimezone(QStringLiteral("Pacific/Auckland"));
}

// Texts come in the order findChildren returns the buttons, so comparing the list checks their
// order as well as which ones exist.
QStringList buttonTexts(const QWidget &root)
{
    QStringList texts;
    for (const QPushButton *button : root.findChildren<QPushButton *>())
        texts.append(button->text());
    return texts;
}

TEST(ReportExportBar, OffersWhatItIsGivenAndShowsBusyOnTheCsvButton)
{
    int csvClicks = 0;
    ReportExportBar csvOnly({.onCsv = [&] { ++csvClicks; }});
    EXPECT_EQ(buttonTexts(csvOnly), QStringList{"Download CSV"});
    auto *csv = csvOnly.findChild<QPushButton *>(QStringLiteral("downloadCsvButton"));
    QTest::mouseClick(csv, Qt::LeftButton);
    EXPECT_EQ(csvClicks, 1);

    // Busy has to disable the button as well as put a spinner inside it; the count staying at 1
    // after another click shows that the press was ignored.
    csvOnly.setBusy(true);
    EXPECT_FALSE(csv->isEnabled());
    EXPECT_NE(csv->findChild<ProgressSpinner *>(QStringLiteral("exportBusySpinner")), nullptr);
    QTest::mouseClick(csv, Qt::LeftButton);
    EXPECT_EQ(csvClicks, 1);
    csvOnly.setBusy(false);
    EXPECT_TRUE(csv->isEnabled());
    // No events are processed between setBusy(false) and this lookup, so the spinner must already
    // be gone from the button's children, not just hidden or waiting for a deferred delete.
    EXPECT_EQ(csv->findChild<ProgressSpinner *>(), nullptr);

    // Busy can also be given at construction, and it then disables all three buttons, not just the
    // CSV one.
    ReportExportBar all({.onCsv = [] {}, .onPdf = [] {}, .onPrint = [] {}, .busy = true});
    EXPECT_EQ(buttonTexts(all), (QStringList{"Download CSV", "Download PDF", "Print PDF"}));
    for (const QPushButton *button : all.findChildren<QPushButton *>())
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
}

TEST(ReportPeriodBar, CustomButtonsReadPickUntilDaysAreSetThenShowThemInCompanyTime)
{
    // 23:30 UTC on 9 December is already the 10th in Auckland.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 9, 23, 30));
    const CompanyClock clock = reportBlocksClock();
    auto dialogs = std::make_shared<testsupport::ScriptedDialogs>();
    std::optional<platform::DateTime> picked;
    ReportPeriodBar::Options options;
    options.preset = ReportPeriodPreset::custom;
    options.clock = clock;
    options.dialogs = dialogs;
    options.onCustomEnd = [&](platform::DateTime day) { picked = day; };
    auto empty = std::make_unique<ReportPeriodBar>(options);
    EXPECT_EQ(empty->findChild<QPushButton *>(QStringLiteral("customStartButton"))->text(),
              QStringLiteral("Pick start"));
    EXPECT_EQ(empty->findChild<QPushButton *>(QStringLiteral("customEndButton"))->text(),
              QStringLiteral("Pick end"));

    // With no custom day the end picker opens on today's company date; dismissing calls nothing.
    dialogs->answerDate(std::nullopt);
    // The answer above is queued first because the click leads straight to the question. An empty
    // optional plays a dismissed dialog.
    QTest::mouseClick(empty->findChild<QPushButton *>(QStringLiteral("customEndButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return dialogs->dateQuestions().size() == 1; }));
    // 23:30 UTC plus 13 hours is 12:30 on the 10th, so a picker opened on the UTC date would show
    // the 9th here.
    EXPECT_EQ(dialogs->dateQuestions().first().initial, QDate(2026, 12, 10));
    EXPECT_FALSE(picked.has_value());

    // Midnight on 6 January in Auckland is 11:00 UTC on the 5th. The button reads 06/01/2026 only
    // if the instant is turned back into company time.
    options.customStart = clock.combineLocal(QDate(2026, 1, 6), 0, 0).instant();
    ReportPeriodBar withStart(options);
    EXPECT_EQ(withStart.findChild<QPushButton *>(QStringLiteral("customStartButton"))->text(),
              QStringLiteral("Start: 06/01/2026"));
    // The end picker falls back to the custom start.
    dialogs->answerDate(QDate(2026, 1, 8));
    QTest::mouseClick(withStart.findChild<QPushButton *>(QStringLiteral("customEndButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return picked.has_value(); }));
    // Both bars share one dialogs object, so index 0 is the question dismissed earlier and index 1
    // is this one.
    EXPECT_EQ(dialogs->dateQuestions().at(1).initial, QDate(2026, 1, 6));
    // The picked day is reported as the instant of its midnight in company time: 8 January becomes
    // 11:00 UTC on the 7th.
    EXPECT_EQ(*picked, clock.combineLocal(QDate(2026, 1, 8), 0, 0).instant());
    // The fixed time is set through a static call, so without this later tests would still run at
    // 9 December 2026.
    platform::Clock::reset();
}

TEST(ReportPeriodBar, EveryChipReportsItsPresetAndOnlyCustomShowsTheDayButtons)
{
    QList<ReportPeriodPreset> chosen;
    ReportPeriodBar::Options options;
    options.preset = ReportPeriodPreset::thisWeek;
    options.clock = reportBlocksClock();
    options.onPreset = [&](ReportPeriodPreset preset) { chosen.append(preset); };
    ReportPeriodBar bar(options);
    // The day buttons are not created at all under another preset; a hidden button would still be
    // found by name.
    EXPECT_EQ(bar.findChild<QPushButton *>(QStringLiteral("customStartButton")), nullptr);
    // The first chip clicked is the preset already selected, so the expected list also requires
    // that a repeated choice is reported.
    for (const char *name :
         {"presetThisWeekChip", "presetTodayChip", "presetThisMonthChip", "presetCustomChip"})
        QTest::mouseClick(bar.findChild<QPushButton *>(QString::fromLatin1(name)), Qt::LeftButton);
    EXPECT_EQ(
        chosen,
        (QList<ReportPeriodPreset>{ReportPeriodPreset::thisWeek, ReportPeriodPreset::today,
                                   ReportPeriodPreset::thisMonth, ReportPeriodPreset::custom}));
    // Four clicks later the mark is still on the preset from the options: a click reports a
    // choice, and the bar does not move its own selection.
    EXPECT_TRUE(bar.findChild<QPushButton *>(QStringLiteral("presetThisWeekChip"))
                    ->property("selected")
                    .toBool());
    EXPECT_FALSE(bar.findChild<QPushButton *>(QStringLiteral("presetTodayChip"))
                     ->property("selected")
                     .toBool());
}

TEST(OfficeReportFilterDropdown, TheAllItemStandsForNoneAndTheFieldShrinksToANarrowSpace)
{
    std::vector<std::optional<AttendanceStatus>> chosen;
    OfficeReportFilterField *field = OfficeReportFilterDropdown<AttendanceStatus>::create(
        QStringLiteral("Status"), QStringLiteral("All statuses"), AttendanceStatus::late,
        {{AttendanceStatus::missed, QStringLiteral("Missed")},
         {AttendanceStatus::late, QStringLiteral("Late")}},
        [&](std::optional<AttendanceStatus> status) { chosen.push_back(status); });
    QWidget narrow;
    auto *layout = new QHBoxLayout(&narrow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field);
    narrow.resize(150, 80);
    narrow.show();
    QComboBox *combo = field->comboBox();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Late"));
    EXPECT_LE(field->width(), 150);
    // Index 0 is the all item and the given items follow from 1, so 1 gives missed and 0 gives an
    // empty optional. QComboBox emits activated for a user's choice and not for setCurrentIndex,
    // hence the signal sent by hand.
    for (const int index : {1, 0}) {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    EXPECT_EQ(
        chosen,
        (std::vector<std::optional<AttendanceStatus>>{AttendanceStatus::missed, std::nullopt}));
    // With 600 px on offer the field grows to its preferred width and no further. The new geometry
    // comes with a later layout pass, so the check has to pump.
    narrow.resize(600, 80);
    EXPECT_TRUE(
        pumpUntil([&] { return field->width() == OfficeReportFilterField::preferredWidth; }));
}

TEST(OfficeReportListSurface, DividesConsecutiveRowsOnly)
{
    for (const int rows : {1, 3}) {
        SCOPED_TRACE(rows);
        QList<QWidget *> widgets;
        for (int i = 0; i < rows; ++i)
            widgets.append(
                new OfficeReportDataRow({.title = QStringLiteral("Row"), .subtitle = QString()}));
        OfficeReportListSurface surface(widgets);
        // One row needs no divider and three rows need two, so nothing is drawn above the first
        // row or below the last.
        EXPECT_EQ(surface.findChildren<QFrame *>(QStringLiteral("reportDivider")).size(), rows - 1);
    }
}

TEST(OfficeReportKpiTile, OnlyATileWithATapIsAControl)
{
    int taps = 0;
    OfficeReportKpiTile tappable({.label = QStringLiteral("Attendance"),
                                  .value = QStringLiteral("60%"),
                                  .onTap = [&] { ++taps; }});
    OfficeReportKpiTile inert({.label = QStringLiteral("Expected"), .value = QStringLiteral("10")});
    tappable.show();
    inert.show();
    EXPECT_NE(tappable.findChild<QWidget *>(QStringLiteral("kpiTileChevron")), nullptr);
    EXPECT_EQ(inert.findChild<QWidget *>(QStringLiteral("kpiTileChevron")), nullptr);
    QTest::mouseClick(&tappable, Qt::LeftButton);
    QTest::keyClick(&tappable, Qt::Key_Return);
    // This tile was given no onTap, so the click has nothing to call and must simply pass without
    // effect.
    QTest::mouseClick(&inert, Qt::LeftButton);
    // One tap comes from the mouse and one from Return, so the tile answers the keyboard as well
    // as the pointer.
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(inert.focusPolicy(), Qt::NoFocus);
}

} // namespace office_report_blocks_test
