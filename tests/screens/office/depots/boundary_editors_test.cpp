/*
 * Drives the depot boundary editors through their real widgets: the depot form, the verification
 * zone and clock-out zone editors, and the polygon page. A test seeds rows, starts a detached
 * coroutine that opens a page over the fixture's host, then clicks, types and pumps events until
 * the page or the stored rows show the result. The openers write a page's answer into a shared
 * nested optional, which doubles as the sign that the page has closed. Scripted dialog answers
 * must be queued before the click that raises the question, and screens that load in the
 * background must finish before their fields are read.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

#include "depot_pages_fixture.h"
#include "platform/async/detached.h"
#include "screens/office/depots/depot_editor_screen.h"
#include "screens/office/depots/depot_polygon_editor_screen.h"
#include "screens/office/depots/job_clock_out_editor_screen.h"
#include "screens/office/depots/verification_zone_editor_screen.h"
#include "sites/boundary_number_text.h"
#include "sites/depot_service.h"
#include "sites/polygon_geometry.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "support/scripted_dialogs.h"
#include "widgets/geofence_boundary_editor/geofence_boundary_editor.h"
#include "widgets/geofence_circle_map_editor/geofence_circle_map_editor.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_shell_scope.h"

namespace boundary_editors_test {

using testsupport::pumpUntil;

// A location service that answers one fixed result.
class EditorsTestLocation final : public LocationService
{
public:
    explicit EditorsTestLocation(LocationResult result)
        : m_result(std::move(result))
    { }

    // Ignores the accuracy and the timeout it is given and completes without awaiting anything, so
    // a test of a timed-out fix doesn't have to sit through a real wait.
    QCoro::Task<LocationResult> getCurrentLocation(std::optional<double>,
                                                   std::chrono::milliseconds) override
    {
        co_return m_result;
    }

private:
    LocationResult m_result;
};

// The outer optional is empty while the page is open; once it has closed, the inner one holds the
// saved value, or nothing when the user left without saving. It is shared because the detached
// coroutine writes it after the function that started it may have returned.
template <typename T> using EditorsTestOutcome = std::shared_ptr<std::optional<std::optional<T>>>;

// The arguments are taken by value so that they live in the coroutine's frame: it is still
// suspended on the open page when the caller's locals may be gone.
QCoro::Task<> editorsTestOpenZone(QWidget *host, VerificationZoneEditorScreen::Options options,
                                  EditorsTestOutcome<DepotVerificationZone> out)
{
    // Assigning this local fills the outer optional even when the local itself is empty, so
    // leaving without saving still counts as closed.
    std::optional<DepotVerificationZone> zone
        = co_await VerificationZoneEditorScreen::open(host, std::move(options));
    *out = zone;
}

// Opens by way of OpenArguments, which can carry a preset to attach and an initial name, with the
// company and the zone service passed separately. The Options variant below is the one that lets a
// test supply dialogs and a location service.
QCoro::Task<> editorsTestOpenClockOut(QWidget *host, JobClockOutEditorScreen::OpenArguments args,
                                      EditorsTestOutcome<JobClockOutZone> out)
{
    std::optional<JobClockOutZone> zone = co_await JobClockOutEditorScreen::open(
        host, testsupport::kCompany, JobClockOutZoneService(), std::move(args));
    *out = zone;
}

QCoro::Task<> editorsTestOpenClockOutWith(QWidget *host, JobClockOutEditorScreen::Options options,
                                          EditorsTestOutcome<JobClockOutZone> out)
{
    std::optional<JobClockOutZone> zone
        = co_await JobClockOutEditorScreen::open(host, std::move(options));
    *out = zone;
}

QCoro::Task<> editorsTestOpenPolygon(QWidget *host, DepotPolygonEditorScreen::Options options,
                                     EditorsTestOutcome<QList<GeoCoordinate>> out)
{
    std::optional<QList<GeoCoordinate>> drawn = co_await DepotPolygonEditorScreen::open(
        host, std::move(options), OfficeOverlayPage::Presentation::fullScreenDialog);
    *out = drawn;
}

// Reports no outcome: callers hold the editor itself and ask it for isOpen() and result(). The
// QPointer turns null if the page is destroyed, where a raw pointer would dangle.
QCoro::Task<> editorsTestOpenDepot(QPointer<OfficeOverlayPage> page, QWidget *host)
{
    co_await OfficeOverlayPage::open(page, host, OfficeOverlayPage::Presentation::fullScreenDialog);
}

class BoundaryEditorsTest : public testsupport::DepotPagesFixture
{
protected:
    // Searches the whole tree under the host by object name and type, and gives null when nothing
    // matches. Two open pages that use the same object names would make the answer ambiguous, so
    // tests that open several pages close one before opening the next.
    template <typename W> W *find(const char *name) const
    {
        return host()->findChild<W *>(QLatin1String(name));
    }
    // Tries a line edit first and then a label, so one call reads either kind of widget. A missing
    // widget comes back as a marker such as "<missing radiusEdit>", which makes a comparison fail
    // with a readable message and lets a polling predicate run before the widget exists.
    QString text(const char *name) const
    {
        if (auto *edit = find<QLineEdit>(name))
            return edit->text();
        auto *label = find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    void clickNamed(const char *name)
    {
        QWidget *widget = find<QWidget>(name);
        // A fatal assertion returns from this helper alone; the calling test is marked as failed
        // but carries on with its next line.
        ASSERT_NE(widget, nullptr) << name;
        click(widget);
        testsupport::drainEvents();
    }
    // Reads the depot back through DepotService rather than building one by hand, so the editor is
    // given what the service makes of the seeded row. An unknown id records a failure and returns
    // a default Depot, since a fatal assertion can't be used in a function that returns a value.
    Depot loadDepot(const QString &id)
    {
        const QList<Depot> depots = testsupport::awaitTask(DepotService().getDepots());
        for (const Depot &depot : depots) {
            if (depot.id == id)
                return depot;
        }
        ADD_FAILURE() << "no depot " << id.toStdString();
        return Depot{};
    }
    // Stores an active 150 m circle and lays the given columns over it: a key that is already
    // there is replaced and a new one is added. Passing {"active", false} therefore changes that
    // column and leaves the rest, and an empty object keeps the defaults.
    QString seedZone(const QString &depotId, const QString &name, const Json &columns)
    {
        Json row{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
                 {"company_id", testsupport::kCompany},
                 {"depot_id", depotId},
                 {"name", name},
                 {"latitude", 53.8},
                 {"longitude", -1.55},
                 {"geofence_type", "radius"},
                 {"geofence_radius_metres", 150},
                 {"active", true}};
        for (auto it = columns.begin(); it != columns.end(); ++it)
            row[it.key()] = it.value();
        seed(QStringLiteral("depot_verification_zones"), row);
        // Read from the merged row, so an id given among the columns is the one returned.
        return row.at("id").get<QString>();
    }
    DepotEditorScreen *
    openDepotEditor(const Depot &depot,
                    std::function<std::unique_ptr<LocationService>()> locationService = {})
    {
        DepotEditorScreen::Options options;
        options.depot = depot;
        options.dialogs = &dialogs;
        options.locationService = std::move(locationService);
        auto *editor = new DepotEditorScreen(options);
        QPointer<OfficeOverlayPage> page = editor;
        // The page is opened by a detached coroutine because opening completes only when the page
        // closes, while the test has to go on and work the widgets meanwhile.
        platform::runDetached(editorsTestOpenDepot(page, host()),
                              QStringLiteral("test depot editor"));
        host()->show();
        // Rows, the Add button and the legacy section depend on the loaded zones, so callers get
        // the editor only after loading has ended. A load that fails ends it too, which the
        // convert test relies on.
        EXPECT_TRUE(pumpUntil([editor] { return !editor->isLoadingZones(); }));
        testsupport::drainEvents();
        return editor;
    }
    QStringList zoneLines() const
    {
        // Gives the summaries in the order of the widget tree. A test that compares several lines
        // sorts them first instead of relying on that order.
        QStringList lines;
        for (QLabel *label : host()->findChildren<QLabel *>(QStringLiteral("zoneSummaryLabel")))
            lines.append(label->text());
        return lines;
    }
    // Taps the map of the polygon page at each pixel.
    void tapPolygon(const QList<QPoint> &points)
    {
        auto *polygon = find<DepotPolygonEditorScreen>("depotPolygonEditorScreen");
        ASSERT_NE(polygon, nullptr);
        // The points are in the map widget's own pixels, so the same point stands for a different
        // coordinate once the map is resized or its camera moves.
        for (const QPoint &point : points)
            QTest::mouseClick(polygon->map(), Qt::LeftButton, {}, point);
        testsupport::drainEvents();
    }

    // Opens an editor over the host, Back asking the scripted dialogs; each answers whether its
    // page has closed yet.
    std::function<bool()>
    openZoneEditor(const QString &depotId,
                   std::function<std::unique_ptr<LocationService>()> locationService = {})
    {
        auto out = std::make_shared<std::optional<std::optional<DepotVerificationZone>>>();
        VerificationZoneEditorScreen::Options options;
        options.companyId = testsupport::kCompany;
        options.depotId = depotId;
        options.dialogs = &dialogs;
        options.locationService = std::move(locationService);
        platform::runDetached(editorsTestOpenZone(host(), options, out), QStringLiteral("test"));
        // The closure holds its own share of the outcome, so it can still be polled after this
        // function has returned. It turns true on save and on discard alike.
        return [out] { return out->has_value(); };
    }
    // Counterpart of openZoneEditor for clock-out zones. It names no preset and no initial name,
    // so the page opens as a plain new zone.
    std::function<bool()>
    openClockOutEditor(std::function<std::unique_ptr<LocationService>()> locationService = {})
    {
        auto out = std::make_shared<std::optional<std::optional<JobClockOutZone>>>();
        JobClockOutEditorScreen::Options options;
        options.companyId = testsupport::kCompany;
        options.dialogs = &dialogs;
        options.locationService = std::move(locationService);
        platform::runDetached(editorsTestOpenClockOutWith(host(), options, out),
                              QStringLiteral("test"));
        return [out] { return out->has_value(); };
    }

    // Lent to the editors by pointer, so an open page depends on this member staying alive. Its
    // list of questions grows through a test, which is why the looping test compares against a
    // count taken at the start of the row.
    testsupport::ScriptedDialogs dialogs;
};

// Follows a new circle zone from blank coordinates to the stored row. It checks that the text
// fields, the map, the slider and the status lines agree after every way of changing the circle
// used here: a tap, typing and a preset button.
TEST_F(BoundaryEditorsTest, ACircleOnBlankCoordinatesTakesOneTapAsItsCentre)
{
    auto out = std::make_shared<std::optional<std::optional<DepotVerificationZone>>>();
    VerificationZoneEditorScreen::Options options;
    options.companyId = testsupport::kCompany;
    options.depotId = seedDepot(QStringLiteral("North yard"));
    platform::runDetached(editorsTestOpenZone(host(), options, out), QStringLiteral("test"));
    host()->show();
    testsupport::drainEvents();
    auto *block = find<GeofenceBoundaryEditor>("geofenceBoundaryEditor");
    ASSERT_NE(block, nullptr);
    GeofenceCircleMapEditor *circle = block->circleEditor();
    ASSERT_NE(circle, nullptr);
    // With blank coordinates the map still needs somewhere to open, so it shows the default
    // centre. That must not pass for a choice, hence the "No location set" status beside it.
    EXPECT_EQ(circle->centre(), PlimsorraMapTiles::defaultCentre);
    EXPECT_EQ(circle->radiusMetres(), 150);
    EXPECT_EQ(text("locationStatusTitleLabel"), QStringLiteral("No location set"));

    const QPoint at(120, 90);
    // Worked out before the click, while the camera is the one the tap will be read against.
    const GeoCoordinate expected = circle->map()->positionAt(at);
    QTest::mouseClick(circle->map(), Qt::LeftButton, {}, at);
    testsupport::drainEvents();
    EXPECT_EQ(text("latitudeEdit"), BoundaryNumberText::coordinate(expected.latitude));
    EXPECT_EQ(text("longitudeEdit"), BoundaryNumberText::coordinate(expected.longitude));
    // Counts the digits after the decimal point: "53.790000" gives "790000", which is six. The
    // field keeps trailing zeros instead of shortening the number.
    EXPECT_EQ(text("latitudeEdit").section(QLatin1Char('.'), 1).size(), 6);
    EXPECT_EQ(text("radiusEdit"), QStringLiteral("150"));
    EXPECT_EQ(text("locationStatusTitleLabel"), QStringLiteral("Location configured"));
    EXPECT_EQ(text("locationSummaryLabel"), QStringLiteral("Circle · 150 m"));
    // The view stayed where it was: only the pin moved.
    EXPECT_EQ(circle->map()->camera().centre, PlimsorraMapTiles::defaultCentre);

    // 8000 lies beyond the end of the slider, so the handle stops at its maximum while the label
    // goes on showing the typed number. The text field, not the slider, holds the radius here.
    typeInto(find<QLineEdit>("radiusEdit"), QStringLiteral("8000"));
    testsupport::drainEvents();
    EXPECT_EQ(circle->slider()->value(), circle->slider()->maximum());
    EXPECT_EQ(text("radiusValueLabel"), QStringLiteral("8000 m"));

    clickNamed("radiusPreset250Button");
    EXPECT_EQ(text("radiusEdit"), QStringLiteral("250"));
    EXPECT_EQ(circle->radiusMetres(), 250);
    EXPECT_EQ(text("radiusValueLabel"), QStringLiteral("250 m"));

    // Zoom stays within 3..20.
    for (int i = 0; i < 5; ++i)
        clickNamed("zoomInButton");
    // Only the upper end is checked: five presses must finish at 20 and go no further.
    EXPECT_EQ(circle->map()->camera().zoom, 20);

    // The surrounding spaces are there to be trimmed: "  Gate  " must be stored as "Gate".
    typeInto(find<QLineEdit>("zoneNameEdit"), QStringLiteral("  Gate  "));
    clickNamed("saveZoneButton");
    ASSERT_TRUE(pumpUntil([&] { return out->has_value(); }));
    // The wait above proved that the page closed; this proves that it closed with a zone, which
    // must hold before the inner value is read below.
    ASSERT_TRUE(out->value());
    const DepotVerificationZone stored = *out->value();
    EXPECT_EQ(stored.name, QStringLiteral("Gate"));
    EXPECT_EQ(stored.geofenceRadiusMetres, 250);
    // Nothing in the test touched these settings, so this and the next check pin what a new zone
    // gets by default: GPS verification, used for clocking both in and out.
    EXPECT_EQ(stored.verificationCapabilities, QStringList{QStringLiteral("gps")});
    EXPECT_EQ(stored.attendanceUse, AttendanceBoundaryUse::both);
    EXPECT_EQ(backend().rows(QStringLiteral("depot_verification_zones")).size(), 1);
}

// The checks run in a fixed order, name first and then centre, and one reason is shown at a time.
// Both are missing on the first press, yet only the name is mentioned.
TEST_F(BoundaryEditorsTest, AZoneSaveRefusedShowsWhyAndStoresNothing)
{
    auto out = std::make_shared<std::optional<std::optional<DepotVerificationZone>>>();
    VerificationZoneEditorScreen::Options options;
    options.companyId = testsupport::kCompany;
    options.depotId = seedDepot(QStringLiteral("North yard"));
    platform::runDetached(editorsTestOpenZone(host(), options, out), QStringLiteral("test"));
    host()->show();
    testsupport::drainEvents();
    // Three spaces count as no name at all, because the name is judged after trimming.
    typeInto(find<QLineEdit>("zoneNameEdit"), QStringLiteral("   "));
    clickNamed("saveZoneButton");
    EXPECT_EQ(shownMessage(), QStringLiteral("Enter a zone name."));
    typeInto(find<QLineEdit>("zoneNameEdit"), QStringLiteral("Gate"));
    clickNamed("saveZoneButton");
    EXPECT_EQ(shownMessage(), QStringLiteral("Set a centre location for this zone."));
    EXPECT_TRUE(backend().rows(QStringLiteral("depot_verification_zones")).isEmpty());
    // A refused save leaves the page open, so that the user can correct the entry.
    EXPECT_FALSE(out->has_value());
}

// Covers the two save buttons, which treat an unfinished shape differently: the footer one is
// disabled until there are enough points, while the header one can be pressed and then explains
// what is lacking.
TEST_F(BoundaryEditorsTest, ThePolygonPageSavesFromTheHeaderOrTheFooterOnlyAValidShape)
{
    auto out = std::make_shared<std::optional<std::optional<QList<GeoCoordinate>>>>();
    DepotPolygonEditorScreen::Options options;
    options.name = QStringLiteral("North yard");
    platform::runDetached(editorsTestOpenPolygon(host(), options, out), QStringLiteral("test"));
    host()->show();
    testsupport::drainEvents();
    EXPECT_EQ(text("polygonCountLabel"), QStringLiteral("0 points — add at least 3 points"));
    EXPECT_FALSE(find<QPushButton>("undoPointButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("clearPointsButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("footerSavePerimeterButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("headerSavePerimeterButton")->isEnabled());
    EXPECT_FALSE(find<QWidget>("polygonErrorRow")->isVisible());
    clickNamed("headerSavePerimeterButton");
    EXPECT_TRUE(find<QWidget>("polygonErrorRow")->isVisible());
    EXPECT_EQ(text("polygonErrorLabel"),
              QStringLiteral("Add at least 3 boundary points to create a perimeter."));
    EXPECT_FALSE(out->has_value());

    // The third tap makes the shape valid, and that alone removes the error row; no second press
    // of Save is needed.
    tapPolygon({{200, 120}, {400, 120}, {400, 300}});
    EXPECT_EQ(text("polygonCountLabel"), QStringLiteral("3 points — perimeter ready to save"));
    EXPECT_FALSE(find<QWidget>("polygonErrorRow")->isVisible());
    auto *polygon = find<DepotPolygonEditorScreen>("depotPolygonEditorScreen");
    // Selecting 3 of 3 and undoing selects 2.
    // The map grew when the error row went: the vertex is where the map now draws it.
    const QPoint third = polygon->map()->pixelFor(polygon->draft().vertices.at(2)).toPoint();
    // A click on an existing vertex selects it and adds nothing. The size check below confirms it:
    // three points less one undone leaves 2, whereas a click that had added a fourth would leave
    // 3.
    QTest::mouseClick(polygon->map(), Qt::LeftButton, {}, third);
    EXPECT_EQ(text("polygonHelpLabel"), QStringLiteral("Point 3 selected — drag it to adjust."));
    clickNamed("undoPointButton");
    EXPECT_EQ(text("polygonHelpLabel"), QStringLiteral("Point 2 selected — drag it to adjust."));
    EXPECT_EQ(polygon->draft().vertices.size(), 2);
    clickNamed("clearPointsButton");
    EXPECT_TRUE(polygon->draft().vertices.isEmpty());
    // Clearing must drop the selection along with the points, or it would refer to a vertex that
    // no longer exists.
    EXPECT_FALSE(polygon->draft().selected);

    // The corners are tapped in order round a rectangle, so no two edges cross. Taking the last
    // two the other way round would give a bow tie.
    tapPolygon({{200, 120}, {400, 120}, {400, 300}, {200, 300}});
    ASSERT_TRUE(find<QPushButton>("footerSavePerimeterButton")->isEnabled());
    clickNamed("footerSavePerimeterButton");
    ASSERT_TRUE(pumpUntil([&] { return out->has_value(); }));
    ASSERT_TRUE(out->value());
    // Four taps give four points: the first one isn't repeated at the end to close the ring.
    EXPECT_EQ(out->value()->size(), 4);
}

// The limit counts active zones, not rows. Of the 23 seeded, numbers 0 to 19 are active and 20 to
// 22 are not, so the list shows 23 rows while Add is disabled at 20 active; deactivating one
// leaves 19 and enables it again.
TEST_F(BoundaryEditorsTest, TwentyActiveZonesDisableAddUntilOneIsDeactivated)
{
    const QString depotId = seedDepot(QStringLiteral("Big depot"));
    QString first;
    for (int i = 0; i < 23; ++i) {
        const QString id
            = seedZone(depotId, QStringLiteral("Zone %1").arg(i, 2, 10, QLatin1Char('0')),
                       Json{{"active", i < 20}, {"sort_order", i}});
        if (i == 0)
            first = id;
    }
    openDepotEditor(loadDepot(depotId));
    ASSERT_EQ(zoneLines().size(), 23);
    EXPECT_FALSE(find<QPushButton>("addZoneButton")->isEnabled());
    QToolButton *toggle = nullptr;
    // The toggle buttons share one object name, so the right one is found through its row, which
    // carries the zone's id as a property.
    for (QWidget *row : host()->findChildren<QWidget *>(QStringLiteral("verificationZoneRow"))) {
        if (row->property("zoneId").toString() == first)
            toggle = row->findChild<QToolButton *>(QStringLiteral("toggleZoneButton"));
    }
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName(), QStringLiteral("Deactivate zone"));
    click(toggle);
    // The button is looked up afresh on each poll, so the wait holds no pointer across a rebuild
    // of the page and puts up with a moment in which there is no button.
    ASSERT_TRUE(pumpUntil([this] {
        auto *add = find<QPushButton>("addZoneButton");
        return add != nullptr && add->isEnabled();
    }));
}

TEST_F(BoundaryEditorsTest, ZoneRowsReadUseTypeSummaryAndState)
{
    const QString depotId = seedDepot(QStringLiteral("Rows depot"));
    // 149.6 is chosen to show rounding: the summary must read 150 m. The second zone has a polygon
    // of two points, one short of a shape, so it must read "Shape not set"; it gives no attendance
    // use and reads as clock in and out.
    seedZone(
        depotId, QStringLiteral("Gate"),
        Json{{"geofence_radius_metres", 149.6}, {"attendance_use", "clock_in"}, {"sort_order", 0}});
    seedZone(depotId, QStringLiteral("Yard"),
             Json{{"geofence_type", "polygon"},
                  {"geofence_polygon",
                   Json::array({Json{{"latitude", 53.8}, {"longitude", -1.55}},
                                Json{{"latitude", 53.801}, {"longitude", -1.55}}})},
                  {"active", false},
                  {"sort_order", 1}});
    openDepotEditor(loadDepot(depotId));
    QStringList lines = zoneLines();
    // Sorted by character code, "Clock in and out" comes before "Clock in ·", because the letter a
    // has a lower code than the middle dot. That is why the inactive zone is first in the expected
    // list although its sort_order is 1.
    lines.sort();
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("Clock in and out · Custom shape · Shape not set • "
                                          "Inactive"),
                           QStringLiteral("Clock in · Circle · 150 m radius • Active")}));
    // Once a depot has zones of its own, the section for its legacy geofence is gone.
    EXPECT_EQ(find<QWidget>("legacyGeofenceSection"), nullptr);
}

TEST_F(BoundaryEditorsTest, DeletingAZoneAsksFirstThenReloads)
{
    const QString depotId = seedDepot(QStringLiteral("Delete depot"));
    seedZone(depotId, QStringLiteral("Gate"), Json::object());
    openDepotEditor(loadDepot(depotId));
    // Queued before the click, so the answer is ready when the confirmation is asked.
    dialogs.answer(QStringLiteral("Delete"));
    clickNamed("deleteZoneButton");
    // Waits for the list on screen to empty, which shows that the page took in the deletion; the
    // check after it covers the stored rows.
    ASSERT_TRUE(pumpUntil([this] { return zoneLines().isEmpty(); }));
    EXPECT_TRUE(backend().rows(QStringLiteral("depot_verification_zones")).isEmpty());
}

// The conversion works from the depot as stored, not from the form. The radius field says 400 when
// the button is pressed, yet the new zone gets 150.
TEST_F(BoundaryEditorsTest, ConvertingTheLegacyGeofenceStoresOneZoneAndHidesTheLegacySection)
{
    const QString depotId = seedDepot(QStringLiteral("Legacy depot"));
    openDepotEditor(loadDepot(depotId));
    ASSERT_NE(find<QWidget>("legacyGeofenceSection"), nullptr);
    // Editing the form does not change what is converted.
    typeInto(find<QLineEdit>("radiusEdit"), QStringLiteral("400"));
    clickNamed("convertLegacyButton");
    ASSERT_TRUE(pumpUntil([this] { return zoneLines().size() == 1; }));
    testsupport::drainEvents();
    EXPECT_EQ(find<QWidget>("legacyGeofenceSection"), nullptr);
    EXPECT_EQ(shownMessage(), QStringLiteral("Legacy geofence converted to verification zone."));
    const QList<Json> rows = backend().rows(QStringLiteral("depot_verification_zones"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().at("name").get<QString>(), QStringLiteral("Main verification zone"));
    EXPECT_EQ(rows.first().at("geofence_radius_metres").get<double>(), 150);
    // As the depot's first zone, the converted one starts the order at 0.
    EXPECT_EQ(rows.first().at("sort_order").get<int>(), 0);
    EXPECT_EQ(zoneLines().first(),
              QStringLiteral("Clock in and out · Circle · 150 m radius • Active"));
}

// An empty list after a failed load doesn't prove that the depot has no zones, and converting then
// could add one beside zones the page never saw. So the legacy section is shown but its convert
// button is left out.
TEST_F(BoundaryEditorsTest, ConvertIsNotOfferedWhenTheZonesCouldNotBeLoaded)
{
    const QString depotId = seedDepot(QStringLiteral("Unknown depot"));
    const Depot depot = loadDepot(depotId);
    // Done after the depot has been read and before the editor opens, so that it is the editor's
    // own loading of zones that meets the failure.
    loseWorkplace();
    DepotEditorScreen *editor = openDepotEditor(depot);
    ASSERT_NE(find<QWidget>("legacyGeofenceSection"), nullptr);
    EXPECT_EQ(find<QWidget>("convertLegacyButton"), nullptr);
    restoreWorkplace();
    EXPECT_FALSE(editor->isConverting());
}

// Follows the coupling in both directions. Switching Bluetooth on lifts "Geofence only" to
// "Geofence or Bluetooth", and switching it off leaves that mode alone. From the mode that
// requires both, switching it off goes back to "Geofence only", since a requirement for Bluetooth
// can't stand without it.
TEST_F(BoundaryEditorsTest, BluetoothAndTheVerificationModeFollowEachOther)
{
    const QString depotId = seedDepot(QStringLiteral("Beacon depot"));
    DepotEditorScreen *editor = openDepotEditor(loadDepot(depotId));
    const auto mode = [this] { return find<QComboBox>("verificationModeCombo")->currentText(); };
    EXPECT_EQ(mode(), QStringLiteral("Geofence only"));
    clickNamed("bluetoothSwitch");
    EXPECT_EQ(mode(), QStringLiteral("Geofence or Bluetooth"));
    clickNamed("bluetoothSwitch");
    EXPECT_EQ(mode(), QStringLiteral("Geofence or Bluetooth"));
    auto *combo = find<QComboBox>("verificationModeCombo");
    combo->setFocus();
    combo->setCurrentIndex(2);
    // QComboBox emits activated() for a choice made by the user and not for setCurrentIndex(), so
    // the signal is sent by hand to make this count as the user's choice.
    Q_EMIT combo->activated(2);
    testsupport::drainEvents();
    EXPECT_EQ(mode(),
              QStringLiteral("Geofence and Bluetooth (both required when hardware available)"));
    clickNamed("bluetoothSwitch"); // on
    clickNamed("bluetoothSwitch"); // off again
    EXPECT_EQ(mode(), QStringLiteral("Geofence only"));
    EXPECT_FALSE(editor->currentState().fields.bluetooth);
}

// Checks the whole way from the polygon page back into the form: the drawn points return, their
// centroid fills the coordinate fields, and the summaries and the button's text change to match.
TEST_F(BoundaryEditorsTest, ADrawnLegacyShapeSetsTheCentroidAndTheSummary)
{
    const QString depotId = seedDepot(QStringLiteral("Shape depot"));
    openDepotEditor(loadDepot(depotId));
    // A radio button answers on its indicator and label, not across the column.
    auto *custom = find<QRadioButton>("polygonTypeRadio");
    ASSERT_NE(custom, nullptr);
    QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(8, custom->height() / 2));
    testsupport::drainEvents();
    EXPECT_EQ(text("shapeStatusTitleLabel"), QStringLiteral("No custom shape set"));
    clickNamed("editShapeButton");
    ASSERT_TRUE(pumpUntil([this] { return find<QWidget>("depotPolygonEditorScreen") != nullptr; }));
    testsupport::drainEvents();
    tapPolygon({{300, 150}, {500, 150}, {560, 300}, {400, 400}, {240, 300}});
    auto *polygon = find<DepotPolygonEditorScreen>("depotPolygonEditorScreen");
    // Copied before saving, because the page closes on save and its draft can't be relied on
    // afterwards.
    const QList<GeoCoordinate> drawn = polygon->draft().vertices;
    ASSERT_EQ(drawn.size(), 5);
    clickNamed("footerSavePerimeterButton");
    // The form is filled in some time after the page closes, so the test waits for the summary,
    // which names the five points, before it reads the other fields.
    ASSERT_TRUE(pumpUntil([this] {
        return text("locationSummaryLabel") == QStringLiteral("Custom perimeter saved (5 points)");
    }));
    // The fields hold text with six decimals, so the centroid is put through the same formatting
    // before it is compared; raw doubles would differ in the digits that the text drops.
    const GeoCoordinate centre = PolygonGeometry::centroidOf(drawn);
    EXPECT_EQ(text("latitudeEdit"), BoundaryNumberText::coordinate(centre.latitude));
    EXPECT_EQ(text("longitudeEdit"), BoundaryNumberText::coordinate(centre.longitude));
    EXPECT_EQ(text("shapeSummaryLabel"), QStringLiteral("5 boundary points"));
    EXPECT_EQ(find<QPushButton>("editShapeButton")->text(), QStringLiteral("Edit custom shape"));
}

// The depot form and the zone editor share the boundary block but not its range. Here the hint,
// the end of the slider and the saved value must agree on 2000 m; the next test expects 5000 m for
// a zone.
TEST_F(BoundaryEditorsTest, ADepotsCircleOffersOnlyTheRadiusItsSaveTakes)
{
    const QString depotId = seedDepot(QStringLiteral("Leeds"));
    DepotEditorScreen *editor = openDepotEditor(loadDepot(depotId));
    ASSERT_NE(editor->findChild<QWidget *>(QStringLiteral("legacyGeofenceSection")), nullptr);
    // Gathers the labels that sit beside the radius field and looks among them for the range, so
    // the check doesn't depend on the hint's object name.
    const auto hints = [this] {
        QStringList texts;
        for (const QLabel *label :
             find<QLineEdit>("radiusEdit")->parentWidget()->findChildren<QLabel *>())
            texts.append(label->text());
        return texts;
    };
    EXPECT_TRUE(hints().contains(QStringLiteral("25–2000 m"))) << hints().join('|').toStdString();
    auto *block = find<GeofenceBoundaryEditor>("geofenceBoundaryEditor");
    ASSERT_NE(block, nullptr);
    ASSERT_NE(block->circleEditor(), nullptr);
    QSlider *slider = block->circleEditor()->slider();
    slider->setFocus();
    // End takes a QSlider to its maximum, so the field then shows the upper limit without the test
    // having to work out a pixel to drag to.
    QTest::keyClick(slider, Qt::Key_End);
    testsupport::drainEvents();
    EXPECT_EQ(text("radiusEdit"), QStringLiteral("2000"));
    clickNamed("headerSaveButton");
    ASSERT_TRUE(pumpUntil([editor] { return editor->result().has_value(); }));
    EXPECT_EQ(editor->result()->geofenceRadiusMetres, 2000);
}

// Uses the same probe as the depot test above, on a zone: the hint reads 25–5000 m and the End key
// must bring 5000 into the field. A limit shared by the two editors would break one of these
// tests.
TEST_F(BoundaryEditorsTest, AZonesCircleKeepsItsOwnWiderRadius)
{
    auto out = std::make_shared<std::optional<std::optional<DepotVerificationZone>>>();
    VerificationZoneEditorScreen::Options options;
    options.companyId = testsupport::kCompany;
    options.depotId = seedDepot(QStringLiteral("North yard"));
    platform::runDetached(editorsTestOpenZone(host(), options, out), QStringLiteral("test"));
    host()->show();
    testsupport::drainEvents();
    QStringList hints;
    for (const QLabel *label :
         find<QLineEdit>("radiusEdit")->parentWidget()->findChildren<QLabel *>())
        hints.append(label->text());
    EXPECT_TRUE(hints.contains(QStringLiteral("25–5000 m"))) << hints.join('|').toStdString();
    auto *block = find<GeofenceBoundaryEditor>("geofenceBoundaryEditor");
    QSlider *slider = block->circleEditor()->slider();
    slider->setFocus();
    QTest::keyClick(slider, Qt::Key_End);
    testsupport::drainEvents();
    EXPECT_EQ(text("radiusEdit"), QStringLiteral("5000"));
}

// Runs one editor for each kind of failure. The sentence that belongs to the result must appear in
// two places, the location summary in the form and the message shown to the user.
TEST_F(BoundaryEditorsTest, AFailedFixInTheDepotEditorShowsTheLocationsOwnSentence)
{
    const struct
    {
        const char *name;
        LocationResult fix;
    } cases[] = {
        {"permission denied", LocationResult::permissionDenied},
        {"location off", LocationResult::serviceDisabled},
        {"timed out", LocationResult::timedOut},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        const QString depotId = seedDepot(QString::fromLatin1(row.name));
        const LocationResult fix = row.fix;
        // The factory captures its own copy of the result and builds a new service whenever the
        // editor calls it, so nothing in it refers back to the loop.
        DepotEditorScreen *editor = openDepotEditor(
            loadDepot(depotId), [fix] { return std::make_unique<EditorsTestLocation>(fix); });
        clickNamed("useCurrentLocationButton");
        ASSERT_TRUE(pumpUntil([editor] { return !editor->isLocating(); }));
        testsupport::drainEvents();
        EXPECT_EQ(text("locationSummaryLabel"), fix.userMessage());
        EXPECT_EQ(shownMessage(), fix.userMessage());
        // The editor is closed and deleted before the next row, because clickNamed() and text()
        // search the whole host and could otherwise land on this editor's widgets.
        editor->dismiss();
        editor->deleteLater();
        testsupport::drainEvents();
    }
}

// A failed fix normally shows the sentence of its own result. The clock-out editor makes one
// exception, for a timeout, where it sends the user to the satellite map; the inaccurate case
// shows that its other failures are not swept up in that.
TEST_F(BoundaryEditorsTest,
       AFailedFixInAZoneEditorShowsItsSentenceAndAClockOutTimeoutPointsToTheMap)
{
    const QString depotId = seedDepot(QStringLiteral("North yard"));
    const QString mapSentence
        = QStringLiteral("Could not get this computer’s location. Use the satellite map instead.");
    const struct
    {
        const char *name;
        bool clockOut;
        LocationResult fix;
        QString sentence;
    } cases[] = {
        {"zone, timed out", false, LocationResult::timedOut,
         LocationResult::timedOut.userMessage()},
        {"zone, location off", false, LocationResult::serviceDisabled,
         LocationResult::serviceDisabled.userMessage()},
        {"clock-out, timed out", true, LocationResult::timedOut, mapSentence},
        {"clock-out, inaccurate", true, LocationResult::inaccurate,
         LocationResult::inaccurate.userMessage()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        host()->show();
        const LocationResult fix = row.fix;
        const auto location = [fix] { return std::make_unique<EditorsTestLocation>(fix); };
        const std::function<bool()> closed
            = row.clockOut ? openClockOutEditor(location) : openZoneEditor(depotId, location);
        testsupport::drainEvents();
        ASSERT_TRUE(pumpUntil([this] { return find<QPushButton>("useCurrentLocationButton"); }));
        clickNamed("useCurrentLocationButton");
        ASSERT_TRUE(pumpUntil([&] { return shownMessage() == row.sentence; }))
            << shownMessage().toStdString();
        // No dialog answer is queued, so Back has to close the page by itself: a fix that failed
        // must not count as a change worth asking about.
        clickNamed("editorLeadingButton");
        ASSERT_TRUE(pumpUntil(closed));
        testsupport::drainEvents();
    }
}

// Runs the same script on three pages: Back with no change closes without a question, Back after
// an edit asks, "Keep editing" leaves page and edit in place, and "Discard" closes it.
TEST_F(BoundaryEditorsTest, LeavingAnEditorWithChangesAsksAndKeepEditingKeepsThem)
{
    const QString depotId = seedDepot(QStringLiteral("North yard"));
    // Each opening answers whether its page has closed yet.
    const auto openZone = [&] { return openZoneEditor(depotId); };
    const auto openClockOut = [&] { return openClockOutEditor(); };
    const auto openPolygon = [&] {
        auto out = std::make_shared<std::optional<std::optional<QList<GeoCoordinate>>>>();
        DepotPolygonEditorScreen::Options options;
        options.dialogs = &dialogs;
        platform::runDetached(editorsTestOpenPolygon(host(), options, out), QStringLiteral("test"));
        return [out] { return out->has_value(); };
    };
    // Makes the edit and returns a check that it is still there, which the loop runs after "Keep
    // editing". drawPoint does the same for the polygon page with a single point, too few to save
    // but enough to count as a change.
    const auto typeName = [this] {
        typeInto(find<QLineEdit>("zoneNameEdit"), QStringLiteral("Gate 4"));
        return std::function<bool()>([this] { return text("zoneNameEdit") == "Gate 4"; });
    };
    const auto drawPoint = [this] {
        tapPolygon({{300, 150}});
        return std::function<bool()>([this] {
            auto *polygon = find<DepotPolygonEditorScreen>("depotPolygonEditorScreen");
            return polygon && polygon->draft().vertices.size() == 1;
        });
    };
    // Both members return a predicate: open gives one that tells whether the page has closed, edit
    // one that tells whether the edit survives. With that, the loop needs to know nothing about
    // the particular page.
    const struct
    {
        const char *name;
        std::function<std::function<bool()>()> open;
        std::function<std::function<bool()>()> edit;
    } cases[] = {
        {"verification zone", openZone, typeName},
        {"clock-out zone", openClockOut, typeName},
        {"custom shape", openPolygon, drawPoint},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        host()->show();
        // The dialogs are shared by the rows and two questions are added per row, so the count
        // starts at 0, 2 and 4. The checks below are relative to it.
        const qsizetype asked = dialogs.questions().size();
        // Unchanged, Back leaves at once.
        std::function<bool()> closed = row.open();
        testsupport::drainEvents();
        ASSERT_TRUE(pumpUntil([this] { return find<QPushButton>("editorLeadingButton"); }));
        clickNamed("editorLeadingButton");
        ASSERT_TRUE(pumpUntil(closed));
        EXPECT_EQ(dialogs.questions().size(), asked);
        testsupport::drainEvents();

        closed = row.open();
        testsupport::drainEvents();
        const std::function<bool()> kept = row.edit();
        dialogs.answer(QStringLiteral("Keep editing"));
        clickNamed("editorLeadingButton");
        // The wait is for the question, not for the page: after "Keep editing" the page stays, so
        // its closing can't mark the end of this step.
        ASSERT_TRUE(pumpUntil([&] { return dialogs.questions().size() == asked + 1; }));
        EXPECT_EQ(dialogs.questions().back().title, QStringLiteral("Discard changes?"));
        testsupport::drainEvents();
        // Checked after the events have been drained, so that a close set off by the answer would
        // have had time to show.
        EXPECT_FALSE(closed());
        EXPECT_TRUE(kept());

        dialogs.answer(QStringLiteral("Discard"));
        clickNamed("editorLeadingButton");
        ASSERT_TRUE(pumpUntil(closed));
        EXPECT_EQ(dialogs.questions().size(), asked + 2);
        testsupport::drainEvents();
    }
    EXPECT_TRUE(backend().rows(QStringLiteral("depot_verification_zones")).isEmpty());
}

// The depot form follows the same rule as the zone editors, tried here with both the Escape key
// and the Back button.
TEST_F(BoundaryEditorsTest, ClosingTheDepotEditorAsksOnlyAfterAnEdit)
{
    const QString depotId = seedDepot(QStringLiteral("Leeds"));
    DepotEditorScreen *editor = openDepotEditor(loadDepot(depotId));
    // The editor may be destroyed as it closes, so the wait goes through a QPointer and tests it
    // for null before asking isOpen().
    QPointer<DepotEditorScreen> watched(editor);
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([&] { return !watched || !watched->isOpen(); }));
    EXPECT_TRUE(dialogs.questions().isEmpty());
    // Removes the first editor if it still exists, so that one editor remains under the host;
    // deleting null does nothing.
    delete watched.data();

    editor = openDepotEditor(loadDepot(depotId));
    typeInto(editor->findChild<QLineEdit *>(QStringLiteral("nameEdit")),
             QStringLiteral("Leeds North"));
    dialogs.answer(QStringLiteral("Keep editing"));
    click(editor->findChild<QPushButton *>(QStringLiteral("editorLeadingButton")));
    ASSERT_TRUE(pumpUntil([this] { return dialogs.questions().size() == 1; }));
    testsupport::drainEvents();
    EXPECT_TRUE(editor->isOpen());
    EXPECT_EQ(editor->currentState().fields.name, QStringLiteral("Leeds North"));
    dialogs.answer(QStringLiteral("Discard"));
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([editor] { return !editor->isOpen(); }));
    // A page left by discarding has no result, and the stored depot below still has its old name.
    EXPECT_FALSE(editor->result().has_value());
    EXPECT_EQ(depotRow(QStringLiteral("Leeds")).at("name").get<QString>(), QStringLiteral("Leeds"));
}

// Adds the job type presets to which a clock-out zone can be attached, with a way to store one and
// to read its row back after a save.
class ClockOutEditorTest : public BoundaryEditorsTest
{
protected:
    // Stores the row and returns the matching object for the editor's arguments. The two are
    // filled in separately, so a change to one, such as the order of 3, has to be made in the
    // other as well.
    ShiftNotePreset seedPreset(const QString &id, const QString &name)
    {
        seed(QStringLiteral("shift_note_presets"),
             Json{{"id", id},
                  {"company_id", testsupport::kCompany},
                  {"name", name},
                  {"note_key", name.toLower()},
                  {"display_order", 3}});
        ShiftNotePreset preset;
        preset.id = id;
        preset.companyId = testsupport::kCompany;
        preset.name = name;
        preset.displayOrder = 3;
        return preset;
    }
    // Reads the backend anew on each call, so it shows what a save has just written. An unknown id
    // gives a default Json with no columns in it.
    Json presetRow(const QString &id)
    {
        for (const Json &row : backend().rows(QStringLiteral("shift_note_presets"))) {
            if (row.at("id").get<QString>() == id)
                return row;
        }
        return Json();
    }
};

// Seeds an inactive depot ahead of the active one, so taking simply the first depot would give
// latitude 51.0. The zone must start at 53.79, -1.54, and saving must write the new zone's id into
// the preset.
TEST_F(ClockOutEditorTest, AJobTypesZoneStartsAtTheFirstActiveDepotAndIsAttachedOnSave)
{
    seedDepot(QStringLiteral("Closed depot"), Json{{"is_active", false}, {"latitude", 51.0}});
    seedDepot(QStringLiteral("Open depot"), Json{{"latitude", 53.79}, {"longitude", -1.54}});
    const QString presetId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const ShiftNotePreset preset = seedPreset(presetId, QStringLiteral("Tipper run"));
    auto out = std::make_shared<std::optional<std::optional<JobClockOutZone>>>();
    JobClockOutEditorScreen::OpenArguments args;
    args.attachToPreset = preset;
    args.initialName = QStringLiteral("Tipper run");
    platform::runDetached(editorsTestOpenClockOut(host(), args, out), QStringLiteral("test"));
    host()->show();
    auto *screen = find<JobClockOutEditorScreen>("jobClockOutEditorScreen");
    ASSERT_NE(screen, nullptr);
    // The starting centre is looked up in the background while isSeeding() is true, so the
    // coordinate fields are read only once it has ended.
    ASSERT_TRUE(pumpUntil([screen] { return !screen->isSeeding(); }));
    testsupport::drainEvents();
    EXPECT_EQ(text("zoneNameEdit"), QStringLiteral("Tipper run"));
    EXPECT_EQ(text("headlineTitleLabel"), QStringLiteral("Tipper run"));
    EXPECT_EQ(text("radiusEdit"), QStringLiteral("150"));
    EXPECT_EQ(text("latitudeEdit"), QStringLiteral("53.790000"));
    EXPECT_EQ(text("longitudeEdit"), QStringLiteral("-1.540000"));
    // The whole window, not the office content.
    EXPECT_EQ(screen->geometry(), host()->rect());

    clickNamed("saveZoneButton");
    ASSERT_TRUE(pumpUntil([&] { return out->has_value(); }));
    ASSERT_TRUE(out->value());
    const JobClockOutZone stored = *out->value();
    EXPECT_FALSE(stored.id.isEmpty());
    EXPECT_EQ(stored.geofenceRadiusMetres, 150);
    const Json attached = presetRow(presetId);
    EXPECT_EQ(attached.at("clock_out_zone_id").get<QString>(), stored.id);
    // Attaching must change nothing else in the preset: its name and its place in the order are
    // the ones that were seeded.
    EXPECT_EQ(attached.at("name").get<QString>(), QStringLiteral("Tipper run"));
    EXPECT_EQ(attached.at("display_order").get<int>(), 3);
}

// Saving takes two steps, storing the zone and then attaching it to the preset, and here the
// second one fails at first. The zone is then already stored, so another press must update that
// row and attach it rather than insert a second zone.
TEST_F(ClockOutEditorTest, AfterAFailedAttachSaveUpdatesTheStoredZoneAndAttachesIt)
{
    const QString presetId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    ShiftNotePreset preset;
    preset.id = presetId; // not stored yet: attaching fails
    preset.name = QStringLiteral("Skip hire");
    preset.displayOrder = 3;
    auto out = std::make_shared<std::optional<std::optional<JobClockOutZone>>>();
    JobClockOutEditorScreen::OpenArguments args;
    args.attachToPreset = preset;
    args.initialName = QStringLiteral("Skip hire");
    platform::runDetached(editorsTestOpenClockOut(host(), args, out), QStringLiteral("test"));
    host()->show();
    auto *screen = find<JobClockOutEditorScreen>("jobClockOutEditorScreen");
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(pumpUntil([screen] { return !screen->isSeeding(); }));
    // No active depot: the default centre.
    EXPECT_EQ(text("latitudeEdit"),
              BoundaryNumberText::coordinate(PlimsorraMapTiles::defaultCentre.latitude));
    clickNamed("saveZoneButton");
    ASSERT_TRUE(pumpUntil([screen] { return !screen->isSaving(); }));
    EXPECT_FALSE(shownMessage().isEmpty());
    // The page has not closed, and Save is enabled again, so the user can retry from where the
    // failure left things.
    EXPECT_FALSE(out->has_value());
    EXPECT_TRUE(find<QPushButton>("saveZoneButton")->isEnabled());
    ASSERT_EQ(backend().rows(QStringLiteral("job_clock_out_zones")).size(), 1);

    // Storing the preset under the id that the editor already holds removes the cause of the
    // failure, and nothing on the page has to change before the retry.
    seedPreset(presetId, QStringLiteral("Skip hire"));
    clickNamed("saveZoneButton");
    ASSERT_TRUE(pumpUntil([&] { return out->has_value(); }));
    ASSERT_TRUE(out->value());
    const QList<Json> zones = backend().rows(QStringLiteral("job_clock_out_zones"));
    // Still one row after two saves, and the preset points to that row's id.
    ASSERT_EQ(zones.size(), 1);
    EXPECT_EQ(presetRow(presetId).at("clock_out_zone_id").get<QString>(),
              zones.first().at("id").get<QString>());
}

// Names are compared without regard to case or surrounding spaces, and inactive zones count too: "
// yard a  " clashes with the inactive "Yard A". The radius of 10 is below the 25 that a
// verification zone's hint starts at, and must be stored as typed.
TEST_F(ClockOutEditorTest, ANewZoneMayNotTakeAnExistingNameAndKeepsARadiusOfTen)
{
    seed(QStringLiteral("job_clock_out_zones"),
         Json{{"company_id", testsupport::kCompany},
              {"name", "Yard A"},
              {"latitude", 53.8},
              {"longitude", -1.55},
              {"active", false}});
    auto out = std::make_shared<std::optional<std::optional<JobClockOutZone>>>();
    // Empty arguments mean no preset and no initial name, so the headline falls back to "Add
    // clock-out zone" until a name is typed.
    platform::runDetached(editorsTestOpenClockOut(host(), {}, out), QStringLiteral("test"));
    host()->show();
    auto *screen = find<JobClockOutEditorScreen>("jobClockOutEditorScreen");
    ASSERT_TRUE(pumpUntil([screen] { return !screen->isSeeding(); }));
    testsupport::drainEvents();
    EXPECT_EQ(text("headlineTitleLabel"), QStringLiteral("Add clock-out zone"));
    typeInto(find<QLineEdit>("zoneNameEdit"), QStringLiteral("  yard a  "));
    EXPECT_EQ(text("headlineTitleLabel"), QStringLiteral("yard a"));
    typeInto(find<QLineEdit>("radiusEdit"), QStringLiteral("10"));
    clickNamed("saveZoneButton");
    ASSERT_TRUE(pumpUntil([screen] { return !screen->isSaving(); }));
    EXPECT_EQ(shownMessage(),
              QStringLiteral("A clock-out zone named \"yard a\" already exists. "
                             "Pick a new name — existing zones are never "
                             "replaced."));
    // Only the name is changed after the refusal; the radius typed before it has to remain on the
    // page for this second save.
    typeInto(find<QLineEdit>("zoneNameEdit"), QStringLiteral("Yard B"));
    clickNamed("saveZoneButton");
    ASSERT_TRUE(pumpUntil([&] { return out->has_value(); }));
    ASSERT_TRUE(out->value());
    EXPECT_EQ(out->value()->geofenceRadiusMetres, 10);
}

// Runs both editors at three widths, six layouts in all, and looks for content that is cut off or
// runs out sideways as well as for the arrangement itself. Desktop chrome, not the width alone,
// decides between stacked cards and columns.
TEST_F(BoundaryEditorsTest, BothZoneEditorsStackOnAPhoneAndSitSideBySideOnTheDesktopCuttingNothing)
{
    const QString depotId = seedDepot(QStringLiteral("North yard"));
    const auto openZone = [&] { return openZoneEditor(depotId); };
    const auto openClockOut = [&] { return openClockOutEditor(); };
    const struct
    {
        const char *name;
        std::function<std::function<bool()>()> open;
        const char *page;
        // Wide, the save button stands under the details rather than under both columns.
        bool saveUnderDetails;
    } editors[] = {
        {"verification zone", openZone, "verificationZoneEditorScreen", true},
        {"clock-out zone", openClockOut, "jobClockOutEditorScreen", false},
    };
    const struct
    {
        const char *name;
        bool desktopChrome;
        int width;
    } widths[] = {
        {"phone", false, testsupport::kPhoneWidth},
        {"desktop at 800", true, 800},
        {"desktop at 1280", true, 1280},
    };
    for (const auto &editor : editors) {
        for (const auto &width : widths) {
            SCOPED_TRACE(std::string(editor.name) + " " + width.name);
            // Chrome and width are set before the page opens, so it is laid out for them from the
            // start.
            OfficeShellScope::maybeOf(host())->setDesktopChrome(width.desktopChrome);
            host()->resize(width.width, 800);
            host()->show();
            const std::function<bool()> closed = editor.open();
            ASSERT_TRUE(pumpUntil([&] { return find<OfficeZoneEditorPage>(editor.page); }));
            auto *page = find<OfficeZoneEditorPage>(editor.page);
            // Null for the verification zone editor, which has no seeding to wait for; the wait
            // below then succeeds at once.
            auto *clockOut = qobject_cast<JobClockOutEditorScreen *>(page);
            ASSERT_TRUE(pumpUntil([clockOut] { return !clockOut || !clockOut->isSeeding(); }));
            testsupport::drainEvents();
            testsupport::saveShotIfAsked(
                host(), QStringLiteral("%1_%2").arg(QLatin1String(editor.page)).arg(width.width));
            // This check and the two after it return what they found wrong, so an empty answer
            // means nothing was cut and a failure names the culprit.
            EXPECT_EQ(testsupport::sidewaysOverflow(host()), "");
            EXPECT_EQ(testsupport::cutOnTheRight(page), "");
            EXPECT_EQ(testsupport::silentlyCutLabels(page), QStringList());

            auto *columns = page->findChild<QWidget *>(QStringLiteral("desktopColumns"));
            EXPECT_EQ(columns != nullptr, width.desktopChrome);
            auto *active = page->findChild<QWidget *>(QStringLiteral("activeSwitch"));
            auto *save = page->findChild<QWidget *>(QStringLiteral("saveZoneButton"));
            ASSERT_NE(active, nullptr);
            ASSERT_NE(save, nullptr);
            EXPECT_TRUE(active->isVisible());
            EXPECT_TRUE(save->isVisible());
            // Narrow, the Active switch has a card of its own under the boundary.
            QWidget *details = nullptr;
            // Finds the details card as the section that isn't named "boundarySection". Should a
            // page have several such sections, the last one found is used.
            for (auto *section : page->findChildren<OfficeDepotEditorsSection *>()) {
                if (section->objectName() != QStringLiteral("boundarySection"))
                    details = section;
            }
            ASSERT_NE(details, nullptr);
            // On the desktop the Active switch belongs to the details card; in the phone layout it
            // must lie outside it.
            EXPECT_EQ(details->isAncestorOf(active), width.desktopChrome);
            // With columns, Save is inside them for the verification zone and outside them for the
            // clock-out zone. Without columns the check is vertical: both positions are mapped to
            // the page, as y values relative to different parents couldn't be compared.
            if (columns)
                EXPECT_EQ(columns->isAncestorOf(save), editor.saveUnderDetails);
            else
                EXPECT_GT(save->mapTo(page, QPoint()).y(), active->mapTo(page, QPoint()).y());

            // Closes the page directly instead of pressing Back, then waits for it, so the next
            // layout starts with no other editor under the host.
            page->dismiss();
            ASSERT_TRUE(pumpUntil(closed));
            testsupport::drainEvents();
        }
    }
}

// Tests the map editor by itself, without the fixture, as it needs neither stored rows nor a host
// page. New inputs move the view only when their centre lies outside it, so typing or tapping
// nearby doesn't make the map jump.
TEST(GeofenceCircleMap, TheViewStaysForANearbyCentreAndFollowsOneOutsideIt)
{
    GeofenceCircleMapEditor::Options options;
    options.circle = {PlimsorraMapTiles::defaultCentre.latitude,
                      PlimsorraMapTiles::defaultCentre.longitude, 150};
    GeofenceCircleMapEditor editor(std::move(options));
    // A fixed size keeps the pixel arithmetic below meaningful: the nearby point is 60 pixels
    // right of the middle and 100 from the top of the map, well within view.
    editor.resize(600, 420);
    editor.show();
    testsupport::drainEvents();
    TileMapView *map = editor.map();
    const MapCamera opened = map->camera();

    // A centre a little way off, still in view: the pin moves, the view does not.
    const GeoCoordinate near = map->positionAt(QPointF(map->width() / 2.0 + 60, 100));
    editor.setInputs({near.latitude, near.longitude, 150});
    // Compares the whole camera, zoom included, while the centre checked next has moved: pin and
    // view are separate state.
    EXPECT_EQ(map->camera(), opened);
    EXPECT_EQ(editor.centre(), near);

    // A depot's centre filled in after the map opened on the default one, miles away: the view
    // goes to it, at the same zoom, so the ring is on screen.
    const GeoCoordinate depot{50.8198, -1.0880};
    editor.setInputs({depot.latitude, depot.longitude, 150});
    EXPECT_EQ(map->camera().centre, depot);
    EXPECT_EQ(map->camera().zoom, opened.zoom);
    // Checks the outcome the user sees: the new centre now falls on a pixel inside the map widget.
    EXPECT_TRUE(QRectF(map->rect()).contains(map->pixelFor(depot)));
}

} // namespace boundary_editors_test
