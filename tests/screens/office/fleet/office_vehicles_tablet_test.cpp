// The vehicle list in the window sizes of a handheld tablet and of a phone, as the phone build
// lays it, and at a tablet's size on the desktop build. Clicked through the window.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "app/office_dashboard_layout.h"
#include "app/target_platform.h"
#include "app/ui/app_theme.h"
#include "screens/office/fleet/office_vehicles_screen.h"
#include "screens/office/fleet/office_vehicles_table_model.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "support/window_clicks.h"
#include "widgets/office_list_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/surface_cards.h"

namespace office_vehicles_tablet_test {

using checkstest::kVan;
using testsupport::pumpUntil;

// Each test builds one window through openAt and reads it back with the helpers below, which find
// widgets by object name. They count a widget that is hidden inside the window as absent, so a
// form that hides a control and a form that never makes it both pass the same check.
class OfficeVehiclesTabletTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        // The palette and the style sheet belong to the whole process, so the old ones are kept
        // here and put back in TearDown. Otherwise the tests that run after these would be drawn
        // in the light theme.
        previousPalette = qApp->palette();
        previousStyleSheet = qApp->styleSheet();
        qApp->setPalette(AppTheme::lightPalette());
        qApp->setStyleSheet(AppTheme::lightStyleSheet());
        signInAs(UserRole::office, office);
        // Setting a handler hands back the one before it, which TearDown restores. While this one
        // stands, a navigation only appends its location to visited and opens no page.
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
    }

    void TearDown() override
    {
        // The window goes first, while the theme, the handler and the backend are still there for
        // its widgets. The handler captures this fixture, so it must be replaced before the
        // fixture is gone.
        window.reset();
        OfficeNavigation::setGoHandler(previousGo);
        qApp->setStyleSheet(previousStyleSheet);
        qApp->setPalette(previousPalette);
        ChecksBackendFixture::TearDown();
    }

    // The list as the office frame holds it in a window of this size: the frame's chrome follows
    // the window's width, as the shell's does. Embedded, it sits in a page that scrolls as a
    // whole, as in the fleet hub, and is as tall as its cards whatever the window's height.
    OfficeListPage *openAt(int width, int height, bool embedded = false)
    {
        // Assigning a new window deletes the former one with its whole tree, so a test may open
        // several in turn. The list and screen pointers of an earlier call are dead from here on.
        window = std::make_unique<QWidget>();
        // The window owns the scope as its child. The chrome is worked out once, from the opening
        // width, so a test that resizes afterwards has to keep a width for which the answer stays
        // the same, as the one that stays at 700 does.
        new OfficeShellScope(OfficeDashboardLayout::useDesktopChrome(width), window.get());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        OfficeVehiclesScreen::Options options;
        options.embedded = embedded;
        screen = new OfficeVehiclesScreen(std::move(options), nullptr);
        if (embedded) {
            auto *page = new QScrollArea;
            // Makes the column follow the width of the scroll area's viewport. Without it the
            // column would keep its own size and the cards would not be laid out for the window's
            // width.
            page->setWidgetResizable(true);
            auto *column = new QWidget;
            auto *inside = new QVBoxLayout(column);
            inside->addWidget(screen);
            // The stretch takes the height left over in a tall window, so the screen is not pulled
            // taller than its contents.
            inside->addStretch(1);
            page->setWidget(column);
            layout->addWidget(page);
        } else {
            layout->addWidget(screen);
        }
        window->resize(width, height);
        window->show();
        OfficeListPage *list = screen->list();
        // The rows arrive asynchronously and the geometry checks need a list that has been laid
        // out, hence both a loaded state and a width.
        const bool loaded = pumpUntil(
            [&] { return list->state() == OfficeListPage::State::list && list->width() > 0; });
        // An ASSERT can't be used in a function that returns a value, so the failure is recorded
        // here and null is returned. Callers stop on that null with an ASSERT of their own.
        EXPECT_TRUE(loaded);
        testsupport::drainEvents();
        return loaded ? list : nullptr;
    }

    // The chips in the order findChildren gives them, which the tests compare with the order of
    // kAllFilters. isVisibleTo also leaves out a chip whose parent is hidden inside the window.
    QList<QPushButton *> chips() const
    {
        QList<QPushButton *> shown;
        for (QPushButton *chip :
             screen->findChildren<QPushButton *>(QStringLiteral("vehicleFilterChip"))) {
            if (chip->isVisibleTo(window.get()))
                shown.append(chip);
        }
        return shown;
    }

    // Looks through the shown chips only and needs the exact label; null means that no such chip
    // is on view.
    QPushButton *chip(const QString &label) const
    {
        for (QPushButton *each : chips()) {
            if (each->text() == label)
                return each;
        }
        return nullptr;
    }

    // A card carries its registration as its accessible name, so the names in row order tell both
    // which vehicles are listed and how they are sorted.
    QStringList cardOrder(const OfficeListPage *list) const
    {
        QStringList order;
        for (const QWidget *row : list->rows())
            order.append(row->accessibleName());
        return order;
    }

    QString countLine() const
    {
        auto *count = screen->findChild<QLabel *>(QStringLiteral("vehicleCountLine"));
        return count && count->isVisibleTo(window.get()) ? count->text() : QStringLiteral("<none>");
    }

    // Null when the drop-down is missing or hidden, so comparing with nullptr covers both.
    QComboBox *showList() const
    {
        auto *show = screen->findChild<QComboBox *>(QStringLiteral("vehicleFilterCombo"));
        return show && show->isVisibleTo(window.get()) ? show : nullptr;
    }

    // Where a row sits in the window.
    QRect placeOf(const QWidget *row) const
    {
        // Window coordinates let cards with different parents be compared; their own positions are
        // relative to the surface each sits on.
        return QRect(row->mapTo(window.get(), QPoint(0, 0)), row->size());
    }

    // Each check answers with what it found wrong, so an empty answer is a pass and a failure
    // prints the finding under the name given in where.
    void expectNothingCut(const char *where)
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(testsupport::sidewaysOverflow(window.get()), "");
        EXPECT_EQ(testsupport::cutOnTheRight(window.get()), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(window.get()), QStringList());
    }

    std::unique_ptr<QWidget> window;
    // Borrowed: the layouts hand the screen to the window's tree, so it is deleted with the window
    // and set anew by openAt.
    OfficeVehiclesScreen *screen = nullptr;
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
    QPalette previousPalette;
    QString previousStyleSheet;
};

