/*
 * Runs the real vehicles screen, its editor dialog and the fleet hub against a test backend, using
 * mouse clicks and typed keys. The fixture signs in as office staff and records navigation, and
 * the tests then open the list, act on a row or the add button, and wait until the change shows in
 * the backend or the reloaded list. Loads and saves are asynchronous, so results are polled with
 * pumpUntil before they are checked. Further cases measure layout: the status cell, the chips, the
 * column widths and the hub's scrolling.
 */
#include "screens/office/fleet/office_vehicles_screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/target_platform.h"
#include "screens/office/fleet/office_fleet_hub_screen.h"
#include "screens/office/fleet/office_vehicles_table_model.h"
#include "screens/office/office_scaffold.h"
#include "support/await_task.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/drop_down_clicks.h"
#include "support/office_shell_host.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"
#include "widgets/office_subpage_chrome.h"

namespace office_vehicles_screen_test {

using checkstest::kRestrictedVan;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kGasVan = QStringLiteral("5a000000-0000-4000-8000-0000000000a1");
const QString kChecklist = QStringLiteral("c1000000-0000-4000-8000-000000000001");

// Shared by the screen cases in this namespace. Table actions are drawn by a delegate and have no
// widgets of their own, so the helpers turn a registration into a row, a row into a cell rectangle
// and that into a click.
class OfficeVehiclesScreenTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        // The handler replaces real navigation, so opening a vehicle merely adds its location to
        // visited. The former handler is returned and kept for TearDown.
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
    }

    void TearDown() override
    {
        // The screen goes first, while the navigation handler and the backend fixture are still in
        // place. The handler captures this fixture, so it must be put back before the fixture is
        // destroyed.
        screen.reset();
        OfficeNavigation::setGoHandler(previousGo);
        ChecksBackendFixture::TearDown();
    }

    void openList()
    {
        screen = std::make_unique<OfficeVehiclesScreen>();
        screen->resize(1400, 900);
        testsupport::standInOfficeShell(screen.get());
        screen->show();
        // The table appears once the first load has ended, and it may not exist before that, hence
        // the null check. A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(pumpUntil([&] { return screen->table() && screen->table()->isVisible(); }));
    }

    // Registrations come in model order, so a position in this list is also a table row.
    QStringList listedRegistrations() const
    {
        QStringList registrations;
        for (const Vehicle &vehicle : screen->model()->vehicles())
            registrations.append(vehicle.registration);
        return registrations;
    }

    // Gives -1 when the registration is not listed.
    int rowOf(const QString &registration) const
    {
        return int(listedRegistrations().indexOf(registration));
    }

    // Without a point the click lands in the middle of the cell. A given point is in viewport
    // coordinates, not relative to the cell, which is what the delegate's rectangles supply when
    // they are built from visualRect.
    void clickCell(int row, int column, std::optional<QPoint> inside = std::nullopt)
    {
        QTableView *table = screen->table();
        const QRect cell = table->visualRect(screen->model()->index(row, column));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, inside.value_or(cell.center()));
    }

    // The delegate's switchRect and editRect take this rectangle, so a click hits exactly where
    // the controls are laid out.
    QRect actionsCell(int row) const
    {
        return screen->table()->visualRect(
            screen->model()->index(row, OfficeVehiclesTableModel::actionsColumn));
    }

    // A label that matches no chip clicks nothing and reports nothing, so callers should check the
    // filter afterwards.
    void chooseFilter(const QString &label)
    {
        for (QPushButton *chip :
             screen->findChildren<QPushButton *>(QStringLiteral("vehicleFilterChip"))) {
            if (chip->text() == label)
                QTest::mouseClick(chip, Qt::LeftButton);
        }
    }

    // Null while no editor exists below the screen. Tests use that to see that a dialog has gone,
    // and wait for it before opening another, because a leftover dialog could be found instead.
    OfficeVehicleEditorDialog *editor() const
    {
        return screen->findChild<OfficeVehicleEditorDialog *>();
    }

    // The placeholder tells "no snack bar" from one with an empty text. With several bars, the
    // last one found that holds a label decides.
    static QString snackOf(QWidget *window)
    {
        QString text = QStringLiteral("<none>");
        for (QFrame *bar : window->findChildren<QFrame *>(QStringLiteral("snackBar"))) {
            if (auto *label = bar->findChild<QLabel *>())
                text = label->text();
        }
        return text;
    }

    void choose(QComboBox *combo, const QString &label)
    {
        const int index = combo->findText(label);
        ASSERT_GE(index, 0) << label.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand to reach code that listens for it.
        Q_EMIT combo->activated(index);
    }

    std::unique_ptr<OfficeVehiclesScreen> screen;
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
};

