/*
 * Checks the area in which a report page shows its loading card, its failure card or its report,
 * and the choice between a table and rows. The fixture opens an area whose report and table
 * callbacks count their calls, so a test sees not just which form is shown but how often it was
 * built. Build platform and window width together decide the form. The platform override is shared
 * state, set before an area is opened and cleared after each test.
 */
#include "widgets/office_reports/office_report_area.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "app/target_platform.h"
#include "support/await_task.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"

namespace office_report_area_test {

using testsupport::pumpUntil;

// An area alone in a window of the case's width, as a report page lays it, with a report of two
// entries whose table and rows count how often they are built.
class OfficeReportAreaTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A test may have deleted the window already; the QPointer is null then, and deleting null
        // does nothing.
        delete window.data();
        // The override would otherwise carry over into the next test.
        setBuildTargetPlatformForTests(std::nullopt);
    }

    // Opens a window with a fresh area, still in its loading state; a test calls showReport() to
    // have the report built. With none set the report says that it has no entries. The report
    // callback reaches the area through the member, so it may run only after the constructor has
    // returned and the member is assigned.
    OfficeReportArea *open(int width, bool none = false)
    {
        window = new QWidget;
        auto *layout = new QVBoxLayout(window);
        area = new OfficeReportArea(
            {.name = QStringLiteral("testReportArea"),
             .loadingText = QStringLiteral("Loading things..."),
             .failurePrefix = QStringLiteral("Unable to load things: "),
             .report = [this, none] {
                 // Counts every time the area lays its report out, whichever form it takes.
                 ++reportBuilds;
                 return area->entries({.none = none,
                                       .emptyIcon = QStringLiteral("info"),
                                       .emptyText = QStringLiteral("Nothing this period."),
                                       .table =
                                           [this] {
                                               // Counts apart from the report, as the table is
                                               // built only for the wide form.
                                               ++tableBuilds;
                                               auto *table = new QLabel(
                                                   QStringLiteral("Driver  Depot  Net"));
                                               table->setObjectName(QStringLiteral("testTable"));
                                               return table;
                                           },
                                       .rows =
                                           [] {
                                               return QList<OfficeReportDataRow::Options>{
                                                   {.title = QStringLiteral("Alice Driver"),
                                                    .subtitle = QStringLiteral("North depot")},
                                                   {.title = QStringLiteral("Ben Driver"),
                                                    .subtitle = QStringLiteral("South depot")}};
                                           },
                                       .rowName = QStringLiteral("testRow"),
                                       .listName = QStringLiteral("testRows")});
             }});
        layout->addWidget(area);
        // The stretch takes the spare height, so the area is not pulled to the full height of the
        // window.
        layout->addStretch();
        window->resize(width, 700);
        window->show();
        return area;
    }

    void resizeTo(int width)
    {
        window->resize(width, 700);
        // Delivers the resize, so that the area has seen the new width before the next check.
        QApplication::processEvents();
    }

    QList<OfficeReportDataRow *> rows() const
    {
        return area->findChildren<OfficeReportDataRow *>(QStringLiteral("testRow"));
    }

    QWidget *table() const { return area->findChild<QWidget *>(QStringLiteral("testTable")); }

    // Turns null by itself when a test deletes the window, which keeps TearDown() from deleting it
    // twice.
    QPointer<QWidget> window;
    OfficeReportArea *area = nullptr;
    int reportBuilds = 0;
    int tableBuilds = 0;
};

TEST_F(OfficeReportAreaTest, TheDesktopKeepsTheTableAndThePhoneTakesRowsBelowItsDesktopWidth)
{
    struct Case
    {
        TargetPlatform platform;
        int width;
        OfficeReportArea::Form form;
    };
    // Both platforms are tried at the same three widths. The desktop keeps the wide form at each
    // of them, while the phone goes from compact through narrow to wide as the width grows.
    const Case cases[] = {
        {TargetPlatform::desktop, testsupport::kPhoneWidth, OfficeReportArea::Form::wide},
        {TargetPlatform::desktop, 800, OfficeReportArea::Form::wide},
        {TargetPlatform::desktop, 1280, OfficeReportArea::Form::wide},
        {TargetPlatform::phone, testsupport::kPhoneWidth, OfficeReportArea::Form::compact},
        {TargetPlatform::phone, 800, OfficeReportArea::Form::narrow},
        {TargetPlatform::phone, 1280, OfficeReportArea::Form::wide},
    };
    for (const Case &item : cases) {
        SCOPED_TRACE(targetPlatformName(item.platform).toStdString() + " at "
                     + std::to_string(item.width));
        // Set before the area is opened, so that the area is built for the case's platform.
        setBuildTargetPlatformForTests(item.platform);
        // The fixture lives through all the cases, so the count of an earlier one has to be
        // cleared.
        tableBuilds = 0;
        open(item.width)->showReport();
        QApplication::processEvents();
        EXPECT_EQ(area->form(), item.form);
        EXPECT_EQ(area->state(), OfficeReportArea::State::report);
        if (item.form == OfficeReportArea::Form::wide) {
            EXPECT_NE(table(), nullptr);
            EXPECT_TRUE(rows().isEmpty());
        } else {
            // Rows are built in place of the table, never beside it.
            EXPECT_EQ(table(), nullptr);
            EXPECT_EQ(tableBuilds, 0);
            ASSERT_EQ(rows().size(), 2);
            EXPECT_EQ(rows().at(0)->title(), QStringLiteral("Alice Driver"));
            // Narrow and compact both show rows; the flag on each row is what tells them apart.
            for (const OfficeReportDataRow *row : rows())
                EXPECT_EQ(row->isCompact(), item.form == OfficeReportArea::Form::compact);
            EXPECT_NE(area->findChild<QWidget *>(QStringLiteral("testRows")), nullptr);
        }
        EXPECT_EQ(testsupport::sidewaysOverflow(window), "");
        // Closes this case's window before the next pass opens its own; after the last pass
        // TearDown() finds a null pointer.
        delete window.data();
    }
}

