#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimeZone>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "checks/check_formatters.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/defects/office_defects_screen.h"
#include "screens/office/fleet/office_vehicle_editor.h"
#include "screens/office/fleet/office_vehicles_screen.h"
#include "screens/office/maintenance/maintenance_admin_chrome.h"
#include "screens/office/maintenance/office_maintenance_schedules_screen.h"
#include "support/backend/checks_backend_fixture.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/defect_chips.h"
#include "widgets/maintenance_status_badge.h"
#include "widgets/office_list_page.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_tinted_row.h"

namespace office_list_pages_test {

using checkstest::kCompanyA;
using checkstest::kVan;
using testsupport::pumpUntil;

const QString kListFullCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a1");
const QString kListFuelCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a2");
const QString kListTreadCheck = QStringLiteral("7c000000-0000-4000-8000-0000000000a3");
const QString kListDefect = QStringLiteral("8d000000-0000-4000-8000-0000000000a1");
const platform::DateTime kListCheckTime = platform::DateTime::utc(2026, 12, 14, 7, 45);

// A list page as the office frame holds it: in a host carrying the frame's chrome flag, at the
// width the case gives.
class OfficeListPagesTest : public checkstest::ChecksBackendFixture
{
protected:
    void SetUp() override
    {
        ChecksBackendFixture::SetUp();
        signInAs(UserRole::office, office);
        previousGo = OfficeNavigation::setGoHandler(
            [this](const QString &location) { visited.append(location); });
        seedCheck(kListFullCheck,
                  Json{{"status", "defectReported"},
                       {"checklist_snapshot",
                        Json::array({Json{{"id", "horn"},
                                          {"section", "Cab"},
                                          {"title", "Horn"},
                                          {"status", "fault"}}})}});
        seedCheck(kListFuelCheck,
                  Json{{"template_key", "operational_readings"}, {"fuel_level", "threeQuarter"}});
        seedCheck(kListTreadCheck,
                  Json{{"template_key", "tyre_tread_readings"},
                       {"tyre_tread_depths",
                        Json::array({Json{{"position", "Nearside front"}, {"mm", 3.0}},
                                     Json{{"position", "Offside front"}, {"mm", 2.46}}})}});
        seed(QStringLiteral("defects"),
             Json{{"id", kListDefect},
                  {"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"vehicle_registration_snapshot", "AB12 CDE"},
                  {"reported_by_name_snapshot", "Amy Driver"},
                  {"category", "Tyres"},
                  {"description", "Nearside front tyre cut"},
                  {"severity", "major"},
                  {"status", "open"},
                  {"vehicle_status", "outOfService"},
                  {"reported_at", "2026-12-15T07:58:00Z"}});
        seed(QStringLiteral("vehicle_maintenance_items"),
             Json{{"company_id", kCompanyA},
                  {"vehicle_id", kVan},
                  {"schedule_type", "mot"},
                  {"title", "Annual MOT"},
                  {"next_due_date", "2026-12-10"},
                  {"next_due_mileage", 90000},
                  {"reminder_days", 14},
                  {"created_by", office}});
    }

    void TearDown() override
    {
        host.reset();
        OfficeNavigation::setGoHandler(previousGo);
        ChecksBackendFixture::TearDown();
    }

    void seedCheck(const QString &id, Json changes)
    {
        const QString at = kListCheckTime.toIso8601String();
        Json row{{"id", id},           {"company_id", kCompanyA},
                 {"vehicle_id", kVan}, {"registration_snapshot", "AB12 CDE"},
                 {"driver_id", amy},   {"driver_name_snapshot", "Amy Driver"},
                 {"mileage", 84210},   {"started_at", at},
                 {"submitted_at", at}, {"status", "pass"}};
        row.update(changes);
        seed(QStringLiteral("walkaround_checks"), row);
    }

    // The page in a host of the frame's chrome, shown at the width, once its list has loaded.
    OfficeListPage *open(QWidget *page, bool desktopChrome, int width)
    {
        host = std::make_unique<QWidget>();
        new OfficeShellScope(desktopChrome, host.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        host->resize(width, 800);
        host->show();
        OfficeListPage *list = nullptr;
        const bool loaded = pumpUntil([&] {
            list = page->findChild<OfficeListPage *>();
            return list && list->state() == OfficeListPage::State::list && list->width() > 0;
        });
        EXPECT_TRUE(loaded);
        testsupport::drainEvents();
        return loaded ? list : nullptr;
    }

    // The row's texts in order, badges' included.
    static QStringList labelsOf(const QWidget *row)
    {
        QStringList texts;
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            if (label->isVisibleTo(row) && !label->text().isEmpty()
                && label->font().family() != QLatin1String("Material Icons"))
                texts.append(label->text());
        }
        return texts;
    }

    std::unique_ptr<QWidget> host;
    QStringList visited;
    OfficeNavigation::GoHandler previousGo;
};

enum class ListPage { checksHub, plimsorras, defects, vehicles, schedules };

QWidget *makeListPage(ListPage kind)
{
    switch (kind) {
    case ListPage::checksHub:
        return new OfficeChecksHubScreen;
    case ListPage::plimsorras:
        return new OfficeChecksScreen(SubmittedCheckKind::plimsorra);
    case ListPage::defects:
        return new OfficeDefectsScreen;
    case ListPage::vehicles:
        return new OfficeVehiclesScreen;
    case ListPage::schedules:
        return new OfficeMaintenanceSchedulesScreen;
    }
    return nullptr;
}

TEST_F(OfficeListPagesTest, EachListShowsRowsOnAPhoneAndInANarrowWindowAndATableOnlyWhenWide)
{
    struct Case
    {
        const char *name;
        ListPage page;
        bool desktopChrome;
        int width;
        OfficeListPage::Form form;
    };
    const Case cases[] = {
        {"checks hub on a phone", ListPage::checksHub, false, 412, OfficeListPage::Form::compact},
        {"checks hub at 800", ListPage::checksHub, true, 800, OfficeListPage::Form::narrow},
        {"checks hub at 1280", ListPage::checksHub, true, 1280, OfficeListPage::Form::wide},
        {"plimsorras on a phone", ListPage::plimsorras, false, 412, OfficeListPage::Form::compact},
        {"plimsorras at 800", ListPage::plimsorras, true, 800, OfficeListPage::Form::narrow},
        {"plimsorras at 1280", ListPage::plimsorras, true, 1280, OfficeListPage::Form::wide},
        {"defects on a phone", ListPage::defects, false, 412, OfficeListPage::Form::compact},
        {"defects at 800", ListPage::defects, true, 800, OfficeListPage::Form::narrow},
        {"defects at 1280", ListPage::defects, true, 1280, OfficeListPage::Form::wide},
        {"vehicles on a phone", ListPage::vehicles, false, 412, OfficeListPage::Form::compact},
        {"vehicles at 800", ListPage::vehicles, true, 800, OfficeListPage::Form::narrow},
        {"vehicles at 1280", ListPage::vehicles, true, 1280, OfficeListPage::Form::wide},
        {"schedules on a phone", ListPage::schedules, false, 412, OfficeListPage::Form::compact},
        {"schedules at 800", ListPage::schedules, true, 800, OfficeListPage::Form::narrow},
        {"schedules at 1280", ListPage::schedules, true, 1280, OfficeListPage::Form::wide},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *page = makeListPage(c.page);
        OfficeListPage *list = open(page, c.desktopChrome, c.width);
        ASSERT_NE(list, nullptr);
        testsupport::saveShotIfAsked(host.get(), QString::fromLatin1(c.name).replace(u' ', u'_'));
        EXPECT_EQ(list->form(), c.form);
        const bool wide = c.form == OfficeListPage::Form::wide;
        int tables = 0;
        for (const QTableView *table : page->findChildren<QTableView *>())
            tables += table->isVisibleTo(page) ? 1 : 0;
        // The maintenance admin pages draw their tables of rows of their own.
        for (const MaintenanceAdminTable *table : page->findChildren<MaintenanceAdminTable *>())
            tables += table->isVisibleTo(page) ? 1 : 0;
        EXPECT_EQ(tables, wide ? 1 : 0);
        EXPECT_EQ(list->rows().size(), wide ? 0 : list->count());
        EXPECT_GT(list->count(), 0);
        EXPECT_EQ(testsupport::sidewaysOverflow(host.get()), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(host.get()), QStringList());
        host.reset();
    }
}

TEST_F(OfficeListPagesTest, ACompactCheckRowReadsItsKindDriverTimeAndReadingAndOpensTheCheck)
{
    const QString shown
        = CheckFormatters::date(kListCheckTime) + u' ' + CheckFormatters::time(kListCheckTime);
    auto *screen = new OfficeChecksHubScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 3);
    QStringList rows;
    for (const QWidget *row : list->rows())
        rows.append(labelsOf(row).join(u'|'));
    // Newest first; equal times keep the backend's order, so compare as a set.
    rows.sort();
    EXPECT_EQ(rows,
              QStringList({
                  "AB12 CDE|Fuel check · Amy Driver · " + shown + " · Fuel 3/4|Pass",
                  "AB12 CDE|Plimsorra · Amy Driver · " + shown + "|Defect",
                  "AB12 CDE|Tread depth check · Amy Driver · " + shown + " · Tread 2.5 mm|Pass",
              }));
    EXPECT_EQ(screen->findChild<QToolButton *>(QStringLiteral("refreshButton")), nullptr)
        << "the compact list has no refresh";
    QTest::mouseClick(list->rows().at(0), Qt::LeftButton, {}, QPoint(8, 8));
    ASSERT_EQ(visited.size(), 1);
    EXPECT_TRUE(visited.front().startsWith(QStringLiteral("/office/check/")));
}

TEST_F(OfficeListPagesTest, APlimsorraRowDownloadsItsCheckFromItsOwnButtonWithoutOpeningIt)
{
    auto *screen = new OfficeChecksScreen(SubmittedCheckKind::plimsorra);
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    const QStringList texts = labelsOf(list->rows().front());
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.at(1).startsWith(QStringLiteral("Plimsorra"))) << "one kind: none shown";
    QStringList asked;
    QObject::connect(screen->list(), &OfficeChecksList::downloadOneRequested, host.get(),
                     [&asked](const WalkaroundCheck &check) { asked.append(check.id); });
    auto *download
        = list->rows().front()->findChild<QToolButton *>(QStringLiteral("downloadCheckButton"));
    ASSERT_NE(download, nullptr);
    EXPECT_EQ(download->toolTip(), QStringLiteral("Download plimsorra"));
    // The download is answered by the save dialog; here only the request is looked at.
    screen->list()->disconnect(screen);
    QTest::mouseClick(download, Qt::LeftButton);
    EXPECT_EQ(asked, QStringList{kListFullCheck});
    EXPECT_TRUE(visited.isEmpty());
}