TEST_F(OfficeVehiclesScreenTest, ARowOpensItsVehicleAndTheSwitchTakesItOutOfTheActiveList)
{
    openList();
    EXPECT_EQ(listedRegistrations(), QStringList({"AB12 CDE", "OU75 SVC", "RS12 TRC"}));
    // The type column is ordinary row area, so a click there opens the vehicle.
    clickCell(rowOf("AB12 CDE"), OfficeVehiclesTableModel::typeColumn);
    EXPECT_EQ(visited, QStringList({"/office/vehicle/" + kVan}));

    chooseFilter(QStringLiteral("Active"));
    EXPECT_EQ(screen->filter(), VehicleListFilter::active);
    const int row = rowOf("AB12 CDE");
    // The switch lies in the actions column. Its click must change the vehicle without also
    // counting as a click on the row.
    clickCell(row, OfficeVehiclesTableModel::actionsColumn,
              OfficeVehiclesDelegate::switchRect(actionsCell(row)).center());
    EXPECT_EQ(visited.size(), 1) << "the switch does not open the vehicle";
    // First the stored vehicle changes, then the list catches up, so the two are awaited
    // separately.
    ASSERT_TRUE(pumpUntil([&] { return !vehicle(kVan).isActive; }));
    // The table may be missing or hidden during the reload, so it is checked before the rows are
    // read.
    ASSERT_TRUE(pumpUntil([&] {
        return screen->table() && screen->table()->isVisible()
            && !listedRegistrations().contains("AB12 CDE");
    }));
    EXPECT_EQ(listedRegistrations(), QStringList({"OU75 SVC", "RS12 TRC"}));
}

TEST_F(OfficeVehiclesScreenTest, TheEditorAsksForATypeThenSavesTheRegistrationTrimmedAndUpperCase)
{
    openList();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addVehicleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
    OfficeVehicleEditorDialog *dialog = editor();
    // A new vehicle starts active and in kilometres, and both defaults are checked again on the
    // saved vehicle below.
    EXPECT_TRUE(dialog->findChild<QCheckBox *>(QStringLiteral("activeSwitch"))->isChecked());
    EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("odometerUnitCombo"))->currentText(),
              QStringLiteral("Kilometres"));
    // Typed with outer blanks and in lower case; it has to be saved as "AB12 XYZ".
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("registrationEdit")),
                     QStringLiteral(" ab12 xyz "));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    // The missing type is caught at once, without waiting for a reply, and the dialog stays open
    // with the registration still entered.
    EXPECT_EQ(snackOf(dialog), QStringLiteral("Select a vehicle type before saving."));
    EXPECT_TRUE(dialog->isVisible());

    choose(dialog->findChild<QComboBox *>(QStringLiteral("vehicleTypeCombo")),
           QStringLiteral("Van"));
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor() == nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return listedRegistrations().contains("AB12 XYZ"); }));
    // The model supplies just the id; the fields are checked on the vehicle that the fixture looks
    // up by it.
    const Vehicle added = vehicle(screen->model()->vehicles().at(rowOf("AB12 XYZ")).id);
    EXPECT_EQ(added.vehicleType, VehicleType::van);
    EXPECT_EQ(added.odometerUnit, OdometerUnit::km);
    EXPECT_TRUE(added.isActive);
}

