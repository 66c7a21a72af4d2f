/*
 * Opens the geofence diagnostics page on seeded depots, zones and stored snapshots and checks what
 * each section shows, in good cases and in failed ones. A test seeds its data first and then calls
 * open(), which builds the page with a scripted readiness answer and waits until the loading card
 * has gone or stopped loading. The checks find sections by object name and read the label and
 * value that each fact row carries as properties, so they do not depend on how a row is drawn. The
 * last test opens the page again at several widths and compares where the sections stand.
 */
#include "screens/office/depots/office_geofence_diagnostics_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

#include "depot_pages_fixture.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "support/await_task.h"
#include "support/desktop_build_form.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"
#include "widgets/office_shell_scope.h"

namespace office_geofence_diagnostics_screen_test {

using testsupport::pumpUntil;

// GoogleTest builds a new object of this class for each test, so the in-memory preferences, the
// readiness switch and the page pointer start afresh and nothing recorded by one test shows up in
// the next.
class OfficeGeofenceDiagnosticsScreenTest : public testsupport::DepotPagesFixture
{
protected:
    void SetUp() override
    {
        // The base is set up first, so the preferences store registered after it is the one in
        // place when the test body runs.
        DepotPagesFixture::SetUp();
        platform::PlatformServices::setPreferences(preferences);
    }

    // Everything the page should find on its first load has to be seeded, and readinessFails set,
    // before this is called.
    void open()
    {
        OfficeGeofenceDiagnosticsScreen::Options options;
        // The lambda holds the fixture by pointer and looks at readinessFails when the page calls
        // it, not when the options are filled in.
        options.readiness = [this]() -> QCoro::Task<GeofenceReadiness> {
            // The co_return below makes the lambda a coroutine, so this exception is kept in the
            // task and comes out where the task is awaited, not from the call itself.
            if (readinessFails)
                throw platform::StateError(QStringLiteral("No region monitoring."));
            GeofenceReadiness readiness;
            readiness.permissionState = GeofencePermissionState::backgroundAllowed;
            readiness.monitoringActive = true;
            co_return readiness;
        };
        page = new OfficeGeofenceDiagnosticsScreen(options, host());
        place(page);
        waitLoaded();
    }

    // A failed ASSERT leaves only this helper; the test body that called it carries on.
    void waitLoaded()
    {
        ASSERT_TRUE(pumpUntil([this] {
            // No card at all means the sections are shown; a card that is no longer loading is one
            // with a failure message. Both count as the end of a load, so the failure test can use
            // the same wait.
            const auto *card = page->findChild<AsyncStateCard *>();
            return card == nullptr || !card->isLoading();
        }));
        testsupport::drainEvents();
    }

    // The value of the fact row with the label inside the named section.
    QString fact(const char *section, const char *label) const
    {
        // A missing section and a missing row give two different marker texts, so neither can be
        // mistaken for a row with an empty value, and a test can assert that a row is absent by
        // expecting "<no row>".
        const QWidget *holder = page->findChild<QWidget *>(QLatin1String(section));
        if (!holder)
            return QStringLiteral("<no section>");
        for (const QWidget *row : holder->findChildren<QWidget *>(QStringLiteral("factRow"))) {
            if (row->property("factLabel").toString() == QLatin1String(label))
                return row->property("factValue").toString();
        }
        return QStringLiteral("<no row>");
    }
    // Gives the same empty list for a missing section as for one without such labels. Comparing
    // with a filled list therefore proves both that the section exists and that it holds exactly
    // these labels.
    QStringList texts(const char *section, const char *name) const
    {
        QStringList out;
        const QWidget *holder = page->findChild<QWidget *>(QLatin1String(section));
        if (holder) {
            for (const QLabel *label : holder->findChildren<QLabel *>(QLatin1String(name)))
                out.append(label->text());
        }
        return out;
    }
    QString stateCardMessage() const
    {
        // Empty when the page has no state card, so comparing with a full sentence also proves
        // that the card is there.
        const auto *card = page->findChild<AsyncStateCard *>();
        return card ? card->message() : QString();
    }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    bool readinessFails = false;
    // A QPointer turns null when the page is deleted, so it does not dangle between one page and
    // the next.
    QPointer<OfficeGeofenceDiagnosticsScreen> page;
};

TEST_F(OfficeGeofenceDiagnosticsScreenTest, WithoutAnActiveDepotEverySectionSaysSo)
{
    // The table holds one depot, but an inactive one, so the notes below prove that inactive
    // depots are left out and not merely that an empty table is handled.
    seedDepot(QStringLiteral("Closed yard"), Json{{"is_active", false}});
    open();
    EXPECT_EQ(texts("depotSection", "diagnosticsNoteLabel"),
              QStringList{QStringLiteral("No active depots configured.")});
    EXPECT_EQ(texts("zonesSection", "diagnosticsNoteLabel"),
              QStringList{QStringLiteral("No active zones — legacy depot fallback applies.")});
    EXPECT_EQ(texts("validationSection", "problemLabel"),
              QStringList{QStringLiteral("No active depots configured.")});
    // With nothing to choose from, the combo box is left out altogether instead of being shown
    // empty.
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("depotCombo")), nullptr);
    EXPECT_EQ(fact("workplaceSection", "Company ID"), testsupport::kCompany);
    EXPECT_EQ(fact("deviceSection", "Permission"), QStringLiteral("backgroundAllowed"));
    EXPECT_EQ(fact("deviceSection", "Monitoring"), QStringLiteral("Active"));
    EXPECT_EQ(fact("deviceSection", "Signed-in user"), office);
    EXPECT_EQ(texts("latestSection", "diagnosticsNoteLabel"),
              QStringList{QStringLiteral("No geofence diagnostics recorded on this device yet.")});
    // Without snapshots the latest section stays and carries a note, while the history section is
    // not built at all.
    EXPECT_EQ(page->findChild<QWidget *>(QStringLiteral("historySection")), nullptr);
    EXPECT_NE(page->findChild<QPushButton *>(QStringLiteral("refreshDiagnosticsButton")), nullptr);
}

