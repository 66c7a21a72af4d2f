/*
 * Drives the depots page and its editor through clicks, typing and menus against the local
 * backend, then checks the widgets, the transient message and the stored rows. A test seeds what
 * it needs, opens the page and waits for the load to end before it acts. Widgets are looked up by
 * object name when they are needed, because page and editor redraw themselves. Questions go to a
 * scripted dialogs object, so an answer has to be given before the click that leads to the
 * question. Where nothing is meant to happen there is no signal to wait for, and the event loop is
 * drained instead.
 */
#include "screens/office/depots/office_depots_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

#include "depot_pages_fixture.h"
#include "screens/office/depots/depot_editor_screen.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/phone_width.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/office_depot_editors/office_depot_editors_chrome.h"
#include "widgets/office_depots/office_depots_parts.h"
#include "widgets/office_shell_scope.h"
#include "widgets/office_style.h"

namespace office_depots_screen_test {

using testsupport::pumpUntil;

// A location service that answers one fixed result.
class FixedLocationService final : public LocationService
{
public:
    explicit FixedLocationService(LocationResult result)
        : m_result(std::move(result))
    { }

    // Ignores both arguments and awaits nothing, so the result is ready as soon as it is asked
    // for.
    QCoro::Task<LocationResult> getCurrentLocation(std::optional<double>,
                                                   std::chrono::milliseconds) override
    {
        co_return m_result;
    }

private:
    LocationResult m_result;
};

// The editor helpers ask openEditor() at each call, so they follow an editor that was closed and
// reopened. Without one they answer null, an empty value or a marker text instead of crashing.
class OfficeDepotsScreenTest : public testsupport::DepotPagesFixture
{
protected:
    // Builds the page under the host, waits until its first load has ended and drains the loop so
    // that newly laid widgets are shown. It can run several times in one test, with leave()
    // between, and page then points at the newest one. A failed assertion in here ends this helper
    // alone, not the test that called it.
    void open()
    {
        OfficeDepotsScreen::Options options;
        options.dialogs = &dialogs;
        // A factory, so that the editor gets a service of its own. The fix differs from the seeded
        // default of 53.8, -1.55, which lets a saved row prove that it was taken; its accuracy of
        // 12.6 is there to be rounded.
        options.editor.locationService = [] {
            GeoLocation fix;
            fix.latitude = 53.79;
            fix.longitude = -1.54;
            fix.accuracyMetres = 12.6;
            return std::make_unique<FixedLocationService>(LocationResult::success(fix));
        };
        page = new OfficeDepotsScreen(options, host());
        place(page);
        ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
        testsupport::drainEvents();
    }

    QString subtitle() const
    {
        return page->findChild<QLabel *>(QStringLiteral("depotsSubtitleLabel"))->text();
    }
    // The tiles must exist even when hidden, since the lookup is used unchecked. For a widget that
    // may be absent use shown().
    bool tilesShown() const
    {
        return page->findChild<QWidget *>(QStringLiteral("depotCountTiles"))->isVisibleTo(page);
    }
    QString count(const char *name) const
    {
        return page->findChild<QLabel *>(QLatin1String(name))->text();
    }
    // Absent and hidden both count as not shown. Visibility is asked relative to the page, so the
    // state of the window around it has no say.
    bool shown(const char *name) const
    {
        // Widgets laid into a shown page show on a later turn of the event loop.
        const QWidget *widget = page->findChild<QWidget *>(QLatin1String(name));
        return widget != nullptr && widget->isVisibleTo(page);
    }
    // Callers compare the whole list, so a row left over from before a rename or reload fails the
    // check too.
    QStringList depotNames() const
    {
        QStringList names;
        for (const QLabel *label : page->findChildren<QLabel *>(QStringLiteral("depotNameLabel")))
            names.append(label->text());
        return names;
    }
    QLineEdit *editorEdit(const char *name) const
    {
        QWidget *editor = openEditor();
        return editor ? editor->findChild<QLineEdit *>(QLatin1String(name)) : nullptr;
    }
    // The message belongs to the field that wraps the line edit, taken to be its direct parent. If
    // that nesting changes the answer is the marker text, which is not empty, so a check for "no
    // error" fails rather than passing unnoticed.
    QString editorError(const char *name) const
    {
        QLineEdit *edit = editorEdit(name);
        auto *field = edit ? qobject_cast<OfficeDepotEditorField *>(edit->parentWidget()) : nullptr;
        return field ? field->error() : QStringLiteral("<no field>");
    }
    QString editorTitle() const
    {
        QWidget *editor = openEditor();
        const QLabel *title
            = editor ? editor->findChild<QLabel *>(QStringLiteral("headlineTitleLabel")) : nullptr;
        return title ? title->text() : QString();
    }
    // Hidden labels are collected as well, so an expected count of 0 means that no notice was
    // built.
    QStringList editorNotices() const
    {
        QStringList texts;
        if (QWidget *editor = openEditor()) {
            for (const QLabel *label :
                 editor->findChildren<QLabel *>(QStringLiteral("noticeLabel")))
                texts.append(label->text());
        }
        return texts;
    }
    // Call this after a click that opens the editor and before the first use of openEditor(),
    // which can still be null until the event loop has turned.
    void waitForEditor()
    {
        ASSERT_TRUE(pumpUntil([this] { return openEditor() != nullptr; }));
        testsupport::drainEvents();
    }
    // Presses the button in the header and does not wait. The caller waits for a message, or
    // drains the loop when the save is expected to be refused.
    void saveEditor()
    {
        QWidget *editor = openEditor();
        ASSERT_NE(editor, nullptr);
        click(editor->findChild<QPushButton *>(QStringLiteral("headerSaveButton")));
    }
    // Counts over the whole request log, so callers compare with an earlier count or wait for the
    // first one. The path is matched by its ending, which keeps reads of depot_verification_zones
    // out.
    qsizetype depotReads()
    {
        qsizetype reads = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.method == "GET" && request.path.endsWith(QLatin1String("/rest/v1/depots")))
                ++reads;
        }
        return reads;
    }

    // Questions pile up here for the whole test, across several pages, in the order they were
    // asked.
    testsupport::ScriptedDialogs dialogs;
    // Becomes null when the page is deleted, so a page that was left is not reached through a
    // stale pointer.
    QPointer<OfficeDepotsScreen> page;
};

