/*
 * Builds the compact dashboard content straight from hand-made records and checks what ends up in
 * its widget tree, with no sign-in and no screen around it. A test starts from dayFields(), adds
 * shifts, attendance or hidden sections, freezes the result with record() and hands it to
 * OfficeDashboardCompactContent in its scroll or fill form. Widgets are then found by object name,
 * so renaming one in the content breaks the lookups here. Tests that measure geometry show the
 * widget and wait for it to be exposed first, because sizes mean nothing before the layouts have
 * run. CompactRoutes takes over the navigation handler while a test clicks.
 */
#include "screens/office/dashboard/office_dashboard_compact_content.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace office_dashboard_compact_test {

using platform::DateTime;
using S = OfficeDashboardSection;

// 10:00 in London on a winter Monday, so local and UTC agree only by chance of the season: the
// record's texts still go through its clock.
const CompanyClock kLondon = CompanyClock::forTimezone(QStringLiteral("Europe/London"));

// Gives the instant of a London wall-clock time on 12 January 2026. London is on UTC+0 that day,
// so londonAt(8, 2) is 08:02 UTC.
DateTime londonAt(int hour, int minute = 0)
{
    return kLondon.combineLocal(QDate(2026, 1, 12), hour, minute).instant();
}

// The base every test here builds on: a company with its default sections, no shifts and a "now"
// of 10:00. Whether a shift has begun is judged against that hour, so moving it changes what the
// shift tests mean.
OfficeDashboardData::Fields dayFields()
{
    OfficeDashboardData::Fields fields;
    fields.clock = kLondon;
    fields.company.id = QStringLiteral("company");
    fields.company.name = QStringLiteral("Harbour Haulage");
    fields.now = londonAt(10);
    return fields;
}

// The name doubles as the shift's id and as part of the driver's, so names must differ within one
// record. Eight hours is long enough that a shift begun at 07:00 runs until 15:00 and is still
// open at the record's 10:00.
Shift compactShift(const QString &name, const DateTime &start)
{
    Shift shift;
    shift.id = name;
    shift.driverId = QStringLiteral("driver-") + name;
    shift.driverNameSnapshot = name;
    shift.scheduledStart = start;
    shift.scheduledEnd = start.addSeconds(8 * 3600);
    return shift;
}

// Copies the ids and the planned times from the shift, so the two can be matched up. The actual
// start is a separate argument because a driver may clock in late, and no end is set, which leaves
// the driver on shift.
AttendanceRecord clockedIn(const Shift &shift, const DateTime &at)
{
    AttendanceRecord record;
    record.id = shift.id + QStringLiteral("-attendance");
    record.shiftId = shift.id;
    record.driverId = shift.driverId;
    record.driverNameSnapshot = shift.driverNameSnapshot;
    record.scheduledStart = shift.scheduledStart;
    record.scheduledEnd = shift.scheduledEnd;
    record.actualStart = at;
    return record;
}

// Takes the fields by value and moves them into an immutable shared record. A caller that passes
// its own fields keeps them, so one set can feed a record for each form in a loop.
OfficeDashboardDataPtr record(OfficeDashboardData::Fields fields)
{
    return std::make_shared<const OfficeDashboardData>(std::move(fields));
}

// Reads the labels in widget-tree order without asking whether they are visible. A hidden heading
// would still be listed, so a section that is off must not be built, and the content need not be
// shown for this to work.
QStringList compactHeadings(const QWidget *root)
{
    QStringList result;
    for (const QLabel *label : root->findChildren<QLabel *>(QStringLiteral("sectionTitle")))
        result.append(label->text());
    return result;
}

// Works as compactHeadings() does, for the captions of the Today tiles.
QStringList tileLabels(const QWidget *root)
{
    QStringList result;
    for (const QLabel *label : root->findChildren<QLabel *>(QStringLiteral("metricLabel")))
        result.append(label->text());
    return result;
}

// Matches on the accessible name, the text a screen reader would announce. Returns null when no
// tile has it, so callers assert before they click.
QWidget *tileNamed(const QWidget *root, const QString &label)
{
    for (QWidget *tile : root->findChildren<QWidget *>(QStringLiteral("metricTile"))) {
        if (tile->accessibleName() == label)
            return tile;
    }
    return nullptr;
}