TEST_F(OfficeVehiclesScreenTest, ABlankRegistrationIsRefusedUnderItsFieldAndNothingIsSaved)
{
    openList();
    const qsizetype stored = backend().rows(QStringLiteral("vehicles")).size();
    // An empty field and one holding only blanks must be refused alike.
    for (const char *typed : {"", "   "}) {
        SCOPED_TRACE(typed);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addVehicleButton")),
                          Qt::LeftButton);
        ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
        OfficeVehicleEditorDialog *dialog = editor();
        auto *registration = dialog->findChild<QLineEdit *>(QStringLiteral("registrationEdit"));
        QTest::keyClicks(registration, QString::fromLatin1(typed));
        choose(dialog->findChild<QComboBox *>(QStringLiteral("vehicleTypeCombo")),
               QStringLiteral("Van"));
        // Opening the list has already sent requests for vehicles, so the log is emptied right
        // before the save to make zero a meaningful count.
        backend().clearRequestLog();
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                          Qt::LeftButton);
        // Gives a request that should not have been sent the chance to show up in the log.
        QApplication::processEvents();
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("registrationErrorLabel"));
        ASSERT_NE(error, nullptr);
        EXPECT_TRUE(error->isVisible());
        EXPECT_EQ(error->text(), QStringLiteral("Enter a registration."));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isSaving());
        EXPECT_EQ(requestsTo(QStringLiteral("/rest/v1/vehicles")), 0);

        // A registration typed afterwards takes the sentence away.
        QTest::keyClicks(registration, QStringLiteral("x"));
        EXPECT_FALSE(error->isVisible());
        // The dialog has to be gone before the next pass, or editor() would return this one again.
        dialog->reject();
        ASSERT_TRUE(pumpUntil([&] { return editor() == nullptr; }));
    }
    // The row count backs up the request log: neither attempt left a vehicle behind.
    EXPECT_EQ(backend().rows(QStringLiteral("vehicles")).size(), stored);
}

TEST_F(OfficeVehiclesScreenTest, ARefusedSaveKeepsTheEditorOpenWithItsEntries)
{
    openList();
    const int row = rowOf("RS12 TRC");
    // The pencil area of the actions cell opens the editor for this row.
    clickCell(row, OfficeVehiclesTableModel::actionsColumn,
              OfficeVehiclesDelegate::editRect(actionsCell(row)).center());
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
    OfficeVehicleEditorDialog *dialog = editor();
    auto *nickname = dialog->findChild<QLineEdit *>(QStringLiteral("nicknameEdit"));
    QTest::keyClicks(nickname, QStringLiteral("Limper"));
    // Only office staff may write vehicles: the backend refuses a driver.
    signInAs(UserRole::driver, amy);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    // Any snack bar will do here; its wording is not checked. The saving state is awaited
    // separately, so the checks below see the dialog at rest.
    ASSERT_TRUE(pumpUntil([&] { return snackOf(dialog) != QStringLiteral("<none>"); }));
    ASSERT_TRUE(pumpUntil([&] { return !dialog->isSaving(); }));
    EXPECT_TRUE(dialog->isVisible());
    // Still the same dialog object, not a new one opened with the old entries.
    EXPECT_EQ(editor(), dialog);
    EXPECT_EQ(nickname->text(), QStringLiteral("Limper"));
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("saveButton"))->isEnabled());
    // The entry lives on in the field alone; the stored vehicle has no nickname.
    EXPECT_EQ(vehicle(kRestrictedVan).nickname, std::nullopt);
    dialog->reject();
}