TEST_F(OfficeDepotsScreenTest,
       AnEmptyWorkplaceInvitesTheFirstDepotAndClosingTheEditorChangesNothing)
{
    open();
    EXPECT_EQ(
        subtitle(),
        QStringLiteral("Add a depot to set its location, geofence and verification settings."));
    EXPECT_FALSE(tilesShown());
    EXPECT_TRUE(shown("depotsEmptyState"));
    EXPECT_FALSE(shown("activeDepotsGroup"));

    // Taken once the first load has ended, so that a reload caused by closing the editor would
    // show as a further read.
    const qsizetype readsBefore = depotReads();
    click(page->findChild<QPushButton *>(QStringLiteral("emptyAddDepotButton")));
    waitForEditor();
    EXPECT_EQ(editorTitle(), QStringLiteral("Add depot"));
    QWidget *editor = openEditor();
    EXPECT_EQ(editor->findChild<QPushButton *>(QStringLiteral("editorLeadingButton"))->text(),
              QStringLiteral("Close"));
    ASSERT_EQ(editorNotices().size(), 1);
    EXPECT_TRUE(editorNotices().first().startsWith(QStringLiteral("After saving this depot")));
    typeInto(editorEdit("nameEdit"), QStringLiteral("Hull"));
    // A typed name is an edit: Close asks before throwing it away.
    dialogs.answer(QStringLiteral("Discard"));
    click(editor->findChild<QPushButton *>(QStringLiteral("editorLeadingButton")));
    ASSERT_TRUE(pumpUntil([this] { return openEditor() == nullptr; }));
    ASSERT_EQ(dialogs.questions().size(), 1);
    EXPECT_EQ(dialogs.questions().front().title, QStringLiteral("Discard changes?"));
    // Gives a write or reload started by the close its chance to run; without this the checks
    // below could pass simply by being early.
    testsupport::drainEvents();
    EXPECT_EQ(depotCount(), 0);
    EXPECT_EQ(depotReads(), readsBefore);
    EXPECT_TRUE(shownMessage().isEmpty());
}