// Records where the content sends the user, instead of a router.
class CompactRoutes
{
public:
    // Installing the handler hands back the one it replaces, which is kept for the destructor. The
    // list is declared before m_previous and so already exists when the new handler goes in.
    CompactRoutes()
        : m_previous(OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); }))
    { }
    // Without this the handler would go on calling into a destroyed object the next time anything
    // navigates.
    ~CompactRoutes() { OfficeNavigation::setGoHandler(m_previous); }
    // The installed handler holds this object's address, and a copy's destructor would put the old
    // handler back too early.
    CompactRoutes(const CompactRoutes &) = delete;
    CompactRoutes &operator=(const CompactRoutes &) = delete;

    // Locations in the order they were asked for. Tests that loop clear it at the start of each
    // round.
    QStringList visited;

private:
    OfficeNavigation::GoHandler m_previous;
};

// On shift needs both its preference and the company's attendance setting, while the other three
// metrics need just their preference. The Today heading goes once no tile is left under it: in the
// fourth case On shift is still preferred, but attendance is off and so the heading disappears
// too.
TEST(OfficeDashboardCompactContent, SectionsFollowThePreferencesAndTheCompanysAttendance)
{
    struct Case
    {
        const char *name;
        bool attendance;
        // Sections switched off on top of the company's defaults; whatever is not named here keeps
        // its default.
        QList<S> off;
        QStringList headings;
        QStringList tiles;
    };
    const QStringList all{"Today", "Attention required", "Today's shifts", "Recent activity"};
    const Case cases[] = {
        {"defaults", true, {}, all, {"On shift", "Open defects", "Checks", "Off road"}},
        {"attendance off hides On shift though it is on",
         false,
         {},
         all,
         {"Open defects", "Checks", "Off road"}},
        {"every metric off leaves no Today heading",
         true,
         {S::onShift, S::openDefects, S::checks, S::offRoad},
         {"Attention required", "Today's shifts", "Recent activity"},
         {}},
        {"attendance off and the other three metrics off",
         false,
         {S::openDefects, S::checks, S::offRoad},
         {"Attention required", "Today's shifts", "Recent activity"},
         {}},
        {"the three panels off",
         true,
         {S::todaysShifts, S::recentActivity},
         {"Today", "Attention required"},
         {"On shift", "Open defects", "Checks", "Off road"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool fill : {false, true}) {
            SCOPED_TRACE(fill ? "fill form" : "scroll form");
            // Fresh fields for each form, so that no section switched off in one round carries
            // over to the next.
            OfficeDashboardData::Fields fields = dayFields();
            fields.company.attendanceEnabled = c.attendance;
            // withSection() returns a changed copy, so the result is assigned back and each turn
            // builds on the one before.
            for (const S section : c.off)
                fields.company.dashboardSections
                    = fields.company.dashboardSections.withSection(section, false);
            OfficeDashboardCompactContent content(record(fields), {}, fill);
            EXPECT_EQ(compactHeadings(&content), c.headings);
            EXPECT_EQ(tileLabels(&content), c.tiles);
        }
    }
}

TEST(OfficeDashboardCompactContent, ItsHeadingsReadOnTheBrandBandOfTheCompactFrame)
{
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "fill form" : "scroll form");
        // As the compact frame lays a page: on the brand band, without desktop chrome.
        QWidget host;
        // Made before the content, so the scope is already under the host when the content is
        // built. The host owns it.
        new OfficeShellScope(false, &host);
        auto *layout = new QVBoxLayout(&host);
        auto *content = new OfficeDashboardCompactContent(record(dayFields()), {}, fill, &host);
        layout->addWidget(content);
        // Each form gets a width it is used at: the screen lays out the scroll form at 500 and the
        // fill form at 650.
        host.resize(fill ? 800 : 412, 900);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Lets pending layout and paint events run before colours and edges are measured.
        testsupport::drainEvents();
        testsupport::saveShotIfAsked(&host,
                                     fill ? QStringLiteral("dashboard_compact_fill")
                                          : QStringLiteral("dashboard_compact_scroll"));
        // Guards the next check, which would pass for the wrong reason if the page had no headings
        // at all.
        ASSERT_FALSE(compactHeadings(content).isEmpty());
        EXPECT_EQ(testsupport::faintHeadings(&host), QStringList());
        // Nothing runs under the scroll bar or past the page's edge.
        EXPECT_EQ(testsupport::cutOnTheRight(&host), "");
    }
}