TEST_F(OfficeGeofenceDiagnosticsScreenTest, TheChosenDepotIsKeptAcrossRefreshWithItsReloadedValues)
{
    // The depot in lower case is seeded first on purpose. Bravo is still expected at index 0,
    // which fits neither the seeding order nor an order that ignores case: a capital B sorts
    // before a small a.
    seedDepot(QStringLiteral("alpha"), Json{{"geofence_radius_metres", 200}});
    const QString bravo = seedDepot(QStringLiteral("Bravo"));
    const QString alpha = depotRow(QStringLiteral("alpha")).at("id").get<QString>();
    open();
    auto *combo = page->findChild<QComboBox *>(QStringLiteral("depotCombo"));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("Bravo"));
    EXPECT_EQ(fact("depotSection", "Depot ID"), bravo);

    // Down moves the choice from index 0, Bravo, to index 1, alpha, the way a user would do it
    // from the keyboard.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_TRUE(pumpUntil([&] { return fact("depotSection", "Depot ID") == alpha; }));
    EXPECT_EQ(fact("depotSection", "Legacy geofence"), QStringLiteral("200 m radius"));

    // Both depots come back under their old ids but in the other order, and alpha has a new
    // radius. Staying on alpha shows that the choice survives the reload, and the changed radius
    // shows that its values were read again.
    backend().clearTable(QStringLiteral("depots"));
    seedDepot(QStringLiteral("Bravo"), Json{{"id", bravo}});
    seedDepot(QStringLiteral("alpha"), Json{{"id", alpha}, {"geofence_radius_metres", 149.6}});
    click(page->findChild<QPushButton *>(QStringLiteral("refreshDiagnosticsButton")));
    // Looked at before waitLoaded() lets the reload finish: the loading card has replaced the
    // content, and the refresh button has gone with it.
    EXPECT_EQ(stateCardMessage(), QStringLiteral("Loading geofence diagnostics…"));
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("refreshDiagnosticsButton")), nullptr);
    waitLoaded();
    EXPECT_EQ(fact("depotSection", "Depot ID"), alpha);
    // The radius of 149.6 is rounded to 150; cutting off the fraction would give 149, and a value
    // kept from before the refresh would still say 200.
    EXPECT_EQ(fact("depotSection", "Legacy geofence"), QStringLiteral("150 m radius"));
}

TEST_F(OfficeGeofenceDiagnosticsScreenTest, AFailedReadShowsItsTextWithoutRefresh)
{
    // A depot is present, so the message can only come from the lost workplace and not from an
    // empty depot list.
    seedDepot(QStringLiteral("Leeds"));
    loseWorkplace();
    open();
    EXPECT_EQ(stateCardMessage(),
              QStringLiteral("Unable to load diagnostics: No active workplace selected."));
    EXPECT_EQ(page->findChild<QPushButton *>(QStringLiteral("refreshDiagnosticsButton")), nullptr);
}

TEST_F(OfficeGeofenceDiagnosticsScreenTest, AFailedReadinessOnlyEmptiesTheDeviceSection)
{
    seedDepot(QStringLiteral("Leeds"));
    readinessFails = true;
    open();
    // The section shows a fixed note, not the text of the exception thrown by the readiness call.
    EXPECT_EQ(texts("deviceSection", "diagnosticsNoteLabel"),
              QStringList{QStringLiteral("Readiness unavailable on this device.")});
    EXPECT_EQ(fact("deviceSection", "Permission"), QStringLiteral("<no row>"));
    // The signed-in user does not come from the readiness answer, so this row stays in the same
    // section while the permission row is gone.
    EXPECT_EQ(fact("deviceSection", "Signed-in user"), office);
    EXPECT_EQ(fact("depotSection", "Active zones"), QStringLiteral("0"));
}