TEST_F(OfficeVehiclesScreenTest, ANicknameEditKeepsTemplateStatusDatesAndMileage)
{
    // The row fills fields that a nickname edit should not touch, with awkward values among them:
    // a fuel text outside the known types and a mileage with a half. It is seeded before the list
    // opens so that the first load includes it.
    seed(QStringLiteral("vehicles"),
         Json{{"id", kGasVan},
              {"company_id", checkstest::kCompanyA},
              {"registration", "LP12 GAS"},
              {"operational_status", "restricted"},
              {"vehicle_type", "van"},
              {"checklist_template_id", kChecklist},
              {"mot_expiry", "2027-03-01"},
              {"service_due_date", "2027-01-15"},
              {"latest_mileage", 48210.5},
              {"fuel_type", "LPG"}});
    openList();
    // Taken before the editor opens, as the base for the comparison at the end.
    const Vehicle before = vehicle(kGasVan);
    const int row = rowOf("LP12 GAS");
    clickCell(row, OfficeVehiclesTableModel::actionsColumn,
              OfficeVehiclesDelegate::editRect(actionsCell(row)).center());
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
    auto *nickname = editor()->findChild<QLineEdit *>(QStringLiteral("nicknameEdit"));
    nickname->setText(QStringLiteral("  Old Faithful  "));
    QTest::mouseClick(editor()->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return vehicle(kGasVan).nickname.has_value(); }));
    // The expected vehicle differs from the earlier one in the trimmed nickname alone, so
    // comparing whole vehicles catches a loss or change in any compared field.
    Vehicle expected = before;
    expected.nickname = QStringLiteral("Old Faithful");
    EXPECT_EQ(vehicle(kGasVan), expected);
}