// A workplace with nothing but inactive depots is not an empty one: the tiles show 0 and 2, the
// invitation stays away and the active group is left out.
TEST_F(OfficeDepotsScreenTest, OnlyInactiveDepotsShowTheirGroupWithTheirOwnMenu)
{
    const QString york = seedDepot(QStringLiteral("York"), Json{{"is_active", false}});
    seedDepot(QStringLiteral("Selby"), Json{{"is_active", false}});
    open();
    EXPECT_EQ(subtitle(),
              QStringLiteral("Manage depot locations, geofences and verification settings."));
    ASSERT_TRUE(tilesShown());
    EXPECT_EQ(count("activeCountLabel"), QStringLiteral("0"));
    EXPECT_EQ(count("inactiveCountLabel"), QStringLiteral("2"));
    // Each tile is outlined along its whole rounded edge, the middle of each side as well as
    // near its corners, and nothing is drawn outside the rounding.
    const QList<QWidget *> tiles = page->findChildren<QWidget *>(QStringLiteral("depotCountTile"));
    ASSERT_EQ(tiles.size(), 2);
    for (QWidget *tile : tiles) {
        const QImage image = tile->grab().toImage();
        // Measured on the image and not on the tile, because on a high-density screen a grab has
        // more pixels than the widget's own size says.
        const int w = image.width();
        const int h = image.height();
        // The colour value carries an opaque alpha byte, 0xFFFFFFFF for white, so it is masked
        // down to red, green and blue before it is compared with plain white.
        for (const QPoint &edge :
             {QPoint(w / 2, 0), QPoint(w / 2, h - 1), QPoint(0, h / 2), QPoint(w - 1, h / 2)})
            EXPECT_NE(image.pixelColor(edge).rgb() & 0xFFFFFF, 0xFFFFFFu)
                << "no outline at " << edge.x() << "," << edge.y();
        // With a rounded outline the very corner lies outside the curve, so it may have any colour
        // except that of the border.
        EXPECT_NE(image.pixelColor(0, 0).rgb() & 0xFFFFFF,
                  OfficePalette::borderBlue.rgb() & 0xFFFFFF)
            << "a square corner";
    }
    EXPECT_FALSE(shown("activeDepotsGroup"));
    EXPECT_TRUE(shown("inactiveDepotsGroup"));
    EXPECT_FALSE(shown("depotsEmptyState"));
    EXPECT_EQ(menuEntries(page, york),
              QStringList({QStringLiteral("Edit"), QStringLiteral("Reactivate"),
                           QStringLiteral("Delete permanently")}));
}