const QStringList kAllFilters{"All",        "Active",         "Available",
                              "Restricted", "Out of service", "In use"};

TEST_F(OfficeVehiclesTabletTest,
       AnUprightTabletShowsTheSixChipsAndCardsTwoAbreastOnTheirOwnSurfaces)
{
    // GTEST_SKIP returns from the test body. A build for the phone runs the four tests with this
    // guard and skips the last one, a build for the desktop does the reverse.
    if (buildTargetPlatform() != TargetPlatform::phone)
        GTEST_SKIP() << "the handheld tablet's form is the phone build's";
    // The second card gets a line of details that its neighbour lacks: the taller of the two.
    seed(QStringLiteral("defects"),
         Json{{"company_id", checkstest::kCompanyA},
              {"vehicle_id", checkstest::kBrokenVan},
              {"vehicle_registration_snapshot", "OU75 SVC"},
              {"reported_by_name_snapshot", "Amy Driver"},
              {"category", "Tyres"},
              {"description", "Nearside front tyre cut"},
              {"severity", "major"},
              {"status", "open"},
              {"vehicle_status", "outOfService"},
              {"reported_at", "2026-12-15T07:58:00Z"}});
    OfficeListPage *list = openAt(800, 1280);
    ASSERT_NE(list, nullptr);
    testsupport::saveShotIfAsked(window.get(), QStringLiteral("vehicles_tablet_800x1280"));
    EXPECT_EQ(list->form(), OfficeListPage::Form::compact);
    EXPECT_TRUE(list->inGrid());
    // The compact form has no table at all, not merely a hidden one.
    EXPECT_EQ(screen->table(), nullptr);
    EXPECT_EQ(showList(), nullptr) << "the chips take the place of Show";
    QStringList labels;
    for (const QPushButton *each : chips())
        labels.append(each->text());
    EXPECT_EQ(labels, kAllFilters);
    EXPECT_EQ(countLine(), QStringLiteral("3 vehicles"));

    // Sorted by registration, two to a line, each card on a surface of its own.
    ASSERT_EQ(cardOrder(list), QStringList({"AB12 CDE", "OU75 SVC", "RS12 TRC"}));
    const QList<QWidget *> rows = list->rows();
    const QRect first = placeOf(rows.at(0));
    const QRect second = placeOf(rows.at(1));
    const QRect third = placeOf(rows.at(2));
    EXPECT_EQ(first.top(), second.top());
    // QRect::right() is the last pixel inside, left + width - 1. A card at 0 that is 390 wide ends
    // at 389, so its neighbour must start at 390 or later to pass; bottom() works the same way for
    // the next line.
    EXPECT_GT(second.left(), first.right()) << "side by side";
    EXPECT_EQ(third.left(), first.left());
    EXPECT_GT(third.top(), first.bottom()) << "the third starts the next line";
    // One pixel is allowed because an odd width can't be halved: 771 pixels give columns of 385
    // and 386.
    EXPECT_NEAR(first.width(), second.width(), 1) << "the two columns share the width";
    QList<const QWidget *> surfaces;
    for (const QWidget *row : rows) {
        // In the grid a card's direct parent is its surface. On a phone the shared surface is one
        // level further up, which the next test relies on.
        const auto *surface = qobject_cast<const OfficeDashboardSurfaceCard *>(row->parentWidget());
        ASSERT_NE(surface, nullptr) << row->accessibleName().toStdString();
        EXPECT_FALSE(surfaces.contains(surface)) << "one surface a card";
        surfaces.append(surface);
    }
    expectNothingCut("three cards");
    // A card beside a taller one keeps its lines together under its registration.
    for (const QWidget *row : rows) {
        SCOPED_TRACE(row->accessibleName().toStdString());
        const auto *registration
            = row->findChild<const QLabel *>(QStringLiteral("vehicleCardRegistration"));
        const auto *subtitle
            = row->findChild<const QLabel *>(QStringLiteral("vehicleCardSubtitle"));
        ASSERT_NE(registration, nullptr);
        ASSERT_NE(subtitle, nullptr);
        // Compares the tops of the two lines. With a registration 20 pixels high the subtitle may
        // start at most 28 below it; spare height spread between the lines of the shorter card
        // would push it further down.
        EXPECT_LE(subtitle->mapTo(row, QPoint(0, 0)).y()
                      - registration->mapTo(row, QPoint(0, 0)).y(),
                  registration->sizeHint().height() + 8);
    }

    // A chip narrows the cards at once and counts them against all.
    QPushButton *restricted = chip(QStringLiteral("Restricted"));
    ASSERT_NE(restricted, nullptr);
    testsupport::clickInWindow(restricted);
    EXPECT_EQ(screen->filter(), VehicleListFilter::restricted);
    EXPECT_TRUE(chip(QStringLiteral("Restricted"))->isChecked());
    EXPECT_FALSE(chip(QStringLiteral("All"))->isChecked());
    EXPECT_EQ(cardOrder(list), QStringList({"RS12 TRC"}));
    EXPECT_EQ(countLine(), QStringLiteral("1 of 3 vehicles"));

    // With all three vehicles back, row 0 is AB12 CDE again, the van whose id the opened location
    // must end with.
    testsupport::clickInWindow(chip(QStringLiteral("All")));
    ASSERT_EQ(list->rows().size(), 3);
    testsupport::clickInWindow(list->rows().at(0), QPoint(8, 8));
    EXPECT_EQ(visited, QStringList({QStringLiteral("/office/vehicle/") + kVan}));
}

