/*
 * Runs the office PMI page against a seeded backend with a fixed clock, and checks separately how
 * its metric cards wrap. The fixture prepares the backend and one vehicle, each test seeds the
 * rows it needs, and open() then builds the page and waits for loading to end. Seeding therefore
 * comes before open(). Results are read from child widgets found by object name, so renaming those
 * objects breaks the tests.
 */
#include "screens/office/maintenance/office_maintenance_pmi_screen.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "localbackend/local_backend.h"
#include "platform/json/json.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/maintenance/maintenance_schedule_dialogs.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"
#include "support/scripted_dialogs.h"
#include "widgets/office_shell_scope.h"

namespace office_maintenance_pmi_test {

using testsupport::kCompany;
using testsupport::pumpUntil;

// The rows the six cards sit in, top to bottom, each as many cards as it holds.
QList<int> pmiMetricRows(MaintenancePmiMetricsGrid &grid, int width)
{
    // The resize only takes effect on the cards once the layout has run, so pending events are
    // processed and the layout activated before any position is read.
    grid.resize(width, 400);
    QApplication::processEvents();
    grid.layout()->activate();
    // Cards with the same top edge share a row. QMap keeps its keys sorted, so the values come out
    // from the top row down: three different tops with two cards each give {2, 2, 2}.
    QMap<int, int> byTop;
    for (QWidget *card : grid.findChildren<QWidget *>(QStringLiteral("pmiMetricCard")))
        ++byTop[card->geometry().top()];
    return byTop.values();
}

TEST(MaintenancePmiMetricsGrid, SixInOneRowFrom720AndInPairsBelow)
{
    PmiDashboardMetrics metrics;
    metrics.pmisOverdue = 3;
    MaintenancePmiMetricsGrid grid(metrics);
    grid.show();
    EXPECT_EQ(pmiMetricRows(grid, 720), QList<int>({6}));
    EXPECT_EQ(pmiMetricRows(grid, 719), QList<int>({2, 2, 2}));
    // Widening the same grid again after 719 shows that it returns to one row, not only that it
    // starts out as one.
    EXPECT_EQ(pmiMetricRows(grid, 1000), QList<int>({6}));
}

class MaintenancePmiScreenTest : public testsupport::SignedInBackendFixture
{
protected:
    // The base set-up runs first because the clock and the seeding below both use the backend it
    // provides.
    void SetUp() override
    {
        SignedInBackendFixture::SetUp();
        // Pins today to 16 December 2026, so "due soon" and "this month" give the same counts
        // whenever the tests run.
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        van = platform::json::stringAt(seed(QStringLiteral("vehicles"),
                                            Json{{"company_id", kCompany},
                                                 {"registration", "SF23 VAN"},
                                                 {"latest_mileage", 10000}})
                                           .front(),
                                       "id");
    }

    // The page is destroyed before the base class tears down the backend it uses. The back handler
    // is cleared because it outlives a single test, and one test installs a lambda that refers to
    // its own local counter.
    void TearDown() override
    {
        screen.reset();
        OfficeNavigation::setBackHandler({});
        SignedInBackendFixture::TearDown();
    }

    // Seeds one schedule for the van and returns its id. It falls due on 20 December, four days
    // after the pinned date and inside the 14 reminder days, so a live PMI counts as due soon.
    QString schedule(const char *type, const char *title, bool archived = false)
    {
        Json row{{"company_id", kCompany}, {"vehicle_id", van},   {"schedule_type", type},
                 {"title", title},         {"reminder_days", 14}, {"next_due_date", "2026-12-20"},
                 {"created_by", office},   {"interval_value", 42}};
        if (archived)
            row["archived_at"] = "2026-12-01T08:00:00Z";
        return platform::json::stringAt(
            seed(QStringLiteral("vehicle_maintenance_items"), row).front(), "id");
    }

    // Returns void because ASSERT_TRUE needs that. Call it after seeding, and after installing any
    // back handler the test relies on.
    void open()
    {
        OfficeMaintenancePmiScreen::Options options;
        options.dialogs = &dialogs;
        screen = std::make_unique<OfficeMaintenancePmiScreen>(options, nullptr);
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        ASSERT_TRUE(pumpUntil([&] { return !screen->isLoading(); }));
    }

    // Looks for the label inside the named line, as the label's own name does not say which line
    // it belongs to. A missing widget gives an empty string, so the comparison fails instead of
    // dereferencing null.
    QString emptyText(const char *name) const
    {
        const QWidget *line = screen->findChild<QWidget *>(QString::fromLatin1(name));
        const QLabel *text
            = line ? line->findChild<QLabel *>(QStringLiteral("pmiEmptyText")) : nullptr;
        return text ? text->text() : QString();
    }