// In the fill form the attention card shares the width with a column of panels. One remaining
// panel is enough to keep that second column, which is what the middle case pins down.
TEST(OfficeDashboardCompactContent, WithNoPanelShownTheAttentionColumnTakesTheWholeWidth)
{
    struct Case
    {
        const char *name;
        QList<S> off;
        bool wholeWidth;
    };
    const Case cases[] = {
        {"shifts and activity shown", {}, false},
        {"only activity shown", {S::todaysShifts}, false},
        {"none of the three shown", {S::todaysShifts, S::recentActivity}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OfficeDashboardData::Fields fields = dayFields();
        for (const S section : c.off)
            fields.company.dashboardSections
                = fields.company.dashboardSections.withSection(section, false);
        OfficeDashboardCompactContent content(record(fields), {}, true);
        content.resize(800, 700);
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        const QWidget *attention = content.findChild<QWidget *>(QStringLiteral("attentionCard"));
        ASSERT_NE(attention, nullptr);
        const int width = attention->width();
        // With the content 800 wide, a card on its own must be at least 776 wide and one beside a
        // column less than 412. A width in between fails either way.
        if (c.wholeWidth)
            EXPECT_GE(width, content.width() - 24) << "the column spans the content";
        else
            EXPECT_LT(width, content.width() / 2 + 12) << "the column shares the width";
    }
}

// Checks the Today tiles by measured geometry: how many share the first row, how wide one is and
// how high its cell is. The grid form puts at most two in a row, and the fill form puts all four
// side by side.
TEST(OfficeDashboardCompactContent, GridTilesSplitTheWidthAtTheirRatioAndASingleTileSpansIt)
{
    struct Case
    {
        const char *name;
        QList<S> off;
        bool fill;
        int tilesPerRow;
    };
    const Case cases[] = {
        {"one tile in the grid", {S::onShift, S::openDefects, S::offRoad}, false, 1},
        {"two tiles in the grid", {S::onShift, S::openDefects}, false, 2},
        {"four tiles in the grid", {}, false, 2},
        {"four tiles in the row", {}, true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OfficeDashboardData::Fields fields = dayFields();
        for (const S section : c.off)
            fields.company.dashboardSections
                = fields.company.dashboardSections.withSection(section, false);
        OfficeDashboardCompactContent content(record(fields), {}, c.fill);
        content.resize(700, 900);
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        const QWidget *grid = content.findChild<QWidget *>(QStringLiteral("todaySummaryGrid"));
        ASSERT_NE(grid, nullptr);
        const QList<QWidget *> tiles = grid->findChildren<QWidget *>(QStringLiteral("metricTile"));
        ASSERT_FALSE(tiles.isEmpty());
        // Tiles sit inside cells, so their own y says nothing about the row. Mapped to the grid,
        // tiles of one row have the same top and can be counted.
        const int firstRowTop = tiles.first()->mapTo(grid, QPoint()).y();
        int inFirstRow = 0;
        for (const QWidget *tile : tiles)
            inFirstRow += tile->mapTo(grid, QPoint()).y() == firstRowTop ? 1 : 0;
        EXPECT_EQ(inFirstRow, c.tilesPerRow);
        // Tiles of a row share the width with 10-pixel gaps, so one alone takes all of it.
        const int expected = (grid->width() - 10 * (c.tilesPerRow - 1)) / c.tilesPerRow;
        EXPECT_NEAR(tiles.first()->parentWidget()->width(), expected, 2);
        // A row's tiles are 80 high; the grid's 2.4 times as wide as high.
        const QWidget *cell = tiles.first();
        // Climbs to the grid's direct child, whose height is the one the layout sets. The tile was
        // found under the grid, so the climb is sure to reach it.
        while (cell->parentWidget() != grid)
            cell = cell->parentWidget();
        // A grid cell 345 wide should be 143.75 high, so 143 and 144 both pass.
        EXPECT_NEAR(cell->height(), c.fill ? 80 : cell->width() / 2.4, 1)
            << cell->width() << " wide";
        // A collapsed cell of no width and no height would satisfy the ratio above.
        EXPECT_GT(cell->height(), 0);
    }
}

TEST(OfficeDashboardCompactContent, TilesOpenTheirPagesButOnShiftGoesNowhere)
{
    // Declared before the content, so the handler is still in place while the content is
    // destroyed.
    CompactRoutes routes;
    OfficeDashboardCompactContent content(record(dayFields()), {}, false);
    content.resize(400, 900);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    const struct
    {
        const char *label;
        QStringList visited;
    } cases[] = {
        {"On shift", {}},
        {"Open defects", {"/office/defects"}},
        {"Checks", {"/office/checks"}},
        {"Off road", {"/office/vehicles"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the On shift case could not tell its own silence from an earlier click's
        // visit.
        routes.visited.clear();
        QWidget *tile = tileNamed(&content, QString::fromLatin1(c.label));
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton);
        EXPECT_EQ(routes.visited, c.visited);
    }
}

TEST(OfficeDashboardCompactContent, SevenShiftsShowTheFirstSixThoseOnShiftFirst)
{
    OfficeDashboardData::Fields fields = dayFields();
    // By start: one that has not turned up, two clocked in, then four still to come.
    const QStringList names{"Absent", "Ana", "Bo", "Cy", "Di", "Ed", "Flo"};
    const int hours[] = {7, 8, 9, 11, 12, 13, 14};
    for (int i = 0; i < names.size(); ++i)
        fields.shifts.append(compactShift(names.at(i), londonAt(hours[i])));
    // Indexes 1 and 2 are Ana and Bo. Absent, at index 0, gets no attendance although the 07:00
    // start has passed.
    fields.attendance.append(clockedIn(fields.shifts.at(1), londonAt(8)));
    fields.attendance.append(clockedIn(fields.shifts.at(2), londonAt(9, 5)));
    OfficeDashboardCompactContent content(record(fields), {}, false);
    QStringList shown;
    for (const QWidget *tile : content.findChildren<QWidget *>(QStringLiteral("shiftTile")))
        shown.append(tile->accessibleName());
    // Absent starts first yet is the one left out: it ranks behind those on shift and those still
    // to come, which makes it the seventh.
    EXPECT_EQ(shown, QStringList({"Ana", "Bo", "Cy", "Di", "Ed", "Flo"}));
}

TEST(OfficeDashboardCompactContent, OneActivityEventStillOffersViewAll)
{
    CompactRoutes routes;
    OfficeDashboardData::Fields fields = dayFields();
    fields.shifts.append(compactShift(QStringLiteral("Ana"), londonAt(8)));
    // Two minutes after the planned start, so the time in the tile's text can only come from the
    // clock-in.
    fields.attendance.append(clockedIn(fields.shifts.first(), londonAt(8, 2)));
    for (const bool fill : {false, true}) {
        SCOPED_TRACE(fill ? "fill form" : "scroll form");
        routes.visited.clear();
        OfficeDashboardCompactContent content(record(fields), {}, fill);
        content.resize(800, 900);
        content.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
        const QList<QWidget *> tiles
            = content.findChildren<QWidget *>(QStringLiteral("activityTile"));
        ASSERT_EQ(tiles.size(), 1);
        QStringList texts;
        for (const QLabel *label : tiles.first()->findChildren<QLabel *>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(QStringLiteral("Ana checked in")))
            << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("12/01/2026 08:02")));
        auto *viewAll = content.findChild<QToolButton *>(QStringLiteral("viewAllActivityButton"));
        ASSERT_NE(viewAll, nullptr);
        QTest::mouseClick(viewAll, Qt::LeftButton);
        // View all leads to the same page as the Checks tile.
        EXPECT_EQ(routes.visited, QStringList({"/office/checks"}));
    }
}

TEST(OfficeDashboardCompactContent, FillingCardsScrollInsideAndTheScrollFormScrollsThePage)
{
    OfficeDashboardData::Fields fields = dayFields();
    // Starts from 11:00 to 16:00, six in number, which is as many as the card shows.
    for (int i = 0; i < 6; ++i)
        fields.shifts.append(compactShift(QStringLiteral("Driver %1").arg(i), londonAt(11 + i)));
    OfficeDashboardCompactContent content(record(fields), {}, true);
    content.resize(800, 600);
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    const auto *shifts = content.findChild<QWidget *>(QStringLiteral("todaysOperationCard"));
    ASSERT_NE(shifts, nullptr);
    EXPECT_NE(shifts->findChild<QScrollArea *>(QStringLiteral("cardScroll")), nullptr);
    EXPECT_EQ(content.findChild<QScrollArea *>(QStringLiteral("dashboardScroll")), nullptr);

    content.setFill(false);
    EXPECT_FALSE(content.fills());
    // Looked up again because switching form rebuilds the cards, and the earlier pointer may no
    // longer be good.
    shifts = content.findChild<QWidget *>(QStringLiteral("todaysOperationCard"));
    ASSERT_NE(shifts, nullptr);
    EXPECT_EQ(shifts->findChild<QScrollArea *>(QStringLiteral("cardScroll")), nullptr);
    EXPECT_NE(content.findChild<QScrollArea *>(QStringLiteral("dashboardScroll")), nullptr);
    // Twelve tiles here would mean the old form's cards were still in the tree beside the new
    // ones.
    EXPECT_EQ(content.findChildren<QWidget *>(QStringLiteral("shiftTile")).size(), 6)
        << "the old form leaves the content at once";
}

} // namespace office_dashboard_compact_test