TEST_F(OfficeListPagesTest, ACompactDefectRowReadsItsLinesWithoutATintAndOpensTheDefect)
{
    auto *screen = new OfficeDefectsScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    QWidget *row = list->rows().front();
    EXPECT_EQ(labelsOf(row),
              QStringList({"AB12 CDE", "Major", "Reported", "Nearside front tyre cut", "Tyres",
                           DefectFormatters::dateTime(platform::DateTime::utc(2026, 12, 15, 7, 58)),
                           "Amy Driver", "Out of service"}));
    EXPECT_FALSE(static_cast<OfficeTintedTapRow *>(row)->tint().isValid());
    // Drawn in its own colours: "Out of service" in red, not in the row's button text colour.
    QLabel *outOfService = nullptr;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Out of service"))
            outOfService = label;
    }
    ASSERT_NE(outOfService, nullptr);
    const QImage drawn = outOfService->grab().toImage();
    bool red = false;
    for (int y = 0; y < drawn.height() && !red; ++y) {
        for (int x = 0; x < drawn.width() && !red; ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            red = pixel.red() > 180 && pixel.green() < 90 && pixel.blue() < 90;
        }
    }
    EXPECT_TRUE(red);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(visited, QStringList({QStringLiteral("/office/defect/") + kListDefect}));
}