TEST_F(OfficeReportAreaTest, ShowsItsLoadingAndFailureCardsAndTheEmptyCardInPlaceOfEntries)
{
    // No state is asked for here: the loading card is what a new area shows by itself.
    open(1280, true);
    auto *loading = area->findChild<AsyncStateCard *>();
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isLoading());
    EXPECT_EQ(loading->message(), QStringLiteral("Loading things..."));
    EXPECT_EQ(area->state(), OfficeReportArea::State::loading);

    area->showFailure(QStringLiteral("the network is down"));
    // Exactly one card: the failure takes the place of the loading card and is not added below it.
    ASSERT_EQ(area->findChildren<AsyncStateCard *>().size(), 1);
    EXPECT_FALSE(area->findChild<AsyncStateCard *>()->isLoading());
    EXPECT_EQ(area->findChild<AsyncStateCard *>()->message(),
              QStringLiteral("Unable to load things: the network is down"));
    EXPECT_EQ(area->state(), OfficeReportArea::State::failed);

    area->showReport();
    // Nothing to list: the empty card, and neither form is built.
    ASSERT_EQ(area->findChildren<AsyncStateCard *>().size(), 1);
    // The empty card is of the same class as the loading and failure cards, so its message is what
    // identifies it.
    EXPECT_EQ(area->findChild<AsyncStateCard *>()->message(),
              QStringLiteral("Nothing this period."));
    EXPECT_EQ(table(), nullptr);
    EXPECT_EQ(tableBuilds, 0);
    EXPECT_TRUE(rows().isEmpty());

    // An area that has shown its report can go back to loading, and the empty card has to make
    // way.
    area->showLoading();
    EXPECT_EQ(area->findChildren<AsyncStateCard *>().size(), 1);
    EXPECT_TRUE(area->findChild<AsyncStateCard *>()->isLoading());
}

TEST_F(OfficeReportAreaTest, AWidthThatCrossesIntoAnotherFormLaysTheReportAgainAndNoOtherDoes)
{
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    open(1280)->showReport();
    QApplication::processEvents();
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(reportBuilds, 1);

    // 1280 and 1100 are both wide on the phone, so the table stays and the report is not built
    // again.
    resizeTo(1100);
    EXPECT_EQ(reportBuilds, 1);
    EXPECT_NE(table(), nullptr);

    resizeTo(testsupport::kPhoneWidth);
    // The new layout may follow on a later event-loop turn, so the test waits for the table to go
    // before it counts: the second build is the one with rows.
    EXPECT_TRUE(pumpUntil([this] { return table() == nullptr; }));
    EXPECT_EQ(reportBuilds, 2);
    ASSERT_EQ(rows().size(), 2);
    EXPECT_TRUE(rows().at(0)->isCompact());
    EXPECT_EQ(testsupport::sidewaysOverflow(window), "");

    resizeTo(1280);
    EXPECT_TRUE(pumpUntil([this] { return table() != nullptr; }));
    // One build for each form laid out: wide, compact, and wide again.
    EXPECT_EQ(reportBuilds, 3);

    // While it loads or has failed there is no report to lay again.
    area->showFailure(QStringLiteral("offline"));
    resizeTo(testsupport::kPhoneWidth);
    // The same step down in width caused a build earlier; with the failure card showing, the count
    // has to stay at 3.
    EXPECT_EQ(reportBuilds, 3);
    EXPECT_EQ(area->state(), OfficeReportArea::State::failed);
}

} // namespace office_report_area_test