    // Declared before the page, which holds a pointer to it. Members are destroyed in reverse
    // order, so the dialogs outlive the page.
    testsupport::ScriptedDialogs dialogs;
    std::unique_ptr<OfficeMaintenancePmiScreen> screen;
    QString van;
};

TEST_F(MaintenancePmiScreenTest, AnEmptyWorkplaceShowsZeroCountsAndBothEmptyLines)
{
    // The workplace does hold rows: an MOT whose title mentions PMI, and an archived PMI. Both are
    // due within the reminder days, so zero counts show that the type decides, not the title, and
    // that archived schedules are left out.
    schedule("mot", "PMI-style MOT");
    schedule("preventative_maintenance_inspection", "Old PMI", true);
    open();
    QStringList counts;
    for (QLabel *count : screen->findChildren<QLabel *>(QStringLiteral("pmiMetricCount")))
        counts.append(count->text());
    EXPECT_EQ(counts, QStringList({"0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(emptyText("pmiSchedulesEmpty"), QStringLiteral("No PMI schedules configured."));
    EXPECT_EQ(emptyText("pmiHistoryEmpty"), QStringLiteral("No PMI completions yet."));
}

TEST_F(MaintenancePmiScreenTest, HistoryTintsItsResultsAndCompleteOpensThePmiForm)
{
    const QString pmi = schedule("preventative_maintenance_inspection", "Six-weekly PMI");
    // Listed newest first, because the loop below matches rows to the page's labels by index and
    // so also checks the history order.
    const struct
    {
        const char *result;
        const char *date;
        QColor colour;
    } inspections[] = {
        {"vehicle_removed_from_service", "2026-12-02", QColor(0xDC, 0x26, 0x26)},
        {"passed_with_advisories", "2026-11-20", QColor(0xF5, 0x9E, 0x0B)},
    };
    for (const auto &inspection : inspections)
        seed(QStringLiteral("pmi_completions"),
             Json{{"company_id", kCompany},
                  {"vehicle_id", van},
                  {"maintenance_item_id", pmi},
                  {"inspection_date", inspection.date},
                  {"odometer_at_inspection", 9800},
                  {"result", inspection.result},
                  {"completed_by", office}});
    open();
    const QList<QLabel *> results = screen->findChildren<QLabel *>(QStringLiteral("pmiResultText"));
    // Stops the test on a wrong count, since the loop uses the same index for the table of two
    // rows.
    ASSERT_EQ(results.size(), 2);
    for (qsizetype index = 0; index < results.size(); ++index) {
        SCOPED_TRACE(inspections[index].result);
        EXPECT_EQ(results.at(index)->text(), QString::fromLatin1(inspections[index].result));
        // QColor::name() gives the form "#dc2626", and ignoring case lets the style sheet write
        // the hex digits either way.
        EXPECT_TRUE(results.at(index)->styleSheet().contains(inspections[index].colour.name(),
                                                             Qt::CaseInsensitive));
    }
    // Of the two inspections only 2 December falls in the pinned month; 20 November does not. The
    // later one took the van out of service, so the older pass with advisories does not put it
    // back on the road.
    QStringList counts;
    for (QLabel *count : screen->findChildren<QLabel *>(QStringLiteral("pmiMetricCount")))
        counts.append(count->text());
    EXPECT_EQ(counts, QStringList({"0", "1", "0", "1", "0", "1"}))
        << "due soon, one inspection this month, the van off the road since it";

    auto *complete = screen->findChild<QPushButton *>(QStringLiteral("pmiCompleteButton"));
    ASSERT_NE(complete, nullptr);
    QTest::mouseClick(complete, Qt::LeftButton);
    MaintenanceCompletionFormDialog *form = nullptr;
    // The form may not be there straight after the click, so events are pumped until it exists and
    // is visible. The lambda stores the pointer for the checks that follow.
    ASSERT_TRUE(pumpUntil([&] {
        form = screen->findChild<MaintenanceCompletionFormDialog *>(
            QStringLiteral("maintenanceCompletionDialog"));
        return form != nullptr && form->isVisible();
    }));
    EXPECT_TRUE(form->isPmi());
    // Closes the form without submitting it, before the fixture destroys the page.
    form->reject();
}

TEST_F(MaintenancePmiScreenTest, BackLeavesThePageAsTheSystemBackDoes)
{
    int backs = 0;
    // Counts calls instead of navigating, so the test can tell that one click reaches the shared
    // back handler exactly once.
    OfficeNavigation::setBackHandler([&] { ++backs; });
    open();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("pmiBackButton")),
                      Qt::LeftButton);
    EXPECT_EQ(backs, 1);
}

} // namespace office_maintenance_pmi_test