// The card of the vehicle of the registration, among the list's rows.
QWidget *vehicleRowOf(OfficeListPage *list, const QString &registration)
{
    for (QWidget *row : list->rows()) {
        if (row->accessibleName() == registration)
            return row;
    }
    return nullptr;
}

TEST_F(OfficeListPagesTest, ACompactVehicleCardReadsItsLinesAndStatusAndOpensTheVehicle)
{
    auto *screen = new OfficeVehiclesScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    // Sorted by registration; the phone shows the "Show" list, not the chips.
    QStringList order;
    for (const QWidget *row : list->rows())
        order.append(row->accessibleName());
    EXPECT_EQ(order, QStringList({"AB12 CDE", "OU75 SVC", "RS12 TRC"}));
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("vehicleFilterChip")), nullptr);
    auto *count = screen->findChild<QLabel *>(QStringLiteral("vehicleCountLine"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text(), QStringLiteral("3 vehicles"));
    QWidget *van = vehicleRowOf(list, QStringLiteral("AB12 CDE"));
    ASSERT_NE(van, nullptr);
    const QStringList texts = labelsOf(van);
    ASSERT_GE(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.mid(0, 3), QStringList({"AB12 CDE", "Van", "1 defect · Fuel 3/4"}));
    auto *chip = van->findChild<VehicleOperationalStatusChip *>();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->status(), VehicleOperationalStatus::available);
    QTest::mouseClick(van, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_EQ(visited, QStringList({QStringLiteral("/office/vehicle/") + kVan}));

    // Choosing in "Show" narrows the cards and counts them against all.
    auto *show = screen->findChild<QComboBox *>(QStringLiteral("vehicleFilterCombo"));
    ASSERT_NE(show, nullptr);
    const int restricted = show->findText(QStringLiteral("Restricted"));
    ASSERT_GE(restricted, 0);
    show->setCurrentIndex(restricted);
    Q_EMIT show->activated(restricted);
    ASSERT_EQ(list->rows().size(), 1);
    EXPECT_EQ(list->rows().front()->accessibleName(), QStringLiteral("RS12 TRC"));
    EXPECT_EQ(count->text(), QStringLiteral("1 of 3 vehicles"));
}