TEST_F(OfficeVehiclesTabletTest, APhoneAsksThroughShowAndStacksTheCardsOnOneSurface)
{
    if (buildTargetPlatform() != TargetPlatform::phone)
        GTEST_SKIP() << "the compact list is the phone build's";
    OfficeListPage *list = openAt(412, 915);
    ASSERT_NE(list, nullptr);
    testsupport::saveShotIfAsked(window.get(), QStringLiteral("vehicles_phone_412x915"));
    EXPECT_EQ(list->form(), OfficeListPage::Form::compact);
    EXPECT_FALSE(list->inGrid());
    EXPECT_TRUE(chips().isEmpty());
    ASSERT_NE(showList(), nullptr);
    ASSERT_EQ(cardOrder(list), QStringList({"AB12 CDE", "OU75 SVC", "RS12 TRC"}));
    // Two levels up from a row, past a holder of its own, is the surface that all rows must share.
    const QWidget *surface = list->rows().at(0)->parentWidget()->parentWidget();
    for (const QWidget *row : list->rows()) {
        EXPECT_EQ(row->parentWidget()->parentWidget(), surface) << "one surface for all";
        EXPECT_EQ(placeOf(row).left(), placeOf(list->rows().at(0)).left()) << "one under another";
    }
    expectNothingCut("three rows");

    ASSERT_TRUE(testsupport::chooseInDropDown(showList(), QStringLiteral("Restricted")));
    EXPECT_EQ(screen->filter(), VehicleListFilter::restricted);
    EXPECT_EQ(cardOrder(list), QStringList({"RS12 TRC"}));
    EXPECT_EQ(countLine(), QStringLiteral("1 of 3 vehicles"));
    testsupport::clickInWindow(list->rows().at(0), QPoint(8, 8));
    // visited.value(0) gives an empty string when nothing was opened, so the next check would fail
    // rather than read past the end.
    EXPECT_EQ(visited.size(), 1);
    EXPECT_TRUE(visited.value(0).startsWith(QStringLiteral("/office/vehicle/")));
}