TEST_F(OfficeVehiclesScreenTest, NotSetForTheFuelSavesNoFuelAndNoElectricFlag)
{
    openList();
    // A new vehicle: Electric, then "Not set", is saved with neither.
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addVehicleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
    QTest::keyClicks(editor()->findChild<QLineEdit *>(QStringLiteral("registrationEdit")),
                     QStringLiteral("NS12 EVX"));
    auto *fuel = editor()->findChild<QComboBox *>(QStringLiteral("fuelTypeCombo"));
    ASSERT_TRUE(testsupport::pickFromDropDown(fuel, QStringLiteral("Electric")));
    // The note is present just while the fuel is electric, so finding it proves that the first
    // pick took effect before it is undone.
    ASSERT_NE(editor()->findChild<QLabel *>(QStringLiteral("electricNote")), nullptr);
    ASSERT_TRUE(testsupport::pickFromDropDown(fuel, QStringLiteral("Not set")));
    EXPECT_EQ(editor()->findChild<QLabel *>(QStringLiteral("electricNote")), nullptr)
        << "the AdBlue switches are back";
    ASSERT_TRUE(testsupport::pickFromDropDown(
        editor()->findChild<QComboBox *>(QStringLiteral("vehicleTypeCombo")),
        QStringLiteral("Van")));
    QTest::mouseClick(editor()->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return listedRegistrations().contains("NS12 EVX"); }));
    const Vehicle added = vehicle(screen->model()->vehicles().at(rowOf("NS12 EVX")).id);
    // Both halves matter: a leftover electric flag would make the vehicle open as Electric again,
    // even without a fuel text.
    EXPECT_EQ(added.fuelType, std::nullopt);
    EXPECT_FALSE(added.features.has(QString::fromLatin1(VehicleFeatureKeys::electricVehicle)));

    // An edited diesel: "Not set" takes the stored fuel away.
    seed(QStringLiteral("vehicles"),
         Json{{"id", kGasVan},
              {"company_id", checkstest::kCompanyA},
              {"registration", "DS12 OIL"},
              {"operational_status", "available"},
              {"vehicle_type", "van"},
              {"fuel_type", "Diesel"}});
    // A new screen is needed to load the row that was just seeded. The old one takes its child
    // widgets with it, so earlier pointers such as fuel are no longer valid.
    screen.reset();
    openList();
    const int row = rowOf("DS12 OIL");
    // rowOf gives -1 for a missing row, and a click worked out from that would hit no cell.
    ASSERT_GE(row, 0);
    clickCell(row, OfficeVehiclesTableModel::actionsColumn,
              OfficeVehiclesDelegate::editRect(actionsCell(row)).center());
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
    // Looked up afresh in the new dialog, since the former combo belonged to the destroyed screen.
    fuel = editor()->findChild<QComboBox *>(QStringLiteral("fuelTypeCombo"));
    EXPECT_EQ(fuel->currentText(), QStringLiteral("Diesel"));
    ASSERT_TRUE(testsupport::pickFromDropDown(fuel, QStringLiteral("Not set")));
    QTest::mouseClick(editor()->findChild<QPushButton *>(QStringLiteral("saveButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor() == nullptr; }));
    // A cleared fuel has to reach the stored vehicle as no value; leaving it out of the save would
    // keep "Diesel".
    ASSERT_TRUE(pumpUntil([&] { return !vehicle(kGasVan).fuelType.has_value(); }));
}

TEST_F(OfficeVehiclesScreenTest, AListedCompanySeesFourteenEquipmentSwitches)
{
    openList();
    screen.reset();
    OfficeVehiclesScreen::Options options;
    // The hook wraps the usual editor and changes one field of the request, so the rest of the
    // dialog behaves as it does without the hook.
    options.openEditor = [](QPointer<QWidget> parent, std::shared_ptr<VehicleService> service,
                            VehicleEditorRequest request) {
        request.listedCompany = true;
        return showOfficeVehicleEditor(parent, std::move(service), std::move(request));
    };
    screen = std::make_unique<OfficeVehiclesScreen>(std::move(options), nullptr);
    screen->resize(1400, 900);
    testsupport::standInOfficeShell(screen.get());
    screen->show();
    ASSERT_TRUE(pumpUntil([&] { return screen->table() && screen->table()->isVisible(); }));
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addVehicleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
    QWidget *equipment = nullptr;
    // The groups share one object name, so the title property picks out the right one.
    for (QWidget *group : editor()->findChildren<QWidget *>(QStringLiteral("featureGroup"))) {
        if (group->property("title").toString() == QLatin1String("Equipment on this vehicle"))
            equipment = group;
    }
    ASSERT_NE(equipment, nullptr);
    // One switch per key: the same 14 that the editor rules give for a listed company.
    EXPECT_EQ(equipment->findChildren<OfficeSwitchRow *>().size(), 14);
    editor()->reject();
    ASSERT_TRUE(pumpUntil([&] { return editor() == nullptr; }));
}

TEST_F(OfficeVehiclesScreenTest, TheHubOpensOnItsOverviewWithDepotsAndTheVehicleList)
{
    // The hub is a local, so it is destroyed before TearDown takes the backend away.
    OfficeFleetHubScreen hub;
    hub.resize(1400, 900);
    testsupport::standInOfficeShell(&hub);
    hub.show();
    EXPECT_EQ(hub.selectedTab(), OfficeFleetHubScreen::Tab::overview);
    QWidget *strip = hub.findChild<QWidget *>(QStringLiteral("fleetDestinationStrip"));
    ASSERT_NE(strip, nullptr);
    bool depots = false;
    // The strip holds several labels, and one reading "Depots" is enough.
    for (QLabel *label : strip->findChildren<QLabel *>())
        depots = depots || label->text() == QLatin1String("Depots");
    EXPECT_TRUE(depots);
    auto *list = hub.findChild<OfficeVehiclesScreen *>();
    ASSERT_NE(list, nullptr);
    // The embedded list loads by itself once the hub is shown, giving the fixture's three
    // vehicles.
    ASSERT_TRUE(pumpUntil([&] { return list->model()->rowCount() == 3; }));
    EXPECT_EQ(hub.findChildren<OfficeHeader *>().size(), 0)
        << "inside the hub the list has no title of its own";
}

// Pure geometry, with neither backend nor screen: statusPlacement is asked where the pill and the
// word go, for each status at two widths.
TEST(OfficeVehiclesStatusCellTest, ThePillAndTheInactiveWordStayInsideTheCellAtTheTablesNarrowest)
{
    // At its narrowest the table is 980 wide; the status column takes 2 of the 16 shares left
    // beside the fixed actions. An inactive vehicle's word used to run past the cell there.
    int total = 0;
    for (int column = 0; column < OfficeVehiclesTableModel::actionsColumn; ++column)
        total += OfficeVehiclesTableModel::columnWeight(column);
    // Multiplying before dividing keeps the whole-number division from losing the share: 2 / 16
    // alone would be 0.
    const int narrowest = (980 - OfficeVehiclesTableModel::actionsWidth)
        * OfficeVehiclesTableModel::columnWeight(OfficeVehiclesTableModel::statusColumn) / total;
    for (const int width : {narrowest, 180}) {
        // The cell starts away from the origin, so a placement that forgets the cell's offset
        // fails.
        const QRect cell(300, 56, width, 56);
        for (const auto status :
             {VehicleOperationalStatus::available, VehicleOperationalStatus::restricted,
              VehicleOperationalStatus::outOfService}) {
            const QString label = DefectChipStyles::of(status).label;
            for (const bool inactive : {false, true}) {
                SCOPED_TRACE(label.toStdString() + (inactive ? " inactive" : "") + " at "
                             + std::to_string(width));
                const auto placed = OfficeVehiclesDelegate::statusPlacement(cell, label, inactive);
                EXPECT_TRUE(cell.contains(placed.pill));
                // The pill's text size is part of the answer, so the label is measured at that
                // size; it must fit without being cut.
                EXPECT_GE(placed.pill.width(),
                          QFontMetrics(OfficeFonts::font(placed.pillTextSize, QFont::DemiBold))
                              .horizontalAdvance(label));
                // An invalid rectangle stands for "no word to draw".
                EXPECT_EQ(placed.inactiveWord.isValid(), inactive);
                if (inactive) {
                    EXPECT_TRUE(cell.contains(placed.inactiveWord));
                    EXPECT_FALSE(placed.inactiveWord.intersects(placed.pill));
                }
            }
        }
    }
}

} // namespace office_vehicles_screen_test

namespace office_vehicles_screen_test {

TEST_F(OfficeVehiclesScreenTest, InANarrowWindowTheFilterChipsWrapWithTheirLabelsWhole)
{
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the chips wrapping in a narrow window are the desktop build's wide list; "
                        "the phone build's narrow form has its cases in OfficeVehiclesTabletTest";
    openList();
    // The page's room beside the sidebar in an 800-pixel window.
    screen->resize(800 - 248, 700);
    // Lets the layout react to the new width before anything is measured.
    QApplication::processEvents();
    const QList<QPushButton *> chips
        = screen->findChildren<QPushButton *>(QStringLiteral("vehicleFilterChip"));
    // One chip for each of the six list filters.
    ASSERT_EQ(chips.size(), 6);
    for (const QPushButton *chip : chips) {
        SCOPED_TRACE(chip->text().toStdString());
        // A chip narrower than its size hint would have to cut its label.
        EXPECT_GE(chip->width(), chip->sizeHint().width());
        // Mapped to the screen's coordinates, because a chip's own position is relative to its
        // parent. At this size the screen is 552 wide, and no chip may reach beyond that.
        const QRect shown(chip->mapTo(screen.get(), QPoint()), chip->size());
        EXPECT_LE(shown.right(), screen->width());
    }
    // A larger y for the last chip means that it sits on a later line.
    EXPECT_GT(chips.last()->y(), chips.first()->y()) << "the row wraps";
}

TEST_F(OfficeVehiclesScreenTest, InsideTheFleetHubTheTableShowsEveryRowAndThePageScrollsInstead)
{
    OfficeFleetHubScreen hub;
    hub.resize(1280 - 248, 700);
    testsupport::standInOfficeShell(&hub);
    hub.show();
    auto *list = hub.findChild<OfficeVehiclesScreen *>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return list->table() && list->table()->isVisible(); }));
    QApplication::processEvents();
    QTableView *table = list->table();
    // With a single row the scroll check below would prove little.
    ASSERT_GT(table->model()->rowCount(), 1);
    // A maximum of 0 means the table has nothing to scroll, so all its rows fit in its own height.
    EXPECT_EQ(table->verticalScrollBar()->maximum(), 0) << "no box scrolling inside the page";
}