TEST_F(OfficeListPagesTest, AHeldVehicleCardOpensASheetWhoseEntriesEditOrSwitchTheVehicle)
{
    struct Case
    {
        const char *name;
        const char *entry;
        const char *label;
    };
    const Case cases[] = {
        {"mark inactive", "toggleActiveEntry", "Mark inactive"},
        {"edit", "editVehicleEntry", "Edit vehicle"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        visited.clear();
        auto *screen = new OfficeVehiclesScreen;
        OfficeListPage *list = open(screen, false, 412);
        ASSERT_NE(list, nullptr);
        QWidget *van = vehicleRowOf(list, QStringLiteral("AB12 CDE"));
        ASSERT_NE(van, nullptr);
        QTest::mousePress(van, Qt::LeftButton, {}, QPoint(8, 8));
        QDialog *sheet = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            sheet = screen->findChild<QDialog *>(QStringLiteral("vehicleActionsSheet"));
            return sheet && sheet->isVisible();
        }));
        QTest::mouseRelease(van, Qt::LeftButton, {}, QPoint(8, 8));
        EXPECT_TRUE(visited.isEmpty()) << "a held card does not also open the vehicle";
        auto *entry = sheet->findChild<QPushButton *>(QString::fromLatin1(c.entry));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->text(), QString::fromLatin1(c.label));
        EXPECT_TRUE(pumpUntil([&] { return entry->isVisible() && entry->width() > 0; }));
        testsupport::saveShotIfAsked(sheet->window(), QStringLiteral("vehicle_sheet_phone"));
        const QPointer<QDialog> held(sheet);
        QTest::mouseClick(entry, Qt::LeftButton);
        EXPECT_TRUE(pumpUntil([&] { return !held || !held->isVisible(); }));
        if (QString::fromLatin1(c.entry) == QStringLiteral("editVehicleEntry")) {
            EXPECT_TRUE(pumpUntil([&] {
                auto *editor = screen->findChild<OfficeVehicleEditorDialog *>();
                return editor && editor->isVisible();
            }));
        } else {
            EXPECT_TRUE(pumpUntil([&] { return !vehicle(kVan).isActive; }));
            // The reload shows the card as inactive, and its sheet would now offer the way back.
            EXPECT_TRUE(pumpUntil([&] {
                QWidget *row = list->state() == OfficeListPage::State::list
                    ? vehicleRowOf(list, QStringLiteral("AB12 CDE"))
                    : nullptr;
                return row && labelsOf(row).contains(QStringLiteral("Inactive"));
            }));
        }
        host.reset();
    }
}

