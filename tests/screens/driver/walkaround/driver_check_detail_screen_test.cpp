/*
 * Drives the walkaround check detail page through real routing against a faked backend and reads
 * the result off its widgets. Each test seeds rows, calls open() to build a router and view and
 * wait for loading to end, then compares label texts, card counts and the router's location. Rows
 * have to be seeded before open(), because the helper returns only once the page has finished
 * loading. Missing widgets are turned into marker strings, so a table of cases can expect absence
 * in the same way as text.
 */
#include "screens/driver/walkaround/driver_check_detail_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

#include "app/app_routes.h"
#include "app/ui/app_router.h"
#include "platform/routing/router.h"
#include "platform/ui/router_view.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "widgets/async_state_card.h"

namespace driver_check_detail_screen_test {

namespace {

using checkstest::kCompanyA;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kCheck = QStringLiteral("7c000000-0000-4000-8000-000000000001");
const QString kDefectA = QStringLiteral("8d000000-0000-4000-8000-000000000001");
// Listed in the check's defect_ids but never seeded into the defects table, so it stands for a
// defect that no longer exists.
const QString kDeletedDefect = QStringLiteral("8d000000-0000-4000-8000-0000000000ff");

// Builds one answer of checklist_snapshot. Its notes key is camelCase, unlike the snake_case
// columns of the row that holds it.
Json snapshotItem(const char *id, const char *section, const char *title, const char *status,
                  const char *notes = "")
{
    return Json{{"id", id},
                {"section", section},
                {"title", title},
                {"status", status},
                {"defectNotes", notes}};
}

class DriverCheckDetailTest : public checkstest::ChecksBackendFixture
{
protected:
    // The view was built from a reference to the router, so it is destroyed first, and the backend
    // fixture goes last, after both.
    void TearDown() override
    {
        view.reset();
        router.reset();
        ChecksBackendFixture::TearDown();
    }

    // Seeds a complete check after laying the given keys over the defaults. A key given as null
    // replaces the default with null rather than removing it, and an empty object leaves the row
    // as it stands.
    void seedCheck(Json changes)
    {
        // The driver name is padded so that trimming shows in the label, and 1080 seconds gives
        // the 18 minutes expected later. There is no end_mileage here, so a case has to add it.
        Json row{{"id", kCheck},
                 {"company_id", kCompanyA},
                 {"vehicle_id", kVan},
                 {"registration_snapshot", "AB12 CDE"},
                 {"driver_id", amy},
                 {"driver_name_snapshot", "  Amy Driver "},
                 {"mileage", 84210},
                 {"started_at", "2026-12-15T07:40:00Z"},
                 {"submitted_at", "2026-12-15T07:58:00Z"},
                 {"status", "defectReported"},
                 {"duration_seconds", 1080},
                 {"defect_ids", Json::array({kDeletedDefect, kDefectA})},
                 {"checklist_snapshot",
                  Json::array({snapshotItem("mirrors", "Outside the vehicle", "Mirrors", "fault",
                                            "Cracked nearside glass"),
                               snapshotItem("horn", "From the driver's seat", "Horn", "clear")})}};
        row.update(changes);
        seed(QStringLiteral("walkaround_checks"), row);
    }

    // Enters through the history and pushes the check on top, so the detail page has a page
    // beneath it. The wait tests screen() for null first, since the page may not exist yet.
    void open(const QString &checkId)
    {
        router = std::make_unique<platform::Router>(appRouteTable());
        view = std::make_unique<platform::ui::RouterView>(*router);
        view->resize(420, 1000);
        router->go(AppRoutes::driverHistory);
        router->push(AppRoutes::driverCheck(checkId));
        view->show();
        ASSERT_TRUE(pumpUntil([&] { return screen() && !screen()->isLoading(); }));
    }

    DriverCheckDetailScreen *screen() const { return view->findChild<DriverCheckDetailScreen *>(); }
    // Absent means that no such label exists. A label that exists but is hidden would still return
    // its text.
    QString textOf(const char *name) const
    {
        auto *label = screen()->findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<absent>");
    }
    QString stateMessage() const
    {
        auto *card = screen()->findChild<AsyncStateCard *>();
        return card ? card->message() : QStringLiteral("<none>");
    }