TEST_F(OfficeVehiclesScreenTest, TheColumnsShareTheWidth3222322AfterTheFixedActions)
{
    openList();
    QTableView *table = screen->table();
    // Below 980 the columns keep the widths of a 980-pixel table. The fixed actions column is
    // taken off before the rest is shared.
    const int shared
        = std::max(980, table->viewport()->width()) - OfficeVehiclesTableModel::actionsWidth;
    // Written out here, not read from columnWeight, so a changed weight in the model fails the
    // test. They add up to 16: with 800 pixels to share, a weight of 3 gives 150 and a weight of 2
    // gives 100.
    const int weights[] = {3, 2, 2, 2, 3, 2, 2};
    for (int column = 0; column < 7; ++column) {
        SCOPED_TRACE(column);
        // One pixel of slack allows for rounding to whole widths.
        EXPECT_NEAR(table->columnWidth(column), shared * weights[column] / 16.0, 1.0);
    }
    EXPECT_EQ(table->columnWidth(OfficeVehiclesTableModel::actionsColumn),
              OfficeVehiclesTableModel::actionsWidth);
}

TEST_F(OfficeVehiclesScreenTest, AFeatureGroupFoldsAwayAndStaysFoldedWhenAnotherSwitchChanges)
{
    openList();
    QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("addVehicleButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(pumpUntil([&] { return editor() && editor()->isVisible(); }));
    OfficeVehicleEditorDialog *dialog = editor();
    // Finds a group by title at the moment of the call. Changing a switch replaces the group
    // widgets, so a pointer kept from before must not be used afterwards.
    const auto group = [dialog](const QString &title) -> QWidget * {
        for (QWidget *box : dialog->findChildren<QWidget *>(QStringLiteral("featureGroup"))) {
            if (box->property("title").toString() == title)
                return box;
        }
        return nullptr;
    };
    QWidget *accessibility = group(QStringLiteral("Accessibility"));
    ASSERT_NE(accessibility, nullptr);
    auto *body = accessibility->findChild<QWidget *>(QStringLiteral("featureGroupBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isVisible()) << "every group starts open";
    // The heading is the button that folds the group; its body is hidden while the group itself
    // stays.
    QTest::mouseClick(
        accessibility->findChild<QToolButton *>(QStringLiteral("featureGroupHeading")),
        Qt::LeftButton);
    EXPECT_FALSE(body->isVisible());

    // A switch of another group rebuilds the groups; the folded one stays folded.
    QWidget *equipment = group(QStringLiteral("Equipment on this vehicle"));
    ASSERT_NE(equipment, nullptr);
    auto *row = equipment->findChild<OfficeSwitchRow *>(QStringLiteral("featureSwitch"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row->toggle(), Qt::LeftButton);
    // A different pointer under the same title shows that the rebuild has happened. The equipment
    // body must be open again, so the rebuild has not folded the other groups.
    ASSERT_TRUE(pumpUntil([&] {
        QWidget *rebuilt = group(QStringLiteral("Equipment on this vehicle"));
        return rebuilt && rebuilt != equipment
            && rebuilt->findChild<QWidget *>(QStringLiteral("featureGroupBody"))->isVisible();
    }));
    accessibility = group(QStringLiteral("Accessibility"));
    // The group must be visible itself; otherwise its body would count as hidden for that reason
    // and the fold would not be proven.
    ASSERT_TRUE(accessibility->isVisible());
    EXPECT_FALSE(
        accessibility->findChild<QWidget *>(QStringLiteral("featureGroupBody"))->isVisible());
}

} // namespace office_vehicles_screen_test