TEST_F(OfficeVehiclesTabletTest,
       AWindowThatLosesItsTabletHeightTakesThePhoneFormAndBackKeepingTheFilter)
{
    if (buildTargetPlatform() != TargetPlatform::phone)
        GTEST_SKIP() << "the handheld tablet's form is the phone build's";
    // The page's width stays 700 throughout, and the list's height its cards': only the
    // window's shortest side changes.
    OfficeListPage *list = openAt(700, 1100, true);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->inGrid());
    testsupport::clickInWindow(chip(QStringLiteral("Restricted")));
    ASSERT_EQ(cardOrder(list), QStringList({"RS12 TRC"}));

    // The shortest side falls from 700 to 500, which ends the grid. The resize back to 1100 high
    // makes it 700 again.
    window->resize(700, 500);
    // The change of form comes through the event loop, so both of its signs are waited for before
    // anything is read.
    ASSERT_TRUE(pumpUntil([&] { return !list->inGrid() && showList() != nullptr; }));
    EXPECT_TRUE(chips().isEmpty());
    // The filter was chosen on a chip and must turn up in the drop-down that replaces the chips;
    // after the way back it must be on the chip again.
    EXPECT_EQ(showList()->currentText(), QStringLiteral("Restricted"));
    EXPECT_EQ(cardOrder(list), QStringList({"RS12 TRC"}));
    EXPECT_EQ(countLine(), QStringLiteral("1 of 3 vehicles"));

    window->resize(700, 1100);
    ASSERT_TRUE(pumpUntil([&] { return list->inGrid() && !chips().isEmpty(); }));
    EXPECT_EQ(showList(), nullptr);
    EXPECT_TRUE(chip(QStringLiteral("Restricted"))->isChecked());
    EXPECT_EQ(cardOrder(list), QStringList({"RS12 TRC"}));
    testsupport::clickInWindow(chip(QStringLiteral("All")));
    EXPECT_EQ(cardOrder(list).size(), 3);
}

TEST_F(OfficeVehiclesTabletTest, ATabletOnItsSideHasTheDesktopFrameAndItsTable)
{
    if (buildTargetPlatform() != TargetPlatform::phone)
        GTEST_SKIP() << "the phone build's frame follows the window's width";
    OfficeListPage *list = openAt(1280, 800);
    ASSERT_NE(list, nullptr);
    testsupport::saveShotIfAsked(window.get(), QStringLiteral("vehicles_tablet_1280x800"));
    EXPECT_EQ(list->form(), OfficeListPage::Form::wide);
    EXPECT_FALSE(list->inGrid());
    ASSERT_NE(screen->table(), nullptr);
    EXPECT_TRUE(screen->table()->isVisible());
    EXPECT_EQ(showList(), nullptr);
    ASSERT_EQ(chips().size(), 6);
    testsupport::clickInWindow(chip(QStringLiteral("Restricted")));
    // In the wide form the vehicles are rows of the table's model, so narrowing is checked there
    // and not on cards.
    EXPECT_EQ(screen->model()->rowCount(), 1);
}

TEST_F(OfficeVehiclesTabletTest, TheDesktopBuildKeepsItsTableAndChipsAtATabletsAndAPhonesSize)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the desktop build's wide layout";
    // The upright tablet and phone sizes are those where the phone build would go compact; here
    // the form must not depend on the size.
    const QSize sizes[] = {{800, 1280}, {1280, 800}, {testsupport::kPhoneWidth, 844}};
    for (const QSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        OfficeListPage *list = openAt(size.width(), size.height());
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->form(), OfficeListPage::Form::wide);
        EXPECT_FALSE(list->inGrid());
        ASSERT_NE(screen->table(), nullptr);
        EXPECT_TRUE(screen->table()->isVisible());
        EXPECT_EQ(showList(), nullptr);
        ASSERT_EQ(chips().size(), 6);
        testsupport::clickInWindow(chip(QStringLiteral("Restricted")));
        EXPECT_EQ(screen->model()->rowCount(), 1);
        // Takes this round's screen and list with it; openAt sets both anew.
        window.reset();
    }
}

} // namespace office_vehicles_tablet_test