TEST_F(OfficeGeofenceDiagnosticsScreenTest, StoredSnapshotsShowTheLatestAndUpToFiveMore)
{
    seedDepot(QStringLiteral("Leeds"));
    GeofenceAttendanceDiagnosticsStore store;
    // Records shift-1 to shift-7 at 08:01 to 08:07, oldest first. The newest fills the latest
    // section, the next five, 6 down to 2, fill the history, and shift-1 drops out.
    for (int index = 1; index <= 7; ++index) {
        GeofenceAttendanceDiagnostic snapshot;
        snapshot.recordedAt = platform::DateTime::utc(2026, 12, 16, 8, index);
        snapshot.shiftId = QStringLiteral("shift-%1").arg(index);
        testsupport::awaitTask(store.record(snapshot));
    }
    open();
    EXPECT_EQ(fact("latestSection", "Shift ID"), QStringLiteral("shift-7"));
    const QWidget *history = page->findChild<QWidget *>(QStringLiteral("historySection"));
    ASSERT_NE(history, nullptr);
    QStringList shifts;
    for (const QWidget *row : history->findChildren<QWidget *>(QStringLiteral("factRow")))
        shifts.append(row->property("factValue").toString());
    EXPECT_EQ(shifts, QStringList({"shift-6", "shift-5", "shift-4", "shift-3", "shift-2"}));
}

} // namespace office_geofence_diagnostics_screen_test

namespace office_geofence_diagnostics_screen_test {

TEST_F(OfficeGeofenceDiagnosticsScreenTest,
       APhoneStacksTheSectionsAndADesktopFramePairsThemAtEveryWidth)
{
    const QString leeds = seedDepot(QStringLiteral("Leeds"));
    // The long zone name, like the long error text below, gives the checks for cut labels
    // something that is hard to fit in a narrow page.
    seed(QStringLiteral("depot_verification_zones"),
         Json{{"id", QUuid::createUuid().toString(QUuid::WithoutBraces)},
              {"company_id", testsupport::kCompany},
              {"depot_id", leeds},
              {"name", "Gatehouse and the long approach road beside the fuel island"},
              {"latitude", 53.8},
              {"longitude", -1.55},
              {"geofence_type", "radius"},
              {"geofence_radius_metres", 80},
              {"active", true}});
    GeofenceAttendanceDiagnosticsStore store;
    GeofenceAttendanceDiagnostic snapshot;
    snapshot.recordedAt = platform::DateTime::utc(2026, 12, 16, 8, 5);
    snapshot.lastError = QStringLiteral("verify_arrival timed out after 20 seconds of waiting");
    testsupport::awaitTask(store.record(snapshot));
    const struct
    {
        const char *name;
        bool desktopChrome;
        int width;
        // Despite its name this is the sum of the row layout's top and bottom margins, not the
        // height of the row.
        int zoneRowHeight;
    } cases[] = {
        {"phone", false, testsupport::kPhoneWidth, 22},
        {"desktop at 800", true, 800, 16},
        // What an 800 px window leaves the page beside the shell's sidebar.
        {"desktop in an 800 px window", true, 800 - 248, 16},
        {"desktop at 1280", true, 1280, 16},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (testsupport::onlyTheDesktopBuildsFormAt(c.desktopChrome, c.width))
            continue;
        // The form and the width are set before open(), so each page is built in the form under
        // test and not switched over afterwards.
        OfficeShellScope::maybeOf(host())->setDesktopChrome(c.desktopChrome);
        host()->resize(c.width, 800);
        open();
        testsupport::saveShotIfAsked(host(),
                                     QStringLiteral("diagnostics_") + QString::number(c.width));
        // A desktop page narrower than its two columns scrolls sideways to them.
        if (!c.desktopChrome || c.width >= 800) {
            EXPECT_EQ(testsupport::sidewaysOverflow(host()), "");
        }
        EXPECT_EQ(testsupport::cutOnTheRight(page), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(host()), QStringList());
        const QWidget *workplace = page->findChild<QWidget *>(QStringLiteral("workplaceSection"));
        const QWidget *depot = page->findChild<QWidget *>(QStringLiteral("depotSection"));
        ASSERT_TRUE(workplace && depot);
        // Both corners are mapped into the page's coordinates, so they can be compared even if the
        // two sections have different parents.
        const QPoint left = workplace->mapTo(page, QPoint(0, 0));
        const QPoint right = depot->mapTo(page, QPoint(0, 0));
        // On the desktop "Workplace" stands beside "Depot" at every width; on a phone one above
        // the other.
        EXPECT_EQ(left.y() == right.y() && left.x() < right.x(), c.desktopChrome);
        EXPECT_EQ(left.x() == right.x() && left.y() < right.y(), !c.desktopChrome);
        // A zone row leaves more room around its lines on a phone.
        const QWidget *zone = page->findChild<QWidget *>(QStringLiteral("diagnosticsZoneRow"));
        ASSERT_NE(zone, nullptr);
        const QMargins margins = zone->layout()->contentsMargins();
        EXPECT_EQ(margins.top() + margins.bottom(), c.zoneRowHeight);
        // Each pass opens a page of its own, so this one is given up before the next case changes
        // the form and size of the host.
        leave(page);
    }
}

} // namespace office_geofence_diagnostics_screen_test
