/*
 * Drives the vehicle document dashboard, detail, types and calendar pages through their real
 * widgets and checks what a user would read on them. The fixture signs in an office user, fixes
 * the backend's clock, seeds vehicles and then owns one page at a time. A test seeds its
 * documents, or has a backend call refused, before it creates the page, then waits for the page's
 * loading flag to clear before reading labels and rows. Pushed locations are recorded rather than
 * followed, so a tap on a row leaves the page standing.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "app/ui/app_theme.h"
#include "fleet/vehicle_document_service.h"
#include "platform/json/json.h"
#include "screens/office/vehicle_documents/office_vehicle_document_calendar_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_detail_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_document_types_screen.h"
#include "screens/office/vehicle_documents/office_vehicle_documents_dashboard_screen.h"
#include "support/await_task.h"
#include "support/backend/signed_in_backend_fixture.h"
#include "support/office_shell_host.h"
#include "support/page_checks.h"
#include "support/window_clicks.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_vehicle_docs_chrome.h"

namespace office_vehicle_documents_screens_test {

using testsupport::awaitTask;
using testsupport::kCompany;
using testsupport::pumpUntil;

// Turns a widget that was not found, or is disabled, into a test failure before the click is sent.
// The fatal checks leave only this helper, so the calling test carries on afterwards. Events
// posted by the click are processed before it returns, which lets callers read its immediate
// effects.
void vehicleDocsClick(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isEnabled());
    QTest::mouseClick(widget, Qt::LeftButton);
    QApplication::processEvents();
}

// Searches the whole tree under root, hidden labels included, so finding a text proves that the
// label exists and not that it can be seen.
QStringList vehicleDocsLabelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// Looks only inside the vehicleDocActions container, so other buttons on the page do not count.
// The container has to exist even when it offers nothing: the not-found test expects an empty list
// from it.
QStringList vehicleDocsButtonNames(const QWidget *root)
{
    QStringList names;
    for (const QPushButton *button : root->findChild<QWidget *>(QStringLiteral("vehicleDocActions"))
                                         ->findChildren<QPushButton *>())
        names.append(button->text());
    return names;
}

// The vehicle-document pages against the local backend: a van and a truck in service and a
// retired car; the van has its MOT, the truck's has expired.
class VehicleDocumentScreensTest : public testsupport::SignedInBackendFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first, because signing in and seeding both need the backend it
        // brings up.
        SignedInBackendFixture::SetUp();
        // Signed in before the backend's clock is fixed: the session is issued for real time.
        signInAs(UserRole::office, office);
        // Expiry dates in the tests are chosen around this day: 2026-11-01 is 45 days past,
        // 2027-01-05 is 20 days ahead and 2027-09-01 is 259 days ahead. Moving the clock means
        // moving those dates too.
        backend().setClock(
            [] { return QDateTime(QDate(2026, 12, 16), QTime(9, 0), QTimeZone::utc()); });
        van = vehicle("SF23 VAN", true);
        truck = vehicle("SF71 HGV", true);
        retired = vehicle("SF10 OLD", false);
        // The ids are looked up by type key, so the tests depend on the keys and not on the ids
        // the backend holds. A key that is not listed leaves its field empty.
        for (const VehicleDocumentType &type : awaitTask(service.listDocumentTypes(true))) {
            if (type.typeKey == QLatin1String("mot_certificate"))
                mot = type.id;
            if (type.typeKey == QLatin1String("insurance_certificate"))
                insurance = type.id;
        }
        // The handler is global and captures this fixture, so the one it replaces is kept for
        // TearDown to put back.
        pushes.clear();
        previousPush = OfficeNavigation::setPushHandler(
            [this](const QString &location) { pushes.append(location); });
    }

    void TearDown() override
    {
        // The page goes before the handler and the backend it may still use, so nothing it does
        // while closing reaches a fixture that is half torn down.
        page.reset();
        OfficeNavigation::setPushHandler(previousPush);
        SignedInBackendFixture::TearDown();
    }

    // Seeds one row and returns the id of the first row handed back, which the documents then
    // refer to. The active flag is what separates the retired car from the two vehicles in
    // service.
    QString vehicle(const char *registration, bool active)
    {
        return platform::json::stringAt(seed(QStringLiteral("vehicles"),
                                             Json{{"company_id", kCompany},
                                                  {"registration", registration},
                                                  {"is_active", active}})
                                            .front(),
                                        "id");
    }

    // Seeds one document and returns its id. With no extra values the row carries neither an
    // expiry date nor an archive time, and the tests rely on that for the shorter fact list.
    QString document(const QString &vehicleId, const QString &typeId, const char *title,
                     Json extra = Json::object())
    {
        Json row{{"company_id", kCompany},
                 {"vehicle_id", vehicleId},
                 {"document_type_id", typeId},
                 {"title", title},
                 {"created_by", office}};
        // Merged after the defaults, so an extra value with the same key replaces the default and
        // a new key adds a column.
        for (const auto &[key, value] : extra.items())
            row[key] = value;
        return platform::json::stringAt(seed(QStringLiteral("vehicle_documents"), row).front(),
                                        "id");
    }

    // Every required type covered on both vehicles in service.
    void coverEverything()
    {
        for (const VehicleDocumentType &type : awaitTask(service.listDocumentTypes(true))) {
            // Only built-in types that need an expiry get papers. Custom types and types without
            // an expiry are left uncovered, and the Missing list is still expected to come out
            // empty.
            if (!type.isBuiltin || !type.requiresExpiry)
                continue;
            document(van, type.id, "Van paper", Json{{"expiry_date", "2027-09-01"}});
            document(truck, type.id, "Truck paper", Json{{"expiry_date", "2027-09-01"}});
        }
    }

    // Takes ownership of the screen and deletes the one shown before. The returned pointer is a
    // plain view of it and dies with the next show or page reset. The argument is built before the
    // old page is deleted, so both exist for a moment unless the caller resets the page first.
    template <typename Screen> Screen *show(Screen *screen)
    {
        page.reset(screen);
        page->resize(1400, 900);
        testsupport::standInOfficeShell(page.get());
        page->show();
        return screen;
    }

    // Pumps events until the given flag reads false. It has to follow an action that raises the
    // flag at once; if the load began later, the flag would already be false and the wait would
    // end before the load had started. The last round of events lets work queued by the finished
    // load reach the widgets.
    void settle(const std::function<bool()> &loading)
    {
        ASSERT_TRUE(pumpUntil([&] { return !loading(); }));
        QApplication::processEvents();
    }

    // Returns null when the page has no such tile, which the failed summary test uses as its proof
    // that the tiles were not built.
    QPushButton *tile(const char *name) const
    {
        return page->findChild<QPushButton *>(QStringLiteral("vehicleDocsTile_")
                                              + QLatin1String(name));
    }

    // Counts by widget class as well as by object name, so another kind of widget with the same
    // name is left out.
    int rows(const char *name) const
    {
        return static_cast<int>(
            page->findChildren<OfficeVehicleDocsRow *>(QString::fromLatin1(name)).size());
    }

    // Gives an empty string when there is no card, so a check for a non-empty message also fails
    // when the card itself is absent.
    QString cardMessage() const
    {
        const AsyncStateCard *card = page->findChild<AsyncStateCard *>();
        return card != nullptr ? card->message() : QString();
    }

    VehicleDocumentService service;
    // The single owner of the page on show; the screen pointers held by the tests are borrowed
    // from it.
    std::unique_ptr<QWidget> page;
    // Locations in the order they were pushed. Nothing navigates to them.
    QStringList pushes;
    OfficeNavigation::GoHandler previousPush;
    // Ids of the seeded rows, filled in by SetUp and valid for one test only.
    QString van;
    QString truck;
    QString retired;
    QString mot;
    QString insurance;
};

// Selecting a tile filters the list and selecting it again clears the filter. The unfiltered list
// holds three rows because the archived insurance is counted as well, while Expired and Current
// hold one each: the truck's MOT and the van's.
TEST_F(VehicleDocumentScreensTest, TappingExpiredTwiceReturnsToEveryDocument)
{
    document(van, mot, "Van MOT", Json{{"expiry_date", "2027-09-01"}});
    document(truck, mot, "Truck MOT", Json{{"expiry_date", "2026-11-01"}});
    document(truck, insurance, "Old insurance", Json{{"archived_at", "2026-10-01T08:00:00Z"}});
    auto *screen = show(new OfficeVehicleDocumentsDashboardScreen);
    settle([&] { return screen->isLoading(); });
    EXPECT_EQ(rows("vehicleDocumentRow"), 3);

    vehicleDocsClick(tile("expired"));
    settle([&] { return screen->isLoading(); });
    EXPECT_EQ(screen->filter(), VehicleDocsFilter::expired);
    EXPECT_TRUE(tile("expired")->isChecked());
    EXPECT_EQ(rows("vehicleDocumentRow"), 1);
    EXPECT_TRUE(vehicleDocsLabelTexts(page.get()).contains(QStringLiteral("Truck MOT")));

    // The tile is looked up again after the load, so the test keeps no pointer to a button that a
    // reload may have replaced.
    vehicleDocsClick(tile("expired"));
    settle([&] { return screen->isLoading(); });
    EXPECT_EQ(screen->filter(), VehicleDocsFilter::all);
    EXPECT_EQ(rows("vehicleDocumentRow"), 3);
    // Every tile is checked, not only Expired, since clearing the filter must not leave the
    // selection on some other tile.
    for (QPushButton *button : page->findChildren<QPushButton *>()) {
        if (button->objectName().startsWith(QLatin1String("vehicleDocsTile_"))) {
            EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
        }
    }

    vehicleDocsClick(tile("current"));
    settle([&] { return screen->isLoading(); });
    EXPECT_EQ(rows("vehicleDocumentRow"), 1);
    // The Current filter has left the van's MOT as the only row, so the first match is the one
    // meant. The check on the pushed location covers its route and leaves the id out.
    vehicleDocsClick(page->findChild<OfficeVehicleDocsRow *>(QStringLiteral("vehicleDocumentRow")));
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_TRUE(pushes.front().startsWith(QLatin1String("/office/vehicle-document/")));
}

TEST_F(VehicleDocumentScreensTest, TheEmptyStatesShowTheirWholeLinesInAnOfficeWindow)
{
    // The application's own style sheet is on, as in the running app, and the page is as wide as
    // the office shell leaves it in a 1280 window.
    const QString before = qApp->styleSheet();
    // The style sheet belongs to the whole application, so the earlier one is kept and put back at
    // the end for the tests that follow.
    qApp->setStyleSheet(AppTheme::lightStyleSheet());
    auto *screen = show(new OfficeVehicleDocumentsDashboardScreen);
    // Overrides the 1400 width that show sets; the narrower page is where a long line would be
    // cut.
    page->resize(1030, 700);
    settle([&] { return screen->isLoading(); });
    const auto emptyStateCuts = [&] {
        const QWidget *empty = page->findChild<QWidget *>(QStringLiteral("vehicleDocsEmptyState"));
        // An absent empty state is reported as a text of its own. An empty list would otherwise
        // read as "no label is cut" and pass without having measured anything.
        const QStringList cut = empty == nullptr ? QStringList{QStringLiteral("no empty state")}
                                                 : testsupport::silentlyCutLabels(empty);
        return cut.join(QStringLiteral("; ")).toStdString();
    };
    EXPECT_TRUE(vehicleDocsLabelTexts(page.get())
                    .contains(QStringLiteral("Required types show under Missing. Open a vehicle "
                                             "to add a document.")));
    EXPECT_EQ(emptyStateCuts(), "");

    ASSERT_NE(tile("current"), nullptr);
    testsupport::clickInWindow(tile("current"));
    settle([&] { return screen->isLoading(); });
    EXPECT_TRUE(vehicleDocsLabelTexts(page.get())
                    .contains(QStringLiteral("Try another status, or tap the selected card again "
                                             "to clear the filter.")));
    EXPECT_EQ(emptyStateCuts(), "");
    // Closed before the old sheet returns, so there is no page left to be styled again.
    page.reset();
    qApp->setStyleSheet(before);
}

// The two documents differ in type, title and visibility, so their cells hold texts of different
// lengths. Columns that took their width from their contents would drift apart here.
TEST_F(VehicleDocumentScreensTest, TheDocumentRowsCellsStandUnderTheHeadersColumns)
{
    document(van, mot, "Van MOT", Json{{"expiry_date", "2027-09-01"}});
    document(truck, insurance, "Truck insurance",
             Json{{"expiry_date", "2027-09-01"}, {"visibility", "driver_visible"}});
    auto *screen = show(new OfficeVehicleDocumentsDashboardScreen);
    settle([&] { return screen->isLoading(); });
    for (const int width : {1032, 1400}) {
        SCOPED_TRACE(width);
        page->resize(width, 900);
        // The resize takes effect through the layouts, so pending events are run before any
        // geometry is read.
        QApplication::processEvents();
        const auto *header
            = page->findChild<OfficeVehicleDocsRow *>(QStringLiteral("vehicleDocsTableHeader"));
        ASSERT_NE(header, nullptr);
        const auto rowsShown
            = page->findChildren<OfficeVehicleDocsRow *>(QStringLiteral("vehicleDocumentRow"));
        ASSERT_EQ(rowsShown.size(), 2);
        const QLayout *headerLayout = header->layout();
        for (const OfficeVehicleDocsRow *row : rowsShown) {
            const QLayout *rowLayout = row->layout();
            // The counts must agree before cells are compared by index, because itemAt returns
            // null past the end.
            ASSERT_EQ(rowLayout->count(), headerLayout->count());
            for (int cell = 0; cell < headerLayout->count(); ++cell) {
                SCOPED_TRACE(cell);
                // Both edges are measured inside their own row widget, so they compare directly
                // only while the header and the rows begin at the same left edge. One pixel is
                // allowed for rounding.
                EXPECT_NEAR(rowLayout->itemAt(cell)->geometry().left(),
                            headerLayout->itemAt(cell)->geometry().left(), 1);
            }
        }
    }
}

TEST_F(VehicleDocumentScreensTest, MissingRowsOpenTheirVehicleAndCoveredFleetsShowNothingMissing)
{
    // The truck's only MOT has expired and the retired car has nothing: the truck lacks its MOT,
    // and both vehicles in service lack the other required types.
    document(truck, mot, "Truck MOT", Json{{"expiry_date", "2026-11-01"}});
    document(van, mot, "Van MOT", Json{{"expiry_date", "2027-09-01"}});
    auto *screen = show(new OfficeVehicleDocumentsDashboardScreen);
    settle([&] { return screen->isLoading(); });
    vehicleDocsClick(tile("missing"));
    settle([&] { return screen->isLoading(); });
    const QList<OfficeVehicleDocsRow *> missing
        = page->findChildren<OfficeVehicleDocsRow *>(QStringLiteral("vehicleDocsMissingRow"));
    QStringList named;
    // The accessible name carries the registration and the lacking type in one string, so the test
    // can check pairs without reading separate cells.
    for (const OfficeVehicleDocsRow *row : missing)
        named.append(row->accessibleName());
    EXPECT_TRUE(named.contains(QStringLiteral("SF71 HGV lacks MOT certificate")));
    EXPECT_FALSE(named.contains(QStringLiteral("SF23 VAN lacks MOT certificate")));
    // The retired car has no documents at all, so it would show up first if vehicles out of
    // service were included.
    for (const QString &name : named)
        EXPECT_FALSE(name.startsWith(QLatin1String("SF10 OLD")));

    // Taken once the filter has settled, so any growth in the log afterwards comes from the tap on
    // the row.
    const qsizetype requestsBefore = backend().requestLog().size();
    vehicleDocsClick(missing.front());
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_TRUE(pushes.front().startsWith(QLatin1String("/office/vehicle/")));
    // Coming back finds the list as it was left: nothing reloads.
    QApplication::processEvents();
    EXPECT_EQ(backend().requestLog().size(), requestsBefore);
    EXPECT_EQ(rows("vehicleDocsMissingRow"), missing.size());

    // The truck's expired MOT stays in the backend and a second, valid one is added. The list must
    // accept the valid paper and not be put off by the old one.
    coverEverything();
    // The new documents are read by a fresh page, as the one on show has already loaded its lists.
    page.reset();
    screen = show(new OfficeVehicleDocumentsDashboardScreen);
    settle([&] { return screen->isLoading(); });
    vehicleDocsClick(tile("missing"));
    settle([&] { return screen->isLoading(); });
    EXPECT_EQ(rows("vehicleDocsMissingRow"), 0);
    EXPECT_TRUE(vehicleDocsLabelTexts(page.get()).contains(QStringLiteral("Nothing missing")));
}

TEST_F(VehicleDocumentScreensTest, ATappedFilterKeepsThePreviousListUntilItsOwnLoadLands)
{
    document(van, mot, "Van MOT", Json{{"expiry_date", "2027-09-01"}});
    auto *screen = show(new OfficeVehicleDocumentsDashboardScreen);
    settle([&] { return screen->isLoading(); });
    ASSERT_EQ(rows("vehicleDocumentRow"), 1);

    // Entering Missing: the document list stays, not a premature "Nothing missing".
    vehicleDocsClick(tile("missing"));
    // Proves that the load is still under way. If it had finished by now, the checks below would
    // look at the new list and say nothing about what is shown in between.
    ASSERT_TRUE(screen->isLoading());
    EXPECT_FALSE(vehicleDocsLabelTexts(page.get()).contains(QStringLiteral("Nothing missing")));
    EXPECT_EQ(rows("vehicleDocumentRow"), 1);
    settle([&] { return screen->isLoading(); });
    EXPECT_GT(rows("vehicleDocsMissingRow"), 0);

    // Leaving it: the missing list stays, not "No documents match this filter".
    vehicleDocsClick(tile("expired"));
    ASSERT_TRUE(screen->isLoading());
    EXPECT_FALSE(vehicleDocsLabelTexts(page.get())
                     .contains(QStringLiteral("No documents match this filter")));
    EXPECT_GT(rows("vehicleDocsMissingRow"), 0);
    settle([&] { return screen->isLoading(); });
    // Once the load has landed the old rows must go. The only document is valid until 2027-09-01,
    // so the Expired list is empty and may say so now.
    EXPECT_EQ(rows("vehicleDocsMissingRow"), 0);
    EXPECT_TRUE(vehicleDocsLabelTexts(page.get())
                    .contains(QStringLiteral("No documents match this filter")));
}

TEST_F(VehicleDocumentScreensTest, TypesCalendarAndAddTypeCarryTheirIcons)
{
    auto *dashboard = show(new OfficeVehicleDocumentsDashboardScreen);
    settle([&] { return dashboard->isLoading(); });
    for (const char *name : {"vehicleDocsTypesButton", "vehicleDocsCalendarButton"}) {
        auto *button = page->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->icon().isNull()) << name;
    }
    // This deletes the dashboard, so the pointer to it must not be used from here on. The add
    // button is looked up without waiting, which means it has to be there before the types have
    // loaded.
    show(new OfficeVehicleDocumentTypesScreen);
    auto *add = page->findChild<QPushButton *>(QStringLiteral("vehicleDocAddTypeButton"));
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->icon().isNull());
    // Lets the load of the types run out before the fixture takes the backend down.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
}

TEST_F(VehicleDocumentScreensTest, AFailedSummaryShowsItsSentenceInPlaceOfTheTiles)
{
    // The refusal is set up before the page exists, so that the page's first request for the
    // summary already meets it.
    refuse(QStringLiteral("get_vehicle_document_dashboard_summary"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    auto *screen = show(new OfficeVehicleDocumentsDashboardScreen);
    settle([&] { return screen->isLoading(); });
    EXPECT_FALSE(cardMessage().isEmpty());
    EXPECT_EQ(tile("expired"), nullptr);
}

TEST_F(VehicleDocumentScreensTest, LeavingWhileTheDashboardLoadsChangesNothing)
{
    show(new OfficeVehicleDocumentsDashboardScreen);
    // Deletes the page without waiting for its load to end. The test has no value to compare: it
    // passes if the answers can arrive and be dropped without touching the deleted page.
    page.reset();
    // The answers arrive for a page that is gone.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    SUCCEED();
}

TEST_F(VehicleDocumentScreensTest, AnUnknownDocumentEndsInDocumentNotFound)
{
    // A well-formed id that matches no row and an empty id must end in the same message, with no
    // action offered in either case.
    for (const char *id : {"5d000000-0000-4000-8000-00000000dead", ""}) {
        SCOPED_TRACE(id);
        auto *screen = show(new OfficeVehicleDocumentDetailScreen(QString::fromLatin1(id)));
        settle([&] { return screen->isLoading(); });
        EXPECT_TRUE(cardMessage().contains(QLatin1String("Document not found")));
        EXPECT_TRUE(vehicleDocsButtonNames(page.get()).isEmpty());
    }
}

TEST_F(VehicleDocumentScreensTest, AnArchivedDocumentOffersOnlyRestoreAndRestoredTheOtherThree)
{
    const QString id = document(van, mot, "Van MOT", Json{{"archived_at", "2026-12-01T08:00:00Z"}});
    // The history row names no actor, and the page is expected to show it as "System". The time is
    // seeded without milliseconds and comes back with them, as 10:00:00.000Z.
    seed(QStringLiteral("vehicle_document_history"),
         Json{{"company_id", kCompany},
              {"document_id", id},
              {"event_type", "created"},
              {"occurred_at", "2026-11-30T10:00:00Z"}});
    auto *screen = show(new OfficeVehicleDocumentDetailScreen(id));
    settle([&] { return screen->isLoading(); });
    EXPECT_EQ(vehicleDocsButtonNames(page.get()), QStringList{QStringLiteral("Restore")});
    // No expiry date: no "Expires" row.
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("vehicleDocFactRow")).size(), 3);
    const QStringList texts = vehicleDocsLabelTexts(page.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("No file versions uploaded yet.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("System · 2026-11-30T10:00:00.000Z")));

    vehicleDocsClick(page->findChild<QPushButton *>(QStringLiteral("vehicleDocRestoreButton")));
    // The two flags alone could both be false between the restore ending and the reload starting.
    // Waiting for the Archive button as well makes sure the actions were rebuilt from the restored
    // document.
    ASSERT_TRUE(pumpUntil([&] {
        return !screen->isBusy() && !screen->isLoading()
            && page->findChild<QPushButton *>(QStringLiteral("vehicleDocArchiveButton")) != nullptr;
    }));
    EXPECT_EQ(vehicleDocsButtonNames(page.get()),
              (QStringList{QStringLiteral("Upload"), QStringLiteral("Replace"),
                           QStringLiteral("Archive")}));
    EXPECT_TRUE(vehicleDocsLabelTexts(page.get()).contains(QStringLiteral("restored")));
}

TEST_F(VehicleDocumentScreensTest, AFailedArchiveShowsItsSentenceAndClearsBusy)
{
    const QString id = document(van, mot, "Van MOT", Json{{"expiry_date", "2027-09-01"}});
    refuse(QStringLiteral("archive_vehicle_document"), QStringLiteral("Archiving is paused."),
           QStringLiteral("P0001"));
    auto *screen = show(new OfficeVehicleDocumentDetailScreen(id));
    settle([&] { return screen->isLoading(); });
    // Four facts, against three for the document seeded without an expiry date: the extra one is
    // the expiry.
    EXPECT_EQ(page->findChildren<QWidget *>(QStringLiteral("vehicleDocFactRow")).size(), 4);
    vehicleDocsClick(page->findChild<QPushButton *>(QStringLiteral("vehicleDocArchiveButton")));
    // Only the end of the busy state is awaited, because a refused archive leaves the page on the
    // document it already shows.
    ASSERT_TRUE(pumpUntil([&] { return !screen->isBusy(); }));
    QApplication::processEvents();
    const QLabel *error = page->findChild<QLabel *>(QStringLiteral("vehicleDocActionError"));
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->text().isEmpty());
    // The button has to accept a second attempt, so the page may not stay locked after the
    // failure.
    EXPECT_TRUE(
        page->findChild<QPushButton *>(QStringLiteral("vehicleDocArchiveButton"))->isEnabled());
}

TEST_F(VehicleDocumentScreensTest, ANewTypeIsSentWithTheEditorDefaults)
{
    auto *screen = show(new OfficeVehicleDocumentTypesScreen);
    settle([&] { return screen->isLoading(); });
    vehicleDocsClick(page->findChild<QPushButton *>(QStringLiteral("vehicleDocAddTypeButton")));
    VehicleDocTypeEditor *editor = screen->editor();
    ASSERT_NE(editor, nullptr);
    // The spaces around the name are deliberate: the request must carry it trimmed while every
    // other field keeps the editor's starting value.
    editor->findChild<QLineEdit *>(QStringLiteral("vehicleDocTypeNameEdit"))
        ->setText(QStringLiteral("  Operator licence  "));
    vehicleDocsClick(editor->findChild<QPushButton *>(QStringLiteral("vehicleDocTypeSaveButton")));
    // The editor closes on success and the list then reloads, so both are awaited before the new
    // type's label is looked for.
    ASSERT_TRUE(pumpUntil([&] { return screen->editor() == nullptr && !screen->isLoading(); }));
    const Json sent = sentOnceTo(QStringLiteral("upsert_vehicle_document_type"));
    // The fallback is 1 so that an absent p_id fails the comparison: the id has to be sent, as an
    // explicit null. The checks below fall back to null for the same reason, since none of them
    // expects null.
    EXPECT_EQ(sent.value("p_id", Json(1)), Json());
    EXPECT_EQ(sent.value("p_name", Json()), "Operator licence");
    EXPECT_EQ(sent.value("p_description", Json()), "");
    EXPECT_EQ(sent.value("p_requires_expiry", Json()), true);
    EXPECT_EQ(sent.value("p_reminder_days", Json()), 30);
    EXPECT_EQ(sent.value("p_active", Json()), true);
    EXPECT_EQ(sent.value("p_display_order", Json()), 0);
    EXPECT_TRUE(
        vehicleDocsLabelTexts(page.get()).contains(QStringLiteral("Custom · Requires expiry")));
}

TEST_F(VehicleDocumentScreensTest, ABuiltInsNameCannotBeEditedAndARefusedSaveKeepsTheEditor)
{
    refuse(QStringLiteral("upsert_vehicle_document_type"),
           QStringLiteral("You do not have permission to do this."), QStringLiteral("42501"));
    auto *screen = show(new OfficeVehicleDocumentTypesScreen);
    settle([&] { return screen->isLoading(); });
    // Stays null when no row has that name; the click helper then reports the failure.
    OfficeVehicleDocsRow *builtin = nullptr;
    for (OfficeVehicleDocsRow *row :
         page->findChildren<OfficeVehicleDocsRow *>(QStringLiteral("vehicleDocTypeRow"))) {
        if (row->accessibleName() == QLatin1String("MOT certificate"))
            builtin = row;
    }
    vehicleDocsClick(builtin);
    VehicleDocTypeEditor *editor = screen->editor();
    ASSERT_NE(editor, nullptr);
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("vehicleDocTypeNameEdit"));
    EXPECT_FALSE(name->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("MOT certificate"));
    auto *description
        = editor->findChild<QPlainTextEdit *>(QStringLiteral("vehicleDocTypeDescriptionEdit"));
    description->setPlainText(QStringLiteral("Annual roadworthiness test"));
    vehicleDocsClick(editor->findChild<QPushButton *>(QStringLiteral("vehicleDocTypeSaveButton")));
    const QLabel *error = editor->findChild<QLabel *>(QStringLiteral("vehicleDocTypeEditorError"));
    // The label already exists in the editor and is shown only after the refusal arrives, so
    // visibility is the thing to wait for.
    ASSERT_TRUE(pumpUntil([&] { return error->isVisible(); }));
    EXPECT_FALSE(error->text().isEmpty());
    // It must be the same editor object, not a new one opened with the stored values, or the typed
    // description would be lost.
    EXPECT_EQ(screen->editor(), editor);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(description->toPlainText(), QStringLiteral("Annual roadworthiness test"));
    // The name field is disabled but its value is still part of the request.
    EXPECT_EQ(sentOnceTo(QStringLiteral("upsert_vehicle_document_type")).value("p_name", Json()),
              "MOT certificate");
}

TEST_F(VehicleDocumentScreensTest, TheCalendarListsTheWindowAndOpensADocument)
{
    auto *screen = show(new OfficeVehicleDocumentCalendarScreen);
    settle([&] { return screen->isLoading(); });
    // With nothing seeded the page must say so in words. The same page is then opened afresh with
    // a document that expires 20 days after the fixed clock, well inside the 90 days.
    EXPECT_EQ(cardMessage(), QStringLiteral("No upcoming expiries in the next 90 days."));

    document(van, mot, "Van MOT", Json{{"expiry_date", "2027-01-05"}});
    page.reset();
    screen = show(new OfficeVehicleDocumentCalendarScreen);
    settle([&] { return screen->isLoading(); });
    ASSERT_EQ(rows("vehicleDocCalendarRow"), 1);
    const QStringList texts = vehicleDocsLabelTexts(page.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("2027-01-05")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Expiring soon")));
    vehicleDocsClick(
        page->findChild<OfficeVehicleDocsRow *>(QStringLiteral("vehicleDocCalendarRow")));
    ASSERT_EQ(pushes.size(), 1);
    EXPECT_TRUE(pushes.front().startsWith(QLatin1String("/office/vehicle-document/")));
}

} // namespace office_vehicle_documents_screens_test