TEST_F(OfficeDepotsScreenTest, EachMenuEntryAsksWhereItShouldAndWritesOnlyOnYes)
{
    // One row per way through the menu. The three outcomes in the store are active (true),
    // inactive (false) and deleted (none), so a cancelled removal expects true and a cancelled
    // deletion false, each the state it began with.
    const struct
    {
        const char *name;
        bool active;
        const char *entry;
        const char *answer; // none: nothing is asked
        const char *question;
        // Empty when the question is cancelled, which also tells the loop below that there is no
        // message to wait for.
        const char *message;
        std::optional<bool> activeAfter; // none: the row is gone
    } cases[] = {
        {"remove, cancelled", true, "Remove depot", "Cancel", "Remove depot?", "", true},
        {"remove", true, "Remove depot", "Remove depot", "Remove depot?",
         "Depot \"Leeds\" removed.", false},
        {"delete, cancelled", false, "Delete permanently", "Cancel", "Delete depot permanently?",
         "", false},
        {"delete", false, "Delete permanently", "Delete permanently", "Delete depot permanently?",
         "Depot \"Leeds\" deleted.", std::nullopt},
        {"reactivate", false, "Reactivate", nullptr, nullptr, "Depot \"Leeds\" reactivated.", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the name Leeds and the row is looked up by name, so what the last case
        // left has to go first.
        backend().clearTable(QStringLiteral("depots"));
        const QString leeds = seedDepot(QStringLiteral("Leeds"), Json{{"is_active", c.active}});
        open();
        // Earlier cases have already added questions, so each case checks how many it adds and not
        // the total.
        const qsizetype questionsBefore = dialogs.questions().size();
        if (c.answer)
            dialogs.answer(QString::fromLatin1(c.answer));
        chooseMenuEntry(page, leeds, QString::fromLatin1(c.entry));
        // A message is waited for first and then the load that follows the write, so the page is
        // at rest before it is left. A cancelled entry gives no such sign.
        if (*c.message) {
            ASSERT_TRUE(pumpUntil([&] { return shownMessage() == QString::fromUtf8(c.message); }))
                << shownMessage().toStdString();
            ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
        } else {
            testsupport::drainEvents();
        }
        if (c.question) {
            ASSERT_EQ(dialogs.questions().size(), questionsBefore + 1);
            EXPECT_EQ(dialogs.questions().last().title, QString::fromLatin1(c.question));
        } else {
            EXPECT_EQ(dialogs.questions().size(), questionsBefore);
        }
        // Read from the store and not from the page, so a message shown without a matching write
        // fails here.
        const Json row = depotRow(QStringLiteral("Leeds"));
        if (c.activeAfter) {
            ASSERT_TRUE(row.is_object());
            EXPECT_EQ(row.at("is_active").get<bool>(), *c.activeAfter);
        } else {
            EXPECT_TRUE(row.is_null());
        }
        leave(page);
    }
    // Question 0 came from the cancelled removal, so index 1 is the one that was answered with
    // yes.
    const platform::ui::DialogRequest &removal = dialogs.questions().at(1);
    EXPECT_EQ(removal.text,
              QStringLiteral("\"Leeds\" will be hidden from drivers and removed from new shift "
                             "planning. Past shifts and attendance records are kept. You can "
                             "reactivate it later from Inactive depots."));
}

TEST_F(OfficeDepotsScreenTest, AFailedLoadShowsTheErrorCardUntilRefreshLoads)
{
    seedDepot(QStringLiteral("Leeds"));
    // Has to come before open(), as it is the page's first load that must fail.
    loseWorkplace();
    open();
    EXPECT_TRUE(shown("depotsErrorCard"));
    // The general text and not the invitation to add a first depot: after a failed load the page
    // cannot tell whether the workplace is empty.
    EXPECT_EQ(subtitle(),
              QStringLiteral("Manage depot locations, geofences and verification settings."));
    EXPECT_FALSE(tilesShown());

    restoreWorkplace();
    // The reply needs the event loop, so the reload is seen while it runs.
    click(page->findChild<QToolButton *>(QStringLiteral("refreshDepotsButton")));
    EXPECT_TRUE(page->isLoading());
    EXPECT_EQ(subtitle(), QStringLiteral("Loading depot locations…"));
    // Laid in again by the redraw, and shown on the next turn of the event loop.
    EXPECT_NE(page->findChild<QWidget *>(QStringLiteral("depotsErrorCard")), nullptr);
    ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
    testsupport::drainEvents();
    EXPECT_FALSE(shown("depotsErrorCard"));
    EXPECT_EQ(depotNames(), QStringList{QStringLiteral("Leeds")});
    EXPECT_EQ(count("activeCountLabel"), QStringLiteral("1"));
}

TEST_F(OfficeDepotsScreenTest, AddingAndEditingSaveThroughTheEditor)
{
    open();
    click(page->findChild<QPushButton *>(QStringLiteral("addDepotButton")));
    waitForEditor();
    // Spaces around a value are dropped on saving: the name is stored as "Hull" and the grace " 5
    // " as the number 5.
    typeInto(editorEdit("nameEdit"), QStringLiteral("  Hull  "));
    typeInto(editorEdit("addressEdit"), QStringLiteral("Marfleet"));
    typeInto(editorEdit("graceEdit"), QStringLiteral(" 5 "));
    typeInto(editorEdit("clockOutLateEdit"), QStringLiteral("90"));
    saveEditor();
    ASSERT_TRUE(pumpUntil([this] {
        return shownMessage() == QStringLiteral("Depot \"Hull\" created.");
    })) << shownMessage().toStdString();
    ASSERT_TRUE(pumpUntil([this] { return depotNames() == QStringList{QStringLiteral("Hull")}; }));
    const Json hull = depotRow(QStringLiteral("Hull"));
    EXPECT_EQ(hull.at("address_label").get<QString>(), QStringLiteral("Marfleet"));
    EXPECT_EQ(hull.at("attendance_grace_minutes").get<int>(), 5);
    EXPECT_EQ(hull.at("clock_out_late_minutes").get<int>(), 90);
    // A timing left blank is stored as null, which keeps "not set" apart from zero minutes.
    EXPECT_TRUE(hull.at("clock_in_early_minutes").is_null());
    EXPECT_EQ(hull.at("company_id").get<QString>(), testsupport::kCompany);
    EXPECT_TRUE(hull.at("automatic_attendance_enabled").get<bool>());

    const QString id = hull.at("id").get<QString>();
    chooseMenuEntry(page, id, QStringLiteral("Edit"));
    waitForEditor();
    EXPECT_EQ(editorTitle(), QStringLiteral("Hull"));
    EXPECT_EQ(editorEdit("graceEdit")->text(), QStringLiteral("5"));
    typeInto(editorEdit("nameEdit"), QStringLiteral("Hull East"));
    // The title follows the depot as given, not the typing.
    EXPECT_EQ(editorTitle(), QStringLiteral("Hull"));
    // The second way to save, a button other than the one in the header that saveEditor() presses.
    click(openEditor()->findChild<QPushButton *>(QStringLiteral("saveDepotButton")));
    ASSERT_TRUE(pumpUntil([this] {
        return shownMessage() == QStringLiteral("Depot \"Hull East\" saved.");
    })) << shownMessage().toStdString();
    ASSERT_TRUE(
        pumpUntil([this] { return depotNames() == QStringList{QStringLiteral("Hull East")}; }));
    // Still one row, so the edit changed the depot in place instead of adding another under the
    // new name.
    EXPECT_EQ(depotCount(), 1);
}

TEST_F(OfficeDepotsScreenTest, TheActiveSwitchMovesASavedDepotToItsGroup)
{
    const QString leeds = seedDepot(QStringLiteral("Leeds"));
    open();
    chooseMenuEntry(page, leeds, QStringLiteral("Edit"));
    waitForEditor();
    // Typed before the switch is clicked, so that a redraw which lost the text would be noticed.
    typeInto(editorEdit("addressEdit"), QStringLiteral("Stourton"));
    auto *active = openEditor()->findChild<QCheckBox *>(QStringLiteral("activeSwitch"));
    ASSERT_NE(active, nullptr);
    ASSERT_TRUE(active->isChecked());
    click(active);
    // The page redraws from its state: the switch and the typed address survive it.
    ASSERT_TRUE(pumpUntil([this] {
        // Looked up again on each turn, because the redraw can replace the check box found before
        // the click; that older pointer is not used after it.
        auto *redrawn = openEditor()->findChild<QCheckBox *>(QStringLiteral("activeSwitch"));
        return redrawn != nullptr && !redrawn->isChecked();
    }));
    EXPECT_EQ(editorEdit("addressEdit")->text(), QStringLiteral("Stourton"));
    saveEditor();
    ASSERT_TRUE(
        pumpUntil([this] { return shownMessage() == QStringLiteral("Depot \"Leeds\" saved."); }));
    // The message can show while the list is still reloading, so the groups are checked after the
    // load has ended.
    ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
    testsupport::drainEvents();
    EXPECT_FALSE(depotRow(QStringLiteral("Leeds")).at("is_active").get<bool>());
    EXPECT_EQ(depotRow(QStringLiteral("Leeds")).at("address_label").get<QString>(),
              QStringLiteral("Stourton"));
    EXPECT_TRUE(shown("inactiveDepotsGroup"));
    EXPECT_FALSE(shown("activeDepotsGroup"));
}

TEST_F(OfficeDepotsScreenTest, FieldMessagesAppearOnlyOnSaveAndKeepTheEditorOpen)
{
    open();
    click(page->findChild<QPushButton *>(QStringLiteral("addDepotButton")));
    waitForEditor();
    // Two different slips: -1 is a whole number but negative, 2.5 is not whole. Together with the
    // blank name they give three separate messages on one save.
    typeInto(editorEdit("graceEdit"), QStringLiteral("-1"));
    typeInto(editorEdit("clockInLateEdit"), QStringLiteral("2.5"));
    EXPECT_TRUE(editorError("graceEdit").isEmpty());
    EXPECT_TRUE(editorError("nameEdit").isEmpty());
    saveEditor();
    testsupport::drainEvents();
    ASSERT_NE(openEditor(), nullptr);
    EXPECT_EQ(editorError("nameEdit"), QStringLiteral("Enter a depot name"));
    EXPECT_EQ(editorError("graceEdit"), QStringLiteral("Cannot be negative"));
    EXPECT_EQ(editorError("clockInLateEdit"), QStringLiteral("Enter a whole number"));
    // A timing left blank is valid, so the refused save must not mark it.
    EXPECT_TRUE(editorError("clockOutLateEdit").isEmpty());
    EXPECT_EQ(depotCount(), 0);
}

TEST_F(OfficeDepotsScreenTest, AFieldMessageGoesOnceItsTextIsPutRightAndStaysGoneOnARedraw)
{
    open();
    click(page->findChild<QPushButton *>(QStringLiteral("addDepotButton")));
    waitForEditor();
    typeInto(editorEdit("graceEdit"), QStringLiteral("-1"));
    saveEditor();
    testsupport::drainEvents();
    ASSERT_EQ(editorError("nameEdit"), QStringLiteral("Enter a depot name"));
    ASSERT_EQ(editorError("graceEdit"), QStringLiteral("Cannot be negative"));

    // Messages clear field by field: putting the name right removes its own message and leaves the
    // one for the grace standing.
    typeInto(editorEdit("nameEdit"), QStringLiteral("Hull"));
    EXPECT_TRUE(editorError("nameEdit").isEmpty());
    EXPECT_EQ(editorError("graceEdit"), QStringLiteral("Cannot be negative")) << "still wrong";
    typeInto(editorEdit("graceEdit"), QStringLiteral("5"));
    EXPECT_TRUE(editorError("graceEdit").isEmpty());

    // A switch redraws the page: the messages put right stay away, and a new slip is only
    // told on saving.
    click(openEditor()->findChild<QAbstractButton *>(QStringLiteral("activeSwitch")));
    testsupport::drainEvents();
    EXPECT_TRUE(editorError("nameEdit").isEmpty());
    EXPECT_TRUE(editorError("graceEdit").isEmpty());
    // Wrong text in a field that was already put right. Neither the typing nor the redraw may
    // bring a message back; the next save does, now with "Enter a whole number" in place of
    // "Cannot be negative".
    typeInto(editorEdit("graceEdit"), QStringLiteral("x"));
    click(openEditor()->findChild<QAbstractButton *>(QStringLiteral("activeSwitch")));
    testsupport::drainEvents();
    EXPECT_TRUE(editorError("graceEdit").isEmpty());
    saveEditor();
    testsupport::drainEvents();
    EXPECT_EQ(editorError("graceEdit"), QStringLiteral("Enter a whole number"));
    EXPECT_EQ(depotCount(), 0);
}

// The workplace is lost between typing and saving, so the write fails with the editor's text at
// stake. Each case then saves again from the reopened editor without retyping, which proves that
// the text is really held there and not just displayed.
TEST_F(OfficeDepotsScreenTest, AFailedWriteReopensTheEditorOnWhatWasTyped)
{
    const QString leeds = seedDepot(QStringLiteral("Leeds"));
    open();
    const struct
    {
        const char *name;
        bool creating;
        const char *typed;
        // For the update this is the stored name, "Leeds", even though "Leeds South" has been
        // typed, as the title follows the depot being edited.
        const char *title;
        const char *message;
    } cases[] = {
        {"create", true, "Hull", "Add depot", "Depot \"Hull\" created."},
        {"update", false, "Leeds South", "Leeds", "Depot \"Leeds South\" saved."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.creating)
            click(page->findChild<QPushButton *>(QStringLiteral("addDepotButton")));
        else
            chooseMenuEntry(page, leeds, QStringLiteral("Edit"));
        waitForEditor();
        typeInto(editorEdit("nameEdit"), QString::fromLatin1(c.typed));
        typeInto(editorEdit("graceEdit"), QStringLiteral("7"));
        // Lost only now, so that the page and the editor have opened normally and the save is what
        // fails.
        loseWorkplace();
        saveEditor();
        ASSERT_TRUE(pumpUntil([this] {
            return shownMessage().startsWith(QStringLiteral("Could not save depot: "));
        })) << shownMessage().toStdString();
        EXPECT_EQ(shownMessage(),
                  QStringLiteral("Could not save depot: No active workplace selected."));
        waitForEditor();
        EXPECT_EQ(editorTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(editorEdit("nameEdit")->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(editorEdit("graceEdit")->text(), QStringLiteral("7"));
        // The notice belongs to new depots, so its count shows whether the reopened editor still
        // knows that it is creating and not editing.
        EXPECT_EQ(editorNotices().size(), c.creating ? 1 : 0)
            << editorNotices().join('|').toStdString();

        restoreWorkplace();
        saveEditor();
        ASSERT_TRUE(pumpUntil([&] { return shownMessage() == QString::fromLatin1(c.message); }))
            << shownMessage().toStdString();
        ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
        EXPECT_EQ(depotRow(QString::fromLatin1(c.typed)).at("attendance_grace_minutes").get<int>(),
                  7);
    }
    // The seeded Leeds, now Leeds South, and the new Hull: the failed attempts left no extra rows.
    EXPECT_EQ(depotCount(), 2);
}

TEST_F(OfficeDepotsScreenTest, ALoadThatEndsAfterTheUserLeftChangesNothing)
{
    seedDepot(QStringLiteral("Leeds"));
    // Built by hand because open() waits for the load to end, and here the page has to go while
    // the load is still under way.
    OfficeDepotsScreen::Options options;
    options.dialogs = &dialogs;
    QPointer<OfficeDepotsScreen> left = new OfficeDepotsScreen(options, host());
    place(left);
    leave(left);
    // The answer arrives after the page went; nothing may touch it.
    ASSERT_TRUE(pumpUntil([this] { return depotReads() > 0; }));
    testsupport::drainEvents();
    EXPECT_TRUE(left.isNull());
}

TEST_F(OfficeDepotsScreenTest, TheEditorShowsZonesOrTheLegacySectionAndTakesALocationFix)
{
    const QString leeds = seedDepot(QStringLiteral("Leeds"));
    const QString york = seedDepot(QStringLiteral("York"));
    // The zone belongs to York alone. York therefore opens with the zone list and Leeds, which has
    // none, with the legacy section.
    seed(QStringLiteral("depot_verification_zones"),
         Json{{"id", "0c3d9f7e-5b1a-4e2f-8a6d-2c4b1e9f7a30"},
              {"company_id", testsupport::kCompany},
              {"depot_id", york},
              {"name", "Yard"},
              {"geofence_type", "radius"},
              {"latitude", 53.95},
              {"longitude", -1.08},
              {"geofence_radius_metres", 149.6},
              {"attendance_use", "clock_in"},
              {"active", true},
              {"sort_order", 0}});
    open();

    chooseMenuEntry(page, york, QStringLiteral("Edit"));
    waitForEditor();
    auto *editor = qobject_cast<DepotEditorScreen *>(openEditor());
    // The zones load separately after the editor has opened, so which section it shows is settled
    // only once this wait is over.
    ASSERT_TRUE(pumpUntil([editor] { return !editor->isLoadingZones(); }));
    testsupport::drainEvents();
    const QLabel *zone = editor->findChild<QLabel *>(QStringLiteral("zoneSummaryLabel"));
    ASSERT_NE(zone, nullptr);
    // The seeded radius of 149.6 is shown rounded, as 150 m.
    EXPECT_EQ(zone->text(), QStringLiteral("Clock in · Circle · 150 m radius • Active"));
    EXPECT_EQ(editor->findChild<QWidget *>(QStringLiteral("legacyGeofenceSection")), nullptr);
    EXPECT_EQ(editorNotices(),
              QStringList{QStringLiteral("Attendance areas are configured per verification zone "
                                         "above. Legacy depot geofence data is retained for "
                                         "compatibility only.")});
    // Nothing was edited, so Escape closes the editor without a question and no answer is prepared
    // for one.
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_TRUE(pumpUntil([this] { return openEditor() == nullptr; }));

    chooseMenuEntry(page, leeds, QStringLiteral("Edit"));
    waitForEditor();
    // Fetched anew, as the pointer from York's editor no longer refers to an open one.
    editor = qobject_cast<DepotEditorScreen *>(openEditor());
    ASSERT_TRUE(pumpUntil([editor] { return !editor->isLoadingZones(); }));
    testsupport::drainEvents();
    ASSERT_NE(editor->findChild<QWidget *>(QStringLiteral("legacyGeofenceSection")), nullptr);
    // Called directly instead of through a button, so that the test can wait for the task itself
    // to finish.
    testsupport::awaitTask(editor->useCurrentLocation());
    testsupport::drainEvents();
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("locationSummaryLabel"))->text(),
              QStringLiteral("Location captured (±13 m accuracy)"));
    const DepotEditorState state = editor->currentState();
    // The fix is held as field text with six decimals, 53.79 becoming "53.790000". Saving turns it
    // back into a number, and the stored 53.79 in place of the seeded 53.8 shows that the fix
    // reached the row.
    EXPECT_EQ(state.fields.latitude, QStringLiteral("53.790000"));
    EXPECT_EQ(state.fields.longitude, QStringLiteral("-1.540000"));
    saveEditor();
    ASSERT_TRUE(
        pumpUntil([this] { return shownMessage() == QStringLiteral("Depot \"Leeds\" saved."); }));
    EXPECT_DOUBLE_EQ(depotRow(QStringLiteral("Leeds")).at("latitude").get<double>(), 53.79);
}

} // namespace office_depots_screen_test

