/*
 * Shows the fleet hub at chosen widths and checks how its tab tiles, its strip of links and its
 * navigation behave. The tests find widgets by type, object name and property, click them with
 * QTest and run the event loop before reading the outcome. Two helpers do the translating: one
 * turns a tab into the row to click, the other turns entries into titles that can be compared.
 * Layout is judged from widget positions, from shown text against full text, and from a static
 * width rule that needs no widget.
 */
#include "screens/office/fleet/office_fleet_hub_screen.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "screens/office/fleet/office_vehicles_screen.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "widgets/elided_label.h"
#include "widgets/office_shell_scope.h"

namespace office_fleet_hub_test {

// Keeps the order of the entries, so a comparison also fails when two links change places.
QStringList fleetHubTitles(const QList<OfficeHubEntry> &entries)
{
    QStringList titles;
    for (const OfficeHubEntry &entry : entries)
        titles.append(entry.title);
    return titles;
}

// The tappable row of a tab's tile.
QWidget *fleetHubTab(const OfficeFleetHubScreen &hub, OfficeFleetHubScreen::Tab tab)
{
    // The tiles share one object name, so the "tab" property, the enum's integer value, tells them
    // apart. The result is nullptr when no tile matches, so ask only for tabs the hub shows before
    // clicking it.
    for (QWidget *tile : hub.findChildren<QWidget *>(QStringLiteral("fleetTab"))) {
        if (tile->property("tab").toInt() == int(tab))
            return tile->findChild<QWidget *>(QStringLiteral("hubLinkRow"));
    }
    return nullptr;
}

TEST(OfficeFleetHub, OpensOnTheOverviewAndATabsLinksLeaveForTheirPages)
{
    QStringList opened;
    // The lambda refers to the local list, so it must not stay installed once the test's locals
    // are gone. Setting a handler returns the one before it, which the last step puts back.
    const auto previous
        = OfficeNavigation::setGoHandler([&](const QString &path) { opened.append(path); });
    OfficeFleetHubScreen hub;
    hub.resize(1200, 800);
    testsupport::standInOfficeShell(&hub);
    hub.show();
    QApplication::processEvents();
    EXPECT_EQ(hub.selectedTab(), OfficeFleetHubScreen::Tab::overview);
    EXPECT_EQ(fleetHubTitles(OfficeFleetHubScreen::entriesFor(hub.selectedTab())),
              QStringList({"Depots"}));

    QTest::mouseClick(fleetHubTab(hub, OfficeFleetHubScreen::Tab::maintenance), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(hub.selectedTab(), OfficeFleetHubScreen::Tab::maintenance);
    EXPECT_TRUE(opened.isEmpty()) << "a tab tile selects, it does not navigate";
    EXPECT_EQ(fleetHubTitles(OfficeFleetHubScreen::entriesFor(hub.selectedTab())),
              QStringList({"Maintenance", "Operations Calendar", "Repairs", "Repair providers"}));
    // Tab tiles hold a row named hubLinkRow as well, so the search starts at the strip. Its first
    // row stands for the first entry, Maintenance.
    QWidget *strip = hub.findChild<QWidget *>(QStringLiteral("fleetDestinationStrip"));
    ASSERT_NE(strip, nullptr);
    QApplication::processEvents();
    const auto rows = strip->findChildren<QWidget *>(QStringLiteral("hubLinkRow"));
    ASSERT_FALSE(rows.isEmpty());
    QTest::mouseClick(rows.first(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringList({"/office/maintenance"}));
    // entriesFor is static and takes the tab, so the jobs links can be read while maintenance
    // stays selected.
    EXPECT_EQ(fleetHubTitles(OfficeFleetHubScreen::entriesFor(OfficeFleetHubScreen::Tab::jobs)),
              QStringList({"Cleaning jobs", "Run outs"}));
    OfficeNavigation::setGoHandler(previous);
}

TEST(OfficeFleetHub, TheOverviewListsTheVehiclesAboveTheDepotsLink)
{
    OfficeFleetHubScreen hub;
    hub.resize(1200, 800);
    testsupport::standInOfficeShell(&hub);
    hub.show();
    QApplication::processEvents();
    auto *vehicles = hub.findChild<OfficeVehiclesScreen *>();
    QWidget *strip = hub.findChild<QWidget *>(QStringLiteral("fleetDestinationStrip"));
    ASSERT_NE(vehicles, nullptr);
    ASSERT_NE(strip, nullptr);
    // Both positions are mapped into the hub first, because y values relative to different parents
    // could not be compared. The smaller y is the higher widget.
    EXPECT_LT(vehicles->mapTo(&hub, QPoint(0, 0)).y(), strip->mapTo(&hub, QPoint(0, 0)).y());
}

TEST(OfficeFleetHub, ATileTextWithoutRoomEndsInAnEllipsisAndShowsWholeAsItsTip)
{
    OfficeFleetHubScreen hub;
    testsupport::standInOfficeShell(&hub);
    hub.show();
    // The page's room beside the sidebar in windows 1280 and 800 wide, on every tab.
    for (const int width : {1280 - 248, 800 - 248}) {
        // The widths come to 1032 and 552, one on each side of the 720 at which the tabs start to
        // share a row.
        hub.resize(width, 800);
        for (const auto tab :
             {OfficeFleetHubScreen::Tab::overview, OfficeFleetHubScreen::Tab::maintenance,
              OfficeFleetHubScreen::Tab::documents, OfficeFleetHubScreen::Tab::jobs}) {
            SCOPED_TRACE(QStringLiteral("%1 wide, tab %2").arg(width).arg(int(tab)).toStdString());
            QTest::mouseClick(fleetHubTab(hub, tab), Qt::LeftButton);
            QApplication::processEvents();
            testsupport::saveShotIfAsked(
                &hub, QStringLiteral("fleet_hub_%1_tab%2").arg(width).arg(int(tab)));
            QList<QWidget *> tiles = hub.findChildren<QWidget *>(QStringLiteral("fleetTab"));
            // The strip is held to the same rule as the tiles. Were it not found, the nullptr
            // added here would stop the test at the check in the loop.
            tiles.append(hub.findChild<QWidget *>(QStringLiteral("fleetDestinationStrip")));
            for (const QWidget *tile : tiles) {
                ASSERT_NE(tile, nullptr);
                EXPECT_EQ(testsupport::silentlyCutLabels(tile), QStringList());
                for (const ElidedLabel *label : tile->findChildren<ElidedLabel *>()) {
                    // A label with enough room is left alone; the ellipsis and the tip are asked
                    // only of a shortened one.
                    if (label->isElided()) {
                        EXPECT_TRUE(label->text().endsWith(QChar(0x2026)));
                        EXPECT_EQ(label->toolTip(), label->fullText());
                    }
                }
            }
        }
    }
}

// Without desktop chrome (the phone build's office pages, 800 wide in its compact frame) a tab
// tile's title is shown whole: the tiles leave their row where a quarter of it would cut one.
TEST(OfficeFleetHub, WithoutDesktopChromeTheTabTilesShowTheirTitlesWhole)
{
    QWidget host;
    // The scope is in place before the hub is built and joins the host. The host lives on the
    // stack and, as Qt parent, deletes the scope, layout and hub with it.
    new OfficeShellScope(false, &host);
    auto *layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *hub = new OfficeFleetHubScreen;
    layout->addWidget(hub);
    host.show();
    // 800 is above the 720 of the plain width rule, yet the tiles must leave their row there. A
    // quarter of 800 is at most 200 for a tile, against 350 at 1400.
    const struct
    {
        int width;
        bool oneRow;
    } cases[] = {{800, false}, {1400, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        host.resize(c.width, 900);
        QApplication::processEvents();
        EXPECT_EQ(hub->tabsShareARow(), c.oneRow);
        const QList<QWidget *> tiles = hub->findChildren<QWidget *>(QStringLiteral("fleetTab"));
        ASSERT_EQ(tiles.size(), 4);
        for (const QWidget *tile : tiles) {
            const auto *title = tile->findChild<ElidedLabel *>(QStringLiteral("hubTitleLabel"));
            ASSERT_NE(title, nullptr);
            EXPECT_FALSE(title->isElided()) << title->fullText().toStdString();
            EXPECT_EQ(title->text().toStdString(), title->fullText().toStdString());
        }
    }
}

// Pins the limit from both sides: 720 still counts as wide enough, 719 does not.
TEST(OfficeFleetHub, TheTabsShareARowFrom720Wide)
{
    EXPECT_TRUE(OfficeFleetHubScreen::tabsInOneRow(720));
    EXPECT_FALSE(OfficeFleetHubScreen::tabsInOneRow(719));
}

} // namespace office_fleet_hub_test