    std::unique_ptr<platform::Router> router;
    std::unique_ptr<platform::ui::RouterView> view;
};

TEST_F(DriverCheckDetailTest, ASubmittedCheckShowsItsSummaryFoundDefectsAndEveryAnswer)
{
    seed(QStringLiteral("defects"),
         Json{{"id", kDefectA},
              {"company_id", kCompanyA},
              {"vehicle_id", kVan},
              {"check_id", kCheck},
              {"checklist_item_id", "mirrors"},
              {"category", "Mirrors"},
              {"description", "Cracked nearside glass"},
              {"severity", "minor"},
              {"status", "open"},
              {"reported_at", "2026-12-15T07:58:00Z"}});
    seedCheck(Json::object());
    open(kCheck);
    EXPECT_EQ(stateMessage(), QStringLiteral("<none>"));
    EXPECT_EQ(textOf("registrationLabel"), QStringLiteral("AB12 CDE"));
    EXPECT_EQ(textOf("checkedByLabel"), QStringLiteral("Checked by Amy Driver"));
    EXPECT_EQ(textOf("durationLabel"), QStringLiteral("Duration 18 min"));
    EXPECT_EQ(textOf("endMileageLabel"), QStringLiteral("<absent>"));
    // Two ids are listed but only kDefectA has a row, hence one card.
    EXPECT_EQ(screen()->findChildren<QWidget *>(QStringLiteral("defectCard")).size(), 1)
        << "the deleted defect is skipped";
    // Both answers get a row, the clear one as well as the fault.
    EXPECT_EQ(screen()->findChildren<QWidget *>(QStringLiteral("checkItemRow")).size(), 2);

    auto *history = screen()->findChild<QPushButton *>(QStringLiteral("vehicleHistoryButton"));
    ASSERT_NE(history, nullptr);
    QTest::mouseClick(history, Qt::LeftButton);
    EXPECT_EQ(router->currentLocation(),
              AppRoutes::driverVehicleHistoryFor(kVan, QStringLiteral("AB12 CDE")));
}

// Each case changes one column and checks one label. For duration, zero and null differ: zero
// still shows a line, while null drops it.
TEST_F(DriverCheckDetailTest, OptionalLinesFollowWhatTheCheckRecorded)
{
    struct Case
    {
        const char *name;
        Json changes;
        const char *label;
        QString expected;
    };
    const std::vector<Case> cases{
        {"no submission time: finished at the start", Json{{"submitted_at", nullptr}},
         "finishedLabel", QStringLiteral("<same as started>")},
        {"zero duration", Json{{"duration_seconds", 0}}, "durationLabel",
         QStringLiteral("Duration Not recorded")},
        {"no duration", Json{{"duration_seconds", nullptr}}, "durationLabel",
         QStringLiteral("<absent>")},
        {"blank name", Json{{"driver_name_snapshot", "  "}}, "checkedByLabel",
         QStringLiteral("<absent>")},
        {"zero start mileage", Json{{"mileage", 0}}, "mileageLabel", QStringLiteral("<absent>")},
        {"zero end mileage", Json{{"end_mileage", 0}}, "endMileageLabel",
         QStringLiteral("<absent>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case seeds a check with the same id, so the previous row has to go first.
        backend().clearTable(QStringLiteral("walkaround_checks"));
        seedCheck(c.changes);
        open(kCheck);
        // The marker is resolved from the page itself: the finished line must equal the started
        // line with only the leading word changed, so no formatted time is written into the test.
        const QString expected = c.expected == QLatin1String("<same as started>")
            ? textOf("startedLabel").replace(QStringLiteral("Started"), QStringLiteral("Finished"))
            : c.expected;
        EXPECT_EQ(textOf(c.label), expected);
        // This test seeds no defects, so neither listed id finds a row and no card appears.
        EXPECT_TRUE(screen()->findChildren<QWidget *>(QStringLiteral("defectCard")).isEmpty());
    }
}

// The id opened here is never seeded, so loading ends with a message instead of a check, and the
// back button must still work from that state.
TEST_F(DriverCheckDetailTest, AnUnknownCheckSaysSoAndBackAlwaysLeadsToTheHistory)
{
    open(QStringLiteral("7c000000-0000-4000-8000-0000000000aa"));
    EXPECT_EQ(stateMessage(), QStringLiteral("This check could not be found."));
    QTest::mouseClick(screen()->findChild<QToolButton *>(QStringLiteral("backButton")),
                      Qt::LeftButton);
    EXPECT_EQ(router->currentLocation(), AppRoutes::driverHistory);
}

} // namespace

} // namespace driver_check_detail_screen_test