namespace office_depots_screen_test {

TEST_F(OfficeDepotsScreenTest, APhoneListsDepotsAsCardsAndADesktopFrameAsATableCuttingNothing)
{
    const QString leeds
        = seedDepot(QStringLiteral("Leeds"),
                    Json{{"address_label", "Unit 4, Stourton Industrial Estate, Leeds"},
                         {"latitude", 51.5},
                         {"longitude", -0.12},
                         {"geofence_type", "polygon"},
                         {"geofence_polygon",
                          Json::array({Json{{"latitude", 51.5}, {"longitude", -0.12}},
                                       Json{{"latitude", 51.501}, {"longitude", -0.12}},
                                       Json{{"latitude", 51.501}, {"longitude", -0.121}}})},
                         {"automatic_attendance_enabled", false},
                         {"bluetooth_verification_enabled", true}});
    // Inactive, so that its menu on the card offers Reactivate; Leeds, the active one, is expected
    // on the first card.
    const QString york = seedDepot(QStringLiteral("York"), Json{{"is_active", false}});
    const struct
    {
        const char *name;
        bool desktopChrome;
        int width;
    } cases[] = {
        {"phone", false, testsupport::kPhoneWidth},
        {"desktop at 800", true, 800},
        {"desktop at 1280", true, 1280},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Chrome and width are set before the page is built, so it is laid out for them from its
        // first load.
        OfficeShellScope::maybeOf(host())->setDesktopChrome(c.desktopChrome);
        host()->resize(c.width, 800);
        open();
        testsupport::saveShotIfAsked(host(), QStringLiteral("depots_") + QString::number(c.width));
        EXPECT_EQ(testsupport::sidewaysOverflow(host()), "");
        EXPECT_EQ(testsupport::cutOnTheRight(page), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(host()), QStringList());
        const QList<OfficeDepotCard *> cards = page->findChildren<OfficeDepotCard *>();
        // The two layouts exclude each other: the desktop has the table header and no cards, the
        // phone has one card for each of the two depots and no header.
        EXPECT_EQ(shown("depotsTableHeader"), c.desktopChrome);
        EXPECT_EQ(cards.size(), c.desktopChrome ? 0 : 2);
        if (!c.desktopChrome) {
            // Name, address and menu on top; place, boundary and verification chips below.
            QStringList chips;
            for (const QWidget *chip :
                 cards.front()->findChildren<QWidget *>(QStringLiteral("depotFactChip")))
                chips.append(chip->property("text").toString());
            // Coordinates are written with five decimals, 51.5 as 51.50000, and the three seeded
            // corners give "(3 points)".
            EXPECT_EQ(chips,
                      QStringList({QStringLiteral("51.50000, -0.12000"),
                                   QStringLiteral("Custom perimeter (3 points)"),
                                   QStringLiteral("10 min grace"),
                                   QStringLiteral("Bluetooth verification")}));
            EXPECT_EQ(cards.front()->property("depotId").toString(), leeds);
            EXPECT_EQ(menuEntries(page, york),
                      QStringList({QStringLiteral("Edit"), QStringLiteral("Reactivate"),
                                   QStringLiteral("Delete permanently")}));
            // The card's menu acts as the row's: a reactivation asks nothing.
            chooseMenuEntry(page, york, QStringLiteral("Reactivate"));
            ASSERT_TRUE(pumpUntil([this] {
                return shownMessage() == QStringLiteral("Depot \"York\" reactivated.");
            }));
            ASSERT_TRUE(pumpUntil([this] { return !page->isLoading(); }));
            // York stays active for the desktop cases that follow, which do not depend on it: they
            // check the table and the absence of cards.
            EXPECT_TRUE(dialogs.questions().empty());
        }
        leave(page);
    }
}

TEST_F(OfficeDepotsScreenTest, TableColumnsLineUpWithTheirHeadingsWhateverTheTextsAndWidth)
{
    // The two rows are opposites, a short name with a long address and a long name with a short
    // address, so columns sized by their own text would not line up.
    seedDepot(QStringLiteral("Leeds"),
              Json{{"address_label", "Unit 4, Stourton Industrial Estate, Leeds LS10 1SE"}});
    seedDepot(QStringLiteral("Hull Freight and Distribution Centre"),
              Json{{"address_label", "Hull"}, {"bluetooth_verification_enabled", true}});
    OfficeShellScope::maybeOf(host())->setDesktopChrome(true);
    // Sideways: left to right, each widget's own left edge in the page.
    const auto lefts = [this](const QList<QWidget *> &widgets) {
        QList<int> xs;
        for (const QWidget *widget : widgets)
            xs.append(widget->mapTo(page, QPoint(0, 0)).x());
        // Children come in the order they were added, which need not be their order across the
        // page, so the edges are sorted before two lists are compared.
        std::sort(xs.begin(), xs.end());
        return xs;
    };
    for (const int width : {552, 800, 1100}) {
        SCOPED_TRACE(width);
        // Resized first, so that each width gets a fresh page laid out for it and not one
        // stretched from the width before.
        host()->resize(width, 800);
        open();
        const QWidget *header = page->findChild<QWidget *>(QStringLiteral("depotsTableHeader"));
        ASSERT_NE(header, nullptr);
        QList<QWidget *> headings;
        // Direct children only: labels nested deeper in a cell would add edges that belong to no
        // column.
        for (QLabel *heading : header->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            headings.append(heading);
        ASSERT_EQ(headings.size(), 5);
        const QList<QWidget *> rows = page->findChildren<QWidget *>(QStringLiteral("depotRow"));
        ASSERT_EQ(rows.size(), 2);
        for (const QWidget *row : rows) {
            // Comparing whole lists also requires a row to have exactly five direct child widgets,
            // one under each heading, even where a depot has nothing to show in a column.
            EXPECT_EQ(lefts(row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)),
                      lefts(headings));
        }
        EXPECT_EQ(testsupport::silentlyCutLabels(host()), QStringList());
        leave(page);
    }
}

} // namespace office_depots_screen_test