TEST_F(OfficeListPagesTest, ACompactVehicleListWithNothingToShowSaysWhyAndOffersTheWayOn)
{
    struct Case
    {
        const char *name;
        bool noVehicles;
        const char *text;
        const char *button;
        const char *count;
    };
    const Case cases[] = {
        {"no vehicles", true, "No vehicles added yet.", "emptyAddVehicleButton", ""},
        {"search matches none", false, "No vehicles match these filters.", "clearFiltersButton",
         "3 vehicles"},
    };
    // Outlives every case's screen, which holds the editor's stand-in.
    std::optional<VehicleEditorRequest> editorAsked;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OfficeVehiclesScreen::Options options;
        editorAsked.reset();
        if (c.noVehicles)
            options.load
                = []() -> QCoro::Task<VehiclesBoardData> { co_return VehiclesBoardData{}; };
        options.openEditor = [&editorAsked](QPointer<QWidget>, std::shared_ptr<VehicleService>,
                                            VehicleEditorRequest request) -> QCoro::Task<bool> {
            editorAsked = request;
            co_return false;
        };
        auto *screen = new OfficeVehiclesScreen(std::move(options), nullptr);
        OfficeListPage *list = open(screen, false, 412);
        ASSERT_NE(list, nullptr);
        if (!c.noVehicles) {
            auto *search = screen->findChild<QLineEdit *>(QStringLiteral("vehicleSearchEdit"));
            ASSERT_NE(search, nullptr);
            QTest::keyClicks(search, QStringLiteral("zz9"));
        }
        ASSERT_EQ(list->count(), 0);
        testsupport::saveShotIfAsked(host.get(), QString::fromLatin1(c.name).replace(u' ', u'_'));
        auto *text = screen->findChild<QLabel *>(QStringLiteral("noVehiclesText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), QString::fromLatin1(c.text));
        auto *count = screen->findChild<QLabel *>(QStringLiteral("vehicleCountLine"));
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(count->isVisibleTo(screen) ? count->text() : QString(),
                  QString::fromLatin1(c.count));
        auto *button = screen->findChild<QPushButton *>(QString::fromLatin1(c.button));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return button->isVisible(); }));
        QTest::mouseClick(button, Qt::LeftButton);
        if (c.noVehicles) {
            EXPECT_TRUE(pumpUntil([&] { return editorAsked.has_value(); }));
            EXPECT_FALSE(editorAsked && editorAsked->vehicle.has_value()) << "adds a new one";
        } else {
            EXPECT_EQ(list->rows().size(), 3);
            EXPECT_EQ(screen->findChild<QLineEdit *>(QStringLiteral("vehicleSearchEdit"))->text(),
                      QString());
        }
        host.reset();
    }
}

TEST_F(OfficeListPagesTest, ACompactScheduleRowReadsItsLineAndArchivesFromItsOwnMenu)
{
    // The schedule is due before the backend's today, so it reads as overdue.
    backend().setClock(
        [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
    auto *screen = new OfficeMaintenanceSchedulesScreen;
    OfficeListPage *list = open(screen, false, 412);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rows().size(), 1);
    QWidget *row = list->rows().front();
    const QStringList texts = labelsOf(row);
    ASSERT_GE(texts.size(), 2) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts.mid(0, 2),
              QStringList({"Annual MOT", "AB12 CDE · MOT · overdue · due 2026-12-10 · 90000 mi"}));
    EXPECT_NE(row->findChild<MaintenanceStatusBadge *>(), nullptr);
    // The row opens nothing by itself: its menu holds what can be done.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(visited.isEmpty());
    auto *actions = row->findChild<QToolButton *>(QStringLiteral("scheduleActions"));
    ASSERT_NE(actions, nullptr);
    ASSERT_NE(actions->menu(), nullptr);
    QStringList entries;
    QAction *archive = nullptr;
    for (QAction *action : actions->menu()->actions()) {
        entries.append(action->text());
        if (action->text() == QStringLiteral("Archive"))
            archive = action;
    }
    EXPECT_EQ(entries, QStringList({"Edit", "Complete", "Archive"}));
    ASSERT_NE(archive, nullptr);
    archive->trigger();
    EXPECT_TRUE(pumpUntil([&] {
        return !screen->isLoading() && list->state() == OfficeListPage::State::list
            && list->count() == 0;
    }));
}

} // namespace office_list_pages_test
